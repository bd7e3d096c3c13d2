// Placing block contents: the affine map of one INSERT copy applied to converted entity records.
// Shapes the map would distort are converted (circles and arcs under unequal scales, ellipses and
// rectangles under rotation); texts keep their look.
import { DEG, P, TAU, sampleArc } from "./dxf-geometry.js";
import { arcThrough } from "../core/plane-geometry.js";

/** The map of one copy: p → ins + R(rot)·((p − base + offset)·s). */
export function insertMap(ins, base, sx, sy, rotDeg, offX = 0, offY = 0) {
  const r = rotDeg * DEG;
  const cos = Math.cos(r);
  const sin = Math.sin(r);
  const apply = (p) => {
    const x = (p.x - base.x + offX) * sx;
    const y = (p.y - base.y + offY) * sy;
    const q = P(ins.x + x * cos - y * sin, ins.y + x * sin + y * cos);
    if (p.z !== undefined) q.z = p.z;
    return q;
  };
  const rightAngle = Math.abs(sin) < 1e-12 || Math.abs(cos) < 1e-12;
  return {
    apply,
    sx,
    sy,
    rot: rotDeg,
    cos,
    sin,
    rightAngle,
    uniform: Math.abs(Math.abs(sx) - Math.abs(sy)) <= 1e-9 * Math.max(Math.abs(sx), Math.abs(sy)),
  };
}

const mapPts = (m, pts) => pts.map(m.apply);

function circleAsPoly(e, m) {
  const r = Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y);
  const pts = [];
  for (let k = 0; k <= 48; k++)
    pts.push(m.apply(P(e.a.x + r * Math.cos((TAU * k) / 48), e.a.y + r * Math.sin((TAU * k) / 48))));
  return { ...strip(e), type: "poly", pts };
}

function arcAsPoly(e, m) {
  const arc = arcThrough(e.pts[0], e.pts[1], e.pts[2]);
  if (!arc) return { ...strip(e), type: "poly", pts: mapPts(m, e.pts) };
  const steps = Math.max(1, Math.ceil(Math.abs(arc.sweep) / (7.5 * DEG)));
  return { ...strip(e), type: "poly", pts: mapPts(m, sampleArc(arc.cx, arc.cy, arc.r, arc.start, arc.sweep, steps)) };
}

/** The record without its geometry fields (a, b, pts), for a change of kind. */
function strip(e) {
  const rest = { ...e };
  delete rest.a;
  delete rest.b;
  delete rest.pts;
  return rest;
}

function rectCornersOf(e) {
  return [P(e.a.x, e.a.y), P(e.b.x, e.a.y), P(e.b.x, e.b.y), P(e.a.x, e.b.y)];
}

function transformText(e, m) {
  const t = (e.textRotation || 0) * DEG;
  const base = Math.hypot(Math.cos(t) * m.sx, Math.sin(t) * m.sy);
  const vert = Math.hypot(Math.sin(t) * m.sx, Math.cos(t) * m.sy);
  const out = { ...e, a: m.apply(e.a) };
  out.textRotation = Math.atan2(Math.sin(t) * m.sy, Math.cos(t) * m.sx) / DEG + m.rot;
  if (e.textHeightWorld !== undefined) out.textHeightWorld = e.textHeightWorld * vert;
  if (vert > 0) out.textWidthFactor = (e.textWidthFactor || 1) * (base / vert);
  if (e.mtextWidthWorld !== undefined) out.mtextWidthWorld = e.mtextWidthWorld * base;
  if (e.textFitWidthWorld !== undefined) out.textFitWidthWorld = e.textFitWidthWorld * base;
  if (e.textAlignmentPoint) out.textAlignmentPoint = m.apply(e.textAlignmentPoint);
  return out;
}

/** The entity placed by the map; `note` counts the approximations. */
export function transformEntity(e, m, note) {
  switch (e.type) {
    case "point":
    case "line":
    case "leader":
    case "dim":
    case "dimaligned": {
      const out = { ...e, a: m.apply(e.a) };
      if (e.b) out.b = m.apply(e.b);
      return out;
    }
    case "circle":
      if (!m.uniform) return circleAsPoly(e, m);
      return {
        ...e,
        a: m.apply(e.a),
        b: P(m.apply(e.a).x + Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y) * Math.abs(m.sx), m.apply(e.a).y),
      };
    case "arc":
      if (!m.uniform) return arcAsPoly(e, m);
      return { ...e, pts: mapPts(m, e.pts) };
    case "ellipse": {
      if (!m.rightAngle) {
        note("elipses rotadas aproximadas");
        const rx = Math.abs(e.b.x - e.a.x);
        const ry = Math.abs(e.b.y - e.a.y);
        const pts = [];
        for (let k = 0; k <= 64; k++)
          pts.push(m.apply(P(e.a.x + rx * Math.cos((TAU * k) / 64), e.a.y + ry * Math.sin((TAU * k) / 64))));
        return { ...strip(e), type: "poly", pts };
      }
      return { ...e, a: m.apply(e.a), b: m.apply(e.b) };
    }
    case "rect":
    case "hatch": {
      if (m.rightAngle) return { ...e, a: m.apply(e.a), b: m.apply(e.b) };
      const pts = mapPts(m, rectCornersOf(e));
      if (e.type === "hatch") note("HATCH rotado convertido a contorno");
      const out = { ...strip(e), type: "polygon", pts };
      if (e.type === "hatch") out.hatchLoops = [pts];
      return out;
    }
    case "poly":
    case "polygon": {
      const out = { ...e, pts: mapPts(m, e.pts) };
      if (Array.isArray(e.hatchLoops)) out.hatchLoops = e.hatchLoops.map((l) => (l === e.pts ? out.pts : mapPts(m, l)));
      return out;
    }
    case "text":
      return transformText(e, m);
    default:
      return { ...e };
  }
}
