// What the text of the command line stands for. Keys typed on the canvas and keys typed into
// the command field make the same one text, and one reader turns it into a point, for Enter
// (actions.js) as for the rubber band and the dynamic panel, which show where Enter will put the
// point while the text is being typed. Nothing here changes the drawing.
import { dist, pt } from "../core/plane-geometry.js";
import { roundPoint } from "../snap/rounding.js";
import { parseDirectDistance, parseNumber, parseTypedPoint, requireInputRange, splitPair } from "./typed-input.js";
import { dynamicMode, toolMode } from "./dynamic-mode.js";

const fixed3 = (v) => (v + 0).toFixed(3);
// A number alone, with a decimal point only: with a comma "5,3" is the point (5, 3).
const SINGLE_NUMBER = /^[+-]?(?:\d+(?:\.\d+)?|\.\d+)$/;

/** The command line text without blanks. */
export function cleanText(text) {
  return String(text ?? "").replace(/\s+/g, "");
}

/**
 * Point at `distance` from `anchor` towards the rubber-band end, rounded. Null when there is no
 * rubber band; fails when the cursor sits on the anchor and gives no direction.
 */
export function pointTowardCursor(s, anchor, distance) {
  const cursor = s.state.cursor;
  if (!anchor || !cursor) return null;
  const len = dist(anchor, cursor);
  if (!(len > 1e-12)) throw new Error("Mueve el cursor para indicar la dirección de la distancia");
  return roundPoint(
    pt(anchor.x + ((cursor.x - anchor.x) * distance) / len, anchor.y + ((cursor.y - anchor.y) * distance) / len),
    s.pixelsPerUnit(),
  );
}

/**
 * Direct distance for tools that take one (`directDistance` trait): a positive number is the
 * point at that distance from the anchor along the rubber band. Null for any other text.
 */
export function directDistanceTarget(s, text) {
  if (!s.tool().directDistance) return null;
  const distance = parseDirectDistance(text);
  if (distance === null) return null;
  const p = pointTowardCursor(s, s.anchor(), distance);
  return p && { point: p, distance };
}

function takesDistance(s, text) {
  try {
    return Boolean(directDistanceTarget(s, text));
  } catch {
    return false;
  }
}

/**
 * Reads a typed point for the active tool (throws the Spanish message when the text is none).
 * With the civil tab open an absolute pair is east,north in map metres. For the line tools a
 * single number before the first point is X, with Y where the cursor is (as the panel's X field).
 */
export function readTypedPoint(s, text) {
  const clean = cleanText(text);
  const ppu = s.pixelsPerUnit();
  const units = s.units();
  const map = s.mapCoordinates();
  const pair = map && !/[@<#]/.test(clean) ? splitPair(clean) : null;
  if (pair) {
    const model = map.toModel(pair[0], pair[1]);
    if (!model || !Number.isFinite(model.x) || !Number.isFinite(model.y))
      throw new Error("Ingresa Este y Norte UTM válidos");
    return requireInputRange(roundPoint(model, ppu), units);
  }
  const coordinates = dynamicMode(s) === "coordinates" && !map;
  const cursor = s.state.cursor;
  if (coordinates && !s.anchor() && cursor && SINGLE_NUMBER.test(clean)) {
    return requireInputRange(roundPoint(pt(parseNumber(clean), cursor.y), ppu), units);
  }
  return parseTypedPoint(clean, s.anchor(), {
    pixelsPerUnit: ppu,
    units,
    relativePairs: coordinates && s.state.lineCoordinateMode === "relative",
  });
}

/**
 * Where Enter would put the point the command line text describes, or null (no text, a command
 * word, or a text that is no point yet). The tool's own reading (the rectangle's sides) comes
 * first, then a direct distance, then the point forms.
 */
export function typedTarget(s) {
  const text = cleanText(s.commandText);
  if (!text || !/^[0-9+\-.,@#]/.test(text) || !s.takesPoints()) return null;
  try {
    const own = s.tool().typedTarget?.(s, s.toolState(), text);
    if (own !== undefined) return own;
    const distance = directDistanceTarget(s, text);
    if (distance) return distance.point;
    return readTypedPoint(s, text);
  } catch {
    return null;
  }
}

/** Two number texts joined by `separator` (either may still be missing), or null. */
function literalFields(text, separator) {
  const parts = text.split(separator);
  if (parts.length > 2) return null;
  const fields = [parts[0] || null, parts[1] || null];
  return fields.some((f) => f !== null && !Number.isFinite(parseNumber(f))) ? null : fields;
}

/**
 * The command line text as the dynamic panel shows it in `mode`: {values, typed} for the two
 * fields (an untyped field keeps its live value `live[i]`), or null when the text is none of the
 * panel's. Coordinates show the point Enter would fix, in the panel's own frame, or while the
 * pair is still being typed the numbers typed so far; a tool's own mode shows what the tool
 * reads (the rectangle's sides); lengths and angles show the numbers of "length<angle".
 */
export function mirroredFields(s, mode, live) {
  const text = cleanText(s.commandText);
  if (!text || !/^[0-9+\-.,@#]/.test(text)) return null;
  let fields = null;
  if (mode === toolMode(s)) {
    fields = s.tool().typedFields?.(s, s.toolState(), text) || null;
  } else if (mode === "coordinates") {
    if (s.mapCoordinates()) return null;
    const p = typedTarget(s);
    if (p) {
      const base = s.state.lineCoordinateMode === "relative" ? s.anchor() || pt(0, 0) : pt(0, 0);
      const frame = [p.x - base.x, p.y - base.y];
      // a single number before the first point is X alone: Y stays with the cursor
      const xOnly = !s.anchor() && SINGLE_NUMBER.test(text);
      const literal = /^[0-9+\-.,]/.test(text) ? literalFields(text, /[,;]/) || [] : [];
      const shown = frame.map((v, i) =>
        literal[i] != null && Math.abs(parseNumber(literal[i]) - v) <= 1e-9 ? literal[i] : fixed3(v),
      );
      fields = xOnly ? [shown[0], null] : shown;
    } else if (/^[0-9+\-.]/.test(text)) fields = literalFields(text, /[,;]/);
  } else if (mode === "length" || mode === "polar") {
    const body = text.replace(/^@/, "");
    if (body.includes("<")) fields = literalFields(body, "<");
    else if (mode === "polar" || takesDistance(s, body)) fields = SINGLE_NUMBER.test(body) ? [body, null] : null;
  }
  if (!fields || fields[0] === null) return null;
  return { values: fields.map((f, i) => f ?? live[i]), typed: fields.map((f) => f !== null) };
}

/** The separator that Tab types on the canvas after the first number of the panel's mode. */
export function fieldSeparator(mode) {
  return { coordinates: ",", rectangle: ";", polar: "<", length: "<" }[mode] || null;
}
