// BIM envelope generators: a curtain wall, a railing, a ramp, a strip foundation or a zone made
// of ordinary pieces in one group that keeps its generator record. The run goes along +X from 0
// to the length; box pieces are corner-anchored.
import { makeObject } from "../../model/index.js";
import { ENVELOPE_KINDS, checkEnvelopeGenerator } from "../../model/generators/envelope-record.js";

export { ENVELOPE_KINDS, checkEnvelopeGenerator };

/** A box piece spanning [x0, x1] × [y0, y1] × [z0, z1]. */
function span(name, material, [x0, x1], [y0, y1], [z0, z1]) {
  return makeObject("box", { w: x1 - x0, d: y1 - y0, h: z1 - z0 }, { name, material, pos: [x0, y0, z0] });
}

function curtainPieces(r) {
  const L = r.length;
  const u = L / r.count;
  const b = 0.05;
  const t = r.thickness;
  const H = r.height;
  const pieces = [];
  for (let i = 0; i <= r.count; i++) pieces.push(span("Montante", "steel", [i * u, i * u + b], [0, t], [0, H]));
  pieces.push(span("Travesaño", "steel", [0, L], [0, t], [0, b]));
  pieces.push(span("Travesaño", "steel", [0, L], [0, t], [H - b, H]));
  for (let i = 0; i < r.count; i++) {
    const c = (i + 0.5) * u;
    const half = (u - b) / 2;
    pieces.push(span("Paño de vidrio", "glass", [c - half, c + half], [0, 0.02], [b, H - b]));
  }
  return pieces;
}

function railPieces(r) {
  const L = r.length;
  const b = 0.04;
  const H = r.height;
  const pieces = [];
  for (let i = 0; i <= r.count; i++) {
    const x = (i * L) / r.count;
    pieces.push(span("Poste", "steel", [x, x + b], [0, b], [0, H]));
  }
  pieces.push(span("Travesaño", "steel", [0, L], [0, b], [0.5 * H, 0.5 * H + b]));
  pieces.push(span("Pasamanos", "steel", [0, L], [0, b], [H, H + b]));
  return pieces;
}

/** The ramp's closed wedge: 8 vertices, two triangles per face, normals outwards. */
export function rampMesh(L, W, H, T) {
  // prettier-ignore
  const positions = [
    0, 0, 0,  L, 0, 0,  L, W, 0,  0, W, 0,
    0, 0, T,  L, 0, H + T,  L, W, H + T,  0, W, T,
  ];
  // prettier-ignore
  const indices = [
    0, 2, 1, 0, 3, 2, // bottom
    4, 5, 6, 4, 6, 7, // top slope
    0, 1, 5, 0, 5, 4, // side y = 0
    3, 7, 6, 3, 6, 2, // side y = W
    0, 4, 7, 0, 7, 3, // low end
    1, 2, 6, 1, 6, 5, // high end
  ];
  return makeObject("mesh", { positions, indices, colors: [] }, { name: "Rampa", material: "concrete" });
}

function pieces(r) {
  switch (r.kind) {
    case "curtain":
      return curtainPieces(r);
    case "rail":
      return railPieces(r);
    case "foundation":
      return [span("Cimiento corrido", "concrete", [0, r.length], [0, r.width], [0, r.height])];
    case "zone":
      return [
        makeObject(
          "profile",
          {
            points: [
              [0, 0],
              [r.length, 0],
              [r.length, r.width],
              [0, r.width],
            ],
            h: 0.01,
          },
          { name: r.name, material: "white", color: "#8abada" },
        ),
      ];
    case "ramp":
      return [rampMesh(r.length, r.width, r.height, r.thickness)];
    default:
      throw new Error("Generador BIM inválido.");
  }
}

/** The slope of a ramp record in percent. */
export function rampSlope(record) {
  const r = checkEnvelopeGenerator(record);
  return (r.height / r.length) * 100;
}

/**
 * The group built from a generator record (normalised first).
 * @param {object} record
 * @param {object} [extra] fields laid over the new group (id, pos, rot, scale, layer…)
 */
export function envelopeGenerator(record, extra = {}) {
  const r = checkEnvelopeGenerator(record);
  const kind = ENVELOPE_KINDS[r.kind];
  return makeObject(
    "group",
    { children: pieces(r), generator23: r },
    {
      name: r.kind === "zone" ? r.name : kind.label,
      bim: { category: kind.category, level: r.level, code: "" },
      ...extra,
    },
  );
}

/**
 * The generator group rebuilt from a new record, keeping the old group's identity and placement.
 * @param {object} group the group holding `generator23`
 * @param {object} record the edited record
 */
export function regenerateEnvelope(group, record) {
  if (group.type !== "group" || !group.params?.generator23) throw new Error("Selecciona un generador BIM.");
  const rebuilt = envelopeGenerator(record);
  return {
    ...rebuilt,
    id: group.id,
    pos: group.pos,
    rot: group.rot,
    scale: group.scale,
    layer: group.layer,
    bim: { ...(group.bim || {}), category: rebuilt.bim.category, level: rebuilt.bim.level },
    ...(group.component20 ? { component20: group.component20 } : {}),
  };
}
