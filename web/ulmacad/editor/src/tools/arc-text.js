// The three-point arc and the single-point text tool.
import { dist } from "../snap/geometry.js";
import { arcCircle } from "../snap/geometry.js";
import { arcRecord, requireDistinct, textRecord } from "./entities.js";
import { defineTool } from "./registry.js";

const ORDINAL = ["segundo", "tercer"];

defineTool({
  name: "arc",
  points: true,
  drawing: true,
  // No drawing constraint on arc points; typed relative points count from the arc's last point.
  base: () => null,
  anchor: (s) => (s.state.arcPoints.length ? s.state.arcPoints[s.state.arcPoints.length - 1] : null),
  point(s, p, source) {
    const pts = s.state.arcPoints;
    if (pts.length) requireDistinct(pts[pts.length - 1], p);
    if (pts.length < 2) {
      pts.push(p);
      s.setStatus(
        source === "typed" ? "Arco: introduce el siguiente punto" : `Arco: marca el ${ORDINAL[pts.length - 1]} punto`,
      );
      return;
    }
    const record = arcRecord(pts[0], pts[1], p);
    s.state.arcPoints = [];
    s.state.temp = null;
    s.commit(record, "Arco creado");
  },
  preview(s, cursor) {
    const pts = s.state.arcPoints;
    if (!pts.length || !cursor) return null;
    if (pts.length === 2 && dist(pts[1], cursor) > 1e-9 && arcCircle([pts[0], pts[1], cursor])) {
      return { type: "arc", pts: [pts[0], pts[1], cursor] };
    }
    return { type: "poly", pts: [...pts, cursor] };
  },
  prompt: (s) => (s.state.arcPoints.length ? `Arco: marca el ${ORDINAL[s.state.arcPoints.length - 1]} punto` : null),
});

defineTool({
  name: "text",
  points: true,
  drawing: true,
  point(s, p) {
    const answer = s.askText("Texto de la anotación");
    if (answer == null) return;
    if (!String(answer).trim()) {
      s.setStatus("No se creó un texto vacío");
      return;
    }
    s.commit(textRecord(p, String(answer), s.units()), "Texto creado");
  },
});
