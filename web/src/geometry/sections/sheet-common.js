// What the section and plan sheets share: paper sizes, scales, fitting the drawing on the page,
// XML-safe text and the hatch patterns. Pages are landscape, in millimetres.
import { HATCH_CLASSES, HATCH_TILES } from "./hatch.js";

export const PAPERS = Object.freeze({ A3: [420, 297], A4: [297, 210] });
export const SCALES = Object.freeze([0, 50, 100, 200]);
const MIDDLE_DOT = " · ";
const HATCH_MM = 0.6; // paper size of one hatch tile unit

/** Text cut to `max` characters, then escaped for XML (all five special characters). */
export function xmlText(value, max = Infinity) {
  const text = String(value ?? "")
    // Characters XML 1.0 does not allow at all are dropped, so no title can break the sheet.
    // eslint-disable-next-line no-control-regex
    .replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g, "")
    .replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, "");
  return Array.from(text)
    .slice(0, max)
    .join("")
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;")
    .replace(/'/g, "&apos;");
}

/** A number for SVG: at most three decimals, no "-0". */
export function num(value) {
  const r = Math.round(value * 1000) / 1000;
  return String(Object.is(r, -0) ? 0 : r);
}

/** Checks paper and scale; returns the page size [P, Q]. */
export function paperSize(paper, scale, message = "Hoja o escala inválida.") {
  if (!Object.hasOwn(PAPERS, paper) || !SCALES.includes(scale)) throw new Error(message);
  return PAPERS[paper];
}

/**
 * Extent of 2D points and the placement of the drawing in the drawing area (P − 40) × (Q − 60),
 * centred, Y up on paper.
 * @param {number[][]} points [a, b] sheet coordinates in metres
 * @param {number[]} page [P, Q]
 * @param {number} scale 0 for fit to sheet
 * @param {string} message failure when it does not fit
 * @returns {{toPage: (a: number, b: number) => number[], factor: number, W: number, H: number,
 *   minA: number, maxB: number, box: number[]}}
 */
export function placeDrawing(points, [P, Q], scale, message) {
  let minA = Infinity;
  let maxA = -Infinity;
  let minB = Infinity;
  let maxB = -Infinity;
  for (const [a, b] of points) {
    if (a < minA) minA = a;
    if (a > maxA) maxA = a;
    if (b < minB) minB = b;
    if (b > maxB) maxB = b;
  }
  const W = Math.max(0.01, maxA - minA);
  const H = Math.max(0.01, maxB - minB);
  const factor = scale === 0 ? Math.min((P - 40) / W, (Q - 60) / H) : 1000 / scale;
  if (!Number.isFinite(factor) || factor <= 0) throw new Error(message);
  if (W * factor > P - 40 + 0.01 || H * factor > Q - 60 + 0.01) throw new Error(message);
  const left = (P - W * factor) / 2;
  const top = 20 + (Q - 60 - H * factor) / 2;
  const toPage = (a, b) => [left + (a - minA) * factor, top + (maxB - b) * factor];
  return { toPage, factor, W, H, minA, maxB, box: [left, top, left + W * factor, top + H * factor] };
}

/** Scale text: "1:50" or the fit text of the sheet. */
export function scaleText(scale, fitText) {
  return scale === 0 ? fitText : "1:" + scale;
}

export function joinDots(parts) {
  return parts.join(MIDDLE_DOT);
}

/** `<pattern>` elements of the hatch classes, ids "hatch-<class>". */
export function hatchPatterns(classes = HATCH_CLASSES) {
  return classes
    .map((kind) => {
      const tile = HATCH_TILES[kind] || HATCH_TILES.generic;
      const size = tile.size * HATCH_MM;
      const lines = (tile.lines || [])
        .map(([x0, y0, x1, y1]) => `M${num(x0 * size)} ${num(y0 * size)}L${num(x1 * size)} ${num(y1 * size)}`)
        .join("");
      const dots = (tile.dots || [])
        .map(
          ([x, y, r]) => `<circle cx="${num(x * size)}" cy="${num(y * size)}" r="${num(Math.max(r * size, 0.06))}"/>`,
        )
        .join("");
      const ink = kind === "metal" ? "#2e3a44" : "#4a5560";
      return (
        `<pattern id="hatch-${kind}" patternUnits="userSpaceOnUse" width="${num(size)}" height="${num(size)}">` +
        (lines ? `<path d="${lines}" fill="none" stroke="${ink}" stroke-width="0.1"/>` : "") +
        (dots ? `<g fill="${ink}">${dots}</g>` : "") +
        `</pattern>`
      );
    })
    .join("");
}

/** The rule over the title block and the title (at most 200 characters). */
export function titleRule([P, Q], title) {
  return (
    `<line x1="15" y1="${num(Q - 29)}" x2="${num(P - 15)}" y2="${num(Q - 29)}" stroke="#185be8" stroke-width="0.4"/>` +
    `<text x="15" y="${num(Q - 20)}" font-family="Arial" font-size="4" fill="#263747">${xmlText(title, 200)}</text>`
  );
}

/** The outer frame of the page: architects' sheets have a drawn border. */
export function pageFrame([P, Q]) {
  return `<rect x="5" y="5" width="${num(P - 10)}" height="${num(Q - 10)}" fill="none" stroke="#263747" stroke-width="0.35"/>`;
}

export function svgOpen([P, Q]) {
  return (
    `<?xml version="1.0" encoding="UTF-8"?>\n` +
    `<svg xmlns="http://www.w3.org/2000/svg" width="${P}mm" height="${Q}mm" viewBox="0 0 ${P} ${Q}">` +
    `<rect x="0" y="0" width="${P}" height="${Q}" fill="#ffffff"/>`
  );
}

/**
 * Overall dimensions of a drawing box on the page: a horizontal one below and a vertical one to
 * the left, with extension lines from 2 to 7 mm, oblique ticks and the lengths in metres.
 */
export function overallDimensions(box, W, H) {
  const [x0, y0, x1, y1] = box;
  const stroke = `stroke="#536576" stroke-width="0.16"`;
  const tick = (x, y) =>
    `<line x1="${num(x - 0.8)}" y1="${num(y + 0.8)}" x2="${num(x + 0.8)}" y2="${num(y - 0.8)}" ${stroke}/>`;
  const yDim = y1 + 5;
  const xDim = x0 - 5;
  return (
    `<g>` +
    `<line x1="${num(x0)}" y1="${num(y1 + 2)}" x2="${num(x0)}" y2="${num(y1 + 7)}" ${stroke}/>` +
    `<line x1="${num(x1)}" y1="${num(y1 + 2)}" x2="${num(x1)}" y2="${num(y1 + 7)}" ${stroke}/>` +
    `<line x1="${num(x0 - 1.5)}" y1="${num(yDim)}" x2="${num(x1 + 1.5)}" y2="${num(yDim)}" ${stroke}/>` +
    tick(x0, yDim) +
    tick(x1, yDim) +
    `<line x1="${num(x0 - 2)}" y1="${num(y0)}" x2="${num(x0 - 7)}" y2="${num(y0)}" ${stroke}/>` +
    `<line x1="${num(x0 - 2)}" y1="${num(y1)}" x2="${num(x0 - 7)}" y2="${num(y1)}" ${stroke}/>` +
    `<line x1="${num(xDim)}" y1="${num(y0 - 1.5)}" x2="${num(xDim)}" y2="${num(y1 + 1.5)}" ${stroke}/>` +
    tick(xDim, y0) +
    tick(xDim, y1) +
    `<text x="${num((x0 + x1) / 2)}" y="${num(yDim - 0.8)}" font-family="Arial" font-size="2.5" fill="#263747" text-anchor="middle">${W.toFixed(2)} m</text>` +
    `<text x="${num(xDim - 0.8)}" y="${num((y0 + y1) / 2)}" font-family="Arial" font-size="2.5" fill="#263747" text-anchor="middle" transform="rotate(-90 ${num(xDim - 0.8)} ${num((y0 + y1) / 2)})">${H.toFixed(2)} m</text>` +
    `</g>`
  );
}
