// Polyline tool: vertices accumulate in the session's `poly` until Enter, the "Finalizar" button or
// the context menu finishes it. A tool module that owns the path being drawn (MEP routes) decides
// through its `hasRoute`/`commitRoute` hooks instead of the core creating a polyline.
import { parseDirectDistance } from "../commands/typed-input.js";
import { dist } from "../snap/geometry.js";
import { polyRecord } from "./entities.js";
import { defineTool } from "./registry.js";
import { pointAtDistance } from "./two-point.js";

const last = (s) => (s.state.poly.length ? s.state.poly[s.state.poly.length - 1] : null);

function addVertex(s, p, status) {
  const prev = last(s);
  if (prev && dist(prev, p) <= 1e-9) throw new Error("El vértice coincide con el anterior");
  s.state.poly.push(p);
  s.setStatus(status);
}

defineTool({
  name: "poly",
  points: true,
  drawing: true,
  base: last,
  point(s, p, source) {
    const status =
      source === "dynamic"
        ? "Vértice por coordenadas · Enter para terminar"
        : "Polilínea: vértice añadido · Enter para terminar";
    addVertex(s, p, status);
  },
  claimText(s, text) {
    const distance = parseDirectDistance(text);
    if (distance === null) return false;
    const p = pointAtDistance(s, last(s), distance);
    if (!p) return false;
    addVertex(s, p, "Vértice por distancia · Enter para terminar");
    return true;
  },
  /** Returns true when the polyline was created (or taken by a module); throws when refused. */
  finish(s) {
    const pts = s.state.poly;
    if (pts.length < 2) throw new Error("La polilínea necesita al menos dos puntos");
    if (s.isLayerLocked(s.currentLayer())) throw new Error("La capa actual está bloqueada");
    const mep = s.hooks.mep();
    if (mep && typeof mep.hasRoute === "function" && mep.hasRoute()) {
      const taken = typeof mep.commitRoute === "function" && mep.commitRoute(pts.map((p) => ({ x: p.x, y: p.y })));
      if (taken) {
        s.state.poly = [];
        s.setTool("select");
      }
      return Boolean(taken);
    }
    const record = polyRecord(pts);
    s.state.poly = [];
    s.state.temp = null;
    s.commit(record, "Polilínea terminada");
    return true;
  },
  preview(s, cursor) {
    const pts = s.state.poly;
    if (!pts.length) return null;
    return { type: "poly", pts: cursor ? [...pts, cursor] : [...pts] };
  },
  label(s, cursor) {
    const prev = last(s);
    if (!prev || !cursor) return "";
    const angle = (Math.atan2(cursor.y - prev.y, cursor.x - prev.x) * 180) / Math.PI;
    return `↔ ${dist(prev, cursor).toFixed(3)}${s.units()}  ·  ${((angle + 360) % 360).toFixed(1)}°`;
  },
});
