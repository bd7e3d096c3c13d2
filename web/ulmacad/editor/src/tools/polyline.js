// Polyline tool: vertices accumulate in its state until Enter, the "Finalizar" button or the
// context menu finishes it, or C / CLOSE closes it. A switch to another tool keeps what has been
// drawn: two vertices or more are finished as a polyline first. U takes back the last vertex.
// A feature that owns the path being drawn (MEP routes, through the core's route owners) decides
// instead of the core creating a polyline.
import { RESTING_TOOL, defineTool } from "../commands/tool-registry.js";
import { directDistanceTarget } from "../commands/typed-target.js";
import { dist } from "../core/plane-geometry.js";
import { closedPolyRecord, polyRecord } from "./entity-builders.js";

const last = (st) => (st.points.length ? st.points[st.points.length - 1] : null);
const CLOSE_WORDS = new Set(["C", "CLOSE"]);
const UNDO_WORDS = new Set(["U", "UNDO"]);

function addVertex(s, st, p, status) {
  const prev = last(st);
  if (prev && dist(prev, p) <= 1e-9) throw new Error("El vértice coincide con el anterior");
  st.points.push(p);
  s.setStatus(status);
}

/**
 * Stores the path drawn so far (open, or closed back to its first vertex) and empties the tool.
 * A route owner may take the path instead. Returns "stored", "taken" (by the route owner) or
 * null (the owner declined). Throws when refused, leaving the vertices in place.
 */
function storePath(s, st, closed) {
  const pts = st.points;
  const record = closed ? closedPolyRecord(pts) : polyRecord(pts);
  if (s.isLayerLocked(s.currentLayer())) throw new Error("La capa actual está bloqueada");
  const owner = s.core.routeOwner();
  if (owner) {
    const path = pts.map((p) => ({ x: p.x, y: p.y }));
    if (closed) path.push({ ...path[0] });
    if (!owner.commit(path)) return null;
    st.points = [];
    return "taken";
  }
  st.points = [];
  s.state.preview = null;
  s.commit(record, closed ? "Polilínea cerrada" : "Polilínea terminada");
  return "stored";
}

export const polylineTool = defineTool({
  id: "poly",
  words: ["PL", "PLINE", "POLYLINE"],
  coordinateEntry: true,
  parallelConstraint: true,
  directDistance: true,
  initialState: () => ({ points: [] }),
  hasPending: (st) => st.points.length > 0,
  // no start point: tangent and perpendicular snaps give nothing while a polyline is drawn
  base: (_s, st) => last(st),
  draftPath: (st) => st.points,
  point(s, st, p, source) {
    const status =
      source === "dynamic"
        ? "Vértice por coordenadas · Enter para terminar"
        : "Polilínea: vértice añadido · Enter para terminar";
    addVertex(s, st, p, status);
  },
  // Options of a polyline in progress come before every command of the same name: C closes it
  // (with three vertices or more; else C is the circle command), U takes back the last vertex.
  claimEarly(s, st, text, words) {
    if (!st.points.length || words.length !== 1) return false;
    const word = words[0].toUpperCase();
    if (UNDO_WORDS.has(word)) {
      st.points.pop();
      s.state.preview = null;
      const n = st.points.length;
      s.setStatus(
        n ? `Vértice deshecho · quedan ${n} · Enter para terminar` : "Vértice deshecho · indica el primer punto",
      );
      return true;
    }
    if (!CLOSE_WORDS.has(word) || (word === "C" && st.points.length < 3)) return false;
    if (storePath(s, st, true)) {
      s.setTool(RESTING_TOOL);
      s.setStatus("Polilínea cerrada · Enter o espacio para repetir");
    }
    return true;
  },
  claimText(s, st, text) {
    const target = directDistanceTarget(s, text);
    if (!target) return false;
    addVertex(s, st, target.point, "Vértice por distancia · Enter para terminar");
    return true;
  },
  /** Returns true when the polyline was created (or taken by a route owner); throws when refused. */
  finish(s, st) {
    if (st.points.length < 2) throw new Error("La polilínea necesita al menos dos puntos");
    const result = storePath(s, st, false);
    // a route owner's path ends its command
    if (result === "taken") s.setTool(RESTING_TOOL);
    return result !== null;
  },
  // Another tool chosen with two vertices or more: the polyline is finished first (one undo step).
  leave(s, st) {
    if (st.points.length >= 2) storePath(s, st, false);
  },
  enter(s, st) {
    if (!st.points.length) return false;
    if (s.finishDrawing()) {
      if (s.state.tool !== RESTING_TOOL) s.setTool(RESTING_TOOL);
      s.setStatus("Polilínea terminada · Enter o espacio para repetir");
    }
    return true;
  },
  enterLabel: (_s, st) => (st.points.length ? "Enter · Terminar polilínea" : null),
  preview(_s, st, cursor) {
    const pts = st.points;
    if (!pts.length) return null;
    return { type: "poly", pts: cursor ? [...pts, cursor] : [...pts] };
  },
  label(s, st, cursor) {
    const prev = last(st);
    if (!prev || !cursor) return "";
    const angle = (Math.atan2(cursor.y - prev.y, cursor.x - prev.x) * 180) / Math.PI;
    return `↔ ${dist(prev, cursor).toFixed(3)}${s.units()}  ·  ${((angle + 360) % 360).toFixed(1)}°`;
  },
});
