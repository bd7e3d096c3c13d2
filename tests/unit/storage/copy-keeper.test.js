// The local copy as one tab keeps it: damaged copies set aside, the record of unconfirmed work
// with its rescue, and tabs that write only their own changes.
import assert from "node:assert/strict";
import { test } from "node:test";
import { makeObject, newDocument, validate } from "../../../web/src/model/index.js";
import {
  CAMERA_KEY,
  COPY_STATE_KEY,
  DAMAGED_KEY,
  DOCUMENT_KEY,
  createCopyKeeper,
  readCopyState,
} from "../../../web/src/model/storage/index.js";
import { MemoryStorage } from "./memory-storage.js";

const quiet = { log: () => {} };
const camera = { position: [1, 2, 3], target: [0, 0, 0] };

function project(name, boxes = 1) {
  const doc = newDocument();
  doc.name = name;
  for (let i = 0; i < boxes; i++) doc.objects.push(makeObject("box", {}, { id: name + i }));
  return doc;
}

/** A rescue store in memory, as the browser database would hold it. */
function memoryRescue() {
  const map = new Map();
  return {
    map,
    put: async (key, value) => void map.set(key, structuredClone(value)),
    get: async (key) => map.get(key),
    remove: async (key) => void map.delete(key),
  };
}

const loadInto = (box) => (doc) => {
  box.doc = validate(doc);
};

const invalidObject = JSON.stringify({ ...project("Rota"), objects: [{ id: "x", type: "nave", params: {} }] });
const DAMAGED = [
  ["cut short", '{"korvadelo":2,"name":"Casa","objects":[{"id":"a"', "El texto guardado está incompleto o dañado."],
  ["one invalid object", invalidObject, "Objeto no válido."],
];

for (const [name, text, reason] of DAMAGED) {
  test(`a damaged copy (${name}) is set aside as it was and never written over`, () => {
    const storage = new MemoryStorage();
    storage.setItem(DOCUMENT_KEY, text);
    const keeper = createCopyKeeper(storage, quiet);
    const box = {};
    const start = keeper.restore(loadInto(box));
    assert.equal(start.restored, false);
    assert.deepEqual(start.damaged, { reason });
    assert.equal(storage.getItem(DAMAGED_KEY), text);
    assert.equal(storage.getItem(DOCUMENT_KEY), null);
    // The new project's copies go to the document key; the damaged one stays untouched.
    assert.equal(keeper.save(project("Nuevo"), camera).saved, true);
    assert.equal(keeper.leave(project("Nuevo", 2), camera), null);
    assert.equal(storage.getItem(DAMAGED_KEY), text);
    assert.equal(keeper.damagedCopy().text, text);
    // A second start finds it waiting, not damaged again.
    const again = createCopyKeeper(storage, quiet);
    assert.equal(again.restore(loadInto({})).damaged, null);
    assert.equal(again.damagedCopy().text, text);
    again.discardDamaged();
    assert.equal(storage.getItem(DAMAGED_KEY), null);
    assert.equal(again.damagedCopy(), null);
  });
}

test("a damaged copy that cannot be set aside stays in place and pauses the copy until discarded", () => {
  const rows = [
    ["another damaged copy is waiting", (s) => s.setItem(DAMAGED_KEY, "{anterior")],
    ["no room to set it aside", (s) => (s.quota = s.size + 10)],
  ];
  for (const [name, prepare] of rows) {
    const storage = new MemoryStorage();
    storage.setItem(DOCUMENT_KEY, invalidObject);
    prepare(storage);
    const keeper = createCopyKeeper(storage, quiet);
    assert.deepEqual(keeper.restore(loadInto({})).damaged, { reason: "Objeto no válido." }, name);
    const result = keeper.save(project("Nuevo"), camera);
    assert.deepEqual(result, { saved: false, reason: "held", cameraSaved: false }, name);
    assert.equal(storage.getItem(DOCUMENT_KEY), invalidObject, name);
    assert.equal(keeper.unsaved, true, name);
    assert.equal(keeper.damagedCopy().text, invalidObject, name);
    storage.quota = Infinity;
    keeper.discardDamaged();
    assert.equal(keeper.save(project("Nuevo"), camera).saved, true, name);
    assert.equal(JSON.parse(storage.getItem(DOCUMENT_KEY)).name, "Nuevo", name);
  }
});

test("a damaged copy is offered under its project's name", () => {
  const storage = new MemoryStorage();
  storage.setItem(DOCUMENT_KEY, invalidObject);
  const keeper = createCopyKeeper(storage, quiet);
  keeper.restore(loadInto({}));
  assert.equal(keeper.damagedCopy().fileName, "Rota (copia dañada).kor");
  storage.setItem(DAMAGED_KEY, "{roto");
  assert.equal(keeper.damagedCopy().fileName, "Proyecto (copia dañada).kor");
});

test("the copy state records the last confirmed copy and since when work is missing, which is rescued", async () => {
  const storage = new MemoryStorage();
  const rescue = memoryRescue();
  let clock = 1000;
  const keeper = createCopyKeeper(storage, { ...quiet, rescue, now: () => clock });
  keeper.save(project("Casa"), camera);
  assert.deepEqual(readCopyState(storage), { confirmedAt: 1000, unconfirmedSince: 0, reason: null });

  // The storage fills up: the next two changes are refused; the first refusal dates the gap.
  storage.quota = storage.size + 200;
  clock = 2000;
  assert.equal(keeper.save(project("Casa grande", 5), camera).reason, "quota");
  clock = 3000;
  assert.equal(keeper.save(project("Casa grande", 6), camera).reason, "quota");
  assert.equal(keeper.unsaved, true);
  assert.deepEqual(readCopyState(storage), { confirmedAt: 1000, unconfirmedSince: 2000, reason: "quota" });
  assert.equal(JSON.parse(storage.getItem(DOCUMENT_KEY)).name, "Casa", "the confirmed copy is still there");
  await keeper.settled();
  const rescued = await keeper.rescued();
  assert.equal(rescued.savedAt, 3000);
  assert.equal(JSON.parse(rescued.text).objects.length, 6, "the newest refused document is rescued");

  // The next start learns of the gap and opens the older confirmed copy.
  const next = createCopyKeeper(storage, { ...quiet, rescue });
  const box = {};
  const start = next.restore(loadInto(box));
  assert.equal(start.restored, true);
  assert.equal(box.doc.name, "Casa");
  assert.deepEqual(start.unconfirmed, { confirmedAt: 1000, unconfirmedSince: 2000, reason: "quota" });
  assert.equal((await next.rescued()).savedAt, 3000);
  await next.discardRescued();
  assert.equal(await next.rescued(), null);

  // A confirmed copy closes the gap.
  storage.quota = Infinity;
  clock = 4000;
  keeper.save(project("Casa"), camera);
  assert.deepEqual(readCopyState(storage), { confirmedAt: 4000, unconfirmedSince: 0, reason: null });
  assert.equal(keeper.unsaved, false);
});

test("the copy state is written even when the storage has just enough room for it", () => {
  const storage = new MemoryStorage();
  let clock = 1000;
  const keeper = createCopyKeeper(storage, { ...quiet, now: () => clock });
  keeper.save(project("Casa"), camera);
  // No room for anything larger than what is stored now.
  storage.quota = storage.size;
  clock = 1700000000000;
  keeper.save(project("Casa", 3), camera);
  assert.equal(readCopyState(storage).unconfirmedSince, 1700000000000);
});

test("an idle tab writes nothing on leaving; one that another tab wrote over stops writing", () => {
  const storage = new MemoryStorage();
  const first = createCopyKeeper(storage, quiet);
  first.save(project("Casa"), camera);

  const second = createCopyKeeper(storage, quiet);
  const box = {};
  assert.equal(second.restore(loadInto(box)).restored, true);
  // The first tab goes on working.
  const newer = project("Casa", 3);
  first.save(newer, camera);
  const stored = storage.getItem(DOCUMENT_KEY);
  // Hidden or closed, the idle second tab writes nothing over it.
  assert.equal(second.leave(box.doc, { position: [9, 9, 9], target: [0, 0, 0] }), null);
  assert.equal(storage.getItem(DOCUMENT_KEY), stored);
  // Told by the storage event, it stops writing altogether.
  assert.equal(second.otherTabWrote(CAMERA_KEY, "{}"), false);
  assert.equal(second.otherTabWrote(DOCUMENT_KEY, null), false, "a removal writes no work");
  assert.equal(second.otherTabWrote(DOCUMENT_KEY, stored), true);
  assert.equal(second.otherTabWrote(DOCUMENT_KEY, stored), false, "told once");
  const cameraBefore = storage.getItem(CAMERA_KEY);
  assert.deepEqual(second.save(project("Otra"), camera), { saved: false, reason: "elsewhere", cameraSaved: false });
  assert.equal(second.unsaved, true);
  assert.equal(second.leave(project("Otra"), { position: [5, 5, 5], target: [0, 0, 0] }), null);
  assert.equal(storage.getItem(DOCUMENT_KEY), stored);
  assert.equal(storage.getItem(CAMERA_KEY), cameraBefore);
});

test("leaving writes the document only when it holds unstored changes, else only a moved camera", () => {
  const storage = new MemoryStorage();
  const keeper = createCopyKeeper(storage, quiet);
  const doc = project("Casa");
  keeper.save(doc, camera);
  let writes = [];
  const setItem = storage.setItem.bind(storage);
  storage.setItem = (key, value) => {
    writes.push(key);
    setItem(key, value);
  };
  assert.equal(keeper.leave(doc, camera), null);
  assert.deepEqual(writes, [], "nothing changed: nothing written");
  keeper.leave(doc, { ...camera, position: [4, 4, 4] });
  assert.deepEqual(writes, [CAMERA_KEY], "only the camera moved");

  writes = [];
  storage.failWrites = new DOMException("lleno", "QuotaExceededError");
  keeper.save(project("Casa", 2), camera);
  storage.failWrites = null;
  writes = [];
  const result = keeper.leave(project("Casa", 2), camera);
  assert.equal(result.saved, true);
  assert.ok(writes.includes(DOCUMENT_KEY), "the unstored change is written on leaving");
  assert.ok(writes.includes(COPY_STATE_KEY));
});
