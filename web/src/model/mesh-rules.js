// Rules of free meshes: flat coordinate lists bounded so one validation stays cheap.

export const MAX_MESH_NUMBERS = 4500000;
const MAX_COORDINATE = 1000000;
const MAX_REGION = 1000000;

function isFiniteNumber(n) {
  return typeof n === "number" && Number.isFinite(n);
}

function triangleCount(params) {
  const { positions, indices } = params;
  if (Array.isArray(indices) && indices.length > 0) return indices.length / 3;
  return Array.isArray(positions) ? positions.length / 9 : NaN;
}

function vertexCount(params) {
  return Array.isArray(params.positions) ? params.positions.length / 3 : NaN;
}

/** Texture coordinates: two values from 0 to 1 per vertex. */
export function checkMeshUv(params) {
  if (params.uv === undefined) return;
  const uv = params.uv;
  const ok =
    Array.isArray(uv) &&
    uv.length === vertexCount(params) * 2 &&
    uv.every((n) => isFiniteNumber(n) && n >= 0 && n <= 1);
  if (!ok) throw new Error("Coordenadas de textura inválidas.");
}

/** The four mesh rules, in the order their messages are reported. */
export function checkMeshGeometry(params) {
  const { positions, indices, colors, faceRegions61: regions } = params;
  if (regions !== undefined) {
    const ok =
      Array.isArray(regions) &&
      regions.length === triangleCount(params) &&
      regions.every((n) => Number.isInteger(n) && n >= 0 && n <= MAX_REGION);
    if (!ok) throw new Error("Regiones de malla inválidas.");
  }
  const positionsOk =
    Array.isArray(positions) &&
    positions.length % 3 === 0 &&
    positions.length <= MAX_MESH_NUMBERS &&
    positions.every((n) => isFiniteNumber(n) && Math.abs(n) <= MAX_COORDINATE) &&
    (!(Array.isArray(indices) && indices.length === 0) || positions.length % 9 === 0);
  if (!positionsOk) throw new Error("Malla inválida o demasiado grande.");
  const vertices = positions.length / 3;
  const indicesOk =
    Array.isArray(indices) &&
    indices.length % 3 === 0 &&
    indices.every((n) => Number.isInteger(n) && n >= 0 && n < vertices);
  if (!indicesOk) throw new Error("Índices inválidos.");
  const colorsOk =
    Array.isArray(colors) &&
    (colors.length === 0 || colors.length === positions.length) &&
    colors.every(isFiniteNumber);
  if (!colorsOk) throw new Error("Colores de malla inválidos.");
}
