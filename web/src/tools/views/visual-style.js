// Display style and light (`visual09`): the styles recolour the model's materials and outlines and
// change the background; the light record places and dims the sun and the sky light. Pure rules
// first, then the part that applies them to the view.
import * as THREE from "three";
import { normaliseVisual } from "../../model/index.js";
import { aimSun } from "../../shell/scene-setup.js";
import { sunDirection } from "./solar-position.js";

export const STYLE_LABELS = Object.freeze({
  material: "Materiales",
  sketch: "Boceto a tinta",
  clay: "Maqueta blanca",
  blueprint: "Plano azul",
  blueprintLight: "Plano concurso",
  watercolor: "Acuarela suave",
  cardboard: "Maqueta de cartón",
});

const BACKGROUNDS = { blueprintLight: "#a9b9e6", blueprint: "#102e50", sketch: "#f6f1e6" };
const SURFACES = {
  sketch: "#fbfaf5",
  clay: "#f1efe9",
  blueprint: "#1f5a96",
  blueprintLight: "#e9eefb",
  cardboard: "#c9a676",
};
const EDGES = {
  sketch: "#1d1d1f",
  clay: "#8b8a86",
  blueprint: "#d9e8ff",
  blueprintLight: "#27498f",
  watercolor: "#6b6358",
  cardboard: "#5a4128",
};

/** Background of the view for a style ("#a9b9e6", "#102e50", "#f6f1e6", else the document's). */
export function styleBackground(style, documentBackground) {
  return BACKGROUNDS[style] ?? documentBackground;
}

/** The surface colour a style gives a material of colour `hex` (null: unchanged). */
export function styledSurface(style, hex) {
  if (SURFACES[style]) return SURFACES[style];
  if (style === "watercolor") {
    // A soft wash: the material's colour halfway to paper white.
    const c = new THREE.Color(hex);
    const paper = new THREE.Color("#fffdf6");
    return "#" + c.lerp(paper, 0.45).getHexString();
  }
  return null;
}

/** The outline colour of a style (null: unchanged). */
export function styledEdge(style) {
  return EDGES[style] ?? null;
}

/**
 * Applies `visual09` to the view: styles of materials and outlines, background, sun and sky light.
 * Styled materials are copies kept per original; the originals stay shared and unchanged.
 */
export function createVisualStyle({ viewport, model, state }) {
  const copies = new Map(); // original uuid + style → copy
  const hemisphere = viewport.scene.children.find((c) => c.isHemisphereLight);
  let styled = false;

  function styledCopy(original, style) {
    const key = original.uuid + "|" + style;
    let copy = copies.get(key);
    if (!copy) {
      copy = original.clone();
      copy.userData = { ...original.userData, shared: false, styleCopy: true };
      if (original.isLineBasicMaterial || original.isLineMaterial) {
        const edge = styledEdge(style);
        if (edge) copy.color?.set(edge);
      } else if (copy.color) {
        const surface = styledSurface(style, "#" + original.color.getHexString());
        if (surface) {
          copy.color.set(surface);
          copy.map = null;
          copy.metalness = 0;
          copy.roughness = 0.95;
          copy.clearcoat = 0;
          copy.vertexColors = style === "watercolor" ? original.vertexColors : false;
          copy.envMapIntensity = 0.4;
        }
      }
      copies.set(key, copy);
    }
    // The cut plane may have changed since the copy was made.
    copy.clippingPlanes = original.clippingPlanes;
    return copy;
  }

  function restyle(root, style) {
    root.traverse((node) => {
      if (!node.material || Array.isArray(node.material) || node.userData.sectionOverlay) return;
      const original = node.userData.styleOriginal ?? node.material;
      if (style === "material") {
        if (node.userData.styleOriginal) {
          node.material = original;
          delete node.userData.styleOriginal;
        }
        return;
      }
      node.userData.styleOriginal = original;
      node.material = styledCopy(original, style);
    });
  }

  /** Applies the document's style and light to the view. */
  function apply() {
    const visual = normaliseVisual(model.doc.settings.visual09);
    const style = visual.style;
    if (style !== "material" || styled) {
      restyle(viewport.batchRoot, style);
      restyle(viewport.modelRoot, style);
      styled = style !== "material";
    }
    viewport.scene.background = new THREE.Color(styleBackground(style, model.doc.settings.background || "#e9eef5"));
    const sun = viewport.sun;
    sun.intensity = visual.sun ? visual.intensity : 0;
    if (hemisphere) hemisphere.intensity = visual.ambient;
    sun.userData.direction = new THREE.Vector3(...sunDirection(visual.azimuth, Math.max(visual.elevation, 1)));
    const aim = sun.userData.aim;
    aimSun(sun, aim?.centre, aim?.radius);
    const shadows = state.display.shadows && visual.shadows && visual.sun;
    if (sun.castShadow !== shadows) sun.castShadow = shadows;
    viewport.shadowsChanged();
  }

  return { apply };
}
