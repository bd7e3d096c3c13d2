// The seeded random edits of both editors, exchanged through the real live link in memory
// (channels, coordinator, 2D endpoint): every run ends in agreement, or the link paused with a
// conflict and neither side lost an edit.
import assert from "node:assert/strict";
import { test } from "node:test";
import { PROJECT } from "./fixtures.js";
import { linkedView } from "./live-view.js";
import { CONFLICT, assertAgree, edit2D, edit3D, random, startingProject } from "./random-edits.js";

/** The linked view seen as the pair the random edits work on. */
function sides(view) {
  return {
    get doc() {
      return view.host.doc;
    },
    set doc(doc) {
      view.host.doc = doc;
    },
    get revision() {
      return view.host.revision;
    },
    set revision(n) {
      view.host.revision = n;
    },
    get drawing() {
      return view.api.objects;
    },
    set drawing(list) {
      view.api.objects = list;
    },
    baseline: () => view.store()[PROJECT] || {},
    object: (id) => view.host.doc.objects.find((o) => o.id === id),
  };
}

test("random edits through the live link end in agreement or in a pause that loses no edit", async () => {
  let paused = 0;
  let agreed = 0;
  for (let seed = 1; seed <= 60; seed++) {
    const rnd = random(1000 + seed);
    const view = linkedView(startingProject());
    const pair = sides(view);
    assert.equal(await view.cycle(), true);
    let stopped = false;
    for (let round = 0; round < 6 && !stopped; round++) {
      const edits3D = [];
      for (let i = Math.floor(rnd() * 3); i > 0; i--) {
        const made = edit3D(rnd, pair);
        if (made) edits3D.push(made);
      }
      for (let i = Math.floor(rnd() * 3); i > 0; i--) edit2D(rnd, pair);
      const drawing = JSON.stringify(view.api.objects);
      await view.cycle();
      const status = view.statuses.at(-1);
      if (status.state === "paused") {
        assert.match(status.message, CONFLICT, `semilla ${seed}`);
        assert.equal(JSON.stringify(view.api.objects), drawing, `semilla ${seed}: dibujo`);
        for (const { id, record } of edits3D) {
          assert.deepEqual(pair.object(id) ?? null, record, `semilla ${seed}: ${id}`);
        }
        stopped = true;
        paused++;
      }
    }
    if (stopped) continue;
    assert.equal(await view.cycle(), true);
    assertAgree(pair, `semilla ${seed}`);
    agreed++;
  }
  assert.ok(paused > 5 && agreed > 5, `${paused} pausas, ${agreed} acuerdos`);
});
