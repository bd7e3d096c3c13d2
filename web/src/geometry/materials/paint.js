// Painting as document edits (they run inside `mutate`): one face of an object, or whole pieces.
// Both refuse before changing anything, so a refused paint leaves every finish as it was.
import { isCatalogId } from "./catalog.js";

export const LOCKED_PIECE = "Desbloquea esta pieza para pintarla.";
export const UNKNOWN_MATERIAL = "Material desconocido; consulta la lista de materiales.";
const MAX_FACE_KEYS = 10000;

/** The object with `id` at any depth and the chain of groups above it, or null. */
function find(objects, id, above = []) {
  for (const object of objects) {
    if (object.id === id) return { object, above };
    if (object.type === "group") {
      const found = find(object.params.children || [], id, [...above, object]);
      if (found) return found;
    }
  }
  return null;
}

function lockedIn(doc, object) {
  if (object.locked === true) return true;
  return (doc.layers || []).some((l) => l.id === object.layer && l.locked === true);
}

/** The object to paint: it must exist and neither it, its layer nor a group above it be locked. */
function paintable(doc, id) {
  const found = find(doc.objects, id);
  if (!found) throw new Error("El objeto ya no existe.");
  if ([...found.above, found.object].some((o) => lockedIn(doc, o))) throw new Error(LOCKED_PIECE);
  return found.object;
}

function requireMaterial(material) {
  if (!isCatalogId(material)) throw new Error(UNKNOWN_MATERIAL);
}

/**
 * Sets the finish of one face: `faceMaterials[key]` = {material, color: null, part, faces (meshes)}.
 * @param {object} doc
 * @param {string} id the painted object (at any depth)
 * @param {{key: string, part: string, faces?: number[]}} face from `faceKey`
 * @param {string} material catalog id
 */
export function paintFace(doc, id, face, material) {
  requireMaterial(material);
  const object = paintable(doc, id);
  if (typeof face?.key !== "string" || !face.key.includes(":") || face.key.length > 250) {
    throw new Error("La cara elegida no se puede pintar.");
  }
  const map = object.faceMaterials && typeof object.faceMaterials === "object" ? object.faceMaterials : {};
  if (!Object.hasOwn(map, face.key) && Object.keys(map).length >= MAX_FACE_KEYS) {
    throw new Error("Esta pieza ya tiene demasiadas caras pintadas; píntala completa.");
  }
  const entry = { material, color: null, part: face.part };
  if (object.type === "mesh") {
    if (!Array.isArray(face.faces) || face.faces.length === 0) throw new Error("La cara elegida no se puede pintar.");
    entry.faces = [...face.faces];
    // A triangle belongs to one painted face: the new patch takes it from any older one.
    const taken = new Set(entry.faces);
    for (const [key, other] of Object.entries(map)) {
      if (key === face.key || !Array.isArray(other.faces)) continue;
      const left = other.faces.filter((t) => !taken.has(t));
      if (left.length === other.faces.length) continue;
      if (left.length) other.faces = left;
      else delete map[key];
    }
  }
  map[face.key] = entry;
  object.faceMaterials = map;
}

function paintTree(object, material) {
  object.material = material;
  object.color = null;
  delete object.faceMaterials;
  if (object.type === "mesh" && Array.isArray(object.params.colors)) object.params.colors = [];
  for (const child of object.params?.children ?? []) paintTree(child, material);
}

/**
 * Gives whole pieces one finish: groups recursively; colour overrides, face finishes and mesh
 * vertex colours are cleared. Every piece is checked before any is painted.
 * @param {object} doc
 * @param {string[]} ids
 * @param {string} material catalog id
 */
export function paintPiece(doc, ids, material) {
  requireMaterial(material);
  if (!ids.length) throw new Error("Selecciona una pieza.");
  const objects = ids.map((id) => paintable(doc, id));
  const lockedInside = (object) =>
    (object.params?.children ?? []).some((child) => lockedIn(doc, child) || lockedInside(child));
  if (objects.some(lockedInside)) throw new Error(LOCKED_PIECE);
  for (const object of objects) paintTree(object, material);
}
