import { test } from "node:test";
import assert from "node:assert/strict";
import { FURNITURE_CATALOG, placeSymbol } from "../../../web/ulmacad/editor/library/src/furniture-catalog.js";
import { furnitureChoice } from "../../../web/ulmacad/editor/src/tools/furniture-tool.js";
import { createDriver } from "../cad-tools/driver.js";

const reach = (e) => {
  if (e.pts) return e.pts;
  if (e.type === "line") return [e.a, e.b];
  const r =
    e.type === "circle"
      ? { x: Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y), y: 0 }
      : { x: e.b.x - e.a.x, y: e.b.y - e.a.y };
  const ry = e.type === "circle" ? r.x : r.y;
  return [
    { x: e.a.x - Math.abs(r.x), y: e.a.y - Math.abs(ry) },
    { x: e.a.x + Math.abs(r.x), y: e.a.y + Math.abs(ry) },
  ];
};
const extent = (entities) => {
  const pts = entities.flatMap(reach);
  const xs = pts.map((p) => p.x);
  const ys = pts.map((p) => p.y);
  return { minX: Math.min(...xs), maxX: Math.max(...xs), minY: Math.min(...ys), maxY: Math.max(...ys) };
};
const near = (a, b) => Math.abs(a - b) < 1e-9;

test("the catalog: eight symbols whose shapes fill their footprints, with the listed composition", () => {
  const COMPOSITION = {
    sofa: "line:2 polygon:4",
    sillon: "polygon:4",
    cama: "line:1 polygon:3",
    silla: "polygon:2",
    mesa: "polygon:2",
    mesacentro: "polygon:1",
    inodoro: "ellipse:2 polygon:1",
    fregadero: "circle:1 polygon:3",
  };
  assert.deepEqual(
    FURNITURE_CATALOG.map((f) => f.id),
    Object.keys(COMPOSITION),
  );
  for (const f of FURNITURE_CATALOG) {
    const counts = {};
    for (const s of f.shapes) counts[s.type] = (counts[s.type] || 0) + 1;
    const text = Object.entries(counts)
      .sort()
      .map(([k, v]) => `${k}:${v}`)
      .join(" ");
    assert.equal(text, COMPOSITION[f.id], f.id);
    const box = extent(f.shapes);
    assert.ok(near(box.minX, 0) && near(box.minY, 0) && near(box.maxX, f.width) && near(box.maxY, f.height), f.id);
    for (const s of f.shapes) assert.equal(s.layer, undefined);
  }
  assert.ok(near(FURNITURE_CATALOG[0].width, 2.1336) && near(FURNITURE_CATALOG[0].height, 0.9144));
});

test("the sofa placed at (1, 1) rotated 90° in metres spans x 1 − 0.9144..1 and y 1..1 + 2.1336, one group", () => {
  const d = createDriver({ units: "m" });
  Object.assign(furnitureChoice, { id: "sofa", angle: 90, scale: 1 });
  d.session.setTool("furniture");
  d.click(1, 1);
  assert.equal(d.objects.length, 6);
  const box = extent(d.objects.filter((e) => e.pts));
  assert.ok(
    near(box.minX, 1 - 0.9144) && near(box.maxX, 1) && near(box.minY, 1) && near(box.maxY, 1 + 2.1336),
    JSON.stringify(box),
  );
  assert.equal(new Set(d.objects.map((e) => e.groupId)).size, 1);
  assert.match(d.objects[0].groupId, /^bloque-/);
  assert.equal(d.status, "Sofá colocado · 6 elementos agrupados");
  assert.equal(d.state.tool, "furniture"); // the tool stays for further placements
  d.click(5, 5);
  assert.equal(new Set(d.objects.map((e) => e.groupId)).size, 2);
});

test("in millimetres a symbol is 1000 times larger; a scale of 0.05 is refused and nothing is added", () => {
  const m = placeSymbol(FURNITURE_CATALOG[5], { x: 0, y: 0 }, { units: "m", groupId: "g" });
  const mm = placeSymbol(FURNITURE_CATALOG[5], { x: 0, y: 0 }, { units: "mm", groupId: "g" });
  assert.ok(near(extent(mm).maxX, 1000 * extent(m).maxX));
  const d = createDriver({ units: "mm" });
  Object.assign(furnitureChoice, { id: "inodoro", angle: 90, scale: 0.05 });
  d.session.setTool("furniture");
  d.click(0, 0);
  assert.equal(d.objects.length, 0);
  assert.equal(d.status, "La escala debe estar entre 0.1 y 10");
  // a rotated ellipse stays axis-aligned with its half-axes swapped
  const [, outer] = placeSymbol(FURNITURE_CATALOG[6], { x: 0, y: 0 }, { angleDeg: 90, groupId: "g" });
  assert.ok(near(Math.abs(outer.b.x - outer.a.x), 10 * 0.0254) && near(Math.abs(outer.b.y - outer.a.y), 8 * 0.0254));
});
