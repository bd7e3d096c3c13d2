// The furniture recipes of the library: each entry's pieces from the building blocks, sized by
// the entry's W × D × H. Materials are the blocks' defaults unless a recipe says otherwise.
import { board, cabinet, cushion, fourLegs, handle, knob, ring, rod, sink } from "./blocks.js";

const WHITE = "white";
const BODY = "metal-4-0";

function appliance(W, D, H, details) {
  return [cushion("Cuerpo", [0, 0, 0], [W, D, H], BODY), ...details];
}

function fourKnobs(W, z) {
  return [0.2, 0.4, 0.6, 0.8].map((f) => knob("Perilla", [W * f, -0.02, z], [0.02, 0.02, 0.02]));
}

function seat(W, D, H, { seats = 1, arms = true, back = true, legH = 0.1 } = {}) {
  const armW = arms ? 0.16 : 0;
  const pieces = [];
  const inner = W - 2 * armW;
  const seatD = back ? D - 0.2 : D;
  for (let i = 0; i < seats; i++) {
    const w = inner / seats;
    pieces.push(cushion("Cojín de asiento", [armW + i * w, 0, legH], [w, seatD, 0.45 * H - legH]));
    if (back) pieces.push(cushion("Cojín de respaldo", [armW + i * w, D - 0.22, 0.45 * H], [w, 0.22, 0.55 * H]));
  }
  if (arms) {
    pieces.push(cushion("Brazo", [0, 0, legH], [armW, D, 0.65 * H - legH]));
    pieces.push(cushion("Brazo", [W - armW, 0, legH], [armW, D, 0.65 * H - legH]));
  }
  for (const [x, y] of [
    [0.04, 0.04],
    [0.04, D - 0.08],
    [W - 0.08, 0.04],
    [W - 0.08, D - 0.08],
  ])
    pieces.push(board("Pata", [x, y, 0], [0.04, 0.04, legH], "steel"));
  return pieces;
}

function table(W, D, H, extra = []) {
  return [cushion("Tablero", [0, 0, H - 0.05], [W, D, 0.05], "pbr-oak"), ...fourLegs(W, D, H - 0.05), ...extra];
}

function chair(W, D, H, seatH, extra = []) {
  return [
    cushion("Asiento", [0, 0, seatH - 0.08], [W, D - 0.05, 0.08]),
    cushion("Respaldo", [0, D - 0.07, seatH], [W, 0.07, H - seatH]),
    ...extra,
  ];
}

function bed(W, D, H) {
  const pillows = W > 1.1 ? [0.06, W / 2 + 0.02] : [0.1];
  const pw = W > 1.1 ? W / 2 - 0.08 : W - 0.2;
  return [
    board("Base", [0, 0, 0.12], [W, D, 0.2], "pbr-walnut"),
    ...fourLegs(W, D, 0.12, "pbr-walnut"),
    cushion("Colchón", [0.03, 0.03, 0.32], [W - 0.06, D - 0.1, 0.22], WHITE),
    cushion("Cabecera", [0, D - 0.08, 0.2], [W, 0.08, H - 0.2]),
    ...pillows.map((x) => cushion("Almohada", [x, D - 0.5, 0.54], [pw, 0.38, 0.12], WHITE)),
    cushion("Manta", [0.01, 0.02, 0.5], [W - 0.02, 0.55 * D, 0.06], "surface11-fabric-2", "#6f8aa8"),
  ];
}

function lamp(W, D, H, hanging) {
  const cx = W / 2;
  const cy = D / 2;
  if (hanging) {
    return [
      rod("Cable", [cx, cy, 0.25], 0.006, H - 0.25, "steel"),
      rod("Pantalla", [cx, cy, 0], W / 2, 0.25, WHITE),
      knob("Bombilla", [cx, cy, 0.05], [0.05, 0.05, 0.05], "yellow"),
    ];
  }
  return [
    rod("Base", [cx, cy, 0], W / 2 - 0.05, 0.03, "steel"),
    rod("Pie", [cx, cy, 0.03], 0.012, H - 0.33, "steel"),
    rod("Pantalla", [cx, cy, H - 0.3], W / 2, 0.3, WHITE),
    knob("Bombilla", [cx, cy, H - 0.2], [0.05, 0.05, 0.05], "yellow"),
  ];
}

const BOOK_COLOURS = ["#8c3b2f", "#2f5d8c", "#c9a227", "#3d7a4f", "#6b4c8a"];

function bookcase(W, D, H) {
  const pieces = [board("Lateral", [0, 0, 0], [0.03, D, H]), board("Lateral", [W - 0.03, 0, 0], [0.03, D, H])];
  const gap = (H - 0.03) / 5;
  for (let k = 0; k < 6; k++) pieces.push(board("Repisa", [0.03, 0, k * gap], [W - 0.06, D, 0.03]));
  for (let k = 0; k < 5; k++) {
    for (let b = 0; b < 5; b++) {
      const bh = gap * (0.6 + 0.07 * b);
      pieces.push(
        board("Libro", [0.08 + b * 0.07, 0.04, k * gap + 0.03], [0.05, D - 0.08, bh], WHITE, BOOK_COLOURS[(b + k) % 5]),
      );
    }
  }
  return pieces;
}

function pergola(W, D, H) {
  const p = 0.12;
  const pieces = [
    [0, 0],
    [W - p, 0],
    [0, D - p],
    [W - p, D - p],
  ].map(([x, y]) => board("Poste", [x, y, 0], [p, p, H - 0.2]));
  pieces.push(board("Viga", [0, 0, H - 0.2], [W, p, 0.2]), board("Viga", [0, D - p, H - 0.2], [W, p, 0.2]));
  for (let i = 0; i < 10; i++) {
    pieces.push(board("Cabio", [(i * (W - 0.06)) / 9, -0.15, H - 0.08], [0.06, D + 0.3, 0.08]));
  }
  return pieces;
}

/** Recipe functions by entry id: (W, D, H) → pieces. */
export const RECIPES = {
  "kitchen-sink": (W, D, H) => [...cabinet(W, D, H), ...sink(W, D, H)],
  "kitchen-drawers": (W, D, H) => cabinet(W, D, H, { drawers: true }),
  "kitchen-double": (W, D, H) => cabinet(W, D, H, { doors: 2 }),
  "kitchen-island": (W, D, H) => [
    ...cabinet(W, D - 0.16, H - 0.04, { top: false }),
    board("Encimera", [-0.08, -0.08, H - 0.04], [W + 0.16, D, 0.04], "pbr-marble"),
    board("Repisa", [0.05, D - 0.16, 0.3], [W - 0.1, 0.14, 0.025]),
    board("Repisa", [0.05, D - 0.16, 0.6], [W - 0.1, 0.14, 0.025]),
  ],
  "upper-glass": (W, D, H) => cabinet(W, D, H, { glass: true, top: false }),
  "upper-solid": (W, D, H) => cabinet(W, D, H, { top: false }),
  oven: (W, D, H) =>
    appliance(W, D, H, [
      board("Puerta", [0.03, -0.01, 0.05], [W - 0.06, 0.02, H - 0.2], WHITE),
      board("Ventana", [0.08, -0.015, 0.12], [W - 0.16, 0.01, H - 0.36], "dark"),
      handle([W / 2 - 0.2, -0.04, H - 0.2], 0.4),
      ...fourKnobs(W, H - 0.08),
    ]),
  fridge: (W, D, H) =>
    appliance(W, D, H, [
      board("Puerta", [0.02, -0.01, 0.05], [W - 0.04, 0.02, H - 0.08], WHITE),
      board("Junta", [W / 2 - 0.004, -0.015, 0.05], [0.008, 0.01, H - 0.08], "dark"),
      board("Tirador", [W / 2 - 0.06, -0.04, 0.8], [0.025, 0.025, 0.7], "metal-4-1"),
      board("Tirador", [W / 2 + 0.035, -0.04, 0.8], [0.025, 0.025, 0.7], "metal-4-1"),
    ]),
  cooktop: (W, D, H) => [
    ...appliance(W, D, H, [
      board("Puerta", [0.03, -0.01, 0.05], [W - 0.06, 0.02, H - 0.2], WHITE),
      board("Ventana", [0.08, -0.015, 0.15], [W - 0.16, 0.01, H - 0.4], "dark"),
      handle([W / 2 - 0.2, -0.04, H - 0.22], 0.4),
      ...fourKnobs(W, H - 0.08),
    ]),
    ...[
      [0.3, 0.3],
      [0.7, 0.3],
      [0.3, 0.7],
      [0.7, 0.7],
    ].map(([fx, fy]) => rod("Quemador", [W * fx, D * fy, H], 0.07, 0.015, "dark")),
  ],
  hood: (W, D, H) => [
    cushion("Campana", [0, 0, 0], [W, D, 0.25], BODY),
    board("Chimenea", [W / 2 - 0.15, D - 0.3, 0.25], [0.3, 0.25, H - 0.25], BODY),
    board("Filtro", [0.08, 0.08, -0.005], [W / 2 - 0.12, D - 0.16, 0.01], "dark"),
    board("Filtro", [W / 2 + 0.04, 0.08, -0.005], [W / 2 - 0.12, D - 0.16, 0.01], "dark"),
  ],
  dishwasher: (W, D, H) =>
    appliance(W, D, H, [
      board("Puerta", [0.03, -0.01, 0.05], [W - 0.06, 0.02, H - 0.2], WHITE),
      handle([W / 2 - 0.2, -0.04, H - 0.2], 0.4),
      ...fourKnobs(W, H - 0.08),
    ]),
  washer: (W, D, H) =>
    appliance(W, D, H, [
      board("Panel", [0.03, -0.01, H - 0.15], [W - 0.06, 0.02, 0.12], WHITE),
      ring("Aro de la puerta", [W / 2, -0.02, 0.4], 0.2, 0.03, [1, 1], WHITE),
      knob("Ojo de buey", [W / 2, -0.01, 0.4], [0.18, 0.02, 0.18], "glass"),
    ]),
  vanity: (W, D, H) => [...cabinet(W, D, H), ...sink(W, D, H)],
  basin: (W, D, H) => [
    cushion("Lavabo", [0, 0, 0], [W, D, H - 0.02], WHITE),
    rod("Desagüe", [W / 2, D / 2, H - 0.03], 0.03, 0.012, "metal-4-1"),
  ],
  toilet: (W, D, H) => [
    cushion("Taza", [0.04, 0, 0], [W - 0.08, D - 0.18, 0.4], WHITE),
    cushion("Asiento", [0.02, 0, 0.4], [W - 0.04, D - 0.2, 0.04], WHITE),
    cushion("Cisterna", [0, D - 0.18, 0.38], [W, 0.18, H - 0.38], WHITE),
    rod("Pulsador", [W / 2, D - 0.09, H], 0.025, 0.012, "metal-4-1"),
  ],
  bathtub: (W, D, H) => [
    cushion("Bañera", [0, 0, 0], [W, D, H - 0.05], WHITE),
    board("Borde", [0, 0, H - 0.05], [W, 0.06, 0.05], WHITE),
    board("Borde", [0, D - 0.06, H - 0.05], [W, 0.06, 0.05], WHITE),
    board("Borde", [0, 0.06, H - 0.05], [0.06, D - 0.12, 0.05], WHITE),
    board("Borde", [W - 0.06, 0.06, H - 0.05], [0.06, D - 0.12, 0.05], WHITE),
    board("Agua", [0.06, 0.06, H - 0.12], [W - 0.12, D - 0.12, 0.005], "glass"),
  ],
  shower: (W, D, H) => [
    board("Plato", [0, 0, 0], [W, D, 0.06], WHITE),
    board("Mampara", [0, 0, 0.06], [0.01, D, H - 0.06], "glass"),
    board("Mampara", [W - 0.01, 0, 0.06], [0.01, D, H - 0.06], "glass"),
    board("Mampara", [0.01, 0, 0.06], [W - 0.02, 0.01, H - 0.06], "glass"),
    rod("Tubo", [W / 2, D - 0.05, 1], 0.012, H - 1.1, "metal-4-1"),
    knob("Rociador", [W / 2, D - 0.15, H - 0.12], [0.1, 0.1, 0.02], "metal-4-1"),
    handle([W / 2 - 0.05, D - 0.06, 1.1], 0.1),
  ],
  "mirror-bath": (W, D, H) => [
    board("Marco", [0, D - 0.03, 0.15], [W, 0.03, H - 0.15], "steel"),
    board("Espejo", [0.03, D - 0.035, 0.18], [W - 0.06, 0.01, H - 0.21], "glass"),
    board("Repisa", [0, 0, 0], [W, D, 0.03], WHITE),
  ],
  "sofa-two": (W, D, H) => seat(W, D, H, { seats: 2 }),
  "sofa-three": (W, D, H) => seat(W, D, H, { seats: 3 }),
  "sofa-corner": (W, D, H) =>
    [
      ...seat(W, 0.95, H, { seats: 3 }),
      cushion("Chaise longue", [W - 0.16 - 0.74, -(D - 0.95), 0.1], [0.74, D - 0.95, 0.45 * H - 0.1]),
    ].map((p) => shiftY(p, D - 0.95)),
  armchair: (W, D, H) => seat(W, D, H, { seats: 1 }),
  ottoman: (W, D, H) => seat(W, D, H, { seats: 1, arms: false, back: false }),
  media: (W, D, H) => cabinet(W, D, H, { top: false, doors: 2 }),
  "dining-round": (W, D, H) => [
    rod("Base", [W / 2, D / 2, 0], 0.25, 0.03, "steel"),
    rod("Columna", [W / 2, D / 2, 0.03], 0.05, H - 0.08, "steel"),
    rod("Tablero", [W / 2, D / 2, H - 0.05], W / 2, 0.05, "pbr-oak"),
  ],
  "dining-six": (W, D, H) => table(W, D, H),
  "chair-upholstered": (W, D, H) => [...chair(W, D, H, 0.45), ...fourLegs(W, D, 0.37, "steel", 0.03)],
  "bar-chair": (W, D, H) => [
    ...chair(W, D, H, 0.7),
    ...fourLegs(W, D, 0.62, "steel", 0.03),
    board("Reposapiés", [0.05, 0.05, 0.25], [W - 0.1, 0.03, 0.03], "steel"),
  ],
  "bed-single": bed,
  "bed-queen": bed,
  nightstand: (W, D, H) => cabinet(W, D, H, { drawers: true, top: false }),
  wardrobe: (W, D, H) => [
    ...cabinet(W, D, H, { top: false, doors: 1 }),
    board("Junta", [W / 3 - 0.004, -0.01, 0.12], [0.008, 0.03, H - 0.18], "dark"),
    board("Junta", [(2 * W) / 3 - 0.004, -0.01, 0.12], [0.008, 0.03, H - 0.18], "dark"),
    ...[W / 3 - 0.06, (2 * W) / 3 - 0.06, W - 0.1].map((x) =>
      board("Tirador", [x, -0.035, H / 2 - 0.3], [0.025, 0.025, 0.6], "metal-4-1"),
    ),
  ],
  "desk-detailed": (W, D, H) =>
    table(W, D, H, [
      ...[0, 1, 2].map((k) => board("Cajón", [W - 0.5, 0.02, 0.12 + k * 0.18], [0.4, D - 0.1, 0.16], "pbr-walnut")),
      ...[0, 1, 2].map((k) => handle([W - 0.4, -0.01, 0.19 + k * 0.18])),
    ]),
  "office-chair": (W, D, H) => [
    ...[0, 1, 2, 3, 4].map((k) => {
      const a = (k * 2 * Math.PI) / 5;
      return board(
        "Radio",
        [W / 2 + 0.14 * Math.cos(a) - 0.14, D / 2 + 0.14 * Math.sin(a) - 0.02, 0.03],
        [0.28, 0.04, 0.03],
        "steel",
      );
    }),
    rod("Columna", [W / 2, D / 2, 0.06], 0.025, 0.34, "steel"),
    ...chair(W - 0.1, D, H, 0.48).map((p) => shiftX(p, 0.05)),
    board("Apoyabrazos", [0, 0.1, 0.62], [0.05, D - 0.2, 0.04], "dark"),
    board("Apoyabrazos", [W - 0.05, 0.1, 0.62], [0.05, D - 0.2, 0.04], "dark"),
  ],
  bookcase,
  conference: (W, D, H) => table(W, D, H),
  pendant: (W, D, H) => lamp(W, D, H, true),
  "floor-lamp": (W, D, H) => lamp(W, D, H, false),
  "table-lamp": (W, D, H) => lamp(W, D, H, false),
  pergola,
  picnic: (W, D, H) => [
    ...table(W, 0.8, H).map((p) => shiftY(p, (D - 0.8) / 2)),
    board("Banco", [0, 0, 0.42], [W, 0.3, 0.04]),
    board("Banco", [0, D - 0.3, 0.42], [W, 0.3, 0.04]),
    ...fourLegs(W, D, 0.42),
  ],
};

function moveRecord(piece, dx, dy) {
  if (piece.type === "mesh") {
    const p = piece.params.positions;
    for (let i = 0; i < p.length; i += 3) {
      p[i] += dx;
      p[i + 1] += dy;
    }
  } else piece.pos = [piece.pos[0] + dx, piece.pos[1] + dy, piece.pos[2]];
  return piece;
}
const shiftX = (piece, dx) => moveRecord(piece, dx, 0);
const shiftY = (piece, dy) => moveRecord(piece, 0, dy);
