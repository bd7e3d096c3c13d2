// The takeoff as CSV, through the product's one CSV writer (byte-order mark, quoted fields,
// neutralised formulas, ";" and CR LF): elements, materials by level, layers by element.
import { toCsv, safeDownloadName } from "../../../common/csv.js";

const f4 = (x) => x.toFixed(4);

export const TAKEOFF_NOTE =
  "No descuenta intersecciones entre piezas. Las mallas cerradas aportan volumen, pero no área ni longitud. Áreas de muro: una cara neta. Cubiertas: proyección en planta. Cilindros: volumen circular teórico.";

/** The CSV text of a takeoff result; refused when nothing was measured. */
export function takeoffCsv(result) {
  if (!result.elements.length) throw new Error("No hay elementos BIM para exportar.");
  const rows = [
    ["KORVADELO · Cantidades geométricas · SI"],
    [TAKEOFF_NOTE],
    ["Merma %", result.waste],
    [],
    ["ELEMENTOS"],
    [
      "Código",
      "Elemento",
      "Categoría",
      "Nivel",
      "Unidades",
      "Longitud m",
      "Área neta m²",
      "Volumen neto m³",
      "Aberturas",
      "Área de aberturas m²",
    ],
    ...result.elements.map((e) => [
      e.code,
      e.name,
      e.category,
      e.level,
      e.count,
      f4(e.length),
      f4(e.area),
      f4(e.volume),
      e.openings,
      f4(e.openingArea),
    ]),
    [],
    ["MATERIALES POR NIVEL"],
    ["Nivel", "Material", "Elementos", "Área de capas m²", "Volumen m³", "Área con merma m²", "Volumen con merma m³"],
    ...result.materials.map((m) => [
      m.level,
      m.name,
      m.count,
      f4(m.area),
      f4(m.volume),
      f4(m.orderArea),
      f4(m.orderVolume),
    ]),
    [],
    ["CAPAS POR ELEMENTO"],
    ["Código", "Elemento", "Nivel", "Capa", "Material", "Área m²", "Volumen m³"],
    ...result.elements.flatMap((e) =>
      e.layers.map((l) => [e.code, e.name, e.level, l.name, l.material, f4(l.area), f4(l.volume)]),
    ),
  ];
  return toCsv(rows); // an empty row is an empty line
}

/** Download name of the takeoff: the project name made safe, then ".cantidades.csv". */
export function takeoffFileName(projectName) {
  return safeDownloadName(projectName, "cantidades.csv");
}
