// The BIM workshop's preview file ("korvadelo-bim-preview/1") → parametric walls, slabs and
// columns on stacked levels.
import {
  deriveLevelLink,
  makeObject,
  newDocument,
  validate,
  validateLevels,
  validateOpening,
} from "../../model/index.js";

export const WORKSHOP_MESSAGES = Object.freeze({
  root: "Archivo de taller BIM inválido.",
  levels: "Los niveles necesitan nombres únicos y alturas válidas.",
  id: "Identificador de elemento repetido.",
  level: "Elemento sin nivel válido.",
  dimension: "Dimensión inválida en ",
  height: "Altura inválida en ",
  openings: "Aberturas inválidas.",
  openingKind: "Tipo de abertura desconocido.",
  type: "El taller contiene un tipo de elemento no compatible.",
});

const MAX_BOUND = 100000;
const WALL_TOP_GAP = 0.15;

function readLevels(list) {
  const ids = new Set();
  const names = new Set();
  let z = 0;
  const out = [];
  for (const level of list) {
    const id = level?.id;
    const name = typeof level?.name === "string" ? level.name.trim() : "";
    const height = level?.height;
    const ok =
      (typeof id === "string" || typeof id === "number") &&
      String(id) !== "" &&
      !ids.has(String(id)) &&
      name.length >= 1 &&
      name.length <= 80 &&
      !names.has(name) &&
      typeof height === "number" &&
      Number.isFinite(height) &&
      height >= 0.3 &&
      height < 100;
    if (!ok) throw new Error(WORKSHOP_MESSAGES.levels);
    ids.add(String(id));
    names.add(name);
    out.push({ id: String(id), name, height, z });
    z += height;
  }
  return out;
}

export function convertBimWorkshop(file) {
  if (
    !file ||
    file.schema !== "korvadelo-bim-preview/1" ||
    !Array.isArray(file.levels) ||
    file.levels.length < 1 ||
    file.levels.length > 100 ||
    !Array.isArray(file.elements) ||
    file.elements.length > 20000
  ) {
    throw new Error(WORKSHOP_MESSAGES.root);
  }
  const levels = readLevels(file.levels);
  const doc = newDocument();
  doc.name = (typeof file.name === "string" ? file.name : "Proyecto BIM").slice(0, 200);
  doc.settings.levels23 = validateLevels(levels.map(({ name, z }) => ({ name, z })));
  doc.settings.activeLevel23 = levels[0].name;
  doc.settings.elevation = levels[0].z;

  const seen = new Set();
  const objects = [];
  for (const element of file.elements) {
    const id = element?.id;
    if ((typeof id !== "string" && typeof id !== "number") || String(id) === "" || seen.has(String(id))) {
      throw new Error(WORKSHOP_MESSAGES.id);
    }
    const key = String(id);
    seen.add(key);
    const levelIndex = levels.findIndex((l) => l.id === String(element.levelId));
    if (levelIndex < 0) throw new Error(WORKSHOP_MESSAGES.level);
    const level = levels[levelIndex];
    const bounded = (value) => {
      if (typeof value !== "number" || !Number.isFinite(value) || Math.abs(value) > MAX_BOUND) {
        throw new Error(WORKSHOP_MESSAGES.dimension + key);
      }
      return value;
    };
    const optional = (value) => (value === undefined ? 0 : bounded(value));
    const height = (gap) => {
      const auto = element.height === "auto" || element.height === undefined;
      const h = auto ? level.height - gap : bounded(element.height);
      if (!(h > 0 && h <= MAX_BOUND)) throw new Error(WORKSHOP_MESSAGES.height + key);
      return { h, auto };
    };
    const code = key.slice(0, 80);
    if (element.type === "wall") {
      const [x1, y1, x2, y2] = [element.x1, element.y1, element.x2, element.y2].map(bounded);
      const thickness = bounded(element.thickness);
      const { h, auto } = height(WALL_TOP_GAP);
      const base = optional(element.baseOffset);
      if (element.openings !== undefined && (!Array.isArray(element.openings) || element.openings.length > 200)) {
        throw new Error(WORKSHOP_MESSAGES.openings);
      }
      const params = { length: Math.hypot(x2 - x1, y2 - y1), thickness, h, openings: [] };
      (element.openings || []).forEach((o, i) => {
        if (o?.kind !== "door" && o?.kind !== "window") throw new Error(WORKSHOP_MESSAGES.openingKind);
        const opening = {
          id: o.id === undefined || o.id === "" ? "opening-" + i : String(o.id),
          kind: o.kind,
          offset: o.offset,
          width: o.width,
          height: o.height,
          sill: o.sill,
        };
        validateOpening(params, opening);
        params.openings.push(opening);
      });
      const wall = makeObject("wall", params, {
        name: "Muro · " + code,
        pos: [x1, y1, level.z + base],
        rot: [0, 0, Math.atan2(y2 - y1, x2 - x1)],
        bim: { category: "Muro", level: level.name, code },
      });
      const next = levels[levelIndex + 1];
      if (auto && next) wall.bim.link31 = deriveLevelLink(wall, doc.settings.levels23, level.name, next.name);
      objects.push(wall);
    } else if (element.type === "slab") {
      const [x, y, w, d, thickness, base] = [
        element.x,
        element.y,
        element.w,
        element.d,
        element.thickness,
        element.baseOffset,
      ].map(bounded);
      objects.push(
        makeObject(
          "slab",
          { w, d, h: thickness },
          {
            name: "Losa · " + code,
            pos: [x, y, level.z + base],
            material: "concrete",
            bim: { category: "Losa", level: level.name, code },
          },
        ),
      );
    } else if (element.type === "column") {
      const [x, y, w, d] = [element.x, element.y, element.width, element.depth].map(bounded);
      const { h } = height(0);
      objects.push(
        makeObject(
          "box",
          { w, d, h },
          {
            name: "Columna · " + code,
            pos: [x, y, level.z + optional(element.baseOffset)],
            material: "concrete",
            bim: { category: "Columna", level: level.name, code },
          },
        ),
      );
    } else {
      throw new Error(WORKSHOP_MESSAGES.type);
    }
  }
  doc.objects = objects;
  return validate(doc);
}
