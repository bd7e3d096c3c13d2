// The section sheet: a cut through the model perpendicular to an axis, drawn on an A3 or A4 page
// the way a section is drawn: grey cut fill with the hatch of each material, heavy cut contours,
// overall dimensions and the title block.
import { liftPoint, sectionCut } from "./section-cut.js";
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

/** Sheet coordinates of a model point: plan (x, y); cut on x: (y, z); cut on y: (x, z). */
export function sheetCoordinates(axis) {
  if (axis === "z") return (p) => [p[0], p[1]];
  if (axis === "x") return (p) => [p[1], p[2]];
  return (p) => [p[0], p[2]];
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
    `<defs>${hatchPatterns([...used])}</defs>` +
    pageFrame(page) +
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
