// A deterministic project of walls with windows, slabs and boxes on several levels, for the IFC
// benchmarks.
import { makeObject, newDocument, validate } from "../../web/src/model/index.js";

/**
 * `count` objects on `levels` levels: one in four a wall (one in twenty with a window), the rest
 * slabs and boxes; 20,000 objects stay under the 500,000 triangles an IFC may hold.
 */
export function makeProject(count, levels = 10) {
  const objects = [];
  const side = Math.ceil(Math.sqrt(count));
  for (let i = 0; i < count; i++) {
    const x = (i % side) * 6;
    const y = Math.floor(i / side) * 6;
    const level = i % levels;
    const bim = { level: "Planta " + level };
    const pos = [x, y, level * 3];
    if (i % 4 === 0) {
      const openings =
        i % 20 === 0 ? [{ id: "v" + i, kind: "window", offset: 1, width: 1.2, height: 1.2, sill: 0.9 }] : [];
      objects.push(
        makeObject("wall", { length: 5, thickness: 0.2, h: 2.7, openings }, { pos, bim: { ...bim, category: "Muro" } }),
      );
    } else if (i % 4 === 1) {
      objects.push(makeObject("slab", { w: 5, d: 5, h: 0.2 }, { pos, bim: { ...bim, category: "Losa" } }));
    } else {
      objects.push(makeObject("box", { w: 0.5, d: 0.5, h: 2.7 }, { pos, bim: { ...bim, category: "Columna" } }));
    }
  }
  const doc = { ...newDocument(), name: "Banco de pruebas", objects };
  doc.settings.levels23 = Array.from({ length: levels }, (_, k) => ({ name: "Planta " + k, z: k * 3 }));
  return validate(doc);
}
