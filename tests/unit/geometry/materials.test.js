// The basic render materials and the fallback of unknown ids.
import { test } from "node:test";
import assert from "node:assert/strict";
import { BASIC_MATERIALS, catalogEntry, renderMaterial } from "../../../web/src/geometry/index.js";

test("los diez materiales básicos con sus valores físicos", () => {
  assert.deepEqual(
    BASIC_MATERIALS.map((m) => m.id),
    ["white", "concrete", "wood", "brick", "steel", "glass", "grass", "blue", "yellow", "dark"],
  );
  const steel = renderMaterial("steel");
  assert.equal(steel.metalness, 0.8);
  assert.equal(steel.roughness, 0.25);
  assert.equal(steel.envMapIntensity, 1.15);
  assert.equal(steel.name, "Acero");
  const glass = renderMaterial({ material: "glass" });
  assert.ok(glass.transparent && !glass.depthWrite);
  assert.equal(glass.opacity, 0.32);
  assert.equal(glass.clearcoat, 1);
  assert.equal(glass.clearcoatRoughness, 0.18);
  const white = renderMaterial("white");
  assert.equal(white.roughness, 0.86);
  assert.equal(white.envMapIntensity, 0.75);
  assert.ok(!white.transparent && white.depthWrite);
});

test("un id desconocido se ve como white; el color propio sustituye al del material", () => {
  assert.equal(catalogEntry("pbr-oak-inexistente").id, "white");
  assert.equal(renderMaterial({ material: "nada" }).userData.materialId, "white");
  const tinted = renderMaterial({ material: "wood", color: "#FF0000" });
  assert.equal(tinted.color.getHexString(), "ff0000");
  assert.equal(tinted.roughness, 0.72);
  assert.equal(renderMaterial({ material: "wood", color: "rojo" }).color.getHexString(), "b98650");
  assert.equal(renderMaterial({ material: "wood", color: null }), renderMaterial("wood"), "compartido");
});
