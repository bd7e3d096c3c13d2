// Start-up of the 2D page's end of the live link, and the 2D baseline store, over stand-in windows
// and storage: which pages link, what the address keeps, and that a drawing still loading is busy.
import assert from "node:assert/strict";
import { test } from "node:test";
import { LiveChannel71 } from "../../../web/common/coordination/live-channel.js";
import { startFrameLink, LINK_READY } from "../../../web/ulmacad/editor/coordination/src/frame-link.js";
import { BASELINE_KEY, createBaselineStore } from "../../../web/ulmacad/editor/coordination/src/baseline-store.js";
import { settle, windowPair } from "./live-fakes.js";
import { cadApi } from "./live-view.js";

const ORIGIN = "http://127.0.0.1:43171";
const TOKEN = "f".repeat(48);

function page({ hash, origin = ORIGIN, framed = true } = {}) {
  const { parent, frame } = windowPair(ORIGIN, origin);
  const win = frame;
  win.parent = framed ? parent : win;
  win.location = { href: origin + "/ulmacad/editor/" + hash, hash, pathname: "/ulmacad/editor/", search: "" };
  win.history = {
    state: null,
    replaceState(_state, _title, url) {
      win.location = { ...win.location, href: origin + url, hash: "" };
    },
  };
  const api = cadApi();
  const statuses = [];
  api.setStatus = (text) => statuses.push(text);
  api.fit = () => statuses.push("fit");
  return { win, parent, api, statuses };
}

const fragment = (token = TOKEN, origin = ORIGIN) =>
  "#" + new URLSearchParams({ link71: token, origin71: origin }).toString();

test("solo se vincula dentro de un marco, con un token válido y un origen admitido", () => {
  const rows = [
    [{ hash: fragment() }, true],
    [{ hash: fragment(), framed: false }, false],
    [{ hash: fragment("f".repeat(31)) }, false],
    [{ hash: fragment("f".repeat(47) + "_") }, false],
    [{ hash: fragment(TOKEN, "https://otro.example") }, false],
    // a 2D page served from elsewhere than loopback does not accept its own origin
    [{ hash: fragment(TOKEN, "http://192.168.1.5:43171"), origin: "http://192.168.1.5:43171" }, false],
    [{ hash: "" }, false],
  ];
  for (const [options, links] of rows) {
    const p = page(options);
    const link = startFrameLink({ win: p.win, api: p.api, store: createBaselineStore(new Map()) });
    assert.equal(link !== null, links, JSON.stringify(options));
    // the token leaves the address only when the page links
    assert.equal(p.win.location.hash === "", links || options.hash === "", JSON.stringify(options));
    assert.deepEqual(p.statuses, links ? [LINK_READY] : []);
    link?.channel.close();
  }
});

test("el extremo 2D contesta ocupado mientras el dibujo guardado aún se carga", async () => {
  const p = page({ hash: fragment() });
  let loading = true;
  const storage = new Map();
  const store = createBaselineStore({ getItem: (k) => storage.get(k) ?? null, setItem: (k, v) => storage.set(k, v) });
  startFrameLink({ win: p.win, api: p.api, store, loading: () => loading });
  const channel = new LiveChannel71({ self: p.parent, peer: p.win, origin: ORIGIN, token: TOKEN });
  const ask = () => channel.request("snapshot", { projectId: "p1" });
  let answer = ask();
  await settle();
  assert.deepEqual(await answer, { busy: true });
  loading = false;
  answer = ask();
  await settle();
  const snapshot = await answer;
  assert.equal(snapshot.busy, false);
  assert.equal(typeof snapshot.signature, "string");
  channel.close();
});

test("el almacén de líneas base confirma lo escrito y sobrevive a un valor dañado", () => {
  const storage = new Map();
  const backing = { getItem: (k) => storage.get(k) ?? null, setItem: (k, v) => storage.set(k, v) };
  const store = createBaselineStore(backing);
  assert.deepEqual(store.load(), {});
  assert.equal(store.save({ p1: { m1: { id: "m1" } } }), true);
  assert.deepEqual(store.load(), { p1: { m1: { id: "m1" } } });
  storage.set(BASELINE_KEY, "{roto");
  assert.deepEqual(store.load(), {});
  storage.set(BASELINE_KEY, "[1,2]");
  assert.deepEqual(store.load(), {});
  // a full storage, or one that keeps something else than what was written, is a failed save
  const full = createBaselineStore({
    getItem: () => null,
    setItem: () => {
      throw new Error("QuotaExceededError");
    },
  });
  assert.equal(full.save({ p1: {} }), false);
  const lossy = createBaselineStore({ getItem: () => "{}", setItem: () => {} });
  assert.equal(lossy.save({ p1: { m1: { id: "m1" } } }), false);
});

test("el almacén de líneas base ve lo que otra pestaña escribió y nunca lo que no llegó a guardarse", () => {
  const storage = new Map();
  let refuse = false;
  const store = createBaselineStore({
    getItem: (k) => storage.get(k) ?? null,
    setItem: (k, v) => {
      if (refuse) throw new Error("QuotaExceededError");
      storage.set(k, v);
    },
  });
  assert.equal(store.save({ p1: { m1: { id: "m1" } } }), true);
  assert.deepEqual(store.load(), { p1: { m1: { id: "m1" } } });
  storage.set(BASELINE_KEY, JSON.stringify({ p1: { m2: { id: "m2" } } }));
  assert.deepEqual(store.load(), { p1: { m2: { id: "m2" } } });
  refuse = true;
  assert.equal(store.save({ p1: {} }), false);
  assert.deepEqual(store.load(), { p1: { m2: { id: "m2" } } });
});

test("el almacén de líneas base escribe el mismo texto que JSON, también tras cambiar sus registros", () => {
  const storage = new Map();
  const store = createBaselineStore({ getItem: (k) => storage.get(k) ?? null, setItem: (k, v) => storage.set(k, v) });
  const wall = { id: "m1", params: { length: 4, openings: [{ id: "v1" }] }, note: undefined };
  const stores = [
    { p1: { m1: wall, 20: { id: "20" }, 3: { id: "3" } }, 'p"2': {} },
    // an update makes a new record; the old one keeps its text
    { p1: { m1: { ...wall, params: { length: 5, openings: [] } }, 3: { id: "3" } }, 'p"2': { x: null } },
    { p1: { m1: wall }, vacío: undefined, lista: [1, { a: 2 }] },
    {},
  ];
  for (const value of stores) {
    assert.equal(store.save(value), true);
    assert.equal(storage.get(BASELINE_KEY), JSON.stringify(value));
  }
});
