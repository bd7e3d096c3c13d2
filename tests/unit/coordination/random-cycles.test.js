// Random edits on both sides between live cycles, from fixed seeds: afterwards the 3D document and
// the 2D drawing agree on every linked element, or the cycle stopped with a conflict and neither
// side lost an edit.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Pair } from "./fixtures.js";
import {
  CONFLICT,
  assertAgree,
  edit2D,
  edit3D,
  pendingEdits,
  pendingEditsKept,
  random,
  startingProject,
} from "./random-edits.js";

test("random edits on both sides end in agreement or in a conflict that loses no edit", () => {
  let conflicts = 0;
  let agreements = 0;
  for (let seed = 1; seed <= 150; seed++) {
    const rnd = random(seed);
    const pair = new Pair(startingProject());
    pair.cycle();
    let stopped = false;
    for (let round = 0; round < 8 && !stopped; round++) {
      const edits3D = [];
      const n3 = Math.floor(rnd() * 3);
      for (let i = 0; i < n3; i++) {
        const made = edit3D(rnd, pair);
        if (made) edits3D.push(made);
      }
      const n2 = Math.floor(rnd() * 3);
      const ids2D = new Set();
      for (let i = 0; i < n2; i++) ids2D.add(edit2D(rnd, pair));
      const edited2D = pendingEdits(pair);
      const shown2D = new Set(pair.drawing.filter((e) => e.link70).map((e) => e.link70.elementId));
      const drawingBefore = JSON.stringify(pair.drawing);
      // live order: 2D edits first; file order: the 3D export is applied in 2D before the 2D export
      const fileOrder = rnd() < 0.5;
      try {
        if (fileOrder) {
          pair.send3D();
          pair.receive2D();
        } else pair.cycle();
      } catch (err) {
        assert.match(err.message, CONFLICT, `semilla ${seed}`);
        // the 2D side wrote nothing; every 3D edit of the round is still there
        if (!fileOrder) assert.equal(JSON.stringify(pair.drawing), drawingBefore, `semilla ${seed}: dibujo`);
        else assert.ok(pendingEditsKept(pair, edited2D), `semilla ${seed}: ediciones 2D`);
        const last = new Map(edits3D.map((e) => [e.id, e.record]));
        for (const [id, record] of last) assert.deepEqual(pair.object(id) ?? null, record, `semilla ${seed}: ${id}`);
        stopped = true;
        conflicts++;
        continue;
      }
      // an element edited on both sides can never pass quietly: one of the edits would be lost
      // (deleted on both sides is the one agreement)
      const both = edits3D.filter((e) => ids2D.has(e.id) && !(e.record === null && !shown2D.has(e.id)));
      assert.deepEqual(both, [], `semilla ${seed}: editado en ambos lados sin conflicto`);
    }
    if (stopped) continue;
    // the last cycle confirms the last 3D changes; the next one finds nothing left to send
    pair.cycle();
    assertAgree(pair, `semilla ${seed}`);
    agreements++;
  }
  // both outcomes must occur, or the edits are not exercising the exchange
  assert.ok(conflicts > 20 && agreements > 20, `${conflicts} conflictos, ${agreements} acuerdos`);
});
