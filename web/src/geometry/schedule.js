// The door and window schedule of a project and its CSV export.
import { toCsv, safeDownloadName } from "../../common/csv.js";

function layerVisibility(doc) {
  const hidden = new Set((doc.layers || []).filter((l) => l.visible === false).map((l) => l.id));
  return (object) => object.visible !== false && !hidden.has(object.layer);
}

/**
 * One row per opening of every visible top-level wall on a visible layer, in document order.
 * Sizes are as built: the wall's scale applied.
 * @returns {{kind: string, wall: string, level: string, code: string, id: string, width: number, height: number, sill: number}[]}
 */
export function openingSchedule(doc) {
  const shown = layerVisibility(doc);
  const rows = [];
  for (const wall of doc.objects || []) {
    if (wall.type !== "wall" || !shown(wall)) continue;
    const [sx, , sz] = (wall.scale || [1, 1, 1]).map(Math.abs);
    for (const o of wall.params.openings || []) {
      rows.push({
        kind: o.kind === "door" ? "Puerta" : "Ventana",
        wall: wall.name,
        level: wall.bim?.level || "Sin nivel",
        code: wall.bim?.code || "",
        id: o.id,
        width: o.width * sx,
        height: o.height * sz,
        sill: o.sill * sz,
      });
    }
  }
  return rows;
}

export const SCHEDULE_HEADER = Object.freeze([
  "Tipo",
  "Nivel",
  "Muro",
  "Código muro",
  "ID abertura",
  "Ancho m",
  "Alto m",
  "Antepecho m",
]);

/** The schedule as CSV text (byte-order mark, ";" separators, CR LF); refused when empty. */
export function openingScheduleCsv(rows) {
  if (!rows.length) throw new Error("No hay aberturas para exportar.");
  const lines = rows.map((r) => [
    r.kind,
    r.level,
    r.wall,
    r.code,
    r.id,
    r.width.toFixed(3),
    r.height.toFixed(3),
    r.sill.toFixed(3),
  ]);
  return toCsv([SCHEDULE_HEADER, ...lines]);
}

/** Download name of the schedule: the project name made safe for file systems, then ".aberturas.csv". */
export function openingScheduleFileName(projectName) {
  return safeDownloadName(projectName, "aberturas.csv");
}
