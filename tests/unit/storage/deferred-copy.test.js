import assert from "node:assert/strict";
import { test } from "node:test";
import { createDeferredCopy, idleDefer } from "../../../web/src/model/storage/index.js";

/** A defer whose runs wait in a queue until the test lets them go. */
function manualDefer() {
  const queue = [];
  const defer = (run) => {
    const entry = { run, cancelled: false };
    queue.push(entry);
    return () => {
      entry.cancelled = true;
    };
  };
  const runAll = () => {
    for (const entry of queue.splice(0)) if (!entry.cancelled) entry.run();
  };
  return { defer, queue, runAll, live: () => queue.filter((e) => !e.cancelled).length };
}

function setup() {
  const clock = manualDefer();
  const log = { writes: 0, pending: 0 };
  const copy = createDeferredCopy({
    write: () => ++log.writes,
    defer: clock.defer,
    onPending: () => log.pending++,
  });
  return { copy, clock, log };
}

test("changes in a burst share one deferred write, made only when the deferral runs", () => {
  const { copy, clock, log } = setup();
  copy.schedule();
  copy.schedule();
  copy.schedule();
  assert.equal(log.writes, 0, "nothing is written on the input path");
  assert.equal(log.pending, 3, "each change shows the copy pending");
  assert.equal(clock.live(), 1, "one deferral for the burst");
  assert.equal(copy.pending, true);
  clock.runAll();
  assert.equal(log.writes, 1);
  assert.equal(copy.pending, false);
  copy.schedule();
  clock.runAll();
  assert.equal(log.writes, 2, "a change after the write schedules the next one");
});

test("a flush writes a pending copy at once and cancels the deferral; with nothing pending it writes nothing", () => {
  const { copy, clock, log } = setup();
  assert.equal(copy.flush(), null);
  copy.schedule();
  assert.equal(copy.flush(), 1, "the flush returns the write's result");
  assert.equal(clock.live(), 0, "the deferred run was cancelled");
  clock.runAll();
  assert.equal(log.writes, 1, "nothing is written twice");
  assert.equal(copy.flush(), null);
});

test("a full write drops the pending copy; a defer that runs at once leaves nothing behind", () => {
  const { copy, clock, log } = setup();
  copy.schedule();
  copy.drop();
  assert.equal(copy.pending, false);
  assert.equal(clock.live(), 0);
  assert.equal(log.writes, 0);

  let writes = 0;
  const now = createDeferredCopy({ write: () => ++writes, defer: (run) => (run(), () => assert.fail("cancelled")) });
  now.schedule();
  now.schedule();
  assert.equal(writes, 2);
  assert.equal(now.flush(), null, "nothing pending, nothing cancelled");
});

test("a write that fails leaves no deferral hanging: the next change schedules again", () => {
  const clock = manualDefer();
  let fail = true;
  let writes = 0;
  const copy = createDeferredCopy({
    write: () => {
      writes++;
      if (fail) throw new Error("almacenamiento roto");
    },
    defer: clock.defer,
  });
  copy.schedule();
  assert.throws(() => clock.runAll(), /almacenamiento roto/);
  fail = false;
  copy.schedule();
  assert.equal(clock.live(), 1);
  clock.runAll();
  assert.equal(writes, 2);
});

test("the page's deferral uses idle time with a deadline, or a short timer, and both can be cancelled", () => {
  const calls = [];
  const idle = idleDefer({
    requestIdleCallback: (run, options) => (calls.push(["idle", options.timeout]), 7),
    cancelIdleCallback: (id) => calls.push(["cancel-idle", id]),
  });
  idle(() => {})();
  const timer = idleDefer({
    setTimeout: (run, ms) => (calls.push(["timer", ms]), 9),
    clearTimeout: (id) => calls.push(["cancel-timer", id]),
  });
  timer(() => {})();
  assert.deepEqual(calls, [
    ["idle", 1000],
    ["cancel-idle", 7],
    ["timer", 120],
    ["cancel-timer", 9],
  ]);
});
