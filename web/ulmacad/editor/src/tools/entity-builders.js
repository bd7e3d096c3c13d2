// Geometry of the records the drawing tools create, checked before anything is stored. Style
// fields (layer, colour, lineweight, linetype) are added by the session from the current style.
import { arcCircle } from "../core/entity-geometry.js";
import { dist, pt } from "../core/plane-geometry.js";
import { unitFactor } from "../../../../common/cad-units.js";
import { dimensionText } from "../render/paint-basic.js";

export { dimensionText };

const SAME = 1e-9;
const copy = (p) => pt(p.x, p.y);

/** Fails when the end coincides with the start (within 1e-9). */
export function requireDistinct(a, b) {
  if (Math.abs(a.x - b.x) <= SAME && Math.abs(a.y - b.y) <= SAME) {
    throw new Error("El segundo punto debe ser distinto al primero");
  }
}

export function lineRecord(a, b) {
  requireDistinct(a, b);
  return { type: "line", a: copy(a), b: copy(b) };
}

export function rectRecord(a, b) {
  requireDistinct(a, b);
  if (Math.abs(a.x - b.x) <= SAME || Math.abs(a.y - b.y) <= SAME) {
    throw new Error("Rectángulo: ancho y alto deben ser distintos de cero");
  }
  return { type: "rect", a: copy(a), b: copy(b) };
}

export function circleRecord(centre, onCircle) {
  requireDistinct(centre, onCircle);
  return { type: "circle", a: copy(centre), b: copy(onCircle) };
}

export function ellipseRecord(centre, corner) {
  requireDistinct(centre, corner);
  // An ellipse with a zero semi-axis cannot be drawn, picked or exported as an ellipse.
  if (Math.abs(centre.x - corner.x) <= SAME || Math.abs(centre.y - corner.y) <= SAME) {
    throw new Error("Elipse: los dos semiejes deben ser distintos de cero");
  }
  return { type: "ellipse", a: copy(centre), b: copy(corner) };
}

/** Regular polygon inscribed in the circle through `vertex`, first vertex exactly there. */
export function polygonRecord(centre, vertex, sides = 6) {
  requireDistinct(centre, vertex);
  const n = Math.min(64, Math.max(3, Math.round(sides) || 6));
  const r = dist(centre, vertex);
  const a0 = Math.atan2(vertex.y - centre.y, vertex.x - centre.x);
  const pts = [copy(vertex)];
  for (let k = 1; k < n; k++) {
    const a = a0 + (2 * Math.PI * k) / n;
    pts.push(pt(centre.x + r * Math.cos(a), centre.y + r * Math.sin(a)));
  }
  return { type: "polygon", pts };
}

export function arcRecord(p1, p2, p3) {
  requireDistinct(p1, p2);
  requireDistinct(p2, p3);
  requireDistinct(p1, p3);
  if (!arcCircle([p1, p2, p3])) throw new Error("Arco: los tres puntos no pueden estar alineados");
  return { type: "arc", pts: [copy(p1), copy(p2), copy(p3)] };
}

export function polyRecord(points) {
  if (points.length < 2) throw new Error("La polilínea necesita al menos dos puntos");
  return { type: "poly", pts: points.map(copy) };
}

/** A closed polyline: a `polygon` of the vertices (a last vertex on the first is dropped). */
export function closedPolyRecord(points) {
  const pts = points.map(copy);
  if (pts.length > 1) {
    const first = pts[0];
    const end = pts[pts.length - 1];
    if (Math.abs(first.x - end.x) <= SAME && Math.abs(first.y - end.y) <= SAME) pts.pop();
  }
  if (pts.length < 3) throw new Error("Cerrar: la polilínea necesita al menos tres vértices");
  return { type: "polygon", pts };
}

export function dimensionRecord(type, a, b) {
  requireDistinct(a, b);
  return { type, a: copy(a), b: copy(b), dimOffset: 0 };
}

export function leaderRecord(a, b, text) {
  requireDistinct(a, b);
  return { type: "leader", a: copy(a), b: copy(b), text: text ?? "" };
}

/** A new single-line text: 0.25 m high in the drawing's units, Arial. */
export function textRecord(at, text, units) {
  return {
    type: "text",
    a: copy(at),
    text,
    textHeightWorld: 0.25 * unitFactor(units),
    textStyleName: "ULMACAD_ARIAL",
    textFontFile: "arial.ttf",
    textFontFamily: "Arial, Helvetica, sans-serif",
    textWidthFactor: 1,
    textStyleWidthFactor: 1,
    textFontBold: false,
    textFontItalic: false,
  };
}

/** Status text of the measure tool (three decimals each). */
export function measureText(a, b, units) {
  const f = (v) => (v + 0).toFixed(3);
  return `Distancia: ${f(dist(a, b))} ${units} · ΔX ${f(b.x - a.x)} · ΔY ${f(b.y - a.y)}`;
}
