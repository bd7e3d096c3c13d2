// The catalog of finishes: its order, its generated names and values, the fallback of unknown
// ids, the panel categories and the search.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  CATALOG,
  PANEL_CATEGORIES,
  catalogEntry,
  entryOrigin,
  isTextured,
  panelCategory,
  renderMaterial,
  searchCatalog,
} from "../../../web/src/geometry/index.js";
import { proceduralCache, setTextureResolution } from "../../../web/src/geometry/materials/textures.js";

test("641 ids únicos: 10 fotográficos, 10 básicos, 56 variantes, 565 procedurales en ese orden", () => {
  assert.equal(CATALOG.length, 641);
  assert.equal(new Set(CATALOG.map((e) => e.id)).size, 641);
  const ids = CATALOG.map((e) => e.id);
  assert.deepEqual(ids.slice(0, 3), ["pbr-oak", "pbr-walnut", "pbr-concrete"]);
  assert.equal(ids[9], "pbr-metal");
  assert.deepEqual(ids.slice(10, 20), [
    "white",
    "concrete",
    "wood",
    "brick",
    "steel",
    "glass",
    "grass",
    "blue",
    "yellow",
    "dark",
  ]);
  assert.deepEqual(ids.slice(20, 23), ["finish-0-0", "finish-0-1", "finish-0-2"]);
  assert.equal(ids[52], "glass-0");
  assert.deepEqual(ids.slice(60, 63), ["metal-0-0", "metal-0-1", "metal-1-0"]);
  assert.equal(ids[75], "metal-7-1");
  assert.equal(ids[76], "surface11-brick-0");
  assert.equal(ids[640], "surface11-ceiling-9");
  assert.equal(CATALOG.filter((e) => e.procedural).length, 565);
  assert.ok(CATALOG.slice(76).every((e) => e.source === "Original procedural KORVADELO"));
});

test("nombres y valores generados de las familias", () => {
  const rows = [
    ["surface11-wood-1", "Madera 02 · satinado", { roughness: 0.42, clearcoat: 0.25 }],
    ["surface11-wood-2", "Madera 03 · pulido", { roughness: 0.15, clearcoat: 0.8 }],
    ["surface11-brick-2", "Ladrillo 03 · mate", { roughness: 0.86, clearcoat: 0, relief: 0.5 }],
    ["surface11-water-3", "Agua 04 · mate", { roughness: 0.12, opacity: 0.65 }],
    ["surface11-metal-5", "Metal 06 · pulido", { metalness: 0.9 }],
    ["surface11-plaster-0", "Estuco 01 · mate", { relief: 0.25, color: "#ece4d6" }],
    ["surface11-tile-79", "Baldosa 80 · satinado", { color: "#5c6c74" }],
    ["finish-2-3", "Mármol oscuro", { color: "#8c6750", asset: "marble_01", clearcoat: 0.6 }],
    ["glass-5", "Vidrio esmerilado", { opacity: 0.65, roughness: 0.7, clearcoat: 1 }],
    ["glass-1", "Vidrio azul", { opacity: 0.28, roughness: 0.06 }],
    ["metal-1-0", "Latón satinado", { roughness: 0.55, metalness: 0.95 }],
    ["metal-7-1", "Cobre rosado pulido", { roughness: 0.12 }],
    ["pbr-oak", "Roble natural", { asset: "oak_wood_planks", color: "#ffffff", relief: 0.5 }],
  ];
  for (const [id, name, values] of rows) {
    const entry = catalogEntry(id);
    assert.equal(entry.id, id);
    assert.equal(entry.name, name);
    for (const [k, v] of Object.entries(values)) assert.equal(entry[k], v, `${id}.${k}`);
  }
  assert.deepEqual(catalogEntry("surface11-tile-5").tile, [1.5, 2]);
  assert.deepEqual(catalogEntry("surface11-tile-7").tile, [2.5, 1.5]);
  assert.deepEqual(catalogEntry("surface11-tile-7").procedural, { kind: "tile", seed: 8 });
  assert.deepEqual(catalogEntry("pbr-walnut").tile, [1, 1]);
});

test("un id desconocido, vacío o no textual da white", () => {
  for (const id of ["surface11-wood-65", "", undefined, null, 7, "constructor", "__proto__"]) {
    assert.equal(catalogEntry(id).id, "white", String(id));
  }
  assert.equal(renderMaterial({ material: "surface11-wood-99" }).userData.materialId, "white");
});

test("cada id da un material de render con su nombre; los texturizados llevan sus tres mapas", () => {
  setTextureResolution(16); // the images themselves are tested in pattern.test.js
  for (const entry of CATALOG) {
    const material = renderMaterial(entry.id);
    assert.equal(material.userData.materialId, entry.id);
    assert.equal(material.name, entry.name);
    if (isTextured(entry)) {
      for (const map of ["map", "normalMap", "roughnessMap"]) assert.ok(material[map]?.isTexture, `${entry.id} ${map}`);
      assert.equal(material.map.repeat.x, 1 / entry.tile[0]);
      assert.equal(material.normalScale.x, entry.relief ?? 0.5);
    } else assert.equal(material.map, null);
  }
  // Generated sets are shared and counted; none has been released while its material lives.
  assert.ok(proceduralCache.size() >= 565);
  setTextureResolution(null);
});

test("categorías del panel en orden de aparición y búsqueda por nombre y categoría", () => {
  assert.deepEqual(PANEL_CATEGORIES.slice(0, 9), [
    "Maderas",
    "Revestimientos",
    "Piedras",
    "Pisos",
    "Naturaleza",
    "Metales",
    "Colores",
    "Vidrios",
    "Ladrillos",
  ]);
  assert.equal(panelCategory(catalogEntry("pbr-grass")), "Naturaleza");
  assert.equal(panelCategory(catalogEntry("blue")), "Colores");
  assert.equal(panelCategory(catalogEntry("glass")), "Vidrios");
  assert.equal(entryOrigin(catalogEntry("surface11-wood-0")), "Procedural original");
  assert.equal(entryOrigin(catalogEntry("finish-0-0")), "Fotografía / variante CC0");
  assert.equal(entryOrigin(catalogEntry("steel")), "Color / material físico");
  assert.deepEqual(
    searchCatalog("ROBLE").map((e) => e.id),
    ["pbr-oak", "finish-0-0", "finish-0-1", "finish-0-2", "finish-0-3"],
  );
  // The category is part of the searched text.
  assert.equal(searchCatalog("cielos rasos").length, 10);
  assert.equal(searchCatalog("", "Agua").length, 10);
  assert.equal(searchCatalog("").length, 641);
  assert.deepEqual(
    searchCatalog("vidrio", "Vidrios").map((e) => e.id),
    ["glass", ...Array.from({ length: 8 }, (_, i) => `glass-${i}`)],
  );
});
