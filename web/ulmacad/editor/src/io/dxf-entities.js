// One converter per DXF entity type → editor entity records (drawing units, y up). A converter
// gets the record's first values by code (`f`), the record itself for repeated codes, and the
// conversion context (style, notes, output); it never invents geometry: what it cannot convert it
// counts as a loss.
import { cleanMText, cleanTextCodes, hasMTextFormatting, styleFields } from "./dxf-text.js";
import { DEG, P, TAU, boxOf, bulgePoints, ccwSweep, sampleEllipse, signedArea2, cleanLoop } from "./dxf-geometry.js";
import { aciColor, trueColorHex } from "./dxf-colors.js";
import { distinctPoints, loopsFromOutlines, pairsOf, readHatchPaths, strayLoop } from "./dxf-hatch.js";
import { int, num } from "./dxf-tokens.js";

const pointAt = (f, cx, cy) => P(num(f.get(cx)), num(f.get(cy)));

/** Vertices with bulges of an LWPOLYLINE, in file order. */
function lwVertices(tokens, rec) {
  const { codes, nums } = tokens;
  const out = [];
  for (let i = rec.start; i < rec.end; i++) {
    const c = codes[i];
    if (c === 10) out.push({ x: num(nums[i]), y: 0, bulge: 0 });
    else if (c === 20 && out.length) out[out.length - 1].y = num(nums[i]);
    else if (c === 42 && out.length) out[out.length - 1].bulge = num(nums[i]);
  }
  return out;
}

function polyFromVertices(verts, closed, elevation) {
  const pts = bulgePoints(verts, closed);
  const e = closed && pts.length >= 3 ? { type: "polygon", pts } : { type: "poly", pts };
  if (elevation !== undefined && Number.isFinite(elevation)) e.elevation = elevation;
  return e;
}

function fitOrControl(tokens, rec, fitCode, ctlCode) {
  const { codes, nums } = tokens;
  const fit = [];
  const ctl = [];
  for (let i = rec.start; i < rec.end; i++) {
    const c = codes[i];
    if ((c === fitCode || c === ctlCode) && i + 1 < rec.end && codes[i + 1] === c + 10) {
      (c === fitCode ? fit : ctl).push(P(num(nums[i]), num(nums[i + 1])));
    }
  }
  return fit.length >= 2 ? fit : ctl;
}

/** The text fields of a style, worked out once per style name and read (copied) per text. */
function cachedStyleFields(ctx, style, name) {
  const cache = ctx.styleFieldCache;
  let fields = cache.get(name);
  if (!fields) cache.set(name, (fields = styleFields(style, name)));
  return fields;
}

/** Text fields shared by TEXT, ATTRIB, ATTDEF and MTEXT. */
function textEntity(type, f, rec, ctx) {
  const styleName = f.get(7) || "STANDARD";
  const style = ctx.styles.get(styleName.toUpperCase()) || null;
  let text;
  let raw = null;
  if (type === "MTEXT") {
    const tokens = ctx.tokens;
    const codes = tokens.codes;
    const parts = [];
    for (let i = rec.start; i < rec.end; i++) if (codes[i] === 3 || codes[i] === 1) parts.push(tokens.str(i));
    raw = parts.join("");
    text = cleanMText(raw);
  } else text = cleanTextCodes(f.get(1) !== undefined ? f.get(1) : "");
  let height = num(f.get(40));
  if (!(height > 1e-9))
    height =
      style && style.fixedHeight > 1e-9 ? style.fixedHeight : style && style.lastHeight > 1e-9 ? style.lastHeight : 0.4;
  let rotation = 0;
  if (f.get(50) !== undefined) rotation = num(f.get(50));
  else if (type === "MTEXT" && (f.get(11) !== undefined || f.get(21) !== undefined)) {
    rotation = Math.atan2(num(f.get(21)), num(f.get(11), 1)) / DEG;
  }
  const e = {
    type: "text",
    a: pointAt(f, 10, 20),
    text,
    textHeightWorld: height,
    textRotation: rotation,
    ...cachedStyleFields(ctx, style, styleName),
  };
  if (type === "MTEXT") {
    e.isMText = true;
    e.mtextRaw = raw;
    e.mtextPlain = text;
    e.textWidthFactor = style ? style.widthFactor : 1;
    e.textObliqueAngle = style ? style.oblique : 0;
    e.textGenerationFlags = style ? style.flags : 0;
    const w = num(f.get(41));
    if (w > 0) e.mtextWidthWorld = w;
    e.mtextAttachment = Math.min(9, Math.max(1, Math.round(num(f.get(71), 1))));
    e.mtextLineSpacingFactor = num(f.get(44), 1) || 1;
    if (f.get(73) !== undefined) e.mtextLineSpacingStyle = int(f.get(73));
    if (hasMTextFormatting(raw)) ctx.note("MTEXT con formato visual aproximado");
  } else {
    const wf = num(f.get(41), style ? style.widthFactor : 1);
    e.textWidthFactor = wf > 0 ? wf : 1;
    e.textObliqueAngle = num(f.get(51), style ? style.oblique : 0);
    e.textGenerationFlags = int(f.get(71), style ? style.flags : 0);
    e.textHorizontalAlignment = int(f.get(72));
    e.textVerticalAlignment = int(type === "TEXT" ? f.get(73) : f.get(74));
    if (f.get(11) !== undefined && f.get(21) !== undefined) {
      e.textAlignmentPoint = pointAt(f, 11, 21);
      e.textFitWidthWorld = Math.hypot(e.textAlignmentPoint.x - e.a.x, e.textAlignmentPoint.y - e.a.y);
    }
  }
  if (type === "ATTDEF") {
    e.cadAttributeTemplate = true;
    e.cadAttributeConstant = (int(f.get(70)) & 2) !== 0;
    e.cadAttributeTag = f.get(2) || "";
  } else if (type === "ATTRIB") e.cadAttributeTag = f.get(2) || "";
  return e;
}

function ellipseEntity(f, ctx) {
  const c = pointAt(f, 10, 20);
  const vx = num(f.get(11));
  const vy = num(f.get(21));
  const ratio = num(f.get(40), 1);
  const t0 = num(f.get(41), 0);
  const t1 = num(f.get(42), TAU);
  const major = Math.hypot(vx, vy);
  if (!(major > 1e-12) || !(ratio > 0) || !Number.isFinite(t0) || !Number.isFinite(t1)) {
    ctx.warn("elipses no válidas omitidas");
    return null;
  }
  const full = Math.abs(Math.abs(t1 - t0) - TAU) <= 1e-6;
  const axisParallel = Math.abs(vx) <= 1e-12 * major || Math.abs(vy) <= 1e-12 * major;
  if (full && axisParallel && ratio <= 1) {
    const sx = Math.abs(vx) + Math.abs(vy) * ratio;
    const sy = Math.abs(vy) + Math.abs(vx) * ratio;
    return { type: "ellipse", a: c, b: P(c.x + sx, c.y + sy) };
  }
  let sweep = t1 - t0;
  if (sweep <= 0) sweep += TAU;
  return { type: "poly", pts: sampleEllipse(c, P(vx, vy), ratio, t0, t0 + sweep, 64) };
}

function solidEntity(type, f, ctx) {
  const order = type === "3DFACE" ? [0, 1, 2, 3] : [0, 1, 3, 2];
  let corners = order.map((k) => ({ x: num(f.get(10 + k)), y: num(f.get(20 + k)), z: num(f.get(30 + k)) }));
  while (corners.length > 3) {
    const a = corners[corners.length - 1];
    const b = corners[corners.length - 2];
    if (Math.abs(a.x - b.x) <= 1e-9 && Math.abs(a.y - b.y) <= 1e-9 && Math.abs(a.z - b.z) <= 1e-9) corners.pop();
    else break;
  }
  if (corners.length < 3) {
    ctx.warn(`${type} no compatible omitido`);
    return null;
  }
  if (type !== "3DFACE") corners = corners.map((p) => (p.z ? p : P(p.x, p.y)));
  const e = {
    type: "polygon",
    pts: corners,
    solidFill: true,
    hatchPattern: "SOLID",
    importedHatch: true,
    hatchOpacity: 1,
    cadSourceEntity: type,
  };
  if (type === "3DFACE") {
    e.civilTin = true;
    ctx.note("3DFACE conservada como geometría triangular 3D");
  }
  return e;
}

function mleaderEntity(f, rec, ctx) {
  const tokens = ctx.tokens;
  const codes = tokens.codes;
  const parts = [];
  for (let i = rec.start; i < rec.end; i++) if (codes[i] === 304) parts.push(tokens.str(i));
  const text = cleanMText(parts.join(""));
  const pos = f.get(12) !== undefined && f.get(22) !== undefined ? pointAt(f, 12, 22) : pointAt(f, 10, 20);
  if (!text.trim() || !Number.isFinite(pos.x) || !Number.isFinite(pos.y)) {
    ctx.warn("MULTILEADER sin contenido MText utilizable");
    return null;
  }
  const h44 = num(f.get(44));
  const h41 = num(f.get(41));
  const height = h44 > 1e-8 ? h44 : h41 > 1e-8 ? h41 : 0.25;
  ctx.note("Texto de MULTILEADER recuperado; geometría de flecha no asociativa");
  const e = {
    type: "text",
    a: pos,
    text,
    textHeightWorld: height,
    textRotation: 0,
    textWidthFactor: 1,
    isMText: true,
    cadSourceEntity: "MLEADER",
  };
  const w = num(f.get(43));
  if (w > 0) e.mtextWidthWorld = w;
  e.mtextAttachment = Math.min(9, Math.max(1, Math.round(num(f.get(171), 1))));
  return e;
}

/** Outline of an entity record for hatch association: {pts, closed} or null. */
export function outlineOf(type, f, tokens, rec) {
  switch (type) {
    case "LWPOLYLINE":
      return {
        pts: bulgePoints(lwVertices(tokens, rec), (int(f.get(70)) & 1) !== 0),
        closed: (int(f.get(70)) & 1) !== 0,
      };
    case "LINE":
      return { pts: [pointAt(f, 10, 20), pointAt(f, 11, 21)], closed: false };
    case "CIRCLE": {
      const c = pointAt(f, 10, 20);
      const r = num(f.get(40));
      const pts = [];
      for (let k = 0; k < 96; k++) pts.push(P(c.x + r * Math.cos((TAU * k) / 96), c.y + r * Math.sin((TAU * k) / 96)));
      return { pts, closed: true };
    }
    case "ARC": {
      const c = pointAt(f, 10, 20);
      const r = num(f.get(40));
      const a0 = num(f.get(50)) * DEG;
      const sweep = ccwSweep(a0, num(f.get(51)) * DEG);
      const n = Math.max(8, Math.ceil(sweep / (5 * DEG)));
      const pts = [];
      for (let k = 0; k <= n; k++)
        pts.push(P(c.x + r * Math.cos(a0 + (sweep * k) / n), c.y + r * Math.sin(a0 + (sweep * k) / n)));
      return { pts, closed: false };
    }
    case "ELLIPSE": {
      const t0 = num(f.get(41), 0);
      let t1 = num(f.get(42), TAU);
      if (t1 <= t0) t1 += TAU;
      const full = Math.abs(t1 - t0 - TAU) <= 1e-6;
      const pts = sampleEllipse(pointAt(f, 10, 20), pointAt(f, 11, 21), num(f.get(40), 1), t0, t1, 64);
      if (full) pts.pop();
      return { pts, closed: full };
    }
    default:
      return null;
  }
}

function hatchEntity(f, rec, ctx) {
  const pairs = pairsOf(ctx.tokens, rec);
  const h = readHatchPaths(pairs, (t) => ctx.note(t));
  const solid = int(f.get(70)) === 1;
  const pattern = solid ? "SOLID" : f.get(2) || "ANSI31";
  let loops = h.loops;
  let degenerate = null;
  if (!loops.length) {
    const stray = strayLoop(h.stray);
    if (stray) {
      loops = [stray];
      ctx.note("HATCH con borde reconstruido desde vértices DXF");
    } else if (solid) {
      const d = distinctPoints(h.stray);
      if (d.length === 2) degenerate = d;
    }
  }
  const refTypes = [];
  if (!loops.length && h.handles.length) {
    const outlines = [];
    for (const handle of h.handles) {
      const target = ctx.handleIndex().get(handle);
      if (!target) continue;
      refTypes.push(target.type);
      const o = outlineOf(target.type, ctx.fields(target), ctx.tokens, target);
      if (o) outlines.push(o);
    }
    loops = loopsFromOutlines(outlines);
    if (loops.length) ctx.note("HATCH recuperado desde contornos asociativos del plano");
  }
  if (!loops.length) {
    if (degenerate) {
      ctx.note("HATCH sólido degenerado recuperado como segmento lineal");
      return {
        type: "line",
        a: degenerate[0],
        b: degenerate[1],
        cadSourceEntity: "HATCH",
        cadHatchRecovery: "degenerate-solid",
      };
    }
    ctx.warn("HATCH sin contorno compatible omitido");
    const codesPresent = [...new Set(pairs.codes)].sort((a, b) => a - b).join(",");
    ctx.diag(
      `HATCH capa=${f.get(8) || "0"} handle=${f.get(5) || "?"} patrón=${pattern} rutas=${h.pathCount} vértices=${h.stray.length} referencias=${h.handles.length} tipos=${refTypes.length ? refTypes.join("/") : "ninguna"} códigos=${codesPresent}`,
    );
    return null;
  }
  const first = loops[0];
  const box = boxOf(first);
  const opacity = ctx.opacity;
  const fill = {
    hatchPattern: pattern,
    hatchOpacity: solid ? 1 : opacity,
    hatchAngle: f.get(52) !== undefined ? num(f.get(52)) : 45,
    importedHatch: true,
  };
  const spacing = h.spacing;
  fill.hatchSpacingWorld = spacing > 0 ? spacing : Math.max((box.maxX - box.minX + box.maxY - box.minY) / 50, 0.01);
  if (!solid) {
    if (h.patternLines.length) fill.hatchPatternLines = h.patternLines;
    else ctx.note("HATCH con trama visual aproximada");
  }
  if (h.gradient) {
    fill.hatchGradientColors = h.gradientColors.length >= 2 ? h.gradientColors.slice(0, 2).map(trueColorHex) : null;
    if (h.gradientAngle !== null) fill.hatchGradientAngle = h.gradientAngle;
  }
  if (solid && loops.length === 1 && first.length === 4 && isBoxCorners(first, box)) {
    return { type: "hatch", a: P(box.minX, box.minY), b: P(box.maxX, box.maxY), solidFill: true, ...fill };
  }
  return { type: "polygon", pts: first, hatchLoops: loops, solidFill: solid, ...fill };
}

function isBoxCorners(pts, box) {
  const corners = [P(box.minX, box.minY), P(box.maxX, box.minY), P(box.maxX, box.maxY), P(box.minX, box.maxY)];
  return corners.every((c) => pts.some((p) => Math.abs(p.x - c.x) <= 1e-9 && Math.abs(p.y - c.y) <= 1e-9));
}

/**
 * Converts one plain entity (not INSERT, DIMENSION, POLYLINE or VIEWPORT). Returns the record
 * without style, or null (a loss already counted), or undefined for an unknown type.
 */
export function convertPlain(type, f, rec, ctx) {
  switch (type) {
    case "POINT": {
      if (String(f.get(8) || "").toUpperCase() === "DEFPOINTS") return null;
      const e = { type: "point", a: pointAt(f, 10, 20) };
      if (f.get(30) !== undefined) e.z = num(f.get(30));
      return e;
    }
    case "LINE":
      return { type: "line", a: pointAt(f, 10, 20), b: pointAt(f, 11, 21) };
    case "CIRCLE": {
      const c = pointAt(f, 10, 20);
      const r = num(f.get(40));
      if (!(r > 0)) {
        ctx.warn("círculos no válidos omitidos");
        return null;
      }
      return { type: "circle", a: c, b: P(c.x + r, c.y) };
    }
    case "ARC": {
      const c = pointAt(f, 10, 20);
      const r = num(f.get(40));
      const a0 = num(f.get(50)) * DEG;
      let sweep = (num(f.get(51)) * DEG - a0) % TAU;
      if (sweep < 0) sweep += TAU;
      if (!(r > 0) || sweep < 1e-12) {
        ctx.warn("arcos no válidos omitidos");
        return null;
      }
      const at = (a) => P(c.x + r * Math.cos(a), c.y + r * Math.sin(a));
      return { type: "arc", pts: [at(a0), at(a0 + sweep / 2), at(a0 + sweep)] };
    }
    case "LWPOLYLINE": {
      const verts = lwVertices(ctx.tokens, rec);
      if (verts.length < 2) {
        ctx.warn("LWPOLYLINE sin vértices omitida");
        return null;
      }
      return polyFromVertices(verts, (int(f.get(70)) & 1) !== 0, f.get(38) !== undefined ? num(f.get(38)) : undefined);
    }
    case "ELLIPSE":
      return ellipseEntity(f, ctx);
    case "TEXT":
    case "MTEXT":
    case "ATTRIB":
    case "ATTDEF":
      if (type !== "TEXT" && type !== "MTEXT" && (int(f.get(70)) & 1) !== 0) return null;
      return textEntity(type, f, rec, ctx);
    case "MULTILEADER":
    case "MLEADER":
      return mleaderEntity(f, rec, ctx);
    case "SOLID":
    case "TRACE":
    case "3DFACE":
      return solidEntity(type, f, ctx);
    case "SPLINE": {
      const pts = fitOrControl(ctx.tokens, rec, 11, 10);
      if (pts.length < 2) {
        ctx.warn("SPLINE sin puntos omitida");
        return null;
      }
      return { type: "poly", pts };
    }
    case "LEADER": {
      const pts = fitOrControl(ctx.tokens, rec, -1, 10);
      if (pts.length < 2) {
        ctx.warn("LEADER sin vértices omitido");
        return null;
      }
      return { type: "poly", pts };
    }
    case "HATCH":
      return hatchEntity(f, rec, ctx);
    default:
      return undefined;
  }
}

export { polyFromVertices, aciColor, signedArea2, cleanLoop };
