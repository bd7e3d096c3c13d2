// The three-point arc and the single-point text tool.
import { defineTool } from "../commands/tool-registry.js";
import { arcCircle } from "../core/entity-geometry.js";
import { dist } from "../core/plane-geometry.js";
import { arcRecord, requireDistinct, textRecord } from "./entity-builders.js";

const ORDINAL = ["segundo", "tercer"];

export const arcTool = defineTool({
  id: "arc",
  words: ["A", "ARC"],
  initialState: () => ({ points: [] }),
  hasPending: (st) => st.points.length > 0,
  // No drawing constraint on arc points; typed relative points count from the arc's last point.
  base: () => null,
  anchor: (_s, st) => (st.points.length ? st.points[st.points.length - 1] : null),
  draftPath: () => [],
  point(s, st, p, source) {
    const pts = st.points;
    if (pts.length) requireDistinct(pts[pts.length - 1], p);
    if (pts.length < 2) {
      pts.push(p);
      s.setStatus(
        source === "typed" ? "Arco: introduce el siguiente punto" : `Arco: marca el ${ORDINAL[pts.length - 1]} punto`,
      );
      return;
    }
    const record = arcRecord(pts[0], pts[1], p);
    st.points = [];
    s.state.preview = null;
    s.commit(record, "Arco creado");
  },
  enter(s, st) {
    if (!st.points.length) return false;
    s.setStatus("Arco: marca el siguiente punto o pulsa Escape para cancelar");
    return true;
  },
  preview(_s, st, cursor) {
    const pts = st.points;
    if (!pts.length || !cursor) return null;
    if (pts.length === 2 && dist(pts[1], cursor) > 1e-9 && arcCircle([pts[0], pts[1], cursor])) {
      return { type: "arc", pts: [pts[0], pts[1], cursor] };
    }
    return { type: "poly", pts: [...pts, cursor] };
  },
  prompt: (_s, st) => (st.points.length ? `Arco: marca el ${ORDINAL[st.points.length - 1]} punto` : null),
});

export const textTool = defineTool({
  id: "text",
  words: ["T", "TEXT", "MTEXT"],
  point(s, _st, p) {
    const answer = s.askText("Texto de la anotación");
    if (answer == null) return;
    if (!String(answer).trim()) {
      s.setStatus("No se creó un texto vacío");
      return;
    }
    s.commit(textRecord(p, String(answer), s.units()), "Texto creado");
  },
});
