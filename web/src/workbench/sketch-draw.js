// Painting the strokes of a screen sketch. Points are in a 1000 × 1000 frame stretched over the
// view, so a sketch keeps its place whatever the size of the window.

export const SKETCH_KINDS = Object.freeze([
  ["pencil", "Lápiz"],
  ["arrow", "Flecha / conexión"],
  ["cloud", "Nube"],
  ["text", "Texto"],
  ["shade", "Zona sombreada"],
  ["box", "Recinto / diagrama"],
]);
export const SKETCH_COLOUR = "#e65335";
export const MAX_SKETCH_POINTS = 4000;
const HEAD = 20; // frame units
const HEAD_ANGLE = 0.45; // rad
const CLOUD_RADIUS = 24; // frame units

/** The two head lines of an arrow from `a` to `b`, in frame units. */
export function arrowHead(a, b) {
  const angle = Math.atan2(b[1] - a[1], b[0] - a[0]) + Math.PI;
  return [-HEAD_ANGLE, HEAD_ANGLE].map((d) => [
    [b[0], b[1]],
    [b[0] + HEAD * Math.cos(angle + d), b[1] + HEAD * Math.sin(angle + d)],
  ]);
}

/** Adds a point to a stroke being drawn: a pencil collects, the other kinds keep first and current. */
export function extendStroke(stroke, point) {
  if (stroke.kind === "pencil") {
    if (stroke.points.length < MAX_SKETCH_POINTS) stroke.points.push(point);
  } else if (stroke.kind !== "text") stroke.points = [stroke.points[0], point];
  return stroke;
}

/** Draws `strokes` on a 2D context of a `width` × `height` canvas. */
export function paintStrokes(ctx, strokes, width, height) {
  const sx = width / 1000;
  const sy = height / 1000;
  const at = ([x, y]) => [x * sx, y * sy];
  ctx.clearRect(0, 0, width, height);
  for (const stroke of strokes) {
    const colour = stroke.color || SKETCH_COLOUR;
    const points = stroke.points.map(at);
    ctx.save();
    ctx.strokeStyle = colour;
    ctx.fillStyle = colour;
    ctx.lineWidth = 3;
    ctx.lineJoin = "round";
    ctx.lineCap = "round";
    if (stroke.kind === "text") {
      ctx.font = "bold 16px system-ui, sans-serif";
      if (points[0]) ctx.fillText(stroke.text ?? "", points[0][0], points[0][1]);
    } else if (points.length) {
      const [a, b = a] = [points[0], points[points.length - 1]];
      const x = Math.min(a[0], b[0]);
      const y = Math.min(a[1], b[1]);
      const w = Math.abs(b[0] - a[0]);
      const hgt = Math.abs(b[1] - a[1]);
      ctx.beginPath();
      if (stroke.kind === "pencil" || stroke.kind === "arrow") {
        points.forEach(([px, py], i) => (i ? ctx.lineTo(px, py) : ctx.moveTo(px, py)));
        if (stroke.kind === "arrow" && stroke.points.length > 1) {
          for (const [p, q] of arrowHead(stroke.points[0], stroke.points[stroke.points.length - 1])) {
            ctx.moveTo(...at(p));
            ctx.lineTo(...at(q));
          }
        }
        ctx.stroke();
      } else if (stroke.kind === "cloud") {
        ctx.setLineDash([8, 4]);
        ctx.roundRect(x, y, w, hgt, Math.min(CLOUD_RADIUS * sx, w / 2, hgt / 2));
        ctx.stroke();
      } else if (stroke.kind === "shade") {
        ctx.globalAlpha = 0.2;
        ctx.fillRect(x, y, w, hgt);
      } else {
        ctx.strokeRect(x, y, w, hgt);
      }
    }
    ctx.restore();
  }
}
