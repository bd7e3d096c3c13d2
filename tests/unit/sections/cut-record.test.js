// The stored cut plane: broken records read as no cut, the tool's edits and the drag rule.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  cutPlane,
  dragDistance,
  handleSize,
  invertCut,
  offsetCut,
  readCutRecord,
} from "../../../web/src/tools/section/cut-record.js";
import { classifyMaterial } from "../../../web/src/geometry/sections/hatch.js";

test("stored cut records that are not usable read as no cut", () => {
  const rows = [
    ["normal (0, 0, 0)", { normal: [0, 0, 0], origin: [0, 0, 1] }],
    ["normal shorter than 0.0001", { normal: [0, 0, 0.00009], origin: [0, 0, 1] }],
    ["two members", { normal: [0, 1], origin: [0, 0, 1] }],
    ["text member", { normal: [0, "1", 0], origin: [0, 0, 1] }],
    ["infinite origin", { normal: [0, 0, 1], origin: [0, Infinity, 1] }],
    ["origin beyond 1,000,000", { normal: [0, 0, 1], origin: [1000000, 0, 0] }],
    ["not a record", "corte"],
    ["an array", [[0, 0, 1]]],
    ["null", null],
  ];
  for (const [name, record] of rows) assert.equal(readCutRecord(record), null, name);
});

test("a usable record comes back with a unit normal; enabled unless exactly false", () => {
  assert.deepEqual(readCutRecord({ normal: [0, 0, 2], origin: [1, 2, 3] }), {
    normal: [0, 0, 1],
    origin: [1, 2, 3],
    enabled: true,
  });
  assert.equal(readCutRecord({ normal: [1, 0, 0], origin: [0, 0, 0], enabled: 0 }).enabled, true);
  assert.equal(readCutRecord({ normal: [1, 0, 0], origin: [0, 0, 0], enabled: false }).enabled, false);
});

test("inverting twice gives back the first cut; the plane keeps its place", () => {
  const cut = readCutRecord({ normal: [0.6, 0, 0.8], origin: [1, 2, 3], enabled: true });
  const once = invertCut(cut);
  assert.deepEqual(once.normal, [-0.6, 0, -0.8]);
  assert.deepEqual(invertCut(once), cut);
  const a = cutPlane(cut);
  const b = cutPlane(once);
  assert.ok(Math.abs(a.constant + b.constant) < 1e-12, "same plane, other side");
});

test("exact offsets: along the normal, refused beyond 100,000 m or without a cut", () => {
  const cut = readCutRecord({ normal: [0, 1, 0], origin: [0, 0, 0] });
  assert.deepEqual(offsetCut(cut, 2.5).origin, [0, 2.5, 0]);
  assert.deepEqual(offsetCut(cut, -100000).origin, [0, -100000, 0]);
  for (const bad of [100000.01, -1e9, NaN, Infinity]) {
    assert.throws(() => offsetCut(cut, bad), { message: "La distancia del corte está fuera de rango." });
  }
  assert.throws(() => offsetCut(null, 1), { message: "Coloca primero el plano sobre una cara." });
});

test("drag distance follows the normal on screen and snaps to the grid", () => {
  assert.equal(dragDistance([50, 0], [100, 0]), 0.5);
  assert.equal(dragDistance([0, 50], [100, 0]), 0, "across the normal does not move it");
  assert.equal(dragDistance([-37, 0], [100, 0], 0.1), -0.4);
  assert.equal(dragDistance([40, 40], [0, 0]), 0, "normal pointing at the eye");
  assert.equal(handleSize(0), 2);
  assert.equal(handleSize(10), 11.200000000000001);
  assert.equal(handleSize(5000), 2000);
});

test("hatch classes from material words", () => {
  const rows = [
    [["concrete", "Hormigón"], "concrete"],
    [["brick", "Mampostería"], "brick"],
    [["white", "Aislamiento"], "insulation"],
    [["Lana de roca"], "insulation"],
    [["wood"], "wood"],
    [["Granito pulido"], "stone"],
    [["steel", "Acero"], "metal"],
    [["white", "Enlucido"], "generic"],
    [[null, undefined], "generic"],
  ];
  for (const [words, kind] of rows) assert.equal(classifyMaterial(...words), kind, words.join(" "));
});
