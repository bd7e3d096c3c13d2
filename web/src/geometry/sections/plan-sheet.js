// The plan and elevation sheet: the feature edges of the visible objects projected on a plane,
// with the labels of the dimension objects, on an A3 or A4 page.
import * as THREE from "three";
import { formatLength } from "../../model/index.js";
import { dimensionLayout, dimensionStyle } from "../annotations.js";
import { buildObjectMesh } from "../build.js";
import { featureEdgePositions } from "../feature-edges.js";
import { isHexColour } from "../materials.js";
import { boxEdgePositions } from "../pieces.js";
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
  plan: { project: (p) => [p[0], p[1]], name: "PLANTA" },
  front: { project: (p) => [p[0], p[2]], name: "ALZADO FRONTAL" },
  side: { project: (p) => [p[1], p[2]], name: "ALZADO LATERAL" },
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

/** Pushes the world-space segments of one built object: feature edges of meshes, lines as drawn. */
function objectSegments(root, push) {
  root.updateMatrixWorld(true);
  const v = new THREE.Vector3();
  const w = new THREE.Vector3();
  root.traverse((node) => {
    if (!node.visible || !node.geometry?.attributes?.position) return;
    const m = node.matrixWorld;
    let flat;
    let pairs = true;
    if (node.isMesh) {
      const box = node.geometry.userData.box;
      flat = box ? boxEdgePositions(box) : featureEdgePositions(node.geometry, 25);
    } else if (node.isLine) {
      flat = node.geometry.attributes.position.array;
      pairs = Boolean(node.isLineSegments);
    } else return;
    for (let i = 0; i + 5 < flat.length; i += pairs ? 6 : 3) {
      v.set(flat[i], flat[i + 1], flat[i + 2]).applyMatrix4(m);
      w.set(flat[i + 3], flat[i + 4], flat[i + 5]).applyMatrix4(m);
      push(v.x, v.y, v.z, w.x, w.y, w.z);
    }
  });
}

/**
 * Joins segments of one colour and style that lie on one line and overlap or touch into single
 * segments; repeated segments vanish in the join.
 * @param {Array<[number, number, number, number, string, object|null]>} segments
 */
export function joinCollinear(segments) {
  const lines = new Map();
  for (const segment of segments) {
    const [a1, b1, a2, b2, colour, style] = segment;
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
    const offset = dx * b1 - dy * a1;
    const key =
      Math.round(dx * 1e9) +
      " " +
      Math.round(dy * 1e9) +
      " " +
      Math.round(offset / JOIN_TOLERANCE) +
      " " +
      colour +
      " " +
      (style ? style.color + style.width + style.style : "");
    const t1 = dx * a1 + dy * b1;
    const t2 = dx * a2 + dy * b2;
    const run = t1 <= t2 ? [t1, a1, b1, t2, a2, b2] : [t2, a2, b2, t1, a1, b1];
    let line = lines.get(key);
    if (!line) lines.set(key, (line = { colour, style, runs: [] }));
    line.runs.push(run);
  }
  const out = [];
  for (const { colour, style, runs } of lines.values()) {
    runs.sort((p, q) => p[0] - q[0]);
    let current = runs[0].slice();
    for (let i = 1; i < runs.length; i++) {
      const run = runs[i];
      if (run[0] <= current[3] + JOIN_TOLERANCE) {
        if (run[3] > current[3]) current.splice(3, 3, run[3], run[4], run[5]);
      } else {
        out.push([current[1], current[2], current[4], current[5], colour, style]);
        current = run.slice();
      }
    }
    out.push([current[1], current[2], current[4], current[5], colour, style]);
  }
  return out;
}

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
  const { project, name: viewName } = VIEWS[o.view];
  const hiddenLayers = new Set(doc.layers.filter((l) => l.visible === false).map((l) => l.id));
  let gathered = []; // [a1, b1, a2, b2, colour, style]
  const labels = [];
  const points = [];
  const tooComplex = () => new Error("Plano demasiado complejo: oculta capas o exporta una selección.");

  for (const object of objects) {
    if (!object || object.visible === false || object.creator09 === true || hiddenLayers.has(object.layer)) continue;
    const root = buildObjectMesh(object, { edges: false, units: doc.units });
    const isDimension = object.type === "dimension";
    const dimStyle = isDimension ? dimensionStyle(object) : null;
    const colour = isDimension ? dimStyle.colour : DEFAULT_SEGMENT_COLOUR;
    const style = planStyleOf(object);
    objectSegments(root, (x1, y1, z1, x2, y2, z2) => {
      const [a1, b1] = project([x1, y1, z1]);
      const [a2, b2] = project([x2, y2, z2]);
      if (Math.hypot(a2 - a1, b2 - b1) < 1e-7) return;
      if (gathered.length >= MAX_GATHERED_SEGMENTS) throw tooComplex();
      gathered.push([a1, b1, a2, b2, colour, style]);
    });
    if (isDimension) {
      const layout = dimensionLayout(object.params);
      const at = layout.label.clone().applyMatrix4(root.matrixWorld);
      const [a, b] = project(at.toArray());
      labels.push({ a, b, text: formatLength(layout.distance, doc.units, dimStyle.precision), style: dimStyle });
      points.push([a, b]);
    }
  }
  // Edges that fall on each other in the projection (a wall's top and bottom) are drawn once, and
  // the edges of pieces in line (a wall's face across its openings) as one line.
  const segments = joinCollinear(gathered);
  gathered = null;
  if (segments.length > MAX_PLAN_SEGMENTS) throw tooComplex();
  for (const [a1, b1, a2, b2] of segments) points.push([a1, b1], [a2, b2]);
  if (!segments.length && !labels.length) throw new Error("No hay geometría visible para la lámina.");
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
  const lines = segments.map(([a1, b1, a2, b2, colour, style]) => {
    const [x1, y1] = place.toPage(a1, b1);
    const [x2, y2] = place.toPage(a2, b2);
    let attrs = "";
    if (style) {
      attrs = ` stroke="${style.color}" stroke-width="${num(style.width)}" stroke-dasharray="${DASHES[style.style]}"`;
    } else if (colour !== DEFAULT_SEGMENT_COLOUR) {
      attrs = ` stroke="${colour}"`;
    }
    return `<line x1="${num(x1)}" y1="${num(y1)}" x2="${num(x2)}" y2="${num(y2)}"${attrs}/>`;
  });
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
