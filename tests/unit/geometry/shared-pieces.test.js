import assert from "node:assert/strict";
import { test } from "node:test";
import { buildObjectMesh } from "../../../web/src/geometry/index.js";
import { boxEdgePositions } from "../../../web/src/geometry/pieces.js";
import { makeObject } from "../../../web/src/model/index.js";

const round = (v) => Math.round(v * 1e6) / 1e6;

/** Line segments as sorted text, each with its end points in order. */
function segments(positions) {
  const out = [];
  for (let i = 0; i < positions.length; i += 6) {
    const a = [0, 1, 2].map((k) => round(positions[i + k])).join(",");
    const b = [3, 4, 5].map((k) => round(positions[i + k])).join(",");
    out.push(a < b ? a + " " + b : b + " " + a);
  }
  return out.sort();
}

test("pieces outlined together draw exactly the twelve edges of each of their boxes", () => {
  const cases = [
    makeObject("stair", { steps: 7 }),
    makeObject("furniture", { kind: "table" }),
    makeObject("furniture", { kind: "bed" }),
    makeObject("wall", {
      length: 5,
      openings: [
        { id: "v", kind: "window", offset: 0.5, width: 1.2, height: 1.1, sill: 0.9 },
        { id: "d", kind: "door", offset: 3, width: 0.9, height: 2.1, sill: 0 },
      ],
    }),
  ];
  for (const object of cases) {
    const root = buildObjectMesh(object);
    const drawn = [];
    const expected = [];
    for (const piece of root.children) {
      // Wall bodies are outlined as one solid (tested with the wall); door leaves hang on a pivot.
      if (!piece.isMesh || (object.type === "wall" && /^(body|layer-)/.test(piece.userData.surfacePart))) continue;
      expected.push(...boxEdgePositions(piece.geometry.userData.box));
      for (const child of piece.children)
        if (child.userData.outline) drawn.push(...child.geometry.attributes.position.array);
    }
    assert.ok(expected.length > 0, object.type);
    assert.deepEqual(segments(drawn), segments(expected), object.type);
  }
});
