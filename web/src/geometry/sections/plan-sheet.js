// The plan and elevation sheet: the feature edges of the visible objects projected on a plane,
// with the labels of the dimension objects, on an A3 or A4 page.
import { formatLength } from "../../model/index.js";
import { dimensionLayout, dimensionStyle } from "../annotations.js";
import { buildObjectMesh } from "../build.js";
import { featureEdgePositions } from "../feature-edges.js";
import { isHexColour } from "../materials.js";
import {
  joinDots,
  num,
  pageFrame,
  paperSize,
  placeDrawing,
  scaleText,
  svgOpen,
  titleRule,
  xmlText,
} from "./sheet-common.js";

export const MAX_PLAN_SEGMENTS = 100000;
// Edges gathered before joining: far more than any sheet draws, but a bound on the memory used.
const MAX_GATHERED_SEGMENTS = 20 * MAX_PLAN_SEGMENTS;
const JOIN_TOLERANCE = 1e-7; // metres: ends this close continue one line
const DEFAULT_SEGMENT_COLOUR = "#263747";
const VIEWS = {
  plan: { axes: [0, 1], name: "PLANTA" },
  front: { axes: [0, 2], name: "ALZADO FRONTAL" },
  side: { axes: [1, 2], name: "ALZADO LATERAL" },
};
const STYLES = ["continuous", "dashed", "dotted"];
const BACKGROUNDS = ["plain", "grid", "hatch"];
const DASHES = { continuous: "none", dashed: "2 1", dotted: ".2 .8" };

export const PLAN_DEFAULTS = Object.freeze({
  paper: "A3",
  scale: 0,
  lineColor: "#263747",
  lineWidth: 0.18,
  lineStyle: "continuous",
  background: "plain",
  view: "plan",
  author: "",
  revision: "",
});

function checkOptions(o) {
  if (!isHexColour(o.lineColor)) throw new Error("Color de línea inválido.");
  if (typeof o.lineWidth !== "number" || !(o.lineWidth >= 0.05 && o.lineWidth <= 2)) {
    throw new Error("El grosor debe estar entre 0.05 y 2 mm.");
  }
  if (!STYLES.includes(o.lineStyle) || !BACKGROUNDS.includes(o.background))
    throw new Error("Estilo de plano inválido.");
  if (!Object.hasOwn(VIEWS, o.view)) throw new Error("Proyección desconocida.");
}

/** The plan style of an object when it is a usable one, else null. */
function planStyleOf(object) {
  const s = object.planStyle;
  if (!s || !isHexColour(s.color) || !(s.width >= 0.05 && s.width <= 2) || !STYLES.includes(s.style)) return null;
  return s;
}

// Edges of a geometry, kept while its positions stay as they were: a sheet drawn again from the
// viewer's meshes does not look for the same feature edges twice.
const edgeCache = new WeakMap();

function meshEdges(geometry) {
  const box = geometry.userData.box;
  if (box) {
    // The twelve edges of a box piece, written into one reused list.
    for (let e = 0; e < 12; e++) {
      for (let end = 0; end < 2; end++) {
        const corner = BOX_EDGES[2 * e + end];
        boxEdges[6 * e + 3 * end] = box[corner & 1 ? 3 : 0];
        boxEdges[6 * e + 3 * end + 1] = box[corner & 2 ? 4 : 1];
        boxEdges[6 * e + 3 * end + 2] = box[corner & 4 ? 5 : 2];
      }
    }
    return boxEdges;
  }
  const version = geometry.attributes.position.version;
  const cached = edgeCache.get(geometry);
  if (cached && cached.version === version) return cached.flat;
  const flat = featureEdgePositions(geometry, 25);
  edgeCache.set(geometry, { version, flat });
  return flat;
}

// Corners of a box by bits (1: x1, 2: y1, 4: z1), paired along its twelve edges.
const BOX_EDGES = [0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 6, 3, 7];
const boxEdges = new Float64Array(72);

/**
 * Adds to `list` (in `group`) the projected world-space segments of one built object: feature
 * edges of meshes, lines as drawn; the sheet's axes are `ia` and `ib` (0 x, 1 y, 2 z). Segments
 * shorter than 1e-7 are left out, and so are the exact repeats within one mesh (the top and bottom
 * edges of a box fall on each other in plan). Outlines that the viewer adds to its meshes are not
 * drawn: the feature edges of the meshes are. The root's own flag is not asked: the viewer hides
 * whole objects for its display modes, which the sheet does not follow.
 * @returns {boolean} false when the list is full
 */
function objectSegments(root, ia, ib, list, group) {
  root.updateMatrixWorld(true);
  let room = true;
  const walk = (node) => {
    if (node !== root && (!node.visible || node.userData.outline)) return;
    const position = node.geometry?.attributes?.position;
    if (position && (node.isMesh || node.isLine)) {
      let flat;
      let pairs = true;
      if (node.isMesh) flat = meshEdges(node.geometry);
      else {
        flat = position.array;
        pairs = Boolean(node.isLineSegments);
      }
      const e = node.matrixWorld.elements;
      const a0 = e[ia];
      const a1 = e[4 + ia];
      const a2 = e[8 + ia];
      const a3 = e[12 + ia];
      const b0 = e[ib];
      const b1 = e[4 + ib];
      const b2 = e[8 + ib];
      const b3 = e[12 + ib];
      const step = pairs ? 6 : 3;
      const first = list.count;
      const few = flat.length <= 6 * 24; // repeats are looked for among a few edges only
      for (let i = 0; i + 5 < flat.length; i += step) {
        const x1 = flat[i];
        const y1 = flat[i + 1];
        const z1 = flat[i + 2];
        const x2 = flat[i + 3];
        const y2 = flat[i + 4];
        const z2 = flat[i + 5];
        const p1 = a0 * x1 + a1 * y1 + a2 * z1 + a3;
        const q1 = b0 * x1 + b1 * y1 + b2 * z1 + b3;
        const p2 = a0 * x2 + a1 * y2 + a2 * z2 + a3;
        const q2 = b0 * x2 + b1 * y2 + b2 * z2 + b3;
        if (Math.hypot(p2 - p1, q2 - q1) < 1e-7) continue;
        if (few && list.repeats(first, p1, q1, p2, q2)) continue;
        if (list.count >= MAX_GATHERED_SEGMENTS) {
          room = false;
          return;
        }
        list.push(p1, q1, p2, q2, group);
      }
    }
    const children = node.children;
    for (let i = 0; i < children.length && room; i++) walk(children[i]);
  };
  walk(root);
  return room;
}

/**
 * Projected segments in flat lists: end points (a1, b1, a2, b2 …) and the group of each. The
 * space grows by doubling and is kept for the next sheet.
 */
class SegmentList {
  constructor(capacity = 4096) {
    this.ends = new Float64Array(4 * capacity);
    this.groups = new Int32Array(capacity);
    this.count = 0;
  }

  push(a1, b1, a2, b2, group) {
    if (this.count === this.groups.length) {
      const ends = new Float64Array(2 * this.ends.length);
      ends.set(this.ends);
      this.ends = ends;
      const groups = new Int32Array(2 * this.groups.length);
      groups.set(this.groups);
      this.groups = groups;
    }
    const k = 4 * this.count;
    this.ends[k] = a1;
    this.ends[k + 1] = b1;
    this.ends[k + 2] = a2;
    this.ends[k + 3] = b2;
    this.groups[this.count++] = group;
  }

  /** True when a segment from `from` on has exactly these ends, in either order. */
  repeats(from, a1, b1, a2, b2) {
    const e = this.ends;
    for (let k = 4 * from; k < 4 * this.count; k += 4) {
      if (e[k] === a1 && e[k + 1] === b1 && e[k + 2] === a2 && e[k + 3] === b2) return true;
      if (e[k] === a2 && e[k + 1] === b2 && e[k + 2] === a1 && e[k + 3] === b1) return true;
    }
    return false;
  }
}

// Working space of the join, kept for the next sheet (hundreds of thousands of edges).
const joinScratch = {
  lineOf: new Int32Array(0),
  along: new Float64Array(0),
  flipped: new Uint8Array(0),
  order: new Int32Array(0),
  lines: null,
};

const GAPS = [1750, 701, 301, 132, 57, 23, 10, 4, 1];

/**
 * Lines found by two numbers (direction with group, and offset), in an open-addressing table of
 * typed arrays: a sheet of a large model meets hundreds of thousands of segments, and no key is
 * made for them.
 */
class LineTable {
  constructor() {
    this.slots = new Int32Array(0);
    this.mask = 0;
    this.first = new Float64Array(0);
    this.second = new Float64Array(0);
    this.groups = new Int32Array(0);
    this.count = 0;
  }

  /** Empties the table for at most `expected` lines, keeping its space when it is enough. */
  reset(expected) {
    let size = 1024;
    while (size < 2 * expected) size *= 2;
    if (this.slots.length < size) this.slots = new Int32Array(size);
    this.mask = size - 1;
    this.slots.fill(-1, 0, size);
    if (this.first.length < expected) {
      this.first = new Float64Array(expected);
      this.second = new Float64Array(expected);
      this.groups = new Int32Array(expected);
    }
    this.count = 0;
  }

  /** The line of the two keys, added (with its group) when new. */
  find(first, second, group) {
    // Both keys are integers below 2^53; their halves mix into the slot.
    const h =
      Math.imul((first % 4294967296) ^ (first / 4294967296), 0x9e3779b1) ^
      Math.imul((second % 4294967296) ^ (second / 4294967296), 0x85ebca77);
    let slot = (h ^ (h >>> 15)) & this.mask;
    for (;;) {
      const line = this.slots[slot];
      if (line < 0) break;
      if (this.first[line] === first && this.second[line] === second) return line;
      slot = (slot + 1) & this.mask;
    }
    const line = this.count++;
    this.slots[slot] = line;
    this.first[line] = first;
    this.second[line] = second;
    this.groups[line] = group;
    return line;
  }
}

joinScratch.lines = new LineTable();

/**
 * Joins the segments of one group (colour and style) that lie on one line and overlap or touch
 * into single segments; repeated segments vanish in the join. Lines are told apart by direction,
 * by their distance from the origin (to JOIN_TOLERANCE) and by group, all as numbers.
 * @param {SegmentList} list
 * @returns {SegmentList} the joined segments, line by line
 */
function joinSegments(list) {
  const { ends, groups, count } = list;
  if (joinScratch.lineOf.length < count) {
    const size = Math.max(count, 2 * joinScratch.lineOf.length);
    joinScratch.lineOf = new Int32Array(size);
    joinScratch.along = new Float64Array(2 * size);
    joinScratch.flipped = new Uint8Array(size);
    joinScratch.order = new Int32Array(size);
  }
  const { lineOf, along, flipped, order, lines } = joinScratch;
  lines.reset(count);
  let groupCount = 1;
  for (let i = 0; i < count; i++) groupCount = Math.max(groupCount, groups[i] + 1);
  for (let i = 0; i < count; i++) {
    const k = 4 * i;
    const a1 = ends[k];
    const b1 = ends[k + 1];
    const a2 = ends[k + 2];
    const b2 = ends[k + 3];
    let dx = a2 - a1;
    let dy = b2 - b1;
    const length = Math.hypot(dx, dy);
    dx /= length;
    dy /= length;
    // One direction per line: pointing to +a, or to +b when vertical on paper.
    if (dx < -1e-12 || (Math.abs(dx) <= 1e-12 && dy < 0)) {
      dx = -dx;
      dy = -dy;
    }
    // A unit direction pointing to +a is known by its a part and the sign of its b part.
    const direction = 2 * Math.round(dx * 1e9) + (dy < 0 ? 1 : 0);
    const offset = Math.round((dx * b1 - dy * a1) / JOIN_TOLERANCE);
    lineOf[i] = lines.find(direction * groupCount + groups[i], offset, groups[i]);
    const t1 = dx * a1 + dy * b1;
    const t2 = dx * a2 + dy * b2;
    if (t1 <= t2) {
      along[2 * i] = t1;
      along[2 * i + 1] = t2;
    } else {
      along[2 * i] = t2;
      along[2 * i + 1] = t1;
    }
    flipped[i] = t1 <= t2 ? 0 : 1;
  }
  // The segments line by line (counting sort), each line's runs by where they start.
  const lineCount = lines.count;
  const start = new Int32Array(lineCount + 1);
  for (let i = 0; i < count; i++) start[lineOf[i] + 1] += 1;
  for (let l = 0; l < lineCount; l++) start[l + 1] += start[l];
  const fill = start.slice(0, lineCount);
  for (let i = 0; i < count; i++) order[fill[lineOf[i]]++] = i;
  const out = new SegmentList(Math.max(16, lineCount));
  for (let l = 0; l < lineCount; l++) {
    const from = start[l];
    const to = start[l + 1];
    // Shell sort: most lines hold a few runs, a long wall face some hundreds.
    for (const gap of GAPS) {
      if (gap >= to - from) continue;
      for (let i = from + gap; i < to; i++) {
        const s = order[i];
        const t = along[2 * s];
        let j = i - gap;
        while (j >= from && along[2 * order[j]] > t) {
          order[j + gap] = order[j];
          j -= gap;
        }
        order[j + gap] = s;
      }
    }
    // Runs that overlap or touch are one line, from the first start to the furthest end.
    let first = order[from];
    let last = first;
    for (let i = from + 1; i <= to; i++) {
      const s = i < to ? order[i] : -1;
      if (s >= 0 && along[2 * s] <= along[2 * last + 1] + JOIN_TOLERANCE) {
        if (along[2 * s + 1] > along[2 * last + 1]) last = s;
        continue;
      }
      const p = 4 * first + (flipped[first] ? 2 : 0);
      const q = 4 * last + (flipped[last] ? 0 : 2);
      out.push(ends[p], ends[p + 1], ends[q], ends[q + 1], lines.groups[l]);
      first = last = s;
    }
  }
  return out;
}

/**
 * Joins plain segments [a1, b1, a2, b2] that lie on one line and overlap or touch; repeated
 * segments vanish in the join.
 * @param {number[][]} segments
 * @returns {number[][]}
 */
export function joinLines(segments) {
  const list = new SegmentList(Math.max(16, segments.length));
  for (const [a1, b1, a2, b2] of segments) list.push(a1, b1, a2, b2, 0);
  const joined = joinSegments(list);
  const out = new Array(joined.count);
  for (let i = 0, k = 0; i < joined.count; i++, k += 4) {
    out[i] = [joined.ends[k], joined.ends[k + 1], joined.ends[k + 2], joined.ends[k + 3]];
  }
  return out;
}

/**
 * Joins segments of one colour and style that lie on one line and overlap or touch into single
 * segments; repeated segments vanish in the join.
 * @param {Array<[number, number, number, number, string, object|null]>} segments
 */
export function joinCollinear(segments) {
  const list = new SegmentList();
  const kinds = [];
  const kindIds = new Map();
  for (const [a1, b1, a2, b2, colour, style] of segments) {
    let byStyle = kindIds.get(colour);
    if (!byStyle) kindIds.set(colour, (byStyle = new Map()));
    let id = byStyle.get(style);
    if (id === undefined) {
      byStyle.set(style, (id = kinds.length));
      kinds.push([colour, style]);
    }
    list.push(a1, b1, a2, b2, id);
  }
  const joined = joinSegments(list);
  const out = [];
  for (let i = 0; i < joined.count; i++) {
    const k = 4 * i;
    const [colour, style] = kinds[joined.groups[i]];
    out.push([joined.ends[k], joined.ends[k + 1], joined.ends[k + 2], joined.ends[k + 3], colour, style]);
  }
  return out;
}

// The gathered edges of the last sheet, kept: a large model gathers hundreds of thousands.
const gatheredScratch = new SegmentList();

/**
 * @param {object} doc the project document
 * @param {object[]} [objects] top-level objects to draw (default all)
 * @param {Partial<typeof PLAN_DEFAULTS> & {title?: string}} [options]
 * @returns {string} SVG text
 */
export function planSheet(doc, objects = doc.objects, options = {}) {
  const o = { ...PLAN_DEFAULTS, ...options, title: options.title ?? doc.name };
  checkOptions(o);
  const page = paperSize(o.paper, o.scale);
  const [P, Q] = page;
  const {
    axes: [ia, ib],
    name: viewName,
  } = VIEWS[o.view];
  const hiddenLayers = new Set(doc.layers.filter((l) => l.visible === false).map((l) => l.id));
  const rootOf = typeof options.rootOf === "function" ? options.rootOf : () => undefined;
  const gathered = gatheredScratch;
  gathered.count = 0;
  const kinds = []; // [colour, style] of each group of segments
  const kindIds = new Map();
  const labels = [];
  const points = [];
  const tooComplex = () => new Error("Plano demasiado complejo: oculta capas o exporta una selección.");

  for (const object of objects) {
    if (!object || object.visible === false || object.creator09 === true || hiddenLayers.has(object.layer)) continue;
    // The viewer's meshes of the object when it has them (figures turned to the camera excepted),
    // else the object built here.
    const shown = object.billboard14 ? undefined : rootOf(object);
    const root = shown ?? buildObjectMesh(object, { edges: false, units: doc.units });
    const isDimension = object.type === "dimension";
    const dimStyle = isDimension ? dimensionStyle(object) : null;
    const colour = isDimension ? dimStyle.colour : DEFAULT_SEGMENT_COLOUR;
    const style = planStyleOf(object);
    const kindKey = colour + (style ? " " + style.color + " " + style.width + " " + style.style : "");
    let group = kindIds.get(kindKey);
    if (group === undefined) {
      kindIds.set(kindKey, (group = kinds.length));
      kinds.push([colour, style]);
    }
    if (!objectSegments(root, ia, ib, gathered, group)) throw tooComplex();
    if (isDimension) {
      const layout = dimensionLayout(object.params);
      const at = layout.label.clone().applyMatrix4(root.matrixWorld).toArray();
      const [a, b] = [at[ia], at[ib]];
      labels.push({ a, b, text: formatLength(layout.distance, doc.units, dimStyle.precision), style: dimStyle });
      points.push([a, b]);
    }
  }
  // Edges that fall on each other in the projection (a wall's top and bottom) are drawn once, and
  // the edges of pieces in line (a wall's face across its openings) as one line.
  const joined = joinSegments(gathered);
  if (joined.count > MAX_PLAN_SEGMENTS) throw tooComplex();
  for (let i = 0; i < 4 * joined.count; i += 2) points.push([joined.ends[i], joined.ends[i + 1]]);
  if (!joined.count && !labels.length) throw new Error("No hay geometría visible para la lámina.");
  const place = placeDrawing(
    points,
    page,
    o.scale,
    "El modelo no cabe a esa escala. Usa Ajustar a hoja o una escala menor.",
  );

  const groupAttrs =
    `fill="none" stroke="${o.lineColor}" stroke-width="${num(o.lineWidth)}" stroke-linejoin="round"` +
    (o.lineStyle === "dashed" ? ` stroke-dasharray="2 1"` : "") +
    (o.lineStyle === "dotted" ? ` stroke-dasharray=".2 .8" stroke-linecap="round"` : "");
  const kindAttrs = kinds.map(([colour, style]) => {
    if (style)
      return ` stroke="${style.color}" stroke-width="${num(style.width)}" stroke-dasharray="${DASHES[style.style]}"`;
    return colour !== DEFAULT_SEGMENT_COLOUR ? ` stroke="${colour}"` : "";
  });
  const lines = [];
  for (let i = 0; i < joined.count; i++) {
    const k = 4 * i;
    const [x1, y1] = place.toPage(joined.ends[k], joined.ends[k + 1]);
    const [x2, y2] = place.toPage(joined.ends[k + 2], joined.ends[k + 3]);
    lines.push(`<line x1="${num(x1)}" y1="${num(y1)}" x2="${num(x2)}" y2="${num(y2)}"${kindAttrs[joined.groups[i]]}/>`);
  }
  const labelTexts = labels.map(({ a, b, text, style }) => {
    const [x, y] = place.toPage(a, b);
    const size = num(0.23 * style.fontSize);
    const at = `x="${num(x)}" y="${num(y - 1.2)}" font-family="Arial" font-size="${size}" text-anchor="middle"`;
    return (
      `<text ${at} fill="none" stroke="#ffffff" stroke-width="1.2" stroke-linejoin="round">${xmlText(text)}</text>` +
      `<text ${at} fill="${style.colour}">${xmlText(text)}</text>`
    );
  });
  const area = `x="15" y="15" width="${num(P - 30)}" height="${num(Q - 50)}"`;
  let background = "";
  if (o.background === "grid") {
    background =
      `<defs><pattern id="fondo" patternUnits="userSpaceOnUse" width="5" height="5">` +
      `<path d="M5 0H0V5" fill="none" stroke="#dbe7f2" stroke-width="0.12"/></pattern></defs>` +
      `<rect ${area} fill="url(#fondo)"/>`;
  } else if (o.background === "hatch") {
    background =
      `<defs><pattern id="fondo" patternUnits="userSpaceOnUse" width="3" height="3" patternTransform="rotate(45)">` +
      `<path d="M0 0V3" fill="none" stroke="#dbe7f2" stroke-width="0.12"/></pattern></defs>` +
      `<rect ${area} fill="url(#fondo)"/>`;
  }
  const info = joinDots([
    viewName,
    o.paper,
    scaleText(o.scale, "Ajustado a hoja, sin escala de impresión"),
    "KORVADELO",
  ]);
  const signature = xmlText(o.author, 70) + " · REV " + xmlText(o.revision, 40);
  return (
    svgOpen(page) +
    background +
    pageFrame(page) +
    `<g ${groupAttrs}>${lines.join("")}</g>` +
    `<g>${labelTexts.join("")}</g>` +
    titleRule(page, o.title) +
    `<text x="15" y="${num(Q - 13)}" font-family="Arial" font-size="2.7" fill="#263747">${xmlText(info)}</text>` +
    `<text x="15" y="${num(Q - 7)}" font-family="Arial" font-size="2.4" fill="#263747">Proyección de aristas; sin eliminación de líneas ocultas. No sustituye un corte arquitectónico. Imprimir al 100% para conservar la escala indicada.</text>` +
    `<text x="${num(P - 15)}" y="${num(Q - 13)}" font-family="Arial" font-size="2.4" fill="#263747" text-anchor="end">${signature}</text>` +
    `</svg>\n`
  );
}
