// The dynamic input panel beside the cursor: what its two fields show, how values typed into
// them lock the rubber band, and what Enter does with them. Keys typed on the canvas go to the
// command line, whose text the panel shows in its fields while it reads as the panel's values
// (typed-target.js); values typed into the panel's own fields lock the rubber band. A tool may
// bring a mode of its own (the rectangle's sides, the offset distance) with its values, locks and
// Enter. The DOM panel only mirrors `describeDynamic` and hands its fields' texts to
// `setDynamicField`.
import { parseNumber, requireInputRange } from "./typed-input.js";
import { dist, pt } from "../core/plane-geometry.js";
import { roundPoint } from "../snap/rounding.js";
import { clearDynamic } from "./command-state.js";
import { dynamicMode, toolMode } from "./dynamic-mode.js";
import { mirroredFields } from "./typed-target.js";

export { dynamicMode };

const COORD_HINT = " · Tab / ;: cambiar campo · Enter: fijar";
const fixed3 = (v) => (v + 0).toFixed(3);

function liveValues(s, mode) {
  const st = s.state;
  const cursor = st.cursor;
  const anchor = s.anchor();
  if (mode === toolMode(s)) return s.tool().dynamicValues?.(s, s.toolState()) || ["", ""];
  if (mode === "coordinates" && cursor) {
    const map = s.mapCoordinates();
    if (map) {
      const m = map.fromModel(cursor);
      return m ? [fixed3(m.east ?? m.x), fixed3(m.north ?? m.y)] : ["", ""];
    }
    const base = st.lineCoordinateMode === "relative" ? anchor || pt(0, 0) : pt(0, 0);
    return [fixed3(cursor.x - base.x), fixed3(cursor.y - base.y)];
  }
  if (mode === "length" && cursor && anchor) {
    const angle = (Math.atan2(cursor.y - anchor.y, cursor.x - anchor.x) * 180) / Math.PI;
    return [fixed3(dist(anchor, cursor)), ((angle + 360) % 360).toFixed(1)];
  }
  return ["", ""];
}

/** Everything the panel shows: mode, field labels, field texts, which are typed, and the hint. */
export function describeDynamic(s) {
  const mode = dynamicMode(s);
  if (!mode) return null;
  const u = s.units();
  const st = s.state;
  const anchor = s.anchor();
  let labels;
  let hint = "";
  if (mode === "offset") labels = [`OFFSET (${u})`, null];
  else if (mode === "coordinates") {
    if (s.mapCoordinates()) labels = ["E (UTM m)", "N (UTM m)"];
    else if (st.lineCoordinateMode === "relative") labels = [`ΔX (${u})`, `ΔY (${u})`];
    else labels = [`X (${u})`, `Y (${u})`];
    hint = (anchor ? "Extremo" : "Primer punto") + COORD_HINT;
    if (anchor && st.cursor) hint += ` · L ${fixed3(dist(anchor, st.cursor))} ${u}`;
  } else if (mode === "rectangle") {
    labels = [`ANCHO (${u})`, `ALTO (${u})`];
    hint = "Tab / ;: cambiar medida · Enter: crear";
  } else labels = [`LONGITUD (${u})`, "ÁNGULO"];
  const live = liveValues(s, mode);
  const own = st.dyn.typed.some(Boolean);
  const mirrored = own ? null : mirroredFields(s, mode, live);
  if (mirrored) return { mode, labels, ...mirrored, field: st.dyn.field, hint };
  const values = st.dyn.values.map((v, i) => (st.dyn.typed[i] ? v : live[i]));
  return { mode, labels, values, typed: [...st.dyn.typed], field: st.dyn.field, hint };
}

/** Applies the typed texts as locks on the rubber band (coordinate axes, a tool's own values). */
function applyLocks(s, mode) {
  const st = s.state;
  const val = (i) =>
    st.dyn.typed[i] && Number.isFinite(parseNumber(st.dyn.values[i])) ? parseNumber(st.dyn.values[i]) : null;
  if (mode === toolMode(s)) s.tool().dynamicLocks?.(s, s.toolState(), [val(0), val(1)]);
  else if (mode === "coordinates" && !s.mapCoordinates()) st.lineCoordinates = { x: val(0), y: val(1) };
}

/** Sets a field's text (as typed into the DOM field); an empty text unlocks it. */
export function setDynamicField(s, index, text) {
  const mode = dynamicMode(s);
  if (!mode) return;
  const st = s.state;
  st.dyn.values[index] = String(text ?? "");
  st.dyn.typed[index] = st.dyn.values[index].trim() !== "";
  st.dyn.field = index;
  applyLocks(s, mode);
  s.refreshPointer();
}

/** True when the panel holds a typed value that Enter should use. */
export function dynamicHasInput(s) {
  return Boolean(dynamicMode(s)) && s.state.dyn.typed.some(Boolean);
}

/**
 * Enter on the panel: fixes the point (coordinates, polar, length), creates the rectangle from its
 * sides, or hands the offset distance to the offset tool. Throws the panel's messages.
 */
export function acceptDynamic(s) {
  const mode = dynamicMode(s);
  const st = s.state;
  if (!mode) return false;
  const text = (i) => (st.dyn.typed[i] ? st.dyn.values[i] : null);
  if (mode === toolMode(s)) {
    const accept = s.tool().acceptDynamic;
    if (!accept) return false;
    const done = Boolean(accept(s, s.toolState(), [text(0), text(1)]));
    clearDynamic(st);
    return done;
  }
  const point = dynamicPoint(s, mode, text);
  clearDynamic(st);
  s.acceptPoint(point, "dynamic");
  return true;
}

function dynamicPoint(s, mode, text) {
  const st = s.state;
  const anchor = s.anchor();
  const cursor = st.cursor;
  const ppu = s.pixelsPerUnit();
  if (mode === "coordinates") {
    const live = liveValues(s, mode);
    const a = parseNumber(text(0) ?? live[0]);
    const b = parseNumber(text(1) ?? live[1]);
    const map = s.mapCoordinates();
    if (map) {
      const p = Number.isFinite(a) && Number.isFinite(b) ? map.toModel(a, b) : null;
      if (!p || !Number.isFinite(p.x) || !Number.isFinite(p.y)) throw new Error("Ingresa Este y Norte UTM válidos");
      return requireInputRange(roundPoint(p, ppu), s.units());
    }
    if (!Number.isFinite(a) || !Number.isFinite(b)) throw new Error("Ingresa X e Y válidos");
    const base = st.lineCoordinateMode === "relative" ? anchor || pt(0, 0) : pt(0, 0);
    return requireInputRange(roundPoint(pt(base.x + a, base.y + b), ppu), s.units());
  }
  // Polar before the first point (from the origin) and length/angle after it.
  const from = anchor || pt(0, 0);
  const liveAngle = cursor && anchor ? (Math.atan2(cursor.y - anchor.y, cursor.x - anchor.x) * 180) / Math.PI : 0;
  const length = parseNumber(text(0) ?? (cursor && anchor ? String(dist(anchor, cursor)) : ""));
  const angle = text(1) === null ? liveAngle : parseNumber(text(1));
  if (!Number.isFinite(length) || !Number.isFinite(angle)) throw new Error("Ingresa longitud y ángulo válidos");
  if (length < 0) throw new Error("La longitud no puede ser negativa");
  const rad = (angle * Math.PI) / 180;
  return requireInputRange(
    roundPoint(pt(from.x + length * Math.cos(rad), from.y + length * Math.sin(rad)), ppu),
    s.units(),
  );
}
