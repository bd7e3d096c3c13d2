// The level dialog: reading the "nombre;cota" list and carrying the model along when levels move.

import { isRecord } from "./json.js";
import { currentLevels, isUprightWall } from "./level-link.js";
import { validateLevels } from "./levels-rule.js";

const FIT = 1e-5;
const MAX_COORDINATE = 1000000;

const fail = (message) => {
  throw new Error(message);
};

/** Reads one level per line, "nombre;cota" (a comma may be the decimal point). Blank lines are skipped. */
export function parseLevelsText(text) {
  const levels = [];
  for (const line of String(text ?? "").split(/\r?\n/)) {
    if (!line.trim()) continue;
    const parts = line.split(";");
    if (parts.length !== 2) fail("Usa nombre;cota.");
    const zText = parts[1].trim().replace(",", ".");
    const z = /^[+-]?(\d+(\.\d*)?|\.\d+)$/.test(zText) ? Number(zText) : NaN;
    levels.push({ name: parts[0].trim(), z });
  }
  return validateLevels(levels);
}

/** Text of the dialog for a level list. */
export function formatLevelsText(levels) {
  return levels.map((l) => `${l.name};${l.z}`).join("\n");
}

function layerLocked(doc) {
  const locked = new Set(doc.layers.filter((l) => l.locked === true).map((l) => l.id));
  return (object) => object.locked === true || locked.has(object.layer);
}

function anyDescendant(object, test) {
  const children = object.type === "group" && Array.isArray(object.params?.children) ? object.params.children : [];
  return children.some((child) => isRecord(child) && (test(child) || anyDescendant(child, test)));
}

function replaceLinkedWalls(doc, levels, isLocked) {
  let updated = 0;
  for (const wall of doc.objects) {
    const link = isRecord(wall?.bim) ? wall.bim.link31 : undefined;
    if (!isRecord(link)) continue;
    const name = wall.name;
    if (!isUprightWall(wall)) fail(`El muro «${name}» debe permanecer vertical para usar el vínculo.`);
    const base = levels.find((l) => l.name === link.base);
    const top = levels.find((l) => l.name === link.top);
    if (!base || !top || link.base === link.top || !(top.z > base.z)) {
      fail(`Revisa los niveles del muro vinculado «${name}».`);
    }
    const baseZ = base.z + link.baseOffset;
    const h = (top.z + link.topOffset - baseZ) / wall.scale[2];
    if (!Number.isFinite(h) || h <= 0 || h > 100000 || !Number.isFinite(baseZ) || Math.abs(baseZ) > MAX_COORDINATE) {
      fail(`Altura inválida en «${name}».`);
    }
    for (const opening of wall.params.openings ?? []) {
      if (opening.sill + opening.height > h + FIT) fail(`Las aberturas de «${name}» no caben en la nueva altura.`);
    }
    if (wall.pos[2] === baseZ && wall.params.h === h) continue;
    if (isLocked(wall)) fail(`Desbloquea «${name}» y su capa antes de actualizar niveles.`);
    wall.pos[2] = baseZ;
    wall.params.h = h;
    updated++;
  }
  return updated;
}

function moveAssigned(doc, oldLevels, levels, isLocked) {
  const oldByName = new Map(oldLevels.map((l) => [l.name, l]));
  const newByName = new Map(levels.map((l) => [l.name, l]));
  let moved = 0;
  for (const object of doc.objects) {
    if (!isRecord(object) || !isRecord(object.bim) || isRecord(object.bim.link31)) continue;
    const levelName = object.bim.level;
    if (!oldByName.has(levelName)) continue;
    const target = newByName.get(levelName);
    if (!target) {
      fail(
        `El nivel «${levelName}» tiene elementos asignados. Consérvalo o reasigna sus elementos antes de eliminarlo.`,
      );
    }
    const delta = target.z - oldByName.get(levelName).z;
    if (delta === 0) continue;
    if (isLocked(object) || anyDescendant(object, isLocked)) {
      fail(`Desbloquea «${object.name}» y su capa antes de mover el nivel «${levelName}».`);
    }
    if (anyDescendant(object, (child) => child.bim?.level !== undefined && child.bim.level !== levelName)) {
      fail(`El grupo «${object.name}» contiene elementos de otro nivel; sepáralos antes de moverlo.`);
    }
    const z = object.pos[2] + delta;
    if (!Number.isFinite(z) || Math.abs(z) > MAX_COORDINATE) fail("El desplazamiento excede el límite de coordenadas.");
    object.pos[2] = z;
    moved++;
  }
  return moved;
}

function findById(objects, id) {
  for (const object of objects) {
    if (!isRecord(object)) continue;
    if (object.id === id) return object;
    if (object.type === "group" && Array.isArray(object.params?.children)) {
      const found = findById(object.params.children, id);
      if (found) return found;
    }
  }
  return null;
}

function assignSelection(doc, ids, active, isLocked) {
  const selected = ids.map((id) => findById(doc.objects, id)).filter(Boolean);
  if (selected.some((o) => isRecord(o.bim?.link31))) {
    fail("Desvincula los muros seleccionados antes de asignarlos manualmente.");
  }
  for (const object of selected) {
    if (isLocked(object)) fail(`Desbloquea «${object.name}» y su capa antes de actualizar niveles.`);
    object.pos[2] = active.z;
    object.bim = { ...(isRecord(object.bim) ? object.bim : {}), level: active.name };
  }
  return selected.length;
}

/**
 * The "Definir niveles" change, run inside one transaction on `doc`.
 * @param {object} request `levels` (list or dialog text), `active` (name), `moveAssigned` (boolean),
 *   `assignIds` (ids of the selection to place on the active level, optional)
 * @returns {{walls: number, moved: number, message: string}}
 */
export function applyLevels(doc, request) {
  const levels = typeof request.levels === "string" ? parseLevelsText(request.levels) : validateLevels(request.levels);
  const active = levels.find((l) => l.name === String(request.active ?? "").trim());
  if (!active) fail("El nombre activo debe existir en la lista.");
  const isLocked = layerLocked(doc);
  const oldLevels = currentLevels(doc);
  const walls = replaceLinkedWalls(doc, levels, isLocked);
  let moved = request.moveAssigned ? moveAssigned(doc, oldLevels, levels, isLocked) : 0;
  if (Array.isArray(request.assignIds) && request.assignIds.length) {
    moved += assignSelection(doc, request.assignIds, active, isLocked);
  }
  doc.settings.levels23 = levels;
  doc.settings.activeLevel23 = active.name;
  doc.settings.elevation = active.z;
  return { walls, moved, message: `${walls} muros vinculados actualizados; ${moved} piezas desplazadas.` };
}
