import assert from "node:assert/strict";
import { test } from "node:test";
import { makeObject, newDocument } from "../../../web/src/model/index.js";
import {
  CHECKPOINTS_KEY,
  readRevisions,
  revisionDocument,
  saveRevision,
} from "../../../web/src/model/storage/index.js";
import { MemoryStorage } from "./memory-storage.js";

function project(name) {
  const doc = newDocument();
  doc.name = name;
  doc.objects.push(makeObject("box"));
  return doc;
}

let tick = 0;
const clock = () => `2025-01-01T00:00:${String(tick++).padStart(2, "0")}.000Z`;

test("revisions are kept newest first and a sixth pushes out the oldest", () => {
  const storage = new MemoryStorage();
  for (let i = 1; i <= 6; i++) saveRevision(storage, project("P" + i), clock);
  const list = readRevisions(storage);
  assert.deepEqual(
    list.map((e) => e.name),
    ["P6", "P5", "P4", "P3", "P2"],
  );
  assert.equal(revisionDocument(list[0]).name, "P6");
});

test("the entry being recovered is never the one pushed out", () => {
  const storage = new MemoryStorage();
  for (let i = 1; i <= 5; i++) saveRevision(storage, project("P" + i), clock);
  const oldest = readRevisions(storage).at(-1);
  assert.equal(oldest.name, "P1");
  saveRevision(storage, project("Actual"), clock, undefined, { keep: oldest });
  assert.deepEqual(
    readRevisions(storage).map((e) => e.name),
    ["Actual", "P5", "P4", "P3", "P1"],
  );
});

test("thumbnails are kept only when they are small image data addresses", () => {
  const storage = new MemoryStorage();
  const small = "data:image/png;base64,AAAA";
  const cases = [
    [small, small],
    ["data:image/png;base64," + "A".repeat(150000 - 22), undefined], // exactly 150,000 characters
    ["data:image/png;base64," + "A".repeat(150000 - 23), "keep"], // 149,999 characters
    ["https://example.org/a.png", undefined],
    [42, undefined],
  ];
  for (const [thumbnail, expected] of cases) {
    const entry = saveRevision(storage, project("T"), clock, thumbnail);
    assert.equal(entry.thumbnail, expected === "keep" ? thumbnail : expected);
  }
});

test("bad input to saveRevision fails with its message and stores nothing", () => {
  const storage = new MemoryStorage();
  assert.throws(() => saveRevision(storage, { name: "x" }, clock), { message: "Proyecto inválido." });
  assert.throws(() => saveRevision(storage, project("x"), () => 5), { message: "Fecha inválida." });
  assert.equal(storage.getItem(CHECKPOINTS_KEY), null);
  storage.corruptReads = true;
  assert.throws(() => saveRevision(storage, project("x"), clock), {
    message: "No se pudo confirmar la revisión local.",
  });
  const full = new MemoryStorage({ quota: 100 });
  assert.throws(() => saveRevision(full, project("x"), clock), { name: "QuotaExceededError" });
});

test("a damaged history cannot be read", () => {
  const entry = { savedAt: "t", name: "n", document: "{}" };
  const rows = [
    ["{roto", "not JSON"],
    [JSON.stringify({}), "not an array"],
    [JSON.stringify(Array(6).fill(entry)), "six entries"],
    [JSON.stringify([{ savedAt: "t", name: "n" }]), "entry without document"],
    [JSON.stringify([{ ...entry, savedAt: 3 }]), "savedAt not text"],
  ];
  for (const [text, why] of rows) {
    const storage = new MemoryStorage();
    storage.setItem(CHECKPOINTS_KEY, text);
    assert.throws(() => readRevisions(storage), { message: "El historial local no se puede leer." }, why);
  }
  assert.deepEqual(readRevisions(new MemoryStorage()), []);
});

test("a revision whose document is not a project record is refused", () => {
  for (const document of ["{roto", "[]", "null", JSON.stringify({ objects: 3 })]) {
    assert.throws(() => revisionDocument({ savedAt: "t", name: "n", document }), {
      message: "La revisión seleccionada no es válida.",
    });
  }
  assert.equal(revisionDocument({ document: JSON.stringify(project("x")) }).name, "x");
});
