// The review store (`correcciones81` of the collaboration record): frozen views of the model with
// the marks drawn over them. Pure: no DOM, so every rule here runs in node.

export const REVIEW_SCHEMA = 1;
export const MAX_REVIEW_VIEWS = 12;
export const MAX_REVIEW_IMAGE_CHARS = 2400000;
export const MAX_PEN_POINTS = 3000;
export const MARK_HISTORY = 40;
export const MARK_TYPES = Object.freeze(["pen", "arrow", "circle", "rect", "text"]);
export const MARK_STATUSES = Object.freeze(["Pendiente", "Resuelta", "Necesita aclaración"]);
export const MARK_COLOUR = "#e91c32";
export const MARK_WIDTH = 5;
export const MAX_NOTE = 700;
export const MAX_VIEW_NAME = 120;
const PEN_STEP = 0.0015; // normalised image units
const TEXT_HIT = 0.085;
const LINE_HIT = 0.037;

const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
const clamp01 = (v) => Math.min(1, Math.max(0, Number.isFinite(v) ? v : 0));
const newId = () =>
  globalThis.crypto?.randomUUID?.() ?? "p" + Date.now().toString(36) + Math.random().toString(36).slice(2);

/** An empty store. */
export function emptyStore() {
  return { schema: REVIEW_SCHEMA, views: [] };
}

/** True when `store` has the shape that may be written: schema 1 and a list of views. */
export function isValidStore(store) {
  return isRecord(store) && store.schema === REVIEW_SCHEMA && Array.isArray(store.views);
}

/** Refuses a store that must never be written over the project. */
export function checkStore(store) {
  if (!isValidStore(store)) throw new Error("Datos de corrección inválidos.");
  if (store.views.length > MAX_REVIEW_VIEWS)
    throw new Error("Máximo 12 vistas. Elimina una anterior o exporta tu .kor.");
  return store;
}

/** A deep copy of the document's store; absent or malformed reads as empty. */
export function readStore(doc) {
  const store = doc?.collaboration70?.correcciones81;
  return isValidStore(store) ? structuredClone(store) : emptyStore();
}

/** A normalised point: each coordinate clamped to 0…1. */
export function normalisePoint(x, y) {
  return { x: clamp01(x), y: clamp01(y) };
}

/** A new view record around a captured JPEG image; refuses a thirteenth view. */
export function newView(store, { camera, image }, now = new Date().toISOString()) {
  if (store.views.length >= MAX_REVIEW_VIEWS)
    throw new Error("Máximo 12 vistas. Elimina una anterior o exporta tu .kor.");
  if (typeof image?.dataURL !== "string" || image.dataURL.length > MAX_REVIEW_IMAGE_CHARS) {
    throw new Error("La captura supera el límite por vista. Reduce el tamaño del visor.");
  }
  return {
    id: newId(),
    name: "Vista " + (store.views.length + 1),
    camera,
    image: { dataURL: image.dataURL, width: image.width, height: image.height, mime: "image/jpeg" },
    marks: [],
    createdAt: now,
    updatedAt: now,
    schema: REVIEW_SCHEMA,
  };
}

/** Refuses a view that cannot be shown. */
export function checkViewImage(view) {
  const image = view?.image;
  if (
    typeof image?.dataURL !== "string" ||
    !image.dataURL ||
    !Number.isFinite(image.width) ||
    !Number.isFinite(image.height)
  ) {
    throw new Error("Captura de revisión inválida.");
  }
}

/** Writes `view` into the store, replacing the one with its id or appending it. */
export function putView(store, view) {
  const index = store.views.findIndex((v) => v.id === view.id);
  if (index >= 0) store.views[index] = structuredClone(view);
  else {
    if (store.views.length >= MAX_REVIEW_VIEWS)
      throw new Error("Máximo 12 vistas. Elimina una anterior o exporta tu .kor.");
    store.views.push(structuredClone(view));
  }
  return store;
}

/** A mark starting at `point`. */
export function startMark(
  type,
  point,
  { color = MARK_COLOUR, width = MARK_WIDTH, note = "", elementId = null } = {},
  now = new Date().toISOString(),
) {
  if (!MARK_TYPES.includes(type)) throw new Error("Herramienta de corrección desconocida.");
  const cleanNote = String(note ?? "")
    .trim()
    .slice(0, MAX_NOTE);
  if (type === "text" && !cleanNote) throw new Error("Escribe primero el texto de la nota.");
  const p = normalisePoint(point.x, point.y);
  const mark = {
    id: newId(),
    type,
    color,
    width: Math.min(14, Math.max(2, Math.round(Number(width) || MARK_WIDTH))),
    points: [p],
    note: cleanNote,
    status: "Pendiente",
    createdAt: now,
    updatedAt: now,
    elementId: elementId ?? null,
  };
  if (type === "text") Object.assign(mark, { x: p.x, y: p.y, text: cleanNote });
  return mark;
}

/** Follows the pointer: a pen collects points that moved far enough, shapes keep first and current. */
export function extendMark(mark, point) {
  const p = normalisePoint(point.x, point.y);
  if (mark.type === "pen") {
    const last = mark.points[mark.points.length - 1];
    if (Math.hypot(p.x - last.x, p.y - last.y) > PEN_STEP && mark.points.length < MAX_PEN_POINTS) mark.points.push(p);
  } else if (mark.type !== "text") mark.points = [mark.points[0], p];
  return mark;
}

/** Ends a drawn mark: a shape or stroke of a single point gets the release point as its second. */
export function finishMark(mark, point) {
  if (mark.type !== "text" && mark.points.length === 1) mark.points.push(normalisePoint(point.x, point.y));
  return mark;
}

function segmentDistance(p, a, b) {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const length2 = dx * dx + dy * dy;
  const t = length2 === 0 ? 0 : Math.min(1, Math.max(0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2));
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/** True when `point` hits `mark` (normalised units). */
export function hitsMark(mark, point) {
  if (mark.type === "text") return Math.hypot(point.x - mark.x, point.y - mark.y) <= TEXT_HIT;
  const points = mark.points ?? [];
  if (points.length < 2) return false;
  if (mark.type === "rect" || mark.type === "circle") {
    const xs = points.map((p) => p.x);
    const ys = points.map((p) => p.y);
    return (
      point.x >= Math.min(...xs) - LINE_HIT &&
      point.x <= Math.max(...xs) + LINE_HIT &&
      point.y >= Math.min(...ys) - LINE_HIT &&
      point.y <= Math.max(...ys) + LINE_HIT
    );
  }
  for (let i = 1; i < points.length; i++) if (segmentDistance(point, points[i - 1], points[i]) <= LINE_HIT) return true;
  return false;
}

/** Index of the most recently drawn mark under `point`, or -1. */
export function hitMarkIndex(marks, point) {
  for (let i = marks.length - 1; i >= 0; i--) if (hitsMark(marks[i], point)) return i;
  return -1;
}

/** Undo and redo of whole mark lists, keeping the 40 most recent states. */
export class MarkHistory {
  undoStack = [];
  redoStack = [];

  /** Call before a change with the list as it was. */
  record(marks) {
    this.undoStack.push(structuredClone(marks));
    if (this.undoStack.length > MARK_HISTORY) this.undoStack.splice(0, this.undoStack.length - MARK_HISTORY);
    this.redoStack = [];
  }

  /** The list to show after undoing from `marks`, or null when there is nothing to undo. */
  undo(marks) {
    if (!this.undoStack.length) return null;
    this.redoStack.push(structuredClone(marks));
    return this.undoStack.pop();
  }

  redo(marks) {
    if (!this.redoStack.length) return null;
    this.undoStack.push(structuredClone(marks));
    return this.redoStack.pop();
  }

  clear() {
    this.undoStack = [];
    this.redoStack = [];
  }
}

/** A view name made safe for a file name: NFKD, anything but letters, digits, _ and - becomes "-". */
export function safeName(name) {
  const base = String(name ?? "").trim() || "revision";
  return Array.from(base.normalize("NFKD").replace(/[^\p{L}\p{N}_-]/gu, "-"))
    .slice(0, 64)
    .join("");
}

export const REVIEW_README =
  "KORVADELO Correcciones: las marcas y sus estados son referencias para revisar el modelo; no modifican geometría.";

/** The `revision.json` of a review package: the view without its image data. */
export function reviewJson(view, project, exportedAt = new Date().toISOString()) {
  const copy = structuredClone(view);
  if (copy.image) delete copy.image.dataURL;
  return JSON.stringify({ schema: "korvadelo-review/1", project, exportedAt, image: "vista.png", view: copy }, null, 2);
}
