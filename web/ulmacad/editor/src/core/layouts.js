// Paper layout records as far as the drawing document needs them: the default sheet that always
// exists, and the layout state stored beside the drawing. Painting sheets lives with the views.

export const MODEL_SPACE = "Model";
export const DEFAULT_LAYOUT_NAME = "Presentación 1";

/** The default sheet: A3 landscape, 10 mm margin, fitted view, colour, title block. */
export function createDefaultLayout(name = DEFAULT_LAYOUT_NAME) {
  return {
    name,
    paperWidth: 420,
    paperHeight: 297,
    margin: 10,
    source: "new",
    viewportFit: "all",
    plotScale: "fit",
    plotStyle: "color",
    sheetTemplate: true,
    projectName: "PROYECTO",
    sheetTitle: "PLANO GENERAL",
    sheetNumber: "01",
    revision: "00",
    hideModelText: false,
  };
}

/** Only paper layouts: records with a name other than 'Model'. */
export function paperLayouts(layouts) {
  return (Array.isArray(layouts) ? layouts : []).filter(
    (l) => l && typeof l === "object" && typeof l.name === "string" && l.name !== "" && l.name !== MODEL_SPACE,
  );
}

/** Makes sure one paper layout exists; true when it had to add the default one. */
export function ensurePaperLayout(doc) {
  doc.layouts = paperLayouts(doc.layouts);
  if (doc.layouts.length) return false;
  doc.layouts.push(createDefaultLayout());
  return true;
}

/** The active space when it names an existing layout, else model space. */
export function validActiveLayout(doc, name) {
  if (name === MODEL_SPACE) return MODEL_SPACE;
  return doc.layouts.some((l) => l.name === name) ? name : MODEL_SPACE;
}

/** The stored layout state record. */
export function layoutStateRecord(doc) {
  return {
    layouts: paperLayouts(doc.layouts),
    viewports: Array.isArray(doc.layoutViewportRecords) ? doc.layoutViewportRecords : [],
    activeLayout: doc.activeLayout || MODEL_SPACE,
    hideModelAnnotations: !!doc.hideModelAnnotations,
  };
}

/** Applies a stored layout state (already parsed) to the document; throws on a broken record. */
export function applyLayoutState(doc, state) {
  if (!state || typeof state !== "object" || Array.isArray(state)) throw new Error("registro no válido");
  if (Array.isArray(state.layouts)) doc.layouts = paperLayouts(state.layouts);
  if (Array.isArray(state.viewports)) doc.layoutViewportRecords = state.viewports;
  if (typeof state.activeLayout === "string") doc.activeLayout = validActiveLayout(doc, state.activeLayout);
  if (typeof state.hideModelAnnotations === "boolean") doc.hideModelAnnotations = state.hideModelAnnotations;
}

// ---- sheets, viewports and scales -------------------------------------------------------------
// Paper is in millimetres with its origin at the sheet's lower-left corner, y up. A viewport shows
// model space: `viewCenter` at its centre and `viewHeight` drawing units over its height.

/** Paper formats: long side × short side in millimetres. */
export const PAPER_FORMATS = Object.freeze([
  ["A4", 297, 210],
  ["A3", 420, 297],
  ["A2", 594, 420],
  ["A1", 841, 594],
  ["A0", 1189, 841],
  ["Carta", 279.4, 215.9],
  ["Oficio", 355.6, 215.9],
]);
export const PLOT_SCALES = Object.freeze([
  "fit",
  "10",
  "20",
  "25",
  "50",
  "75",
  "100",
  "200",
  "500",
  "1000",
  "2000",
  "5000",
]);

/** Millimetres of paper per drawing unit at 1:1. */
export const mmPerUnit = (units) => (units === "mm" ? 1 : units === "cm" ? 10 : 1000);

/** Sheet size with the 30 mm floor. */
export function sheetSize(layout) {
  const w = Number(layout.paperWidth);
  const h = Number(layout.paperHeight);
  return { pw: Math.max(30, Number.isFinite(w) ? w : 420), ph: Math.max(30, Number.isFinite(h) ? h : 297) };
}

/** Width and height of a format in an orientation ("Horizontal" or "Vertical"). */
export function formatSize(name, orientation) {
  const f = PAPER_FORMATS.find(([n]) => n === name);
  if (!f) return null;
  return orientation === "Vertical" ? { width: f[2], height: f[1] } : { width: f[1], height: f[2] };
}

/** The format whose sides match within 1 mm, or "Personalizado". */
export function formatOf(width, height) {
  const long = Math.max(width, height);
  const short = Math.min(width, height);
  const f = PAPER_FORMATS.find(([, l, s]) => Math.abs(l - long) <= 1 && Math.abs(s - short) <= 1);
  return f ? f[0] : "Personalizado";
}

export const PAGE_MESSAGES = Object.freeze({
  badSizes: "Revisa las medidas y los márgenes de impresión.",
  noManualView: "Primero selecciona una vista desde Modelo con el botón azul.",
  noCustom: "Primero configura las ventanas en MVIEW.",
});

/** Checks page settings; returns the updated layout record or throws with the dialog's message. */
export function applyPageSettings(layout, s) {
  const width = Number(s.paperWidth);
  const height = Number(s.paperHeight);
  const margin = Number(s.margin);
  const inRange = (v) => Number.isFinite(v) && v >= 30 && v <= 2000;
  if (
    !inRange(width) ||
    !inRange(height) ||
    !(margin >= 0 && margin <= 100) ||
    !(margin < Math.min(width, height) / 3)
  ) {
    throw new Error(PAGE_MESSAGES.badSizes);
  }
  const fit = s.viewportFit || layout.viewportFit || "all";
  if (fit === "manual" && !(s.manualView || layout.manualView)) throw new Error(PAGE_MESSAGES.noManualView);
  if (fit === "custom" && !(s.customViewports || layout.customViewports || []).length)
    throw new Error(PAGE_MESSAGES.noCustom);
  const cut = (v, n, d) =>
    String(v == null ? d : v)
      .trim()
      .slice(0, n);
  return {
    ...layout,
    paperWidth: width,
    paperHeight: height,
    margin,
    viewportFit: fit,
    plotScale: PLOT_SCALES.includes(String(s.plotScale)) ? String(s.plotScale) : layout.plotScale || "fit",
    plotStyle: ["color", "grayscale", "monochrome"].includes(s.plotStyle) ? s.plotStyle : layout.plotStyle || "color",
    sheetTemplate: s.sheetTemplate !== undefined ? !!s.sheetTemplate : layout.sheetTemplate !== false,
    projectName: cut(s.projectName ?? layout.projectName, 60, "PROYECTO"),
    sheetTitle: cut(s.sheetTitle ?? layout.sheetTitle, 60, "PLANO GENERAL"),
    sheetNumber: cut(s.sheetNumber ?? layout.sheetNumber, 15, "01"),
    revision: cut(s.revision ?? layout.revision, 12, "00"),
    hideModelText: s.hideModelText !== undefined ? !!s.hideModelText : !!layout.hideModelText,
    ...(s.manualView ? { manualView: s.manualView } : {}),
  };
}

/** Height of the title band: 12 % of the sheet height within 28..38 mm. */
export const titleBand = (ph) => Math.min(38, Math.max(28, ph * 0.12));

/** The standard sheet area {x, y, width, height} (paper mm) left by the margin and title band. */
export function standardArea(layout) {
  const { pw, ph } = sheetSize(layout);
  const m = Number.isFinite(layout.margin) ? layout.margin : 0;
  const b = layout.sheetTemplate ? titleBand(ph) : 0;
  const width = Math.max(5, pw - 2 * m);
  const height = Math.max(5, ph - 2 * m - b);
  return { x: (pw - width) / 2, y: m + b, width, height };
}

/** Free area of an imported sheet: left of the notes column that its texts mark. */
export function freeArea(layout, paperTexts = []) {
  const { pw, ph } = sheetSize(layout);
  const margin = Math.min(22, Math.max(8, Number.isFinite(layout.margin) ? layout.margin : 10));
  const notes = paperTexts.filter(
    (t) => t.a && t.a.x >= 0.58 * pw && t.a.x <= 0.96 * pw && t.a.y >= 0.12 * ph && t.a.y <= 0.89 * ph,
  );
  const divider = notes.length
    ? Math.min(0.78 * pw, Math.max(0.53 * pw, Math.min(...notes.map((t) => t.a.x)) - margin))
    : 0.69 * pw;
  const left = Math.max(margin, 0.035 * pw);
  const right = Math.max(left + 0.25 * pw, divider - 0.4 * margin);
  const bottom = Math.max(margin, 0.135 * ph);
  const top = Math.max(bottom + 0.38 * ph, 0.865 * ph);
  return { x: left, y: bottom, width: right - left, height: top - bottom };
}

const SCALE_TEXT = /(?:ESCALA|ESC\.?|SCALE)\s*(?:DE\s*)?1\s*[:/]\s*(\d+(?:[.,]\d+)?)/i;

/** Scale ratio written on the sheet ("ESCALA 1:50"), or null. */
export function writtenScale(paperTexts) {
  for (const t of paperTexts) {
    const m = SCALE_TEXT.exec(String(t.text || ""));
    if (!m) continue;
    const n = Number(m[1].replace(",", "."));
    if (n >= 1 && n <= 10000) return n;
  }
  return null;
}

/** Model extents for paper: entities other than texts (all when only texts); 10 × 10 at 0 when none. */
export function modelExtentsFor(modelEntities, boundsPoints) {
  const pts = [];
  const take = (list) => {
    for (const e of list)
      for (const p of boundsPoints(e) || []) if (Number.isFinite(p.x) && Number.isFinite(p.y)) pts.push(p);
  };
  take(modelEntities.filter((e) => e.type !== "text"));
  if (!pts.length) take(modelEntities);
  if (!pts.length) return { cx: 0, cy: 0, width: 10, height: 10, empty: true };
  const xs = pts.map((p) => p.x);
  const ys = pts.map((p) => p.y);
  const minX = Math.min(...xs), maxX = Math.max(...xs), minY = Math.min(...ys), maxY = Math.max(...ys); // prettier-ignore
  return {
    cx: (minX + maxX) / 2,
    cy: (minY + maxY) / 2,
    width: Math.max(0.001, maxX - minX),
    height: Math.max(0.001, maxY - minY),
    empty: false,
  };
}

const numericScale = (layout) => {
  const n = Number(layout.plotScale);
  return layout.plotScale !== "fit" && n > 0 ? n : null;
};

const usefulOverlap = (v, pw, ph) => {
  const ox = Math.min(v.center.x + v.width / 2, pw) - Math.max(v.center.x - v.width / 2, 0);
  const oy = Math.min(v.center.y + v.height / 2, ph) - Math.max(v.center.y - v.height / 2, 0);
  return ox > Math.min(0.15 * v.width, 0.07 * pw) && oy > Math.min(0.15 * v.height, 0.07 * ph);
};

/**
 * The viewports a sheet shows, with the markers of every estimate. `ctx`: `units`, `extents`
 * (modelExtentsFor), `records` (imported viewport records of all layouts), `paperTexts` (text
 * entities of this layout), `paperCount`, `modelCount`. Never changes the records it reads.
 */
export function effectiveViewports(layout, ctx) {
  const { pw, ph } = sheetSize(layout);
  const mpu = mmPerUnit(ctx.units);
  const ext = ctx.extents;
  const fit = layout.viewportFit || "all";
  const fitHeight = (w, h) => Math.max(1.1 * ext.height, (1.1 * ext.width * h) / w, 0.000001);
  const estimateHeight = (v) => {
    const ratio = numericScale(layout);
    const written = ratio ? null : writtenScale(ctx.paperTexts || []);
    if (ratio) return { h: (v.height * ratio) / mpu, source: "escala elegida por usuario" };
    if (written) return { h: (v.height * written) / mpu, source: "escala escrita en la lámina" };
    return {
      h: Math.max(1.1 * ext.height, (1.1 * ext.width * v.height) / v.width, 0.01),
      source: "encuadre de geometría del Modelo",
    };
  };
  if (fit === "custom" && Array.isArray(layout.customViewports) && layout.customViewports.length) {
    return layout.customViewports
      .filter((v) => v.width > 0 && v.height > 0 && v.viewHeight > 0)
      .map((v) => ({ ...v, manual: true }));
  }
  if (fit === "manual" && layout.manualView && layout.manualView.center && layout.manualView.viewHeight > 0) {
    const area = layout.sheetTemplate ? standardArea(layout) : freeArea(layout, ctx.paperTexts);
    return [{
      id: 2, status: 1, layout: layout.name,
      center: { x: area.x + area.width / 2, y: area.y + area.height / 2 }, width: area.width, height: area.height,
      viewCenter: { ...layout.manualView.center }, viewHeight: layout.manualView.viewHeight,
      manual: true, generated: true, paperRegionEstimated: true,
    }]; // prettier-ignore
  }
  if (fit !== "all") {
    const mine = (ctx.records || []).filter((v) => v.layout === layout.name && v.id !== 1);
    if (mine.length) {
      const on = mine.filter((v) => v.status !== 0);
      const chosen = (on.length ? on : mine).slice(0, 20);
      return chosen.map((r) => {
        const v = { ...r, center: { ...r.center }, viewCenter: { ...(r.viewCenter || { x: 0, y: 0 }) } };
        if (!(v.width > 0) || !(v.height > 0) || !usefulOverlap(v, pw, ph)) {
          const area = freeArea(layout, ctx.paperTexts);
          v.center = { x: area.x + area.width / 2, y: area.y + area.height / 2 };
          v.width = area.width;
          v.height = area.height;
          v.paperRegionEstimated = true;
          v.estimateSource = "región libre de anotaciones de la hoja";
        }
        if (!(v.viewHeight >= 1e-8)) {
          const est = estimateHeight(v);
          v.originalViewHeight = r.viewHeight;
          v.viewHeight = est.h;
          v.heightEstimated = true;
          v.estimated = true;
          v.estimateSource = est.source;
        }
        if (v.viewCenterKnown === false || !Number.isFinite(v.viewCenter.x) || !Number.isFinite(v.viewCenter.y)) {
          v.viewCenter = { x: ext.cx, y: ext.cy };
          v.centerEstimated = true;
          v.estimated = true;
          v.centerSource = "centro geométrico provisional (altura original conservada)";
        }
        if (r.status === 0) v.offViewportRecovered = true;
        return v;
      });
    }
    if (layout.source && layout.source !== "new") {
      if (!ctx.modelCount) return [];
      const area = freeArea(layout, ctx.paperTexts);
      const v = { id: 2, status: 1, layout: layout.name, center: { x: area.x + area.width / 2, y: area.y + area.height / 2 }, width: area.width, height: area.height, viewCenter: { x: ext.cx, y: ext.cy } }; // prettier-ignore
      const est = estimateHeight(v);
      return [{ ...v, viewHeight: est.h, viewportMissing: true, estimated: true, heightEstimated: true, estimateSource: est.source, paperRegionEstimated: true }]; // prettier-ignore
    }
  }
  const area = standardArea(layout);
  const ratio = numericScale(layout);
  return [{
    id: 2, status: 1, layout: layout.name, generated: true,
    center: { x: area.x + area.width / 2, y: area.y + area.height / 2 }, width: area.width, height: area.height,
    viewCenter: { x: ext.cx, y: ext.cy },
    viewHeight: ratio ? (area.height * ratio) / mpu : fitHeight(area.width, area.height),
  }]; // prettier-ignore
}

/** Scale name of the title block: VARIAS, 1:n of the one viewport, the plot scale, or AJUSTAR. */
export function scaleName(layout, viewports, units) {
  if (viewports.length > 1) return "VARIAS";
  if (viewports.length === 1) {
    const v = viewports[0];
    return `1:${Math.round(((v.viewHeight * mmPerUnit(units)) / v.height) * 100) / 100}`;
  }
  return numericScale(layout) ? `1:${layout.plotScale}` : "AJUSTAR";
}

/** The provisional-view notice of a sheet ("" when there is nothing to say). */
export function provisionalNotice(layout, viewports, ctx) {
  const imported = layout.source && layout.source !== "new";
  const records = (ctx.records || []).filter((v) => v.layout === layout.name);
  const parts = [];
  if (imported && !viewports.length && layout.viewportFit !== "all") {
    parts.push(
      records.length
        ? "La ventana gráfica no incluye datos suficientes para dibujar el Modelo."
        : "El archivo no proporcionó un VIEWPORT utilizable para esta hoja. Revisa ⚙ Hoja o el informe de importación.",
    );
  }
  const h = viewports.find((v) => v.heightEstimated);
  if (h)
    parts.push(
      `VISTA PROVISIONAL: faltaba la altura del VIEWPORT; se utilizó ${h.estimateSource}. La escala original no está verificada.`,
    );
  if (viewports.some((v) => v.centerEstimated)) {
    parts.push(
      "CENTRO PROVISIONAL: el conversor no preservó la ubicación de la vista; se usó el centro geométrico del Modelo sin modificar la geometría.",
    );
  }
  if (viewports.some((v) => v.manual && v.generated)) {
    parts.push(
      "VISTA CONFIGURADA POR USUARIO: se utilizó el encuadre tomado del Modelo. Esta configuración es independiente del VIEWPORT original.",
    );
  }
  if (viewports.some((v) => v.paperRegionEstimated && !v.manual && !v.viewportMissing)) {
    parts.push(
      "VENTANA RECUPERADA: el DWG convertido no conservó la posición o tamaño de la ventana gráfica. Se colocó una vista provisional en el área libre de la lámina, sin cambiar el original.",
    );
  }
  if (viewports.some((v) => v.viewportMissing))
    parts.push("La conversión no entregó ninguna ventana gráfica; esta vista no representa un VIEWPORT original.");
  if (viewports.some((v) => v.offViewportRecovered))
    parts.push("Un VIEWPORT figura desactivado en los datos importados. Se muestra provisionalmente para revisión.");
  if (imported && !ctx.paperCount)
    parts.push("No se recuperaron entidades propias del espacio Papel para esta presentación.");
  if (imported && records.length && !ctx.modelCount)
    parts.push("No se recuperó la geometría de Modelo necesaria para las ventanas gráficas.");
  if (!parts.length) return "";
  return `${layout.name}: ${parts.join(" ")} · Papel: ${ctx.paperCount} entidades; VIEWPORT: ${records.length}`;
}

/** `LAYOUT`/`LAYOUTNEW`: the first paper layout, created when none exists; returns its name. */
export function firstPaperLayout(doc) {
  ensurePaperLayout(doc);
  return doc.layouts[0].name;
}

// ---- viewport manager -------------------------------------------------------------------------

export const VIEWPORT_MESSAGES = Object.freeze({
  badFields: "Comprueba escala, centros y tamaños de ventana.",
  offSheet: "Una ventana está fuera de la hoja. Ajusta su centro o sus dimensiones.",
  reset: "Ventanas originales restablecidas",
});

/** The scale denominator a viewport shows (at least 1, rounded to 0.001). */
export function viewportScale(v, units) {
  return Math.max(1, Math.round(((v.viewHeight * mmPerUnit(units)) / v.height) * 1000) / 1000);
}

/** A viewport from the manager's fields; throws with the manager's message when a field is unusable. */
export function viewportFromFields(base, f, units) {
  const n = (v) => Number(v);
  const vals = [f.scale, f.centerX, f.centerY, f.paperX, f.paperY, f.width, f.height].map(n);
  const [scale, cx, cy, px, py, width, height] = vals;
  if (!vals.every(Number.isFinite) || scale < 1 || scale > 1000000 || width < 5 || height < 5) {
    throw new Error(VIEWPORT_MESSAGES.badFields);
  }
  return {
    ...base,
    center: { x: px, y: py },
    width,
    height,
    viewCenter: { x: cx, y: cy },
    viewCenterKnown: true,
    viewHeight: (height * scale) / mmPerUnit(units),
    status: 1,
    manual: true,
  };
}

/** "Dividir en dos ventanas": two halves 5 mm apart showing the same view (ids kept and 3). */
export function splitViewport(v) {
  const width = Math.max(5, (v.width - 5) / 2);
  const offset = (width + 5) / 2;
  const ratio = v.viewHeight / v.height;
  const part = (dx, id) => ({
    ...v,
    id,
    width,
    center: { x: v.center.x + dx, y: v.center.y },
    viewHeight: ratio * v.height,
  });
  return [part(-offset, v.id), part(offset, 3)];
}

/** The sheet with the manager's viewports as its custom viewports; throws when one is off the sheet. */
export function applyCustomViewports(layout, list) {
  const { pw, ph } = sheetSize(layout);
  if (!list.every((v) => usefulOverlap(v, pw, ph))) throw new Error(VIEWPORT_MESSAGES.offSheet);
  return { ...layout, customViewports: list.map((v) => ({ ...v, layout: layout.name })), viewportFit: "custom" };
}

/** "Restablecer ventanas originales": back to `all` for new sheets, `imported` otherwise. */
export function resetViewports(layout) {
  const out = { ...layout, viewportFit: !layout.source || layout.source === "new" ? "all" : "imported" };
  delete out.customViewports;
  return out;
}
