// Outline of a wall as one solid: the wall is laid out in pieces around its openings, but its faces
// are single surfaces, so the lines drawn are those of the whole wall (its ends, top and bottom,
// the reveals of its openings), never the seams between pieces.
//
// The wall's elevation (X along the wall, Z up) is the set of solid spans. On a grid of the spans'
// break positions a cell is either solid or open; a grid side between a solid and an open cell (or
// the outside) is on the boundary. The boundary is drawn on both faces and on every plane between
// layers (there it lies on the reveals and the ends, where the layers show), and each corner of the
// boundary gets an edge through the thickness.

const EPS = 1e-7;

/** Sorted values with those within EPS of the previous kept one dropped. */
function distinct(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const kept = [];
  for (const v of sorted) if (!kept.length || v - kept[kept.length - 1] > EPS) kept.push(v);
  return kept;
}

/** Index of the kept value nearest to `v` (values come from the same spans, so one is within EPS). */
function indexOf(list, v) {
  let lo = 0;
  let hi = list.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (list[mid] < v - EPS) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * Segments of the outline of a solid whose elevation is `spans`, extruded across `planes`, as end
 * points (x, y, z per point, two points per segment).
 * @param {number[]} xs sorted break positions along X, every span's x0 and x1 among them
 * @param {{x0: number, x1: number, z0: number, z1: number}[]} spans solid rectangles of the elevation
 * @param {number[]} planes ascending Y positions: the two faces and any joints between them
 * @returns {Float32Array}
 */
export function elevationOutline(xs, spans, planes) {
  if (!spans.length) return new Float32Array(0);
  const zs = distinct(spans.flatMap((s) => [s.z0, s.z1]));
  const nx = xs.length - 1;
  const nz = zs.length - 1;
  const solid = new Uint8Array(nx * nz);
  for (const s of spans) {
    const i0 = indexOf(xs, s.x0);
    const i1 = indexOf(xs, s.x1);
    const j0 = indexOf(zs, s.z0);
    const j1 = indexOf(zs, s.z1);
    for (let i = i0; i < i1; i++) for (let j = j0; j < j1; j++) solid[i * nz + j] = 1;
  }
  const at = (i, j) => (i >= 0 && i < nx && j >= 0 && j < nz ? solid[i * nz + j] : 0);

  // Boundary sides of the grid: vertical ones on x = xs[i] between z rows j, horizontal ones on
  // z = zs[j] between x columns i.
  const vertical = (i, j) => at(i - 1, j) !== at(i, j);
  const horizontal = (i, j) => at(i, j - 1) !== at(i, j);

  const lines = []; // [x0, z0, x1, z1] in the elevation
  for (let i = 0; i <= nx; i++) {
    for (let j = 0; j < nz;) {
      if (!vertical(i, j)) {
        j++;
        continue;
      }
      const start = j;
      while (j < nz && vertical(i, j)) j++;
      lines.push([xs[i], zs[start], xs[i], zs[j]]);
    }
  }
  for (let j = 0; j <= nz; j++) {
    for (let i = 0; i < nx;) {
      if (!horizontal(i, j)) {
        i++;
        continue;
      }
      const start = i;
      while (i < nx && horizontal(i, j)) i++;
      lines.push([xs[start], zs[j], xs[i], zs[j]]);
    }
  }
  // A grid point where the boundary turns (it has both a vertical and a horizontal side) is a
  // corner of the solid: the edge there runs through the thickness.
  const corners = [];
  for (let i = 0; i <= nx; i++) {
    for (let j = 0; j <= nz; j++) {
      const upright = (j > 0 && vertical(i, j - 1)) || (j < nz && vertical(i, j));
      const level = (i > 0 && horizontal(i - 1, j)) || (i < nx && horizontal(i, j));
      if (upright && level) corners.push([xs[i], zs[j]]);
    }
  }

  const out = new Float32Array((lines.length * planes.length + corners.length) * 6);
  let k = 0;
  const push = (x, y, z) => {
    out[k++] = x;
    out[k++] = y;
    out[k++] = z;
  };
  for (const y of planes) {
    for (const [x0, z0, x1, z1] of lines) {
      push(x0, y, z0);
      push(x1, y, z1);
    }
  }
  const front = planes[0];
  const back = planes[planes.length - 1];
  for (const [x, z] of corners) {
    push(x, front, z);
    push(x, back, z);
  }
  return out;
}
