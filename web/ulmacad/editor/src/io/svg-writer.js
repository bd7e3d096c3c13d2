// The drawing as a plain SVG picture: one group without fill, y negated, no view box. Every
// entity is stroked in its colour with its lineweight; leaders are not drawn.
import { formatCadLength } from "../../../../common/cad-units.js";
import { DEFAULT_LAYERS } from "../core/layer-state.js";
import { arcPoints, dimensionLine } from "../core/entity-geometry.js";

const DEFAULT_COLORS = new Map(DEFAULT_LAYERS);
const GENERAL = "General";
const n = (v) => (Number.isFinite(v) ? String(Object.is(v, -0) ? 0 : v) : "0");
const isPt = (p) => p && Number.isFinite(p.x) && Number.isFinite(p.y);

/** `&`, `<`, `>` and quotes escaped for XML text and attributes. */
export function escapeXml(s) {
  return String(s).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
}

/** SVG text of the drawing; `layerColors` maps layer names to colours. */
export function writeSvg(doc, opts = {}) {
  const layerColors = opts.layerColors || {};
  const out = [];
  for (const e of doc.objects) {
    const layer = typeof e.layer === "string" && e.layer ? e.layer : GENERAL;
    const stroke = e.color || layerColors[layer] || DEFAULT_COLORS.get(layer) || DEFAULT_COLORS.get(GENERAL);
    const width = Number.isFinite(e.lineweight) ? e.lineweight : 0.25;
    const dash = String(e.linetype || "").toUpperCase() === "DASHED" ? ' stroke-dasharray="6 4"' : "";
    const style = `stroke="${escapeXml(stroke)}" stroke-width="${n(width)}"${dash}`;
    const line = (a, b) => out.push(`<line x1="${n(a.x)}" y1="${n(-a.y)}" x2="${n(b.x)}" y2="${n(-b.y)}" ${style}/>`);
    const text = (p, s) =>
      out.push(`<text x="${n(p.x)}" y="${n(-p.y)}" fill="${escapeXml(stroke)}">${escapeXml(s)}</text>`);
    const t = e.type;
    if ((t === "dim" || t === "dimaligned") && isPt(e.a) && isPt(e.b)) {
      const d = dimensionLine(e);
      line(e.a, d.a);
      line(e.b, d.b);
      line(d.a, d.b);
      text({ x: (d.a.x + d.b.x) / 2, y: (d.a.y + d.b.y) / 2 }, formatCadLength(d.length, doc.units));
    } else if (t === "line" && isPt(e.a) && isPt(e.b)) line(e.a, e.b);
    else if (t === "point" && isPt(e.a)) out.push(`<circle cx="${n(e.a.x)}" cy="${n(-e.a.y)}" r="0.05" ${style}/>`);
    else if (t === "circle" && isPt(e.a) && isPt(e.b)) {
      out.push(
        `<circle cx="${n(e.a.x)}" cy="${n(-e.a.y)}" r="${n(Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y))}" ${style}/>`,
      );
    } else if ((t === "rect" || t === "hatch") && isPt(e.a) && isPt(e.b)) {
      const x = Math.min(e.a.x, e.b.x);
      const y = -Math.max(e.a.y, e.b.y);
      out.push(
        `<rect x="${n(x)}" y="${n(y)}" width="${n(Math.abs(e.b.x - e.a.x))}" height="${n(Math.abs(e.b.y - e.a.y))}" ${style}/>`,
      );
    } else if (t === "ellipse" && isPt(e.a) && isPt(e.b)) {
      out.push(
        `<ellipse cx="${n(e.a.x)}" cy="${n(-e.a.y)}" rx="${n(Math.abs(e.b.x - e.a.x))}" ry="${n(Math.abs(e.b.y - e.a.y))}" ${style}/>`,
      );
    } else if (t === "text" && isPt(e.a)) text(e.a, e.text == null ? "" : e.text);
    else if (t !== "leader" && Array.isArray(e.pts) && e.pts.length >= 2) {
      // an arc is drawn along its curve, not as the polyline of its three defining points
      const src = t === "arc" ? arcPoints(e) : e.pts;
      const pts = src.filter(isPt).map((p) => `${n(p.x)},${n(-p.y)}`);
      if (t === "polygon") pts.push(pts[0]);
      out.push(`<polyline points="${pts.join(" ")}" ${style}/>`);
    }
  }
  return `<svg xmlns="http://www.w3.org/2000/svg"><g fill="none">\n${out.join("\n")}\n</g></svg>\n`;
}
