// Walls: the solid pieces laid out around the openings (no boolean cutting), the layers stacked
// across the wall, and the frames, panes and door leaves of the openings as separate boxes.
// Wall frame: X along the wall from 0 to length, Y across it centred on 0 (−Y exterior), Z up.
import * as THREE from "three";
import { boxGeometry, boxSpan, boxesOutlinedTogether, addMesh, sharedBox, sharedGeometry } from "./pieces.js";
import { renderMaterial, openingFrameMaterial } from "./materials.js";
import { elevationOutline } from "./wall-edges.js";

/** Frame member size of doors and windows, m. */
export const FRAME = 0.045;
const EPS = 1e-7;
const NO_EDGES = new Float32Array(0);

/** Sorted break positions along the wall: its ends and both sides of every opening. */
export function wallBreaks(params) {
  const length = params.length;
  const values = [0, length];
  for (const o of params.openings || []) values.push(o.offset, o.offset + o.width);
  // An opening may start up to 1e-5 before the wall (validation tolerance): no piece outside it.
  const sorted = values.map((v) => Math.min(length, Math.max(0, v))).sort((a, b) => a - b);
  const kept = [];
  for (const v of sorted) if (!kept.length || v - kept[kept.length - 1] > EPS) kept.push(v);
  return kept;
}

/**
 * The solid rectangles of the wall's elevation, as X and Z spans.
 * @returns {{x0: number, x1: number, z0: number, z1: number}[]}
 */
export function wallSolidSpans(params) {
  const breaks = wallBreaks(params);
  const openings = params.openings || [];
  const spans = [];
  for (let i = 0; i + 1 < breaks.length; i++) {
    const a = breaks[i];
    const b = breaks[i + 1];
    const m = (a + b) / 2;
    const covering = openings
      .filter((o) => o.offset - EPS < m && m < o.offset + o.width + EPS)
      .sort((p, q) => p.sill - q.sill);
    covering.push({ sill: params.h, height: 0 });
    let z = 0;
    for (const o of covering) {
      if (o.sill > z + EPS) spans.push({ x0: a, x1: b, z0: z, z1: o.sill });
      // Openings may overlap by up to 1 mm: never walk back down into one already passed.
      z = Math.max(z, o.sill + o.height);
    }
  }
  return spans;
}

/**
 * Box specs of the wall body: one per solid span, or one per layer and span for a layered wall.
 * @returns {{part: string, size: number[], centre: number[], layer: number}[]} layer −1 = no layers
 */
export function wallBodySpecs(params) {
  const t = params.thickness;
  const layers = Array.isArray(params.layers) && params.layers.length ? params.layers : null;
  const specs = [];
  for (const s of wallSolidSpans(params)) {
    const sx = s.x1 - s.x0;
    const sz = s.z1 - s.z0;
    const cx = (s.x0 + s.x1) / 2;
    const cz = (s.z0 + s.z1) / 2;
    if (!layers) {
      specs.push({ part: "body", size: [sx, t, sz], centre: [cx, 0, cz], layer: -1 });
      continue;
    }
    let y = -t / 2;
    layers.forEach((layer, i) => {
      specs.push({
        part: "layer-" + i,
        size: [sx, layer.thickness, sz],
        centre: [cx, y + layer.thickness / 2, cz],
        layer: i,
      });
      y += layer.thickness;
    });
  }
  return specs;
}

/**
 * Box specs of one opening's frame, pane, mullion and door leaf in the wall frame. The leaf is
 * given relative to its pivot (hinge at the opening's end side), with the pivot's place and turn.
 * Pieces that a very narrow or low opening would give a size of zero or less are left out.
 * @returns {{part: string, size: number[], centre: number[], role: "frame"|"glass"|"leaf", pivot?: {position: number[], angle: number}}[]}
 */
export function openingSpecs(opening, thickness) {
  const f = FRAME;
  const { offset: x0, width: w, sill: s, height: hgt } = opening;
  const depth = thickness + 0.02;
  const cx = x0 + w / 2;
  const cz = s + hgt / 2;
  const prefix = "opening-" + opening.id + "-";
  const specs = [
    { part: prefix + "jamb--1", size: [f, depth, hgt], centre: [x0 + f / 2, 0, cz], role: "frame" },
    { part: prefix + "jamb-1", size: [f, depth, hgt], centre: [x0 + w - f / 2, 0, cz], role: "frame" },
    { part: prefix + "header", size: [w, depth, f], centre: [cx, 0, s + hgt - f / 2], role: "frame" },
  ];
  if (opening.kind === "window") {
    specs.push(
      { part: prefix + "sill", size: [w, depth, f], centre: [cx, 0, s + f / 2], role: "frame" },
      { part: prefix + "glass", size: [w - 2 * f, 0.018, hgt - 2 * f], centre: [cx, 0, cz], role: "glass" },
      { part: prefix + "mullion", size: [f, thickness + 0.01, hgt], centre: [cx, 0, cz], role: "frame" },
    );
  } else {
    const lw = w - 0.1;
    const lh = hgt - 0.06;
    const degrees = Number.isFinite(opening.angle) ? opening.angle : 45;
    specs.push({
      part: prefix + "leaf",
      size: [lw, 0.035, lh],
      centre: [-lw / 2, 0, lh / 2],
      role: "leaf",
      // A positive turn about +Z swings the free edge (at −X from the hinge) towards −Y.
      pivot: { position: [x0 + w - 0.045, 0, s], angle: (degrees * Math.PI) / 180 },
    });
  }
  return specs.filter((spec) => spec.size.every((v) => v > 0));
}

/** Planes across the wall (local Y) on which its outline is drawn: both faces and the layer joints. */
function acrossPlanes(params) {
  const t = params.thickness;
  const planes = [-t / 2];
  if (Array.isArray(params.layers)) {
    let y = -t / 2;
    for (let i = 0; i + 1 < params.layers.length; i++) {
      y += params.layers[i].thickness;
      planes.push(y);
    }
  }
  planes.push(t / 2);
  return planes;
}

/**
 * The outline of the wall body as one solid, in the wall frame: its ends, top and bottom and the
 * reveals of its openings, with no seam where the pieces around an opening meet.
 * @returns {Float32Array} segment end points
 */
export function wallEdgePositions(params) {
  return elevationOutline(wallBreaks(params), wallSolidSpans(params), acrossPlanes(params));
}

function openingMaterial(role, opening) {
  if (role === "glass") return renderMaterial("glass");
  if (opening.material) return renderMaterial(opening.material);
  return role === "leaf" ? renderMaterial("wood") : openingFrameMaterial();
}

/** Adds the wall's pieces to its root node. */
export function buildWall(root, object, ownMaterial) {
  const params = object.params;
  const layers = params.layers;
  // The first body piece carries the outline of the whole body; the others draw none of their own.
  // Pieces are shared between walls of equal shape: the outline's inputs are part of the first
  // piece's key.
  const breaks = wallBreaks(params);
  const spans = wallSolidSpans(params);
  const planes = acrossPlanes(params);
  const shape = JSON.stringify([breaks, spans, planes]);
  let first = true;
  for (const spec of wallBodySpecs(params)) {
    const box = `${spec.size} ${spec.centre}`;
    const geometry = first
      ? sharedGeometry(`wall outlined ${box} ${shape}`, () => {
          const g = boxGeometry(spec.size, spec.centre);
          g.userData.edges = elevationOutline(breaks, spans, planes);
          return g;
        })
      : sharedGeometry(`wall inner ${box}`, () => {
          const g = boxGeometry(spec.size, spec.centre);
          g.userData.edges = NO_EDGES;
          return g;
        });
    first = false;
    if (spec.layer < 0) {
      addMesh(root, geometry, ownMaterial, { part: spec.part, own: true });
    } else {
      const layer = layers[spec.layer];
      addMesh(root, geometry, renderMaterial(layer), {
        part: spec.part,
        extra: { cutColor: layer.color, layerIndex: spec.layer },
      });
    }
  }
  for (const opening of params.openings || []) {
    const specs = openingSpecs(opening, params.thickness);
    // The fixed pieces of an opening are outlined together by the first of them.
    const fixed = boxesOutlinedTogether(
      specs.filter((spec) => !spec.pivot).map((spec) => boxSpan(spec.size, spec.centre)),
    );
    for (const spec of specs) {
      const material = openingMaterial(spec.role, opening);
      const extra = { openingId: opening.id };
      if (!spec.pivot) {
        addMesh(root, fixed.shift(), material, { part: spec.part, extra });
        continue;
      }
      const pivot = new THREE.Group();
      pivot.name = "pivot-" + opening.id;
      pivot.position.fromArray(spec.pivot.position);
      pivot.rotation.z = spec.pivot.angle;
      root.add(pivot);
      addMesh(root, sharedBox(spec.size, spec.centre), material, { part: spec.part, extra, parent: pivot });
    }
  }
}
