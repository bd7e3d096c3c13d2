// Parametric studies: repeated boxes (screen, pergola, stack of turned plates, wave) or one closed
// shell (hyperboloid, hyperbolic paraboloid), gathered in a group that keeps the study record.
// Boxes are corner-anchored and turned about the vertical axis through that corner.
import { makeObject } from "../../model/index.js";
import { STUDY_KINDS, checkStudy } from "../../model/generators/study-record.js";

export { STUDY_KINDS, checkStudy };

const RAD = Math.PI / 180;

function plate(name, [x, y, z], [w, d, h], angle = 0) {
  return makeObject("box", { w, d, h }, { name, pos: [x, y, z], rot: [0, 0, angle] });
}

function spread(i, n, span) {
  return (i * span) / (n - 1);
}

function screen(r, theta) {
  const out = [];
  for (let i = 0; i < r.count; i++) {
    out.push(plate("Lama", [spread(i, r.count, r.width - r.thickness), 0, 0], [r.thickness, r.depth, r.height], theta));
  }
  return out;
}

function pergola(r, theta) {
  const t = r.thickness;
  const out = [];
  for (const x of [0, r.width - t])
    for (const y of [0, r.depth - t]) out.push(plate("Poste", [x, y, 0], [t, t, r.height]));
  for (const y of [0, r.depth - t]) out.push(plate("Viga", [0, y, r.height], [r.width, t, t]));
  for (let i = 0; i < r.count; i++) {
    out.push(plate("Cabio", [spread(i, r.count, r.width - t), 0, r.height + t], [t, r.depth, t], theta));
  }
  return out;
}

function tower(r, theta) {
  const out = [];
  const cx = r.width / 2;
  const cy = r.depth / 2;
  for (let i = 0; i < r.count; i++) {
    const a = (theta * i) / (r.count - 1);
    const [ox, oy] = [-r.width / 2, -r.depth / 2];
    const corner = [cx + ox * Math.cos(a) - oy * Math.sin(a), cy + ox * Math.sin(a) + oy * Math.cos(a)];
    const z = spread(i, r.count, r.height - r.thickness);
    out.push(plate("Planta", [corner[0], corner[1], z], [r.width, r.depth, r.thickness], a));
  }
  return out;
}

function wave(r, theta) {
  const out = [];
  for (let i = 0; i < r.count; i++) {
    const c = i / (r.count - 1);
    const h = r.thickness + (r.height - r.thickness) * (0.5 + 0.5 * Math.sin(2 * Math.PI * c));
    out.push(plate("Lama", [c * (r.width - r.thickness), 0, 0], [r.thickness, r.depth, h], c * theta));
  }
  return out;
}

/** The surface function of the shells: (u, v, inner) → point. */
function surface(r, theta) {
  const t = r.thickness;
  if (r.kind === "hyperboloid") {
    return (u, v, inner) => {
      const phi = 2 * Math.PI * u + theta * (v - 0.5);
      const rho = Math.sqrt(r.waist ** 2 + (1 - r.waist ** 2) * (2 * v - 1) ** 2);
      return [(r.width * rho) / 2 - inner * t, (r.depth * rho) / 2 - inner * t, v * r.height].map((value, k) =>
        k === 0 ? value * Math.cos(phi) : k === 1 ? value * Math.sin(phi) : value,
      );
    };
  }
  return (u, v, inner) => [
    (u - 0.5) * r.width,
    (v - 0.5) * r.depth,
    (r.height / 2) * (1 + (2 * u - 1) * (2 * v - 1)) + (1 - inner) * t,
  ];
}

/**
 * The closed shell: an outer and an inner layer of grid cells and strips along the open borders,
 * every edge shared by two triangles.
 */
export function shellMesh(r, theta) {
  const closedU = r.kind === "hyperboloid";
  const U = Math.max(8, r.count);
  const V = Math.min(32, U);
  const columns = closedU ? U : U + 1;
  const perLayer = columns * (V + 1);
  const S = surface(r, theta);
  const positions = [];
  for (const inner of [0, 1]) {
    for (let k = 0; k <= V; k++) {
      for (let j = 0; j < columns; j++) positions.push(...S(j / U, k / V, inner));
    }
  }
  const at = (j, k, layer) => layer * perLayer + k * columns + (j % columns);
  const outer = [];
  const inner = [];
  for (let k = 0; k < V; k++) {
    for (let j = 0; j < U; j++) {
      const [a, b, c, d] = [at(j, k, 0), at(j + 1, k, 0), at(j + 1, k + 1, 0), at(j, k + 1, 0)];
      outer.push(a, b, c, a, c, d);
      inner.push(a + perLayer, c + perLayer, b + perLayer, a + perLayer, d + perLayer, c + perLayer);
    }
  }
  const indices = [...outer, ...inner];
  // Strips: every border edge a→b of the outer layer joined to the same edge of the inner one.
  const directed = new Set();
  for (let i = 0; i < outer.length; i += 3) {
    const [a, b, c] = [indices[i], indices[i + 1], indices[i + 2]];
    directed
      .add(a + "," + b)
      .add(b + "," + c)
      .add(c + "," + a);
  }
  for (const key of directed) {
    const [a, b] = key.split(",").map(Number);
    if (directed.has(b + "," + a)) continue;
    indices.push(b, a, a + perLayer, b, a + perLayer, b + perLayer);
  }
  return makeObject(
    "mesh",
    { positions: positions.map((v) => Math.round(v * 1e6) / 1e6), indices, colors: [] },
    { name: STUDY_KINDS[r.kind] },
  );
}

/**
 * The study group for a record.
 * @param {object} record
 * @param {object} [extra] fields laid over the new group
 */
export function buildStudy(record, extra = {}) {
  const r = checkStudy(record);
  const theta = r.twist * RAD;
  const makers = { screen, pergola, tower, wave };
  const children = makers[r.kind] ? makers[r.kind](r, theta) : [shellMesh(r, theta)];
  return makeObject("group", { children, generator18: r }, { name: STUDY_KINDS[r.kind], ...extra });
}

/** The study rebuilt from a new record, keeping the group's identity, placement and finish. */
export function regenerateStudy(group, record) {
  if (group.type !== "group" || !group.params?.generator18) throw new Error("Selecciona un estudio paramétrico.");
  if (group.locked) throw new Error("El conjunto está bloqueado.");
  const rebuilt = buildStudy(record);
  const kept = {};
  for (const key of ["id", "name", "pos", "rot", "scale", "layer", "color", "material", "bim", "component20"]) {
    if (group[key] !== undefined) kept[key] = group[key];
  }
  return { ...rebuilt, ...kept };
}
