// Push-pull (`extrude`, key P): hovering highlights the face under the pointer; pressing on it and
// dragging moves it along its axis, previewed live without recording; releasing after a drag
// commits one change "Levantar superficie"; a press without a drag latches the face, so moving the
// pointer keeps changing the distance and the next press confirms. A typed distance (field and
// Enter) commits "Ajustar distancia" from the face's state before the pull, also right after a
// commit. Escape, a second finger, losing the window focus or another tool put the face back.
import * as THREE from "three";
import { buildObjectMesh } from "../../geometry/index.js";
import {
  applyFacePull,
  CONVERTED_CAPTION,
  dragDistance,
  dragMetric,
  facePullTarget,
  MAX_PULL,
  pullAxis,
} from "../../geometry/planar/face-pull.js";
import { MAX_FACE_TRIANGLES, triangleCount } from "../../geometry/planar/mesh-patch.js";
import { stretchPlan, writeStretch } from "../../geometry/planar/stretch-preview.js";
import { faceCentreSnap, nearerSnap, nearestEdgePoint } from "../../geometry/planar/face-snaps.js";
import { formatLength, parseMeasure } from "../../model/index.js";
import { toolBarControls } from "./draw-bar.js";

export const LATCH_STATUS = "Cara enganchada · mueve, toca otra vez o medida + Enter";
export const NO_FACE = "Toca primero la cara que quieres levantar.";
const EDGE_PREVIEW_LIMIT = 4000; // triangles: bigger previews are drawn without outlines while dragging
const MAX_UPLOAD_RUNS = 64; // more separate runs of moved vertices than this upload the whole buffer

/** The id of the top-level object holding a node. */
function topLevelId(node) {
  let id = null;
  for (let n = node; n && n.name !== "modelo"; n = n.parent) if (n.userData?.objectId) id = n.userData.objectId;
  return id;
}

/** World triangles of the face (same plane and normal) of a picked mesh, for the hover highlight. */
function faceTriangles(hit) {
  const g = hit.object.geometry;
  const p = g.attributes.position;
  const count = g.index ? g.index.count / 3 : p.count / 3;
  if (count > MAX_FACE_TRIANGLES) return null;
  const n0 = hit.face.normal;
  const a0 = new THREE.Vector3().fromBufferAttribute(p, hit.face.a);
  const d0 = n0.dot(a0);
  const out = [];
  const v = [new THREE.Vector3(), new THREE.Vector3(), new THREE.Vector3()];
  const e1 = new THREE.Vector3();
  const e2 = new THREE.Vector3();
  for (let t = 0; t < count; t++) {
    for (let k = 0; k < 3; k++) v[k].fromBufferAttribute(p, g.index ? g.index.getX(3 * t + k) : 3 * t + k);
    e1.subVectors(v[1], v[0]);
    e2.subVectors(v[2], v[0]);
    const n = e1.cross(e2);
    const l = n.length();
    if (!(l > 0) || n.dot(n0) / l < 0.999) continue;
    if (v.some((x) => Math.abs(n0.dot(x) - d0) > 1e-4)) continue;
    for (const x of v) out.push(...x.clone().applyMatrix4(hit.object.matrixWorld).toArray());
  }
  return out;
}

export function installPushPull(editor, input, bar) {
  const { viewport, model, state, events, toolbox, chrome, toast } = editor;

  const highlight = new THREE.Mesh(
    new THREE.BufferGeometry(),
    new THREE.MeshBasicMaterial({
      color: 0x1f6fff,
      transparent: true,
      opacity: 0.28,
      side: THREE.DoubleSide,
      depthWrite: false,
      polygonOffset: true,
      polygonOffsetFactor: -2,
      polygonOffsetUnits: -2,
    }),
  );
  highlight.visible = false;
  highlight.renderOrder = 15;
  viewport.overlayRoot.add(highlight);
  let hovered = null; // key of the highlighted face

  const { readout, field, controls } = toolBarControls(bar, {
    id: "pull-controls",
    readoutId: "draw-readout",
    fieldId: "pull-distance",
    placeholder: "Distancia",
    label: "Distancia de extrusión",
    applyAction: "pull-exact",
    applyLabel: "Ajustar distancia",
    doneAction: "pull-done",
  });

  /** The running pull: null, or {phase: "drag"|"latched", …}. */
  let run = null;
  /** The last committed pull, which a typed distance may adjust. */
  let last = null;
  let previewNode = null;

  function setHighlight(hit) {
    const key = hit ? hit.object.uuid + ":" + hit.faceIndex : null;
    if (key === hovered) return;
    hovered = key;
    const triangles = hit ? faceTriangles(hit) : null;
    highlight.visible = Boolean(triangles?.length);
    if (highlight.visible) {
      highlight.geometry.dispose();
      highlight.geometry = new THREE.BufferGeometry();
      highlight.geometry.setAttribute("position", new THREE.Float32BufferAttribute(triangles, 3));
    }
    viewport.requestRender();
  }

  /**
   * The face under the pointer. A flat face drawn on another face lies in the same plane: at an
   * equal distance the flat drawing wins, so a rectangle drawn on a box top is the one pulled.
   */
  function faceHit(event) {
    const hits = viewport
      .hitsAt(event)
      .filter((x) => x.object.isMesh && x.face && !x.object.userData.outline && !isFigure(x.object));
    if (!hits.length) return null;
    const limit = hits[0].distance + 1e-6 * Math.max(1, hits[0].distance);
    const tied = hits.filter((x) => x.distance <= limit);
    return tied.find((x) => isFlatDrawing(x.object)) ?? hits[0];
  }

  /** The scale figure and picture figures are not faces to pull. */
  function isFigure(node) {
    for (let n = node; n && n.name !== "modelo"; n = n.parent) {
      if (n.userData?.creator09 || n.userData?.billboard14 || n.userData?.entourage14) return true;
    }
    return false;
  }

  function isFlatDrawing(node) {
    const id = topLevelId(node);
    const object = id ? model.get(id) : null;
    return object?.type === "profile" && Math.abs(object.params.h) <= 1e-7;
  }

  function removePreview() {
    if (previewNode) {
      viewport.overlayRoot.remove(previewNode);
      previewNode.traverse((n) => n.geometry?.dispose?.());
      previewNode = null;
    }
  }

  /** Ends the live preview: the object's own node shows again, the camera follows the pointer again. */
  function endPreview() {
    removePreview();
    viewport.rig.controls.enabled = true;
    if (run) {
      const root = viewport.models.rootOf(run.id);
      if (root) root.visible = true;
      viewport.models.setLive([]);
      viewport.shadowsChanged();
    }
  }

  function showCaption() {
    if (!run) {
      controls.hidden = !last;
      readout.textContent = last ? "Última: " + formatLength(last.distance, model.doc.units) : "";
      return;
    }
    controls.hidden = false;
    const distance = formatLength(run.distance, model.doc.units);
    readout.textContent = run.target.converted ? CONVERTED_CAPTION + " · " + distance : "Distancia: " + distance;
  }

  /**
   * Shows the object at the current distance (not recorded). A face stretched on a big free mesh
   * keeps one preview node: only its moved vertices, their normals and the bounds are written.
   */
  function preview() {
    const s = run.distance / run.factor;
    if (run.stretch && Number.isFinite(s) && Math.abs(s) <= MAX_PULL) {
      updateStretch(s);
    } else {
      const { object } = applyFacePull(run.before, run.target, s);
      run.stretch = null; // the kept node goes: later moves build again
      removePreview();
      const triangles =
        object.type === "mesh" ? (object.params.indices.length || object.params.positions.length / 3) / 3 : 0;
      previewNode = buildObjectMesh(object, { units: model.doc.units, edges: triangles <= EDGE_PREVIEW_LIMIT });
      previewNode.visible = true;
      viewport.overlayRoot.add(previewNode);
    }
    showCaption();
    viewport.shadowsChanged();
  }

  /**
   * The stretch preview of a big free mesh, when the pull is one: the record's node is built once
   * (without outlines, as any preview of that size) and the plan of its moving vertices is made.
   */
  function startStretch() {
    const { before, target } = run;
    if (target.kind !== "mesh-face" || before.type !== "mesh") return null;
    if (triangleCount(before.params) <= EDGE_PREVIEW_LIMIT) return null;
    removePreview();
    previewNode = buildObjectMesh(before, { units: model.doc.units, edges: false });
    let mesh = null;
    previewNode.traverse((n) => {
      if (!mesh && n.isMesh && !n.userData.outline) mesh = n;
    });
    if (!mesh) return null;
    previewNode.visible = true;
    viewport.overlayRoot.add(previewNode);
    const geometry = mesh.geometry;
    geometry.boundingBox ??= new THREE.Box3();
    geometry.boundingSphere ??= new THREE.Sphere();
    return {
      plan: stretchPlan(before.params, target),
      geometry,
      box: new Float64Array(6),
    };
  }

  /** Writes the stretch at local distance s into the kept preview node. */
  function updateStretch(s) {
    const { plan, geometry, box } = run.stretch;
    const position = geometry.attributes.position;
    const normal = geometry.attributes.normal;
    writeStretch(plan, s, position.array, normal?.array, box);
    markRuns(position, plan.movingRuns);
    if (normal) markRuns(normal, plan.affectedRuns);
    geometry.boundingBox.min.set(box[0], box[1], box[2]);
    geometry.boundingBox.max.set(box[3], box[4], box[5]);
    geometry.boundingBox.getCenter(geometry.boundingSphere.center);
    geometry.boundingSphere.radius = 0.5 * Math.hypot(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
  }

  /**
   * Marks vertex runs of an attribute for upload; the moved runs are the same at every move, so runs
   * already waiting for a frame cover this move too. Scattered vertices upload the whole buffer.
   */
  function markRuns(attribute, runs) {
    if (runs.length > MAX_UPLOAD_RUNS) attribute.clearUpdateRanges();
    else if (!attribute.updateRanges.length) {
      for (const [start, count] of runs)
        attribute.addUpdateRange(start * attribute.itemSize, count * attribute.itemSize);
    }
    attribute.needsUpdate = true;
  }

  function viewOf(event, point, axis) {
    const camera = viewport.rig.camera;
    const { matrix, width, height } = input.pointerView(event);
    const forward = new THREE.Vector3();
    camera.getWorldDirection(forward);
    const viewHeight = camera.isOrthographicCamera
      ? (camera.top - camera.bottom) / camera.zoom
      : 2 * camera.position.distanceTo(new THREE.Vector3(...point)) * Math.tan(((camera.fov / 2) * Math.PI) / 180);
    return {
      point,
      axis,
      matrix,
      width,
      height,
      viewDirection: forward.toArray(),
      viewHeight,
    };
  }

  /** Starts a pull on the face under a press. */
  function start(event) {
    const hit = faceHit(event);
    if (!hit) return false;
    const id = topLevelId(hit.object);
    const top = id ? model.get(id) : null;
    if (!top) throw new Error("No se pudo identificar la pieza.");
    if (model.isLocked(top)) throw new Error("La pieza está bloqueada.");
    const target = facePullTarget(top, {
      node: hit.object,
      faceIndex: hit.faceIndex,
      normal: hit.face.normal.toArray(),
    });
    const axis = pullAxis(top, target);
    const point = hit.point.toArray();
    run = {
      id,
      before: structuredClone(top),
      target,
      direction: axis.direction,
      factor: axis.factor,
      point,
      metric: dragMetric(viewOf(event, point, axis.direction)),
      from: [event.clientX, event.clientY],
      distance: 0,
      phase: "drag",
      stretch: null,
    };
    last = null;
    setHighlight(null);
    // A finger dragging the face does not also turn the view.
    viewport.rig.controls.enabled = false;
    // The object is drawn by its preview while the face moves; its own node steps aside.
    viewport.models.setLive([id]);
    const root = viewport.models.rootOf(id);
    if (root) root.visible = false;
    input.invalidateSegments();
    run.stretch = startStretch();
    preview();
    return true;
  }

  /**
   * A snap point under the pointer: an end or middle point first, else the nearer on screen of
   * the centre of the face under it and the nearest point of an edge.
   */
  function snapUnder(event) {
    const found = input.objectSnap(event);
    if (found) return found;
    const view = { ...input.pointerView(event), cut: input.activeCut() };
    const hit = faceHit(event);
    return nearerSnap(
      hit ? faceCentreSnap(hit, view) : null,
      nearestEdgePoint(input.segments(), input.rayOf(event), view),
    );
  }

  /** Distance from the pointer: a snap point under it (its projection on the axis) or the drag metric. */
  function follow(event) {
    const snap = snapUnder(event);
    let distance;
    if (snap) {
      distance = run.direction.reduce((sum, d, i) => sum + d * (snap.point[i] - run.point[i]), 0);
      input.showSnap(event, snap);
    } else {
      input.hideMark();
      const settings = model.doc.settings;
      distance = dragDistance(run.metric, event.clientX - run.from[0], event.clientY - run.from[1], {
        snap: settings.snap !== false,
        grid: settings.grid,
      });
    }
    if (distance === run.distance) return;
    run.distance = distance;
    preview();
  }

  /** Commits the running pull at a world distance (label "Levantar superficie" or "Ajustar distancia"). */
  function commit(label, distance = run.distance) {
    const current = run;
    // The pulled record may share parts with the state before the pull: the document gets its own.
    const object = structuredClone(applyFacePull(current.before, current.target, distance / current.factor).object);
    endPreview();
    run = null;
    input.hideMark();
    chrome.setStatus(toolbox.current()?.label ?? "");
    if (Math.abs(distance) <= 1e-7) {
      showCaption();
      return;
    }
    editor.mutate(label, (doc) => {
      const index = doc.objects.findIndex((o) => o.id === current.id);
      if (index < 0) throw new Error("No se pudo identificar la pieza.");
      doc.objects[index] = object;
    });
    last = { ...current, distance, revision: model.revision };
    showCaption();
  }

  function cancel() {
    endPreview();
    run = null;
    input.hideMark();
    setHighlight(null);
    showCaption();
  }

  /** The typed distance: the running pull, or an adjustment of the last one. */
  function applyTyped() {
    const text = field.value.trim();
    if (!text) throw new Error("Escribe una distancia.");
    const distance = parseMeasure(text, model.doc.units);
    if (run) {
      commit("Ajustar distancia", distance);
      field.value = "";
      field.blur(); // back to the view: keys are tool keys and Ctrl+Z undoes again
      return;
    }
    // Only the newest change can be adjusted: after any other change (or an undo) there is no face.
    if (!last || last.revision !== model.revision) throw new Error(NO_FACE);
    const adjusted = last;
    const object = structuredClone(applyFacePull(adjusted.before, adjusted.target, distance / adjusted.factor).object);
    editor.mutate("Ajustar distancia", (doc) => {
      const index = doc.objects.findIndex((o) => o.id === adjusted.id);
      if (index < 0) throw new Error("No se pudo identificar la pieza.");
      doc.objects[index] = object;
    });
    last = { ...adjusted, distance, revision: model.revision };
    field.value = "";
    field.blur();
    showCaption();
  }

  const tool = {
    id: "extrude",
    label: "Extruir",
    icon: "⇮",
    hint: "Toca una cara y arrastra para levantarla o hundirla; toca y suelta para engancharla. Escribe una medida y pulsa Enter.",
    drawBar: true,
    activate() {
      cancel();
      last = null;
      showCaption();
    },
    deactivate() {
      cancel();
      controls.hidden = true;
    },
    cancel,
    onPointerDown({ event }) {
      if (run?.phase === "latched") {
        commit("Levantar superficie");
        return;
      }
      if (run) return;
      if (start(event)) viewport.canvas.setPointerCapture?.(event.pointerId);
    },
    onPointerMove(event) {
      if (run) {
        follow(event);
        return;
      }
      const hit = faceHit(event);
      setHighlight(hit);
    },
    onPointerUp({ dragged }) {
      if (!run || run.phase !== "drag") return;
      if (dragged) commit("Levantar superficie");
      else {
        run.phase = "latched";
        chrome.setStatus(LATCH_STATUS);
        toast(LATCH_STATUS);
      }
    },
    onMultiTouch: cancel,
    finish() {
      if (run) commit("Levantar superficie");
    },
    typedKey(text) {
      // The key that jumps into the field is typed there by the browser once the field has the
      // focus; where it is not, it is put there here.
      field.value = "";
      field.focus();
      setTimeout(() => {
        if (field.value === "") field.value = text;
      }, 0);
    },
  };
  toolbox.register(tool);

  editor.commands.register({
    lift: () => toolbox.select("extrude"),
    "pull-exact": applyTyped,
    "pull-done": () => {
      if (run) commit("Levantar superficie");
      else toolbox.select("select");
    },
  });
  editor.routes.enterField("pull-", "pull-exact");
  // Any change (or undo) puts a running preview back first.
  events.on("cancel-transient", () => {
    if (run) cancel();
  });
  events.on("changed", () => {
    if (last && last.revision !== model.revision) last = null;
    if (state.tool === "extrude") showCaption();
  });
  window.addEventListener("blur", () => {
    if (run) cancel();
  });
  return tool;
}
