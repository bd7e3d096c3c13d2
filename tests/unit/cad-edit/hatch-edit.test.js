import test from "node:test";
import assert from "node:assert/strict";
import { applyHatchField, hatchFields } from "../../../web/ulmacad/editor/src/hatch/hatch-edit.js";
import { createEditDriver, line } from "./edit-driver.js";
import { boundaryToPolylines, hatchFromSelection } from "../../../web/ulmacad/editor/src/tools/hatch-tool.js";

const P = (x, y) => ({ x, y });
const imported = {
  type: "polygon",
  pts: [P(0, 0), P(4, 0), P(4, 3)],
  hatchLoops: [[P(0, 0), P(4, 0), P(4, 3)]],
  hatchPattern: "AR-BRSTD",
  hatchAngle: 0,
  hatchPatternLines: [{ angle: 0, base: P(0, 0), offset: P(0, 0.1), dashes: [] }],
  importedHatch: true,
};

test("editing a field: pattern lines go when what they depend on changes, and only then", () => {
  const rows = [
    ["angle", "30", (o) => o.hatchAngle === 30, true],
    ["paso", "20", (o) => o.hatchSpacingWorld === 0.4, true],
    ["originX", "2", (o) => o.hatchOrigin.x === 2 && o.hatchOrigin.y === 0, true],
    ["pattern", "CROSS", (o) => o.hatchPattern === "CROSS" && o.solidFill === false, true],
    ["transparency", "25", (o) => o.hatchOpacity === 0.75 && o.cadOpacity === 1, false],
    ["color", "#FF0000", (o) => o.color === "#ff0000", false],
  ];
  for (const [field, value, check, drops] of rows) {
    const out = applyHatchField(imported, field, value);
    assert.ok(check(out), field);
    assert.equal("hatchPatternLines" in out, !drops, `${field} and the imported definitions`);
    assert.ok(Array.isArray(imported.hatchPatternLines), "the source record is untouched");
  }
  assert.throws(() => applyHatchField(imported, "transparency", "120"), /Transparencia/);
});

test("a hatch rectangle becomes a polygon of its corners when edited; fields read back", () => {
  const rect = { type: "hatch", a: P(0, 0), b: P(2, 1), hatchPattern: "SOLID", hatchOpacity: 0.5, cadOpacity: 0.5 };
  const out = applyHatchField(rect, "angle", "10");
  assert.equal(out.type, "polygon");
  assert.equal(out.hatchLoops.length, 1);
  assert.deepEqual(out.pts, [P(0, 0), P(2, 0), P(2, 1), P(0, 1)]);
  assert.equal(out.a, undefined);
  const f = hatchFields(rect);
  assert.equal(f.pattern, "SOLID");
  assert.equal(f.transparency, 75);
  assert.equal(f.paso, 10);
});

test("hatch from a selected closed entity, refusals, and the boundary back to polylines", () => {
  const d = createEditDriver({
    objects: [
      { type: "rect", a: P(0, 0), b: P(4, 3) },
      { type: "poly", pts: [P(0, 0), P(1, 0), P(1, 1)] },
      line(0, 0, 1, 1),
    ],
  });
  d.session.setTool("hatch");
  d.core.selectExactly([1]);
  assert.throws(() => hatchFromSelection(d.session), { message: "El objeto no está cerrado" });
  d.core.selectExactly([2]);
  assert.throws(() => hatchFromSelection(d.session), {
    message: "Selecciona un objeto cerrado antes de activar Hatch",
  });
  assert.equal(d.core.history.undo.length, 0);
  d.core.selectExactly([0]);
  hatchFromSelection(d.session);
  assert.equal(d.status, "Hatch creado desde objeto cerrado · Supr para eliminar");
  const hatch = d.objects[3];
  assert.deepEqual(hatch.pts, [P(0, 0), P(4, 0), P(4, 3), P(0, 3)]);
  assert.equal(d.state.tool, "select");
  boundaryToPolylines(d.session, 3);
  assert.equal(d.status, "Contorno recreado · 1 polilínea(s) cerrada(s)");
  const poly = d.objects[4];
  assert.equal(poly.type, "poly");
  assert.deepEqual(poly.pts.at(-1), P(0, 0), "closed by repeating the first point");
  assert.equal(d.core.history.undo.length, 2);
});
