// While a group is open for editing, everything outside it is dimmed: a light veil is drawn over
// the whole view, then the group once more on top of the veil. The copy shares the group's
// geometry, takes the depth the first drawing left (so what hides the group still hides it) and
// is drawn in the transparent pass, after the veil.
import * as THREE from "three";
import { editedGroupRoot } from "./draw-input.js";

const VEIL_OPACITY = 0.55;

/** A copy of a material drawn in the transparent pass, over the veil, where its first drawing was. */
function overVeil(material) {
  const copy = material.clone();
  copy.transparent = true;
  copy.depthFunc = THREE.LessEqualDepth;
  copy.depthWrite = false;
  return copy;
}

export function installGroupFocus(editor) {
  const { viewport, state, events } = editor;
  const veil = new THREE.Mesh(
    new THREE.PlaneGeometry(2, 2),
    new THREE.ShaderMaterial({
      vertexShader: "void main() { gl_Position = vec4(position.xy, 0.0, 1.0); }",
      fragmentShader: `void main() { gl_FragColor = vec4(0.95, 0.96, 0.98, ${VEIL_OPACITY.toFixed(2)}); }`,
      transparent: true,
      depthTest: false,
      depthWrite: false,
    }),
  );
  veil.name = "velo-grupo";
  veil.frustumCulled = false;
  veil.renderOrder = 900;
  veil.visible = false;
  viewport.overlayRoot.add(veil);
  let copy = null;

  function dropCopy() {
    if (!copy) return;
    viewport.overlayRoot.remove(copy);
    copy.traverse((n) => {
      if (!n.userData.focusMaterial) return;
      for (const m of Array.isArray(n.material) ? n.material : [n.material]) m.dispose();
    });
    copy = null;
  }

  function refresh() {
    dropCopy();
    const group = state.groupStack.length ? editedGroupRoot(editor) : null;
    veil.visible = Boolean(group);
    if (group) {
      group.updateWorldMatrix(true, true);
      copy = group.clone();
      copy.name = "grupo-en-edicion";
      copy.matrixAutoUpdate = false;
      copy.matrix.copy(group.matrixWorld);
      copy.traverse((n) => {
        n.layers.set(0);
        n.renderOrder = 901;
        if (n.isMesh || n.isLine) {
          n.material = Array.isArray(n.material) ? n.material.map(overVeil) : overVeil(n.material);
          n.userData = { ...n.userData, focusMaterial: true };
        }
      });
      copy.traverse((n) => {
        // Group nodes keep their own transforms under the copied world matrix.
        if (n !== copy) n.matrixAutoUpdate = true;
      });
      viewport.overlayRoot.add(copy);
    }
    viewport.requestRender();
  }

  for (const name of ["group", "rebuilt", "loaded"]) events.on(name, refresh);
  // Escape and loading leave the group without a "group" event: follow the stack when it emptied.
  for (const name of ["tool", "selection"]) {
    events.on(name, () => {
      if (Boolean(state.groupStack.length) !== veil.visible) refresh();
    });
  }
  return { refresh };
}
