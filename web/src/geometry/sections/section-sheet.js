// The section sheet: a cut through the model perpendicular to an axis, drawn on an A3 or A4 page
// the way a section is drawn: grey cut fill with the hatch of each material, heavy cut contours,
// overall dimensions and the title block.
import { featureEdgePositions } from "../feature-edges.js";
import { boxEdgePositions } from "../pieces.js";
import { joinLines } from "./plan-sheet.js";
import { forEachVisibleMesh, liftPoint, sectionCut } from "./section-cut.js";
import {
  hatchPatterns,
  joinDots,
  num,
  overallDimensions,
  pageFrame,
  paperSize,
  placeDrawing,
  scaleText,
  svgOpen,
  titleRule,
  xmlText,
} from "./sheet-common.js";

const AXES = { x: [1, 0, 0], y: [0, 1, 0], z: [0, 0, 1] };
const BEYOND_LINES = 60000; // thin lines seen beyond the cut, at most

/** Sheet coordinates of a model point: plan (x, y); cut on x: (y, z); cut on y: (x, z). */
export function sheetCoordinates(axis) {
  if (axis === "z") return (p) => [p[0], p[1]];
  if (axis === "x") return (p) => [p[1], p[2]];
  return (p) => [p[0], p[2]];
}

const edgeCache = new WeakMap(); // geometry → its feature edges in its own frame

function edgesOf(geometry) {
  let edges = edgeCache.get(geometry);
  if (!edges) {
    edges = geometry.userData.box ? boxEdgePositions(geometry.userData.box) : featureEdgePositions(geometry, 25);
    edgeCache.set(geometry, edges);
  }
  return edges;
}

/**
 * What is seen beyond the cut: the feature edges of the visible meshes on the kept side of the
 * plane (cut back at the plane), as sheet segments [a1, b1, a2, b2]. Edges lying in the plane are
 * left to the cut contours. At most `limit` segments.
 */
export function edgesBeyond(root, axis, coordinate, toSheet, limit = 60000, updateMatrices = false) {
  const k = axis === "x" ? 0 : axis === "y" ? 1 : 2;
  const out = [];
  const p = [0, 0, 0];
  const q = [0, 0, 0];
  forEachVisibleMesh(root, updateMatrices, (node, e) => {
    const flat = edgesOf(node.geometry);
    for (let i = 0; i + 5 < flat.length && out.length < limit; i += 6) {
      for (let c = 0; c < 3; c++) {
        p[c] = e[c] * flat[i] + e[4 + c] * flat[i + 1] + e[8 + c] * flat[i + 2] + e[12 + c];
        q[c] = e[c] * flat[i + 3] + e[4 + c] * flat[i + 4] + e[8 + c] * flat[i + 5] + e[12 + c];
      }
      const dp = p[k] - coordinate;
      const dq = q[k] - coordinate;
      if (dp >= -1e-6 && dq >= -1e-6) continue; // beyond the cut, or lying in it
      let a = p;
      let b = q;
      if (dp > 0 || dq > 0) {
        // Crosses the plane: keep the part on the kept side.
        const t = dp / (dp - dq);
        const m = [0, 1, 2].map((c) => p[c] + (q[c] - p[c]) * t);
        if (dp > 0) a = m;
        else b = m;
      }
      const [a1, b1] = toSheet(a);
      const [a2, b2] = toSheet(b);
      if (Math.hypot(a2 - a1, b2 - b1) > 1e-7) out.push([a1, b1, a2, b2]);
    }
    return out.length < limit;
  });
  return out;
}

const COVER_TOLERANCE = 1e-7; // metres on the sheet's plane

/** The line of a sheet segment (direction and distance from the origin) and where it runs on it. */
function onLine(a1, b1, a2, b2) {
  let dx = a2 - a1;
  let dy = b2 - b1;
  const length = Math.hypot(dx, dy);
  dx /= length;
  dy /= length;
  if (dx < -1e-12 || (Math.abs(dx) <= 1e-12 && dy < 0)) {
    dx = -dx;
    dy = -dy;
  }
  const key =
    Math.round(dx * 1e9) + " " + Math.round(dy * 1e9) + " " + Math.round((dx * b1 - dy * a1) / COVER_TOLERANCE);
  const t1 = dx * a1 + dy * b1;
  const t2 = dx * a2 + dy * b2;
  return { key, from: Math.min(t1, t2), to: Math.max(t1, t2) };
}

/**
 * The segments of `lines` that no segment of `cover` holds whole (on the same line, from before
 * its start to past its end).
 */
export function uncovered(lines, cover) {
  const runs = new Map();
  for (const [a1, b1, a2, b2] of cover) {
    const { key, from, to } = onLine(a1, b1, a2, b2);
    let list = runs.get(key);
    if (!list) runs.set(key, (list = []));
    list.push(from, to);
  }
  return lines.filter(([a1, b1, a2, b2]) => {
    const { key, from, to } = onLine(a1, b1, a2, b2);
    const list = runs.get(key);
    if (!list) return true;
    for (let i = 0; i < list.length; i += 2) {
      if (list[i] <= from + COVER_TOLERANCE && list[i + 1] >= to - COVER_TOLERANCE) return false;
    }
    return true;
  });
}

/**
 * @param {import("three").Object3D} root
 * @param {{axis: string, coordinate: number, title?: string, paper?: string, scale?: number,
 *   project?: string, author?: string, revision?: string, dimensions?: boolean}} options
 * @param {{hatchOf?: (mesh: import("three").Mesh) => string}} [cutOptions]
 * @returns {{svg: string, openChains: number}}
 */
export function sectionSheet(root, options, cutOptions = {}) {
  const { axis, coordinate, title = "", paper = "A3", scale = 0, project = "", author = "", revision = "" } = options;
  if (
    !Object.hasOwn(AXES, axis) ||
    typeof coordinate !== "number" ||
    !Number.isFinite(coordinate) ||
    Math.abs(coordinate) > 100000
  ) {
    throw new Error("Plano de corte inválido.");
  }
  const page = paperSize(paper, scale);
  const [P, Q] = page;
  // The kept side is the one below (or behind) the coordinate: the normal points away from it.
  const normal = AXES[axis];
  const result = sectionCut(root, { normal, constant: -coordinate }, undefined, cutOptions);
  if (result.limited) throw new Error("El modelo supera el límite de corte. Oculta capas y vuelve a intentarlo.");
  if (!result.contours.length) {
    throw new Error("El plano no atraviesa geometría visible. Cambia la cota o posición del corte.");
  }
  const toSheet = sheetCoordinates(axis);
  const contourPoints = [];
  for (let i = 0; i < result.contours.length; i += 3) {
    contourPoints.push(toSheet([result.contours[i], result.contours[i + 1], result.contours[i + 2]]));
  }
  const place = placeDrawing(
    contourPoints,
    page,
    scale,
    "El corte no cabe en la hoja a esa escala. Usa ajustar o una escala menor.",
  );
  const pagePoint = (p) => place.toPage(...toSheet(p));

  // Fill: one polygon per triangle, in one grey; a hairline of the same grey closes the seams.
  const fill = [];
  for (let i = 0; i < result.indices.length; i += 3) {
    const pts = [0, 1, 2].map((k) => {
      const v = 3 * result.indices[i + k];
      const [x, y] = pagePoint([result.positions[v], result.positions[v + 1], result.positions[v + 2]]);
      return num(x) + "," + num(y);
    });
    fill.push(`<polygon points="${pts.join(" ")}"/>`);
  }
  // Hatch: each region (outer ring with its holes) filled with its class's pattern.
  const used = new Set();
  const hatch = [];
  for (const region of result.regions) {
    used.add(region.hatch);
    const d = [region.outer, ...region.holes]
      .map(
        (ring) =>
          "M" +
          ring
            .map(([x, y]) => {
              const [px, py] = pagePoint(liftPoint(result.frame, x, y, 0));
              return num(px) + " " + num(py);
            })
            .join("L") +
          "Z",
      )
      .join("");
    hatch.push(`<path d="${d}" fill="url(#hatch-${region.hatch})"/>`);
  }
  // Seen beyond the cut, in thin lines, kept inside the drawing frame: edges that fall on each
  // other (a piece's top and bottom in plan) are drawn once, edges in line as one line, and edges
  // lying along the cut contours (the foot of a wall cut in plan) are left to the contours.
  const seen = edgesBeyond(root, axis, coordinate, toSheet, 4 * BEYOND_LINES, cutOptions.updateMatrices ?? true);
  const cutLines = [];
  for (let i = 0; i + 1 < contourPoints.length; i += 2) cutLines.push([...contourPoints[i], ...contourPoints[i + 1]]);
  const joined = uncovered(joinLines(seen), joinLines(cutLines));
  const beyond = joined.slice(0, BEYOND_LINES).map(([a1, b1, a2, b2]) => {
    const [x1, y1] = place.toPage(a1, b1);
    const [x2, y2] = place.toPage(a2, b2);
    return `<line x1="${num(x1)}" y1="${num(y1)}" x2="${num(x2)}" y2="${num(y2)}"/>`;
  });
  const contours = [];
  for (let i = 0; i + 1 < contourPoints.length; i += 2) {
    const [x1, y1] = place.toPage(...contourPoints[i]);
    const [x2, y2] = place.toPage(...contourPoints[i + 1]);
    contours.push(`<line x1="${num(x1)}" y1="${num(y1)}" x2="${num(x2)}" y2="${num(y2)}"/>`);
  }

  const kind = axis === "z" ? "PLANTA DE CORTE" : "CORTE " + axis.toUpperCase();
  const info = joinDots([
    kind,
    `${axis.toUpperCase()} = ${coordinate.toFixed(2)} m`,
    paper,
    scaleText(scale, "Ajustado, sin escala fija"),
  ]);
  const text = (x, y, size, content, extra = "") =>
    `<text x="${num(x)}" y="${num(y)}" font-family="Arial" font-size="${size}" fill="#263747"${extra}>${content}</text>`;
  const svg =
    svgOpen(page) +
    `<defs>${hatchPatterns([...used])}<clipPath id="dibujo"><rect x="10" y="10" width="${num(P - 20)}" height="${num(Q - 44)}"/></clipPath></defs>` +
    pageFrame(page) +
    `<g clip-path="url(#dibujo)" fill="none" stroke="#7a8591" stroke-width="0.13" stroke-linecap="round">${beyond.join("")}</g>` +
    `<g fill="#d4d7d9" stroke="#d4d7d9" stroke-width="0.05" stroke-linejoin="round">${fill.join("")}</g>` +
    `<g fill-rule="evenodd" stroke="none">${hatch.join("")}</g>` +
    `<g fill="none" stroke="#20282e" stroke-width="0.28" stroke-linecap="round">${contours.join("")}</g>` +
    (options.dimensions ? overallDimensions(place.box, place.W, place.H) : "") +
    text(0.52 * P, Q - 20, 2.7, "Proyecto: " + xmlText(project, 80)) +
    text(0.52 * P, Q - 14, 2.7, "Elaborado por: " + xmlText(author, 80)) +
    text(0.52 * P, Q - 8, 2.7, "Revisión: " + xmlText(revision, 40)) +
    titleRule(page, title) +
    text(15, Q - 13, 2.7, xmlText(info)) +
    text(15, Q - 7, 2.4, "Intersección geométrica. Imprimir al 100 % para conservar la escala.") +
    `</svg>\n`;
  return { svg, openChains: result.openChains };
}

/** The toast after a section sheet was made. */
export function sectionSheetToast(openChains) {
  return openChains > 0 ? `Lámina creada; ${openChains} contornos abiertos sin relleno.` : "Lámina de corte creada.";
}
