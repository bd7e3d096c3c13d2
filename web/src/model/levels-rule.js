// Building levels: names and absolute heights (m) that walls link to and elements are assigned to.

export const MAX_LEVELS = 100;
const MAX_LEVEL_Z = 100000;

/** The two levels the editor offers when a project stores none. */
export function defaultLevels() {
  return [
    { name: "Planta baja", z: 0 },
    { name: "Planta alta", z: 3 },
  ];
}

/**
 * Checks and normalises a level list: 1 to 100 levels, trimmed unique names of 1–80 characters,
 * finite heights within 100,000 m.
 */
export function validateLevels(levels) {
  if (!Array.isArray(levels) || levels.length === 0 || levels.length > MAX_LEVELS) {
    throw new Error("Usa de 1 a 100 niveles.");
  }
  const names = new Set();
  return levels.map((level) => {
    const name = typeof level?.name === "string" ? level.name.trim() : "";
    const z = level?.z;
    if (
      !name ||
      name.length > 80 ||
      names.has(name) ||
      typeof z !== "number" ||
      !Number.isFinite(z) ||
      Math.abs(z) > MAX_LEVEL_Z
    ) {
      throw new Error("Niveles: nombres únicos y cotas válidas en metros.");
    }
    names.add(name);
    return { name, z };
  });
}
