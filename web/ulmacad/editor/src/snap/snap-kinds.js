// The thirteen object-snap kinds: preference flag, default, the type label shown beside the
// marker and in the status line, and the label of the drafting settings dialog. `osParallel` is a
// drawing constraint rather than a point kind, so it has no type label.

export const SNAP_KINDS = [
  { flag: "osEnd", on: true, type: "PUNTO FINAL", label: "Punto final (Endpoint)" },
  { flag: "osMid", on: true, type: "PUNTO MEDIO", label: "Punto medio (Midpoint)" },
  { flag: "osCenter", on: true, type: "CENTRO", label: "Centro (Center)" },
  { flag: "osQuadrant", on: false, type: "CUADRANTE", label: "Cuadrante (Quadrant)" },
  { flag: "osIntersection", on: false, type: "INTERSECCIÓN", label: "Intersección de segmentos" },
  { flag: "osNearest", on: false, type: "MÁS CERCANO", label: "Punto más cercano (Nearest)" },
  { flag: "osParallel", on: false, type: null, label: "Paralelo (Parallel)" },
  { flag: "osGeom", on: false, type: "CENTRO GEOMÉTRICO", label: "Centro geométrico" },
  { flag: "osInsertion", on: false, type: "INSERCIÓN", label: "Inserción de texto" },
  { flag: "osTangent", on: false, type: "TANGENTE", label: "Tangente (círculo)" },
  { flag: "osExtension", on: true, type: "EXTENSIÓN", label: "Extensión (líneas)" },
  { flag: "osApparent", on: false, type: "INTERSECCIÓN APARENTE", label: "Intersección aparente (2D)" },
  { flag: "osPerpendicular", on: false, type: "PERPENDICULAR", label: "Perpendicular" },
];

/** Type label of each point kind, by short name, as the candidate search reports them. */
export const SNAP_TYPE = {
  end: "PUNTO FINAL",
  mid: "PUNTO MEDIO",
  center: "CENTRO",
  quadrant: "CUADRANTE",
  intersection: "INTERSECCIÓN",
  nearest: "MÁS CERCANO",
  geom: "CENTRO GEOMÉTRICO",
  insertion: "INSERCIÓN",
  tangent: "TANGENTE",
  extension: "EXTENSIÓN",
  apparent: "INTERSECCIÓN APARENTE",
  perpendicular: "PERPENDICULAR",
};
