// CAPAS tab: layer selector, new layer, layer colour, hide/show, lock/unlock, and the drawing
// colour, lineweight and line type that new entities take.
import { isHexColor } from "../core/layer-state.js";

export const LINEWEIGHTS = Object.freeze([0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0]);
export const LINETYPES = Object.freeze(["CONTINUOUS", "DASHED"]);

export function installLayersPanel(core, ribbon) {
  const { el } = ribbon;
  const layers = ribbon.group("capas", "CAPAS");
  const select = ribbon.field(layers, "Capa", el("select", { id: "cad-layer", title: "Capa actual" }));
  ribbon.button(layers, {
    label: "+ Capa",
    id: "cad-layer-add",
    onClick: () => {
      const name = core.askText("Nombre de la nueva capa", "");
      if (name === null) return;
      try {
        core.addLayer(name);
      } catch (err) {
        core.setStatus(err.message);
      }
    },
  });
  ribbon.button(layers, {
    label: "Color capa",
    id: "cad-layer-color",
    onClick: () => {
      const name = core.layers.current;
      const value = core.askText(`Color de la capa ${name} (# y seis dígitos hexadecimales)`, core.layers.colors[name]);
      if (value === null) return;
      try {
        core.setLayerColor(name, value);
      } catch (err) {
        core.setStatus(err.message);
      }
    },
  });
  const hide = ribbon.button(layers, {
    label: "Ocultar capa",
    id: "cad-layer-hide",
    onClick: () => core.toggleLayerHidden(),
  });
  const lock = ribbon.button(layers, {
    label: "Bloquear capa",
    id: "cad-layer-lock",
    onClick: () => core.toggleLayerLocked(),
  });

  const props = ribbon.group("capas", "PROPIEDADES");
  const color = ribbon.field(
    props,
    "Color",
    el("input", { type: "color", id: "cad-color", className: "cad-color", title: "Color de dibujo" }),
  );
  const weight = ribbon.field(props, "Grosor", el("select", { id: "cad-lineweight", title: "Grosor de línea (mm)" }));
  for (const w of LINEWEIGHTS) weight.append(el("option", { value: String(w), text: `${w.toFixed(2)} mm` }));
  const type = ribbon.field(props, "Tipo", el("select", { id: "cad-linetype", title: "Tipo de línea" }));
  for (const t of LINETYPES) type.append(el("option", { value: t, text: t }));

  function refresh() {
    const l = core.layers;
    select.replaceChildren(...l.list.map((name) => el("option", { value: name, text: name })));
    select.value = l.current;
    hide.textContent = l.hiddenLayers.has(l.current) ? "Mostrar capa" : "Ocultar capa";
    lock.textContent = l.lockedLayers.has(l.current) ? "Desbloquear capa" : "Bloquear capa";
    if (isHexColor(core.style.color)) color.value = core.style.color.toLowerCase();
    weight.value = String(core.style.lineweight);
    type.value = core.style.linetype;
  }

  select.addEventListener("change", () => core.chooseLayer(select.value));
  color.addEventListener("input", () => {
    core.style.color = color.value.toLowerCase();
  });
  weight.addEventListener("change", () => {
    core.style.lineweight = Number(weight.value);
  });
  type.addEventListener("change", () => {
    core.style.linetype = type.value;
  });
  core.on("layerschange", refresh);
  refresh();
}
