// Three low-polygon cars of our own: a body of a side profile extruded across the car with
// rounded-off corners, a glass house, wheels, bumpers and lamps. Each part is one flat-shaded
// `mesh` (separate triangles); the whole car is fitted to its catalog size, length along X and
// width along Y centred on the origin, wheels on z = 0.
import * as THREE from "three";
import { makeObject } from "../../model/index.js";

const SHAPES = {
  // Side profiles, x along the length (0..1), z up (0..1): lower body, then the glass house.
  "car-sedan": {
    body: [
      [0, 0.18],
      [0.02, 0.45],
      [0.22, 0.52],
      [0.78, 0.52],
      [0.98, 0.47],
      [1, 0.2],
    ],
    house: [
      [0.24, 0.5],
      [0.37, 0.93],
      [0.66, 0.93],
      [0.8, 0.5],
    ],
    colour: "#90b0d1",
  },
  "car-compact": {
    body: [
      [0, 0.2],
      [0.02, 0.5],
      [0.18, 0.56],
      [0.86, 0.56],
      [0.99, 0.5],
      [1, 0.2],
    ],
    house: [
      [0.2, 0.54],
      [0.36, 0.95],
      [0.86, 0.95],
      [0.9, 0.54],
    ],
    colour: "#b4c3d1",
    trim: true,
  },
  "car-suv": {
    body: [
      [0, 0.22],
      [0.02, 0.55],
      [0.18, 0.6],
      [0.9, 0.6],
      [0.99, 0.55],
      [1, 0.22],
    ],
    house: [
      [0.2, 0.58],
      [0.3, 0.96],
      [0.9, 0.96],
      [0.93, 0.58],
    ],
    colour: "#c5c5c5",
  },
};

/** A closed side profile extruded across [y0, y1] (profile in XZ). */
function prism(profile, y0, y1, curve = 0) {
  const shape = new THREE.Shape(profile.map(([x, z]) => new THREE.Vector2(x, z)));
  const g = new THREE.ExtrudeGeometry(shape, {
    depth: y1 - y0 - 2 * curve,
    bevelEnabled: curve > 0,
    bevelThickness: curve,
    bevelSize: curve * 0.6,
    bevelSegments: 3,
    curveSegments: 4,
  });
  g.rotateX(Math.PI / 2); // shape's Y becomes Z, extrusion along −Y
  g.translate(0, y1 - curve, 0);
  return g;
}

function wheel(x, y, r, width) {
  const tyre = new THREE.CylinderGeometry(r, r, width, 24, 1).translate(x, y, r);
  const hub = new THREE.CylinderGeometry(r * 0.55, r * 0.55, width * 1.08, 12, 1).translate(x, y, r);
  return { tyre, hub };
}

function part(name, geometries, colour, material) {
  const positions = [];
  for (const g of geometries) {
    const flat = g.index ? g.toNonIndexed() : g;
    positions.push(...flat.attributes.position.array);
  }
  return makeObject("mesh", { positions, indices: [], colors: [] }, { name, material, color: colour });
}

/** The car's parts, fitted to L × W × H. */
export function vehicleParts(id, L, W, H) {
  const spec = SHAPES[id];
  if (!spec) throw new Error("Objeto desconocido.");
  // Profiles are drawn in fractions of the car's size; everything is built in metres so that
  // the wheels stay round.
  const side = (points, dx = 0, dz = 0) => points.map(([x, z]) => [(x + dx) * L, (z + dz) * H]);
  const r = 0.17 * H; // wheel radius (m)
  const body = prism(side(spec.body), 0.04 * W, 0.96 * W, 0.04 * W);
  const house = prism(side(spec.house), 0.1 * W, 0.9 * W, 0.03 * W);
  const windows = prism(
    spec.house.map(([x, z]) => [(x + (x < 0.5 ? 0.02 : -0.02)) * L, (z + 0.01) * H]),
    0.085 * W,
    0.915 * W,
    0,
  );
  const tyres = [];
  const hubs = [];
  for (const x of [0.2, 0.8]) {
    for (const y of [0.1, 0.9]) {
      const { tyre, hub } = wheel(x * L, y * W, r, 0.16 * W);
      tyres.push(tyre);
      hubs.push(hub);
    }
  }
  const bumper = (x) => new THREE.BoxGeometry(0.03 * L, 0.94 * W, 0.1 * H).translate(x * L, 0.5 * W, 0.2 * H);
  const lamp = (x, y) => new THREE.BoxGeometry(0.02 * L, 0.14 * W, 0.05 * H).translate(x * L, y * W, 0.42 * H);
  const parts = [
    part("Carrocería", [body, house], spec.colour, "metal-4-1"),
    part("Ventanas", [windows], "#2f2f2f", "metal-3-1"),
    part("Neumáticos y parachoques", [...tyres, bumper(0.005), bumper(0.995)], "#1b1b1b", "dark"),
    part("Llantas", hubs, "#707070", "steel"),
    part("Faros", [lamp(0.995, 0.2), lamp(0.995, 0.8)], "#d1955a", "white"),
    part("Pilotos", [lamp(0.005, 0.2), lamp(0.005, 0.8)], "#d14d45", "white"),
  ];
  if (spec.trim) {
    const trim = new THREE.BoxGeometry(0.6 * L, 0.93 * W, 0.03 * H).translate(0.5 * L, 0.5 * W, 0.3 * H);
    parts.push(part("Moldura", [trim], "#d7dde3", "white"));
  }
  return fitParts(parts, L, W, H);
}

/** Scales the parts per axis so their box is exactly L × W × H, centred in plan, on z = 0. */
export function fitParts(parts, L, W, H) {
  const min = [Infinity, Infinity, Infinity];
  const max = [-Infinity, -Infinity, -Infinity];
  for (const p of parts) {
    const a = p.params.positions;
    for (let i = 0; i < a.length; i++) {
      min[i % 3] = Math.min(min[i % 3], a[i]);
      max[i % 3] = Math.max(max[i % 3], a[i]);
    }
  }
  const size = [L, W, H];
  const s = size.map((v, k) => v / (max[k] - min[k]));
  const offset = [-L / 2, -W / 2, 0];
  for (const p of parts) {
    p.params.positions = p.params.positions.map((v, i) => {
      const k = i % 3;
      return Math.round(((v - min[k]) * s[k] + offset[k]) * 1e6) / 1e6;
    });
  }
  return parts;
}
