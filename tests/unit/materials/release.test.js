// Texture sets follow the scene: a textured material lives while a root in the scene uses it;
// when the last one goes it is disposed and its set becomes idle, and idle sets beyond the
// cache's limit are released, least recently used first.
import { test } from "node:test";
import assert from "node:assert/strict";
import { buildObjectMesh, retainMaterials, releaseMaterials, renderMaterial } from "../../../web/src/geometry/index.js";
import { makeObject } from "../../../web/src/model/index.js";
import {
  CACHE_LIMIT,
  proceduralCache,
  proceduralKey,
  setTextureResolution,
} from "../../../web/src/geometry/materials/textures.js";
import { catalogEntry } from "../../../web/src/geometry/materials/catalog.js";

setTextureResolution(8);

test("un material texturizado vive mientras alguna raíz lo usa; después su juego queda libre y se suelta por encima del límite", () => {
  const id = "surface11-carpet-3";
  const key = proceduralKey(catalogEntry(id), 8);
  const a = buildObjectMesh(makeObject("box", {}, { material: id }));
  const b = buildObjectMesh(makeObject("cylinder", {}, { material: id }));
  retainMaterials(a);
  retainMaterials(b);
  const material = renderMaterial(id);
  let disposed = 0;
  material.addEventListener("dispose", () => (disposed += 1));
  assert.equal(proceduralCache.users(key), 1, "un material, un usuario del juego");
  releaseMaterials(a);
  assert.equal(disposed, 0, "la otra raíz aún lo usa");
  assert.equal(renderMaterial(id), material, "sigue compartido");
  releaseMaterials(b);
  assert.equal(disposed, 1);
  assert.equal(proceduralCache.users(key), 0);
  assert.notEqual(renderMaterial(id), material, "uno nuevo si vuelve a hacer falta");
  const c = buildObjectMesh(makeObject("box", {}, { material: id }));
  retainMaterials(c);
  const again = renderMaterial(id);
  let disposedAgain = 0;
  again.addEventListener("dispose", () => (disposedAgain += 1));
  releaseMaterials(buildObjectMesh(makeObject("slab", {}, { material: id }))); // never counted
  assert.equal(disposedAgain, 0, "una raíz que no se contó no quita nada");
  releaseMaterials(c);
  assert.equal(disposedAgain, 1);

  // Idle sets of other finishes push the idle ones out, oldest first, down to the limit.
  for (let o = 0; o < CACHE_LIMIT + 4; o++) {
    const root = buildObjectMesh(makeObject("box", {}, { material: `surface11-fabric-${o}` }));
    retainMaterials(root);
    releaseMaterials(root);
  }
  const idle = proceduralCache.keys().filter((k) => proceduralCache.users(k) === 0);
  assert.ok(idle.length <= CACHE_LIMIT, `juegos libres retenidos: ${idle.length}`);
  assert.ok(
    proceduralCache.has(proceduralKey(catalogEntry(`surface11-fabric-${CACHE_LIMIT + 3}`), 8)),
    "el último se queda",
  );
  assert.ok(!proceduralCache.has(proceduralKey(catalogEntry("surface11-fabric-0"), 8)), "el más antiguo se fue");
});
