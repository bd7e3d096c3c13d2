// The link of a wall's base and top to two building levels, kept as offsets so the wall follows
// when the levels are moved.

import { isRecord } from "./json.js";
import { defaultLevels } from "./levels-rule.js";

const ZERO = 1e-8;

/** The levels in force: the stored list, or the two default levels. */
export function currentLevels(doc) {
  return Array.isArray(doc.settings?.levels23) ? doc.settings.levels23 : defaultLevels();
}

/** True when the wall stands upright and is not flipped upside down. */
export function isUprightWall(wall) {
  return Math.abs(wall.rot[0]) <= ZERO && Math.abs(wall.rot[1]) <= ZERO && wall.scale[2] > 0;
}

/**
 * The link of `wall` to the levels named `base` and `top`, derived from where the wall stands now.
 * @returns {{base: string, top: string, baseOffset: number, topOffset: number}}
 */
export function deriveLevelLink(wall, levels, base, top) {
  if (!isUprightWall(wall)) throw new Error("El vínculo requiere un muro vertical sin volteo.");
  const baseLevel = levels.find((l) => l.name === base);
  const topLevel = levels.find((l) => l.name === top);
  if (!baseLevel || !topLevel || base === top || !(topLevel.z > baseLevel.z)) {
    throw new Error("El nivel superior debe estar por encima del nivel base.");
  }
  const z = wall.pos[2];
  return {
    base,
    top,
    baseOffset: z - baseLevel.z,
    topOffset: z + wall.params.h * wall.scale[2] - topLevel.z,
  };
}

/** Derives again the link of every linked top-level wall and sets its level to the link's base. */
export function relinkWalls(doc) {
  const levels = currentLevels(doc);
  for (const object of doc.objects) {
    const link = isRecord(object?.bim) ? object.bim.link31 : undefined;
    if (!isRecord(link)) continue;
    object.bim.link31 = deriveLevelLink(object, levels, link.base, link.top);
    object.bim.level = link.base;
  }
}
