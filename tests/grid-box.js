// A closed box made of six n × n grids whose sides do not share vertices: a free mesh of
// 12·n² triangles for push-pull tests and benchmarks.

/**
 * @param {number} n cells along each side of a face
 * @param {{size?: number[], indexed?: boolean}} [options] box size in metres (x, y, z; 10 × 10 × 2
 *   by default); `indexed: false` gives a triangle soup with no index list
 * @returns {{positions: number[], indices: number[], colors: number[]}}
 */
export function gridBox(n, { size = [10, 10, 2], indexed = true } = {}) {
  const [sx, sy, sz] = size;
  const positions = [];
  const indices = [];
  const face = (origin, u, v, flip) => {
    const base = positions.length / 3;
    for (let j = 0; j <= n; j++)
      for (let i = 0; i <= n; i++) positions.push(...[0, 1, 2].map((k) => origin[k] + (u[k] * i) / n + (v[k] * j) / n));
    for (let j = 0; j < n; j++)
      for (let i = 0; i < n; i++) {
        const a = base + j * (n + 1) + i;
        const quad = [a, a + 1, a + n + 2, a, a + n + 2, a + n + 1];
        if (flip) for (let t = 0; t < 6; t += 3) [quad[t + 1], quad[t + 2]] = [quad[t + 2], quad[t + 1]];
        indices.push(...quad);
      }
  };
  face([0, 0, sz], [sx, 0, 0], [0, sy, 0], false);
  face([0, 0, 0], [sx, 0, 0], [0, sy, 0], true);
  face([0, 0, 0], [sx, 0, 0], [0, 0, sz], false);
  face([0, sy, 0], [sx, 0, 0], [0, 0, sz], true);
  face([0, 0, 0], [0, sy, 0], [0, 0, sz], true);
  face([sx, 0, 0], [0, sy, 0], [0, 0, sz], false);
  if (indexed) return { positions, indices, colors: [] };
  return { positions: indices.flatMap((i) => positions.slice(3 * i, 3 * i + 3)), indices: [], colors: [] };
}
