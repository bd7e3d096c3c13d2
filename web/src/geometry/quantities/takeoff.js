// Quantity takeoff from element parameters (not from rendered meshes): counts, lengths, net
// areas and net volumes per element, grouped by level and BIM category, and areas and volumes
// per material and level with a waste allowance. Intersections between pieces are not deducted.
import * as THREE from "three";
import { impliedCategory } from "../bim.js";
import { LAYER_FINISHES } from "../assemblies.js";
import { catalogEntry, isCatalogId } from "../materials/catalog.js";
import { normaliseProfile, signedArea } from "../../model/index.js";
import { closedMeshVolume } from "./mesh-volume.js";

export const NO_LEVEL = "Sin nivel";
const WASTE_MESSAGE = "Usa una merma entre 0 y 100 %.";
const SCOPES = new Set(["visible", "all", "selection"]);
const UNMEASURED_TYPES = new Set(["line", "dimension", "furniture"]);

const MATERIAL_NAMES = {
  white: "Blanco / acabado genérico",
  steel: "Acero",
  concrete: "Hormigón",
  wood: "Madera",
  brick: "Mampostería",
  glass: "Vidrio",
};

/**
 * The display name of a material key: a layer finish's name, the names of the basic quantity
 * materials, the catalog name of any other finish, else the key itself; "" is "Sin material".
 */
export function materialDisplayName(key) {
  if (!key) return "Sin material";
  if (Object.hasOwn(LAYER_FINISHES, key)) return LAYER_FINISHES[key].name;
  if (Object.hasOwn(MATERIAL_NAMES, key)) return MATERIAL_NAMES[key];
  if (isCatalogId(key)) return catalogEntry(key).name;
  return key;
}

/** Net plan area of a profile: |outline| minus the holes, never below 0. */
export function profileNetArea(params) {
  const outline = Math.abs(signedArea(normaliseProfile(params.points)));
  const holes = (Array.isArray(params.holes) ? params.holes : []).reduce(
    (sum, hole) => sum + Math.abs(signedArea(normaliseProfile(hole))),
    0,
  );
  return Math.max(0, outline - holes);
}

function openingsArea(params) {
  return (params.openings || []).reduce((sum, o) => sum + o.width * o.height, 0);
}

/** Volume of an object in its own units (scale not applied), or null when it has none. */
export function parametricVolume(object) {
  const p = object.params || {};
  switch (object.type) {
    case "box":
    case "slab":
      return p.w * p.d * p.h;
    case "cylinder":
      return Math.PI * p.r * p.r * p.h;
    case "profile":
      return profileNetArea(p) * (Number(p.h) || 0);
    case "wall":
      return Math.max(0, p.length * p.h - openingsArea(p)) * p.thickness;
    case "roof":
      return p.w * p.d * p.thickness;
    case "mesh":
      return closedMeshVolume(p);
    default:
      return null;
  }
}

const euler = new THREE.Euler();
const quaternion = new THREE.Quaternion();
const position = new THREE.Vector3();
const scale = new THREE.Vector3();
/** The transform of an object record in its parent's frame. */
function localMatrix(object) {
  const [x, y, z] = object.pos || [0, 0, 0];
  const [rx, ry, rz] = object.rot || [0, 0, 0];
  const [sx, sy, sz] = object.scale || [1, 1, 1];
  quaternion.setFromEuler(euler.set(rx, ry, rz, "XYZ"));
  return new THREE.Matrix4().compose(position.set(x, y, z), quaternion, scale.set(sx, sy, sz));
}

/** `parent` × the object's own transform (the parent is not changed). */
function fullMatrix(parent, object) {
  const local = localMatrix(object);
  return parent ? local.premultiply(parent) : local;
}

/** Scale factors of a full transform: volume, lengths along local axes, areas of local planes. */
function factors(matrix) {
  const e = matrix.elements; // column-major: local X is (e0, e1, e2), Y (e4, e5, e6), Z (e8, e9, e10)
  const crossLength = (a, b) => {
    const x = e[a + 1] * e[b + 2] - e[a + 2] * e[b + 1];
    const y = e[a + 2] * e[b] - e[a] * e[b + 2];
    const z = e[a] * e[b + 1] - e[a + 1] * e[b];
    return Math.sqrt(x * x + y * y + z * z);
  };
  return {
    volume: Math.abs(matrix.determinant()),
    x: Math.sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]),
    z: Math.sqrt(e[8] * e[8] + e[9] * e[9] + e[10] * e[10]),
    xy: crossLength(0, 4),
    xz: crossLength(0, 8),
  };
}

function text(value, max = 80) {
  return typeof value === "string" ? value.trim().slice(0, max) : "";
}

function hasLayers(object) {
  return (
    (object.type === "wall" || object.type === "slab") &&
    Array.isArray(object.params.layers) &&
    object.params.layers.length > 0
  );
}

/**
 * The takeoff of a document.
 * @param {object} doc
 * @param {{scope?: "visible"|"all"|"selection", selection?: string[], level?: string, waste?: number}} [options]
 */
export function takeoff(doc, options = {}) {
  const waste = options.waste ?? 0;
  if (typeof waste !== "number" || !Number.isFinite(waste) || waste < 0 || waste > 100) throw new Error(WASTE_MESSAGE);
  const scope = SCOPES.has(options.scope) ? options.scope : "visible";
  const levelFilter = text(options.level);
  const hiddenLayers = new Set((doc.layers || []).filter((l) => l.visible === false).map((l) => l.id));
  const shown = (o) => scope === "all" || (o.visible !== false && !hiddenLayers.has(o.layer));

  const elements = [];
  const skipped = [];
  const meshOnly = [];
  const materials = new Map();

  function addMaterialRow(element, level, row) {
    const key = row.key || "";
    const volume = Math.max(0, row.volume);
    const id = level + "\u0000" + key;
    let entry = materials.get(id);
    if (!entry) {
      entry = { level, material: key, name: materialDisplayName(key), area: 0, volume: 0, ids: new Set() };
      materials.set(id, entry);
    }
    entry.area += row.area;
    entry.volume += volume;
    entry.ids.add(element.id);
    element.layers.push({ name: row.name, material: materialDisplayName(key), area: row.area, volume });
  }

  /**
   * A classified group's descendants: their volume and material rows, or null when one of them
   * cannot be measured.
   */
  function groupContents(group, matrix) {
    let volume = 0;
    let meshes = false;
    const rows = [];
    const visit = (object, parent) => {
      for (const child of object.params.children || []) {
        if (!shown(child) || child.type === "line" || child.type === "dimension") continue;
        const m = fullMatrix(parent, child);
        if (child.type === "group") {
          if (!visit(child, m)) return false;
          continue;
        }
        const own = parametricVolume(child);
        if (own === null || !Number.isFinite(own)) return false;
        const v = own * factors(m).volume;
        volume += v;
        if (child.type === "mesh") meshes = true;
        if (hasLayers(child)) {
          const total = child.type === "wall" ? child.params.thickness : child.params.h;
          for (const layer of child.params.layers) {
            rows.push({
              name: layer.name,
              key: layer.finish || layer.material,
              area: 0,
              volume: (v * layer.thickness) / total,
            });
          }
        } else rows.push({ name: child.name, key: child.material || "white", area: 0, volume: v });
      }
      return true;
    };
    if (!visit(group, matrix)) return null;
    return { volume, rows, meshes };
  }

  function walk(object, parentMatrix, inheritedLevel, path) {
    const matrix = fullMatrix(parentMatrix, object);
    const names = [...path, object.name || object.type];
    const pathName = names.join(" / ");
    const category = text(impliedCategory(object));
    const ownLevel = text(object.bim?.level);
    if (object.type === "group" && !category) {
      for (const child of object.params.children || []) {
        if (shown(child)) walk(child, matrix, ownLevel || inheritedLevel, names);
      }
      return;
    }
    const level = (ownLevel || inheritedLevel || NO_LEVEL).slice(0, 80);
    if (levelFilter && level !== levelFilter) return;
    if (!category || category === "Otro") {
      if (!UNMEASURED_TYPES.has(object.type)) skipped.push(pathName);
      return;
    }
    const f = factors(matrix);
    const p = object.params || {};
    const element = {
      id: object.id,
      name: pathName,
      code: text(object.bim?.code),
      category,
      level,
      count: 1,
      length: 0,
      area: 0,
      volume: 0,
      openings: 0,
      openingArea: 0,
      material: text(object.bim?.quantityMaterial) || object.material || "white",
      layers: [],
    };
    let rows = null; // material rows given by the measure itself
    const generator = object.type === "group" ? p.generator23 : null;
    if (object.type === "wall") {
      const holes = openingsArea(p);
      element.openings = (p.openings || []).length;
      element.openingArea = holes * f.xz;
      element.area = Math.max(0, p.length * p.h * f.xz - element.openingArea);
      element.length = p.length * f.x;
      element.volume = Math.max(0, p.length * p.h - holes) * p.thickness * f.volume;
    } else if (object.type === "slab") {
      element.area = p.w * p.d * f.xy;
      element.volume = p.w * p.d * p.h * f.volume;
    } else if (object.type === "profile") {
      const net = profileNetArea(p);
      element.area = net * f.xy;
      element.volume = net * (Number(p.h) || 0) * f.volume;
    } else if (generator?.kind === "zone") {
      element.area = generator.length * generator.width * f.xy;
      rows = [];
    } else if (generator?.kind === "ramp") {
      element.volume = generator.length * generator.width * (generator.thickness + generator.height / 2) * f.volume;
      element.length = generator.length * f.x;
      rows = [{ name: "Rampa", key: "concrete", area: 0, volume: element.volume }];
    } else if (object.type === "group") {
      const contents = groupContents(object, matrix);
      if (!contents) {
        skipped.push(pathName);
        return;
      }
      element.volume = contents.volume;
      const quantityMaterial = text(object.bim?.quantityMaterial);
      rows = quantityMaterial
        ? [{ name: category, key: quantityMaterial, area: 0, volume: contents.volume }]
        : contents.rows;
      if (contents.meshes) meshOnly.push(pathName);
    } else {
      const volume = parametricVolume(object);
      if (volume === null || !Number.isFinite(volume)) {
        skipped.push(pathName);
        return;
      }
      element.volume = volume * f.volume;
      if (object.type === "roof") element.area = p.w * p.d * f.xy;
      else if (object.type === "cylinder") element.length = p.h * f.z;
      else if (object.type === "box") {
        if (["Piso", "Losa", "Contrapiso", "Cubierta"].includes(category)) element.area = p.w * p.d * f.xy;
        else if (category === "Muro") {
          element.area = p.w * p.h * f.xz;
          element.length = p.w * f.x;
        } else if (category.toLowerCase().startsWith("viga")) element.length = p.w * f.x;
        else element.length = p.h * f.z;
      }
      if (object.type === "mesh") meshOnly.push(pathName);
    }
    elements.push(element);

    if (!rows) {
      if (hasLayers(object)) {
        const face = object.type === "wall" ? Math.max(0, p.length * p.h - openingsArea(p)) : p.w * p.d;
        rows = p.layers.map((layer) => ({
          name: layer.name,
          key: layer.finish || layer.material,
          area: element.area,
          volume: face * layer.thickness * f.volume,
        }));
      } else {
        rows = [{ name: category, key: element.material, area: element.area, volume: element.volume }];
      }
    }
    for (const row of rows) addMaterialRow(element, level, row);
  }

  const selection = new Set(options.selection || []);
  for (const object of doc.objects || []) {
    if (scope === "selection" && !selection.has(object.id)) continue;
    if (!shown(object)) continue;
    walk(object, null, "", []);
  }

  const groups = new Map();
  for (const e of elements) {
    const id = e.level + "\u0000" + e.category;
    let g = groups.get(id);
    if (!g) groups.set(id, (g = { level: e.level, category: e.category, count: 0, area: 0, volume: 0, length: 0 }));
    g.count += e.count;
    g.area += e.area;
    g.volume += e.volume;
    g.length += e.length;
  }
  const grow = 1 + waste / 100;
  const totals = { count: 0, area: 0, volume: 0, length: 0, openings: 0, openingArea: 0 };
  for (const e of elements) for (const k of Object.keys(totals)) totals[k] += e[k];
  return {
    scope,
    waste,
    elements,
    groups: [...groups.values()],
    materials: [...materials.values()].map(({ ids, ...m }) => ({
      ...m,
      count: ids.size,
      orderArea: m.area * grow,
      orderVolume: m.volume * grow,
    })),
    skipped,
    meshOnly,
    totals,
  };
}
