// Review of the BIM information of a model: elements without a category, a level or a code, with
// a category or level the project does not know, and codes repeated on one level.
import { BIM_CATEGORIES } from "../bim.js";

export const DEFAULT_LEVELS = Object.freeze(["Planta baja", "Planta alta"]);
const MAX_ISSUES = 500;

/** The level names of a project: its levels, else the two default ones. */
export function projectLevelNames(doc) {
  const levels = doc.settings?.levels23;
  if (Array.isArray(levels) && levels.length) return levels.map((l) => String(l.name));
  return [...DEFAULT_LEVELS];
}

/**
 * @param {object} doc
 * @param {string[]} [categories] the known categories
 * @returns {{revisados: number, total_incidencias: number, resumen: Record<string, number>,
 *   incidencias: {id: string, nombre: string, tipo: string, mensaje: string}[], truncado: boolean}}
 */
export function bimReview(doc, categories = BIM_CATEGORIES) {
  const knownLevels = new Set(projectLevelNames(doc));
  const knownCategories = new Set(categories);
  const hiddenLayers = new Set((doc.layers || []).filter((l) => l.visible === false).map((l) => l.id));
  const shown = (o) => o.visible !== false && !hiddenLayers.has(o.layer) && !o.creator09;
  const issues = [];
  const firstByCode = new Map();
  let reviewed = 0;
  const issue = (object, nombre, tipo, mensaje) => issues.push({ id: object.id, nombre, tipo, mensaje });

  const walk = (object, inheritedLevel, path) => {
    const names = [...path, object.name || object.type];
    const nombre = names.join(" / ");
    const category = typeof object.bim?.category === "string" ? object.bim.category.trim() : "";
    const ownLevel = typeof object.bim?.level === "string" ? object.bim.level.trim() : "";
    if (object.type === "group" && !category) {
      for (const child of object.params.children || [])
        if (shown(child)) walk(child, ownLevel || inheritedLevel, names);
      return;
    }
    if (!category && ["line", "dimension", "furniture"].includes(object.type)) return;
    reviewed += 1;
    if (!category) issue(object, nombre, "sin_categoria", "Falta clasificar el elemento como BIM.");
    else if (!knownCategories.has(category)) {
      issue(object, nombre, "categoria_desconocida", "La categoría no pertenece a la lista disponible de KORVADELO.");
    }
    const level = ownLevel || inheritedLevel;
    if (!level) issue(object, nombre, "sin_nivel", "Falta indicar el nivel del elemento.");
    else if (!knownLevels.has(level)) {
      issue(object, nombre, "nivel_no_registrado", `El nivel «${level}» no está en la lista de niveles del proyecto.`);
    }
    const code = typeof object.bim?.code === "string" ? object.bim.code.trim() : "";
    if (!code) issue(object, nombre, "sin_codigo", "No se ha indicado un código o referencia.");
    else {
      const key = level.toLocaleLowerCase("es") + "\u0000" + code.toLocaleLowerCase("es");
      const first = firstByCode.get(key);
      if (first === undefined) firstByCode.set(key, nombre);
      else {
        issue(
          object,
          nombre,
          "codigo_repetido",
          `El código «${code}» también aparece en «${first}» en este nivel; comprueba si es intencional.`,
        );
      }
    }
  };
  for (const object of doc.objects || []) if (shown(object)) walk(object, "", []);

  const resumen = {};
  for (const i of issues) resumen[i.tipo] = (resumen[i.tipo] || 0) + 1;
  return {
    revisados: reviewed,
    total_incidencias: issues.length,
    resumen,
    incidencias: issues.slice(0, MAX_ISSUES),
    truncado: issues.length > MAX_ISSUES,
  };
}
