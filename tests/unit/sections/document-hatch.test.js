// The hatch of cut pieces read from the document: layers by their finish, plain walls as masonry,
// slabs as concrete, opening frames by their own material.
import { test } from "node:test";
import assert from "node:assert/strict";
import * as THREE from "three";
import { makeObject } from "../../../web/src/model/index.js";
import { assemblyPreset, buildObjectMesh } from "../../../web/src/geometry/index.js";
import { sectionCut, planeThrough } from "../../../web/src/geometry/sections/section-cut.js";
import { documentHatch } from "../../../web/src/tools/section/section-view.js";

function cutHatches(objects) {
  const root = new THREE.Group();
  for (const object of objects) root.add(buildObjectMesh(object));
  const model = { doc: { objects } };
  const result = sectionCut(root, planeThrough([0, 0, 1], [0, 0, 1.5]), undefined, { hatchOf: documentHatch(model) });
  const kinds = new Map();
  for (const region of result.regions) kinds.set(region.colour, region.hatch);
  return { result, kinds };
}

test("layers hatch by their finish, a plain wall as masonry, a slab as concrete", () => {
  const layers = [
    ...assemblyPreset("wall"),
    { name: "Aislamiento", thickness: 0.05, finish: "insulation", material: "white", color: "#d8bc6f" },
  ];
  const layered = makeObject("wall", { length: 3, thickness: 0.23, h: 2.7, layers, openings: [] }, { pos: [0, 0, 0] });
  const plain = makeObject(
    "wall",
    { length: 3, thickness: 0.2, h: 2.7, openings: [] },
    { pos: [0, 5, 0], material: "white" },
  );
  const slab = makeObject("slab", { w: 4, d: 4, h: 3 }, { pos: [10, 0, 0] });
  const { result } = cutHatches([layered, plain, slab]);
  const byOwner = result.regions.map((r) => r.hatch).sort();
  assert.ok(byOwner.includes("insulation"), "the insulation layer");
  assert.ok(byOwner.includes("brick"), "the masonry core and the plain wall");
  assert.ok(byOwner.includes("concrete"), "the slab");
  const plaster = result.regions.filter((r) => r.colour === "#e7e0d5");
  assert.ok(plaster.length > 0 && plaster.every((r) => r.hatch === "generic"), "plaster keeps the plain hatch");
});
