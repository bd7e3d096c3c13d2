// The drawing → ASCII DXF of release AC1021: a header with the version and units, the line-type,
// layer and text-style tables and one entities section. Groups are written as their pieces,
// dimensions and leaders as lines and texts; the confirmation counts say what that costs.
import { cadUnit, formatCadLength } from "../../../../common/cad-units.js";
import { DEFAULT_LAYERS } from "../core/layer-state.js";
import { circleThrough } from "../core/plane-geometry.js";
import { dimensionLine, rectCorners } from "../core/entity-geometry.js";
import { MODEL_SPACE, paperLayouts } from "../core/layouts.js";
import { COMMON as C, INSUNITS } from "./dxf-codes.js";
import { hexTrueColor, opacityTo440 } from "./dxf-colors.js";

const KINDS = new Set([
  "point", "line", "leader", "poly", "polygon", "rect", "hatch", "circle", "arc", "ellipse", "text", "dim", "dimaligned",
]); // prettier-ignore
const GENERAL = "General";
const DEFAULT_COLORS = new Map(DEFAULT_LAYERS);
const BAD_NAME_CHARS = /[\u0000-\u001f\u007f<>/\\":;?*|=]/g; // eslint-disable-line no-control-regex

export const WRITER_MESSAGES = Object.freeze({
  declined: "No fue posible crear un archivo DXF válido.",
});

/** A layer or style name with the characters DXF forbids replaced by "_". */
export function cleanDxfName(name, fallback) {
  const s = String(name == null ? "" : name)
    .replace(BAD_NAME_CHARS, "_")
    .slice(0, 255);
  return s === "" ? fallback : s;
}

const layerOf = (e) => (typeof e.layer === "string" && e.layer !== "" ? e.layer : GENERAL);

/** Shortest decimal text that reads back to the same double; -0 as 0. */
export function dxfNumber(n) {
  const v = Number(n);
  if (!Number.isFinite(v)) return "0";
  return Object.is(v, -0) ? "0" : String(v);
}

const isPt = (p) => p && Number.isFinite(p.x) && Number.isFinite(p.y);
const arcIsCurved = (e) => {
  if (!Array.isArray(e.pts) || e.pts.length < 3 || !e.pts.every(isPt)) return false;
  const [a, b, c] = e.pts;
  return Math.abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) >= 1e-9;
};
const ellipseWritable = (e) => isPt(e.a) && isPt(e.b) && e.a.x !== e.b.x && e.a.y !== e.b.y;

/** Counts of what writing DXF simplifies or loses. */
export function dxfExportCounts(doc) {
  const counts = { simplified: 0, omitted: 0, renamedLayers: 0, groups: 0, sheets: 0 };
  const groups = new Set();
  for (const e of doc.objects) {
    if (!KINDS.has(e.type)) counts.omitted++;
    else if (e.type === "dim" || e.type === "dimaligned" || e.type === "leader") counts.simplified++;
    else if (e.type === "hatch") {
      const opacity = e.hatchOpacity === undefined ? 0.18 : e.hatchOpacity;
      if ((e.hatchPattern || "ANSI31") !== "SOLID" || opacity !== 1) counts.simplified++;
    } else if (e.type === "polygon" && e.hatchPattern && e.hatchPattern !== "SOLID") counts.simplified++;
    else if (e.type === "arc" && !arcIsCurved(e)) counts.simplified++;
    else if (e.type === "ellipse" && !ellipseWritable(e)) counts.omitted++;
    if (cleanDxfName(layerOf(e), GENERAL) !== layerOf(e)) counts.renamedLayers++;
    if (typeof e.groupId === "string" && e.groupId) groups.add(e.groupId);
  }
  counts.groups = groups.size;
  counts.sheets = paperLayouts(doc.layouts).length + (doc.layoutViewportRecords || []).length;
  return counts;
}

/** The confirmation asked before writing, or null when nothing is lost. */
export function dxfConfirmMessage(c) {
  if (!(c.simplified || c.omitted || c.renamedLayers || c.groups || c.sheets)) return null;
  const sheets = c.sheets
    ? `Hay ${c.sheets} hoja(s) cuya configuración de impresión o ventanas gráficas no se guardarán íntegramente en DXF; se conservarán las etiquetas de espacio de las entidades. `
    : "";
  return (
    `Este DXF aún no conserva todos los elementos con fidelidad: ${c.simplified} simplificados, ${c.omitted} omitidos, ` +
    `${c.renamedLayers} capas renombradas, ${c.groups} bloques desagrupados. ${sheets}` +
    "Descarga también una copia de respaldo UlmaCAD para conservar tus layouts. ¿Exportar?"
  );
}

/** Pair writer: group code, value, each on its own CR LF line. */
function pairWriter() {
  const parts = [];
  const w = (code, value) => {
    parts.push(String(code), typeof value === "number" ? dxfNumber(value) : String(value));
  };
  w.text = () => parts.join("\r\n") + "\r\n";
  return w;
}

const deg = (a) => {
  let d = (Math.atan2(a.y, a.x) * 180) / Math.PI;
  if (d < 0) d += 360;
  return d;
};

/** Start and end angles (degrees) of the arc through three points, counter-clockwise. */
export function arcAngles(p0, p1, p2) {
  const c = circleThrough(p0, p1, p2);
  if (!c) return null;
  const ang = (p) => deg({ x: p.x - c.cx, y: p.y - c.cy });
  const a = ang(p0);
  const b = ang(p1);
  const z = ang(p2);
  const sweep = (z - a + 360) % 360;
  const toB = (b - a + 360) % 360;
  return toB <= sweep ? { c, start: a, end: z } : { c, start: z, end: a };
}

/**
 * Writes the DXF text. `opts`: `units`, `layerColors` (name → colour), `zoom` (pixels per
 * unit, for texts measured in screen pixels).
 */
export function writeDxf(doc, opts = {}) {
  const units = cadUnit(doc.units).label;
  const zoom = opts.zoom > 0 ? opts.zoom : 35;
  const layerColors = opts.layerColors || {};
  const colorOf = (e) => {
    const c =
      e.color ||
      layerColors[layerOf(e)] ||
      DEFAULT_COLORS.get(layerOf(e)) ||
      layerColors[GENERAL] ||
      DEFAULT_COLORS.get(GENERAL);
    return hexTrueColor(c);
  };
  const w = pairWriter();
  w(0, "SECTION"), w(2, "HEADER"), w(9, "$ACADVER"), w(1, "AC1021"), w(9, "$INSUNITS"), w(70, INSUNITS[units] || 6), w(0, "ENDSEC"); // prettier-ignore

  // tables
  const layers = ["0"];
  const seenLayers = new Set(layers);
  const styles = [];
  const styleValues = new Map();
  for (const e of doc.objects) {
    const l = cleanDxfName(layerOf(e), GENERAL);
    if (!seenLayers.has(l)) seenLayers.add(l), layers.push(l); // prettier-ignore
    if (e.type === "text" || e.type === "dim" || e.type === "dimaligned" || (e.type === "leader" && e.text)) {
      const s = cleanDxfName(e.type === "text" ? e.textStyleName || "STANDARD" : "STANDARD", "STANDARD");
      if (!styleValues.has(s)) {
        styles.push(s);
        styleValues.set(s, e.type === "text" ? e : {});
      }
    }
  }
  if (!styleValues.has("STANDARD")) styles.push("STANDARD"), styleValues.set("STANDARD", {}); // prettier-ignore
  w(0, "SECTION"), w(2, "TABLES"); // prettier-ignore
  w(0, "TABLE"), w(2, "LTYPE"), w(5, "ABCD"), w(100, "AcDbSymbolTable"), w(70, 2); // prettier-ignore
  const ltype = (name, desc, dashes) => {
    w(0, "LTYPE"), w(100, "AcDbSymbolTableRecord"), w(100, "AcDbLinetypeTableRecord"), w(2, name), w(70, 0); // prettier-ignore
    w(3, desc), w(72, 65), w(73, dashes.length), w(40, dashes.reduce((s, d) => s + Math.abs(d), 0)); // prettier-ignore
    for (const d of dashes) w(49, d), w(74, 0); // prettier-ignore
  };
  ltype("CONTINUOUS", "Solid line", []);
  ltype("DASHED", "Dashed", [0.5, -0.25]);
  w(0, "ENDTAB");
  w(0, "TABLE"), w(2, "LAYER"), w(5, "ABCE"), w(100, "AcDbSymbolTable"), w(70, layers.length); // prettier-ignore
  for (const l of layers) {
    w(0, "LAYER"), w(100, "AcDbSymbolTableRecord"), w(100, "AcDbLayerTableRecord"), w(2, l), w(70, 0), w(62, 7), w(6, "CONTINUOUS"); // prettier-ignore
  }
  w(0, "ENDTAB");
  w(0, "TABLE"), w(2, "STYLE"), w(5, "ABCF"), w(100, "AcDbSymbolTable"), w(70, styles.length); // prettier-ignore
  for (const s of styles) {
    const t = styleValues.get(s);
    const flags = t.textStyleGenerationFlags !== undefined ? t.textStyleGenerationFlags : t.textGenerationFlags || 0;
    w(0, "STYLE"), w(100, "AcDbSymbolTableRecord"), w(100, "AcDbTextStyleTableRecord"), w(2, s), w(70, 0); // prettier-ignore
    w(40, t.textStyleFixedHeight || 0), w(41, t.textStyleWidthFactor || 1), w(50, t.textStyleObliqueAngle || 0); // prettier-ignore
    w(71, flags), w(42, t.textHeightWorld || 0.2), w(3, t.textFontFile || "txt.shx"), w(4, t.textBigFontFile || ""); // prettier-ignore
  }
  w(0, "ENDTAB"), w(0, "ENDSEC"); // prettier-ignore

  // entities
  w(0, "SECTION"), w(2, "ENTITIES"); // prettier-ignore
  const head = (type, e) => {
    const paper = typeof e.cadLayout === "string" && e.cadLayout !== "" && e.cadLayout !== MODEL_SPACE;
    w(0, type), w(100, "AcDbEntity"), w(C.layer, cleanDxfName(layerOf(e), GENERAL)), w(C.paperSpace, paper ? 1 : 0); // prettier-ignore
    w(C.layout, paper ? e.cadLayout : "Model");
    w(C.lineweight, Math.round((Number.isFinite(e.lineweight) ? e.lineweight : 0.25) * 100));
    w(C.linetype, String(e.linetype || "").toUpperCase() === "DASHED" ? "DASHED" : "CONTINUOUS");
    w(C.trueColor, colorOf(e));
    const raw = e.cadOpacity !== undefined ? e.cadOpacity : e.hatchOpacity !== undefined ? e.hatchOpacity : 1;
    const opacity = Math.min(1, Math.max(0, Number.isFinite(raw) ? raw : 1));
    if (opacity < 0.999999) w(C.transparency, opacityTo440(opacity));
  };
  const xyz = (n, p, z = 0) => {
    w(10 + n, p.x), w(20 + n, p.y), w(30 + n, z); // prettier-ignore
  };
  const line = (e, a, b) => {
    head("LINE", e), w(100, "AcDbLine"), xyz(0, a), xyz(1, b); // prettier-ignore
  };
  const pixelHeight = (px) => px / zoom;
  const text = (e, t) => {
    const value = String(t.text == null ? "" : t.text);
    const style = cleanDxfName(t.textStyleName || "STANDARD", "STANDARD");
    const height = t.height;
    const raw = typeof t.mtextRaw === "string" && t.mtextRaw !== "" && value === t.mtextPlain;
    if (raw || t.isMText || value.includes("\n") || t.mtextWidthWorld > 0) {
      head("MTEXT", e), w(100, "AcDbMText"), xyz(0, t.a), w(40, raw ? t.textHeightWorld || 0.4 : height); // prettier-ignore
      w(41, t.mtextWidthWorld > 0 ? t.mtextWidthWorld : 0), w(44, t.mtextLineSpacingFactor || 1), w(71, t.mtextAttachment || 1); // prettier-ignore
      w(50, t.textRotation || 0), w(7, style); // prettier-ignore
      w(1, raw ? t.mtextRaw : value.replace(/\r/g, "").split("\n").join("\\P"));
      return;
    }
    head("TEXT", e), w(100, "AcDbText"), xyz(0, t.a), w(40, height), w(41, t.textWidthFactor || 1); // prettier-ignore
    w(50, t.textRotation || 0), w(51, t.textObliqueAngle || 0), w(7, style), w(71, t.textGenerationFlags || 0); // prettier-ignore
    w(72, t.textHorizontalAlignment || 0), w(73, t.textVerticalAlignment || 0), w(1, value); // prettier-ignore
    if (isPt(t.textAlignmentPoint)) xyz(1, t.textAlignmentPoint);
  };
  const hatch = (e, loops, solid) => {
    head("HATCH", e), w(100, "AcDbHatch"), w(10, 0), w(20, 0), w(30, 0), w(210, 0), w(220, 0), w(230, 1); // prettier-ignore
    w(2, solid ? "SOLID" : e.hatchPattern || "ANSI31"), w(70, solid ? 1 : 0), w(71, 0), w(91, loops.length); // prettier-ignore
    for (const loop of loops) {
      w(92, 3), w(72, 0), w(73, 1), w(93, loop.length); // prettier-ignore
      for (const p of loop) w(10, p.x), w(20, p.y); // prettier-ignore
      w(97, 0);
    }
    w(75, 1), w(76, 1); // prettier-ignore
    if (!solid) {
      const angle = Number.isFinite(e.hatchAngle) ? e.hatchAngle : 45;
      const spacing = Math.max(0.0001, e.hatchSpacingWorld > 0 ? e.hatchSpacingWorld : 0.2);
      const o = e.hatchOrigin && isPt(e.hatchOrigin) ? e.hatchOrigin : { x: 0, y: 0 };
      const r = (angle * Math.PI) / 180;
      // the offset between lines is perpendicular to them, so the spacing is the true distance
      w(52, angle), w(41, 1), w(77, 0), w(78, 1), w(53, angle), w(43, o.x), w(44, o.y); // prettier-ignore
      w(45, -Math.sin(r) * spacing), w(46, Math.cos(r) * spacing), w(79, 0); // prettier-ignore
    }
    w(98, 0);
  };
  const lwpoly = (e, pts, closed) => {
    head("LWPOLYLINE", e), w(100, "AcDbPolyline"), w(90, pts.length), w(70, closed ? 1 : 0); // prettier-ignore
    if (Number.isFinite(e.elevation)) w(38, e.elevation);
    for (const p of pts) w(10, p.x), w(20, p.y); // prettier-ignore
  };
  const unitLabel = units;
  for (const e of doc.objects) {
    const t = e.type;
    if ((t === "dim" || t === "dimaligned") && isPt(e.a) && isPt(e.b) && (e.a.x !== e.b.x || e.a.y !== e.b.y)) {
      const d = dimensionLine(e);
      line(e, e.a, d.a);
      line(e, e.b, d.b);
      line(e, d.a, d.b);
      const len = Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y);
      const mid = { x: (d.a.x + d.b.x) / 2, y: (d.a.y + d.b.y) / 2 };
      text(e, { a: mid, text: formatCadLength(len, unitLabel), height: pixelHeight(12) });
    } else if ((t === "line" || t === "leader") && isPt(e.a) && isPt(e.b)) {
      line(e, e.a, e.b);
      if (t === "leader" && e.text) text(e, { a: e.b, text: e.text, height: pixelHeight(12) });
    } else if (t === "point" && isPt(e.a)) {
      head("POINT", e), w(100, "AcDbPoint"), xyz(0, e.a, Number.isFinite(e.z) ? e.z : 0); // prettier-ignore
    } else if (t === "text" && isPt(e.a)) {
      const height = e.textHeightWorld > 0 ? e.textHeightWorld : pixelHeight(e.textHeight > 0 ? e.textHeight : 14);
      text(e, { ...e, height });
    } else if (t === "circle" && isPt(e.a) && isPt(e.b)) {
      head("CIRCLE", e), w(100, "AcDbCircle"), xyz(0, e.a), w(40, Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y)); // prettier-ignore
    } else if (t === "arc" && arcIsCurved(e)) {
      const { c, start, end } = arcAngles(...e.pts);
      head("ARC", e), w(100, "AcDbCircle"), xyz(0, { x: c.cx, y: c.cy }), w(40, c.r); // prettier-ignore
      w(100, "AcDbArc"), w(50, start), w(51, end); // prettier-ignore
    } else if (t === "ellipse" && ellipseWritable(e)) {
      const rx = Math.abs(e.b.x - e.a.x);
      const ry = Math.abs(e.b.y - e.a.y);
      head("ELLIPSE", e), w(100, "AcDbEllipse"), xyz(0, e.a); // prettier-ignore
      if (rx >= ry) xyz(1, { x: rx, y: 0 });
      else xyz(1, { x: 0, y: ry });
      w(40, Math.min(rx, ry) / Math.max(rx, ry)), w(41, 0), w(42, Math.PI * 2); // prettier-ignore
    } else if (e.civilTin && Array.isArray(e.pts) && e.pts.length >= 3 && e.pts.every(isPt)) {
      const c = e.pts.slice(0, 4);
      while (c.length < 4) c.push(c[c.length - 1]);
      head("3DFACE", e), w(100, "AcDbFace"); // prettier-ignore
      c.forEach((p, i) => xyz(i, p, Number.isFinite(p.z) ? p.z : 0));
      w(70, 0);
    } else if (t === "polygon" && (e.solidFill || e.hatchPattern) && Array.isArray(e.pts) && e.pts.length >= 3) {
      const loops =
        Array.isArray(e.hatchLoops) && e.hatchLoops.length ? e.hatchLoops.filter((l) => l.length >= 3) : [e.pts];
      hatch(e, loops, !!e.solidFill || e.hatchPattern === "SOLID");
    } else if (t === "hatch" && isPt(e.a) && isPt(e.b) && e.hatchPattern === "SOLID" && e.hatchOpacity === 1) {
      hatch(e, [rectCorners(e.a, e.b)], true);
    } else if ((t === "rect" || t === "hatch") && isPt(e.a) && isPt(e.b)) {
      lwpoly(e, rectCorners(e.a, e.b), true);
    } else if (Array.isArray(e.pts) && e.pts.length >= 2 && e.pts.every(isPt)) {
      lwpoly(e, e.pts, t === "polygon");
    }
  }
  w(0, "ENDSEC"), w(0, "EOF"); // prettier-ignore
  return w.text();
}
