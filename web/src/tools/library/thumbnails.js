// Thumbnails of the library: figures are crops of their atlas rectangle (no rendering); every
// other piece is drawn once by a small renderer of its own and kept as a data URL.
import * as THREE from "three";
import { buildObjectMesh } from "../../geometry/index.js";
import { ATLASES, ATLAS_FIGURES } from "../../geometry/library/atlases.js";
import { libraryPiece } from "../../geometry/library/pieces.js";

export const THUMB_PX = 112;
/** Height of a figure's crop in the panel (px). */
export const FIGURE_THUMB_PX = 152;

const cache = new Map();
let stage = null;

function createStage() {
  const canvas = document.createElement("canvas");
  canvas.width = THUMB_PX;
  canvas.height = THUMB_PX;
  const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, alpha: true, preserveDrawingBuffer: true });
  renderer.setSize(THUMB_PX, THUMB_PX, false);
  const scene = new THREE.Scene();
  scene.add(new THREE.HemisphereLight(0xffffff, 0x8d8f94, 2.2));
  const sun = new THREE.DirectionalLight(0xffffff, 1.6);
  sun.position.set(3, -4, 6);
  scene.add(sun);
  const camera = new THREE.PerspectiveCamera(30, 1, 0.01, 500);
  camera.up.set(0, 0, 1);
  return { renderer, scene, camera, canvas };
}

/** The CSS of a figure's crop: its atlas as background, scaled so the rectangle is `height` px high. */
export function figureCrop(key, height = FIGURE_THUMB_PX) {
  const figure = ATLAS_FIGURES[key];
  const atlas = ATLASES[figure.atlas];
  const [left, top, right, bottom] = figure.rect;
  const k = height / (bottom - top);
  return {
    width: Math.round((right - left) * k),
    height,
    backgroundImage: `url("${atlas.file}")`,
    backgroundSize: `${atlas.width * k}px ${atlas.height * k}px`,
    backgroundPosition: `${-left * k}px ${-top * k}px`,
  };
}

/** The data URL of a piece's thumbnail, drawn on first request. */
export function pieceThumbnail(id) {
  if (cache.has(id)) return cache.get(id);
  stage ??= createStage();
  const node = buildObjectMesh(libraryPiece(id), { edges: false });
  node.updateMatrixWorld(true);
  const box = new THREE.Box3().setFromObject(node);
  const sphere = box.getBoundingSphere(new THREE.Sphere());
  const distance = sphere.radius / Math.sin(THREE.MathUtils.degToRad(15)) || 1;
  stage.camera.position
    .copy(sphere.center)
    .add(new THREE.Vector3(0.55, -0.75, 0.45).normalize().multiplyScalar(distance));
  stage.camera.lookAt(sphere.center);
  stage.scene.add(node);
  stage.renderer.render(stage.scene, stage.camera);
  stage.scene.remove(node);
  node.traverse((n) => n.geometry?.dispose?.());
  const url = stage.canvas.toDataURL("image/png");
  cache.set(id, url);
  return url;
}

/** Whether a thumbnail is already drawn. */
export const hasThumbnail = (id) => cache.has(id);
