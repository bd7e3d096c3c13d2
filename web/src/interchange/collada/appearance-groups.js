// The step both SketchUp writers share: each exported object's triangles regrouped by appearance
// (colour, opacity and, with textures, the colour image), in world coordinates, plus its line
// segments. SketchUp makes one material per appearance, so this is what it will show.
import * as THREE from "three";
import { buildObjectMesh } from "../../geometry/index.js";

export const MAX_SKETCHUP_TRIANGLES = 500000;
export const GROUPING_MESSAGES = Object.freeze({
  triangles: "Para SketchUp, exporta una selección de menos de 500.000 triángulos.",
  noUv: "Una superficie con textura no tiene coordenadas UV para exportar.",
  notReady: "La textura no está lista para exportar.",
  notLoaded: "La textura no terminó de cargar.",
  badImage: "Una textura no está lista para exportar.",
});

const round7 = (v) => {
  const r = Math.round(v * 1e7) / 1e7;
  return Object.is(r, -0) ? 0 : r;
};

/**
 * The image of a (picture, colour) pair as a data URL, drawn on a canvas of the picture's size and
 * multiplied by the colour (the picture's own alpha kept). Needs the page.
 */
export function canvasImageData(image, colour) {
  if (!image || typeof document === "undefined") throw new Error(GROUPING_MESSAGES.notReady);
  const width = image.naturalWidth ?? image.width;
  const height = image.naturalHeight ?? image.height;
  if (!width || !height) throw new Error(GROUPING_MESSAGES.notLoaded);
  if (colour === "#ffffff" && typeof image.src === "string" && image.src.startsWith("data:")) return image.src;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d");
  ctx.drawImage(image, 0, 0);
  if (colour !== "#ffffff") {
    ctx.globalCompositeOperation = "multiply";
    ctx.fillStyle = colour;
    ctx.fillRect(0, 0, width, height);
    ctx.globalCompositeOperation = "destination-in";
    ctx.drawImage(image, 0, 0);
  }
  return canvas.toDataURL("image/png");
}

function imageRecords(imageData) {
  const images = [];
  const byKey = new Map();
  return {
    images,
    /** The image record of a texture multiplied by a colour, made once per pair. */
    of(texture, colour) {
      const key = texture.uuid + "|" + colour;
      let record = byKey.get(key);
      if (!record) {
        const data = imageData(texture.image, colour);
        const kind = /^data:image\/(png|jpeg);base64,/.exec(data || "");
        if (!kind) throw new Error(GROUPING_MESSAGES.badImage);
        const ext = kind[1] === "png" ? "png" : "jpg";
        record = { path: "textures/material-" + (images.length + 1) + "." + ext, data };
        images.push(record);
        byKey.set(key, record);
      }
      return record;
    },
  };
}

function isHidden(node, root) {
  for (let n = node; n && n !== root; n = n.parent) if (n.visible === false) return true;
  return false;
}

/**
 * @param {object} doc the project
 * @param {object[]} objects the objects to export
 * @param {boolean} textures carry colour images and texture coordinates
 * @param {{buildMesh?: Function, imageData?: (image: object, colour: string) => string}} [options]
 */
export function appearanceGroups(doc, objects, textures, options = {}) {
  const buildMesh = options.buildMesh || buildObjectMesh;
  const records = imageRecords(options.imageData || canvasImageData);
  const result = { name: doc.name, groups: [] };
  let triangleTotal = 0;
  const v = new THREE.Vector3();
  const c = new THREE.Color();
  const uv = new THREE.Vector2();

  for (const object of objects) {
    if (object.type === "dimension") continue;
    const root = buildMesh(object, { edges: false, units: doc.units });
    const group = { name: object.name || object.type, layer: object.layer, meshes: [], lines: [] };
    const meshes = new Map();
    try {
      root.updateMatrixWorld(true);
      root.traverse((node) => {
        if (node === root || isHidden(node, root)) return;
        const geometry = node.geometry;
        const position = geometry?.getAttribute?.("position");
        if (!position) return;
        if (node.isMesh) {
          const index = geometry.index;
          const count = Math.floor((index ? index.count : position.count) / 3);
          const colours = geometry.getAttribute("color");
          const uvs = geometry.getAttribute("uv");
          const mirrored = node.matrixWorld.determinant() < 0;
          const order = mirrored ? [0, 2, 1] : [0, 1, 2];
          const materials = Array.isArray(node.material) ? node.material : [node.material];
          const materialOf = triangleMaterialIndex(geometry, Array.isArray(node.material));
          for (let t = 0; t < count; t++) {
            const material = materials[materialOf(t)];
            if (!material) continue;
            const corner = (k) => (index ? index.getX(t * 3 + k) : t * 3 + k);
            c.copy(material.color || new THREE.Color(1, 1, 1));
            if (material.vertexColors && colours) c.multiply(new THREE.Color().fromBufferAttribute(colours, corner(0)));
            const colour = "#" + c.getHexString();
            const opacity = round7(material.opacity ?? 1);
            const map = textures ? material.map : null;
            let image = null;
            if (map) {
              if (!uvs) throw new Error(GROUPING_MESSAGES.noUv);
              image = records.of(map, colour);
              map.updateMatrix();
            }
            const key = colour + "|" + opacity + "|" + (image ? image.path : "");
            let mesh = meshes.get(key);
            if (!mesh) {
              mesh = { color: colour, opacity, positions: [], triangles: [] };
              if (image) {
                mesh.texture = image.path;
                mesh.uv = [];
              }
              meshes.set(key, mesh);
              group.meshes.push(mesh);
            }
            const first = mesh.positions.length / 3;
            for (const k of order) {
              const i = corner(k);
              v.fromBufferAttribute(position, i).applyMatrix4(node.matrixWorld);
              mesh.positions.push(round7(v.x), round7(v.y), round7(v.z));
              if (image) {
                uv.fromBufferAttribute(uvs, i).applyMatrix3(map.matrix);
                mesh.uv.push(round7(uv.x), round7(uv.y));
              }
            }
            mesh.triangles.push(first, first + 1, first + 2);
            triangleTotal += 1;
            if (triangleTotal > MAX_SKETCHUP_TRIANGLES) throw new Error(GROUPING_MESSAGES.triangles);
          }
        } else if (node.isLine) {
          const points = [];
          for (let i = 0; i < position.count; i++) {
            v.fromBufferAttribute(position, i).applyMatrix4(node.matrixWorld);
            points.push([round7(v.x), round7(v.y), round7(v.z)]);
          }
          const step = node.isLineSegments ? 2 : 1;
          for (let i = 0; i + 1 < points.length; i += step) group.lines.push([points[i], points[i + 1]]);
        }
      });
    } finally {
      root.traverse((node) => node.geometry?.dispose?.());
    }
    result.groups.push(group);
  }
  if (textures) result.images = records.images;
  return result;
}

function triangleMaterialIndex(geometry, multi) {
  if (!multi || geometry.groups.length === 0) return () => 0;
  const groups = geometry.groups;
  return (t) => {
    for (const g of groups) if (t * 3 >= g.start && t * 3 < g.start + g.count) return g.materialIndex;
    return -1;
  };
}
