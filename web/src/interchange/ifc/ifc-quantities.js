// The quantities an IFC element carries, from the quantity takeoff's own measures.
import { parametricVolume } from "../../geometry/quantities/index.js";

/**
 * Net volume of an element: the record's volume before its transform (the writer applies the
 * transform's scale). Objects the takeoff cannot measure get no quantity set rather than a
 * made-up figure.
 * @param {object} object
 * @returns {{netVolume: number} | null}
 */
export function ifcQuantities(object) {
  const volume = parametricVolume(object);
  return typeof volume === "number" && Number.isFinite(volume) ? { netVolume: volume } : null;
}
