// The mesh builder in the real editor: walls with openings, a layered slab, a roof, a stair, every
// furniture kind and a dimension are drawn without console errors, with the pieces the builder
// promises. Set KORVADELO_SCREENSHOTS to a folder to keep a picture of the scene.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { makeObject } from "../../web/src/model/index.js";
import { assemblyPreset } from "../../web/src/geometry/index.js";
import { startApp } from "./harness.js";
import { canvasCoverage, openEditor, waitForFrame } from "./shell-helpers.js";

let app;
before(async () => {
  app = await startApp();
  // The shared test machine may be busy: a slow start is not what this test is about.
  app.context.setDefaultNavigationTimeout(180000);
  app.context.setDefaultTimeout(180000);
});
after(async () => {
  await app?.close();
});

function scene() {
  const wall = makeObject(
    "wall",
    {
      length: 5,
      thickness: 0.18,
      h: 2.8,
      layers: assemblyPreset("wall"),
      openings: [
        { id: "puerta-e2e", kind: "door", offset: 0.6, width: 0.9, height: 2.1, sill: 0, angle: 60 },
        { id: "ventana-e2e", kind: "window", offset: 2.6, width: 1.4, height: 1.2, sill: 0.9 },
      ],
    },
    { name: "Muro con aberturas" },
  );
  const plain = makeObject(
    "wall",
    { length: 4, openings: [] },
    { pos: [0, 0, 0], rot: [0, 0, Math.PI / 2], name: "Muro liso" },
  );
  const slab = makeObject("slab", { w: 5, d: 4, h: 0.27, layers: assemblyPreset("floor") }, { pos: [0, 0.2, -0.27] });
  const roof = makeObject("roof", {}, { pos: [7, 0, 0], material: "dark" });
  const stair = makeObject("stair", {}, { pos: [14, 0, 0], material: "concrete" });
  const furniture = ["sofa", "table", "chair", "bed", "tree"].map((kind, i) =>
    makeObject("furniture", { kind }, { pos: [i * 3, -4, 0], material: i % 2 ? "white" : "blue", name: kind }),
  );
  const dimension = makeObject("dimension", { a: [0, 0, 0], b: [5, 0, 0], offset: -0.8 });
  return [wall, plain, slab, roof, stair, ...furniture, dimension];
}

test("muros con aberturas, losa por capas, cubierta, escalera, mobiliario y cota se dibujan sin errores", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  const empty = await canvasCoverage(page);
  const objects = scene();
  await page.evaluate((records) => {
    const editor = window.korvadelo;
    editor.mutate("Escena de prueba", (doc) => doc.objects.push(...records));
    editor.viewport.standardView("iso");
    editor.viewport.fit();
  }, objects);
  await waitForFrame(page);

  const built = await page.evaluate(
    (ids) => {
      const { models } = window.korvadelo.viewport;
      return ids.map((id) => {
        const root = models.rootOf(id);
        if (!root) return null;
        const parts = [];
        let meshes = 0;
        let label = null;
        root.traverse((node) => {
          if (node.isMesh && !node.userData.outline) meshes += 1;
          if (node.userData.surfacePart && node.parent === root) parts.push(node.userData.surfacePart);
          if (node.userData.dimensionLabel)
            label = { text: node.userData.labelText, sprite: node.isSprite, map: !!node.material?.map };
        });
        return { id: root.userData.objectId, parts, meshes, label };
      });
    },
    objects.map((o) => o.id),
  );

  assert.ok(built.every(Boolean), "cada objeto tiene su nodo en la escena");
  const [wall, plain, slab, roof, stair, sofa, table, chair, bed, tree, dimension] = built;
  assert.ok(wall.parts.includes("opening-puerta-e2e-header") && wall.parts.includes("opening-ventana-e2e-glass"));
  assert.equal(wall.parts.filter((p) => p.startsWith("layer-")).length, 3 * 6);
  assert.deepEqual(plain.parts, ["body"]);
  assert.deepEqual(slab.parts, ["layer-3", "layer-2", "layer-1", "layer-0"]);
  assert.deepEqual(roof.parts, ["body"]);
  assert.equal(stair.parts.length, 16);
  assert.deepEqual([sofa.meshes, table.meshes, chair.meshes, bed.meshes, tree.meshes], [8, 5, 6, 5, 5]);
  assert.deepEqual(dimension.label, { text: "5.00 m", sprite: true, map: true });

  if (process.env.KORVADELO_SCREENSHOTS) {
    await page
      .locator("#view3d")
      .screenshot({ path: path.join(process.env.KORVADELO_SCREENSHOTS, "geometry-scene.png") });
  }
  const drawn = await canvasCoverage(page);
  assert.ok(drawn.far > empty.far + 0.02, `la escena cubre la vista: ${JSON.stringify({ empty, drawn })}`);
  assert.ok(drawn.colours > 30, `la escena tiene sombreado: ${drawn.colours} colores`);
  if (process.env.KORVADELO_SCREENSHOTS) {
    // A closer look at the wall: pieces around the openings, frames, leaf, layers at its end.
    await page.evaluate(() => {
      const { viewport } = window.korvadelo;
      viewport.rig.frame({ min: [0, -1.5, -0.3], max: [5, 4, 2.8] });
      viewport.requestRender();
    });
    await waitForFrame(page);
    await page
      .locator("#view3d")
      .screenshot({ path: path.join(process.env.KORVADELO_SCREENSHOTS, "geometry-wall.png") });
  }
  app.assertNoErrors();
  await page.close();
});
