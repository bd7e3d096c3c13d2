// The 3D view: renderer, scene, cameras, the frame loop that draws only when needed, resizing,
// picking and the selection highlight.
import * as THREE from "three";
import { addEnvironment, aimSun, createRenderer, createScene, enableShadows } from "./scene-setup.js";
import { createModelScene } from "./model-scene.js";
import { PICK_LAYER } from "./scene-batches.js";

const SELECTION_COLOUR = 0x1f6fff;

/**
 * @param {HTMLElement} host the #viewport element
 * @param {{createRig: (canvas: HTMLCanvasElement) => object}} parts `createRig` makes the cameras
 *   and their controls (tools/camera-rig.js)
 * @returns {null | ReturnType<typeof makeViewport>} null when WebGL 2 is missing
 */
export function createViewport(host, { createRig }) {
  const canvas = document.createElement("canvas");
  canvas.id = "view3d";
  host.prepend(canvas);
  const renderer = createRenderer(canvas);
  if (!renderer) {
    canvas.remove();
    return null;
  }
  return makeViewport(host, canvas, renderer, createRig);
}

function makeViewport(host, canvas, renderer, createRig) {
  const parts = createScene();
  const rig = createRig(canvas);
  const models = createModelScene(parts.modelRoot, parts.batchRoot);
  const selectionRoot = new THREE.Group();
  selectionRoot.name = "seleccion";
  parts.overlayRoot.add(selectionRoot);
  const raycaster = new THREE.Raycaster();
  raycaster.params.Line.threshold = 0.05;
  raycaster.layers.set(PICK_LAYER);
  const beforeDraw = new Set();
  const frameSteps = new Set();

  let needed = true;
  let running = false;
  let lastTime = 0;
  let width = 0;
  let height = 0;
  let frames = 0;

  const requestRender = () => {
    needed = true;
  };
  /** Something that casts shadows moved: the next frame draws the shadow map again. */
  const shadowsChanged = () => {
    renderer.shadowMap.needsUpdate = true;
    needed = true;
  };
  rig.controls.addEventListener("change", requestRender);

  renderer.shadowMap.needsUpdate = true;

  function resize() {
    const w = host.clientWidth;
    const h = host.clientHeight;
    if (!w || !h || (w === width && h === height)) return;
    width = w;
    height = h;
    renderer.setSize(w, h, false);
    rig.resize(w, h);
    needed = true;
  }
  new ResizeObserver(resize).observe(host);

  function draw() {
    for (const fn of beforeDraw) fn(rig.camera);
    renderer.render(parts.scene, rig.camera);
    frames += 1;
  }

  function loop(time) {
    if (!running) return;
    requestAnimationFrame(loop);
    const seconds = lastTime ? (time - lastTime) / 1000 : 0;
    lastTime = time;
    for (const fn of frameSteps) if (fn(seconds)) needed = true;
    if (rig.update(seconds)) needed = true;
    if (!needed) return;
    needed = false;
    draw();
    if (frames === 1) {
      // The environment map and the shadows come after the first frame is on screen: they hold the
      // page for several frames' worth of work, which must not stand between the first drawn frame
      // and the browser presenting it.
      requestAnimationFrame(() =>
        setTimeout(() => {
          addEnvironment(renderer, parts.scene);
          enableShadows(renderer, parts.scene);
          shadowsChanged();
        }, 0),
      );
    }
  }

  return {
    canvas,
    renderer,
    rig,
    models,
    ...parts,
    requestRender,
    shadowsChanged,
    resize,
    /** Draws now (captures and tests need a frame that matches the document). */
    drawNow: draw,
    frameCount: () => frames,
    /** Runs `fn(camera)` before every drawn frame (figures that face the camera, labels). */
    onBeforeDraw(fn) {
      beforeDraw.add(fn);
      return () => beforeDraw.delete(fn);
    },
    /** Runs `fn(seconds)` every animation frame; returning true asks for a frame to be drawn. */
    onFrame(fn) {
      frameSteps.add(fn);
      return () => frameSteps.delete(fn);
    },
    start() {
      if (running) return;
      running = true;
      resize();
      // The first frame's shaders are compiled in parallel and without holding the page (where
      // the browser can); the loop starts once they are ready, or at once if that fails.
      let started = false;
      const begin = () => {
        if (started) return;
        started = true;
        requestAnimationFrame(loop);
      };
      try {
        renderer.compileAsync(parts.scene, rig.camera).then(begin, begin);
        // A browser that never reports the programs ready still gets its frames.
        setTimeout(begin, 3000);
      } catch {
        begin();
      }
    },

    /** Frames the visible model (or the empty origin) and re-aims the sun at it. */
    fit() {
      const box = models.visibleBox();
      const { centre, radius } = rig.frame(box);
      aimSun(parts.sun, centre, radius);
      shadowsChanged();
    },
    standardView(name) {
      const { centre, radius } = rig.standardView(name, models.visibleBox());
      aimSun(parts.sun, centre, radius);
      shadowsChanged();
    },

    /**
     * The top-level object under a pointer event (the id), or null.
     * @param {{clientX: number, clientY: number}} event
     * @param {(node: THREE.Object3D) => string|null} [resolve] maps a hit node to the id to select
     */
    pick(event, resolve = topLevelId) {
      const rect = canvas.getBoundingClientRect();
      const ndc = new THREE.Vector2(
        ((event.clientX - rect.left) / rect.width) * 2 - 1,
        -((event.clientY - rect.top) / rect.height) * 2 + 1,
      );
      raycaster.setFromCamera(ndc, rig.camera);
      const hits = raycaster.intersectObjects(
        parts.modelRoot.children.filter((r) => r.visible),
        true,
      );
      for (const hit of hits) {
        if (!isShown(hit.object)) continue;
        const id = resolve(hit.object);
        if (id) return id;
      }
      return null;
    },

    /** The pointer ray of an event in world space (drawing tools, push-pull). */
    rayAt(event) {
      const rect = canvas.getBoundingClientRect();
      const ndc = new THREE.Vector2(
        ((event.clientX - rect.left) / rect.width) * 2 - 1,
        -((event.clientY - rect.top) / rect.height) * 2 + 1,
      );
      raycaster.setFromCamera(ndc, rig.camera);
      return raycaster.ray.clone();
    },

    /**
     * Every shown piece of the model under a pointer event, nearest first (outlines never), as
     * three.js intersections; `roots` limits the search (the children of a group being edited).
     */
    hitsAt(event, roots = null) {
      const rect = canvas.getBoundingClientRect();
      const ndc = new THREE.Vector2(
        ((event.clientX - rect.left) / rect.width) * 2 - 1,
        -((event.clientY - rect.top) / rect.height) * 2 + 1,
      );
      raycaster.setFromCamera(ndc, rig.camera);
      const candidates = (roots ?? parts.modelRoot.children).filter((r) => r.visible);
      return raycaster.intersectObjects(candidates, true).filter((hit) => isShown(hit.object));
    },

    /** Draws a box around each selected root. */
    showSelection(ids) {
      for (const child of selectionRoot.children) {
        child.geometry?.dispose();
        child.material?.dispose();
      }
      selectionRoot.clear();
      for (const id of ids) {
        const root = models.rootOf(id) ?? findNode(parts.modelRoot, id);
        if (!root || !root.visible) continue;
        const box = new THREE.Box3().setFromObject(root);
        if (box.isEmpty()) continue;
        const helper = new THREE.Box3Helper(box, SELECTION_COLOUR);
        helper.material.depthTest = false;
        helper.renderOrder = 10;
        selectionRoot.add(helper);
      }
      needed = true;
    },
  };
}

function isShown(node) {
  for (let n = node; n; n = n.parent) if (!n.visible) return false;
  return true;
}

/** The node of an object at any depth (a child selected inside a group being edited), or null. */
function findNode(root, id) {
  let found = null;
  root.traverse((n) => {
    if (!found && n.userData?.objectId === id) found = n;
  });
  return found;
}

/** The id of the top-level object holding `node`. */
function topLevelId(node) {
  let id = null;
  for (let n = node; n && n.name !== "modelo"; n = n.parent) {
    if (n.userData?.objectId) id = n.userData.objectId;
  }
  return id;
}
