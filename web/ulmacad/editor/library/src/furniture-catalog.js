// Top-view furniture symbols in metres, each with its footprint from (0, 0) to (width, height)
// and geometry fields only; placing one copies its shapes in the current style as one group.
// The outlines are drawn here on an inch grid (the footprints are whole inches × 0.0254) with
// rounded corners as four straight segments per quarter turn.

const IN = 0.0254;
const P = (x, y) => ({ x: x * IN, y: y * IN });

/** A closed outline of the rectangle (x, y, w, h) in inches with corner radius r. */
function rounded(x, y, w, h, r) {
  if (!(r > 0)) return [P(x, y), P(x + w, y), P(x + w, y + h), P(x, y + h)];
  const pts = [];
  const corner = (cx, cy, start) => {
    for (let k = 0; k <= 4; k++) {
      const a = ((start + (90 * k) / 4) * Math.PI) / 180;
      pts.push(P(cx + r * Math.cos(a), cy + r * Math.sin(a)));
    }
  };
  corner(x + w - r, y + r, 270);
  corner(x + w - r, y + h - r, 0);
  corner(x + r, y + h - r, 90);
  corner(x + r, y + r, 180);
  return pts;
}

const polygon = (pts) => ({ type: "polygon", pts });
const line = (x1, y1, x2, y2) => ({ type: "line", a: P(x1, y1), b: P(x2, y2) });
const ellipse = (cx, cy, rx, ry) => ({ type: "ellipse", a: P(cx, cy), b: P(cx + rx, cy + ry) });
const circle = (cx, cy, r) => ({ type: "circle", a: P(cx, cy), b: P(cx + r, cy) });

function symbol(id, name, source, wIn, hIn, shapes) {
  return Object.freeze({ id, name, source, width: wIn * IN, height: hIn * IN, shapes: Object.freeze(shapes) });
}

export const FURNITURE_CATALOG = Object.freeze([
  symbol("sofa", "Sofá", "sofa.svg", 84, 36, [
    polygon(rounded(0, 28, 84, 8, 2)), // back
    polygon(rounded(0, 0, 8, 28, 2)), // arms
    polygon(rounded(76, 0, 8, 28, 2)),
    polygon(rounded(8, 2, 68, 26, 1)), // seat
    line(30.67, 2, 30.67, 28),
    line(53.33, 2, 53.33, 28),
  ]),
  symbol("sillon", "Sillón", "armchair.svg", 33, 33, [
    polygon(rounded(0, 26, 33, 7, 2)),
    polygon(rounded(0, 0, 6, 26, 2)),
    polygon(rounded(27, 0, 6, 26, 2)),
    polygon(rounded(6, 2, 21, 24, 1)),
  ]),
  symbol("cama", "Cama queen", "bed_queen.svg", 60, 80, [
    polygon(rounded(0, 0, 60, 80, 1.5)),
    polygon(rounded(4, 68, 24, 9, 2)),
    polygon(rounded(32, 68, 24, 9, 2)),
    line(0, 56, 60, 56),
  ]),
  symbol("silla", "Silla", "dining_chair.svg", 18, 18, [
    polygon(rounded(1, 0, 16, 15, 1.5)),
    polygon(rounded(0, 15, 18, 3, 1)),
  ]),
  symbol("mesa", "Mesa", "dining_table.svg", 72, 36, [
    polygon(rounded(0, 0, 72, 36, 2)),
    polygon(rounded(3, 3, 66, 30, 1)),
  ]),
  symbol("mesacentro", "Mesa de centro", "coffee_table.svg", 48, 24, [polygon(rounded(0, 0, 48, 24, 3))]),
  symbol("inodoro", "Inodoro", "toilet.svg", 20, 28, [
    polygon(rounded(0, 20, 20, 8, 1.5)),
    ellipse(10, 10, 8, 10),
    ellipse(10, 9.5, 5.5, 7),
  ]),
  symbol("fregadero", "Fregadero", "kitchen_sink.svg", 33, 22, [
    polygon(rounded(0, 0, 33, 22, 1)),
    polygon(rounded(2, 2, 13.5, 16, 2)),
    polygon(rounded(17.5, 2, 13.5, 16, 2)),
    circle(16.5, 20, 0.9),
  ]),
]);

export const FURNITURE_MESSAGES = Object.freeze({
  noSymbol: "Elige un símbolo en BLOQUES",
  notFound: "No se encontró el símbolo",
  locked: "La capa actual está bloqueada",
  badScale: "La escala debe estar entre 0.1 y 10",
});

const UNIT_FACTOR = { m: 1, cm: 100, mm: 1000 };

/**
 * The shapes of `symbol` placed at `at` (drawing units), rotated counter-clockwise by `angleDeg`
 * (a multiple of 90°) and scaled by `scale` × the unit factor; each gets `style` and `groupId`.
 */
export function placeSymbol(symbol, at, { angleDeg = 0, scale = 1, units = "m", style = {}, groupId }) {
  const s = Number(scale);
  if (!(s >= 0.1 && s <= 10)) throw new Error(FURNITURE_MESSAGES.badScale);
  const k = s * (UNIT_FACTOR[units] || 1);
  const quarter = ((Math.round(angleDeg / 90) % 4) + 4) % 4;
  const cos = [1, 0, -1, 0][quarter];
  const sin = [0, 1, 0, -1][quarter];
  const map = (p) => ({ x: at.x + k * (p.x * cos - p.y * sin), y: at.y + k * (p.x * sin + p.y * cos) });
  return symbol.shapes.map((shape) => {
    const out = { ...shape, ...style, groupId };
    if (shape.a) out.a = map(shape.a);
    if (shape.b) {
      // ellipses and circles keep their half-axes: b is centre + (rx, ry) before and after
      const d = { x: shape.b.x - shape.a.x, y: shape.b.y - shape.a.y };
      const rd = quarter % 2 === 1 && shape.type === "ellipse" ? { x: d.y, y: d.x } : d;
      out.b = shape.type === "line" ? map(shape.b) : { x: out.a.x + k * rd.x, y: out.a.y + k * rd.y };
    }
    if (shape.pts) out.pts = shape.pts.map(map);
    return out;
  });
}
