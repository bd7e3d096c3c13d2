// The record of a parametric study (louvred screen, pergola, stack of plates, wave, hyperboloid
// and hyperbolic paraboloid), kept in its group's params so that the study can be regenerated.

export const STUDY_KINDS = Object.freeze({
  screen: "Celosía de lamas",
  pergola: "Pérgola",
  tower: "Volumen por niveles",
  hyperboloid: "Hiperboloide",
  hypar: "Paraboloide hiperbólico",
  wave: "Secuencia ondulada",
});

export const STUDY_DEFAULTS = Object.freeze({
  kind: "screen",
  width: 4,
  depth: 3,
  height: 3,
  count: 12,
  thickness: 0.12,
  twist: 0,
  waist: 0.45,
});

const RANGE = "Usa medidas de 0.30–60 m, 2–64 piezas, espesor desde 0.03 m y giro de −180 a 180°.";

/** Lays the defaults under `record` and checks it; returns the normalised record. */
export function checkStudy(record) {
  if (!record || typeof record !== "object" || Array.isArray(record)) throw new Error(RANGE);
  const r = { ...STUDY_DEFAULTS };
  for (const key of Object.keys(STUDY_DEFAULTS)) if (record[key] !== undefined) r[key] = record[key];
  if (!Object.hasOwn(STUDY_KINDS, r.kind)) throw new Error(RANGE);
  for (const key of ["width", "depth", "height", "count", "thickness", "twist", "waist"]) r[key] = Number(r[key]);
  const sizeOk = ["width", "depth", "height"].every((k) => Number.isFinite(r[k]) && r[k] >= 0.3 && r[k] <= 60);
  const countOk = Number.isInteger(r.count) && r.count >= 2 && r.count <= 64;
  const smallest = Math.min(r.width, r.depth, r.height);
  const thicknessOk = Number.isFinite(r.thickness) && r.thickness >= 0.03 && r.thickness <= smallest / 3;
  const twistOk = Number.isFinite(r.twist) && Math.abs(r.twist) <= 180;
  if (!sizeOk || !countOk || !thicknessOk || !twistOk) throw new Error(RANGE);
  if (!(Number.isFinite(r.waist) && r.waist >= 0.15 && r.waist <= 0.95)) {
    throw new Error("Cintura: usa una proporción entre 0.15 y 0.95.");
  }
  if (r.kind === "hyperboloid" && r.thickness >= (Math.min(r.width, r.depth) * r.waist) / 2) {
    throw new Error("Reduce el espesor o aumenta la cintura del hiperboloide.");
  }
  return r;
}

/** The document's rule for groups holding a study record. */
export function validateGenerator18(record, context) {
  if (context?.object && context.object.type !== "group") throw new Error("Estudio paramétrico inválido.");
  return checkStudy(record);
}
