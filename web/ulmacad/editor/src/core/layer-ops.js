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
} from "./layer-state.js";

/** The layer services of the editor context, over the core's layer state. */
export function createLayerOps(core) {
  const layers = core.layers;

  function changed() {
    core.emit("layerschange");
    core.requestRedraw();
  }

  function dropFromSelection(name) {
    core.selectExactly(core.selectedItems().filter((i) => entityLayer(core.doc.objects[i]) !== name));
  }

  return Object.freeze({
    /** Makes a layer current and sets the drawing colour to its colour. */
    chooseLayer(name) {
      ensureLayer(layers, name);
      layers.current = name;
      core.style.color = layerColor(layers, name);
      changed();
    },

    ensureLayer(name, color) {
      const layer = ensureLayer(layers, name, color);
      changed();
      return layer;
    },

    /** false with the status when the layer is locked; else current, colour from `color` or the layer. */
    setCurrentLayer(name, color) {
      if (isLayerLocked(layers, name)) {
        core.setStatus(`La capa ${name} está bloqueada`);
        return false;
      }
      ensureLayer(layers, name, color);
      layers.current = name;
      core.style.color = color || layerColor(layers, name);
      changed();
      return true;
    },

    addLayer(name) {
      const layer = addUserLayer(layers, name);
      core.style.color = layerColor(layers, layer);
      changed();
      core.setStatus(`Capa ${layer} creada`);
      return layer;
    },

    setLayerColor(name, color) {
      const value = setLayerColor(layers, name, color);
      if (layers.current === name) core.style.color = value;
      changed();
      core.setStatus(`Capa ${name} · color ${value}`);
      return value;
    },

    toggleLayerHidden(name = layers.current) {
      const status = toggleLayerHidden(layers, name);
      if (layers.hiddenLayers.has(name)) dropFromSelection(name);
      changed();
      core.setStatus(status);
      return status;
    },

    toggleLayerLocked(name = layers.current) {
      const status = toggleLayerLocked(layers, name);
      if (layers.lockedLayers.has(name)) dropFromSelection(name);
      changed();
      core.setStatus(status);
      return status;
    },

    /** Tools that create entities refuse a locked current layer with this status. */
    currentLayerLocked() {
      if (!isLayerLocked(layers, layers.current)) return false;
      core.setStatus(`La capa ${layers.current} está bloqueada`);
      return true;
    },
  });
}
