// The painting index follows the changes of the drawing instead of being rebuilt: after any
// sequence of changes its boxes and draw order are those a rebuild gives, no style it keeps
// belongs to another record or to an older state of its record, and the boxes it hands back to
// repaint cover every entity that appeared, left or changed.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  createEntityIndex,
  followChange,
  refreshIndex,
  refreshRecords,
} from "../../../web/ulmacad/editor/src/render/frame.js";
import { rng } from "../../../bench/cad-snap/drawing.js";
import { line, testCore } from "./helpers.js";

/** Follows the core as the canvas view does; `repaint` collects the boxes handed back. */
function follow(core) {
  const index = refreshIndex(createEntityIndex(), core.doc.objects, core.revision);
  const state = { index, repaint: [], lost: false };
  core.on("change", (change, revision) => {
    const boxes = followChange(index, core.doc.objects, change, revision);
    if (boxes) state.repaint.push(...boxes);
    else state.lost = true; // the view paints a full frame
  });
  core.on("recordschanged", (indices) => {
    const boxes = refreshRecords(index, core.doc.objects, indices);
    if (boxes) state.repaint.push(...boxes);
  });
  return state;
}

/** What a rebuild holds: boxes of every record and the draw order. */
function rebuilt(core) {
  const fresh = refreshIndex(createEntityIndex(), core.doc.objects, core.revision);
  return { boxes: Array.from(fresh.boxes), order: Array.from(fresh.order) };
}

const covers = (boxes, b) =>
  boxes.some(([x0, y0, x1, y1]) => x0 <= b.minX && y0 <= b.minY && x1 >= b.maxX && y1 >= b.maxY);

test("after random changes the followed index equals a rebuilt one, and what changed is handed back", () => {
  for (let seed = 1; seed <= 12; seed++) {
    const r = rng(seed);
    const { core } = testCore();
    const rand = (n) => Math.floor(r() * n);
    const make = () => {
      const x = rand(200);
      const y = rand(200);
      const e = line(x, y, x + rand(20) + 1, y + rand(20), { layer: r() < 0.5 ? "General" : "Muros" });
      if (r() < 0.1) e.cadLayout = "Presentación 1";
      if (r() < 0.05) e.cadDrawOrder = rand(50);
      return e;
    };
    core.addEntities(Array.from({ length: 60 }, make));
    const state = follow(core);
    for (let step = 0; step < 40; step++) {
      const n = core.doc.objects.length;
      const op = rand(8);
      state.repaint = [];
      state.lost = false;
      let expectCovered = [];
      if (op === 0) {
        core.addEntities(Array.from({ length: 1 + rand(3) }, make));
        expectCovered = core.doc.objects.slice(n);
      } else if (op === 1 && n) {
        core.applySelection([rand(n), rand(n)]);
        core.deleteSelection();
      } else if (op === 2 && n) {
        // the selection changed in place
        const i = rand(n);
        core.applySelection([i]);
        core.transaction("Mover", (objects) => {
          objects[i].b = { x: objects[i].b.x + 30, y: objects[i].b.y - 7 };
        });
        expectCovered = [core.doc.objects[i]];
      } else if (op === 3 && n) {
        // a record outside the selection changed in place: found when the copies are compared
        const i = rand(n);
        core.clearSelection();
        core.transaction("Mover otro", (objects) => {
          objects[i].a = { x: objects[i].a.x - 40, y: objects[i].a.y + 3 };
        });
        expectCovered = [core.doc.objects[i]];
      } else if (op === 4 && n > 3) {
        core.transaction("Insertar", (objects) => objects.splice(rand(n), 0, make(), make()));
      } else if (op === 6 && n > 3) {
        // records inserted before the selection, and the selected record changed in place
        const i = rand(n);
        core.applySelection([i]);
        core.transaction("Insertar y mover", (objects) => {
          objects.splice(rand(i + 1), 0, make());
          objects[i + 1].b = { x: objects[i + 1].b.x - 11, y: objects[i + 1].b.y + 5 };
        });
        expectCovered = [core.doc.objects[i + 1]];
      } else if (op === 5) {
        core.undo();
      } else {
        core.redo();
      }
      const { index } = state;
      // a style kept for a record was worked out from that record as it is now: at once for what
      // the change told, once the copies are compared for a record changed outside the selection
      const stylesHold = (when) =>
        core.doc.objects.forEach((e, i) => {
          const kept = index.styles[i];
          if (kept)
            assert.ok(kept.record === e && kept.json === JSON.stringify(e), `${seed}/${step} ${when}: estilo ${i}`);
        });
      if (op !== 3 && index.revision === core.revision) stylesHold("tras el cambio");
      core.recordCopies(); // what the page does once the change is on screen
      if (index.revision !== core.revision) refreshIndex(index, core.doc.objects, core.revision);
      stylesHold("tras comparar las copias");
      core.doc.objects.forEach((e, i) => (index.styles[i] = { record: e, json: JSON.stringify(e) }));
      const want = rebuilt(core);
      assert.deepEqual(Array.from(index.boxes.subarray(0, 4 * core.doc.objects.length)), want.boxes, `${seed}/${step}`);
      assert.deepEqual(Array.from(index.order), want.order, `semilla ${seed}, paso ${step}: orden`);
      for (const e of expectCovered) {
        const i = core.doc.objects.indexOf(e);
        const b = {
          minX: want.boxes[4 * i],
          minY: want.boxes[4 * i + 1],
          maxX: want.boxes[4 * i + 2],
          maxY: want.boxes[4 * i + 3],
        };
        if (!state.lost)
          assert.ok(covers(state.repaint, b), `semilla ${seed}, paso ${step}: la entidad cambiada se repinta`);
      }
    }
  }
});
