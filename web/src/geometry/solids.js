// Builders of the simple solid types: box, slab, profile, cylinder, roof and stair.
// Boxes and slabs are corner-anchored (0..w, 0..d, 0..h); a cylinder stands on its base centre.
import * as THREE from "three";
import { boxesOutlinedTogether, sharedGeometry, sharedSpanBox, addMesh } from "./pieces.js";
import { renderMaterial } from "./materials.js";
import { normaliseProfile as normaliseContour } from "../model/index.js";

/** Thinnest box that is still built: a box of height 0 stays pickable and visible. */
export const MIN_BOX_HEIGHT = 0.0001;

export function buildBox(root, object, ownMaterial) {
  const { w, d, h } = object.params;
  addMesh(root, sharedSpanBox(0, w, 0, d, 0, Math.max(MIN_BOX_HEIGHT, h)), ownMaterial, { own: true });
}

/**
 * A slab: one box, or one box per layer stacked so that the first layer of the list (the top
 * finish) is on top and the last rests at z = 0.
 */
export function buildSlab(root, object, ownMaterial) {
  const { w, d, layers } = object.params;
  if (!Array.isArray(layers) || !layers.length) return buildBox(root, object, ownMaterial);
  let z = 0;
  for (let i = layers.length - 1; i >= 0; i--) {
    const layer = layers[i];
    addMesh(root, sharedSpanBox(0, w, 0, d, z, z + layer.thickness), renderMaterial(layer), {
      part: "layer-" + i,
      extra: { cutColor: layer.color, layerIndex: i },
    });
    z += layer.thickness;
  }
}

function shapeFrom(points, holes) {
  const shape = new THREE.Shape(points.map(([x, y]) => new THREE.Vector2(x, y)));
  for (const hole of holes) shape.holes.push(new THREE.Path(hole.map(([x, y]) => new THREE.Vector2(x, y))));
  return shape;
}

/** A profile: its outline with holes extruded along +Z by h, or a flat face at z = 0 when h ≈ 0. */
export function buildProfile(root, object, ownMaterial) {
  const params = object.params;
  const outer = normaliseContour(params.points);
  const holes = (Array.isArray(params.holes) ? params.holes : []).map(normaliseContour);
  const shape = shapeFrom(outer, holes);
  const h = Number(params.h) || 0;
  const geometry =
    h > 1e-5
      ? new THREE.ExtrudeGeometry(shape, { depth: h, bevelEnabled: false, curveSegments: 24 })
      : new THREE.ShapeGeometry(shape, 24);
  addMesh(root, geometry, ownMaterial, { own: true });
}

/** Side count of a cylinder: the stored count within 3–128, 32 when missing. */
export function cylinderSides(segments) {
  const n = Number.isFinite(segments) ? Math.round(segments) : 32;
  return Math.min(128, Math.max(3, n));
}

export function buildCylinder(root, object, ownMaterial) {
  const { r, h, segments } = object.params;
  const sides = cylinderSides(segments);
  const geometry = sharedGeometry(`cylinder ${r} ${h} ${sides}`, () => {
    const made = new THREE.CylinderGeometry(r, r, h, sides);
    made.rotateX(Math.PI / 2); // three.js cylinders stand on Y; ours on Z
    made.translate(0, 0, h / 2);
    return made;
  });
  addMesh(root, geometry, ownMaterial, { own: true });
}

/** The gable's cross-section in the XZ plane: the band under the two roof slopes. */
export function roofSection(params) {
  const { w, h, thickness: t } = params;
  return [
    [0, 0],
    [w / 2, h],
    [w, 0],
    [w, -t],
    [w / 2, h - t],
    [0, -t],
  ];
}

/** A gable roof: its section extruded along +Y from 0 to d; ridge along Y at x = w/2. */
export function buildRoof(root, object, ownMaterial) {
  const section = roofSection(object.params);
  const d = object.params.d;
  const geometry = sharedGeometry(`roof ${section} ${d}`, () => {
    const shape = new THREE.Shape(section.map(([x, z]) => new THREE.Vector2(x, z)));
    const made = new THREE.ExtrudeGeometry(shape, { depth: d, bevelEnabled: false });
    // Shape (u, v) extruded along e becomes (u, −e, v) after the turn, then y = d − e ∈ [0, d]:
    // a proper rotation, so the faces keep pointing outwards.
    made.rotateX(Math.PI / 2);
    made.translate(0, d, 0);
    return made;
  });
  addMesh(root, geometry, ownMaterial, { own: true });
}

/** Step i spans y [i, i+1] × run/steps and rises from 0 to (i + 1) × h/steps. */
export function stairStepSpans(params) {
  const { w, run, h, steps } = params;
  const going = run / steps;
  const rise = h / steps;
  return Array.from({ length: steps }, (_, i) => ({
    x0: 0,
    x1: w,
    y0: i * going,
    y1: (i + 1) * going,
    z0: 0,
    z1: rise * (i + 1),
  }));
}

export function buildStair(root, object, ownMaterial) {
  const spans = stairStepSpans(object.params).map((s) => [s.x0, s.x1, s.y0, s.y1, s.z0, s.z1]);
  // The steps are outlined together by the first of them.
  boxesOutlinedTogether(spans).forEach((geometry, i) => {
    addMesh(root, geometry, ownMaterial, { part: "step-" + i, own: true });
  });
}
