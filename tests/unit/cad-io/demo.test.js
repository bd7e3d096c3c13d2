import { test } from "node:test";
import assert from "node:assert/strict";
import { buildDemoDrawing } from "../../../web/ulmacad/editor/demo/src/demo-house.js";

test("the demonstration drawing: 251 entities by layer and kind, colours for both backgrounds", () => {
  const demo = buildDemoDrawing();
  assert.equal(demo.version, 2);
  const counts = {};
  for (const e of demo.shapes) counts[`${e.layer}:${e.type}`] = (counts[`${e.layer}:${e.type}`] || 0) + 1;
  assert.deepEqual(counts, {
    "Texturas:hatch": 1, "Texturas:rect": 1, "Muros:hatch": 42, "Aberturas:line": 66, "Aberturas:arc": 3,
    "Ejes:line": 11, "Ejes:circle": 11, "Ejes:text": 11, "Cotas:dim": 12, "Cotas:line": 12,
    "Equipamiento:rect": 6, "Equipamiento:line": 14, "Equipamiento:circle": 3,
    "Mobiliario:polygon": 33, "Mobiliario:line": 4, "Mobiliario:circle": 3, "Mobiliario:rect": 4, "Mobiliario:ellipse": 2,
    "Textos:text": 12,
  }); // prettier-ignore
  assert.equal(demo.shapes.length, 251);
  for (const e of demo.shapes) {
    assert.match(e.color, /^#[0-9a-f]{6}$/);
    assert.match(e.colorDark, /^#[0-9a-f]{6}$/);
    assert.equal(e.lineweight, e.layer === "Muros" ? 0.35 : e.layer === "Ejes" ? 0.09 : 0.13);
  }
  const walls = demo.shapes.filter((e) => e.layer === "Muros");
  assert.ok(walls.every((e) => e.hatchPattern === "SOLID" && e.hatchOpacity === 1));
  const groups = new Set(demo.shapes.filter((e) => e.groupId).map((e) => e.groupId));
  assert.ok([...groups].every((g) => /^demo-(sofa|sillon|cama|silla|mesa|mesacentro|inodoro|fregadero)-\d+$/.test(g)));
  const texts = demo.shapes.filter((e) => e.layer === "Textos").map((e) => e.text);
  for (const name of [
    "SALA",
    "COMEDOR",
    "COCINA",
    "DORMITORIO 1",
    "DORMITORIO 2",
    "BAÑO",
    "CIRCULACIÓN",
    "PATIO",
    "NPT ±0.00",
    "SUBE",
  ]) {
    assert.ok(texts.includes(name), name);
  }
  // the door swings are real arcs, not collinear points
  for (const arc of demo.shapes.filter((e) => e.type === "arc")) {
    const [a, b, c] = arc.pts;
    assert.ok(Math.abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) > 1e-6);
  }
});
