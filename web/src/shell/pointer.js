// Pointer input on the 3D canvas: a press and release that barely moved is a click for the current
// tool; drags belong to the camera controls and to whatever has claimed the pointer (the gizmo).

const CLICK_SLOP_PX = 5;

/** @returns {{claim: (test: () => boolean) => () => void}} */
export function createPointer({ viewport, toolbox, guard }) {
  const canvas = viewport.canvas;
  const claims = new Set();
  let down = null;

  const claimed = () => [...claims].some((test) => test());

  canvas.addEventListener("pointerdown", (event) => {
    down = event.button === 0 && !claimed() ? { x: event.clientX, y: event.clientY } : null;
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

  return {
    /** While `test()` returns true, a press on the canvas is not a click for the tool. */
    claim(test) {
      claims.add(test);
      return () => claims.delete(test);
    },
  };
}
