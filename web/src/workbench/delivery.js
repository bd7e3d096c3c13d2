// The delivery package of a project: the chosen documents, the review of what is still open and
// the record of what was delivered. Pure: the drawings and tables come from the caller.
import { strToU8, zipSync } from "fflate";
import { budgetReviewStatus, elementIndex } from "../model/index.js";

export const DELIVERY_KINDS = Object.freeze([
  "Implantación",
  "Planta",
  "Corte X",
  "Corte Y",
  "Alzado frontal",
  "Alzado lateral",
  "Cuadro de aberturas",
  "Detalle de selección",
  "Cantidades",
  "Presupuesto",
  "Memoria",
  "Imágenes",
]);
export const DRAWING_KINDS = Object.freeze([
  "Implantación",
  "Planta",
  "Corte X",
  "Corte Y",
  "Alzado frontal",
  "Alzado lateral",
  "Detalle de selección",
]);
export const DEFAULT_DEVELOPMENT = "Conceptual";
export const DELIVERY_FILE_NAME = "entrega-proyecto.zip";
const UNCLASSIFIED_TYPES = new Set(["line", "dimension", "furniture"]);

const geometryRevisionOf = (doc) => doc.collaboration70?.geometryRevision ?? 0;

/**
 * The delivery review: each item with its status "correcto", "pendiente" or "no comprobado".
 * @param {object} doc
 * @param {object|null} budget the project's budget, or null when it cannot be computed
 */
export function deliveryReview(doc, budget) {
  const record = doc.collaboration70 ?? {};
  const entries = elementIndex(doc);
  const unclassified = entries.some(
    (e) => !e.opening && !UNCLASSIFIED_TYPES.has(e.object.type) && !e.object.creator09 && !e.object.bim?.category,
  );
  const unnamedZone = entries.some((e) => e.category === "Zona" && !String(e.object.name ?? "").trim());
  const gallery = record.gallery ?? [];
  const current = geometryRevisionOf(doc);
  const deliverables = record.deliverables ?? [];
  const delivered =
    deliverables.length > 0 && deliverables.every((d) => d.status === "generated" && d.revision === current);
  let captures = "no comprobado";
  if (gallery.length) captures = gallery.every((g) => g.geometryRevision === current) ? "correcto" : "pendiente";
  return [
    { name: "Elementos clasificados", status: unclassified ? "pendiente" : "correcto" },
    { name: "Recintos con nombre", status: unnamedZone ? "pendiente" : "correcto" },
    { name: "Capturas vigentes", status: captures },
    { name: "Documentos del alcance", status: delivered ? "correcto" : "pendiente" },
    { name: "Partidas con precio y medición", status: budget ? budgetReviewStatus(budget) : "pendiente" },
    { name: "Estructura, instalaciones y normativa", status: "no comprobado" },
  ];
}

const DECISION_LABELS = { proposed: "Propuesta", accepted: "Aceptada", superseded: "Sustituida" };

/** The plain-text project report of a delivery. */
export function memoryText(doc, development, checks) {
  const record = doc.collaboration70 ?? {};
  const lines = [
    "Proyecto: " + doc.name,
    "Desarrollo: " + development,
    "Revisión: " + (record.revision ?? 0),
    "Objetos: " + doc.objects.length,
    "",
    "Decisiones:",
    ...(record.decisions ?? []).map((d) => "- [" + (DECISION_LABELS[d.status] ?? d.status) + "] " + d.text),
    "",
    "Revisión de entrega:",
    ...checks.map((c) => "- " + c.name + ": " + c.status),
  ];
  return lines.join("\r\n") + "\r\n";
}

const fileOfDrawing = (kind) => kind.replace(/ /g, "-") + ".svg";

function dataUrlBytes(dataURL) {
  const base64 = String(dataURL).split(",", 2)[1] ?? "";
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/**
 * Builds the delivery. A document that fails is listed as missing with its reason; the others
 * go into the zip with the project file and the review.
 * @param {object} doc
 * @param {{kinds: string[], development?: string, budget: object|null, sources: {
 *   sheet: (kind: string) => string, openingCSV: () => string, quantitiesCSV: () => string,
 *   budgetCSV: () => string}}} options
 * @returns {{zip: Uint8Array, deliverables: object[], checks: object[], development: string}}
 */
export function buildDelivery(doc, { kinds, development = DEFAULT_DEVELOPMENT, budget, sources }) {
  const chosen = DELIVERY_KINDS.filter((kind) => kinds.includes(kind));
  if (!chosen.length) throw new Error("Selecciona documentos.");
  const revision = geometryRevisionOf(doc);
  const files = {};
  const deliverables = [];
  const checks = deliveryReview(doc, budget);
  const produce = {
    "Cuadro de aberturas": () => (files["aberturas.csv"] = strToU8(sources.openingCSV())),
    Cantidades: () => (files["cantidades.csv"] = strToU8(sources.quantitiesCSV())),
    Presupuesto: () => (files["presupuesto.csv"] = strToU8(sources.budgetCSV())),
    Memoria: () => (files["memoria.txt"] = strToU8(memoryText(doc, development, checks))),
    Imágenes: () => {
      const gallery = doc.collaboration70?.gallery ?? [];
      if (!gallery.length) throw new Error("La galería está vacía.");
      gallery.forEach((image, i) => (files["imagen-" + (i + 1) + ".png"] = dataUrlBytes(image.dataURL)));
    },
  };
  for (const kind of chosen) {
    try {
      if (DRAWING_KINDS.includes(kind)) files[fileOfDrawing(kind)] = strToU8(sources.sheet(kind));
      else produce[kind]();
      deliverables.push({ name: kind, status: "generated", reason: "", revision });
    } catch (err) {
      deliverables.push({ name: kind, status: "missing", reason: err?.message || String(err), revision });
    }
  }
  files["proyecto.kor"] = strToU8(JSON.stringify(doc));
  files["revision.json"] = strToU8(
    JSON.stringify({ revision: doc.collaboration70?.revision ?? 0, checks, deliverables }, null, 2),
  );
  return { zip: zipSync(files, { level: 6 }), deliverables, checks, development };
}

/** The status line after a delivery: what is still missing, if anything. */
export function deliveryMessage(deliverables) {
  const missing = deliverables.filter((d) => d.status === "missing").map((d) => d.name);
  return missing.length ? "Paquete generado. Pendientes: " + missing.join(", ") + "." : "Paquete de entrega generado.";
}
