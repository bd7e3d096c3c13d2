// Painting one paper sheet: the white sheet, its viewports onto model space, its own paper-space
// entities (1 drawing unit = 1 mm), the frame and title block, and on screen the guides, caption
// and provisional-view notice. The same painter serves the screen and printing.
import {
  MODEL_SPACE,
  effectiveViewports,
  mmPerUnit,
  modelExtentsFor,
  provisionalNotice,
  scaleName,
  sheetSize,
} from "../core/layouts.js";
import { entityLayer } from "../core/layer-state.js";
import { boundsPoints, getDefaultTextMeasure } from "./bounds.js";
import { createRenderContext, paintEntity } from "./paint.js";

const LINE = "#1e293b";
const INK = "#15243a";

const spaceOf = (e) => (typeof e.cadLayout === "string" && e.cadLayout !== "" ? e.cadLayout : MODEL_SPACE);

/** What a sheet shows: its viewports, notice, scale name and the entity lists it paints. */
export function sheetContents(doc, layout, { hiddenLayers = new Set(), measure = getDefaultTextMeasure() } = {}) {
  const model = [];
  const paper = [];
  for (const e of doc.objects) {
    if (!e) continue;
    const space = spaceOf(e);
    if (space === MODEL_SPACE) model.push(e);
    else if (space === layout.name) paper.push(e);
  }
  const visible = (e) => !hiddenLayers.has(entityLayer(e));
  const ctx = {
    units: doc.units,
    extents: modelExtentsFor(model.filter(visible), (e) => boundsPoints(e, { measure, zoom: 1 })),
    records: doc.layoutViewportRecords || [],
    paperTexts: paper.filter((e) => e.type === "text"),
    paperCount: paper.length,
    modelCount: model.length,
  };
  const viewports = effectiveViewports(layout, ctx);
  return {
    viewports,
    model: model.filter(visible),
    paper: paper.filter(visible),
    notice: provisionalNotice(layout, viewports, ctx),
    scale: scaleName(layout, viewports, doc.units),
  };
}

/** Sheet placement in a target of w × h CSS pixels: scale s (px per mm) and origin. */
export function sheetPlacement(layout, w, h, printing) {
  const { pw, ph } = sheetSize(layout);
  const pad = printing ? 0 : Math.min(50, Math.max(22, 0.06 * w));
  const s = Math.max(0.00001, Math.min((w - 2 * pad) / pw, (h - 2 * pad) / ph));
  const x0 = (w - pw * s) / 2;
  const y0 = (h - ph * s) / 2;
  return { pw, ph, s, x0, y0, toPx: (x, y) => ({ x: x0 + x * s, y: y0 + (ph - y) * s }) };
}

function paintTitleBlock(ctx, layout, place, scale) {
  const { pw, ph, s, toPx } = place;
  const m = Math.min(12, Math.max(5, Number.isFinite(layout.margin) ? layout.margin : 10));
  const band = Math.min(38, Math.max(28, ph * 0.12));
  const bw = Math.min(185, Math.max(75, pw - 2 * m));
  const x = pw - m - bw;
  const y = m;
  const top = y + band;
  ctx.save();
  ctx.strokeStyle = LINE;
  ctx.lineWidth = Math.max(0.6, 0.26 * s);
  ctx.setLineDash([]);
  const rect = (x1, y1, x2, y2) => {
    const a = toPx(x1, y2);
    const b = toPx(x2, y1);
    ctx.strokeRect(a.x, a.y, b.x - a.x, b.y - a.y);
  };
  const seg = (x1, y1, x2, y2) => {
    const a = toPx(x1, y1);
    const b = toPx(x2, y2);
    ctx.beginPath();
    ctx.moveTo(a.x, a.y);
    ctx.lineTo(b.x, b.y);
    ctx.stroke();
  };
  rect(m, m, pw - m, ph - m);
  rect(x, y, x + bw, top);
  seg(x, top - 0.48 * band, x + bw, top - 0.48 * band);
  const d1 = x + 0.6 * bw;
  const d2 = x + 0.84 * bw;
  seg(d1, y, d1, top);
  seg(d2, y, d2, top);
  ctx.fillStyle = INK;
  ctx.textBaseline = "alphabetic";
  const text = (t, tx, ty, size, bold = false) => {
    const p = toPx(tx, ty);
    ctx.font = `${bold ? "bold " : ""}${Math.max(7, size * s)}px Arial, "Liberation Sans", sans-serif`;
    ctx.fillText(String(t).slice(0, 65), p.x, p.y);
  };
  text("PROYECTO / PROJECT", x + 3, top - 4, 2.5);
  text(layout.projectName || "PROYECTO", x + 3, top - 10, 3.5, true);
  text(layout.sheetTitle || "PLANO GENERAL", x + 3, y + 7, 3.6, true);
  text("PLANO", d1 + 2, top - 4, 2.5);
  text(layout.sheetNumber || "01", d1 + 3, y + 7, 4.2, true);
  text("REV.", d2 + 2, top - 4, 2.5);
  text(layout.revision || "00", d2 + 3, y + 7, 4.2, true);
  text("ULMACAD · CAD / CIVIL 3D", m + 3, m + 4, 2.4);
  text(`ESCALA ${scale}`, x + 3, y + 3, 2.5);
  ctx.restore();
}

/**
 * Paints `layout` of `doc` on `ctx` over w × h CSS pixels. `opts`: printing, layerColors,
 * hiddenLayers (Set), measure. Returns the sheet contents (viewports, notice, scale).
 */
export function paintSheet(ctx, doc, layout, w, h, opts = {}) {
  const printing = !!opts.printing;
  const measure = opts.measure || getDefaultTextMeasure();
  const contents = sheetContents(doc, layout, { hiddenLayers: opts.hiddenLayers, measure });
  const place = sheetPlacement(layout, w, h, printing);
  const { pw, ph, s, x0, y0, toPx } = place;
  const plotStyle = layout.plotStyle || "color";
  const renderOpts = { light: true, plotStyle, printing, layerColors: opts.layerColors || {}, units: doc.units, measure, width: w, height: h }; // prettier-ignore

  ctx.save();
  ctx.globalAlpha = 1;
  ctx.fillStyle = printing ? "#ffffff" : "#dfe6f1";
  ctx.fillRect(0, 0, w, h);
  if (!printing) {
    ctx.shadowColor = "rgba(20, 30, 50, 0.25)";
    ctx.shadowBlur = 12;
    ctx.shadowOffsetY = 3;
  }
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(x0, y0, pw * s, ph * s);
  ctx.shadowColor = "transparent";
  ctx.beginPath();
  ctx.rect(x0, y0, pw * s, ph * s);
  ctx.clip();

  const hideTexts = !!layout.hideModelText;
  for (const v of contents.viewports) {
    const c = toPx(v.center.x, v.center.y);
    const vw = v.width * s;
    const vh = v.height * s;
    const k = vh / v.viewHeight;
    const t = ((v.twist || 0) * Math.PI) / 180;
    const a = k * Math.cos(t);
    const b = k * Math.sin(t);
    const cc = k * Math.sin(t);
    const d = -k * Math.cos(t);
    const m = [
      a,
      b,
      cc,
      d,
      c.x - (a * v.viewCenter.x + cc * v.viewCenter.y),
      c.y - (b * v.viewCenter.x + d * v.viewCenter.y),
    ];
    ctx.save();
    ctx.beginPath();
    ctx.rect(c.x - vw / 2, c.y - vh / 2, vw, vh);
    ctx.clip();
    const rc = createRenderContext(ctx, { ...renderOpts, m, scale: k, rotation: -t });
    for (const e of contents.model) if (!(hideTexts && e.type === "text")) paintEntity(rc, e);
    ctx.restore();
    if (!printing) {
      ctx.save();
      ctx.strokeStyle = "#3b8be1";
      ctx.lineWidth = 1;
      ctx.setLineDash([5, 4]);
      ctx.strokeRect(c.x - vw / 2, c.y - vh / 2, vw, vh);
      ctx.restore();
    }
  }
  const paperRc = createRenderContext(ctx, { ...renderOpts, m: [s, 0, 0, -s, x0, y0 + ph * s], scale: s });
  for (const e of contents.paper) paintEntity(paperRc, e);
  if (layout.sheetTemplate) paintTitleBlock(ctx, layout, place, contents.scale);
  ctx.restore();

  if (!printing) {
    ctx.save();
    const g = Math.min(Number.isFinite(layout.margin) ? layout.margin : 0, Math.min(pw, ph) / 4);
    const a = toPx(g, ph - g);
    ctx.strokeStyle = "#9eacbe";
    ctx.setLineDash([4, 4]);
    ctx.lineWidth = 1;
    ctx.strokeRect(a.x, a.y, (pw - 2 * g) * s, (ph - 2 * g) * s);
    ctx.setLineDash([]);
    ctx.fillStyle = "#33475b";
    ctx.font = '12px "Segoe UI", "Liberation Sans", Arial, sans-serif';
    ctx.fillText(`${layout.name} · ${Math.round(pw)} × ${Math.round(ph)} mm`, x0, Math.max(12, y0 - 6));
    ctx.restore();
  }
  return { ...contents, placement: place, mmPerUnit: mmPerUnit(doc.units) };
}
