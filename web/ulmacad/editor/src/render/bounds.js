// Bounding points of every entity kind: points whose bounding box contains the entity. Used by
// zoom to extents, window selection, culling and paper extents. Non-finite points are dropped.
import { defineKind, kindOf } from "../core/entity-kinds.js";
import { isPoint } from "../core/entity-records.js";
import { angleOnArc, arcThrough } from "../core/plane-geometry.js";
import { cadTextBoundsWorld } from "./text-layout.js";

let defaultMeasure = (text, font) => {
  // Without a canvas (node tests, workers): 0.6 em per character is close to Arial's average.
  const size = Number((/(\d+(?:\.\d+)?)px/.exec(font) || [])[1]) || 10;
  return [...text].length * size * 0.6;
};

/** The text measure used when none is passed (the page installs one backed by a canvas). */
export function setDefaultTextMeasure(measure) {
  defaultMeasure = measure;
}
export function getDefaultTextMeasure() {
  return defaultMeasure;
}

function collect(entity) {
  const out = [];
  const add = (p) => {
    if (isPoint(p)) out.push({ x: p.x, y: p.y });
  };
  add(entity.a);
  add(entity.b);
  if (Array.isArray(entity.pts)) entity.pts.forEach(add);
  if (Array.isArray(entity.hatchLoops))
    for (const loop of entity.hatchLoops) if (Array.isArray(loop)) loop.forEach(add);
  return { out, add };
}

const generic = (entity) => collect(entity).out;

defineKind("point", { bounds: generic });
defineKind("line", { bounds: generic });
defineKind("leader", { bounds: generic });
defineKind("poly", { bounds: generic });
defineKind("polygon", { bounds: generic });
defineKind("rect", { bounds: generic });
defineKind("hatch", { bounds: generic });
defineKind("dim", { bounds: generic });
defineKind("dimaligned", { bounds: generic });

defineKind("circle", {
  bounds(entity) {
    const { out, add } = collect(entity);
    if (isPoint(entity.a) && isPoint(entity.b)) {
      const r = Math.hypot(entity.b.x - entity.a.x, entity.b.y - entity.a.y);
      add({ x: entity.a.x - r, y: entity.a.y - r });
      add({ x: entity.a.x + r, y: entity.a.y + r });
    }
    return out;
  },
});

defineKind("ellipse", {
  bounds(entity) {
    const { out, add } = collect(entity);
    if (isPoint(entity.a) && isPoint(entity.b)) {
      const rx = Math.abs(entity.b.x - entity.a.x);
      const ry = Math.abs(entity.b.y - entity.a.y);
      add({ x: entity.a.x - rx, y: entity.a.y - ry });
      add({ x: entity.a.x + rx, y: entity.a.y + ry });
    }
    return out;
  },
});

defineKind("arc", {
  bounds(entity) {
    const { out, add } = collect(entity);
    const p = entity.pts;
    if (Array.isArray(p) && p.length >= 3 && p.slice(0, 3).every(isPoint)) {
      const arc = arcThrough(p[0], p[1], p[2]);
      if (arc) {
        for (const a of [0, Math.PI / 2, Math.PI, -Math.PI / 2]) {
          if (angleOnArc(a, arc.start, arc.sweep))
            add({ x: arc.cx + arc.r * Math.cos(a), y: arc.cy + arc.r * Math.sin(a) });
        }
      }
    }
    return out;
  },
});

defineKind("text", {
  // the outline corners alone: an aligned text's insertion point may lie outside what is seen
  bounds(entity, { measure = defaultMeasure, zoom = 1 } = {}) {
    const corners = cadTextBoundsWorld(entity, measure, zoom).filter(isPoint);
    return corners.length ? corners : collect(entity).out;
  },
});

/** Bounding points of an entity; `opts` carries the text measure and the zoom. */
export function boundsPoints(entity, opts) {
  if (!entity || typeof entity !== "object") return [];
  const kind = kindOf(entity.type);
  return kind && kind.bounds ? kind.bounds(entity, opts || {}) : generic(entity);
}

/** Box {minX, minY, maxX, maxY} of an entity, or null when it has no finite point. */
export function entityBox(entity, opts) {
  const pts = boundsPoints(entity, opts);
  if (!pts.length) return null;
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity; // prettier-ignore
  for (const p of pts) {
    if (p.x < minX) minX = p.x;
    if (p.x > maxX) maxX = p.x;
    if (p.y < minY) minY = p.y;
    if (p.y > maxY) maxY = p.y;
  }
  return { minX, minY, maxX, maxY };
}

/** Box of several entities, or null. */
export function extentsOf(entities, opts) {
  let box = null;
  for (const e of entities) {
    const b = entityBox(e, opts);
    if (!b) continue;
    if (!box) box = { ...b };
    else {
      box.minX = Math.min(box.minX, b.minX);
      box.minY = Math.min(box.minY, b.minY);
      box.maxX = Math.max(box.maxX, b.maxX);
      box.maxY = Math.max(box.maxY, b.maxY);
    }
  }
  return box;
}
