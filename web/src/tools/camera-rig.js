// The two cameras of the 3D view, the orbit controls and the five projection modes. One rig per
// page; the shell calls `update` once per animation frame and draws when it returns true.
import * as THREE from "three";
import { OrbitControls } from "three/addons/controls/OrbitControls.js";
import {
  DEFAULT_FOV,
  ISO_DIRECTION,
  STANDARD_VIEWS,
  STANDARD_VIEW_DISTANCE,
  eyeMove,
  eyeStep,
  frameBox,
  headingOf,
  lookDirection,
  turnView,
  isOrthoMode,
  modeFov,
  normalise,
  panSpeed,
  readCameraRecord,
  walkStep,
} from "./camera-record.js";

const START_POSITION = [17, -21, 16];
const START_TARGET = [4, 3, 1];
const ORTHO_START_HALF = 15;
const NEAR = 0.005;
const FAR = 20000;

/** Mouse buttons of the orbit controls for a tool: the left button orbits, pans or is left to the tool. */
export function leftButtonFor(tool) {
  if (tool === "pan") return THREE.MOUSE.PAN;
  return ["select", "orbit", "move", "rotate", "scale"].includes(tool) ? THREE.MOUSE.ROTATE : null;
}

export function createCameraRig(domElement) {
  const perspective = new THREE.PerspectiveCamera(DEFAULT_FOV, 1, NEAR, FAR);
  const ortho = new THREE.OrthographicCamera(
    -ORTHO_START_HALF,
    ORTHO_START_HALF,
    ORTHO_START_HALF,
    -ORTHO_START_HALF,
    NEAR,
    FAR,
  );
  for (const cam of [perspective, ortho]) {
    cam.up.set(0, 0, 1);
    cam.position.set(...START_POSITION);
    cam.lookAt(...START_TARGET);
  }
  let aspect = 1;
  let halfHeight = ORTHO_START_HALF;
  let mode = "perspective";
  let camera = perspective;

  const controls = new OrbitControls(camera, domElement);
  controls.target.set(...START_TARGET);
  controls.enableDamping = true;
  controls.dampingFactor = 0.18;
  controls.rotateSpeed = 2.1;
  controls.zoomSpeed = 0.85;
  controls.zoomToCursor = true;
  controls.screenSpacePanning = true;
  controls.minDistance = 0.05;
  controls.maxDistance = 10000;
  controls.mouseButtons = { LEFT: THREE.MOUSE.ROTATE, MIDDLE: THREE.MOUSE.ROTATE, RIGHT: THREE.MOUSE.PAN };
  controls.update();

  const walk = { forward: 0, right: 0, fast: false };
  let lastPose = "";
  /** First-person view: the eye, its heading and pitch (radians); null while orbiting. */
  let eye = null;

  function aimEye() {
    const d = lookDirection(eye.yaw, eye.pitch);
    camera.position.set(...eye.position);
    controls.target.set(eye.position[0] + d[0], eye.position[1] + d[1], eye.position[2] + d[2]);
    camera.lookAt(controls.target);
  }

  /** Leaves the first-person view: orbiting resumes about a point 5 m ahead of the eye. */
  function leaveFirstPerson() {
    if (!eye) return false;
    const d = lookDirection(eye.yaw, eye.pitch);
    controls.target.set(...eye.position.map((c, i) => c + d[i] * 5));
    eye = null;
    controls.enabled = true;
    controls.update();
    return true;
  }

  function applyOrthoFrustum() {
    ortho.left = -halfHeight * aspect;
    ortho.right = halfHeight * aspect;
    ortho.top = halfHeight;
    ortho.bottom = -halfHeight;
    ortho.updateProjectionMatrix();
  }

  function distance() {
    return camera.position.distanceTo(controls.target);
  }

  /** Switches projection mode, keeping position and orientation. */
  function setMode(next, fov = perspective.fov) {
    const wasOrtho = isOrthoMode(mode);
    mode = next;
    perspective.fov = modeFov(next, fov);
    perspective.updateProjectionMatrix();
    const wantOrtho = isOrthoMode(next);
    if (wantOrtho && !wasOrtho) {
      halfHeight = Math.max(distance() * Math.tan((perspective.fov * Math.PI) / 360), 0.01);
      ortho.zoom = 1;
    }
    const from = camera;
    camera = wantOrtho ? ortho : perspective;
    if (from !== camera) {
      camera.position.copy(from.position);
      camera.quaternion.copy(from.quaternion);
    }
    applyOrthoFrustum();
    controls.object = camera;
    controls.update();
  }

  function place(position, target) {
    controls.target.set(...target);
    camera.position.set(...position);
    camera.lookAt(controls.target);
    controls.update();
  }

  function viewDirection() {
    return normalise(camera.position.clone().sub(controls.target).toArray());
  }

  /**
   * Frames a box (null: the empty model) keeping the viewing direction.
   * @returns {{centre: number[]|null, radius: number|null}}
   */
  function frame(box) {
    const result = frameBox(box, viewDirection(), perspective.fov, aspect);
    place(result.position, result.target);
    if (result.halfHeight !== null) halfHeight = result.halfHeight;
    ortho.zoom = 1;
    applyOrthoFrustum();
    return { centre: result.centre, radius: result.radius };
  }

  return {
    controls,
    get camera() {
      return camera;
    },
    get mode() {
      return mode;
    },
    setMode,
    frame,

    /** Applies a standard view, then frames `box`. */
    standardView(name, box) {
      const view = STANDARD_VIEWS[name];
      if (!view) throw new Error(`Vista desconocida: ${name}`);
      leaveFirstPerson();
      setMode(name === "iso" ? "perspective" : "parallel", DEFAULT_FOV);
      const d = normalise(view.direction);
      const t = controls.target.toArray();
      place(
        t.map((v, i) => v + d[i] * STANDARD_VIEW_DISTANCE),
        t,
      );
      return frame(box);
    },

    /** Isometric mode looks along (1, −1, 1) from the current target. */
    applyIso() {
      const d = normalise(ISO_DIRECTION);
      const dist = distance();
      const t = controls.target.toArray();
      setMode("iso");
      place(
        t.map((v, i) => v + d[i] * dist),
        t,
      );
    },

    /** The camera record stored with the local copy and saved views. */
    getCamera() {
      const isOrtho = camera === ortho;
      return {
        position: camera.position.toArray(),
        target: controls.target.toArray(),
        ortho: isOrtho,
        zoom: camera.zoom,
        span: halfHeight * 2,
        mode28: mode,
        fov28: perspective.fov,
      };
    },

    /** Applies a stored camera record; returns false when the record could not be used. */
    setCamera(record) {
      const read = readCameraRecord(record);
      if (!read) return false;
      leaveFirstPerson();
      setMode(read.mode, read.fov);
      if (read.span !== null) halfHeight = read.span / 2;
      place(read.position, read.target);
      camera.zoom = read.zoom;
      applyOrthoFrustum();
      perspective.updateProjectionMatrix();
      controls.update();
      return true;
    },

    resize(width, height) {
      aspect = width / height;
      perspective.aspect = aspect;
      perspective.updateProjectionMatrix();
      applyOrthoFrustum();
    },

    /** Which camera moves with the left mouse button for the current tool. */
    setLeftButton(button) {
      controls.mouseButtons = { ...controls.mouseButtons, LEFT: button };
    },

    /**
     * Puts the eye at `position`, looking horizontally in the current viewing direction (+Y when
     * the view looks straight down or up). The orbit controls rest meanwhile.
     */
    enterFirstPerson(position) {
      const toTarget = controls.target.clone().sub(camera.position).toArray();
      const yaw = eye ? eye.yaw : headingOf(toTarget);
      if (isOrthoMode(mode)) setMode("perspective", DEFAULT_FOV);
      eye = { position: [...position], yaw, pitch: 0 };
      controls.enabled = false;
      aimEye();
    },
    leaveFirstPerson,
    get firstPerson() {
      return eye ? { position: [...eye.position], yaw: eye.yaw, pitch: eye.pitch } : null;
    },
    /** Turns the eye by a drag of (dx, dy) pixels. */
    turnEye(dx, dy) {
      if (!eye) return;
      Object.assign(eye, turnView(eye, dx, dy));
      aimEye();
    },
    /** Moves the eye by `metres` forward (+) or back, right (+) or left: the on-screen arrows. */
    stepEye(forward, right, metres) {
      if (!eye) return;
      const d = eyeMove({ forward, right }, eye.yaw, metres);
      eye.position = eye.position.map((c, i) => c + d[i]);
      aimEye();
    },

    setWalk(forward, right, fast) {
      walk.forward = forward;
      walk.right = right;
      walk.fast = fast;
    },

    /**
     * One frame: pan speed, keyboard walking, orbit damping, two-point upright.
     * @returns {boolean} true when the view moved and must be drawn
     */
    update(frameSeconds) {
      if (eye) {
        if (!walk.forward && !walk.right) return false;
        const d = eyeStep(walk, eye.yaw, frameSeconds, walk.fast);
        eye.position = eye.position.map((c, i) => c + d[i]);
        aimEye();
        return true;
      }
      controls.panSpeed = panSpeed({
        ortho: camera === ortho,
        visibleHeight: halfHeight * 2,
        zoom: camera.zoom,
        distance: distance(),
      });
      if (walk.forward || walk.right) {
        const dir = controls.target.clone().sub(camera.position).toArray();
        const step = walkStep(walk, dir, distance(), frameSeconds, walk.fast);
        camera.position.x += step[0];
        camera.position.y += step[1];
        controls.target.x += step[0];
        controls.target.y += step[1];
      }
      const moved = controls.update();
      if (mode !== "two") return moved;
      keepTwoPointUpright();
      const pose = [...camera.position.toArray(), ...controls.target.toArray(), aspect].join(",");
      const changed = pose !== lastPose;
      lastPose = pose;
      return changed;
    },
  };

  // Two-point perspective: look horizontally and shear the projection so verticals stay parallel
  // while the target stays in the middle of the view.
  function keepTwoPointUpright() {
    const t = controls.target;
    const p = camera.position;
    const horizontal = Math.hypot(t.x - p.x, t.y - p.y);
    if (horizontal < 1e-6) return;
    camera.lookAt(t.x, t.y, p.z);
    perspective.updateProjectionMatrix();
    const m = perspective.projectionMatrix.elements;
    m[9] += (m[5] * (t.z - p.z)) / horizontal;
    perspective.projectionMatrixInverse.copy(perspective.projectionMatrix).invert();
  }
}
