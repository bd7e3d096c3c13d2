// The furniture tool: each pick places the symbol chosen in BLOQUES › MOBILIARIO as one group of
// ordinary entities in the current style; the tool stays active for further placements.
import { defineTool } from "../commands/tool-registry.js";
import { FURNITURE_CATALOG, FURNITURE_MESSAGES, placeSymbol } from "../../library/src/furniture-catalog.js";

/** The choice of the MOBILIARIO group, kept while the page is open. */
export const furnitureChoice = { id: FURNITURE_CATALOG[0].id, angle: 0, scale: 1 };

export const furnitureTool = defineTool({
  id: "furniture",
  words: ["MOBILIARIO", "FURNITURE"],
  prompt: () => {
    const sym = FURNITURE_CATALOG.find((f) => f.id === furnitureChoice.id);
    return sym ? `Toca el punto de inserción · ${sym.name}` : FURNITURE_MESSAGES.noSymbol;
  },
  point(s, _st, p) {
    const sym = FURNITURE_CATALOG.find((f) => f.id === furnitureChoice.id);
    if (!sym) throw new Error(FURNITURE_MESSAGES.noSymbol);
    const layer = s.currentLayer();
    if (s.isLayerLocked(layer)) throw new Error(FURNITURE_MESSAGES.locked);
    const style = { ...s.core.currentStyle(layer), layer };
    const shapes = placeSymbol(sym, p, {
      angleDeg: furnitureChoice.angle,
      scale: furnitureChoice.scale,
      units: s.core.doc.units,
      style,
      groupId: s.core.newGroupId(),
    });
    s.core.addEntities(shapes, `${sym.name} colocado · ${shapes.length} elementos agrupados`);
  },
});

/** BLOQUES › MOBILIARIO: symbol, rotation, scale and "Colocar". */
export function installFurniturePanel(session, ribbon, focusCanvas = () => {}) {
  const { el } = ribbon;
  const group = ribbon.group("bloques", "MOBILIARIO");
  const symbol = ribbon.field(group, "SÍMBOLO", el("select", { id: "cad-furniture-symbol" }));
  for (const f of FURNITURE_CATALOG) symbol.append(el("option", { value: f.id, text: f.name }));
  const angle = ribbon.field(group, "GIRO", el("select", { id: "cad-furniture-angle" }));
  for (const a of [0, 90, 180, 270]) angle.append(el("option", { value: String(a), text: `${a}°` }));
  const scale = ribbon.field(group, "ESCALA", el("input", { id: "cad-furniture-scale", type: "number", min: "0.1", max: "10", step: "0.1", value: "1" })); // prettier-ignore
  const sync = () => {
    furnitureChoice.id = symbol.value;
    furnitureChoice.angle = Number(angle.value);
    furnitureChoice.scale = scale.value === "" ? NaN : Number(scale.value);
  };
  for (const c of [symbol, angle, scale]) c.addEventListener("change", sync);
  scale.addEventListener("input", sync);
  ribbon.button(group, {
    label: "Colocar",
    id: "cad-furniture-place",
    tool: "furniture",
    onClick: () => {
      sync();
      const sym = FURNITURE_CATALOG.find((f) => f.id === furnitureChoice.id);
      if (!sym) {
        session.setStatus(FURNITURE_MESSAGES.notFound);
        return;
      }
      session.setTool("furniture");
      focusCanvas();
    },
  });
}
