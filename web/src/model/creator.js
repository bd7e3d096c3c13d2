// The scale figure: a 1.72 m person added once to each project so its size reads at a glance.
// Its pieces come from the component library; here only the rule of when it is added lives.

import { deepCopy } from "./json.js";
import { MAX_TOP_LEVEL_OBJECTS } from "./document.js";
import { makeObject } from "./objects.js";

export const CREATOR_FIGURE_NAME = "El creador · figura 2D · 1.72 m";

/**
 * A new figure group from its pieces (mesh objects, or a function returning them).
 * @param {object[]|(() => object[])} pieces
 * @param {string} layer
 */
export function makeCreatorFigure(pieces, layer = "base") {
  const children = (typeof pieces === "function" ? pieces() : pieces) ?? [];
  if (!Array.isArray(children)) throw new Error("Figura desconocida.");
  return makeObject("group", { children: deepCopy(children) }, { name: CREATOR_FIGURE_NAME, creator09: true, layer });
}

/**
 * Considers the figure once per project: when `settings.creatorObject09` is not yet true it becomes
 * true and, unless the project turned the figure off, the figure joins the first layer.
 * @returns {boolean} true when the document changed
 */
export function considerCreatorFigure(doc, pieces) {
  if (doc.settings.creatorObject09 === true) return false;
  doc.settings.creatorObject09 = true;
  // A full project stays loadable: the figure is never the object that breaks the limit.
  if (doc.settings.creatorFigure !== false && doc.objects.length < MAX_TOP_LEVEL_OBJECTS)
    doc.objects.push(makeCreatorFigure(pieces, doc.layers[0]?.id ?? "base"));
  return true;
}

/** The figure added again on request (inside a change). */
export function restoreCreatorFigure(doc, pieces) {
  if (doc.objects.length >= MAX_TOP_LEVEL_OBJECTS)
    throw new Error("Proyecto demasiado grande para esta edición móvil.");
  const figure = makeCreatorFigure(pieces, doc.layers[0]?.id ?? "base");
  doc.objects.push(figure);
  doc.settings.creatorObject09 = true;
  return figure;
}
