// The demonstration drawing: a one-storey house plan in metres with walls, openings, dimensions,
// a structural grid, fixtures, furniture groups from the symbol library, a floor texture and the
// room names. Built from a few tables so its pieces stay consistent with each other.
import { FURNITURE_CATALOG, placeSymbol } from "../../library/src/furniture-catalog.js";

const LAYERS = {
  Aberturas: ["#8a4650", "#f2a2aa"],
  Cotas: ["#a51c2d", "#ffc1c4"],
  Ejes: ["#bd4a54", "#f1a2aa"],
  Equipamiento: ["#79878c", "#ced5db"],
  Mobiliario: ["#8d969c", "#ced5db"],
  Muros: ["#850e1d", "#ff7180"],
  Textos: ["#5d1b25", "#f3d9da"],
  Texturas: ["#d7c9c7", "#8e8585"],
};
const P = (x, y) => ({ x, y });

function styled(layer, e) {
  const [color, colorDark] = LAYERS[layer];
  const lineweight = layer === "Muros" ? 0.35 : layer === "Ejes" ? 0.09 : 0.13;
  return { ...e, layer, color, colorDark, lineweight, linetype: layer === "Ejes" ? "DASHED" : "CONTINUOUS" };
}

const EXT = 0.2; // exterior wall thickness
const INT = 0.12; // interior wall thickness
const W = 12;
const H = 11;

// openings along each wall: [from, to] on the wall's running coordinate
const WALLS = [
  // exterior: [axis, fixed, from, to, thickness, windows, doors]
  {
    dir: "x",
    at: 0,
    from: 0,
    to: W,
    t: EXT,
    windows: [
      [1.5, 3],
      [8.5, 10],
    ],
    doors: [[5, 6]],
  },
  {
    dir: "x",
    at: H - EXT,
    from: 0,
    to: W,
    t: EXT,
    windows: [
      [1.5, 3],
      [5, 6.5],
      [8.5, 10],
    ],
    doors: [],
  },
  {
    dir: "y",
    at: 0,
    from: EXT,
    to: H - EXT,
    t: EXT,
    windows: [
      [2, 3.5],
      [7, 8.5],
    ],
    doors: [],
  },
  {
    dir: "y",
    at: W - EXT,
    from: EXT,
    to: H - EXT,
    t: EXT,
    windows: [
      [2, 3.5],
      [5, 6],
      [7.5, 9],
    ],
    doors: [],
  },
  // interior
  {
    dir: "y",
    at: 4 - INT / 2,
    from: EXT,
    to: H - EXT,
    t: INT,
    windows: [],
    doors: [
      [1, 1.9],
      [6, 6.9],
    ],
  },
  {
    dir: "y",
    at: 8 - INT / 2,
    from: EXT,
    to: H - EXT,
    t: INT,
    windows: [],
    doors: [
      [1, 1.9],
      [4.5, 5.4],
      [8, 8.9],
    ],
  },
  { dir: "x", at: 4 - INT / 2, from: EXT, to: 4 - INT / 2, t: INT, windows: [], doors: [[1.5, 2.4]] },
  { dir: "x", at: 4 - INT / 2, from: 8 + INT / 2, to: W - EXT, t: INT, windows: [], doors: [[9, 9.9]] },
  { dir: "x", at: 7 - INT / 2, from: EXT, to: 4 - INT / 2, t: INT, windows: [], doors: [[2.5, 3.4]] },
  { dir: "x", at: 7 - INT / 2, from: 8 + INT / 2, to: W - EXT, t: INT, windows: [], doors: [[10, 10.9]] },
];
const SWING_DOORS = new Set(["0:0", "4:0", "5:1"]); // wall:door with a drawn swing
const GRID_X = [0.1, 4, 8, 10, 11.9];
const GRID_Y = [0.1, 2, 4, 7, 9, 10.9];

function rectOf(w, a, b) {
  return w.dir === "x" ? [P(a, w.at), P(b, w.at + w.t)] : [P(w.at, a), P(w.at + w.t, b)];
}

function walls(out) {
  for (const w of WALLS) {
    const gaps = [...w.windows, ...w.doors].sort((p, q) => p[0] - q[0]);
    let from = w.from;
    for (const [g0, g1] of gaps) {
      if (g0 > from) out.push(styled("Muros", { type: "hatch", ...pair(rectOf(w, from, g0)), ...SOLID }));
      from = g1;
    }
    if (w.to > from) out.push(styled("Muros", { type: "hatch", ...pair(rectOf(w, from, w.to)), ...SOLID }));
  }
  // columns at the grid crossings along the interior walls
  const cols = [[4, 0.1], [8, 0.1], [4, 10.9], [8, 10.9], [0.1, 4], [0.1, 7], [11.9, 4], [11.9, 7], [4, 4], [8, 4], [4, 7], [8, 7]]; // prettier-ignore
  for (const [x, y] of cols)
    out.push(styled("Muros", { type: "hatch", a: P(x - 0.15, y - 0.15), b: P(x + 0.15, y + 0.15), ...SOLID }));
}
const SOLID = { hatchPattern: "SOLID", solidFill: true, hatchOpacity: 1 };
const pair = ([a, b]) => ({ a, b });

function openings(out) {
  WALLS.forEach((w, wi) => {
    const along = (s, off) => (w.dir === "x" ? P(s, w.at + off) : P(w.at + off, s));
    for (const [a, b] of w.windows) {
      out.push(styled("Aberturas", { type: "line", a: along(a, 0), b: along(a, w.t) }));
      out.push(styled("Aberturas", { type: "line", a: along(b, 0), b: along(b, w.t) }));
      out.push(styled("Aberturas", { type: "line", a: along(a, w.t * 0.4), b: along(b, w.t * 0.4) }));
      out.push(styled("Aberturas", { type: "line", a: along(a, w.t * 0.6), b: along(b, w.t * 0.6) }));
      // the bedroom windows of the west front have a sill outside the wall
      if (wi === 2) {
        out.push(styled("Aberturas", { type: "line", a: along(a - 0.05, -0.06), b: along(b + 0.05, -0.06) }));
        out.push(styled("Aberturas", { type: "line", a: along(a - 0.05, -0.06), b: along(a - 0.05, 0) }));
      }
    }
    w.doors.forEach(([a, b], di) => {
      out.push(styled("Aberturas", { type: "line", a: along(a, 0), b: along(a, w.t) }));
      out.push(styled("Aberturas", { type: "line", a: along(b, 0), b: along(b, w.t) }));
      if (!SWING_DOORS.has(`${wi}:${di}`)) return;
      // the leaf stands open at a right angle; the swing runs from the closed to the open position
      const width = b - a;
      const hinge = along(a, w.t);
      const open = w.dir === "x" ? P(hinge.x, hinge.y + width) : P(hinge.x + width, hinge.y);
      const closed = along(b, w.t);
      const ang = Math.PI / 4;
      const ux = (closed.x - hinge.x) / width, uy = (closed.y - hinge.y) / width; // prettier-ignore
      const vx = (open.x - hinge.x) / width, vy = (open.y - hinge.y) / width; // prettier-ignore
      const through = P(hinge.x + width * (Math.cos(ang) * ux + Math.sin(ang) * vx), hinge.y + width * (Math.cos(ang) * uy + Math.sin(ang) * vy)); // prettier-ignore
      if (wi !== 0) out.push(styled("Aberturas", { type: "line", a: hinge, b: open }));
      out.push(styled("Aberturas", { type: "arc", pts: [closed, through, open] }));
    });
  });
}

function dimensions(out) {
  const yDim = -1.5;
  for (let i = 0; i + 1 < GRID_X.length; i++) {
    out.push(styled("Cotas", { type: "dim", a: P(GRID_X[i], yDim), b: P(GRID_X[i + 1], yDim) }));
  }
  const xDim = W + 1.1;
  for (let i = 0; i + 1 < GRID_Y.length; i++) {
    out.push(styled("Cotas", { type: "dim", a: P(xDim, GRID_Y[i]), b: P(xDim, GRID_Y[i + 1]) }));
  }
  out.push(styled("Cotas", { type: "dim", a: P(0, -1.9), b: P(W, -1.9) }));
  out.push(styled("Cotas", { type: "dim", a: P(W + 1.6, 0), b: P(W + 1.6, H) }));
  out.push(styled("Cotas", { type: "dim", a: P(5, H + 0.6), b: P(6.5, H + 0.6) }));
  // extension lines from the building to the dimension lines
  for (const x of GRID_X) out.push(styled("Cotas", { type: "line", a: P(x, -0.25), b: P(x, yDim - 0.1) }));
  for (const y of GRID_Y) out.push(styled("Cotas", { type: "line", a: P(W + 0.25, y), b: P(xDim + 0.1, y) }));
  out.push(styled("Cotas", { type: "line", a: P(0, -0.25), b: P(0, -1.98) }));
}

function grid(out) {
  const r = 0.35;
  GRID_X.forEach((x, i) => {
    out.push(styled("Ejes", { type: "line", a: P(x, -0.8), b: P(x, H + 0.85) }));
    out.push(styled("Ejes", { type: "circle", a: P(x, H + 1.2), b: P(x + r, H + 1.2) }));
    out.push(styled("Ejes", { type: "text", a: P(x - 0.08, H + 1.1), text: String(i + 1), textHeight: 12 }));
  });
  GRID_Y.forEach((y, i) => {
    out.push(styled("Ejes", { type: "line", a: P(-0.65, y), b: P(W + 0.2, y) }));
    out.push(styled("Ejes", { type: "circle", a: P(-1.0, y), b: P(-1.0 + r, y) }));
    out.push(styled("Ejes", { type: "text", a: P(-1.08, y - 0.1), text: "ABCDEF"[i], textHeight: 12 }));
  });
}

function fixtures(out) {
  const add = (e) => out.push(styled("Equipamiento", e));
  // kitchen counter along the top wall of the kitchen, with the stove's burners
  add({ type: "rect", a: P(8.2, 10.2), b: P(11.8, 10.8) });
  add({ type: "rect", a: P(11.2, 7.2), b: P(11.8, 10.2) });
  add({ type: "line", a: P(8.2, 10.25), b: P(11.75, 10.25) });
  add({ type: "line", a: P(11.25, 7.2), b: P(11.25, 10.2) });
  for (const x of [9.6, 10.0, 10.4]) add({ type: "circle", a: P(x, 10.5), b: P(x + 0.12, 10.5) });
  // shower of the bathroom
  add({ type: "rect", a: P(10.9, 0.2), b: P(11.8, 1.1) });
  add({ type: "line", a: P(10.9, 0.2), b: P(11.8, 1.1) });
  add({ type: "line", a: P(10.9, 1.1), b: P(11.8, 0.2) });
  // wardrobes of the bedrooms
  add({ type: "rect", a: P(0.2, 3.3), b: P(2.2, 3.94) });
  add({ type: "rect", a: P(0.2, 7.06), b: P(2.2, 7.7) });
  // stair to the terrace: ten treads
  add({ type: "rect", a: P(4.2, 7.2), b: P(5.2, 10.2) });
  for (let k = 1; k <= 10; k++) add({ type: "line", a: P(4.2, 7.2 + 0.27 * k), b: P(5.2, 7.2 + 0.27 * k) });
}

function furniture(out) {
  const bySymbol = Object.fromEntries(FURNITURE_CATALOG.map((f) => [f.id, f]));
  const counts = {};
  const place = (id, x, y, angleDeg = 0, extra = []) => {
    counts[id] = (counts[id] || 0) + 1;
    const groupId = `demo-${id}-${counts[id]}`;
    const style = { ...styled("Mobiliario", {}) };
    for (const e of placeSymbol(bySymbol[id], P(x, y), { angleDeg, groupId, style })) out.push(e);
    for (const e of extra) out.push(styled("Mobiliario", { ...e, groupId }));
  };
  const lamp = (x, y) => ({ type: "circle", a: P(x, y), b: P(x + 0.2, y) });
  const table = (x, y) => ({ type: "rect", a: P(x, y), b: P(x + 0.45, y + 0.4) });
  place("sofa", 0.9, 8.1, 0, [lamp(0.55, 8.55), lamp(3.35, 8.55)]);
  place("sillon", 1.2, 10.6, 270);
  place("sillon", 2.2, 10.6, 270);
  place("mesacentro", 1.4, 9.3);
  place("cama", 0.9, 0.5, 0, [table(0.35, 2.1), table(2.5, 2.1)]);
  place("cama", 0.9, 4.3, 0, [table(0.35, 5.9), table(2.5, 5.9)]);
  place("mesa", 5.4, 9.0);
  for (const [x, y, a] of [[5.8, 8.5, 0], [6.9, 8.5, 0], [6.3, 10.4, 180], [7.4, 10.4, 180]]) place("silla", x, y, a); // prettier-ignore
  place("inodoro", 9.2, 0.2);
  place("fregadero", 9.1, 10.2);
}

function texts(out) {
  const t = (x, y, text, px = 14) => out.push(styled("Textos", { type: "text", a: P(x, y), text, textHeight: px }));
  t(1.2, 7.6, "SALA");
  t(5.3, 8.1, "COMEDOR");
  t(9.0, 8.0, "COCINA");
  t(1.1, 2.6, "DORMITORIO 1");
  t(1.1, 6.3, "DORMITORIO 2");
  t(9.2, 2.3, "BAÑO");
  t(5.0, 4.5, "CIRCULACIÓN");
  t(8.7, 5.2, "PATIO");
  t(5.0, 3.0, "NPT ±0.00", 12);
  t(4.35, 9.6, "SUBE", 11);
  t(0, 13.4, "PLANTA ARQUITECTÓNICA  |  VIVIENDA DEMO", 20);
  t(0, 12.9, "Plano editable · todas las cotas en metros", 12);
}

function texture(out) {
  out.push(
    styled("Texturas", {
      type: "hatch",
      a: P(8.1, 7.06),
      b: P(11.8, 10.8),
      hatchPattern: "GRID",
      hatchSpacing: 20,
      hatchOpacity: 0.18,
    }),
  );
  out.push(styled("Texturas", { type: "rect", a: P(8.1, 7.06), b: P(11.8, 10.8) }));
}

/** The demonstration drawing `ulmaCadDemo`: version 2 and its shapes. */
export function buildDemoDrawing() {
  const shapes = [];
  texture(shapes);
  walls(shapes);
  openings(shapes);
  grid(shapes);
  dimensions(shapes);
  fixtures(shapes);
  furniture(shapes);
  texts(shapes);
  return { version: 2, shapes };
}
