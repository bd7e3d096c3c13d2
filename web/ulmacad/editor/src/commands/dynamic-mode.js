// Which mode the dynamic input panel is in. The coordinate, polar and length modes are the
// session's; a tool may bring a mode of its own (the rectangle's sides, the offset distance).

/** The active tool's own panel mode, or null when the session's modes apply. */
export function toolMode(s) {
  return s.tool().dynamicMode?.(s, s.toolState()) || null;
}

/** The dynamic panel's mode: offset, coordinates, polar, rectangle, length, or null (hidden). */
export function dynamicMode(s) {
  const st = s.state;
  if (!st.dynamicInputOn || s.paperSpace()) return null;
  const own = toolMode(s);
  if (own) return own;
  const tool = s.tool();
  const lineLike = tool.coordinateEntry;
  const anchor = s.anchor();
  if (lineLike && (st.lineCoordinateMode !== "polar" || s.mapCoordinates())) return "coordinates";
  if (lineLike && !anchor) return "polar";
  if ((tool.twoPoint || lineLike) && anchor && st.cursor) return "length";
  return null;
}
