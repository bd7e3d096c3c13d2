// Window and crossing selection on screen: a window dragged to the right takes what lies wholly
// inside it; dragged to the left it takes what it touches. Objects are tested by the screen
// rectangle of their bounding box, flat profiles and lines by their actual outline. Pure 2D.

/** The rectangle of a drag from a to b, and its mode: "window" to the right, "crossing" to the left. */
export function dragRectangle(a, b) {
  return {
    x0: Math.min(a[0], b[0]),
    y0: Math.min(a[1], b[1]),
    x1: Math.max(a[0], b[0]),
    y1: Math.max(a[1], b[1]),
    mode: b[0] >= a[0] ? "window" : "crossing",
  };
}

const inside = (p, r) => p[0] >= r.x0 && p[0] <= r.x1 && p[1] >= r.y0 && p[1] <= r.y1;

function segmentsCross(a, b, c, d) {
  const o = (p, q, r) => Math.sign((q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]));
  return o(a, b, c) * o(a, b, d) <= 0 && o(c, d, a) * o(c, d, b) <= 0;
}

function segmentTouches(a, b, r) {
  if (inside(a, r) || inside(b, r)) return true;
  const corners = [
    [r.x0, r.y0],
    [r.x1, r.y0],
    [r.x1, r.y1],
    [r.x0, r.y1],
  ];
  for (let i = 0; i < 4; i++) if (segmentsCross(a, b, corners[i], corners[(i + 1) % 4])) return true;
  return false;
}

function pointInPolygon(p, polygon) {
  let c = false;
  for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i++) {
    const [xi, yi] = polygon[i];
    const [xj, yj] = polygon[j];
    if (yi > p[1] !== yj > p[1] && p[0] < ((xj - xi) * (p[1] - yi)) / (yj - yi) + xi) c = !c;
  }
  return c;
}

/**
 * Whether a candidate is taken by the rectangle.
 * @param {{box?: {x0: number, y0: number, x1: number, y1: number}, outline?: number[][], closed?: boolean}} c
 *   box: the screen rectangle of its bounding box; outline: screen points of a flat profile (closed) or line
 */
export function takenBy(c, r) {
  if (c.outline) {
    const pts = c.outline;
    if (r.mode === "window") return pts.every((p) => inside(p, r));
    const n = pts.length;
    for (let i = 0; i < (c.closed ? n : n - 1); i++) if (segmentTouches(pts[i], pts[(i + 1) % n], r)) return true;
    return Boolean(c.closed && pointInPolygon([(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2], pts));
  }
  const b = c.box;
  if (r.mode === "window") return b.x0 >= r.x0 && b.x1 <= r.x1 && b.y0 >= r.y0 && b.y1 <= r.y1;
  return !(b.x1 < r.x0 || b.x0 > r.x1 || b.y1 < r.y0 || b.y0 > r.y1);
}

/** The ids of the candidates the rectangle takes. */
export function windowSelection(candidates, r) {
  return candidates.filter((c) => takenBy(c, r)).map((c) => c.id);
}
