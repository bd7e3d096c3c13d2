// Reading what the user types on the command line or in the dynamic fields: numbers with a
// decimal point or comma, points in absolute (x,y or x;y), relative (@) and polar (<) form, a
// direct distance and the rectangle's "width;height". Every failure throws an Error with the
// Spanish message the status line shows.
import { unitFactor } from "../../../../common/cad-units.js";
import { roundPoint } from "../snap/rounding.js";

/** Drawing input beyond this many metres from the origin is refused. */
export const INPUT_LIMIT_M = 100000;

const NUMBER = /^[+-]?(?:\d+(?:[.,]\d+)?|[.,]\d+)$/;
export const POINT_FORMS_HINT = "usa x,y · @dx,dy · distancia<ángulo";

/** Parses one number; a single decimal comma is accepted. NaN when the text is not a number. */
export function parseNumber(text) {
  const clean = String(text ?? "").trim();
  if (!NUMBER.test(clean)) return NaN;
  return Number(clean.replace(",", "."));
}

/**
 * True for text that the command line reads as coordinates: it starts like a number, with @
 * (relative) or with # (absolute where the line tools take relative coordinates).
 */
export function startsLikeCoordinates(text) {
  return /^[0-9+\-.@#]/.test(String(text ?? "").trim());
}

/**
 * Splits "a,b" or "a;b" into two numbers. With ";" the semicolon separates and each number may
 * carry a decimal comma. When a comma could be either the separator or a decimal comma, the
 * first number takes the decimal part when it can ("1,5,2" is 1.5 and 2), so the rightmost comma
 * that leaves two valid numbers is taken as the separator.
 */
export function splitPair(text) {
  if (text.includes(";")) {
    const parts = text.split(";");
    const pair = parts.length === 2 ? parts.map(parseNumber) : [NaN];
    return pair.every(Number.isFinite) ? pair : null;
  }
  for (let i = text.lastIndexOf(","); i > 0; i = text.lastIndexOf(",", i - 1)) {
    const x = parseNumber(text.slice(0, i));
    const y = parseNumber(text.slice(i + 1));
    if (Number.isFinite(x) && Number.isFinite(y)) return [x, y];
  }
  return null;
}

/** Throws when a typed point lies beyond the drawing input limit (checked in metres). */
export function requireInputRange(point, units) {
  const limit = INPUT_LIMIT_M * unitFactor(units);
  if (!(Math.abs(point.x) <= limit && Math.abs(point.y) <= limit)) {
    throw new Error(`Coordenada fuera de rango: el dibujo admite hasta ${INPUT_LIMIT_M} m desde el origen`);
  }
  return point;
}

/**
 * Parses a typed point. `base` is the point that @ and < forms are relative to (the origin when
 * nothing is anchored). A bare pair is absolute, or relative when `relativePairs` is set (the line
 * tools in relative entry); a leading # makes any form absolute. The result is rounded at the
 * view scale `pixelsPerUnit`.
 * @param {string} text
 * @param {{x:number,y:number}|null} base
 * @param {{pixelsPerUnit?:number, units?:string, relativePairs?:boolean}} [options]
 */
export function parseTypedPoint(text, base, { pixelsPerUnit = 1, units = "m", relativePairs = false } = {}) {
  const clean = String(text ?? "").replace(/\s+/g, "");
  const absolute = clean.startsWith("#");
  const relative = !absolute && (clean.startsWith("@") || relativePairs);
  const anchor = (!absolute && base) || { x: 0, y: 0 };
  const body = clean.replace(/^[@#]/, "");
  let point = null;
  if (body.includes("<")) {
    const parts = body.split("<");
    const length = parseNumber(parts[0]);
    const angle = parseNumber(parts[1]);
    if (parts.length === 2 && Number.isFinite(length) && Number.isFinite(angle)) {
      const rad = (angle * Math.PI) / 180;
      point = { x: anchor.x + length * Math.cos(rad), y: anchor.y + length * Math.sin(rad) };
    }
  } else {
    const pair = splitPair(body);
    if (pair) point = relative ? { x: anchor.x + pair[0], y: anchor.y + pair[1] } : { x: pair[0], y: pair[1] };
  }
  if (!point) throw new Error(`Coordenadas no válidas «${clean}»: ${POINT_FORMS_HINT}`);
  return requireInputRange(roundPoint(point, pixelsPerUnit), units);
}

/**
 * Direct distance: a positive number with an optional "+", decimal point only. Null when the text
 * has another shape (it may still be a point); throws for zero.
 */
export function parseDirectDistance(text) {
  const clean = String(text ?? "").trim();
  if (!/^\+?(?:\d+(?:\.\d*)?|\.\d+)$/.test(clean)) return null;
  const value = Number(clean.replace(/^\+/, ""));
  if (!(value > 0)) throw new Error("La distancia debe ser mayor que cero");
  return value;
}

/** "width;height" of the rectangle (optional leading @, decimal comma accepted), both non-zero. */
export function parseRectangleSides(text) {
  const clean = String(text ?? "")
    .replace(/\s+/g, "")
    .replace(/^@/, "");
  const parts = clean.split(";");
  const width = parts.length === 2 ? parseNumber(parts[0]) : NaN;
  const height = parts.length === 2 ? parseNumber(parts[1]) : NaN;
  if (!Number.isFinite(width) || !Number.isFinite(height) || width === 0 || height === 0) {
    throw new Error("Rectángulo: usa ancho;alto, por ejemplo 5;3");
  }
  return { width, height };
}
