// The projects the coordination benchmarks link: a grid of walls with one window each, and the
// example house, both with a fixed project identity.
import { makeObject, newDocument } from "../../web/src/model/index.js";
import { casaMiravel } from "../../web/src/shell/demo-house.js";

export const PROJECT = "bench";

/** `walls` walls of 4 m in rows of 50, 5 m apart, each with a window, on one level. */
export function wallGrid(walls) {
  const objects = [];
  for (let i = 0; i < walls; i++) {
    const openings = [{ id: `w${i}v`, kind: "window", offset: 0.5, width: 1.2, height: 1.2, sill: 0.9 }];
    const pos = [(i % 50) * 5, Math.floor(i / 50) * 5, 0];
    objects.push(
      makeObject("wall", { length: 4, h: 2.8, openings }, { id: `w${i}`, pos, bim: { level: "Planta baja" } }),
    );
  }
  return { ...newDocument(), objects, collaboration70: { projectId: PROJECT, revision: 0 } };
}

export function demoHouse() {
  return { ...casaMiravel(), collaboration70: { projectId: PROJECT, revision: 0 } };
}
