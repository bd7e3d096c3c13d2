import assert from "node:assert/strict";
import { test } from "node:test";
import {
  acceptSnapshot,
  backupFileName,
  holdsShapes,
  newerBackup,
  snapshotSavedAt,
} from "../../../web/ulmacad/editor/src/core/snapshots.js";
import { chooseStored, loadStoredDrawing } from "../../../web/ulmacad/editor/src/core/startup.js";
import { CHUNK_RECORDS } from "../../../web/ulmacad/editor/src/core/drawing-chunks.js";
import { GUARD_MESSAGES } from "../../../web/ulmacad/editor/src/core/replacement-guard.js";
import { line, memoryStorage, memoryStore, settle, testCore } from "./helpers.js";

/** A recovery-store value read the way every reader reads it. */
const stored = (store, key) => acceptSnapshot(store.data.get(key));

test("stored values accepted as snapshots", () => {
  const shapes = [line(0, 0, 1, 1)];
  const cases = [
    [
      { version: 3, savedAt: 5, shapes },
      { savedAt: 5, count: 1 },
    ],
    [shapes, { savedAt: 0, count: 1 }],
    [JSON.stringify(shapes), { savedAt: 0, count: 1 }],
    [JSON.stringify({ shapes: [] }), { savedAt: undefined, count: 0 }],
    [{ shapes: "no" }, null],
    ["{roto", null],
    [null, null],
    [42, null],
  ];
  for (const [value, expected] of cases) {
    const s = acceptSnapshot(value);
    assert.deepEqual(s && { savedAt: s.savedAt, count: s.shapes.length }, expected, JSON.stringify(value));
  }
});

test("the newer of the two previous copies wins; the local one wins a tie", () => {
  const local = { savedAt: 10, shapes: [line(0, 0, 1, 0)] };
  const stored = { savedAt: 10, shapes: [line(0, 0, 2, 0), line(0, 0, 3, 0)] };
  assert.equal(newerBackup(JSON.stringify(local), stored).shapes.length, 1);
  assert.equal(newerBackup(JSON.stringify(local), { ...stored, savedAt: 11 }).shapes.length, 2);
  assert.equal(newerBackup(null, stored).shapes.length, 2);
  assert.equal(newerBackup("[]", { shapes: [], savedAt: undefined }).savedAt, 0, "missing savedAt counts as 0");
  assert.equal(newerBackup(null, undefined), null);
});

test("cadReadLastBackup reads both copies, a bare stored array counting as saved at 0", async () => {
  const storage = memoryStorage();
  const store = memoryStore();
  storage.setItem("ulmacad-drawing-previous", JSON.stringify([line(0, 0, 1, 0)]));
  store.data.set("previous", { version: 3, savedAt: 0, shapes: [line(0, 0, 2, 0), line(0, 0, 3, 0)] });
  const { core } = testCore({ storage, store });
  const backup = await core.cadReadLastBackup();
  assert.equal(backup.savedAt, 0);
  assert.equal(backup.shapes.length, 1, "equal savedAt: the local copy");
  store.available = false;
  assert.equal((await core.cadReadLastBackup()).shapes.length, 1);
});

test("backup file name: ISO time with ':' and '.' replaced", () => {
  assert.equal(
    backupFileName(new Date(Date.UTC(2025, 0, 2, 3, 4, 5, 678))),
    "ulmacad-respaldo-2025-01-02T03-04-05-678Z.json",
  );
});

test("replacement guard: store unavailable and storage full → download, then the user's answer", async () => {
  for (const answer of [true, false]) {
    const storage = memoryStorage(600);
    const store = memoryStore({ available: false });
    const confirmations = [];
    const { core, log } = testCore({
      storage,
      store,
      confirm: (m) => {
        confirmations.push(m);
        return m === GUARD_MESSAGES.confirmDownload ? answer : true;
      },
    });
    for (let i = 0; i < 8; i++) core.doc.objects.push(line(i, 0, i, 10, { layer: "Muros" }));
    core.doc.layouts = [{ name: "Presentación 1" }];
    const before = JSON.stringify(core.doc);
    const done = await core.newDrawing();
    assert.equal(done, answer);
    assert.equal(log.downloads.length, 1);
    assert.match(log.downloads[0].name, /^ulmacad-respaldo-.*\.json$/);
    assert.equal(log.downloads[0].type, "application/json");
    assert.equal(JSON.parse(log.downloads[0].text).shapes.length, 8, "the download carries the whole drawing");
    assert.ok(confirmations.includes(GUARD_MESSAGES.confirmDownload));
    if (answer) {
      assert.equal(core.doc.objects.length, 0);
    } else {
      assert.equal(JSON.stringify(core.doc), before, "refusing leaves the drawing untouched");
      assert.equal(core.history.undo.length, 0);
      assert.equal(core.status, "Nuevo dibujo cancelado: el plano original no se modificó");
    }
  }
});

test("replacement guard answers by the copies it could make", async () => {
  const cases = [
    {
      name: "store available",
      quota: Infinity,
      available: true,
      download: true,
      expect: true,
      status: GUARD_MESSAGES.stored,
    },
    { name: "only local storage", quota: Infinity, available: false, download: true, expect: true, downloads: 0 },
    {
      name: "download refused",
      quota: 50,
      available: false,
      download: false,
      expect: false,
      alert: GUARD_MESSAGES.downloadRefused,
    },
  ];
  for (const c of cases) {
    const downloads = [];
    const { core, log } = testCore({
      storage: memoryStorage(c.quota),
      store: memoryStore({ available: c.available }),
      download: (name) => (downloads.push(name), c.download),
    });
    core.doc.objects.push(line(0, 0, 5, 5));
    assert.equal(await core.protectDrawingBeforeReplacement(), c.expect, c.name);
    if (c.status) assert.equal(core.status, c.status, c.name);
    if (c.downloads !== undefined) assert.equal(downloads.length, c.downloads, c.name);
    if (c.alert) assert.deepEqual(log.alerts.slice(-1), [c.alert], c.name);
  }
  const { core } = testCore({ store: memoryStore({ available: false }), storage: memoryStorage(0) });
  assert.equal(await core.protectDrawingBeforeReplacement(), true, "an empty drawing needs no copy");
});

test("Recuperar anterior restores the newest backup and can itself be undone", async () => {
  const { core, log, store } = testCore();
  core.addEntity(line(0, 0, 1, 0));
  core.addEntity(line(0, 0, 2, 0));
  store.data.set("previous", {
    version: 3,
    savedAt: Date.now() + 1e12,
    shapes: [line(9, 9, 8, 8)],
    units: "cm",
    layouts: [{ name: "Lámina" }],
    viewports: [],
    activeLayout: "Lámina",
  });
  assert.equal(await core.recoverPrevious(), true);
  assert.deepEqual(core.doc.objects, [line(9, 9, 8, 8)]);
  assert.equal(core.doc.units, "cm");
  assert.equal(core.doc.activeLayout, "Lámina");
  assert.equal(core.status, "Copia anterior recuperada", "a replacement is written at once");
  assert.equal(core.savePending, false);
  assert.equal(stored(store, "previous").shapes.length, 2, "the displaced drawing is the new previous copy");
  core.undo();
  assert.equal(core.doc.objects.length, 2);

  const empty = testCore();
  assert.equal(await empty.core.recoverPrevious(), false);
  assert.deepEqual(empty.log.alerts, ["No hay una copia anterior disponible en el navegador."]);
  assert.equal(log.alerts.length, 0);
});

test("erase everything asks first and is undone in one step", async () => {
  let answer = false;
  const { core, log } = testCore({ confirm: () => answer });
  core.addEntity(line(0, 0, 1, 0));
  assert.equal(await core.eraseAll(), false);
  assert.deepEqual(log.confirms, ["¿Borrar todo el dibujo? Primero se guardará una copia recuperable."]);
  assert.equal(core.doc.objects.length, 1);
  answer = true;
  assert.equal(await core.eraseAll(), true);
  assert.equal(core.doc.objects.length, 0);
  core.undo();
  assert.equal(core.doc.objects.length, 1);
});

test("automatic recovery points: 6.5 s debounce, rotation after 3 minutes, forced every 60 s", async () => {
  const { core, store, timers } = testCore();
  const settle = () => new Promise((r) => setImmediate(r));
  core.autosave.start();
  core.addEntity(line(0, 0, 1, 0));
  timers.advance(6000);
  await settle();
  assert.equal(store.data.has("autosave-latest"), false, "still inside the debounce");
  core.addEntity(line(0, 0, 2, 0)); // restarts the timer
  timers.advance(6000);
  await settle();
  assert.equal(store.data.has("autosave-latest"), false);
  timers.advance(600);
  for (let i = 0; i < 5; i++) await settle();
  assert.equal(stored(store, "autosave-latest").shapes.length, 2);
  assert.equal(store.data.has("autosave-previous"), false, "first point: nothing older to keep");
  assert.equal(core.autosave.pending, false);

  // within three minutes the latest point is overwritten without rotation
  core.addEntity(line(0, 0, 3, 0));
  timers.advance(7000);
  for (let i = 0; i < 5; i++) await settle();
  assert.equal(stored(store, "autosave-latest").shapes.length, 3);
  assert.equal(store.data.has("autosave-previous"), false);

  // past three minutes the latest moves to previous first
  timers.advance(180000);
  core.addEntity(line(0, 0, 4, 0));
  timers.advance(7000);
  for (let i = 0; i < 5; i++) await settle();
  assert.equal(stored(store, "autosave-previous").shapes.length, 3);
  assert.equal(stored(store, "autosave-latest").shapes.length, 4);

  // the 60-second forced point fires only while changes are pending
  store.data.delete("autosave-latest");
  timers.advance(60000);
  for (let i = 0; i < 5; i++) await settle();
  assert.equal(store.data.has("autosave-latest"), false);
  // changes every 5 s keep restarting the debounce: only the forced point can write
  for (let k = 0; k < 12 && !store.data.has("autosave-latest"); k++) {
    core.doc.objects.push(line(0, 0, 5 + k, 0));
    core.autosave.noteChange();
    timers.advance(5000);
    for (let i = 0; i < 5; i++) await settle();
  }
  assert.ok(stored(store, "autosave-latest").shapes.length >= 5);
  core.autosave.stop();
});

test("a change made while a recovery point is written stays pending", async () => {
  const { core, store } = testCore();
  let release;
  const gate = new Promise((r) => (release = r));
  const put = store.put.bind(store);
  store.put = async (k, v) => {
    await gate;
    return put(k, v);
  };
  core.addEntity(line(0, 0, 1, 0));
  const writing = core.persistCadProgress(true);
  assert.equal(await core.persistCadProgress(true), false, "one write at a time");
  core.addEntity(line(0, 0, 2, 0));
  release();
  assert.equal(await writing, true);
  assert.equal(core.autosave.pending, true);
});

test("recovery-store failures are reported as false and never interrupt editing", async () => {
  const { core, log, store } = testCore();
  store.available = false;
  core.addEntity(line(0, 0, 1, 0));
  assert.equal(await core.persistCadProgress(true), false);
  assert.match(log.warnings.at(-1), /IndexedDB no disponible/);
  core.addEntity(line(0, 0, 2, 0));
  assert.equal(core.doc.objects.length, 2);
});

test("restoreProgress checks the slot, the point and the guard", async () => {
  const { core, store } = testCore();
  await assert.rejects(core.restoreProgress("otro"), /Punto de recuperación inválido\./);
  await assert.rejects(core.restoreProgress("autosave-latest"), /No hay copias automáticas para recuperar\./);
  store.data.set("autosave-previous", { version: 3, savedAt: 123, shapes: [line(1, 1, 2, 2)], units: "mm" });
  core.addEntity(line(0, 0, 1, 0));
  assert.deepEqual(await core.restoreProgress("autosave-previous"), { count: 1, date: 123 });
  assert.equal(core.doc.units, "mm");
  assert.deepEqual(await core.getProgressDates(), { latest: null, previous: 123 });
});

test("recovery values are JSON text that every reader accepts", async () => {
  const { core, store } = testCore();
  core.addEntity(line(0, 0, 1, 0, { civilTag: "x" }));
  await core.persistCadProgress(true);
  const value = store.data.get("autosave-latest");
  assert.equal(typeof value, "string");
  assert.equal(holdsShapes(value), true);
  assert.equal(snapshotSavedAt(value), JSON.parse(value).savedAt);
  assert.deepEqual(acceptSnapshot(value).shapes, core.doc.objects);
  assert.equal(snapshotSavedAt({ shapes: [] }), 0);
  assert.equal(snapshotSavedAt("nada"), null);
  assert.equal(holdsShapes({ shapes: 1 }), false);
});

test("a recovery point of an older version is preferred after its failed local save, one Undo away", async () => {
  const storage = memoryStorage();
  const store = memoryStore();
  storage.setItem("ulmacad-drawing", JSON.stringify([line(0, 0, 1, 0)]));
  storage.setItem("ulmacad-drawing-saved-at", "0");
  const shapes = Array.from({ length: 13 }, (_, i) => line(i, 1, i, 2));
  store.data.set("autosave-latest", JSON.stringify({ version: 3, savedAt: 5, shapes, units: "m" }));
  const next = testCore({ storage, store });
  loadStoredDrawing(next.core);
  assert.equal(next.core.doc.objects.length, 1, "local storage holds the older drawing");
  assert.equal(await next.core.restoreNewestDrawing(), "point");
  assert.equal(next.core.doc.objects.length, 13);
  assert.match(next.core.status, /punto de recuperación automático/);
  next.core.undo();
  assert.equal(next.core.doc.objects.length, 1, "the local drawing stays one Undo away");

  const confirmed = memoryStorage();
  confirmed.setItem("ulmacad-drawing", JSON.stringify([line(0, 0, 1, 0)]));
  confirmed.setItem("ulmacad-drawing-saved-at", "1700000000000");
  const clean = testCore({ storage: confirmed, store });
  loadStoredDrawing(clean.core);
  assert.equal(await clean.core.restoreNewestDrawing(), "local", "a confirmed local save is newer");
  assert.equal(clean.core.doc.objects.length, 1);
});

test("start-up takes the state with the highest change number", () => {
  const rows = [
    [{ localSeq: 4, localFailed: false, storeSeq: 3, pointSeq: 4 }, "local", "a tie goes to local storage"],
    [{ localSeq: 0, localFailed: true, storeSeq: 9, pointSeq: 9 }, "store", "the point holds nothing newer"],
    [{ localSeq: 0, localFailed: true, storeSeq: 9, journalSeq: 11, pointSeq: 9 }, "journal", "chunks of the exit"],
    [{ localSeq: 0, localFailed: true, storeSeq: 9, journalSeq: null, pointSeq: 10 }, "point", "the store failed"],
    [{ localSeq: 2, localFailed: true, storeSeq: null, pointSeq: null }, "local", "an old point against a new save"],
    [{ localSeq: 0, localFailed: true, storeSeq: null, pointSeq: null }, "point", "an older version's rule"],
    [{ localSeq: 0, localFailed: false, storeSeq: null, pointSeq: null }, "local", "old point, local confirmed"],
    [{ localSeq: 0, localFailed: true, storeSeq: null, pointSeq: undefined }, "local", "no point at all"],
  ];
  for (const [input, expected, name] of rows) assert.equal(chooseStored(input), expected, name);
});

/** A core whose local storage is too small for the drawing, so that it is kept in the drawing store. */
function storeCore(storage = memoryStorage(60), store = memoryStore()) {
  return testCore({ storage, store });
}

const many = (n, from = 0) => Array.from({ length: n }, (_, i) => line(from + i, 0, from + i, 1, { layer: "Muros" }));

test("a large drawing is saved in chunks: a change writes only the chunks it touched", async () => {
  const t = storeCore();
  const { core, store } = t;
  core.transaction("Dibujo grande", (objects) => objects.push(...many(2000)));
  assert.equal(await core.flushDrawing(), true);
  const first = store.writes.at(-1);
  assert.equal(first.put.length, Math.ceil(2000 / CHUNK_RECORDS));
  assert.equal(store.drawing.get("manifest").count, 2000);

  const rows = [
    ["one record changed in place", (o) => (o[700].b.x = 99), 1, 1],
    ["one record appended", (o) => o.push(line(-1, -1, -2, -2)), 1, 1],
    ["one record removed in the middle", (o) => o.splice(1000, 1), 1, 1],
    ["two records inserted in the middle", (o) => o.splice(300, 0, line(5, 5, 6, 6), line(6, 6, 7, 7)), 2, 1],
  ];
  for (const [name, fn, atMost, removed] of rows) {
    core.transaction(name, fn);
    assert.equal(await core.flushDrawing(), true, name);
    const write = store.writes.at(-1);
    assert.ok(write.put.length >= 1 && write.put.length <= atMost, `${name}: ${write.put.length} chunks written`);
    assert.ok(write.remove.length <= removed, `${name}: ${write.remove.length} chunks removed`);
    const read = await store.readDrawing();
    const texts = read.manifest.chunks.map((k) => read.texts.get(k)).filter((x) => x);
    assert.deepEqual(JSON.parse(`[${texts.join(",")}]`), core.doc.objects, `${name}: the store holds the drawing`);
  }
  const writes = store.writes.length;
  assert.equal(await core.flushDrawing(), true);
  assert.equal(store.writes.length, writes, "nothing pending: nothing written");
});

test("a large drawing comes back from the drawing store at start-up, and its next save reuses the chunks", async () => {
  const storage = memoryStorage(60);
  const store = memoryStore();
  const first = storeCore(storage, store);
  first.core.addEntities(many(1500), "Dibujo grande");
  assert.equal(await first.core.flushDrawing(), true);

  const next = storeCore(storage, store);
  loadStoredDrawing(next.core);
  assert.equal(await next.core.restoreNewestDrawing(), "store");
  assert.deepEqual(next.core.doc.objects, first.core.doc.objects);
  assert.equal(next.core.history.undo.length, 0, "a restored drawing is no change");
  assert.equal(next.core.savePending, false);
  next.core.transaction("Una línea", (objects) => objects.push(line(9, 9, 8, 8)));
  assert.equal(await next.core.flushDrawing(), true);
  assert.equal(store.writes.at(-1).put.length, 1, "only the last chunk is written again");
  assert.equal(store.writes.at(-1).clear, false);
});

test("leaving the page before the drawing store confirms keeps the change in a journal that start-up applies", async () => {
  const storage = memoryStorage(20000);
  const store = memoryStore();
  const first = storeCore(storage, store);
  first.core.addEntities(many(300), "Dibujo grande");
  assert.equal(await first.core.flushDrawing(), true, "300 lines do not fit: they go to the store");
  const release = store.hold(); // the page is left while the next write is on its way
  first.core.transaction("Una línea", (objects) => objects.push(line(7, 7, 8, 8)));
  assert.equal(first.core.savePending, true);
  assert.equal(first.core.flushForExit(), true, "the journal is written at once");
  assert.notEqual(storage.getItem("ulmacad-drawing-journal"), null);
  store.writes.length = 0;
  store.fail = true; // the write in flight never lands
  release();
  await new Promise((resolve) => setImmediate(resolve));

  store.fail = false;
  const next = storeCore(storage, store);
  loadStoredDrawing(next.core);
  assert.equal(await next.core.restoreNewestDrawing(), "journal");
  assert.equal(next.core.doc.objects.length, 301);
  assert.deepEqual(next.core.doc.objects.at(-1), line(7, 7, 8, 8));
  // the next save puts the journal's chunks into the store, and the journal goes
  next.core.transaction("Otra", (objects) => objects.push(line(1, 2, 3, 4)));
  assert.equal(await next.core.flushDrawing(), true);
  assert.equal(storage.getItem("ulmacad-drawing-journal"), null);
  const read = await store.readDrawing();
  assert.equal(read.manifest.count, 302);
});

test("a small drawing is written to local storage on leaving, before any pause", () => {
  const t = testCore();
  const { core, storage } = t;
  core.addEntity(line(0, 0, 1, 0));
  assert.equal(storage.getItem("ulmacad-drawing"), null, "not written on the input path");
  assert.equal(core.flushForExit(), true);
  assert.deepEqual(JSON.parse(storage.getItem("ulmacad-drawing")), [line(0, 0, 1, 0)]);
  assert.match(storage.getItem("ulmacad-drawing-seq"), /^1@local$/);
  const next = testCore({ storage });
  loadStoredDrawing(next.core);
  assert.equal(next.core.doc.objects.length, 1);
});

test("a write refused for lack of room is not retried with a longer text", async () => {
  const storage = memoryStorage(400);
  let attempts = 0;
  const setItem = storage.setItem.bind(storage);
  storage.setItem = (k, v) => {
    if (k === "ulmacad-drawing") attempts++;
    setItem(k, v);
  };
  const t = testCore({ storage, store: memoryStore({ available: false }) });
  const { core } = t;
  for (let i = 0; i < 10; i++) core.doc.objects.push(line(i, 0, i, 1));
  core.markChanged();
  core.save();
  await settle(t);
  assert.equal(core.save(), false);
  const after = attempts;
  core.doc.objects.push(line(9, 9, 9, 9));
  core.markChanged();
  core.save();
  await settle(t);
  assert.equal(attempts, after, "the longer drawing is refused without a write");
  core.doc.objects.length = 1;
  core.markChanged();
  core.save();
  await settle(t);
  assert.equal(core.save(), true, "a shorter one is written again");
  assert.equal(JSON.parse(storage.getItem("ulmacad-drawing")).length, 1);
});

test("a page being left asks for its recovery point at once, before reading anything", async () => {
  const { core, store } = testCore();
  const calls = [];
  const get = store.get.bind(store);
  const put = store.put.bind(store);
  store.get = (k) => (calls.push(`get ${k}`), get(k));
  store.put = (k, v) => (calls.push(`put ${k}`), put(k, v));
  core.addEntity(line(0, 0, 1, 0));
  const written = core.autosave.pageLeft();
  assert.deepEqual(calls, ["put autosave-latest"], "asked for while the handler still runs");
  assert.equal(await written, true);
  assert.deepEqual(stored(store, "autosave-latest").shapes, [line(0, 0, 1, 0)]);
  assert.equal(await core.autosave.pageLeft(), false, "nothing pending: nothing written");
});
