// The drawing input of the 3D view: pointer events become points by the point rule (working plane,
// grid, object snap, ortho), with the snap mark and its label under the pointer and the preview
// lines of the tool being used. One per editor; every drawing tool asks it.
import * as THREE from "three";
import { collectSegments, snapCut, snapQuery, SNAP_LABELS, SNAP_RADIUS } from "../../geometry/planar/object-snap.js";
import { pickPoint } from "../../geometry/planar/point-rule.js";
import { fixedPlane, planeLabel } from "../../geometry/planar/working-plane.js";
import { OBJECT_SNAP_KEY } from "../../model/storage/index.js";
import { readCutRecord } from "../section/cut-record.js";
import { h } from "../../shell/dom.js";
import { ensureDrawStyles } from "./draw-styles.js";

const PREVIEW_COLOUR = 0x185be8;
const AXIS_COLOURS = [0xd43a2f, 0x2f9d3a, 0x1f5fd4];

/** The node of the innermost group being edited, or null. */
export function editedGroupRoot(editor) {
  const id = editor.state.groupStack[editor.state.groupStack.length - 1];
  if (!id) return null;
  let found = null;
  editor.viewport.modelRoot.traverse((n) => {
    if (!found && n.userData?.objectId === id && n.userData.objectType === "group") found = n;
  });
  return found;
}

export function createDrawInput(editor) {
  const { viewport, model, state, events, storage } = editor;
  ensureDrawStyles();
  const host = viewport.canvas.parentElement;
  const mark = h("div", { className: "draw-mark", hidden: true });
  const label = h("div", { className: "draw-label", hidden: true });
  host.append(mark, label);

  let choice = "auto";
  let plane = null; // the working plane in use (null: xy)
  let lastFace = null; // the face under the first point of a line or rectangle, when it gave the plane
  let segments = null; // gathered lazily after each rebuild
  let snapOptions = { endpoint: true, midpoint: true };
  try {
    const stored = JSON.parse(storage.getItem(OBJECT_SNAP_KEY) || "null");
    if (stored && typeof stored === "object") {
      snapOptions = { endpoint: stored.endpoint !== false, midpoint: stored.midpoint !== false };
    }
  } catch {
    // An unreadable preference keeps the defaults.
  }

  const preview = new THREE.Group();
  preview.name = "vista-previa-dibujo";
  preview.renderOrder = 20;
  viewport.overlayRoot.add(preview);

  for (const name of ["rebuilt", "loaded", "group"]) events.on(name, () => (segments = null));

  function snapRoots() {
    const group = editedGroupRoot(editor);
    return group ? group.children : viewport.modelRoot.children;
  }

  function segmentSet() {
    if (!segments) segments = collectSegments(snapRoots());
    return segments;
  }

  function canvasPoint(event) {
    const rect = viewport.canvas.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top, width: rect.width, height: rect.height };
  }

  function viewMatrix() {
    const camera = viewport.rig.camera;
    camera.updateMatrixWorld();
    return new THREE.Matrix4().multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse).elements;
  }

  /**
   * The view as the screen-space queries (snaps, nearest edge or handle) take it at a pointer event:
   * the view-projection matrix, the canvas size, the pointer on the canvas and the pick radius of
   * the pointer's kind (a finger reaches farther than a mouse).
   * @returns {{matrix: number[], width: number, height: number, x: number, y: number, radius: number}}
   */
  function pointerView(event) {
    const c = canvasPoint(event);
    return {
      matrix: viewMatrix(),
      width: c.width,
      height: c.height,
      x: c.x,
      y: c.y,
      radius: event.pointerType === "touch" ? SNAP_RADIUS.touch : SNAP_RADIUS.mouse,
    };
  }

  /** The active cut plane as the snap queries take it (points behind it are not offered), or null. */
  function activeCut() {
    return snapCut(readCutRecord(model.doc.settings?.section06));
  }

  /** The best object snap under the pointer, kept to a plane or a height. */
  function objectSnap(event, filter = {}) {
    return snapQuery(segmentSet(), {
      ...pointerView(event),
      endpoint: snapOptions.endpoint,
      midpoint: snapOptions.midpoint,
      cut: activeCut(),
      ...filter,
    });
  }

  /** The nearest model face under the pointer: world point and unit normal, and the raw hit. */
  function faceUnder(event) {
    const group = editedGroupRoot(editor);
    const hits = viewport.hitsAt(event, group ? group.children : null);
    const hit = hits.find((x) => x.object.isMesh && x.face && !x.object.userData.outline);
    if (!hit) return null;
    const normal = hit.face.normal.clone().transformDirection(hit.object.matrixWorld);
    if (hit.object.matrixWorld.determinant() < 0) normal.negate();
    // A face seen from behind is drawn on from the side the user sees.
    const ray = viewport.rayAt(event);
    if (normal.dot(ray.direction) > 0) normal.negate();
    return { point: hit.point.toArray(), normal: normal.toArray(), hit };
  }

  function rayOf(event) {
    const ray = viewport.rayAt(event);
    return { origin: ray.origin.toArray(), direction: ray.direction.toArray() };
  }

  /**
   * A point for a pointer event and a tool, by the point rule. `commit` keeps the working plane that
   * the rule chose (a click); a move only looks.
   */
  function pick(event, tool, { commit = false, constrain = true, pending = state.pendingPoints, loose = false } = {}) {
    const needsFace = ["line", "rect", "furniture"].includes(tool);
    const face = needsFace ? faceUnder(event) : null;
    const result = pickPoint({
      tool,
      ray: rayOf(event),
      choice,
      plane,
      pending,
      // `loose`: a freehand stroke follows the pointer, neither the grid nor object snaps.
      settings: loose ? { ...model.doc.settings, snap: false } : model.doc.settings,
      faceHit: face,
      objectSnap: loose ? () => null : (filter) => objectSnap(event, filter),
      ortho: state.ortho,
      constrain,
    });
    if (commit && result.point) {
      plane = result.plane?.name === "xy" ? null : result.plane;
      // The face whose plane the first point took (a rectangle on a mesh face splits it).
      lastFace = pending.length === 0 && result.plane?.name === "face" && face ? face : null;
    }
    showMark(event, result);
    return result;
  }

  function showMark(event, result) {
    if (!result.point) {
      mark.hidden = true;
      label.hidden = true;
      return;
    }
    const c = canvasPoint(event);
    let x = c.x;
    let y = c.y;
    if (result.snap) {
      const screen = projectToCanvas(result.point);
      if (screen) [x, y] = screen;
    }
    mark.className = "draw-mark" + (result.snap ? " " + result.snap.kind : "");
    mark.style.left = x + "px";
    mark.style.top = y + "px";
    mark.hidden = false;
    const text = result.snap ? SNAP_LABELS[result.snap.kind] : result.axis !== null ? "Eje " + "XYZ"[result.axis] : "";
    label.textContent = text;
    label.style.left = x + "px";
    label.style.top = y + "px";
    label.hidden = !text;
  }

  function projectToCanvas(point) {
    const v = new THREE.Vector3(...point).project(viewport.rig.camera);
    if (v.z < -1 || v.z > 1) return null;
    const rect = viewport.canvas.getBoundingClientRect();
    return [((v.x + 1) / 2) * rect.width, ((1 - v.y) / 2) * rect.height];
  }

  function clearPreview() {
    for (const child of preview.children) {
      child.geometry.dispose();
      child.material.dispose();
    }
    preview.clear();
    viewport.requestRender();
  }

  /**
   * Shows preview lines: each entry a list of world points (a polyline), `closed` loops it.
   * @param {{points: number[][], closed?: boolean, colour?: number}[]} lines
   */
  function showPreview(lines) {
    clearPreview();
    for (const line of lines) {
      if (!line.points || line.points.length < 2) continue;
      const geometry = new THREE.BufferGeometry().setFromPoints(line.points.map((p) => new THREE.Vector3(...p)));
      const material = new THREE.LineBasicMaterial({
        color: line.colour ?? PREVIEW_COLOUR,
        depthTest: false,
        transparent: true,
      });
      const node = line.closed ? new THREE.LineLoop(geometry, material) : new THREE.Line(geometry, material);
      node.renderOrder = 20;
      preview.add(node);
    }
    viewport.requestRender();
  }

  /** Shows the mark of a snap found by a query (push-pull). */
  function showSnap(event, snap) {
    showMark(event, { point: snap.point, snap: { kind: snap.kind }, axis: null });
  }

  function hideMark() {
    mark.hidden = true;
    label.hidden = true;
  }

  return {
    pick,
    faceUnder,
    objectSnap,
    rayOf,
    activeCut,
    canvasPoint,
    viewMatrix,
    pointerView,
    projectToCanvas,
    showPreview,
    clearPreview,
    hideMark,
    showSnap,
    /** The snap walk is gathered again at the next query (an object stepped aside for a preview). */
    invalidateSegments: () => (segments = null),
    axisColour: (axis) => AXIS_COLOURS[axis] ?? PREVIEW_COLOUR,
    /** Segments of the snap walk (the benchmark and the tests read them). */
    segments: segmentSet,
    get choice() {
      return choice;
    },
    /** "Plano de dibujo": clears pending points and says which plane is in use. */
    setChoice(next) {
      if (!["auto", "xy", "xz", "yz"].includes(next)) throw new Error("Plano desconocido.");
      choice = next;
      plane = next === "auto" ? null : fixedPlane(next);
      editor.toolbox.cancel();
      clearPreview();
      editor.toast(planeLabel(next));
      events.emit("draw-plane", next);
    },
    /** The face whose plane the last first point took (its raw hit in `hit`), or null. */
    get lastFace() {
      return lastFace;
    },
    /** The plane in use (null: the ground at the working elevation). */
    get plane() {
      return plane;
    },
    /** Back to `xy` when the choice is automatic (a tool was chosen or a drawing finished). */
    resetPlane() {
      if (choice === "auto") plane = null;
    },
    get snapOptions() {
      return { ...snapOptions };
    },
    setSnapOptions(options) {
      snapOptions = { endpoint: options.endpoint !== false, midpoint: options.midpoint !== false };
      try {
        storage.setItem(OBJECT_SNAP_KEY, JSON.stringify(snapOptions));
      } catch (err) {
        console.warn(err);
      }
    },
  };
}
