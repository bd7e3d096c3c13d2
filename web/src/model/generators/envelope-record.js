// The record of a BIM envelope generator (curtain wall, railing, ramp, strip foundation, zone),
// kept in its group's params so that the group can be edited and rebuilt.

export const ENVELOPE_KINDS = Object.freeze({
  curtain: { label: "Muro cortina", category: "Muro cortina" },
  rail: { label: "Barandilla / pasamanos", category: "Barandilla" },
  ramp: { label: "Rampa", category: "Rampa" },
  foundation: { label: "Cimentación corrida", category: "Cimentación" },
  zone: { label: "Zona / ambiente", category: "Zona" },
});

export const ENVELOPE_DEFAULTS = Object.freeze({
  kind: "curtain",
  length: 6,
  width: 1.2,
  height: 3,
  count: 4,
  thickness: 0.12,
  name: "Ambiente",
  level: "Planta baja",
});

const RANGE_MESSAGE = "Usa dimensiones de 0.01–1000 m y entre 1 y 64 módulos.";
const MIN_PANE = 0.15; // m

function text(value, fallback) {
  const s = value === undefined || value === null ? fallback : String(value);
  return s.slice(0, 80);
}

/**
 * Lays the defaults under `record` and checks it; returns the normalised record.
 * @param {object} record
 */
export function checkEnvelopeGenerator(record) {
  if (!record || typeof record !== "object" || Array.isArray(record)) throw new Error("Generador BIM inválido.");
  const r = { ...ENVELOPE_DEFAULTS };
  for (const key of Object.keys(ENVELOPE_DEFAULTS)) if (record[key] !== undefined) r[key] = record[key];
  if (!Object.hasOwn(ENVELOPE_KINDS, r.kind)) throw new Error("Generador BIM inválido.");
  for (const key of ["length", "width", "height", "thickness"]) {
    r[key] = Number(r[key]);
    if (!Number.isFinite(r[key]) || r[key] < 0.01 || r[key] > 1000) throw new Error(RANGE_MESSAGE);
  }
  r.count = Number(r.count);
  if (!Number.isInteger(r.count) || r.count < 1 || r.count > 64) throw new Error(RANGE_MESSAGE);
  if (r.kind === "curtain" && (r.length / r.count < MIN_PANE || r.height < MIN_PANE)) {
    throw new Error("Los paños deben superar 15 cm.");
  }
  r.name = text(r.name, ENVELOPE_DEFAULTS.name);
  r.level = text(r.level, ENVELOPE_DEFAULTS.level);
  return r;
}

/** The document's rule: only a group may hold the record, and it must normalise. */
export function validateGenerator23(record, context) {
  if (context?.object && context.object.type !== "group") throw new Error("Generador BIM inválido.");
  try {
    return checkEnvelopeGenerator(record);
  } catch {
    throw new Error("Generador BIM inválido.");
  }
}
