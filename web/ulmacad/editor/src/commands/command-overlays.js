// What the command features paint on the stage: the grid below the drawing, and above it the
// rubber band with its label, the polyline in progress, the start mark, the snap marker, the
// crosshair and the CMD tag beside the cursor.
import { OVERLAY_ORDER, UNDERLAY_ORDER } from "../core/core.js";
import { crosshairArm, crosshairColor, displayedGridSpacing, gridLines, pickboxHalf } from "../snap/grid.js";

const MARKER = "#ffdc45";
const EXTENSION_LINE = "#f7cf56";

export function installOverlays(core, session, pointer) {
  const light = (frame) => frame.light;

  core.addUnderlay((ctx, frame) => {
    if (!session.prefs.gridOn || session.paperSpace()) return;
    const spacing = displayedGridSpacing(session.prefs.gridStep, core.view.zoom);
    if (!spacing) return;
    const { width, height } = core.view;
    const o = frame.toScreen(0, 0);
    if (frame.mapShown) ctx.globalAlpha = 0.16;
    ctx.lineWidth = 1;
    ctx.strokeStyle = light(frame) ? "#e1e7ee" : "#263747";
    ctx.beginPath();
    for (const x of gridLines(o.x, spacing, width)) {
      ctx.moveTo(Math.round(x) + 0.5, 0);
      ctx.lineTo(Math.round(x) + 0.5, height);
    }
    for (const y of gridLines(o.y, spacing, height)) {
      ctx.moveTo(0, Math.round(y) + 0.5);
      ctx.lineTo(width, Math.round(y) + 0.5);
    }
    ctx.stroke();
    ctx.lineWidth = 1.2;
    ctx.strokeStyle = light(frame) ? "#9aa9b8" : "#46637b";
    ctx.beginPath();
    ctx.moveTo(o.x, 0);
    ctx.lineTo(o.x, height);
    ctx.moveTo(0, o.y);
    ctx.lineTo(width, o.y);
    ctx.stroke();
  }, UNDERLAY_ORDER.grid);

  core.addOverlay((ctx, frame) => {
    const st = session.state;
    if (!st.preview || session.paperSpace()) return;
    const style = core.currentStyle(session.tool().layer || core.layers.current);
    core.paintEntity(ctx, { ...style, ...st.preview }, { preview: true });
    const end = st.cursor && frame.toScreen(st.cursor.x, st.cursor.y);
    if (!end) return;
    ctx.fillStyle = MARKER;
    ctx.fillRect(end.x - 2.5, end.y - 2.5, 5, 5);
    const label = session.tool().label?.(session, session.toolState(), st.cursor);
    if (label) {
      ctx.font = "12px Consolas, 'DejaVu Sans Mono', monospace";
      ctx.fillStyle = light(frame) ? "#1a2733" : "#e8f1fa";
      ctx.fillText(label, end.x + 14, end.y - 14);
    }
  }, OVERLAY_ORDER.rubberBand);

  // the active tool's own marks: the selection window, grips, previews of several entities
  core.addOverlay((ctx, frame) => {
    const tool = session.tool();
    if (!tool.overlay || session.paperSpace()) return;
    ctx.save();
    tool.overlay(session, session.toolState(), ctx, frame);
    ctx.restore();
  }, OVERLAY_ORDER.modifyPreview);

  core.addOverlay((ctx, frame) => {
    const start = session.startPoint();
    if (!start || session.paperSpace()) return;
    const p = frame.toScreen(start.x, start.y);
    ctx.strokeStyle = MARKER;
    ctx.lineWidth = 1.5;
    ctx.beginPath();
    ctx.moveTo(p.x - 8, p.y);
    ctx.lineTo(p.x + 8, p.y);
    ctx.moveTo(p.x, p.y - 8);
    ctx.lineTo(p.x, p.y + 8);
    ctx.stroke();
  }, OVERLAY_ORDER.startMark);

  core.addOverlay((ctx, frame) => {
    const snap = session.state.activeSnap;
    if (!snap || session.paperSpace()) return;
    const p = frame.toScreen(snap.point.x, snap.point.y);
    if (snap.origin) {
      const o = frame.toScreen(snap.origin.x, snap.origin.y);
      ctx.save();
      ctx.strokeStyle = EXTENSION_LINE;
      ctx.lineWidth = 1;
      ctx.setLineDash([6, 5]);
      ctx.beginPath();
      ctx.moveTo(o.x, o.y);
      ctx.lineTo(p.x, p.y);
      ctx.stroke();
      ctx.restore();
    }
    ctx.strokeStyle = MARKER;
    ctx.lineWidth = 2;
    ctx.beginPath();
    if (snap.type === "CENTRO") ctx.arc(p.x, p.y, 6, 0, Math.PI * 2);
    else if (snap.type === "PUNTO MEDIO") {
      ctx.moveTo(p.x, p.y - 7);
      ctx.lineTo(p.x + 7, p.y + 5);
      ctx.lineTo(p.x - 7, p.y + 5);
      ctx.closePath();
    } else ctx.rect(p.x - 6, p.y - 6, 12, 12);
    ctx.stroke();
    ctx.font = "11px 'Segoe UI', 'DejaVu Sans', sans-serif";
    ctx.fillStyle = MARKER;
    ctx.fillText(snap.type, p.x + 12, p.y - 10);
  }, OVERLAY_ORDER.snap);

  core.addOverlay((ctx, frame) => {
    const at = pointer.current;
    if (!at || !session.prefs.crossOn) return;
    const { width, height } = core.view;
    const arm = crosshairArm(session.crosshair.size, width, height);
    const half = pickboxHalf(session.crosshair.pickbox);
    ctx.strokeStyle = crosshairColor(session.crosshair, light(frame));
    ctx.lineWidth = 1;
    const x = Math.round(at.sx) + 0.5;
    const y = Math.round(at.sy) + 0.5;
    ctx.beginPath();
    ctx.moveTo(x - arm, y);
    ctx.lineTo(x - half, y);
    ctx.moveTo(x + half, y);
    ctx.lineTo(x + arm, y);
    ctx.moveTo(x, y - arm);
    ctx.lineTo(x, y - half);
    ctx.moveTo(x, y + half);
    ctx.lineTo(x, y + arm);
    ctx.rect(x - half, y - half, 2 * half, 2 * half);
    ctx.stroke();
  }, OVERLAY_ORDER.crosshair);

  core.addOverlay((ctx, frame) => {
    const at = pointer.current;
    const text = session.commandText.trim() || session.tool().cursorHint?.(session, session.toolState());
    if (!at || !text) return;
    const label = session.commandText.trim() ? `CMD ${text}` : text;
    ctx.font = "12px Consolas, 'DejaVu Sans Mono', monospace";
    const w = ctx.measureText(label).width + 10;
    ctx.fillStyle = light(frame) ? "rgba(255,255,255,0.9)" : "rgba(10,16,22,0.85)";
    ctx.fillRect(at.sx + 12, at.sy + 12, w, 18);
    ctx.fillStyle = "#f3c83e";
    ctx.fillText(label, at.sx + 17, at.sy + 25);
  }, OVERLAY_ORDER.dynamicInput);
}
