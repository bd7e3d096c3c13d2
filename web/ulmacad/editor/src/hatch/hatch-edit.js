// Field edits of the hatch editor on one hatch record: pure, the record is never changed in place.
// An older `hatch` rectangle first becomes a polygon of its four corners. Changing what the
// generated pattern depends on (spacing, angle, origin, pattern) drops imported exact pattern
// lines, so the edit shows instead of being hidden behind the imported definition.
import { cloneRecord, isPoint } from "../core/entity-records.js";
import { rectCorners } from "../core/entity-geometry.js";
import { isHexColor } from "../core/layer-state.js";

/** True for a hatch the editor edits: a `hatch` rectangle or a filled or patterned polygon. */
export function isEditableHatch(e) {
  return !!e && (e.type === "hatch" || (e.type === "polygon" && !!(e.solidFill || e.hatchPattern)));
}

function asPolygon(e) {
  const out = cloneRecord(e);
  if (e.type !== "hatch") return out;
  if (!(Array.isArray(out.hatchLoops) && out.hatchLoops.length) && isPoint(e.a) && isPoint(e.b)) {
    out.pts = rectCorners(e.a, e.b);
    out.hatchLoops = [rectCorners(e.a, e.b)];
  } else if (!Array.isArray(out.pts)) out.pts = out.hatchLoops[0].map((p) => ({ ...p }));
  out.type = "polygon";
  delete out.a;
  delete out.b;
  return out;
}

/**
 * The hatch with one editor field changed. Fields: pattern, paso, angle, transparency (0..100),
 * color, originX, originY. Throws a Spanish message for a value out of range.
 */
export function applyHatchField(e, field, value) {
  const out = asPolygon(e);
  const number = Number(value);
  switch (field) {
    case "pattern": {
      const name = String(value).toUpperCase();
      out.hatchPattern = name;
      out.solidFill = name === "SOLID";
      delete out.hatchPatternLines;
      delete out.hatchGradientColors;
      delete out.hatchGradientAngle;
      break;
    }
    case "paso":
      if (!Number.isFinite(number) || number < 0.001) throw new Error("Paso no válido");
      out.hatchSpacingWorld = number / 50;
      delete out.hatchPatternLines;
      break;
    case "angle":
      if (!Number.isFinite(number)) throw new Error("Ángulo no válido");
      out.hatchAngle = number;
      delete out.hatchPatternLines;
      break;
    case "transparency":
      if (!Number.isFinite(number) || number < 0 || number > 100) throw new Error("Transparencia entre 0 y 100");
      out.hatchOpacity = 1 - number / 100;
      out.cadOpacity = 1;
      break;
    case "color":
      if (!isHexColor(String(value))) throw new Error("Color no válido");
      out.color = String(value).toLowerCase();
      delete out.colorDark;
      delete out.hatchGradientColors;
      delete out.hatchGradientAngle;
      break;
    case "originX":
    case "originY": {
      if (!Number.isFinite(number)) throw new Error("Origen no válido");
      const o = isPoint(out.hatchOrigin) ? { ...out.hatchOrigin } : { x: 0, y: 0 };
      o[field === "originX" ? "x" : "y"] = number;
      out.hatchOrigin = o;
      delete out.hatchPatternLines;
      break;
    }
    default:
      throw new Error(`Campo desconocido: ${field}`);
  }
  return out;
}

/** The editor's field values of a hatch record. */
export function hatchFields(e) {
  const solid = e.solidFill === true || String(e.hatchPattern || "").toUpperCase() === "SOLID";
  const spacing = Number.isFinite(e.hatchSpacingWorld) ? e.hatchSpacingWorld : 0.2;
  const opacity =
    (Number.isFinite(e.hatchOpacity) ? e.hatchOpacity : 1) * (Number.isFinite(e.cadOpacity) ? e.cadOpacity : 1);
  return {
    pattern: solid ? "SOLID" : String(e.hatchPattern || "ANSI31").toUpperCase(),
    paso: spacing * 50,
    angle: Number.isFinite(e.hatchAngle) ? e.hatchAngle : 45,
    transparency: Math.round((1 - opacity) * 100),
    color: isHexColor(e.color || "") ? e.color : "#7a7a7a",
    originX: isPoint(e.hatchOrigin) ? e.hatchOrigin.x : 0,
    originY: isPoint(e.hatchOrigin) ? e.hatchOrigin.y : 0,
  };
}
