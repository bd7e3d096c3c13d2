// Pointer input on the 3D canvas: a press and release that barely moved is a click for the current
// tool; drags belong to the camera controls and the gizmo.

const CLICK_SLOP_PX = 5;

export function wirePointer(editor) {
  const { viewport, toolbox, guard } = editor;
  const canvas = viewport.canvas;
  let down = null;

  canvas.addEventListener("pointerdown", (event) => {
    down = event.button === 0 && !editor.gizmoBusy?.() ? { x: event.clientX, y: event.clientY } : null;
  });
  canvas.addEventListener("pointermove", (event) => {
    const tool = toolbox.current();
    if (tool?.onPointerMove) guard(() => tool.onPointerMove(event));
  });
  canvas.addEventListener("pointerup", (event) => {
    if (!down || event.button !== 0) return;
    const moved = Math.hypot(event.clientX - down.x, event.clientY - down.y);
    down = null;
    if (moved > CLICK_SLOP_PX) return;
    const tool = toolbox.current();
    if (tool?.onClick) guard(() => tool.onClick({ event, pick: () => viewport.pick(event) }));
  });
  canvas.addEventListener("pointercancel", () => {
    down = null;
  });
}
