// Object snap of the 3D drawing tools: the end and middle points of the line and edge pieces of the
// model, chosen on screen. The segments are gathered once per scene state (`collectSegments`) and
// every pointer move asks `snapQuery`, a plain loop over flat arrays.

/** At most this many segments are walked in all. */
export const MAX_SNAP_SEGMENTS = 20000;
/** Snap radius in pixels. */
export const SNAP_RADIUS = Object.freeze({ mouse: 16, pen: 16, touch: 24 });
/** Labels of the snap kinds. */
export const SNAP_LABELS = Object.freeze({
  endpoint: "Punto final",
  midpoint: "Punto medio",
  centre: "Centro de cara",
  near: "Punto cercano",
});
const TIE_PX = 0.25;
const TIE_DEPTH = 1e-5;
const BEHIND_CUT = 0.001;

/** Roots whose lines never snap: dimensions, the scale figure and picture figures. */
function skipsSnap(root) {
  const d = root.userData;
  return d.objectType === "dimension" || d.creator09 || d.billboard14 || d.entourage14;
}

function shown(node, stop) {
  for (let n = node; n && n !== stop; n = n.parent) if (!n.visible && !n.userData.outline) return false;
  return true;
}

/**
 * The world segments of the line pieces (object lines and edge outlines) under `roots`, at most
 * `limit` of them.
 * @param {Iterable<import("three").Object3D>} roots visible object roots (or children of the group being edited)
 * @returns {{data: Float64Array, count: number, full: boolean}} six numbers per segment
 */
export function collectSegments(roots, limit = MAX_SNAP_SEGMENTS) {
  const data = new Float64Array(limit * 6);
  let count = 0;
  const push = (e, p, a, b) => {
    const o = count * 6;
    for (const [k, i] of [
      [0, a],
      [3, b],
    ]) {
      const x = p[i * 3];
      const y = p[i * 3 + 1];
      const z = p[i * 3 + 2];
      data[o + k] = e[0] * x + e[4] * y + e[8] * z + e[12];
      data[o + k + 1] = e[1] * x + e[5] * y + e[9] * z + e[13];
      data[o + k + 2] = e[2] * x + e[6] * y + e[10] * z + e[14];
    }
    count += 1;
  };
  outer: for (const root of roots) {
    if (!root.visible || skipsSnap(root)) continue;
    root.updateWorldMatrix(true, true);
    const lines = [];
    root.traverse((node) => {
      if ((node.isLineSegments || node.isLine) && node.geometry?.attributes?.position && shown(node, root.parent)) {
        lines.push(node);
      }
    });
    for (const node of lines) {
      const p = node.geometry.attributes.position.array;
      const n = node.geometry.attributes.position.count;
      const e = node.matrixWorld.elements;
      const index = node.geometry.index?.array;
      if (node.isLineSegments) {
        for (let i = 0; i + 1 < (index ? index.length : n); i += 2) {
          if (count >= limit) break outer;
          push(e, p, index ? index[i] : i, index ? index[i + 1] : i + 1);
        }
      } else {
        for (let i = 0; i + 1 < n; i++) {
          if (count >= limit) break outer;
          push(e, p, i, i + 1);
        }
      }
    }
  }
  return { data, count, full: count >= limit };
}

/**
 * Projects world points to the screen.
 * @param {ArrayLike<number>} m view-projection matrix, column-major (three's `elements`)
 * @returns {{x: number, y: number, depth: number} | null} null behind the camera or outside the view depth
 */
export function projectPoint(m, width, height, x, y, z) {
  const w = m[3] * x + m[7] * y + m[11] * z + m[15];
  if (!(w > 0)) return null;
  const cx = (m[0] * x + m[4] * y + m[8] * z + m[12]) / w;
  const cy = (m[1] * x + m[5] * y + m[9] * z + m[13]) / w;
  const cz = (m[2] * x + m[6] * y + m[10] * z + m[14]) / w;
  if (cz < -1 || cz > 1) return null;
  return { x: ((cx + 1) / 2) * width, y: ((1 - cy) / 2) * height, depth: cz };
}

/**
 * Whether candidate `c` beats `best`: nearer on screen; within 0.25 px the nearer in depth (by
 * more than 1e-5); at equal depth an end point beats another kind.
 */
export function betterCandidate(c, best) {
  if (!best) return true;
  if (c.distance < best.distance - TIE_PX) return true;
  if (c.distance > best.distance + TIE_PX) return false;
  if (c.depth < best.depth - TIE_DEPTH) return true;
  if (c.depth > best.depth + TIE_DEPTH) return false;
  return c.kind === "endpoint" && best.kind !== "endpoint";
}

/**
 * The best snap point under the pointer.
 * @param {{data: Float64Array, count: number}} segments
 * @param {{
 *   matrix: ArrayLike<number>, width: number, height: number, x: number, y: number,
 *   radius?: number, endpoint?: boolean, midpoint?: boolean,
 *   plane?: {origin: number[], n: number[]}, z?: number,
 *   cut?: {normal: number[], constant: number}|null,
 * }} query pointer in canvas pixels; `plane` or `z` keep points within 0.001 m of that plane or
 *   height; `cut` drops points more than 0.001 m behind the cut plane (n·p + constant < 0 is cut away)
 * @returns {{point: number[], kind: string, distance: number, depth: number, screen: number[]} | null}
 */
export function snapQuery(segments, query) {
  const { matrix: m, width, height, x: px, y: py } = query;
  const radius = query.radius ?? SNAP_RADIUS.mouse;
  const useEnd = query.endpoint !== false;
  const useMid = query.midpoint !== false;
  if (!useEnd && !useMid) return null;
  const { data, count } = segments;
  const plane = query.plane;
  const pz = query.z;
  const cut = query.cut;
  let best = null;
  const r2 = radius * radius;
  const consider = (x, y, z, kind) => {
    if (plane) {
      const d =
        (x - plane.origin[0]) * plane.n[0] + (y - plane.origin[1]) * plane.n[1] + (z - plane.origin[2]) * plane.n[2];
      if (Math.abs(d) > 0.001) return;
    } else if (pz !== undefined && Math.abs(z - pz) > 0.001) return;
    if (cut && cut.normal[0] * x + cut.normal[1] * y + cut.normal[2] * z + cut.constant < -BEHIND_CUT) return;
    const w = m[3] * x + m[7] * y + m[11] * z + m[15];
    if (!(w > 0)) return;
    const sx = (((m[0] * x + m[4] * y + m[8] * z + m[12]) / w + 1) / 2) * width;
    const dx = sx - px;
    if (dx * dx > r2) return;
    const sy = ((1 - (m[1] * x + m[5] * y + m[9] * z + m[13]) / w) / 2) * height;
    const dy = sy - py;
    const d2 = dx * dx + dy * dy;
    if (d2 > r2) return;
    const depth = (m[2] * x + m[6] * y + m[10] * z + m[14]) / w;
    if (depth < -1 || depth > 1) return;
    const c = { distance: Math.sqrt(d2), depth, kind, x, y, z, sx, sy };
    if (betterCandidate(c, best)) best = c;
  };
  for (let i = 0; i < count; i++) {
    const o = i * 6;
    const ax = data[o];
    const ay = data[o + 1];
    const az = data[o + 2];
    const bx = data[o + 3];
    const by = data[o + 4];
    const bz = data[o + 5];
    if (useEnd) {
      consider(ax, ay, az, "endpoint");
      consider(bx, by, bz, "endpoint");
    }
    if (useMid) consider((ax + bx) / 2, (ay + by) / 2, (az + bz) / 2, "midpoint");
  }
  if (!best) return null;
  return {
    point: [best.x, best.y, best.z],
    kind: best.kind,
    distance: best.distance,
    depth: best.depth,
    screen: [best.sx, best.sy],
  };
}

/**
 * A stored cut as the snap queries take it: the plane n·p + constant = 0 whose negative side is cut
 * away. The stored normal points to the clipped side, hence the flip; a hidden cut clips nothing.
 * @param {{normal: number[], origin: number[], enabled: boolean}|null} cut a read cut record
 */
export function snapCut(cut) {
  if (!cut || !cut.enabled) return null;
  const n = cut.normal;
  return {
    normal: n.map((c) => (c === 0 ? 0 : -c)),
    constant: n[0] * cut.origin[0] + n[1] * cut.origin[1] + n[2] * cut.origin[2],
  };
}
