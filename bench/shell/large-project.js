// The large project of the 3D editor's benchmarks: `walls` walls with a door and a window each,
// then `others` boxes, slabs, cylinders, roofs, stairs and tables in turn, on a square grid 6 m apart.
import { makeObject, newDocument } from "../../web/src/model/index.js";

export function largeProject(walls = 2000, others = 2000) {
  const doc = newDocument();
  doc.name = "Banco de pruebas";
  const side = Math.ceil(Math.sqrt(walls + others));
  let n = 0;
  const place = () => {
    const i = n++;
    return [(i % side) * 6, Math.floor(i / side) * 6, 0];
  };
  for (let i = 0; i < walls; i++) {
    const openings = [
      { id: `w${i}d`, kind: "door", offset: 0.5, width: 0.9, height: 2.1, sill: 0 },
      { id: `w${i}v`, kind: "window", offset: 2, width: 1.2, height: 1.1, sill: 0.9 },
    ];
    doc.objects.push(makeObject("wall", { length: 4, thickness: 0.2, h: 2.8, openings }, { pos: place() }));
  }
  const kinds = [
    () => makeObject("box"),
    () => makeObject("slab"),
    () => makeObject("cylinder"),
    () => makeObject("roof"),
    () => makeObject("stair"),
    () => makeObject("furniture", { kind: "table" }),
  ];
  for (let i = 0; i < others; i++) {
    const object = kinds[i % kinds.length]();
    object.pos = place();
    doc.objects.push(object);
  }
  return doc;
}
