// Layer operations of the CAPAS tab and of the extension API, with their status texts. Hiding or
// locking a layer drops its entities from the selection, since they can no longer be picked.
import {
  addUserLayer,
  ensureLayer,
  entityLayer,
  isLayerLocked,
  layerColor,
  setLayerColor,
  toggleLayerHidden,
  toggleLayerLocked,
} from "./layers.js";

export function installLayerOps(core) {
  const layers = core.layers;

  function changed() {
    core.emit("layerschange");
    core.requestRedraw();
  }

  function dropFromSelection(name) {
    const keep = core.selectedItems().filter((i) => entityLayer(core.doc.objects[i]) !== name);
    core.selection.selectedSet = new Set(keep);
    core.selection.selected = keep.length ? keep[keep.length - 1] : -1;
    core.emit("selectionchange");
  }

  /** Makes a layer current and sets the drawing colour to its colour. */
  core.chooseLayer = (name) => {
    ensureLayer(layers, name);
    layers.current = name;
    core.style.color = layerColor(layers, name);
    changed();
  };

  core.ensureLayer = (name, color) => {
    const layer = ensureLayer(layers, name, color);
    changed();
    return layer;
  };

  /** false with the status when the layer is locked; else current, colour from `color` or the layer. */
  core.setCurrentLayer = (name, color) => {
    if (isLayerLocked(layers, name)) {
      core.setStatus(`La capa ${name} está bloqueada`);
      return false;
    }
    ensureLayer(layers, name, color);
    layers.current = name;
    core.style.color = color || layerColor(layers, name);
    changed();
    return true;
  };

  core.addLayer = (name) => {
    const layer = addUserLayer(layers, name);
    core.style.color = layerColor(layers, layer);
    changed();
    core.setStatus(`Capa ${layer} creada`);
    return layer;
  };

  core.setLayerColor = (name, color) => {
    const value = setLayerColor(layers, name, color);
    if (layers.current === name) core.style.color = value;
    changed();
    core.setStatus(`Capa ${name} · color ${value}`);
    return value;
  };

  core.toggleLayerHidden = (name = layers.current) => {
    const status = toggleLayerHidden(layers, name);
    if (layers.hiddenLayers.has(name)) dropFromSelection(name);
    changed();
    core.setStatus(status);
    return status;
  };

  core.toggleLayerLocked = (name = layers.current) => {
    const status = toggleLayerLocked(layers, name);
    if (layers.lockedLayers.has(name)) dropFromSelection(name);
    changed();
    core.setStatus(status);
    return status;
  };

  /** Tools that create entities refuse a locked current layer with this status. */
  core.currentLayerLocked = () => {
    if (!isLayerLocked(layers, layers.current)) return false;
    core.setStatus(`La capa ${layers.current} está bloqueada`);
    return true;
  };
}
