// Picture figures that always turn to the camera: a vertical quad in the plane y = 0 whose
// texture coordinates take the figure's rectangle of its atlas.
import { ATLASES, ATLAS_FIGURES } from "./atlases.js";

/** Plan distance below which the camera counts as exactly above a billboard (m). */
const ABOVE = 1e-6;

/**
 * The quad of a figure `height` metres tall: width = height × the rectangle's aspect.
 * @returns {{positions: number[], indices: number[], uv: number[], width: number}}
 */
export function billboardQuad(key, height) {
  const figure = ATLAS_FIGURES[key];
  if (!figure) throw new Error("Figura desconocida.");
  const atlas = ATLASES[figure.atlas];
  const [left, top, right, bottom] = figure.rect;
  const width = (height * (right - left)) / (bottom - top);
  const u0 = left / atlas.width;
  const u1 = right / atlas.width;
  // Image rows count from the top; texture v counts from the bottom.
  const v0 = 1 - bottom / atlas.height;
  const v1 = 1 - top / atlas.height;
  return {
    positions: [-width / 2, 0, 0, width / 2, 0, 0, width / 2, 0, height, -width / 2, 0, height],
    indices: [0, 1, 2, 0, 2, 3],
    uv: [u0, v0, u1, v0, u1, v1, u0, v1],
    width,
  };
}

/** The angle about Z that turns a quad in y = 0 to face a camera at plan offset (dx, dy). */
export function facingAngle(dx, dy) {
  return Math.atan2(dx, -dy);
}

/**
 * Turns every billboard node under `root` (or in the given list) about the vertical axis to face
 * the camera, compensating its parents' rotation; a camera straight above leaves it as it was.
 * @param {import("three").Object3D|import("three").Object3D[]} nodes
 * @param {import("three").Camera} camera
 */
export function faceCamera(nodes, camera) {
  const list = [];
  if (Array.isArray(nodes)) list.push(...nodes);
  else nodes.traverse((n) => n.userData?.billboard14 && list.push(n));
  const cam = camera.getWorldPosition ? camera.position : camera;
  for (const node of list) {
    node.parent?.updateWorldMatrix(true, false);
    const e = node.parent ? node.parent.matrixWorld.elements : [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
    const px = e[0] * node.position.x + e[4] * node.position.y + e[8] * node.position.z + e[12];
    const py = e[1] * node.position.x + e[5] * node.position.y + e[9] * node.position.z + e[13];
    const dx = cam.x - px;
    const dy = cam.y - py;
    if (Math.hypot(dx, dy) < ABOVE) continue;
    const parentYaw = Math.atan2(e[1], e[0]);
    node.rotation.set(0, 0, facingAngle(dx, dy) - parentYaw);
    node.updateMatrix();
  }
  return list.length;
}
