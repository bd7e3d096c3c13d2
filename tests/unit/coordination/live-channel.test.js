import assert from "node:assert/strict";
import { test } from "node:test";
import {
  LiveChannel71,
  allowedLinkOrigins,
  linkToken,
  readLinkFragment,
} from "../../../web/common/coordination/live-channel.js";
import { FakeWindow, ManualTimers, settle, windowPair } from "./live-fakes.js";

const TOKEN = "0123456789abcdef0123456789abcdef0123456789abcdef";
const ORIGIN = "http://127.0.0.1:43171";

/** A linked parent (requests only) and frame (answers with `handlers`). */
function link(handlers, timers = new ManualTimers()) {
  const { parent, frame } = windowPair();
  const requester = new LiveChannel71({ self: parent, peer: frame, origin: ORIGIN, token: TOKEN, timers });
  const answerer = new LiveChannel71({ self: frame, peer: parent, origin: ORIGIN, token: TOKEN, handlers, timers });
  return { parent, frame, requester, answerer, timers };
}

test("construction refuses missing windows, other schemes and tokens outside the rule", () => {
  const { parent, frame } = windowPair();
  const good = { self: parent, peer: frame, origin: ORIGIN, token: TOKEN };
  const rows = [
    { ...good, self: null },
    { ...good, peer: undefined },
    { ...good, origin: "file:///c:/x" },
    { ...good, origin: "javascript:alert(1)" },
    { ...good, token: "a".repeat(31) },
    { ...good, token: "a".repeat(129) },
    { ...good, token: "a".repeat(40) + "_b" },
    { ...good, token: 12345 },
  ];
  for (const options of rows) assert.throws(() => new LiveChannel71(options), { message: "Enlace inválido." });
  assert.doesNotThrow(() => new LiveChannel71({ ...good, token: "A-" + "z".repeat(126) }).close());
});

test("a request gets the handler's value; failures and unknown methods come back as messages", async () => {
  const { requester } = link({
    snapshot: (args) => ({ echo: args.projectId, busy: false }),
    apply: async () => {
      throw new Error("x".repeat(1500));
    },
    empty: () => {
      throw new Error("");
    },
  });
  assert.deepEqual(await requester.request("snapshot", { projectId: "p1" }), { echo: "p1", busy: false });
  await assert.rejects(requester.request("apply", {}), (err) => err.message === "x".repeat(1000));
  await assert.rejects(requester.request("empty"), { message: "No se pudo coordinar." });
  await assert.rejects(requester.request("toString"), { message: "Operación no permitida." });
  await assert.rejects(requester.request("constructor"), { message: "Operación no permitida." });
  await assert.rejects(requester.request("borrar"), { message: "Operación no permitida." });
});

test("messages from another window, origin or token, or with an oversized id, are dropped without answer", async () => {
  const calls = [];
  const { parent, frame, timers } = link({ snapshot: () => calls.push(1) });
  const stranger = new FakeWindow(ORIGIN);
  const request = {
    protocol: "korvadelo-live/1",
    token: TOKEN,
    kind: "request",
    id: "7",
    method: "snapshot",
    args: {},
  };
  const rows = [
    [request, stranger, ORIGIN],
    [request, parent, "http://127.0.0.1:9999"],
    [request, parent, "https://ejemplo.com"],
    [{ ...request, token: "f".repeat(48) }, parent, ORIGIN],
    [{ ...request, id: "1".repeat(33) }, parent, ORIGIN],
    [{ ...request, id: 7 }, parent, ORIGIN],
    [{ ...request, protocol: "korvadelo-live/2" }, parent, ORIGIN],
    [{ ...request, kind: "otra" }, parent, ORIGIN],
    [{ ...request, args: { big: "x".repeat(20000001) } }, parent, ORIGIN],
    ["texto", parent, ORIGIN],
  ];
  for (const [data, source, origin] of rows) frame.deliver(data, source, origin);
  await settle();
  assert.equal(calls.length, 0);
  assert.equal(parent.posted.length, 0);
  assert.equal(timers.pending.size, 0);
  frame.deliver({ ...request, id: "1".repeat(32) }, parent, ORIGIN);
  await settle();
  assert.equal(calls.length, 1);
  assert.equal(parent.posted.length, 1);
  // the limit is on the JSON text: a string that fits only unescaped is too long, one that makes
  // the text exactly 20,000,000 characters long is not
  frame.deliver({ ...request, id: "8", args: { big: '"'.repeat(10000000) } }, parent, ORIGIN);
  const room = 20000000 - JSON.stringify({ ...request, id: "9", args: { big: "" } }).length;
  frame.deliver({ ...request, id: "9", args: { big: "x".repeat(room) } }, parent, ORIGIN);
  await settle();
  assert.equal(calls.length, 2);
  assert.equal(parent.posted.at(-1).data.id, "9");
});

test("a fifth open request is refused without posting; an unanswered one expires after 10 s", async () => {
  const { parent, frame } = windowPair();
  const timers = new ManualTimers();
  // the frame never answers: nobody listens there
  const channel = new LiveChannel71({ self: parent, peer: frame, origin: ORIGIN, token: TOKEN, timers });
  const open = [1, 2, 3, 4].map(() => channel.request("snapshot", { projectId: "p" }));
  const outcomes = open.map((p) =>
    p.then(
      () => "ok",
      (err) => err.message,
    ),
  );
  await assert.rejects(channel.request("snapshot"), { message: "El enlace está ocupado." });
  assert.deepEqual(
    frame.posted.map((m) => m.data.id),
    ["1", "2", "3", "4"],
  );
  assert.ok(frame.posted.every((m) => m.targetOrigin === ORIGIN && m.data.token === TOKEN));
  timers.advance(9999);
  await settle();
  assert.equal(channel.open.size, 4);
  timers.advance(1);
  const expired = "El otro editor no respondió. Se pausó la coordinación.";
  assert.deepEqual(await Promise.all(outcomes), [expired, expired, expired, expired]);
  assert.equal(channel.open.size, 0);
  // room again: the sixth request goes out
  channel.request("snapshot").catch(() => {});
  assert.equal(frame.posted.at(-1).data.id, "5");
  channel.close();
});

test("a result for an id that is not open is ignored; closing rejects what is open, once", async () => {
  const { parent, frame } = windowPair();
  const timers = new ManualTimers();
  const channel = new LiveChannel71({ self: parent, peer: frame, origin: ORIGIN, token: TOKEN, timers });
  const pending = channel.request("snapshot");
  const result = { protocol: "korvadelo-live/1", token: TOKEN, kind: "result", ok: true, value: "tarde" };
  parent.deliver({ ...result, id: "99" }, frame);
  await settle();
  assert.equal(channel.open.size, 1);
  parent.deliver({ ...result, id: "1" }, frame);
  assert.equal(await pending, "tarde");

  const later = channel.request("snapshot");
  channel.close();
  channel.close();
  await assert.rejects(later, { message: "Enlace cerrado." });
  await assert.rejects(channel.request("snapshot"), { message: "Enlace cerrado." });
  assert.equal(timers.pending.size, 0);
  assert.equal(parent.listeners.size, 0);
});

test("a failing post rejects at once and frees its place", async () => {
  const { parent } = windowPair();
  const peer = {
    postMessage() {
      throw new Error("DataCloneError");
    },
  };
  const timers = new ManualTimers();
  const channel = new LiveChannel71({ self: parent, peer, origin: ORIGIN, token: TOKEN, timers });
  await assert.rejects(channel.request("snapshot"), (err) => {
    assert.equal(err.message, "No se pudo coordinar.");
    assert.equal(err.cause.message, "DataCloneError");
    return true;
  });
  await assert.rejects(channel.request("snapshot", { n: 1n }), { message: "No se pudo coordinar." });
  assert.equal(channel.open.size, 0);
  assert.equal(timers.pending.size, 0);
});

test("an answer is not sent when the link closed while the handler ran", async () => {
  let release;
  const { parent, answerer, requester } = link({ snapshot: () => new Promise((r) => (release = r)) });
  const pending = requester.request("snapshot").catch((err) => err.message);
  await settle();
  answerer.close();
  release({ busy: false });
  await settle();
  assert.equal(parent.posted.length, 0);
  requester.close();
  assert.equal(await pending, "Enlace cerrado.");
});

test("the frame address gives a link only inside a frame, with a good token and an allowed origin", () => {
  const token = linkToken(new Uint8Array(24).fill(171));
  assert.equal(token, "ab".repeat(24));
  const allowed = allowedLinkOrigins("http://127.0.0.1:43171/ulmacad/editor/", ["https://korvadelo.example"]);
  assert.deepEqual(allowed, ["https://korvadelo.example", "http://127.0.0.1:43171"]);
  assert.deepEqual(allowedLinkOrigins("https://ulmacad.example/editor/", ["https://korvadelo.example"]), [
    "https://korvadelo.example",
  ]);
  const hash = (t, o) => "#" + new URLSearchParams({ link71: t, origin71: o }).toString();
  const rows = [
    [hash(token, ORIGIN), true, { token, origin: ORIGIN }],
    [hash(token, ORIGIN), false, null],
    [hash("a".repeat(31), ORIGIN), true, null],
    [hash("a".repeat(40) + "_", ORIGIN), true, null],
    [hash(token, "http://127.0.0.1:9999"), true, null],
    [hash(token, "https://malo.example"), true, null],
    ["", true, null],
  ];
  for (const [h, inFrame, expected] of rows) {
    assert.deepEqual(readLinkFragment(h, { allowedOrigins: allowed, inFrame }), expected, h);
  }
});
