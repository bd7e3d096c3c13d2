// Lines and dimensions: line sets in the object's frame. A dimension is drawn over everything,
// with its label in the project unit.
import * as THREE from "three";
import { lineMaterial, isHexColour } from "./materials.js";
import { partName, markPiece } from "./pieces.js";
import { formatLength } from "../model/index.js";

export const LINE_COLOUR = "#334b6c";
export const DIMENSION_COLOUR = "#185be8";
const TICK = 0.07;
const LABEL_LIFT = 0.035;
const OVERLAY_ORDER = 999;

export function buildLine(root, object) {
  const colour = isHexColour(object.color) ? object.color : LINE_COLOUR;
  const geometry = new THREE.BufferGeometry().setFromPoints(
    object.params.points.map((p) => new THREE.Vector3(p[0], p[1], p[2])),
  );
  const line = new THREE.Line(geometry, lineMaterial(colour));
  root.add(markPiece(line, partName(root, null, false)));
}

function integerIn(value, min, max, fallback) {
  return Number.isInteger(value) && value >= min && value <= max ? value : fallback;
}

/** Colour, font size (px) and decimals of a dimension; missing or wrong values take the defaults. */
export function dimensionStyle(object) {
  const params = object.params || {};
  return {
    colour: isHexColour(object.color) ? object.color : DIMENSION_COLOUR,
    fontSize: integerIn(params.fontSize, 10, 32, 13),
    precision: integerIn(params.precision, 0, 4, 2),
  };
}

/**
 * The geometry of a dimension: offset vector, the shifted points, the segments (witness lines,
 * dimension line and the two ticks), the label point and the measured 3D distance.
 */
export function dimensionLayout(params) {
  const a = new THREE.Vector3().fromArray(params.a);
  const b = new THREE.Vector3().fromArray(params.b);
  const o = Number.isFinite(params.offset) ? params.offset : 0.4;
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const plan = Math.hypot(dx, dy);
  // Perpendicular in plan; points that coincide in plan are offset along +X.
  const offset = plan > 0 ? new THREE.Vector3((-dy / plan) * o, (dx / plan) * o, 0) : new THREE.Vector3(o, 0, 0);
  const a2 = a.clone().add(offset);
  const b2 = b.clone().add(offset);
  const tick = (p) => [
    p.clone().add(new THREE.Vector3(-TICK, -TICK, 0)),
    p.clone().add(new THREE.Vector3(TICK, TICK, 0)),
  ];
  const segments = [[a, a2], [b, b2], [a2, b2], tick(a2), tick(b2)];
  const label = a2.clone().add(b2).multiplyScalar(0.5);
  label.z += LABEL_LIFT;
  return { offset, a2, b2, segments, label, distance: a.distanceTo(b) };
}

/** The label text: the distance in the project unit with the style's decimals, e.g. "300.00 cm". */
export function dimensionText(params, units, precision) {
  return formatLength(dimensionLayout(params).distance, units, precision);
}

function canvasFactory() {
  if (typeof OffscreenCanvas === "function") return (w, h) => new OffscreenCanvas(w, h);
  if (globalThis.document?.createElement) {
    return (w, h) => Object.assign(document.createElement("canvas"), { width: w, height: h });
  }
  return null;
}

// Labels are sized in screen pixels. Until a camera draws one (and where nothing draws, as in node
// tests), a label is sized for a 50° view 900 pixels high: at 1 unit of view depth that view sees
// 2·tan(25°) ≈ 0.9326 units, so one text pixel is about 0.001036 sprite units.
const NOMINAL_VIEW_PIXELS = 900;
const PIXEL = 0.9326 / NOMINAL_VIEW_PIXELS;
const SUPERSAMPLE = 3;

/**
 * The sprite scale that shows a label of `width` × `height` text pixels as that many pixels of a
 * view `viewPixels` high. A perspective camera draws a sprite without size attenuation multiplied
 * by its view depth, so the scale is the height the camera sees at unit depth, per pixel; a
 * parallel camera draws it in world units, so the scale is the height it sees (changing with its
 * zoom), per pixel.
 * @returns {[number, number]}
 */
export function labelScale(camera, width, height, viewPixels = NOMINAL_VIEW_PIXELS) {
  let unit = PIXEL;
  if (camera?.isOrthographicCamera) unit = (camera.top - camera.bottom) / (camera.zoom || 1) / viewPixels;
  else if (camera?.isPerspectiveCamera)
    unit = (2 * Math.tan((camera.fov * Math.PI) / 360)) / (camera.zoom || 1) / viewPixels;
  return [width * unit, height * unit];
}

const drawSize = new THREE.Vector2();

/** Scales a label sprite for the camera about to draw it (three.js calls this before each draw). */
function fitLabel(renderer, _scene, camera) {
  const target = renderer.getRenderTarget?.();
  const viewPixels = target ? target.height : renderer.getSize(drawSize).y;
  if (!(viewPixels > 0)) return;
  const [width, height] = this.userData.labelPixels;
  const [sx, sy] = labelScale(camera, width, height, viewPixels);
  if (this.scale.x === sx && this.scale.y === sy) return;
  this.scale.set(sx, sy, 1);
  this.updateMatrix();
  // The world matrix was already brought up to date for this frame: mend it for this draw.
  if (this.parent) this.matrixWorld.multiplyMatrices(this.parent.matrixWorld, this.matrix);
  else this.matrixWorld.copy(this.matrix);
}

/**
 * The label node: a screen-sized sprite where a canvas exists (the browser), otherwise an empty
 * node that still carries the text (node tests, headless exports read `userData.labelText`).
 */
function makeLabel(text, style) {
  const make = canvasFactory();
  let node;
  if (make) {
    const font = `600 ${style.fontSize * SUPERSAMPLE}px system-ui, sans-serif`;
    const probe = make(1, 1).getContext("2d");
    probe.font = font;
    const pad = 4 * SUPERSAMPLE;
    const width = Math.ceil(probe.measureText(text).width) + 2 * pad;
    const height = Math.ceil(style.fontSize * 1.45 * SUPERSAMPLE);
    const canvas = make(width, height);
    const ctx = canvas.getContext("2d");
    ctx.fillStyle = "rgba(255,255,255,0.82)";
    ctx.fillRect(0, 0, width, height);
    ctx.font = font;
    ctx.fillStyle = style.colour;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(text, width / 2, height / 2);
    const texture = new THREE.CanvasTexture(canvas);
    texture.colorSpace = THREE.SRGBColorSpace;
    const material = new THREE.SpriteMaterial({
      map: texture,
      depthTest: false,
      depthWrite: false,
      sizeAttenuation: false,
    });
    // Unlike the shared finishes, a label's material and texture belong to this node alone.
    material.userData.ownedByNode = true;
    node = new THREE.Sprite(material);
    node.center.set(0.5, 0);
    node.userData.labelPixels = [width / SUPERSAMPLE, height / SUPERSAMPLE];
    node.scale.set(...labelScale(null, width / SUPERSAMPLE, height / SUPERSAMPLE), 1);
    node.onBeforeRender = fitLabel;
    node.renderOrder = OVERLAY_ORDER + 1;
  } else {
    node = new THREE.Object3D();
  }
  node.userData.labelText = text;
  node.userData.dimensionLabel = true;
  return node;
}

export function buildDimension(root, object, _own, options) {
  const style = dimensionStyle(object);
  const layout = dimensionLayout(object.params);
  const geometry = new THREE.BufferGeometry().setFromPoints(layout.segments.flat());
  const lines = new THREE.LineSegments(geometry, lineMaterial(style.colour, { overlay: true }));
  lines.renderOrder = OVERLAY_ORDER;
  root.add(markPiece(lines, partName(root, null, false)));
  const label = makeLabel(formatLength(layout.distance, options.units, style.precision), style);
  label.position.copy(layout.label);
  root.add(markPiece(label, partName(root, null, false)));
}
