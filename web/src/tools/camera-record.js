// The camera record stored with the automatic copy and with saved views, and the pure rules of
// the standard views and framing. Vectors are [x, y, z] in metres, Z up.

export const PROJECTION_MODES = Object.freeze({
  perspective: "Perspectiva",
  two: "Perspectiva a dos puntos",
  iso: "Isométrica",
  parallel: "Paralela",
  wide: "Gran angular",
});

export const DEFAULT_FOV = 42;
export const WIDE_DEFAULT_FOV = 70;
const WIDE_MIN_FOV = 55;

/** Orthographic modes; the others use the perspective camera. */
export function isOrthoMode(mode) {
  return mode === "iso" || mode === "parallel";
}

/** Direction from the target towards the camera for each standard view; all but "iso" are orthographic. */
export const STANDARD_VIEWS = Object.freeze({
  top: { label: "Planta", direction: [0, -0.0001, 1] },
  front: { label: "Fachada frontal", direction: [0, -1, 0.00001] },
  back: { label: "Fachada posterior", direction: [0, 1, 0.00001] },
  left: { label: "Lateral izquierda", direction: [-1, 0, 0.00001] },
  right: { label: "Lateral derecha", direction: [1, 0, 0.00001] },
  iso: { label: "Vista 3D", direction: [1, -1, 1] },
});

export const STANDARD_VIEW_DISTANCE = 25;
export const ISO_DIRECTION = Object.freeze([1, -1, 1]);
export const EMPTY_FRAME = Object.freeze({ target: [0, 0, 0], position: [9, -12, 10] });
const COORD_LIMIT = 1000000;

function isVec(v) {
  return Array.isArray(v) && v.length === 3 && v.every((n) => typeof n === "number" && Number.isFinite(n));
}

function clamp(v, lo, hi) {
  return Math.min(hi, Math.max(lo, v));
}

/** The field of view a mode uses: "wide" reads the lens value, below 55° it becomes 70°. */
export function modeFov(mode, fov) {
  if (mode === "wide") return fov < WIDE_MIN_FOV ? WIDE_DEFAULT_FOV : fov;
  if (mode === "perspective" || mode === "iso" || mode === "parallel") return DEFAULT_FOV;
  return fov;
}

/**
 * Reads a stored camera record into what the view applies, or null when it cannot be applied
 * (a record without a usable position and target is ignored; the view then frames the model).
 * @returns {{mode: string, fov: number, position: number[], target: number[], zoom: number, span: number|null} | null}
 */
export function readCameraRecord(record) {
  if (!record || typeof record !== "object") return null;
  const { position, target } = record;
  if (!isVec(position) || !isVec(target)) return null;
  if ([...position, ...target].some((n) => Math.abs(n) > COORD_LIMIT)) return null;
  const mode = Object.hasOwn(PROJECTION_MODES, record.mode28)
    ? record.mode28
    : record.ortho === true
      ? "parallel"
      : "perspective";
  const fov =
    typeof record.fov28 === "number" && Number.isFinite(record.fov28) ? clamp(record.fov28, 30, 100) : DEFAULT_FOV;
  const zoom = typeof record.zoom === "number" && Number.isFinite(record.zoom) && record.zoom > 0 ? record.zoom : 1;
  const span =
    isOrthoMode(mode) && typeof record.span === "number" && Number.isFinite(record.span) && record.span > 0
      ? record.span
      : null;
  return { mode, fov, position: [...position], target: [...target], zoom, span };
}

function sub(a, b) {
  return [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
}

function length(v) {
  return Math.hypot(v[0], v[1], v[2]);
}

/** `v` scaled to length 1 (or `fallback` when it has no length). */
export function normalise(v, fallback = ISO_DIRECTION) {
  const l = length(v);
  if (!(l > 1e-12)) return normalise(fallback, [0, 0, 1]);
  return [v[0] / l, v[1] / l, v[2] / l];
}

/**
 * Framing: where the camera goes to show a box, keeping the viewing direction.
 * @param {{min: number[], max: number[]} | null} box bounding box of the visible model, null when empty
 * @param {number[]} direction from the target towards the camera
 * @param {number} fovDeg vertical field of view of the perspective camera
 * @param {number} aspect width / height of the viewport
 * @returns {{target: number[], position: number[], halfHeight: number|null, radius: number|null, centre: number[]|null}}
 */
export function frameBox(box, direction, fovDeg, aspect) {
  if (!box) return { ...EMPTY_FRAME, halfHeight: null, radius: null, centre: null };
  const centre = [0, 1, 2].map((i) => (box.min[i] + box.max[i]) / 2);
  const radius = Math.max(length(sub(box.max, box.min)) / 2, 1.5);
  const narrow = Math.min(1, aspect);
  const u = Math.atan(Math.tan((fovDeg * Math.PI) / 360) * narrow);
  const distance = (radius / Math.sin(u)) * 1.08;
  const d = normalise(direction);
  const position = [0, 1, 2].map((i) => centre[i] + d[i] * distance);
  const halfHeight = (radius / Math.min(aspect, 1)) * 1.08;
  return { target: centre, position, halfHeight, radius, centre };
}

/** Orbit pan speed for the current view: faster when close, so small models stay easy to move. */
export function panSpeed({ ortho, visibleHeight, zoom, distance }) {
  const scale = ortho ? visibleHeight / (2 * zoom * Math.tan((21 * Math.PI) / 180)) : distance;
  if (!(scale > 0)) return 1.25;
  return clamp(1.5 / scale, 1.25, 30);
}

/**
 * One frame of keyboard walking in the orbit and pan tools: how far camera and target move.
 * @param {{forward: number, right: number}} input each −1, 0 or 1
 * @param {number[]} viewDir camera → target
 * @param {number} distance camera → target, metres
 * @param {number} frameSeconds time since the previous frame
 * @param {boolean} fast Shift held
 * @returns {number[]} displacement [dx, dy, 0]
 */
export function walkStep(input, viewDir, distance, frameSeconds, fast) {
  let fx = viewDir[0];
  let fy = viewDir[1];
  const fl = Math.hypot(fx, fy);
  if (fl < 1e-9) {
    // Looking straight down: "forward" is the screen's up, +Y.
    fx = 0;
    fy = 1;
  } else {
    fx /= fl;
    fy /= fl;
  }
  const rx = fy;
  const ry = -fx;
  let mx = fx * input.forward + rx * input.right;
  let my = fy * input.forward + ry * input.right;
  const ml = Math.hypot(mx, my);
  if (ml > 1) {
    mx /= ml;
    my /= ml;
  }
  const step = Math.min(0.06, frameSeconds) * clamp(distance * 0.25, 0.25, 30) * (fast ? 3 : 1);
  return [mx * step, my * step, 0];
}

/** Default name of the next saved view: "Vista " and the first number not taken. */
export function nextViewName(views) {
  const names = new Set((views || []).map((v) => v?.name));
  let n = (views || []).length + 1;
  while (names.has("Vista " + n)) n += 1;
  return "Vista " + n;
}

// First-person view ("Ojito"): the eye stands at a height over a tapped point and looks around.
export const DEFAULT_EYE_HEIGHT = 1.6;
export const TURN_PER_PIXEL = 0.004; // radians
export const PITCH_LIMIT = 0.475 * Math.PI;
export const ARROW_STEP = 0.4; // metres per press of an on-screen arrow

/** Eye height in metres, accepted from 0.30 to 4 m. */
export function checkEyeHeight(height) {
  if (typeof height !== "number" || !Number.isFinite(height) || height < 0.3 || height > 4) {
    throw new Error("La altura del ojo debe estar entre 0.30 y 4 m.");
  }
  return height;
}

/** Heading (radians from +X towards +Y) of a viewing direction; +Y when it looks straight up or down. */
export function headingOf(viewDir) {
  if (Math.hypot(viewDir[0], viewDir[1]) < 1e-6) return Math.PI / 2;
  return Math.atan2(viewDir[1], viewDir[0]);
}

/** Where the eye looks for a heading and a pitch. */
export function lookDirection(yaw, pitch) {
  return [Math.cos(pitch) * Math.cos(yaw), Math.cos(pitch) * Math.sin(yaw), Math.sin(pitch)];
}

/** Dragging turns the view: right turns right, up looks up; the pitch stays within ±0.475π. */
export function turnView({ yaw, pitch }, dxPx, dyPx) {
  return {
    yaw: yaw - dxPx * TURN_PER_PIXEL,
    pitch: clamp(pitch - dyPx * TURN_PER_PIXEL, -PITCH_LIMIT, PITCH_LIMIT),
  };
}

/**
 * One frame of first-person walking: 2 m/s (6 m/s with Shift) along the heading and its right,
 * the combined input limited to length 1 and the frame to 0.06 s.
 * @returns {number[]} [dx, dy, 0]
 */
export function eyeStep(input, yaw, frameSeconds, fast) {
  return eyeMove(input, yaw, Math.min(0.06, Math.max(0, frameSeconds)) * (fast ? 6 : 2));
}

/** A horizontal move of `metres` along the heading (forward) and its right-hand side. */
export function eyeMove(input, yaw, metres) {
  let f = input.forward;
  let r = input.right;
  const l = Math.hypot(f, r);
  if (l > 1) {
    f /= l;
    r /= l;
  }
  const fx = Math.cos(yaw);
  const fy = Math.sin(yaw);
  // The right-hand side of a heading, seen from above with Z up.
  const rx = fy;
  const ry = -fx;
  return [(fx * f + rx * r) * metres, (fy * f + ry * r) * metres, 0];
}
