// Splitting flat faces by drawing (placeholder until the planar arrangement lands).
export function splitFlatFaces() {
  return null;
}
