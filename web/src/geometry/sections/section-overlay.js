// The section overlay: the fill of a cut, hatched per material class, and its contour lines as
// screen-space thick lines, in one node that later cuts and picking leave alone.
import * as THREE from "three";
import { LineMaterial } from "three/addons/lines/LineMaterial.js";
import { LineSegments2 } from "three/addons/lines/LineSegments2.js";
import { LineSegmentsGeometry } from "three/addons/lines/LineSegmentsGeometry.js";
import { HATCH_CLASSES, HATCH_TILES } from "./hatch.js";

export const OVERLAY_NAME = "Relleno y contornos de sección";
const CONTOUR_COLOUR = 0x20282e;
const TILE_PX = 64;
const TILE_METRES = 0.06; // world size of one hatch tile unit on screen

const textures = new Map();

/** The hatch texture of a class: white with dark line work, repeating. */
export function hatchTexture(kind) {
  let texture = textures.get(kind);
  if (texture) return texture;
  const tile = HATCH_TILES[kind] || HATCH_TILES.generic;
  const data = new Uint8Array(TILE_PX * TILE_PX * 4).fill(255);
  const ink = kind === "metal" ? 70 : 95;
  const plot = (x, y) => {
    const px = ((Math.round(x) % TILE_PX) + TILE_PX) % TILE_PX;
    const py = ((Math.round(y) % TILE_PX) + TILE_PX) % TILE_PX;
    const k = 4 * (py * TILE_PX + px);
    data[k] = data[k + 1] = data[k + 2] = ink;
  };
  // Lines two pixels wide, drawn across the tile edge so the repeat has no seam.
  for (const [x0, y0, x1, y1] of tile.lines || []) {
    const steps = Math.ceil(Math.hypot(x1 - x0, y1 - y0) * TILE_PX * 2) + 1;
    for (let s = 0; s <= steps; s++) {
      const x = (x0 + ((x1 - x0) * s) / steps) * TILE_PX;
      const y = (y0 + ((y1 - y0) * s) / steps) * TILE_PX;
      plot(x, y);
      plot(x + 1, y);
    }
  }
  for (const [cx, cy, r] of tile.dots || []) {
    const rr = r * TILE_PX;
    for (let y = -rr; y <= rr; y++)
      for (let x = -rr; x <= rr; x++) if (x * x + y * y <= rr * rr) plot(cx * TILE_PX + x, cy * TILE_PX + y);
  }
  texture = new THREE.DataTexture(data, TILE_PX, TILE_PX, THREE.RGBAFormat);
  texture.wrapS = texture.wrapT = THREE.RepeatWrapping;
  texture.magFilter = THREE.LinearFilter;
  texture.minFilter = THREE.LinearMipmapLinearFilter;
  texture.generateMipmaps = true;
  texture.colorSpace = THREE.NoColorSpace; // a mask, not a colour
  texture.needsUpdate = true;
  texture.userData.size = tile.size;
  textures.set(kind, texture);
  return texture;
}

// The hatch texture is a mask (dark on the lines). Lines are drawn darker than a light cut colour
// and lighter than a dark one, so the hatch reads on every fill.
const HATCH_FRAGMENT = `
#include <color_fragment>
#ifdef USE_MAP
  float hatchInk = clamp((1.0 - texture2D(map, vMapUv).r) * 1.6, 0.0, 1.0);
  float hatchLum = dot(diffuseColor.rgb, vec3(0.2126, 0.7152, 0.0722));
  vec3 hatchLine = hatchLum > 0.12 ? diffuseColor.rgb * 0.28 : diffuseColor.rgb + vec3(0.32);
  diffuseColor.rgb = mix(diffuseColor.rgb, hatchLine, hatchInk);
#endif
`;

function hatchShader(shader) {
  shader.fragmentShader = shader.fragmentShader
    .replace("#include <map_fragment>", "")
    .replace("#include <color_fragment>", HATCH_FRAGMENT);
}

function fillMaterial(map, vertexColors, colour) {
  const material = new THREE.MeshBasicMaterial({
    color: vertexColors ? 0xffffff : colour,
    vertexColors,
    map,
    side: THREE.DoubleSide,
    polygonOffset: true,
    polygonOffsetFactor: -1,
    polygonOffsetUnits: -1,
  });
  if (map) {
    material.onBeforeCompile = hatchShader;
    material.customProgramCacheKey = () => "section-hatch";
  }
  return material;
}

/**
 * @param {ReturnType<import("./section-cut.js").sectionCut>} result
 * @param {number} [width] contour width in pixels (clamped to 1–8)
 * @param {string} [fillColour] used when the result has no vertex colours
 * @param {{hatch?: boolean, showFill?: boolean}} [options] hatch: pattern per material class
 * @returns {THREE.Group}
 */
export function sectionOverlay(result, width = 3, fillColour = "#4c5155", { hatch = true, showFill = true } = {}) {
  const group = new THREE.Group();
  group.name = OVERLAY_NAME;
  group.userData.sectionOverlay = true;
  group.userData.closedLoops = result.closedLoops;
  group.userData.openChains = result.openChains;
  group.userData.limited = result.limited;

  if (result.indices.length) {
    const vertexColors = result.colors.length === result.positions.length;
    const colours = vertexColors ? new Float32Array(result.colors) : null;
    if (colours) {
      // Cut colours are sRGB; the renderer works in linear light.
      const c = new THREE.Color();
      for (let i = 0; i < colours.length; i += 3) {
        c.setRGB(colours[i], colours[i + 1], colours[i + 2], THREE.SRGBColorSpace);
        colours[i] = c.r;
        colours[i + 1] = c.g;
        colours[i + 2] = c.b;
      }
    }
    const frame = result.frame;
    const uv = new Float32Array((result.positions.length / 3) * 2);
    for (let i = 0, k = 0; i < result.positions.length; i += 3, k += 2) {
      const dx = result.positions[i] - frame.origin[0];
      const dy = result.positions[i + 1] - frame.origin[1];
      const dz = result.positions[i + 2] - frame.origin[2];
      uv[k] = (dx * frame.u[0] + dy * frame.u[1] + dz * frame.u[2]) / TILE_METRES;
      uv[k + 1] = (dx * frame.v[0] + dy * frame.v[1] + dz * frame.v[2]) / TILE_METRES;
    }
    // One mesh per hatch class, sharing the vertex attributes (they are disposed together).
    const byClass = new Map();
    if (!hatch || !result.triangleHatch?.length) byClass.set(hatch ? HATCH_CLASSES[0] : "none", result.indices);
    else {
      const counts = new Uint32Array(HATCH_CLASSES.length);
      const classOf = result.triangleHatch;
      for (let t = 0; t < classOf.length; t++) counts[classOf[t]] += 1;
      const lists = Array.from(counts, (count) => (count ? new Uint32Array(3 * count) : null));
      const filled = new Uint32Array(HATCH_CLASSES.length);
      for (let t = 0; t < classOf.length; t++) {
        const c = classOf[t];
        const at = 3 * filled[c]++;
        lists[c][at] = result.indices[3 * t];
        lists[c][at + 1] = result.indices[3 * t + 1];
        lists[c][at + 2] = result.indices[3 * t + 2];
      }
      lists.forEach((list, c) => list && byClass.set(HATCH_CLASSES[c], list));
    }
    const position = new THREE.Float32BufferAttribute(result.positions, 3);
    const colour = colours ? new THREE.BufferAttribute(colours, 3) : null;
    const fill = new THREE.Group();
    fill.name = "relleno";
    fill.visible = showFill;
    for (const [kind, list] of byClass) {
      const geometry = new THREE.BufferGeometry();
      geometry.setAttribute("position", position);
      if (colour) geometry.setAttribute("color", colour);
      let map = null;
      if (kind !== "none") {
        map = hatchTexture(kind);
        const scale = 1 / map.userData.size;
        const scaled = new Float32Array(uv.length);
        for (let i = 0; i < uv.length; i++) scaled[i] = uv[i] * scale;
        geometry.setAttribute("uv", new THREE.BufferAttribute(scaled, 2));
      }
      geometry.setIndex(new THREE.BufferAttribute(list instanceof Uint32Array ? list : Uint32Array.from(list), 1));
      const mesh = new THREE.Mesh(geometry, fillMaterial(map, Boolean(colours), fillColour));
      mesh.name = "relleno-" + kind;
      mesh.renderOrder = 2;
      mesh.userData.hatch = kind;
      fill.add(mesh);
    }
    group.add(fill);
  }

  if (result.contours.length) {
    const geometry = new LineSegmentsGeometry();
    // The line geometry takes single-precision positions (the cut keeps doubles).
    geometry.setPositions(Float32Array.from(result.contours));
    const material = new LineMaterial({
      color: CONTOUR_COLOUR,
      linewidth: Math.min(8, Math.max(1, Number.isFinite(width) ? width : 3)),
      alphaToCoverage: true,
    });
    const lines = new LineSegments2(geometry, material);
    lines.name = "contornos";
    lines.renderOrder = 3;
    group.add(lines);
  }
  group.traverse((node) => {
    node.userData.sectionOverlay = true;
    node.raycast = () => {};
  });
  return group;
}

/** Frees what an overlay owns (its geometries and materials; hatch textures are shared). */
export function disposeOverlay(group) {
  group.traverse((node) => {
    node.geometry?.dispose();
    node.material?.dispose();
  });
}

/** Tells the contour lines the size of the view in pixels (they are sized on screen). */
export function setOverlayResolution(group, width, height) {
  group.traverse((node) => {
    if (node.material?.isLineMaterial) node.material.resolution.set(width, height);
  });
}
