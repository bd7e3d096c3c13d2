// The export dispatcher of "Guardar como": a format key and the objects to write → the file's
// data and type. The scene formats are written by three.js's exporters from the objects'
// renderable forms; IFC and Collada by writers of our own.
import * as THREE from "three";
import { GLTFExporter } from "three/addons/exporters/GLTFExporter.js";
import { OBJExporter } from "three/addons/exporters/OBJExporter.js";
import { STLExporter } from "three/addons/exporters/STLExporter.js";
import { buildObjectMesh } from "../../geometry/index.js";
import { writeIfcInSteps } from "../ifc/ifc-write.js";

/** The formats of the dialog, in the order it offers them. */
export const EXPORT_FORMATS = Object.freeze([
  { value: "ifc", label: "Open BIM · IFC4 .ifc (geometría y datos BIM)", ext: "ifc", mime: "application/x-step" },
  { value: "kor", label: "Copia editable completa · .kor (opcional)", ext: "kor", mime: "application/json" },
  { value: "dae-textures", label: "SketchUp · DAE + texturas (.zip)", ext: "zip", mime: "application/zip" },
  { value: "dae", label: "SketchUp · archivo .DAE directo", ext: "dae", mime: "model/vnd.collada+xml" },
  { value: "igz", label: "Fendral · .igz (geometría y colores)", ext: "igz", mime: "application/json" },
  { value: "glb", label: "glTF binario · .glb (materiales)", ext: "glb", mime: "model/gltf-binary" },
  { value: "obj", label: "Wavefront · .obj (geometría)", ext: "obj", mime: "text/plain" },
  { value: "stl", label: "Impresión 3D · .stl (sin materiales)", ext: "stl", mime: "model/stl" },
  { value: "svg", label: "Planta vectorial · .svg (proyección)", ext: "svg", mime: "image/svg+xml" },
  { value: "sheet18", label: "Lámina de planta · SVG / PNG con cotas", ext: null, mime: null },
  { value: "png", label: "Fotografía limpia · .png", ext: "png", mime: "image/png" },
  { value: "png-style", label: "Captura con estilo del visor · .png", ext: "png", mime: "image/png" },
]);

export const UNKNOWN_FORMAT = "Formato no disponible.";
const GLB_TEXTURE_PIXELS = 1024;

/** The format record of a key, or undefined. */
export const exportFormat = (key) => EXPORT_FORMATS.find((f) => f.value === key);

/**
 * The file name of an export: the project name with characters that file systems refuse turned
 * into underscores, cut to 100 characters, then the extension.
 */
export function exportFileName(name, ext) {
  // eslint-disable-next-line no-control-regex
  const safe = String(name ?? "").replace(/[<>:"/\\|?*\u0000-\u001f]/g, "_");
  return Array.from(safe).slice(0, 100).join("") + "." + ext;
}

/**
 * One scene group of the objects' renderable forms (dimensions left out, no outline edges), with
 * world matrices up to date. The caller releases it with `releaseScene`.
 */
export function exportScene(objects, { buildMesh = buildObjectMesh, units = "m" } = {}) {
  const group = new THREE.Group();
  group.name = "KORVADELO";
  for (const object of objects) {
    if (object.type === "dimension") continue;
    group.add(nameParts(buildMesh(object, { edges: false, units }), object.name || object.type));
  }
  group.updateMatrixWorld(true);
  return group;
}

/**
 * Exported meshes are named after their object ("Muro sur", "Muro sur · body"): the builder's part
 * names alone ("body") repeat across objects, and readers such as assimp merge equal OBJ names.
 */
function nameParts(root, name) {
  const parts = [];
  root.traverse((node) => {
    if (node.isMesh || node.isLine) parts.push(node);
  });
  for (const node of parts) node.name = parts.length === 1 || !node.name ? name : name + " · " + node.name;
  return root;
}

export function releaseScene(group) {
  group.traverse((node) => node.geometry?.dispose?.());
}

/**
 * Materials of the glTF carry the library identifier as `preset` in their extras, so a re-import
 * gives the same library materials back. The render materials are shared: copies are changed.
 */
function markPresets(group) {
  const copies = new Map();
  const copy = (material) => {
    if (!material?.userData?.materialId) return material;
    let marked = copies.get(material);
    if (!marked) {
      marked = material.clone();
      marked.userData = { preset: material.userData.materialId };
      copies.set(material, marked);
    }
    return marked;
  };
  group.traverse((node) => {
    if (!node.material) return;
    node.material = Array.isArray(node.material) ? node.material.map(copy) : copy(node.material);
  });
  return () => copies.forEach((m) => m.dispose());
}

/**
 * Tangents for the pieces whose finish has a relief (normal) picture. glTF readers otherwise make
 * up their own tangent space, which need not be the one the relief was drawn for; three.js
 * computes them on an indexed geometry, so a plain triangle list gets the trivial index first.
 */
function addTangents(group) {
  group.traverse((node) => {
    const geometry = node.geometry;
    if (!node.isMesh || !geometry || geometry.attributes.tangent) return;
    const materials = Array.isArray(node.material) ? node.material : [node.material];
    if (!materials.some((m) => m?.normalMap)) return;
    const { position, normal, uv } = geometry.attributes;
    if (!position || !normal || !uv) return;
    if (!geometry.index) {
      const index = new (position.count > 65535 ? Uint32Array : Uint16Array)(position.count);
      for (let i = 0; i < index.length; i++) index[i] = i;
      geometry.setIndex(new THREE.BufferAttribute(index, 1));
    }
    geometry.computeTangents();
  });
}

async function glbBytes(group) {
  addTangents(group);
  const dropCopies = markPresets(group);
  try {
    group.rotation.x = -Math.PI / 2; // the editor's Z-up → glTF's Y-up
    group.updateMatrixWorld(true);
    const result = await new GLTFExporter().parseAsync(group, {
      binary: true,
      onlyVisible: false,
      maxTextureSize: GLB_TEXTURE_PIXELS,
    });
    return new Uint8Array(result);
  } finally {
    dropCopies();
  }
}

/**
 * The file of one format.
 * @param {object} doc the project document
 * @param {string} key a format value of `EXPORT_FORMATS`
 * @param {object[]} objects the objects to write
 * @param {{date?: Date, quantities?: Function, waitForTextures?: () => Promise<void>,
 *   onProgress?: (done: number, total: number) => void, pause?: () => Promise<void>,
 *   formats?: {[key: string]: (doc: object, objects: object[]) => Promise<string|Uint8Array>}}} [options]
 *   formats: writers of other modules (Collada, IGZ) by key
 * @returns {Promise<{data: string|Uint8Array, mime: string}>}
 */
export async function exportModel(doc, key, objects, options = {}) {
  const format = exportFormat(key);
  if (!format || !format.mime) throw new Error(UNKNOWN_FORMAT);
  if (key === "ifc") {
    // Written in steps with progress; what it writes is a copy, so edits made meanwhile in the
    // page cannot reach a file half written.
    const copy = structuredClone({ doc, objects });
    return {
      data: await writeIfcInSteps(copy.doc, copy.objects, options.date || new Date(), { ...options, bytes: true }),
      mime: format.mime,
    };
  }
  const writer = options.formats?.[key];
  if (writer) return { data: await writer(doc, objects), mime: format.mime };
  if (key !== "obj" && key !== "stl" && key !== "glb") throw new Error(UNKNOWN_FORMAT);
  if (key === "glb" && options.waitForTextures) await options.waitForTextures();
  const group = exportScene(objects, { units: doc.units });
  try {
    if (key === "obj") return { data: new OBJExporter().parse(group), mime: format.mime };
    if (key === "stl") {
      const view = new STLExporter().parse(group, { binary: true });
      return { data: new Uint8Array(view.buffer, view.byteOffset, view.byteLength), mime: format.mime };
    }
    return { data: await glbBytes(group), mime: format.mime };
  } finally {
    releaseScene(group);
  }
}
