// Polyline tool: vertices accumulate in its state until Enter, the "Finalizar" button or the
// context menu finishes it. A feature that owns the path being drawn (MEP routes, through the
// core's route owners) decides instead of the core creating a polyline.
import { parseDirectDistance } from "../commands/typed-input.js";
import { RESTING_TOOL, defineTool } from "../commands/tool-registry.js";
import { dist } from "../core/plane-geometry.js";
import { polyRecord } from "./entity-builders.js";
import { pointAtDistance } from "./two-point.js";

const last = (st) => (st.points.length ? st.points[st.points.length - 1] : null);

function addVertex(s, st, p, status) {
  const prev = last(st);
  if (prev && dist(prev, p) <= 1e-9) throw new Error("El vértice coincide con el anterior");
  st.points.push(p);
  s.setStatus(status);
}

export const polylineTool = defineTool({
  id: "poly",
  words: ["PL", "PLINE", "POLYLINE"],
  coordinateEntry: true,
  parallelConstraint: true,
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
  claimText(s, st, text) {
    const distance = parseDirectDistance(text);
    if (distance === null) return false;
    const p = pointAtDistance(s, last(st), distance);
    if (!p) return false;
    addVertex(s, st, p, "Vértice por distancia · Enter para terminar");
    return true;
  },
  /** Returns true when the polyline was created (or taken by a route owner); throws when refused. */
  finish(s, st) {
    const pts = st.points;
    if (pts.length < 2) throw new Error("La polilínea necesita al menos dos puntos");
    if (s.isLayerLocked(s.currentLayer())) throw new Error("La capa actual está bloqueada");
    const owner = s.core.routeOwner();
    if (owner) {
      const taken = owner.commit(pts.map((p) => ({ x: p.x, y: p.y })));
      if (taken) {
        st.points = [];
        s.setTool(RESTING_TOOL);
      }
      return Boolean(taken);
    }
    const record = polyRecord(pts);
    st.points = [];
    s.state.preview = null;
    s.commit(record, "Polilínea terminada");
    return true;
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
