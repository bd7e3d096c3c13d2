// IFC → project document through web-ifc: one group of triangle meshes per product, with its
// Spanish category, its level and a code that points back to the STEP instance. The engine is
// handed in (`api`: web-ifc's module), so that the page loads it only when an IFC is opened and
// node tests use web-ifc's own node build.
import { newDocument, objectShell, validateAdopting, validateLevels } from "../../model/index.js";
import { stepNames } from "./ifc-names.js";
import { IMPORT_CATEGORIES, NO_LEVEL } from "./ifc-tables.js";

export const MAX_IFC_BYTES = 40 * 1024 * 1024;
export const MAX_IFC_TRIANGLES = 500000;
const MAX_COORDINATE = 1000000;

export const IFC_MESSAGES = Object.freeze({
  tooLarge: "El IFC supera el límite de 40 MB.",
  triangles: "El IFC supera 500.000 triángulos; usa un modelo dividido.",
  empty: "El IFC no contiene geometría compatible para mostrar.",
  coordinates: "El IFC tiene coordenadas a más de 1.000 km de su origen o no numéricas.",
  prefix: "No se pudo abrir el IFC: ",
  unknown: "archivo no compatible",
});

// Type codes of the IFC4/IFC2x3 schema as web-ifc numbers them (stable across its versions).
const IFCRELCONTAINEDINSPATIALSTRUCTURE = 3242617779;
const IFCRELAGGREGATES = 160246688;
const IFCBUILDINGSTOREY = 3124254112;
const IFCSIUNIT = 448429030;
const ROOT_NAME = 2; // attribute index of Name in every IfcRoot entity
const LENGTH_PREFIXES = { MILLI: 0.001, CENTI: 0.01, DECI: 0.1, KILO: 1000 };

const text = (value, max) => (typeof value?.value === "string" ? value.value.slice(0, max) : "");
const refs = (list) => (Array.isArray(list) ? list.map((r) => r?.value).filter(Number.isInteger) : []);

function vectorToArray(vector) {
  const out = [];
  for (let i = 0, n = vector.size(); i < n; i++) out.push(vector.get(i));
  return out;
}

/** Element → level name. Parts of an aggregate without a container of their own take the whole's. */
export function levelMap(ifc, model) {
  const levels = new Map();
  for (const id of vectorToArray(ifc.GetLineIDsWithType(model, IFCRELCONTAINEDINSPATIALSTRUCTURE))) {
    const rel = ifc.GetLine(model, id);
    const structure = rel.RelatingStructure?.value;
    const name = (structure && text(ifc.GetLine(model, structure)?.Name, 80)) || NO_LEVEL;
    for (const element of refs(rel.RelatedElements)) levels.set(element, name);
  }
  const wholes = new Map();
  for (const id of vectorToArray(ifc.GetLineIDsWithType(model, IFCRELAGGREGATES))) {
    const rel = ifc.GetLine(model, id);
    for (const part of refs(rel.RelatedObjects)) wholes.set(part, rel.RelatingObject?.value);
  }
  const levelOf = (id) => {
    if (levels.has(id)) return levels.get(id); // most elements: no walk up aggregates
    const seen = new Set();
    for (let at = id; at !== undefined && !seen.has(at); at = wholes.get(at)) {
      if (levels.has(at)) return levels.get(at);
      seen.add(at);
    }
    return NO_LEVEL;
  };
  return levelOf;
}

function lengthScale(ifc, model) {
  for (const id of vectorToArray(ifc.GetLineIDsWithType(model, IFCSIUNIT))) {
    const unit = ifc.GetLine(model, id);
    if (unit.UnitType?.value === "LENGTHUNIT") return LENGTH_PREFIXES[unit.Prefix?.value] ?? 1;
  }
  return 1;
}

/** The storeys as project levels (name and height in metres), when they make a valid list. */
function storeyLevels(ifc, model) {
  const scale = lengthScale(ifc, model);
  const levels = [];
  for (const id of vectorToArray(ifc.GetLineIDsWithType(model, IFCBUILDINGSTOREY))) {
    const storey = ifc.GetLine(model, id);
    const name = text(storey.Name, 80).trim();
    const z = Number(storey.Elevation?.value ?? 0) * scale;
    if (name && name !== NO_LEVEL && !levels.some((l) => l.name === name))
      levels.push({ name, z: Math.round(z * 1e6) / 1e6 });
  }
  levels.sort((a, b) => a.z - b.z);
  try {
    return levels.length > 0 ? validateLevels(levels) : null;
  } catch {
    return null; // storeys the editor cannot hold as levels still name the elements' levels
  }
}

const hexByte = (v) =>
  Math.round(Math.min(1, Math.max(0, Number.isFinite(v) ? v : 0.8)) * 255)
    .toString(16)
    .padStart(2, "0");

/**
 * One placed geometry → mesh params: positions through the column-major placement matrix, then
 * from the engine's Y-up to the editor's Z-up as (x, −z, y). `vertices` holds six numbers per
 * vertex (position, normal); a coordinate beyond 1,000 km or not a number fails the file.
 */
export function placedPositions(vertices, matrix) {
  const count = Math.floor(vertices.length / 6);
  const out = new Array(count * 3);
  const [m0, m1, m2, , m4, m5, m6, , m8, m9, m10, , m12, m13, m14] = matrix;
  for (let i = 0, v = 0, o = 0; i < count; i++, v += 6, o += 3) {
    const x = vertices[v];
    const y = vertices[v + 1];
    const z = vertices[v + 2];
    const wx = m0 * x + m4 * y + m8 * z + m12;
    const wy = m1 * x + m5 * y + m9 * z + m13;
    const wz = m2 * x + m6 * y + m10 * z + m14;
    // Written so that NaN fails too.
    if (!(Math.abs(wx) <= MAX_COORDINATE && Math.abs(wy) <= MAX_COORDINATE && Math.abs(wz) <= MAX_COORDINATE)) {
      throw new Error(IFC_MESSAGES.coordinates);
    }
    out[o] = wx;
    out[o + 1] = -wz;
    out[o + 2] = wy;
  }
  return out;
}

/** The whole triangles of an engine index array as a plain list. */
function indexList(indices) {
  const n = indices.length - (indices.length % 3);
  const out = new Array(n);
  for (let i = 0; i < n; i++) out[i] = indices[i];
  return out;
}

/**
 * A new mesh object in the form `makeObject("mesh")` gives, built directly: its arrays are fresh
 * and handed over whole, and an import makes tens of thousands of them.
 */
export function importedMesh(positions, indices, color) {
  const mesh = objectShell("mesh", "Malla", { positions, indices, colors: [] });
  mesh.color = color;
  return mesh;
}

/** A new group object in the form `makeObject("group")` gives, holding `children`. */
export function importedGroup(name, bim, children) {
  const group = objectShell("group", name, { children });
  group.bim = bim;
  return group;
}

/**
 * One placed geometry → a mesh object, or null for a geometry without triangles. `shapes` keeps,
 * per geometry read so far, its index list (shared by every placement of it: a window type
 * repeated on every floor) or null; the vertices are read from the engine for each placement and
 * go straight through the placement, never copied whole.
 */
function placedMesh(ifc, model, item, shapes, budget) {
  const id = item.geometryExpressID;
  let shape = shapes.get(id);
  if (shape === null) return null;
  // Read before the engine's vertex memory is viewed: no call into the engine while it is.
  const matrix = item.flatTransformation;
  const c = item.color || {};
  const geometry = ifc.GetGeometry(model, id);
  try {
    const vertices = ifc.GetVertexArray(geometry.GetVertexData(), geometry.GetVertexDataSize());
    if (!shape) {
      const indices = ifc.GetIndexArray(geometry.GetIndexData(), geometry.GetIndexDataSize());
      shape =
        vertices.length === 0 || indices.length === 0
          ? null
          : { indices: indexList(indices), triangles: Math.floor(indices.length / 3) };
      shapes.set(id, shape);
      if (!shape) return null;
    }
    budget.triangles += shape.triangles;
    if (budget.triangles > MAX_IFC_TRIANGLES) throw new Error(IFC_MESSAGES.triangles);
    const positions = placedPositions(vertices, matrix);
    return importedMesh(positions, shape.indices, "#" + hexByte(c.x) + hexByte(c.y) + hexByte(c.z));
  } finally {
    geometry.delete();
  }
}

function productMeshes(ifc, model, flatMesh, budget, shapes) {
  const meshes = [];
  const placed = flatMesh.geometries;
  for (let i = 0, n = placed.size(); i < n; i++) {
    const mesh = placedMesh(ifc, model, placed.get(i), shapes, budget);
    if (mesh) meshes.push(mesh);
  }
  return meshes;
}

/**
 * The raw lines of the products, fetched in one call: one call per product costs more in the
 * crossing into the engine than the lines themselves. When the batch fails (one unreadable line),
 * each product is read alone and an unreadable one gives null.
 */
function rawProducts(ifc, model, ids) {
  try {
    const lines = ifc.GetRawLinesData(model, ids);
    if (lines && lines.length === ids.length) return Array.from({ length: ids.length }, (_, i) => lines[i]);
  } catch {
    // read one by one below
  }
  return ids.map((id) => {
    try {
      return ifc.GetRawLineData(model, id);
    } catch {
      return null;
    }
  });
}

/** Engine type code → import category, for the entities of the category table. */
function categoriesByTypeCode(ifc) {
  const map = new Map();
  for (const [entity, category] of Object.entries(IMPORT_CATEGORIES)) {
    try {
      map.set(ifc.GetTypeCodeFromName(entity), category);
    } catch {
      // an entity the engine does not know cannot arrive either
    }
  }
  return map;
}

/** A product's name and import category as the engine reads them from its line. */
function engineProduct(ifc, model, id, raw, categories) {
  // A product's Name is its third attribute (after GlobalId and OwnerHistory, as for every
  // rooted entity); an unreadable one keeps the generic name.
  const name = text(raw?.arguments?.[ROOT_NAME], 150);
  let type;
  try {
    type = raw?.type ?? ifc.GetLineType(model, id);
  } catch {
    type = undefined;
  }
  return { name, category: categories.get(type) || "Otro" };
}

/**
 * Name and import category of each product: read from the file's text where it is plain, and
 * from the engine, in one batch, for the rest.
 */
function productNames(ifc, model, bytes, ids) {
  const named = stepNames(bytes, ids);
  const out = ids.map((id) => {
    const step = named.get(id);
    if (!step) return null;
    const category = Object.hasOwn(IMPORT_CATEGORIES, step.keyword) ? IMPORT_CATEGORIES[step.keyword] : "Otro";
    return { name: step.name.slice(0, 150), category };
  });
  const missing = [];
  for (let i = 0; i < ids.length; i++) if (!out[i]) missing.push(i);
  if (missing.length > 0) {
    const raws = rawProducts(
      ifc,
      model,
      missing.map((i) => ids[i]),
    );
    const categories = categoriesByTypeCode(ifc);
    missing.forEach((i, k) => (out[i] = engineProduct(ifc, model, ids[i], raws[k], categories)));
  }
  return out;
}

/**
 * Reads an IFC file.
 * @param {Uint8Array} bytes
 * @param {{api: {IfcAPI: new () => any}, init?: (ifc: any) => Promise<void>}} engine web-ifc's
 *   module, and how to start it (the page hands it the inline WebAssembly module)
 * @returns {Promise<object>} a validated document
 */
export async function readIfc(bytes, engine) {
  if (bytes.length > MAX_IFC_BYTES) throw new Error(IFC_MESSAGES.tooLarge);
  let ifc;
  let model = -1;
  try {
    ifc = new engine.api.IfcAPI();
    if (engine.init) await engine.init(ifc);
    else await ifc.Init(undefined, true);
    model = ifc.OpenModel(bytes, { COORDINATE_TO_ORIGIN: false });
    if (!(model >= 0)) throw new Error(IFC_MESSAGES.unknown);
    const levelOf = levelMap(ifc, model);
    const budget = { triangles: 0 };
    const shapes = new Map();
    const products = []; // [express id, meshes]
    let failure = null;
    ifc.StreamAllMeshes(model, (flatMesh) => {
      if (failure) return; // the engine streams on; the first failure is the one reported
      try {
        const meshes = productMeshes(ifc, model, flatMesh, budget, shapes);
        if (meshes.length > 0) products.push([flatMesh.expressID, meshes]);
      } catch (err) {
        failure = err;
      }
    });
    if (failure) throw failure;
    if (products.length === 0) throw new Error(IFC_MESSAGES.empty);
    const names = productNames(
      ifc,
      model,
      bytes,
      products.map(([id]) => id),
    );
    const groups = products.map(([id, meshes], i) =>
      importedGroup(
        names[i].name || "Elemento IFC",
        { category: names[i].category, level: levelOf(id), code: "IFC-" + id },
        meshes,
      ),
    );
    const doc = newDocument();
    doc.objects = groups;
    const levels = storeyLevels(ifc, model);
    if (levels) doc.settings.levels23 = levels;
    // Every object above was made here from checked values and is held nowhere else: the document
    // check runs on them in place rather than on a second copy.
    return validateAdopting(doc);
  } catch (err) {
    const detail = err && typeof err.message === "string" && err.message ? err.message : IFC_MESSAGES.unknown;
    throw new Error(IFC_MESSAGES.prefix + detail, { cause: err });
  } finally {
    if (ifc) {
      try {
        if (model >= 0) ifc.CloseModel(model);
        ifc.Dispose();
      } catch (err) {
        console.warn(err);
      }
    }
  }
}
