// Tools that take a start point and an end point: line, rectangle, circle, ellipse, polygon,
// both dimensions, measure and leader. The start is kept in the session's `start`; the second
// point creates the entity and clears it, so the next entity needs a new start point.
import { parseDirectDistance, parseRectangleSides } from "../commands/typed-input.js";
import { dist, pt } from "../snap/geometry.js";
import { roundPoint } from "../snap/rounding.js";
import { defineTool } from "./registry.js";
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
} from "./entities.js";

const FIRST_POINT = "Punto inicial fijado · introduce el siguiente punto";

/**
 * Point at `distance` from `anchor` towards the rubber-band end. Null when there is no rubber
 * band; fails when the cursor sits on the anchor and gives no direction.
 */
export function pointAtDistance(s, anchor, distance) {
  const cursor = s.state.cursor;
  if (!anchor || !cursor) return null;
  const len = dist(anchor, cursor);
  if (!(len > 1e-12)) throw new Error("Mueve el cursor para indicar la dirección de la distancia");
  return roundPoint(
    pt(anchor.x + ((cursor.x - anchor.x) * distance) / len, anchor.y + ((cursor.y - anchor.y) * distance) / len),
    s.pixelsPerUnit(),
  );
}

/** Generic two-point tool; `build(s, a, b)` returns the record to store (or null) and may throw. */
function twoPointTool({ name, layer, build, done, preview, label, startStatus = FIRST_POINT, ...rest }) {
  return defineTool({
    name,
    points: true,
    drawing: true,
    twoPoint: true,
    point(s, p) {
      const st = s.state;
      if (!st.start) {
        st.start = p;
        s.setStatus(startStatus);
        return;
      }
      const end = this.complete ? this.complete(s, p) : p;
      requireDistinct(st.start, end);
      const record = build(s, st.start, end);
      const start = st.start;
      st.start = null;
      st.temp = null;
      if (record) s.commit(record, done(s, record, start, end), layer);
    },
    preview(s, cursor) {
      const st = s.state;
      if (!st.start || !cursor) return null;
      try {
        return preview ? preview(s, st.start, cursor) : build(s, st.start, cursor, true);
      } catch {
        return { type: "line", a: st.start, b: cursor };
      }
    },
    label(s, cursor) {
      const st = s.state;
      if (!st.start || !cursor) return "";
      if (label) return label(s, st.start, cursor);
      const angle = (Math.atan2(cursor.y - st.start.y, cursor.x - st.start.x) * 180) / Math.PI;
      return `↔ ${dist(st.start, cursor).toFixed(3)}${s.units()}  ·  ${((angle + 360) % 360).toFixed(1)}°`;
    },
    ...rest,
  });
}

/** Direct distance on the line and measure tools: the typed length along the rubber band. */
function claimDirectDistance(s, text, onPoint) {
  const distance = parseDirectDistance(text);
  if (distance === null) return false;
  const p = pointAtDistance(s, s.state.start, distance);
  if (!p) return false;
  onPoint(p, distance);
  return true;
}

twoPointTool({
  name: "line",
  build: (_s, a, b) => lineRecord(a, b),
  done: () => "Línea creada",
  claimText(s, text) {
    return claimDirectDistance(s, text, (p, distance) => {
      const record = lineRecord(s.state.start, p);
      s.state.start = null;
      s.state.temp = null;
      s.commit(record, `Línea de ${distance} ${s.units()} creada con ángulo del cursor`);
    });
  },
});

/** Second corner of the rectangle: typed sides win over the cursor, signed towards the cursor. */
export function rectangleCorner(s, start, cursor) {
  const st = s.state;
  const { width, height } = st.rectangleDimensions;
  const side = (typed, dir, fromCursor) => (typed === null ? fromCursor : typed < 0 ? typed : typed * dir);
  return pt(
    start.x + side(width, st.rectangleDirections.x, cursor ? cursor.x - start.x : NaN),
    start.y + side(height, st.rectangleDirections.y, cursor ? cursor.y - start.y : NaN),
  );
}

/** Creates the rectangle from typed sides at the first corner (signs as in `rectangleCorner`). */
export function createRectangleFromSides(s, width, height) {
  s.state.rectangleDimensions = { width, height };
  const corner = roundPoint(rectangleCorner(s, s.state.start, null), s.pixelsPerUnit());
  s.tool().point(s, corner, "typed");
}

twoPointTool({
  name: "rect",
  build: (_s, a, b) => rectRecord(a, b),
  done: () => "Rectángulo creado",
  complete(s, p) {
    const { width, height } = s.state.rectangleDimensions;
    return width === null && height === null ? p : roundPoint(rectangleCorner(s, s.state.start, p), s.pixelsPerUnit());
  },
  preview(s, a, cursor) {
    return rectRecord(a, rectangleCorner(s, a, cursor));
  },
  label(s, a, cursor) {
    const b = rectangleCorner(s, a, cursor);
    return `↔ ${Math.abs(b.x - a.x).toFixed(3)} × ${Math.abs(b.y - a.y).toFixed(3)}${s.units()}`;
  },
  prompt: (s) => (s.state.start ? "Esquina opuesta · ancho · Tab / ; · alto · Enter" : null),
  claimText(s, text) {
    if (!s.state.start || !text.includes(";")) return false;
    const { width, height } = parseRectangleSides(text);
    createRectangleFromSides(s, width, height);
    return true;
  },
});

twoPointTool({
  name: "circle",
  build: (_s, a, b) => circleRecord(a, b),
  done: () => "Círculo creado",
  label: (s, a, cursor) => `R ${dist(a, cursor).toFixed(3)}${s.units()}`,
  // A bare number after the centre is the radius, as in every CAD program.
  claimText(s, text) {
    const radius = parseDirectDistance(text);
    const c = s.state.start;
    if (radius === null || !c) return false;
    const cursor = s.state.cursor;
    const p =
      cursor && dist(c, cursor) > 1e-12
        ? pointAtDistance(s, c, radius)
        : roundPoint(pt(c.x + radius, c.y), s.pixelsPerUnit());
    s.tool().point(s, p, "typed");
    return true;
  },
});

twoPointTool({ name: "ellipse", build: (_s, a, b) => ellipseRecord(a, b), done: () => "Elipse creada" });

twoPointTool({
  name: "polygon",
  build: (s, a, b) => polygonRecord(a, b, s.state.polySides),
  done: () => "Polígono creado",
});

for (const name of ["dim", "dimaligned"]) {
  twoPointTool({
    name,
    layer: "Cotas",
    build: (_s, a, b) => dimensionRecord(name, a, b),
    done: (s, record) => `Cota creada · ${dimensionText(record, s.units())}`,
  });
}

twoPointTool({
  name: "measure",
  drawing: false,
  build(s, a, b) {
    s.setStatus(measureText(a, b, s.units()));
    return null;
  },
  preview: (_s, a, cursor) => ({ type: "line", a, b: cursor }),
  claimText(s, text) {
    return claimDirectDistance(s, text, (p) => s.tool().point(s, p, "typed"));
  },
});

twoPointTool({
  name: "leader",
  startStatus: "Marca el extremo de la directriz",
  build(s, a, b) {
    leaderRecord(a, b, "");
    const answer = s.askText("Texto de la directriz");
    return leaderRecord(a, b, answer == null ? "" : String(answer));
  },
  preview: (_s, a, cursor) => leaderRecord(a, cursor, ""),
  done: () => "Directriz creada",
});
