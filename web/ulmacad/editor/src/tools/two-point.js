// Tools that take a start point and an end point: line, rectangle, circle, ellipse, polygon,
// both dimensions, measure and leader. Each keeps its start in its own state; the second point
// creates the entity and clears it, so the next entity needs a new start point.
import { acceptDynamic, dynamicHasInput } from "../commands/dynamic-input.js";
import { parseDirectDistance, parseNumber, parseRectangleSides } from "../commands/typed-input.js";
import { directDistanceTarget, pointTowardCursor } from "../commands/typed-target.js";
import { RESTING_TOOL, defineTool } from "../commands/tool-registry.js";
import { dist, pt } from "../core/plane-geometry.js";
import { roundPoint } from "../snap/rounding.js";
import {
  circleRecord,
  dimensionRecord,
  dimensionText,
  ellipseRecord,
  leaderRecord,
  lineRecord,
  measureText,
  polygonRecord,
  rectRecord,
  requireDistinct,
} from "./entity-builders.js";

const FIRST_POINT = "Punto inicial fijado · introduce el siguiente punto";

/**
 * Point at `distance` from `anchor` towards the rubber-band end. Null when there is no rubber
 * band; fails when the cursor sits on the anchor and gives no direction.
 */
export const pointAtDistance = pointTowardCursor;

/** Enter with a start point: the rubber-band end (rounded) becomes the second point. */
function confirmRubberBand(s) {
  const end = s.state.cursor;
  if (!end || dist(end, s.startPoint()) <= 1e-9) throw new Error("Indica el punto final o introduce longitud y ángulo");
  s.acceptPoint(roundPoint(end, s.pixelsPerUnit()), "typed");
  return true;
}

/**
 * Generic two-point tool. `build(s, st, a, b, preview)` returns the record to store (or null) and
 * may throw; `done(s, record)` is the status after storing it; `startStatus(s, source)` the status
 * after the first point. Other members are tool traits and handlers that replace the generic ones.
 */
function twoPointTool({ id, words, build, done, preview, label, startStatus = () => FIRST_POINT, ...rest }) {
  const tool = defineTool({
    id,
    words,
    twoPoint: true,
    initialState: () => ({ start: null }),
    hasPending: (st) => st.start != null,
    startPoint: (st) => st.start,
    point(s, st, p, source) {
      if (!st.start) {
        st.start = p;
        s.setStatus(startStatus(s, source));
        return;
      }
      const end = tool.complete ? tool.complete(s, st, p) : p;
      requireDistinct(st.start, end);
      const record = build(s, st, st.start, end);
      st.start = null;
      s.state.preview = null;
      if (record) s.commit(record, done(s, record), tool.layer);
    },
    preview(s, st, cursor) {
      if (!st.start || !cursor) return null;
      try {
        return preview ? preview(s, st, st.start, cursor) : build(s, st, st.start, cursor, true);
      } catch {
        return { type: "line", a: st.start, b: cursor };
      }
    },
    label(s, st, cursor) {
      if (!st.start || !cursor) return "";
      if (label) return label(s, st, st.start, cursor);
      const angle = (Math.atan2(cursor.y - st.start.y, cursor.x - st.start.x) * 180) / Math.PI;
      return `↔ ${dist(st.start, cursor).toFixed(3)}${s.units()}  ·  ${((angle + 360) % 360).toFixed(1)}°`;
    },
    enter: (s, st) => st.start != null && confirmRubberBand(s),
    enterLabel: (_s, st) => (st.start ? "Enter · Confirmar punto" : null),
    ...rest,
  });
  return tool;
}

/** Direct distance on the line and measure tools: the typed length along the rubber band. */
function claimDirectDistance(s, text, onPoint) {
  const target = directDistanceTarget(s, text);
  if (!target) return false;
  onPoint(target.point, target.distance);
  return true;
}

export const lineTool = twoPointTool({
  id: "line",
  words: ["L", "LINE"],
  coordinateEntry: true,
  parallelConstraint: true,
  directDistance: true,
  build: (_s, _st, a, b) => lineRecord(a, b),
  done: () => "Línea creada",
  startStatus(s, source) {
    if (source !== "dynamic") return FIRST_POINT;
    return s.mapCoordinates()
      ? "Primer punto UTM E/N fijado · indica el extremo"
      : "Primer punto X/Y fijado · indica el extremo";
  },
  claimText(s, st, text) {
    return claimDirectDistance(s, text, (p, distance) => {
      const record = lineRecord(st.start, p);
      st.start = null;
      s.state.preview = null;
      s.commit(record, `Línea de ${distance} ${s.units()} creada con ángulo del cursor`);
    });
  },
  // Enter after a start point ends the line command instead of drawing to the rubber band.
  enter(s, st) {
    if (!st.start) return false;
    s.setTool(RESTING_TOOL);
    s.setStatus("Línea terminada · Enter o espacio para repetir LÍNEA");
    return true;
  },
  enterLabel: (_s, st) => (st.start ? "Enter · Terminar línea" : null),
});

/** Second corner of the rectangle: typed sides win over the cursor, signed towards the cursor. */
export function rectangleCorner(st, start, cursor) {
  const { width, height } = st.sides;
  const side = (typed, dir, fromCursor) => (typed === null ? fromCursor : typed < 0 ? typed : typed * dir);
  return pt(
    start.x + side(width, st.directions.x, cursor ? cursor.x - start.x : NaN),
    start.y + side(height, st.directions.y, cursor ? cursor.y - start.y : NaN),
  );
}

const WIDTH_ONLY = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)$/;

/**
 * The sides a command line text gives the rectangle with its first corner: "ancho;alto" (a leading
 * @ allowed, a decimal comma accepted, "ancho;" still being typed) or a width alone (decimal point
 * only, so that "1,5" stays a point), the height then coming from the cursor. Texts as typed, null
 * where missing; null for any other text.
 */
function typedSides(text) {
  const clean = text.replace(/^@/, "");
  if (clean.includes(";")) {
    const parts = clean.split(";");
    if (parts.length !== 2 || !Number.isFinite(parseNumber(parts[0]))) return null;
    if (parts[1] !== "" && !Number.isFinite(parseNumber(parts[1]))) return null;
    return [parts[0], parts[1] || null];
  }
  return WIDTH_ONLY.test(clean) ? [clean, null] : null;
}

/** Creates the rectangle from typed sides at the first corner (signs as in `rectangleCorner`). */
function createRectangleFromSides(s, st, width, height) {
  st.sides = { width, height };
  const corner = roundPoint(rectangleCorner(st, st.start, null), s.pixelsPerUnit());
  rectTool.point(s, st, corner, "typed");
}

const NO_SIDES = () => ({ width: null, height: null });

export const rectTool = twoPointTool({
  id: "rect",
  words: ["REC", "RECT", "RECTANG", "RECTANGLE"],
  // typed sides, and the side of the first corner towards which the cursor lies
  initialState: () => ({ start: null, sides: NO_SIDES(), directions: { x: 1, y: 1 } }),
  build: (_s, _st, a, b) => rectRecord(a, b),
  done: () => "Rectángulo creado",
  complete(s, st, p) {
    const { width, height } = st.sides;
    if (width === null && height === null) return p;
    const corner = roundPoint(rectangleCorner(st, st.start, p), s.pixelsPerUnit());
    st.sides = NO_SIDES();
    return corner;
  },
  pointerMove(_s, st, raw) {
    if (st.start) st.directions = { x: raw.x < st.start.x ? -1 : 1, y: raw.y < st.start.y ? -1 : 1 };
  },
  preview: (_s, st, a, cursor) => rectRecord(a, rectangleCorner(st, a, cursor)),
  label(s, st, a, cursor) {
    const b = rectangleCorner(st, a, cursor);
    return `↔ ${Math.abs(b.x - a.x).toFixed(3)} × ${Math.abs(b.y - a.y).toFixed(3)}${s.units()}`;
  },
  prompt: (_s, st) => (st.start ? "Esquina opuesta · ancho · Tab / ; · alto · Enter" : null),
  claimText(s, st, text) {
    if (!st.start) return false;
    if (text.includes(";")) {
      const { width, height } = parseRectangleSides(text);
      createRectangleFromSides(s, st, width, height);
      return true;
    }
    const sides = typedSides(text.replace(/\s+/g, ""));
    if (!sides) return false;
    // a width alone: the height is where the cursor is, with its sign
    const cursor = s.state.cursor;
    const width = parseNumber(sides[0]);
    const height = cursor ? cursor.y - st.start.y : NaN;
    if (!(width !== 0 && Math.abs(height) > 1e-9)) throw new Error("Rectángulo: usa ancho;alto, por ejemplo 5;3");
    createRectangleFromSides(s, st, width, height);
    return true;
  },
  typedFields(_s, st, text) {
    return st.start ? typedSides(text) : null;
  },
  typedTarget(s, st, text) {
    if (!st.start) return undefined;
    const sides = typedSides(text);
    if (!sides) return undefined;
    const [width, height] = sides.map((t) => (t === null ? null : parseNumber(t)));
    if (width === 0 || height === 0) return null;
    const corner = rectangleCorner({ ...st, sides: { width, height } }, st.start, s.state.cursor);
    return Number.isFinite(corner.x) && Number.isFinite(corner.y) ? roundPoint(corner, s.pixelsPerUnit()) : null;
  },
  // With its first corner and dynamic input on, Enter creates the rectangle from the typed sides.
  enterEarly(s, st) {
    if (!st.start || !s.state.dynamicInputOn) return false;
    const { width, height } = st.sides;
    if (dynamicHasInput(s) || width !== null || height !== null) {
      acceptDynamic(s);
      return true;
    }
    throw new Error("Rectángulo: indica ancho y alto válidos");
  },
  dynamicMode: (_s, st) => (st.start ? "rectangle" : null),
  dynamicValues(s, st) {
    const cursor = s.state.cursor;
    if (!cursor) return ["", ""];
    return [Math.abs(cursor.x - st.start.x).toFixed(3), Math.abs(cursor.y - st.start.y).toFixed(3)];
  },
  dynamicLocks(_s, st, [width, height]) {
    st.sides = { width, height };
  },
  acceptDynamic(s, st, texts) {
    // An untyped side comes from the cursor and already carries its sign.
    const cursor = s.state.cursor;
    const side = (i, fromCursor) => (texts[i] !== null ? parseNumber(texts[i]) : cursor ? fromCursor() : NaN);
    const width = side(0, () => cursor.x - st.start.x);
    const height = side(1, () => cursor.y - st.start.y);
    if (!Number.isFinite(width) || !Number.isFinite(height) || width === 0 || height === 0) {
      throw new Error("Rectángulo: ancho y alto deben ser distintos de cero");
    }
    createRectangleFromSides(s, st, width, height);
    return true;
  },
});

export const circleTool = twoPointTool({
  id: "circle",
  words: ["C", "CIRCLE"],
  directDistance: true,
  build: (_s, _st, a, b) => circleRecord(a, b),
  done: () => "Círculo creado",
  label: (s, _st, a, cursor) => `R ${dist(a, cursor).toFixed(3)}${s.units()}`,
  // A bare number after the centre is the radius, as in every CAD program.
  claimText(s, st, text) {
    const radius = parseDirectDistance(text);
    const c = st.start;
    if (radius === null || !c) return false;
    const cursor = s.state.cursor;
    const p =
      cursor && dist(c, cursor) > 1e-12
        ? pointAtDistance(s, c, radius)
        : roundPoint(pt(c.x + radius, c.y), s.pixelsPerUnit());
    circleTool.point(s, st, p, "typed");
    return true;
  },
});

export const ellipseTool = twoPointTool({
  id: "ellipse",
  words: ["EL", "ELLIPSE"],
  build: (_s, _st, a, b) => ellipseRecord(a, b),
  done: () => "Elipse creada",
});

export const polygonTool = twoPointTool({
  id: "polygon",
  words: ["POL", "POLYGON"],
  settings: () => ({ sides: 6 }),
  build: (_s, st, a, b) => polygonRecord(a, b, st.sides),
  done: () => "Polígono creado",
});

export const dimensionTools = ["dim", "dimaligned"].map((type) =>
  twoPointTool({
    id: type,
    words: type === "dim" ? ["D", "DIM", "DLI", "DIMLINEAR"] : ["DAL", "DIMALIGNED"],
    layer: "Cotas",
    build: (_s, _st, a, b) => dimensionRecord(type, a, b),
    done: (s, record) => `Cota creada · ${dimensionText(record, s.units())}`,
  }),
);

export const measureTool = twoPointTool({
  id: "measure",
  words: ["DI", "DIST", "DISTANCE"],
  directDistance: true,
  worksOnLockedLayer: true,
  build(s, _st, a, b) {
    s.setStatus(measureText(a, b, s.units()));
    return null;
  },
  preview: (_s, _st, a, cursor) => ({ type: "line", a, b: cursor }),
  claimText(s, st, text) {
    return claimDirectDistance(s, text, (p) => measureTool.point(s, st, p, "typed"));
  },
});

export const leaderTool = twoPointTool({
  id: "leader",
  words: ["LEADER", "QLEADER"],
  startStatus: () => "Marca el extremo de la directriz",
  build(s, _st, a, b) {
    leaderRecord(a, b, "");
    const answer = s.askText("Texto de la directriz");
    return leaderRecord(a, b, answer == null ? "" : String(answer));
  },
  preview: (_s, _st, a, cursor) => leaderRecord(a, cursor, ""),
  done: () => "Directriz creada",
});
