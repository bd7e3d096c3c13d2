// Repeating one element's property over a chosen set of similar elements: previewed as a list of
// changes, then applied as one undoable action to exactly the state that was previewed.

import { deepCopy, isVector3 } from "../json.js";
import { elementIndex } from "./element-index.js";
import { proposalIdentity, requireCurrentProposal } from "./fingerprint.js";
import { protectedIds } from "./protection.js";

export const REPEAT_PROPERTIES = ["material", "height", "position"];
export const REPEAT_MODES = ["equal", "delta", "relation"];
export const REPEAT_SCOPES = ["type-level", "selection", "type", "level", "facade", "project"];
const SKIP_REASON = "Excluido o protegido";
const ZERO = 1e-8;
const MAX_POSITION = 100000;

const isFiniteNumber = (n) => typeof n === "number" && Number.isFinite(n);
const nearly = (a, b) => Math.abs(a - b) <= ZERO;

/** The value of `property` on an index entry (undefined when the element has none). */
export function readProperty(entry, property) {
  const element = entry.object;
  if (property === "material") return element.material || "white";
  if (property === "position") return entry.opening ? undefined : element.pos;
  return entry.opening ? element.height : element.params?.h;
}

function writeProperty(entry, property, value) {
  const element = entry.object;
  if (property === "material") element.material = value;
  else if (property === "position") element.pos = deepCopy(value);
  else if (entry.opening) element.height = value;
  else element.params.h = value;
}

function checkValue(property, value) {
  if (property === "height" && !(isFiniteNumber(value) && value > 0 && value <= 100000)) {
    throw new Error("La altura resultante no es válida.");
  }
  if (property === "position" && !isVector3(value, MAX_POSITION)) throw new Error("Posición no válida.");
  if (property === "material" && !(typeof value === "string" && value.length > 0 && value.length <= 80)) {
    throw new Error("Material no válido.");
  }
}

function inScope(entry, source, scope, selection) {
  if (scope === "selection" && !selection.has(entry.id)) return false;
  if (scope.includes("type") && entry.type !== source.type) return false;
  if (scope.includes("level") && entry.level !== source.level) return false;
  if (scope === "facade") {
    const facade = source.object.bim?.facade;
    if (!facade || entry.object.bim?.facade !== facade) return false;
  }
  return true;
}

function referenceSlab(index, referenceId) {
  const entry = index.find((e) => e.id === referenceId && !e.opening);
  if (!entry || entry.object.type !== "slab") throw new Error("Selecciona una losa horizontal de referencia.");
  const rot = entry.object.rot;
  if (!Array.isArray(rot) || !rot.every((r) => nearly(r, 0))) {
    throw new Error("La relación requiere una losa horizontal sin giro.");
  }
  return entry;
}

function relationTarget(candidate, slab) {
  const o = candidate.object;
  const plain =
    !candidate.opening && !candidate.host && o.rot.every((r) => nearly(r, 0)) && o.scale.every((s) => nearly(s, 1));
  if (!plain) throw new Error("La relación requiere elementos verticales sin transformaciones dentro de grupos.");
  return slab.object.pos[2] - o.pos[2];
}

function deltaValue(property, current, spread, previous) {
  if (property === "position") {
    if (![current, spread, previous].every((v) => isVector3(v))) {
      throw new Error("Faltan coordenadas del cambio original.");
    }
    return current.map((c, i) => c + spread[i] - previous[i]);
  }
  if (![current, spread, previous].every(isFiniteNumber)) {
    throw new Error("Falta el valor anterior del cambio original.");
  }
  return current + spread - previous;
}

/**
 * Lists the changes that repeating the source's property would make.
 * @param {object} request sourceId, property, mode, scope, ids, exclude, value, previousValue, referenceId
 */
export function previewRepeat(doc, revision, request = {}) {
  const index = elementIndex(doc);
  const source = index.find((e) => e.id === request.sourceId);
  if (!source) throw new Error("Selecciona un elemento de origen.");
  const property = request.property ?? "material";
  const mode = request.mode ?? "equal";
  const scope = request.scope ?? "type-level";
  if (!REPEAT_PROPERTIES.includes(property) || !REPEAT_MODES.includes(mode) || !REPEAT_SCOPES.includes(scope)) {
    throw new Error("Operación no compatible.");
  }
  if ((property === "material" && mode !== "equal") || (property === "position" && mode === "relation")) {
    throw new Error("Modo no compatible con la propiedad.");
  }
  const spread = request.value !== undefined ? request.value : readProperty(source, property);
  const slab = mode === "relation" ? referenceSlab(index, request.referenceId) : null;
  const selection = new Set(Array.isArray(request.ids) ? request.ids : []);
  const excluded = new Set(Array.isArray(request.exclude) ? request.exclude : []);
  const guarded = protectedIds(doc);
  const changes = [];
  const skipped = [];
  for (const entry of index) {
    if (entry.id === source.id || entry.category !== source.category || entry.opening !== source.opening) continue;
    if (!inScope(entry, source, scope, selection)) continue;
    if (entry.locked || excluded.has(entry.id) || guarded.has(entry.id) || guarded.has(entry.host?.id)) {
      skipped.push({ id: entry.id, reason: SKIP_REASON });
      continue;
    }
    const current = readProperty(entry, property);
    let next = spread;
    if (mode === "delta") next = deltaValue(property, current, spread, request.previousValue);
    if (mode === "relation") next = relationTarget(entry, slab);
    checkValue(property, next);
    if (current === undefined || JSON.stringify(current) === JSON.stringify(next)) continue;
    changes.push({
      id: entry.id,
      hostId: entry.host?.id ?? null,
      name: entry.opening ? entry.object.kind : entry.object.name,
      property,
      before: deepCopy(current),
      after: deepCopy(next),
    });
  }
  return {
    ...proposalIdentity(doc, revision),
    sourceId: source.id,
    property,
    mode,
    referenceId: request.referenceId ?? null,
    changes,
    skipped,
  };
}

/**
 * Applies a previewed repetition (run inside one change labelled "Aplicar cambio a conjunto").
 * Works on a copy that must pass `validate` before it replaces the document's objects.
 * @returns {{changed: string[], skipped: string[]}}
 */
export function applyRepeat(doc, revision, proposal, validate) {
  requireCurrentProposal(doc, revision, proposal);
  const copy = deepCopy(doc);
  const byId = new Map(elementIndex(copy).map((entry) => [entry.id, entry]));
  for (const change of proposal.changes) {
    const entry = byId.get(change.id);
    if (!entry || entry.locked) throw new Error("El elemento dejó de estar disponible.");
    writeProperty(entry, change.property ?? proposal.property, change.after);
  }
  doc.objects = validate(copy).objects;
  return { changed: proposal.changes.map((c) => c.id), skipped: proposal.skipped.map((s) => s.id) };
}

/** The toast after applying. */
export function repeatAppliedMessage(result) {
  return `${result.changed.length} cambios aplicados. Puedes deshacerlos juntos.`;
}
