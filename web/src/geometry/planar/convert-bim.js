// "Editar BIM como geometría libre": a BIM-classified wall, slab, box, cylinder, roof or profile
// becomes editable mesh geometry, each layer piece taking its layer's name, material and colour.
import { convertToMesh, meshParts } from "./face-pull.js";

const CONVERTIBLE = ["wall", "slab", "box", "cylinder", "roof", "profile"];
const MAX_VERTICES = 90000;

/** The refusals of the conversion, in order, then the converted element. */
export function convertBimElement(object) {
  if (!object.bim?.category) throw new Error("Selecciona un elemento clasificado como BIM.");
  if (object.type === "mesh") throw new Error("La pieza ya es una malla editable.");
  if (!CONVERTIBLE.includes(object.type))
    throw new Error("Esta familia todavía no admite conversión a geometría libre.");
  if (object.type === "wall" && (object.params.openings || []).length) {
    throw new Error(
      "Los muros con puertas o ventanas todavía no admiten esta conversión; conserva sus aberturas paramétricas.",
    );
  }
  if (object.component20) throw new Error("Haz único el componente antes de convertirlo.");
  if (object.faceMaterials && Object.keys(object.faceMaterials).length) {
    throw new Error("Esta pieza tiene acabados por cara; todavía no se pueden conservar al convertirla.");
  }
  const vertices = meshParts(object).reduce((n, p) => n + p.positions.length / 3, 0);
  if (vertices > MAX_VERTICES) throw new Error("Esta pieza es demasiado grande para convertirla.");
  const layers = object.params.layers || [];
  const converted = convertToMesh(object, {
    partRecord: (part, i) => {
      const layer = /^layer-\d+$/.test(part.part || "") ? layers[Number(part.part.slice(6))] : null;
      if (layer) return { name: layer.name, material: layer.material, color: layer.color ?? null };
      return { name: `${object.name} · parte ${i + 1}`, material: object.material, color: object.color ?? null };
    },
  });
  if (converted.bim) {
    converted.bim = { ...converted.bim };
    delete converted.bim.link31;
  }
  return converted;
}
