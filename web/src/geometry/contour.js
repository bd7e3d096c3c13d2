// Contour normalisation of profiles and of faces made from drawn lines: stored outlines are
// simple, free of repeated points and counter-clockwise.

const MERGE = 1e-7; // m: points this close are one point
const MIN_AREA = 1e-8; // m²
const MAX_COORD = 100000;
const CROSS_EPS = 1e-12;

function signedArea(points) {
  let twice = 0;
  for (let i = 0; i < points.length; i++) {
    const [x0, y0] = points[i];
    const [x1, y1] = points[(i + 1) % points.length];
    twice += x0 * y1 - x1 * y0;
  }
  return twice / 2;
}

function orient(a, b, c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

function close(a, b) {
  return Math.hypot(a[0] - b[0], a[1] - b[1]) <= MERGE;
}

/** True when two non-adjacent edges of the closed outline cross each other properly. */
function selfCrossing(points) {
  const n = points.length;
  // Edge bounding boxes first: the orientation tests run only for edges that may meet.
  const boxes = [];
  for (let i = 0; i < n; i++) {
    const a = points[i];
    const b = points[(i + 1) % n];
    boxes.push([Math.min(a[0], b[0]), Math.max(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[1], b[1])]);
  }
  for (let i = 0; i < n; i++) {
    const a = points[i];
    const b = points[(i + 1) % n];
    const bi = boxes[i];
    for (let j = i + 2; j < n; j++) {
      if (i === 0 && j === n - 1) continue; // the closing edge touches the first one
      const bj = boxes[j];
      if (bj[0] > bi[1] || bj[1] < bi[0] || bj[2] > bi[3] || bj[3] < bi[2]) continue;
      const c = points[j];
      const d = points[(j + 1) % n];
      if (orient(a, b, c) * orient(a, b, d) < -CROSS_EPS && orient(c, d, a) * orient(c, d, b) < -CROSS_EPS) return true;
    }
  }
  return false;
}

/**
 * The cleaned counter-clockwise contour of a list of 2D points, or a failure with the message a
 * user can act on.
 * @param {Array<Array<number|string>>} input
 * @returns {number[][]} new [x, y] pairs
 */
export function normaliseContour(input) {
  if (!Array.isArray(input)) throw new Error("Coordenadas inválidas.");
  const points = input.map((p) => {
    if (!Array.isArray(p) || p.length < 2) throw new Error("Coordenadas inválidas.");
    const x = Number(p[0]);
    const y = Number(p[1]);
    if (!Number.isFinite(x) || !Number.isFinite(y) || Math.abs(x) > MAX_COORD || Math.abs(y) > MAX_COORD) {
      throw new Error("Coordenadas inválidas.");
    }
    return [x, y];
  });
  if (points.length > 1 && close(points[points.length - 1], points[0])) points.pop();
  for (let i = points.length - 1; i >= 0 && points.length > 1; i--) {
    if (i < points.length && close(points[i], points[(i + 1) % points.length])) points.splice(i, 1);
  }
  if (points.length < 3 || Math.abs(signedArea(points)) < MIN_AREA) {
    throw new Error("El perfil necesita al menos tres puntos y un área mayor que cero.");
  }
  if (selfCrossing(points)) throw new Error("El perfil se cruza. Dibuja un contorno simple.");
  if (signedArea(points) < 0) points.reverse();
  return points;
}
