// A project too large for local storage keeps a confirmed automatic copy in the browser database.
import assert from "node:assert/strict";
import { test } from "node:test";
import { makeObject, newDocument, validate } from "../../../web/src/model/index.js";
import {
  CAMERA_KEY,
  COPY_STATE_KEY,
  DOCUMENT_KEY,
  LARGE_COPY_CHARS,
  LARGE_KEY,
  RESCUE_KEY,
  createCopyKeeper,
  readCopyState,
} from "../../../web/src/model/storage/index.js";
import { MemoryStorage } from "./memory-storage.js";

const quiet = { log: () => {} };
const camera = { position: [1, 2, 3], target: [0, 0, 0] };

function project(name, boxes) {
  const doc = newDocument();
  doc.name = name;
  for (let i = 0; i < boxes; i++) doc.objects.push(makeObject("box", {}, { id: `b${i}`, pos: [i, 0, 0] }));
  return doc;
}
// Enough boxes to pass the size at which a refused copy goes to the database.
const BIG = Math.ceil(LARGE_COPY_CHARS / 150);

/** The database as a map; `failing` makes its writes fail, `gate` holds them until released. */
function memoryDatabase() {
  const map = new Map();
  const db = {
    map,
    failing: false,
    puts: 0,
    put: async (key, value) => {
      db.puts++;
      if (db.failing) throw new Error("base de datos llena");
      map.set(key, structuredClone(value));
    },
    get: async (key) => map.get(key),
    remove: async (key) => void map.delete(key),
  };
  return db;
}

function setup() {
  const storage = new MemoryStorage({ quota: 300_000 });
  const db = memoryDatabase();
  let clock = 1000;
  const keeper = createCopyKeeper(storage, { ...quiet, rescue: db, large: db, now: () => clock });
  return { storage, db, keeper, tick: (ms) => (clock = ms) };
}

test("a project too large for local storage is confirmed in the database and opened from it at the next start", async () => {
  const { storage, db, keeper, tick } = setup();
  keeper.save(project("Casa", 1), camera);
  tick(2000);
  const big = project("Urbanización", BIG);
  const result = keeper.save(big, camera);
  assert.equal(result.saved, false);
  assert.equal(result.reason, "pending", "not confirmed until the database has it");
  assert.equal(keeper.unsaved, true, "leaving now would still ask");
  const confirmed = await result.later;
  assert.deepEqual(confirmed, { saved: true, reason: null, cameraSaved: true });
  assert.equal(keeper.unsaved, false);
  assert.deepEqual(readCopyState(storage), { confirmedAt: 2000, unconfirmedSince: 0, reason: null, store: "database" });
  assert.equal(storage.getItem(DOCUMENT_KEY), null, "the older, smaller copy is not left to be restored");
  assert.equal(db.map.get(LARGE_KEY).text, JSON.stringify(big));
  assert.equal(db.map.has(RESCUE_KEY), false, "confirmed work needs no rescue");

  const next = createCopyKeeper(storage, { ...quiet, rescue: db, large: db });
  const box = {};
  const start = next.restore(() => assert.fail("local storage holds no newer copy"));
  assert.deepEqual(start, { restored: false, camera: null, damaged: null, unconfirmed: null, large: true });
  const opened = await next.restoreLarge((doc) => (box.doc = validate(doc)));
  assert.deepEqual(opened, { restored: true, camera });
  assert.equal(box.doc.objects.length, BIG);
  assert.equal(box.doc.name, "Urbanización");
});

test("only the newest of several large copies is confirmed; a project that fits again goes back to local storage", async () => {
  const { storage, db, keeper, tick } = setup();
  tick(3000);
  const first = keeper.save(project("Versión 1", BIG), camera);
  const second = keeper.save(project("Versión 2", BIG), camera);
  assert.equal(await first.later, null, "the older copy gives way");
  assert.equal((await second.later).saved, true);
  assert.equal(JSON.parse(db.map.get(LARGE_KEY).text).name, "Versión 2");
  // Asked again for the same document (the page leaving), the copy under way serves.
  const third = keeper.save(project("Versión 3", BIG), camera);
  assert.equal(keeper.save(project("Versión 3", BIG), camera).later, third.later);
  await third.later;

  tick(4000);
  assert.equal(keeper.save(project("Pequeña", 2), camera).saved, true);
  await keeper.settled();
  assert.deepEqual(readCopyState(storage), { confirmedAt: 4000, unconfirmedSince: 0, reason: null });
  assert.equal(db.map.has(LARGE_KEY), false);
  const box = {};
  assert.equal(createCopyKeeper(storage, quiet).restore((doc) => (box.doc = doc)).restored, true);
  assert.equal(box.doc.name, "Pequeña");
});

test("a database that refuses the copy leaves the work recorded as unconfirmed, and the confirmed copy where it was", async () => {
  const { storage, db, keeper, tick } = setup();
  tick(2000);
  await keeper.save(project("Grande", BIG), camera).later;
  db.failing = true;
  tick(5000);
  const refused = await keeper.save(project("Grande cambiada", BIG), camera).later;
  assert.deepEqual(refused, { saved: false, reason: "quota", cameraSaved: false });
  assert.equal(keeper.unsaved, true);
  assert.deepEqual(readCopyState(storage), {
    confirmedAt: 2000,
    unconfirmedSince: 5000,
    reason: "quota",
    store: "database",
  });
  assert.equal(JSON.parse(db.map.get(LARGE_KEY).text).name, "Grande", "the confirmed copy is untouched");
});

test("a small document refused by a full storage is still announced and rescued, not moved to the database", async () => {
  const { storage, db, keeper } = setup();
  storage.quota = 1000;
  const result = keeper.save(project("Casa", 5), camera);
  assert.deepEqual(result, { saved: false, reason: "quota", cameraSaved: false });
  await keeper.settled();
  assert.equal(db.map.has(LARGE_KEY), false);
  assert.equal(JSON.parse(db.map.get(RESCUE_KEY).text).objects.length, 5);
});

test("another tab's large copy, known by its state record, stops this tab writing", () => {
  const keeper = createCopyKeeper(new MemoryStorage(), quiet);
  const state = (extra) => JSON.stringify({ confirmedAt: 9, unconfirmedSince: 0, reason: null, ...extra });
  assert.equal(keeper.otherTabWrote(COPY_STATE_KEY, state({})), false, "a local copy is told by its document key");
  assert.equal(keeper.otherTabWrote(COPY_STATE_KEY, state({ store: "database", unconfirmedSince: 5 })), false);
  assert.equal(keeper.otherTabWrote(COPY_STATE_KEY, "{roto"), false);
  assert.equal(keeper.otherTabWrote(CAMERA_KEY, state({ store: "database" })), false);
  assert.equal(keeper.otherTabWrote(COPY_STATE_KEY, state({ store: "database" })), true);
  assert.equal(keeper.elsewhere, true);
});
