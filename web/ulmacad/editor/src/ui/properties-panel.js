// The properties panel ("PROPIEDADES DEL OBJETO") in the aside beside the stage. It follows every
// selection change; with one entity it edits layer, colour, lineweight, line type, a text's height
// and the two points of entities that have them, applied as one transaction.
import { entityLayer, layerColor } from "../core/layer-state.js";
import { LINETYPES, applyProperties, propertyValues } from "../modify/properties.js";
import { LINEWEIGHTS } from "./layers-panel.js";

function make(doc, tag, props = {}, children = []) {
  const node = doc.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (k === "text") node.textContent = v;
    else if (v !== undefined && v !== null) node.setAttribute(k, v);
  }
  for (const c of children) node.append(c);
  return node;
}

/**
 * @param {object} core
 * @param {{aside: HTMLElement, layers: () => string[], editText?: () => void}} parts
 * @returns {{toggle: () => boolean, refresh: () => void}}
 */
export function installPropertiesPanel(core, { aside, layers, editText = () => {} }) {
  const doc = aside.ownerDocument;
  let open = false;

  function field(label, control) {
    control.setAttribute("style", "width:120px;background:#0d1822;color:#e8f1fa;border:1px solid #2d4e6e");
    return make(
      doc,
      "label",
      { class: "cad-prop-row", style: "display:flex;justify-content:space-between;gap:6px;margin:4px 0" },
      [label, control],
    );
  }

  function render() {
    aside.textContent = "";
    aside.append(make(doc, "h3", { style: "margin:6px 8px;font-size:13px", text: "PROPIEDADES DEL OBJETO" }));
    const body = make(doc, "div", { style: "padding:0 8px 8px" });
    aside.append(body);
    const items = core.selectedItems();
    const objects = core.doc.objects;
    if (!items.length) {
      body.append(make(doc, "p", { text: "Selecciona una entidad para editar sus propiedades." }));
      return;
    }
    if (items.length > 1) {
      body.append(
        make(doc, "p", {
          text: `${items.length} objetos seleccionados. Puedes moverlos, copiarlos o eliminarlos como conjunto.`,
        }),
      );
      const texts = items.filter((i) => objects[i].type === "text").length;
      if (texts) {
        const b = make(doc, "button", {
          type: "button",
          id: "cad-prop-text-format",
          text: `Editar formato de ${texts} textos…`,
        });
        b.addEventListener("click", editText);
        body.append(b);
      }
      return;
    }
    const index = items[0];
    const e = objects[index];
    const values = propertyValues(e, layerColor(core.layers, entityLayer(e)), core.view.zoom);
    const layer = make(doc, "select", { id: "cad-prop-layer" });
    const names = [...new Set([...layers(), values.layer])];
    for (const name of names) layer.append(make(doc, "option", { value: name, text: name }));
    layer.value = values.layer;
    const color = make(doc, "input", { type: "color", id: "cad-prop-color", value: values.color });
    const weight = make(doc, "select", { id: "cad-prop-lineweight" });
    const weights = [...new Set([...LINEWEIGHTS, values.lineweight])];
    for (const w of weights) weight.append(make(doc, "option", { value: String(w), text: `${w.toFixed(2)} mm` }));
    weight.value = String(values.lineweight);
    const type = make(doc, "select", { id: "cad-prop-linetype" });
    const types = [...LINETYPES];
    if (!types.some(([id]) => id === values.linetype)) types.push([values.linetype, values.linetype]);
    for (const [id, label] of types) type.append(make(doc, "option", { value: id, text: label }));
    type.value = values.linetype;
    body.append(
      field("Capa", layer),
      field("Color de línea", color),
      field("Grosor de línea", weight),
      field("Tipo de línea", type),
    );
    const inputs = {};
    if (e.type === "text") {
      const b = make(doc, "button", {
        type: "button",
        id: "cad-prop-edit-text",
        text: "Editar contenido y tipografía…",
      });
      b.addEventListener("click", editText);
      body.append(b);
      inputs.textHeight = make(doc, "input", { id: "cad-prop-text-height", value: String(values.textHeight) });
      body.append(field(`Altura del texto (${core.doc.units})`, inputs.textHeight));
      body.append(
        make(doc, "p", {
          style: "opacity:.8",
          text: `Fuente: ${e.textFontFile || "txt.shx"} · doble clic sobre el texto para editarlo`,
        }),
      );
    }
    if (values.x1 !== undefined) {
      for (const [key, label] of [
        ["x1", "X inicial"],
        ["y1", "Y inicial"],
        ["x2", "X final"],
        ["y2", "Y final"],
      ]) {
        inputs[key] = make(doc, "input", { id: `cad-prop-${key}`, value: values[key] });
        body.append(field(label, inputs[key]));
      }
    }
    const message = make(doc, "div", { id: "cad-prop-message", style: "min-height:14px;color:#ffb4a0" });
    const apply = make(doc, "button", { type: "button", id: "cad-prop-apply", text: "Aplicar propiedades" });
    apply.addEventListener("click", () => {
      try {
        if (core.doc.objects[index] !== e) throw new Error("El dibujo cambió; vuelve a seleccionar la entidad");
        if (core.layers.lockedLayers.has(layer.value) || !core.isEditable(e))
          throw new Error(
            `La capa ${core.layers.lockedLayers.has(layer.value) ? layer.value : entityLayer(e)} está bloqueada`,
          );
        const record = applyProperties(e, {
          layer: layer.value,
          color: color.value,
          lineweight: weight.value,
          linetype: type.value,
          ...Object.fromEntries(Object.entries(inputs).map(([k, input]) => [k, input.value])),
        });
        core.transaction("Propiedades", (list) => {
          list[index] = record;
        });
        core.selectExactly([index]);
        core.statusAfterSave("Propiedades actualizadas");
      } catch (err) {
        message.textContent = err.message;
        core.setStatus(err.message);
      }
    });
    body.append(apply, message);
  }

  function refresh() {
    aside.hidden = !open;
    if (open) render();
  }
  core.on("selectionchange", refresh);
  core.on("change", () => open && refresh());
  return {
    toggle() {
      open = !open;
      refresh();
      return open;
    },
    refresh,
    get open() {
      return open;
    },
  };
}
