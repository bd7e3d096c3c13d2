// The utility commands' pure halves: areas, draw order, the rectangular array, circle
// annotations, the centre line between parallel lines, the smart purge and match properties.
import { cloneRecord, isPoint } from "../core/entity-records.js";

// ---- area --------------------------------------------------------------------------------------

/** Area of a closed entity, or null for kinds that are not counted. Polygons count `pts` only. */
export function entityArea(e) {
  if ((e.type === "rect" || e.type === "hatch") && isPoint(e.a) && isPoint(e.b))
    return Math.abs((e.b.x - e.a.x) * (e.b.y - e.a.y));
  if (e.type === "circle" && isPoint(e.a) && isPoint(e.b)) {
    const r = Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y);
    return Math.PI * r * r;
  }
  if (e.type === "ellipse" && isPoint(e.a) && isPoint(e.b))
    return Math.PI * Math.abs(e.b.x - e.a.x) * Math.abs(e.b.y - e.a.y);
  if (e.type === "polygon" && Array.isArray(e.pts) && e.pts.length >= 3 && e.pts.every(isPoint)) {
    let s = 0;
    for (let i = 0, j = e.pts.length - 1; i < e.pts.length; j = i++)
      s += (e.pts[j].x + e.pts[i].x) * (e.pts[j].y - e.pts[i].y);
    return Math.abs(s / 2);
  }
  return null;
}

/** The AREA status of a list of entities, or throws its refusal. */
export function areaReport(entities, units) {
  let sum = 0;
  let counted = 0;
  for (const e of entities) {
    const a = entityArea(e);
    if (a == null) continue;
    sum += a;
    counted++;
  }
  if (!counted) throw new Error("Área: selecciona un rectángulo, polígono, círculo o elipse");
  const rest = entities.length - counted;
  return `Área total: ${sum.toFixed(3)} ${units}² · ${counted} objeto(s)${rest ? ` · ${rest} no compatibles` : ""}`;
}

// ---- draw order --------------------------------------------------------------------------------

/**
 * The new draw order of a space (indices in draw order) with the chosen ones moved: "front",
 * "back", "forward" (one step up past an unchosen neighbour) or "backward". Null when unchanged.
 */
export function reorder(order, chosen, mode) {
  const list = [...order];
  if (mode === "front" || mode === "back") {
    const picked = list.filter((i) => chosen.has(i));
    const rest = list.filter((i) => !chosen.has(i));
    const out = mode === "front" ? [...rest, ...picked] : [...picked, ...rest];
    return out.every((i, k) => i === order[k]) ? null : out;
  }
  let changed = false;
  if (mode === "forward") {
    for (let k = list.length - 2; k >= 0; k--) {
      if (chosen.has(list[k]) && !chosen.has(list[k + 1])) {
        [list[k], list[k + 1]] = [list[k + 1], list[k]];
        changed = true;
      }
    }
  } else if (mode === "backward") {
    for (let k = 1; k < list.length; k++) {
      if (chosen.has(list[k]) && !chosen.has(list[k - 1])) {
        [list[k], list[k - 1]] = [list[k - 1], list[k]];
        changed = true;
      }
    }
  } else throw new Error("DRAWORDER FRENTE | FONDO | ADELANTE | ATRAS");
  return changed ? list : null;
}

// ---- rectangular array -------------------------------------------------------------------------

/** Deep copies of the targets for every row r and column c except (0, 0), fresh group ids per copy. */
export function arrayCopies(targets, { rows, cols, dx, dy }, newGroupId) {
  if (!Number.isInteger(rows) || !Number.isInteger(cols) || rows < 1 || cols < 1 || rows > 50 || cols > 50)
    throw new Error("Usa entre 1 y 50 filas y columnas.");
  if (rows * cols === 1 || (rows * cols - 1) * targets.length > 1000)
    throw new Error("Crea al menos una copia y un máximo de 1000 objetos nuevos.");
  if (!Number.isFinite(dx) || !Number.isFinite(dy) || (cols > 1 && dx === 0) || (rows > 1 && dy === 0))
    throw new Error("Indica separaciones válidas distintas de cero para las filas o columnas repetidas.");
  const out = [];
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < cols; c++) {
      if (r === 0 && c === 0) continue;
      const fresh = new Map();
      for (const e of targets) {
        const copy = shift(cloneRecord(e), c * dx, r * dy);
        if (typeof e.groupId === "string" && e.groupId !== "") {
          if (!fresh.has(e.groupId)) fresh.set(e.groupId, newGroupId());
          copy.groupId = fresh.get(e.groupId);
        }
        out.push(copy);
      }
    }
  }
  return out;
}

function shift(e, dx, dy) {
  const move = (p) => (isPoint(p) ? { ...p, x: p.x + dx, y: p.y + dy } : p);
  for (const key of ["a", "b", "textAlignmentPoint", "hatchOrigin"]) if (e[key]) e[key] = move(e[key]);
  if (Array.isArray(e.pts)) e.pts = e.pts.map(move);
  if (Array.isArray(e.hatchLoops)) e.hatchLoops = e.hatchLoops.map((l) => (Array.isArray(l) ? l.map(move) : l));
  return e;
}

// ---- circle annotations ------------------------------------------------------------------------

/**
 * The annotation of one circle as a group: a centre mark, or a radius or diameter line and text.
 * @param {"center"|"radius"|"diameter"} kind
 */
export function circleAnnotation(circle, kind, style, units, groupId) {
  const c = circle.a;
  const r = Math.hypot(circle.b.x - c.x, circle.b.y - c.y);
  const base = { ...style, linetype: "CONTINUOUS", groupId };
  if (kind === "center") {
    const h = 0.2 * r;
    return [
      { type: "line", a: { x: c.x - h, y: c.y }, b: { x: c.x + h, y: c.y }, ...base },
      { type: "line", a: { x: c.x, y: c.y - h }, b: { x: c.x, y: c.y + h }, ...base },
    ];
  }
  const ux = (circle.b.x - c.x) / r;
  const uy = (circle.b.y - c.y) / r;
  const end = { x: c.x + ux * r, y: c.y + uy * r };
  const start = kind === "radius" ? { x: c.x, y: c.y } : { x: c.x - ux * r, y: c.y - uy * r };
  const text = kind === "radius" ? `R${r.toFixed(2)} ${units}` : `Ø${(2 * r).toFixed(2)} ${units}`;
  return [
    { type: "line", a: start, b: end, ...base },
    { type: "text", a: { ...end }, text, textHeightWorld: Math.max(0.1 * r, 0.001), ...base },
  ];
}

// ---- centre line -------------------------------------------------------------------------------

/** The centre line between two parallel lines over their common extent, or throws. */
export function centerLine(l1, l2) {
  const len1 = Math.hypot(l1.b.x - l1.a.x, l1.b.y - l1.a.y);
  const len2 = Math.hypot(l2.b.x - l2.a.x, l2.b.y - l2.a.y);
  if (!(len1 > 1e-9) || !(len2 > 1e-9)) throw new Error("Las líneas deben tener longitud");
  const u = { x: (l1.b.x - l1.a.x) / len1, y: (l1.b.y - l1.a.y) / len1 };
  const v = { x: (l2.b.x - l2.a.x) / len2, y: (l2.b.y - l2.a.y) / len2 };
  if (Math.abs(u.x * v.y - u.y * v.x) > 1e-6)
    throw new Error("Las líneas deben ser paralelas. No se modificó el dibujo.");
  const along = (p) => (p.x - l1.a.x) * u.x + (p.y - l1.a.y) * u.y;
  const lo = Math.max(Math.min(along(l1.a), along(l1.b)), Math.min(along(l2.a), along(l2.b)));
  const hi = Math.min(Math.max(along(l1.a), along(l1.b)), Math.max(along(l2.a), along(l2.b)));
  if (hi - lo < 1e-9) throw new Error("Las líneas no tienen un tramo coincidente.");
  // half the offset of the second line from the first, across the direction
  const n = { x: -u.y, y: u.x };
  const off = ((l2.a.x - l1.a.x) * n.x + (l2.a.y - l1.a.y) * n.y) / 2;
  const at = (t) => ({ x: l1.a.x + u.x * t + n.x * off, y: l1.a.y + u.y * t + n.y * off });
  return { a: at(lo), b: at(hi) };
}

// ---- smart purge -------------------------------------------------------------------------------

const PURGED_KINDS = new Set(["line", "circle", "rect", "poly"]);

function sortedKeys(value) {
  if (Array.isArray(value)) return value.map(sortedKeys);
  if (value && typeof value === "object") {
    const out = {};
    for (const key of Object.keys(value).sort()) out[key] = sortedKeys(value[key]);
    return out;
  }
  return value;
}

function canonical(e) {
  const rec = sortedKeys(e);
  if (e.type === "line" && isPoint(e.a) && isPoint(e.b)) {
    // a line drawn the other way round is the same line
    const swap = e.a.x > e.b.x || (e.a.x === e.b.x && e.a.y > e.b.y);
    if (swap) [rec.a, rec.b] = [rec.b, rec.a];
  }
  return JSON.stringify(rec);
}

/**
 * Zero-length lines and exact duplicates among the usable entities (visible, unlocked, model
 * space, without a group): the first in list order stays.
 */
export function purgeScan(objects, usable) {
  const zero = [];
  const duplicates = [];
  const seen = new Set();
  objects.forEach((e, i) => {
    if (!usable(e, i) || (typeof e.groupId === "string" && e.groupId !== "")) return;
    if (e.type === "line" && isPoint(e.a) && isPoint(e.b) && Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y) < 1e-9) {
      zero.push(i);
      return;
    }
    if (!PURGED_KINDS.has(e.type)) return;
    const key = canonical(e);
    if (seen.has(key)) duplicates.push(i);
    else seen.add(key);
  });
  return { duplicates, zero };
}

// ---- match properties --------------------------------------------------------------------------

const ALWAYS = [
  "layer",
  "color",
  "trueColor",
  "colorIndex",
  "lineweight",
  "linetype",
  "linetypeScale",
  "cadOpacity",
  "plotStyle",
  "lineWidth",
  "transparency",
];
const BY_KIND = {
  text: [
    "textHeightWorld",
    "textHeight",
    "textFontFamily",
    "textFontFile",
    "textFontBold",
    "textFontItalic",
    "textWidthFactor",
    "textObliqueAngle",
    "textRotation",
    "textStyle",
    "mtextLineSpacingFactor",
  ],
  polygon: [
    "solidFill",
    "hatchPattern",
    "hatchAngle",
    "hatchSpacingWorld",
    "hatchOpacity",
    "hatchPatternLines",
    "hatchGradientColors",
    "hatchGradientAngle",
  ],
  hatch: ["hatchPattern", "hatchAngle", "hatchSpacing", "hatchOpacity", "hatchPatternLines", "hatchSpacingWorld"],
  dim: ["dimStyle", "dimTextHeight", "dimArrowSize", "dimColor", "dimLineweight"],
  dimaligned: ["dimStyle", "dimTextHeight", "dimArrowSize", "dimColor", "dimLineweight"],
};

/** The destination with the source's style keys; null when nothing would change. */
export function matchProperties(source, dest) {
  const keys = [...ALWAYS, ...(source.type === dest.type ? BY_KIND[source.type] || [] : [])];
  const out = cloneRecord(dest);
  let changed = false;
  for (const key of keys) {
    if (key in source) {
      if (JSON.stringify(source[key]) !== JSON.stringify(dest[key])) {
        out[key] = cloneRecord(source[key]);
        changed = true;
      }
    } else if (key in dest) {
      delete out[key];
      changed = true;
    }
  }
  return changed ? out : null;
}
