// Procedural images: joints where the pattern puts them, grey levels and normals from the height
// field, seamless tiling, and the preview tint.
import { test } from "node:test";
import assert from "node:assert/strict";
import { pattern, proceduralImages, previewImage, heightField } from "../../../web/src/geometry/materials/pattern.js";
import { PROCEDURAL_FAMILIES } from "../../../web/src/geometry/materials/catalog.js";

test("las juntas de ladrillo, baldosa y cubierta caen en las filas y columnas del patrón", () => {
  // seed 1: D = 5 rows, C = 3 bricks per row; odd rows shift half a brick.
  const rows = [
    ["brick", 0.5, 0.0, true], // bed joint
    ["brick", 0.5, 0.2, true], // bed joint at y·D = 1
    ["brick", 0.0, 0.1, true], // head joint of an even row
    ["brick", 0.0, 0.3, false], // odd row: shifted, no joint at x = 0
    ["brick", 1 / 6, 0.3, true], // odd row: head joint half a brick over
    ["brick", 0.17, 0.1, false],
    ["tile", 0.0, 0.3, true], // tiles are not shifted
    ["ceiling", 1 / 3, 0.1, true],
  ];
  for (const [kind, x, y, joint] of rows) {
    const h = pattern(kind, 1, x, y);
    assert.equal(h < 0.2, joint, `${kind} (${x}, ${y}) → ${h}`);
  }
});

test("alturas dentro de [0, 1] y distintas por semilla en toda familia", () => {
  for (const [, kind] of PROCEDURAL_FAMILIES) {
    const a = heightField(kind, 1, 32);
    const b = heightField(kind, 2, 32);
    assert.ok(
      a.every((h) => h >= 0 && h <= 1),
      kind,
    );
    assert.ok(
      a.some((h, i) => h !== b[i]),
      `${kind}: la semilla cambia el patrón`,
    );
    const spread = Math.max(...a) - Math.min(...a);
    assert.ok(spread > 0.02, `${kind}: el patrón tiene relieve (${spread})`);
  }
});

test("color y rugosidad en gris por la altura; normales unitarias que envuelven el borde", () => {
  const R = 64;
  const { color, normal, roughness } = proceduralImages({ kind: "stone", seed: 3 }, R);
  const H = heightField("stone", 3, R);
  for (const i of [0, 77, R * R - 1]) {
    assert.equal(color[i * 4], Math.round(210 + 45 * H[i]));
    assert.equal(color[i * 4 + 1], color[i * 4]);
    assert.equal(color[i * 4 + 3], 255);
    assert.equal(roughness[i * 4], Math.round(210 + 40 * H[i]));
  }
  // Pixel (0, 0) takes its left neighbour from the last column and its upper one from the last row.
  const dx = (H[1] - H[R - 1]) * 1.8;
  const dy = (H[R] - H[(R - 1) * R]) * 1.8;
  const L = Math.hypot(dx, dy, 1);
  assert.deepEqual(
    [...normal.slice(0, 3)],
    [Math.round(127.5 - (127.5 * dx) / L), Math.round(127.5 - (127.5 * dy) / L), Math.round(127.5 + 127.5 / L)],
  );
  for (let i = 0; i < R * R; i += 97) {
    const v = [0, 1, 2].map((k) => (normal[i * 4 + k] - 127.5) / 127.5);
    assert.ok(Math.abs(Math.hypot(...v) - 1) < 0.02);
    assert.ok(v[2] > 0, "las normales miran hacia fuera");
  }
});

test("las imágenes empalman sin costura: la última columna sigue a la primera", () => {
  for (const kind of ["wood", "brick", "wallpaper", "water"]) {
    const R = 128;
    const H = heightField(kind, 5, R);
    let seam = 0;
    let inside = 0;
    for (let y = 0; y < R; y++) {
      seam = Math.max(seam, Math.abs(H[y * R] - H[y * R + R - 1]));
      inside = Math.max(inside, Math.abs(H[y * R + 1] - H[y * R]));
    }
    assert.ok(seam <= inside * 1.5 + 1e-9, `${kind}: salto en el borde ${seam} > ${inside}`);
  }
});

test("la vista previa tiñe el color de la entrada con el patrón", () => {
  const preview = previewImage({ color: "#c08040", procedural: { kind: "plaster", seed: 1 } });
  assert.equal(preview.length, 80 * 60 * 4);
  const f = 0.65 + 0.35 * pattern("plaster", 1, 0, 0);
  assert.deepEqual([...preview.slice(0, 4)], [Math.round(192 * f), Math.round(128 * f), Math.round(64 * f), 255]);
});

test("el campo de alturas por ondas separables coincide con el patrón punto a punto", () => {
  const R = 48;
  for (const [, kind] of PROCEDURAL_FAMILIES) {
    for (const seed of [1, 7, 40]) {
      const H = heightField(kind, seed, R);
      let worst = 0;
      for (let y = 0; y < R; y++) {
        for (let x = 0; x < R; x++) {
          worst = Math.max(worst, Math.abs(H[y * R + x] - Math.fround(pattern(kind, seed, x / R, y / R))));
        }
      }
      assert.ok(worst < 1e-5, `${kind} ${seed}: diferencia ${worst}`);
    }
  }
});
