// Precision of points that come out of a drawing constraint or a typed value: 0.001 drawing units
// at ordinary zoom, 1e-9 when the view is so close that a thousandth of a unit spans over half a
// pixel (above 500 pixels per unit).

/** Largest view scale (pixels per unit) at which points are kept to thousandths. */
export const FINE_SCALE_LIMIT = 500;

/**
 * Rounds half away from zero so that −2.0005 and 2.0005 stay mirror images; dividing by the
 * inverse step (1000, 1e9) instead of multiplying by the step gives the shortest decimal back.
 */
export function roundValue(value, pixelsPerUnit) {
  const inverse = pixelsPerUnit > FINE_SCALE_LIMIT ? 1e9 : 1000;
  const rounded = Math.round(Math.abs(value) * inverse) / inverse;
  return value < 0 ? -rounded : rounded;
}

/** A new point with both coordinates rounded; other fields (such as `z`) are not carried. */
export function roundPoint(point, pixelsPerUnit) {
  return { x: roundValue(point.x, pixelsPerUnit) + 0, y: roundValue(point.y, pixelsPerUnit) + 0 };
}
