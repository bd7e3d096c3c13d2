// File bytes → three.js scenes, through the loaders of three.js. Every loader runs without any
// network: references to outside resources are answered with a built-in image, and a glTF whose
// buffers live in other files is refused before the loader sees it.
import * as THREE from "three";
import { OBJLoader } from "three/addons/loaders/OBJLoader.js";
import { STLLoader } from "three/addons/loaders/STLLoader.js";
import { GLTFLoader } from "three/addons/loaders/GLTFLoader.js";
import { ColladaLoader } from "three/addons/loaders/ColladaLoader.js";

/** A valid 1×1 transparent PNG that stands in for every texture a file points to. */
export const PLACEHOLDER_PNG =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

export const STL_COLOUR = "#d5d6d0";
export const EXTERNAL_BUFFER_MESSAGE =
  "El glTF hace referencia a archivos externos. Exporta un .glb autocontenido (con la geometría incluida).";

const KIND_NAMES = { obj: "OBJ", stl: "STL", glb: "GLB", dae: "DAE" };

/** The Spanish message of a loader that failed on damaged input; the detail stays as the cause. */
export function damaged(kind, cause) {
  return new Error("No se pudo leer el archivo " + KIND_NAMES[kind] + ": está incompleto, dañado o no es compatible.", {
    cause,
  });
}

/** A loading manager that never lets a loader reach outside the file itself. */
export function offlineManager() {
  const manager = new THREE.LoadingManager();
  manager.setURLModifier((url) => (/^(data|blob):/i.test(url) ? url : PLACEHOLDER_PNG));
  return manager;
}

const utf8 = new TextDecoder("utf-8");

/**
 * An OBJ polyline (`l 1 2 3`) names connected points, but the loader makes a segment list of it
 * and keeps only 1–2. Each polyline is rewritten as its segments so that none is lost.
 */
export function splitObjPolylines(text) {
  return text.replace(/^([ \t]*l[ \t]+)([^\r\n]*)$/gm, (line, head, refs) => {
    const points = refs.trim().split(/\s+/);
    if (points.length <= 2) return line;
    const pairs = [];
    for (let i = 0; i + 1 < points.length; i++) pairs.push("l " + points[i] + " " + points[i + 1]);
    return pairs.join("\n");
  });
}

export function parseObj(bytes) {
  try {
    return new OBJLoader(offlineManager()).parse(splitObjPolylines(utf8.decode(bytes)));
  } catch (err) {
    throw damaged("obj", err);
  }
}

function looksAsciiStl(bytes) {
  const head = utf8.decode(bytes.subarray(0, 10));
  return /^.{0,5}solid/s.test(head);
}

export function parseStl(bytes) {
  // A binary STL states its triangle count; a count the file cannot hold would make the loader
  // allocate for it, so the size is checked first.
  if (bytes.length < 84 && !looksAsciiStl(bytes)) throw damaged("stl");
  if (!looksAsciiStl(bytes)) {
    const count = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint32(80, true);
    if (84 + count * 50 !== bytes.length) throw damaged("stl");
  }
  let geometry;
  try {
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    geometry = new STLLoader().parse(buffer);
  } catch (err) {
    throw damaged("stl", err);
  }
  const scene = new THREE.Group();
  scene.add(new THREE.Mesh(geometry, new THREE.MeshStandardMaterial({ color: STL_COLOUR })));
  return scene;
}

/** The JSON chunk of a glTF binary, checked for buffers kept in outside files. */
export function glbJson(bytes) {
  const dv = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length < 20 || dv.getUint32(0, true) !== 0x46546c67) throw damaged("glb");
  const version = dv.getUint32(4, true);
  const length = dv.getUint32(8, true);
  const jsonLength = dv.getUint32(12, true);
  if (version !== 2 || length > bytes.length || dv.getUint32(16, true) !== 0x4e4f534a || 20 + jsonLength > length) {
    throw damaged("glb");
  }
  let json;
  try {
    json = JSON.parse(utf8.decode(bytes.subarray(20, 20 + jsonLength)));
  } catch (err) {
    throw damaged("glb", err);
  }
  if (!json || typeof json !== "object") throw damaged("glb");
  for (const buffer of Array.isArray(json.buffers) ? json.buffers : []) {
    if (buffer && typeof buffer.uri === "string" && !/^data:/i.test(buffer.uri)) {
      throw new Error(EXTERNAL_BUFFER_MESSAGE);
    }
  }
  return json;
}

export async function parseGlb(bytes) {
  glbJson(bytes);
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
  let gltf;
  try {
    gltf = await new Promise((resolve, reject) => new GLTFLoader(offlineManager()).parse(buffer, "", resolve, reject));
  } catch (err) {
    throw damaged("glb", err);
  }
  const scene = gltf.scene || gltf.scenes?.[0];
  if (!scene) throw damaged("glb");
  scene.rotation.x = Math.PI / 2; // glTF is Y-up; the editor is Z-up
  return scene;
}

/** Collada text → scene, turned from the loader's Y-up back to Z-up. Needs the page's DOMParser. */
export function parseCollada(text) {
  if (typeof DOMParser === "undefined") throw new Error("Este entorno no puede leer DAE.");
  // The loader only logs a parse failure; the XML is checked here so the user gets a message.
  const xml = new DOMParser().parseFromString(text, "application/xml");
  if (xml.getElementsByTagName("parsererror").length > 0 || xml.documentElement?.nodeName !== "COLLADA") {
    throw damaged("dae");
  }
  let collada;
  try {
    collada = new ColladaLoader(offlineManager()).parse(text, "");
  } catch (err) {
    throw damaged("dae", err);
  }
  if (!collada?.scene) throw damaged("dae");
  collada.scene.rotation.x += Math.PI / 2;
  return collada.scene;
}
