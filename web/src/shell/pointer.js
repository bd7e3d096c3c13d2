// Pointer input on the 3D canvas: a press and release that barely moved is a click for the current
// tool; drags belong to the camera controls and to whatever has claimed the pointer (the gizmo).
// Tools that work by pressing and dragging (push-pull, freehand, the selection window) also get the
// press, the release and a second finger; a double click goes to the tool too.

const CLICK_SLOP_PX = 5;

/** @returns {{claim: (test: () => boolean) => () => void, isClaimed: () => boolean}} */
export function createPointer({ viewport, toolbox, guard }) {
  const canvas = viewport.canvas;
  const claims = new Set();
  const active = new Set(); // pointer ids pressed on the canvas
  let down = null;

  const claimed = () => [...claims].some((test) => test());
  const pick = (event) => () => viewport.pick(event);

  canvas.addEventListener("pointerdown", (event) => {
    active.add(event.pointerId);
    const tool = toolbox.current();
    if (active.size > 1) {
      // A second finger: a running stroke or drag of the tool stops; the camera takes the gesture.
      down = null;
      if (tool?.onMultiTouch) guard(() => tool.onMultiTouch());
      return;
    }
    down = event.button === 0 && !claimed() ? { x: event.clientX, y: event.clientY } : null;
    if (down && tool?.onPointerDown) guard(() => tool.onPointerDown({ event, pick: pick(event) }));
  });
  canvas.addEventListener("pointermove", (event) => {
    const tool = toolbox.current();
    if (tool?.onPointerMove) guard(() => tool.onPointerMove(event, { pressed: down !== null }));
  });
  const release = (event) => {
    active.delete(event.pointerId);
    if (!down || event.button !== 0) return;
    const moved = Math.hypot(event.clientX - down.x, event.clientY - down.y);
    down = null;
    const tool = toolbox.current();
    const dragged = moved > CLICK_SLOP_PX;
    if (tool?.onPointerUp) guard(() => tool.onPointerUp({ event, dragged, pick: pick(event) }));
    if (dragged) return;
    if (tool?.onClick) guard(() => tool.onClick({ event, pick: pick(event) }));
  };
  canvas.addEventListener("pointerup", release);
  canvas.addEventListener("pointercancel", (event) => {
    active.delete(event.pointerId);
    down = null;
  });
  canvas.addEventListener("dblclick", (event) => {
    const tool = toolbox.current();
    if (tool?.onDoubleClick && !claimed()) guard(() => tool.onDoubleClick({ event, pick: pick(event) }));
  });

  return {
    /** While `test()` returns true, a press on the canvas is not a click for the tool. */
    claim(test) {
      claims.add(test);
      return () => claims.delete(test);
    },
    /** True while something has claimed the pointer. */
    isClaimed: claimed,
  };
}
