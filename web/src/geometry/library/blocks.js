// Building blocks of the library recipes, in the piece's local frame (positions are minimum
// corners unless said otherwise; the front is the −Y side): boards, cushions, rods, knobs,
// handles, legs, cabinets and sinks, each an ordinary object record.
import * as THREE from "three";
import { RoundedBoxGeometry } from "three/addons/geometries/RoundedBoxGeometry.js";
import { makeObject } from "../../model/index.js";

const round6 = (v) => Math.round(v * 1e6) / 1e6;

/** A three.js geometry as a `mesh` record (positions rounded to the micrometre). */
export function meshRecord(geometry, name, material, color = null) {
  const g = geometry.index ? geometry : geometry;
  const positions = Array.from(g.attributes.position.array, round6);
  const indices = g.index ? Array.from(g.index.array) : [];
  return makeObject("mesh", { positions, indices, colors: [] }, { name, material, color });
}

export function board(name, [x, y, z], [w, d, h], material = "pbr-oak", color = null) {
  return makeObject("box", { w, d, h }, { name, material, color, pos: [x, y, z] });
}

/** A rounded box (5 segments, corner radius 0.28 × its smallest side). */
export function cushion(name, [x, y, z], [w, d, h], material = "surface11-fabric-2", color = null) {
  const radius = 0.28 * Math.min(w, d, h);
  const g = new RoundedBoxGeometry(w, d, h, 5, radius);
  g.deleteAttribute("uv");
  g.deleteAttribute("normal");
  g.translate(x + w / 2, y + d / 2, z + h / 2);
  return meshRecord(g, name, material, color);
}

/** A 32-sided rod standing on its base centre. */
export function rod(name, [cx, cy, z], r, h, material = "steel", color = null) {
  return makeObject("cylinder", { r, h, segments: 32 }, { name, material, color, pos: [cx, cy, z] });
}

/** An ellipsoid by its centre and radii. */
export function knob(name, centre, radii, material = "dark", color = null) {
  const g = new THREE.SphereGeometry(1, 24, 16);
  g.deleteAttribute("uv");
  g.deleteAttribute("normal");
  g.rotateX(Math.PI / 2);
  g.scale(...radii);
  g.translate(...centre);
  return meshRecord(g, name, material, color);
}

/** A torus lying flat, by its centre, scaled per axis in plan. */
export function ring(name, centre, radius, tube, [sx, sy], material = "white", color = null) {
  const g = new THREE.TorusGeometry(radius, tube, 12, 32);
  g.deleteAttribute("uv");
  g.deleteAttribute("normal");
  g.scale(sx, sy, 1);
  g.translate(...centre);
  return meshRecord(g, name, material, color);
}

export function handle([x, y, z], length = 0.2) {
  return board("Tirador", [x, y, z], [length, 0.025, 0.025], "metal-4-1");
}

export function fourLegs(W, D, height, material = "pbr-oak", size = 0.05) {
  return [
    [0.05, 0.05],
    [0.05, D - 0.1],
    [W - 0.1, 0.05],
    [W - 0.1, D - 0.1],
  ].map(([x, y]) => board("Pata", [x, y, 0], [size, size, height], material));
}

/**
 * A kitchen or bedroom cabinet: carcass, front, joints, handles, marble top and plinth.
 * @param {{drawers?: boolean, glass?: boolean, top?: boolean, doors?: number}} options
 */
export function cabinet(W, D, H, { drawers = false, glass = false, top = true, doors } = {}) {
  const pieces = [
    board("Casco", [0, 0.035, 0.1], [W, D - 0.035, H - 0.14]),
    board("Frente", [0.025, -0.005, 0.12], [W - 0.05, 0.025, H - 0.18], glass ? "glass" : "pbr-walnut"),
  ];
  if (drawers) {
    for (let k = 1; k <= 3; k++) {
      pieces.push(board("Junta", [0.025, -0.01, 0.1 + ((H - 0.14) * k) / 4], [W - 0.05, 0.03, 0.012], "dark"));
      pieces.push(handle([W / 2 - 0.1, -0.03, 0.1 + ((H - 0.14) * (k - 0.5)) / 4]));
    }
  } else {
    const count = doors ?? (W > 0.8 ? 2 : 1);
    if (count > 1) pieces.push(board("Junta", [W / 2 - 0.004, -0.01, 0.12], [0.008, 0.03, H - 0.18], "dark"));
    const xs = count > 1 ? [W / 2 - 0.11, W / 2 + 0.04] : [W / 2 - 0.04];
    for (const x of xs) pieces.push(handle([x, -0.03, 0.65 * H], 0.08));
  }
  if (top) pieces.push(board("Encimera", [0, 0, H - 0.04], [W, D, 0.04], "pbr-marble"));
  pieces.push(board("Zócalo", [0.04, 0.04, 0], [W - 0.08, D - 0.08, 0.1], "dark"));
  return pieces;
}

/** A sink set into a top at height H: ring, bowl, tap and spout. */
export function sink(W, D, H, cx = W / 2, cy = D / 2) {
  return [
    ring("Aro del fregadero", [cx, cy, H], 0.16, 0.035, [W / 0.4, D / 0.4]),
    rod("Cuba", [cx, cy, H - 0.09], 0.15, 0.025, "white"),
    rod("Grifo", [cx, 0.85 * D, H], 0.018, 0.2, "metal-4-1"),
    board("Caño", [cx - 0.015, 0.65 * D, H + 0.17], [0.03, 0.2 * D, 0.025], "metal-4-1"),
  ];
}
