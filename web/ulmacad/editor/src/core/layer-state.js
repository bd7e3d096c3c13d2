// Layer state of the open page. The document stores only each entity's layer name; colours,
// the list, and the hidden and locked sets live while the page is open and are never saved.

export const DEFAULT_LAYERS = Object.freeze([
  ["General", "#dce8f5"],
  ["Muros", "#56b7e8"],
  ["Cotas", "#f3c83e"],
  ["Detalles", "#c69cff"],
  ["Topografía", "#70d6a3"],
  ["Vialidad", "#ff9b6b"],
]);
export const NEW_LAYER_COLOR = "#62b8e8";
export const GENERAL_LAYER = "General";

const COLOR_PATTERN = /^#[0-9a-f]{6}$/i;

/** True for "#" followed by six hexadecimal digits. */
export function isHexColor(value) {
  return typeof value === "string" && COLOR_PATTERN.test(value);
}

export function createLayerState() {
  return {
    colors: Object.fromEntries(DEFAULT_LAYERS),
    list: DEFAULT_LAYERS.map(([name]) => name),
    current: GENERAL_LAYER,
    hiddenLayers: new Set(),
    lockedLayers: new Set(),
  };
}

/** Layer name of an entity ("General" when absent). */
export function entityLayer(entity) {
  return typeof entity.layer === "string" && entity.layer !== "" ? entity.layer : GENERAL_LAYER;
}

/** Colour of a layer, falling back to General's. */
export function layerColor(state, name) {
  return state.colors[name] || state.colors[GENERAL_LAYER] || DEFAULT_LAYERS[0][1];
}

export function isLayerHidden(state, name) {
  return state.hiddenLayers.has(name);
}

export function isLayerLocked(state, name) {
  return state.lockedLayers.has(name);
}

/** True when the entity is drawn, picked and snapped to. */
export function isEntityVisible(state, entity) {
  return !state.hiddenLayers.has(entityLayer(entity));
}

/** True when the entity may be picked: visible and not locked. */
export function isEntityEditable(state, entity) {
  const layer = entityLayer(entity);
  return !state.hiddenLayers.has(layer) && !state.lockedLayers.has(layer);
}

/** Checks a layer name typed by the user; returns it trimmed or throws the Spanish message. */
export function validLayerName(name) {
  const trimmed = typeof name === "string" ? name.trim() : "";
  if (!trimmed) throw new Error("Escribe un nombre de capa");
  if (trimmed.length > 255) throw new Error("El nombre de capa admite como máximo 255 caracteres");
  return trimmed;
}

/** Stores the colour when given and appends the layer to the list when absent (tool modules). */
export function ensureLayer(state, name, color) {
  const layer = validLayerName(name);
  if (color !== undefined && color !== null) {
    if (!isHexColor(color)) throw new Error("Color no válido: usa # y seis dígitos hexadecimales");
    state.colors[layer] = color.toLowerCase();
  } else if (!state.colors[layer]) {
    state.colors[layer] = NEW_LAYER_COLOR;
  }
  if (!state.list.includes(layer)) state.list.push(layer);
  return layer;
}

/** "+ Capa": a new layer with the user colour, made current. */
export function addUserLayer(state, name) {
  const layer = validLayerName(name);
  if (state.list.includes(layer)) throw new Error(`La capa ${layer} ya existe`);
  state.colors[layer] = state.colors[layer] || NEW_LAYER_COLOR;
  state.list.push(layer);
  state.current = layer;
  return layer;
}

/** "Color capa". */
export function setLayerColor(state, name, color) {
  const value = typeof color === "string" ? color.trim() : "";
  if (!isHexColor(value)) throw new Error("Color no válido: usa # y seis dígitos hexadecimales");
  state.colors[name] = value.toLowerCase();
  return state.colors[name];
}

/** Hides or shows a layer; returns the status text. */
export function toggleLayerHidden(state, name) {
  if (state.hiddenLayers.has(name)) {
    state.hiddenLayers.delete(name);
    return `Capa ${name} visible`;
  }
  state.hiddenLayers.add(name);
  return `Capa ${name} oculta`;
}

/** Locks or unlocks a layer; returns the status text. */
export function toggleLayerLocked(state, name) {
  if (state.lockedLayers.has(name)) {
    state.lockedLayers.delete(name);
    return `Capa ${name} desbloqueada`;
  }
  state.lockedLayers.add(name);
  return `Capa ${name} bloqueada`;
}
