// The placing step shared by library pieces, families, structural members, envelope generators and
// studies: a translucent preview follows the pointer and a touch puts the piece on the surface.
import * as THREE from "three";
import { buildObjectMesh } from "../../geometry/index.js";
import { PLACED_ON_PLANE, PLACED_ON_SURFACE, placeOnSurface } from "../../geometry/library/placement.js";
import { placeObjects } from "../draw/place.js";

const PREVIEW_OPACITY = 0.65;
export const PLACE_TOOL = "libraryPlace";

function flagged(node) {
  for (let n = node; n; n = n.parent) {
    const d = n.userData || {};
    if (d.outline || d.billboard14 || d.entourage14) return true;
    if (n.visible === false) return true;
  }
  return false;
}

/** True when the point lies more than 1 mm behind one of the material's cut planes. */
function clipped(hit) {
  const planes = [hit.object.material].flat().flatMap((m) => m?.clippingPlanes || []);
  return planes.some((plane) => plane.distanceToPoint(hit.point) < -0.001);
}

/** Pointer hits as placement candidates: world point, world normal, and whether to skip it. */
export function surfaceHits(hits) {
  const normalMatrix = new THREE.Matrix3();
  return hits.map((hit) => {
    let normal = [0, 0, 0];
    if (hit.face) {
      normalMatrix.getNormalMatrix(hit.object.matrixWorld);
      normal = hit.face.normal.clone().applyMatrix3(normalMatrix).normalize().toArray();
    }
    return { point: hit.point.toArray(), normal, skip: flagged(hit.object) || clipped(hit) };
  });
}

/** The pointer's point on the ground at the working elevation, or null when the ray misses it. */
export function planePointAt(editor, event) {
  const ray = editor.viewport.rayAt(event);
  const z = Number(editor.model.doc.settings?.elevation) || 0;
  const plane = new THREE.Plane(new THREE.Vector3(0, 0, 1), -z);
  const at = ray.intersectPlane(plane, new THREE.Vector3());
  return at ? at.toArray() : null;
}

function previewOf(piece) {
  const node = buildObjectMesh(piece, { edges: false });
  node.traverse((n) => {
    if (!n.isMesh) return;
    n.material = [n.material].flat().map((m) => {
      const copy = m.clone();
      copy.transparent = true;
      copy.opacity = Math.min(PREVIEW_OPACITY, m.opacity ?? 1);
      copy.depthWrite = false;
      return copy;
    });
    if (n.material.length === 1) n.material = n.material[0];
    n.castShadow = false;
  });
  node.userData.preview = true;
  return node;
}

function boundsOf(piece) {
  const node = buildObjectMesh({ ...piece, pos: [0, 0, 0] }, { edges: false });
  node.updateMatrixWorld(true);
  const box = new THREE.Box3().setFromObject(node);
  return box.isEmpty() ? { min: [0, 0, 0], max: [0, 0, 0] } : { min: box.min.toArray(), max: box.max.toArray() };
}

/** The placing tool; `start(piece, options)` arms it with a piece and selects it. */
export function createPlacing(editor) {
  const { viewport, toolbox } = editor;
  let pending = null; // {piece, bounds, preview, options}

  function clear() {
    if (pending?.preview) {
      pending.preview.removeFromParent();
      pending.preview.traverse((n) => {
        if (!n.isMesh) return;
        [n.material].flat().forEach((m) => m.dispose());
      });
    }
    pending = null;
    viewport.requestRender();
  }

  function where(event) {
    const hits = surfaceHits(viewport.hitsAt(event));
    return placeOnSurface(pending.bounds, hits, planePointAt(editor, event));
  }

  toolbox.register({
    id: PLACE_TOOL,
    label: "Colocar pieza",
    icon: "⤓",
    hint: "Toca una superficie para ubicar la pieza. Esc cancela.",
    onPointerMove(event) {
      if (!pending) return;
      const spot = where(event);
      if (!spot) return;
      if (!pending.preview) {
        pending.preview = previewOf(pending.piece);
        viewport.overlayRoot.add(pending.preview);
      }
      pending.preview.position.fromArray(spot.pos);
      viewport.requestRender();
    },
    onClick({ event }) {
      if (!pending) throw new Error("Elige una pieza de la biblioteca.");
      const spot = where(event);
      if (!spot) throw new Error("Toca una superficie para ubicar la pieza.");
      const { piece, options } = pending;
      piece.pos = spot.pos;
      placeObjects(editor, [piece], { keepMaterial: true, split: false, label: options.label });
      clear();
      queueMicrotask(() => toolbox.select("select"));
      editor.toast(spot.supported ? PLACED_ON_SURFACE : PLACED_ON_PLANE);
      options.onPlaced?.(piece);
    },
    cancel: clear,
    deactivate: clear,
  });

  return {
    /**
     * Arms the tool with a piece at the origin.
     * @param {object} piece
     * @param {{label?: string, toast?: string, onPlaced?: (piece: object) => void}} [options]
     */
    start(piece, options = {}) {
      toolbox.select(PLACE_TOOL);
      clear();
      pending = { piece, bounds: boundsOf(piece), preview: null, options };
      editor.toast(options.toast ?? "Toca una superficie para ubicar " + piece.name.toLowerCase() + ". Esc cancela.");
    },
    /** The armed piece (tests and the benchmark look at it). */
    pending: () => pending?.piece ?? null,
  };
}
