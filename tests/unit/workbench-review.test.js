// Review markups: the store's rules, drawing and hit testing of marks, the 40-state mark history,
// safe file names, and the review package checked by `unzip -t` and read back as JSON.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { unzipSync, strFromU8 } from "fflate";
import {
  MarkHistory,
  checkStore,
  emptyStore,
  extendMark,
  finishMark,
  hitMarkIndex,
  newView,
  putView,
  readStore,
  reviewJson,
  safeName,
  startMark,
  checkViewImage,
  REVIEW_README,
} from "../../web/src/review/store.js";
import { crc32 } from "../../web/common/crc32.js";
import { storeZip } from "../../web/src/review/zip.js";

const JPEG = "data:image/jpeg;base64,/9j/AA==";
const shot = { camera: { position: [1, 2, 3], target: [0, 0, 0] }, image: { dataURL: JPEG, width: 800, height: 600 } };
const errorText = (message) => (err) => err instanceof Error && err.message === message;

test("views: default names, the thirteenth refused, oversized captures refused", () => {
  const store = emptyStore();
  for (let i = 0; i < 12; i++) putView(store, newView(store, shot));
  assert.deepEqual(store.views.map((v) => v.name).slice(0, 3), ["Vista 1", "Vista 2", "Vista 3"]);
  assert.equal(store.views[0].image.mime, "image/jpeg");
  assert.equal(store.views[0].schema, 1);
  const before = JSON.stringify(store);
  assert.throws(() => newView(store, shot), errorText("Máximo 12 vistas. Elimina una anterior o exporta tu .kor."));
  assert.throws(() => putView(store, { ...store.views[0], id: "otra" }), /Máximo 12 vistas/);
  assert.equal(JSON.stringify(store), before, "a refused view leaves the store unchanged");
  const big = { ...shot, image: { ...shot.image, dataURL: "data:image/jpeg;base64," + "A".repeat(2400000) } };
  assert.throws(
    () => newView(emptyStore(), big),
    errorText("La captura supera el límite por vista. Reduce el tamaño del visor."),
  );
  for (const image of [
    { width: 1, height: 1 },
    { dataURL: JPEG, width: Number.NaN, height: 1 },
  ]) {
    assert.throws(() => checkViewImage({ image }), errorText("Captura de revisión inválida."));
  }
});

test("the store: malformed ones read as empty and are refused on write", () => {
  const cases = [undefined, { schema: 2, views: [] }, { schema: 1, views: {} }, "x"];
  for (const store of cases) {
    assert.deepEqual(readStore({ collaboration70: { correcciones81: store } }), { schema: 1, views: [] });
    if (store !== undefined) assert.throws(() => checkStore(store), errorText("Datos de corrección inválidos."));
  }
  const doc = { collaboration70: { correcciones81: { schema: 1, views: [{ id: "v" }] } } };
  const copy = readStore(doc);
  copy.views.push({ id: "w" });
  assert.equal(doc.collaboration70.correcciones81.views.length, 1, "read gives a copy");
});

test("drawing marks: clamping, pen spacing, a click without movement, text needs its note", () => {
  const pen = startMark("pen", { x: -0.2, y: 1.4 });
  assert.deepEqual(pen.points, [{ x: 0, y: 1 }]);
  assert.deepEqual([pen.status, pen.color, pen.width, pen.elementId], ["Pendiente", "#e91c32", 5, null]);
  extendMark(pen, { x: 0.001, y: 1 }); // closer than 0.0015: dropped
  extendMark(pen, { x: 0.01, y: 1 });
  assert.equal(pen.points.length, 2);
  for (let i = 0; i < 4000; i++) extendMark(pen, { x: (i % 2) * 0.5, y: 0.5 });
  assert.equal(pen.points.length, 3000, "a pen stroke stops growing at 3,000 points");

  for (const type of ["arrow", "circle", "rect"]) {
    const mark = finishMark(startMark(type, { x: 0.3, y: 0.4 }), { x: 0.3, y: 0.4 });
    assert.deepEqual(
      mark.points,
      [
        { x: 0.3, y: 0.4 },
        { x: 0.3, y: 0.4 },
      ],
      type,
    );
    const dragged = startMark(type, { x: 0.1, y: 0.1 });
    extendMark(dragged, { x: 0.2, y: 0.2 });
    extendMark(dragged, { x: 0.5, y: 0.6 });
    assert.deepEqual(
      finishMark(dragged, { x: 0.5, y: 0.6 }).points,
      [
        { x: 0.1, y: 0.1 },
        { x: 0.5, y: 0.6 },
      ],
      type,
    );
  }
  assert.throws(
    () => startMark("text", { x: 0.5, y: 0.5 }, { note: "   " }),
    errorText("Escribe primero el texto de la nota."),
  );
  const text = finishMark(startMark("text", { x: 0.5, y: 0.5 }, { note: "  Subir antepecho ", width: 40 }), {
    x: 0.9,
    y: 0.9,
  });
  assert.deepEqual(
    [text.x, text.y, text.text, text.note, text.points.length, text.width],
    [0.5, 0.5, "Subir antepecho", "Subir antepecho", 1, 14],
  );
});

test("hit testing: the eraser takes only the most recently drawn of overlapping marks", () => {
  const circle = finishMark(startMark("circle", { x: 0.2, y: 0.2 }), { x: 0.6, y: 0.6 });
  const arrow = finishMark(startMark("arrow", { x: 0.1, y: 0.4 }), { x: 0.9, y: 0.4 });
  const text = startMark("text", { x: 0.8, y: 0.8 }, { note: "ver" });
  const lone = startMark("pen", { x: 0.05, y: 0.9 });
  const marks = [circle, arrow, text, lone];
  const cases = [
    [{ x: 0.4, y: 0.4 }, 1, "on both: the later arrow"],
    [{ x: 0.4, y: 0.3 }, 0, "inside the circle's box only"],
    [{ x: 0.63, y: 0.25 }, 0, "within 0.037 of the box"],
    [{ x: 0.95, y: 0.43 }, -1, "beyond the arrow's end"],
    [{ x: 0.85, y: 0.85 }, 2, "near the note's anchor"],
    [{ x: 0.05, y: 0.9 }, -1, "a one-point mark never hits"],
  ];
  for (const [point, expected, name] of cases) assert.equal(hitMarkIndex(marks, point), expected, name);
});

test("mark history keeps the 40 most recent states", () => {
  const history = new MarkHistory();
  let marks = [];
  for (let i = 1; i <= 41; i++) {
    history.record(marks);
    marks = [...marks, { id: "m" + i }];
  }
  let undone = 0;
  for (let next = history.undo(marks); next; next = history.undo(marks)) {
    marks = next;
    undone++;
  }
  assert.equal(undone, 40);
  assert.equal(marks.length, 1, "the state before the first change is gone");
  marks = history.redo(marks);
  assert.equal(marks.length, 2);
  history.record(marks);
  assert.equal(history.redo(marks), null, "a new change clears redo");
});

test("safe names for the exported files", () => {
  const cases = [
    ["Vista 1", "Vista-1"],
    ["Fachada: año/2026", "Fachada--an-o-2026"],
    ["", "revision"],
    ["x".repeat(80), "x".repeat(64)],
  ];
  for (const [name, expected] of cases) assert.equal(safeName(name), expected, name);
});

test("the review package: entries in order, unzip -t passes, revision.json without the image data", () => {
  const store = emptyStore();
  const view = newView(store, shot);
  view.marks.push(finishMark(startMark("circle", { x: 0.2, y: 0.2 }), { x: 0.4, y: 0.4 }));
  const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const project = { id: "p1", name: "Casa ñ", revision: 9, objects: 4 };
  const zip = storeZip([
    { name: "revision.json", data: reviewJson(view, project, "2026-12-16T00:00:00.000Z") },
    { name: "vista.png", data: png },
    { name: "LEEME.txt", data: REVIEW_README },
  ]);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "revision-"));
  const file = path.join(dir, "revision-Vista-1.zip");
  fs.writeFileSync(file, zip);
  execFileSync("unzip", ["-tq", file]);
  const listing = execFileSync("unzip", ["-Z1", file]).toString().trim().split("\n");
  assert.deepEqual(listing, ["revision.json", "vista.png", "LEEME.txt"]);
  const files = unzipSync(zip);
  const json = strFromU8(files["revision.json"]);
  assert.ok(!json.includes("data:image"), "no image data in revision.json");
  const record = JSON.parse(json);
  assert.equal(record.schema, "korvadelo-review/1");
  assert.deepEqual(record.project, project);
  assert.equal(record.image, "vista.png");
  assert.deepEqual(record.view.image, { width: 800, height: 600, mime: "image/jpeg" });
  assert.equal(record.view.marks[0].type, "circle");
  assert.equal(json, JSON.stringify(record, null, 2), "indented by two spaces");
  assert.deepEqual([...files["vista.png"]], [...png]);
  assert.equal(strFromU8(files["LEEME.txt"]), REVIEW_README);
  assert.ok(view.image.dataURL, "the working view keeps its image");
});

test("crc32 matches the standard check value", () => {
  assert.equal(crc32(new TextEncoder().encode("123456789")), 0xcbf43926);
  assert.equal(crc32(new Uint8Array()), 0);
});
