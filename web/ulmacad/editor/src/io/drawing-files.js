// Drawing files in and out, without the page: file names, the project file, reading an opened
// file into a replacement payload, and the import report.
import { isCadUnit, unitFactor } from "../../../../common/cad-units.js";
import { decodeDxfFileBytes } from "./dxf-decode.js";
import { READER_MESSAGES, parseDxfEntities } from "./dxf-reader.js";

export const FILE_MESSAGES = Object.freeze({
  badName: "Escribe un nombre válido (máximo 150 caracteres).",
  unknownFormat: (f) => `Formato desconocido: ${f}`,
  unsupported: "Formato no compatible. Usa JSON, DXF o DWG.",
  badJson: "El JSON no contiene entidades válidas",
  noEntities: READER_MESSAGES.noEntities,
  dwgOpenUnavailable: "La lectura de DWG todavía no está disponible en esta versión. Abre el dibujo como DXF.",
  tooLarge: "El archivo supera 40 MiB y no se puede abrir.",
  farCoordinates: (i) =>
    `La entidad ${i + 1} del archivo tiene coordenadas fuera de rango (más de 1000000 m); no se abrió.`,
});

export const FILE_TYPES = Object.freeze({
  dwg: "application/acad",
  dxf: "application/dxf",
  json: "application/json",
});
export const MAX_FILE_BYTES = 40 * 1048576;
const DEFAULT_NAME = "UlmaCAD-Proyecto";

/** `safeDrawingFilename(name, format)`: the cleaned name plus "." + format; throws when unusable. */
export function safeDrawingFilename(name, format) {
  if (!Object.hasOwn(FILE_TYPES, format)) throw new Error(FILE_MESSAGES.unknownFormat(format));
  let s = String(name == null || String(name).trim() === "" ? DEFAULT_NAME : name).trim();
  s = s.replace(/[\\/:*?"<>|\u0000-\u001f\u007f]/g, "_"); // eslint-disable-line no-control-regex
  s = s.replace(/\.(dwg|dxf|json)$/i, "");
  s = s.replace(/[.\s]+$/, "");
  if (s === "" || s.length > 150) throw new Error(FILE_MESSAGES.badName);
  return `${s}.${format}`;
}

/** The project file text (version 3, two-space indentation). */
export function projectFileText(doc, geolocation = null) {
  return JSON.stringify(
    {
      version: 3,
      shapes: doc.objects,
      units: doc.units,
      layouts: doc.layouts,
      viewports: doc.layoutViewportRecords || [],
      geolocation: geolocation === undefined ? null : geolocation,
    },
    null,
    2,
  );
}

/** True when a point of the record is a number beyond `limit` (drawing units) in either axis. */
function farPoint(e, limit) {
  const far = (p) => p && typeof p === "object" && (Math.abs(p.x) > limit || Math.abs(p.y) > limit);
  if (far(e.a) || far(e.b)) return true;
  if (Array.isArray(e.pts) && e.pts.some(far)) return true;
  return Array.isArray(e.hatchLoops) && e.hatchLoops.some((l) => Array.isArray(l) && l.some(far));
}

const isEntity = (e) => e && typeof e === "object" && !Array.isArray(e) && typeof e.type === "string";

/** A project file or bare entity array → payload. Opening applies the file's units. */
export function readProjectFile(text) {
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    throw new Error(FILE_MESSAGES.badJson);
  }
  const shapes = Array.isArray(value) ? value : value && Array.isArray(value.shapes) ? value.shapes : null;
  if (!shapes) throw new Error(FILE_MESSAGES.badJson);
  const entities = shapes.filter(isEntity);
  if (shapes.length && !entities.length) throw new Error(FILE_MESSAGES.badJson);
  const rec = Array.isArray(value) ? {} : value;
  const limit = 1000000 * unitFactor(isCadUnit(rec.units) ? rec.units : "mm");
  entities.forEach((e, i) => {
    if (farPoint(e, limit)) throw new Error(FILE_MESSAGES.farCoordinates(i));
  });
  return {
    entities,
    units: isCadUnit(rec.units) ? rec.units : undefined,
    layouts: Array.isArray(rec.layouts) ? rec.layouts : undefined,
    viewports: Array.isArray(rec.viewports) ? rec.viewports : undefined,
    geolocation: rec.geolocation,
    warnings: [],
    notes: [],
    result: null,
  };
}

/** Bytes of an opened file → payload {entities, units, layouts, viewports, warnings, notes, result}. */
export function readDrawingFile(name, bytes) {
  const ext = String(name).toLowerCase().split(".").pop();
  if (bytes.length > MAX_FILE_BYTES) throw new Error(FILE_MESSAGES.tooLarge);
  let payload;
  if (ext === "json") payload = readProjectFile(new TextDecoder("utf-8").decode(bytes));
  else if (ext === "dxf") {
    const r = parseDxfEntities(decodeDxfFileBytes(bytes));
    payload = {
      entities: r.entities,
      units: r.drawingUnits,
      layouts: r.layoutDefinitions,
      viewports: r.layoutViewports,
      activeLayout: r.activeCadLayout,
      warnings: r.importWarnings,
      notes: r.importNotes,
      result: r,
    };
  } else if (ext === "dwg") throw new Error(FILE_MESSAGES.dwgOpenUnavailable);
  else throw new Error(FILE_MESSAGES.unsupported);
  if (!payload.entities.length) throw new Error(FILE_MESSAGES.noEntities);
  return payload;
}

/** The question asked when an opened file loses something. */
export function importConfirmMessage(warnings) {
  return (
    "El archivo contiene elementos que pueden perderse o simplificarse:\n" +
    warnings.join("\n") +
    "\n\n¿Abrir de todos modos? Conserva el archivo original."
  );
}

/** The import report, one line per item. */
export function buildImportReport(name, payload, dwgRecovery = null) {
  const r = payload.result || {};
  const entities = payload.entities;
  const model = entities.filter((e) => !e.cadLayout || e.cadLayout === "Model");
  const layouts = (payload.layouts || []).map(
    (l) => `${l.name} (${entities.filter((e) => e.cadLayout === l.name).length} entidades)`,
  );
  const viewports = payload.viewports || [];
  const diagnostics = Object.entries(r.importDiagnostics || {})
    .sort((a, b) => b[1] - a[1])
    .map(([t, c]) => `${c} ${t}`);
  const lines = [
    "UlmaCAD · Informe de importación",
    `Archivo: ${name}`,
    `Entidades editables: ${entities.length}`,
    `Modelo: ${model.length} entidades`,
    `Etiquetas de texto en Modelo: ${model.filter((e) => e.type === "text").length}`,
    `Anotaciones MULTILEADER recuperadas: ${entities.filter((e) => e.cadSourceEntity === "MLEADER").length}`,
    `Presentaciones: ${layouts.join(", ")}`,
    `Ventanas gráficas importadas: ${viewports.length}`,
    `Detalle de recuperación DWG: ${dwgRecovery || "No se necesitó recuperación parcial"}`,
    `Parámetros VIEWPORT: ${viewports
      .map(
        (v) => `${v.layout} #${v.id} (ancho ${v.width}, alto ${v.height}, vista ${v.viewHeight}, activo ${v.status})`,
      )
      .join(" | ")}`,
    `Contenido de bloques Papel recuperado: ${r.paperBlockRecovery ? r.paperBlockRecovery.recovered : 0} entidades`,
    `Pestaña original DWG: ${r.activeCadLayout || "Model"}`,
    "Pérdidas o incompatibilidades:",
    ...(payload.warnings.length ? payload.warnings : ["Ninguna detectada"]),
    "Ajustes visuales:",
    ...(payload.notes.length ? payload.notes : ["Ninguno"]),
    "Causas dentro de bloques, cotas y sombreados (sin coordenadas):",
    ...diagnostics,
  ];
  return lines.join("\n");
}
