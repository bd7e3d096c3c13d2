// Rules of free meshes: flat coordinate lists bounded so one validation stays cheap. Plain loops:
// a large terrain holds millions of numbers and these checks run on every load.

export const MAX_MESH_NUMBERS = 4500000;
const MAX_COORDINATE = 1000000;
const MAX_REGION = 1000000;

function allNumbersWithin(list, min, max) {
  for (let i = 0, n = list.length; i < n; i++) {
    const v = list[i];
    if (typeof v !== "number" || !(v >= min && v <= max)) return false;
  }
  return true;
}

function allIntegersWithin(list, min, max) {
  for (let i = 0, n = list.length; i < n; i++) {
    const v = list[i];
    if (!Number.isInteger(v) || v < min || v > max) return false;
  }
  return true;
}

function allFinite(list) {
  for (let i = 0, n = list.length; i < n; i++) {
    const v = list[i];
    if (typeof v !== "number" || !Number.isFinite(v)) return false;
  }
  return true;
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
  if (!(Array.isArray(uv) && uv.length === vertexCount(params) * 2 && allNumbersWithin(uv, 0, 1))) {
    throw new Error("Coordenadas de textura inválidas.");
  }
}

/** The four mesh rules, in the order their messages are reported. */
export function checkMeshGeometry(params) {
  const { positions, indices, colors, faceRegions61: regions } = params;
  if (regions !== undefined) {
    const ok =
      Array.isArray(regions) && regions.length === triangleCount(params) && allIntegersWithin(regions, 0, MAX_REGION);
    if (!ok) throw new Error("Regiones de malla inválidas.");
  }
  const positionsOk =
    Array.isArray(positions) &&
    positions.length % 3 === 0 &&
    positions.length <= MAX_MESH_NUMBERS &&
    allNumbersWithin(positions, -MAX_COORDINATE, MAX_COORDINATE) &&
    (!(Array.isArray(indices) && indices.length === 0) || positions.length % 9 === 0);
  if (!positionsOk) throw new Error("Malla inválida o demasiado grande.");
  const vertices = positions.length / 3;
  if (!(Array.isArray(indices) && indices.length % 3 === 0 && allIntegersWithin(indices, 0, vertices - 1))) {
    throw new Error("Índices inválidos.");
  }
  if (!(Array.isArray(colors) && (colors.length === 0 || colors.length === positions.length) && allFinite(colors))) {
    throw new Error("Colores de malla inválidos.");
  }
}
