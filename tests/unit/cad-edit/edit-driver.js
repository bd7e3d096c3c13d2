// The headless editor of tests/unit/cad-tools with the gestures of the select tool: presses,
// drags and releases at screen pixels, as the page's pointer events carry them.
import { createDriver } from "../cad-tools/driver.js";
import { toDrawing, toScreen } from "../../../web/ulmacad/editor/src/core/view-state.js";

export function createEditDriver(options = {}) {
  const d = createDriver(options);
  const { core, session } = d;
  const ev = (sx, sy, mods = {}) => ({ ...toDrawing(core.view, sx, sy), sx, sy, button: 0, ...mods });
  const screen = (x, y) => toScreen(core.view, x, y);
  Object.assign(d, {
    screen,
    /** Press, move through the given screen points and release at the last one. */
    drag(points, mods = {}) {
      const [first, ...rest] = points;
      session.pointerMove(ev(first[0], first[1], mods));
      session.pointerDown(ev(first[0], first[1], mods));
      for (const [sx, sy] of rest) session.pointerMove(ev(sx, sy, mods));
      const last = points[points.length - 1];
      session.pointerUp(ev(last[0], last[1], mods));
      return d;
    },
    /** Press and release at a drawing point (a pick in the select tool). */
    tap(x, y, mods = {}) {
      const p = screen(x, y);
      return d.drag([[p.x, p.y]], mods);
    },
    /** Drag in drawing coordinates. */
    dragDrawing(points, mods = {}) {
      return d.drag(
        points.map(([x, y]) => {
          const p = screen(x, y);
          return [p.x, p.y];
        }),
        mods,
      );
    },
    selected: () => core.selectedItems(),
  });
  return d;
}

export const line = (x1, y1, x2, y2, extra = {}) => ({
  type: "line",
  a: { x: x1, y: y1 },
  b: { x: x2, y: y2 },
  ...extra,
});
