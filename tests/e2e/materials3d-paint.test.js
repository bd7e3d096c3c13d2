// The materials library in the real editor: the ten photographic sets load at their sizes, a user
// paints one face of a wall with "Roble natural" from the materials panel and sees wood grain on
// that face only, and undo takes it back. Set KORVADELO_SCREENSHOTS to a folder to keep pictures.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { makeObject } from "../../web/src/model/index.js";
import { startApp } from "./harness.js";
import { expectToast, openEditor, waitForFrame, SLOW } from "./shell-helpers.js";

const ASSETS = [
  "oak_wood_planks",
  "dark_wood",
  "concrete_floor_02",
  "brick_wall_001",
  "painted_plaster_wall",
  "marble_01",
  "floor_tiles_06",
  "castle_wall_varriation",
  "grass_ground",
  "metal_plate_02",
];

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

async function screenshot(page, name) {
  if (process.env.KORVADELO_SCREENSHOTS) {
    await page.screenshot({ path: path.join(process.env.KORVADELO_SCREENSHOTS, name) });
  }
}

test("las diez series fotográficas se cargan con sus tamaños", async () => {
  const page = await openEditor(app);
  const sizes = await page.evaluate(async (assets) => {
    const size = async (url) => {
      const img = new Image();
      img.src = url;
      await img.decode();
      return img.naturalWidth + "x" + img.naturalHeight;
    };
    const out = {};
    for (const asset of assets) {
      out[asset] = [];
      for (const map of ["color", "normal", "roughness", "preview"]) {
        out[asset].push(await size(`assets/materials/${asset}/${map}.jpg`));
      }
    }
    return out;
  }, ASSETS);
  for (const asset of ASSETS) assert.deepEqual(sizes[asset], ["1024x1024", "512x512", "512x512", "160x160"], asset);
  await page.close();
});

/** Screen point of a model point (world coordinates) in page pixels. */
function screenPoint(page, point) {
  return page.evaluate((p) => {
    const { viewport } = window.korvadelo;
    const camera = viewport.rig.camera;
    const v = camera.position.clone().set(p[0], p[1], p[2]).project(camera);
    const rect = viewport.canvas.getBoundingClientRect();
    return { x: rect.left + ((v.x + 1) / 2) * rect.width, y: rect.top + ((1 - v.y) / 2) * rect.height };
  }, point);
}

/** Standard deviation of the luminance of the canvas pixels in a box around a page point. */
function spread(page, centre, half = 22) {
  return page.evaluate(
    ({ c, half }) => {
      const canvas = document.querySelector("#view3d");
      const rect = canvas.getBoundingClientRect();
      const sx = canvas.width / rect.width;
      const copy = document.createElement("canvas");
      copy.width = canvas.width;
      copy.height = canvas.height;
      const ctx = copy.getContext("2d");
      ctx.drawImage(canvas, 0, 0);
      const x0 = Math.round((c.x - rect.left - half) * sx);
      const y0 = Math.round((c.y - rect.top - half) * sx);
      const { data } = ctx.getImageData(x0, y0, Math.round(2 * half * sx), Math.round(2 * half * sx));
      let sum = 0;
      let sum2 = 0;
      const n = data.length / 4;
      for (let i = 0; i < data.length; i += 4) {
        const l = 0.2126 * data[i] + 0.7152 * data[i + 1] + 0.0722 * data[i + 2];
        sum += l;
        sum2 += l * l;
      }
      const mean = sum / n;
      return { mean, sd: Math.sqrt(Math.max(0, sum2 / n - mean * mean)) };
    },
    { c: centre, half },
  );
}

test("pintar una cara de muro con «Roble natural» muestra vetas solo en esa cara; deshacer la devuelve", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  const painted = makeObject("wall", { length: 5, h: 2.8, thickness: 0.2, openings: [] }, { name: "Muro pintado" });
  const other = makeObject(
    "wall",
    { length: 5, h: 2.8, thickness: 0.2, openings: [] },
    { pos: [6, 0, 0], name: "Muro liso" },
  );
  await page.evaluate(
    (records) => {
      const editor = window.korvadelo;
      editor.mutate("Escena de prueba", (doc) => doc.objects.push(...records));
      editor.viewport.standardView("front");
    },
    [painted, other],
  );
  await waitForFrame(page);

  // The user: Editar → Bote de pintura, searches the finish and takes it, clicks the wall.
  await page.click("[data-tab=edit]");
  await page.click("[data-tool=paint]");
  await page.waitForSelector("#material-search");
  await page.fill("#material-search", "roble natural");
  await page.waitForFunction(() => document.getElementById("material-count").textContent === "1 de 1 acabados");
  await page.click("#material-grid [data-material=pbr-oak]");
  assert.equal(await page.isChecked("input[name=paint-scope][value=face]"), true, "Una cara por defecto");
  const target = await screenPoint(page, [2.5, -0.1, 1.4]);
  const beside = await screenPoint(page, [8.5, -0.1, 1.4]);
  const flatBefore = await spread(page, target);
  await page.mouse.click(target.x, target.y);

  await page.waitForFunction(
    (id) => window.korvadelo.model.get(id)?.faceMaterials?.["body:-y"]?.material === "pbr-oak",
    painted.id,
    SLOW,
  );
  const faces = await page.evaluate((id) => window.korvadelo.model.get(id).faceMaterials, painted.id);
  assert.deepEqual(Object.keys(faces), ["body:-y"], "una sola cara");
  // Wait until the oak image has loaded and been drawn: grain shows as spread of the luminance.
  await page.waitForFunction(
    async (c) => {
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const canvas = document.querySelector("#view3d");
      const rect = canvas.getBoundingClientRect();
      const sx = canvas.width / rect.width;
      const copy = document.createElement("canvas");
      copy.width = canvas.width;
      copy.height = canvas.height;
      const ctx = copy.getContext("2d");
      ctx.drawImage(canvas, 0, 0);
      const { data } = ctx.getImageData((c.x - rect.left - 22) * sx, (c.y - rect.top - 22) * sx, 44 * sx, 44 * sx);
      const l = [];
      for (let i = 0; i < data.length; i += 4) l.push(0.2126 * data[i] + 0.7152 * data[i + 1] + 0.0722 * data[i + 2]);
      const mean = l.reduce((a, b) => a + b, 0) / l.length;
      return Math.sqrt(l.reduce((a, b) => a + (b - mean) ** 2, 0) / l.length) > 8;
    },
    target,
    SLOW,
  );
  // Measured at points projected again now: the view may have been resized (the side panel) since
  // the click, which moves where the wall is on the canvas.
  const grain = await spread(page, await screenPoint(page, [2.5, -0.1, 1.4]));
  const plain = await spread(page, await screenPoint(page, [8.5, -0.1, 1.4]));
  await screenshot(page, "materiales-roble.png");
  assert.ok(grain.sd > 8, `vetas en la cara pintada (${grain.sd.toFixed(1)})`);
  assert.ok(plain.sd < 3, `el otro muro sigue liso (${plain.sd.toFixed(1)})`);
  assert.ok(flatBefore.sd < 3, `antes de pintar la cara era lisa (${flatBefore.sd.toFixed(1)})`);

  await page.click("[data-action=undo]");
  await page.waitForFunction((id) => !window.korvadelo.model.get(id).faceMaterials, painted.id, SLOW);
  await waitForFrame(page);
  const undone = await spread(page, target);
  assert.ok(undone.sd < 3, `deshacer devuelve la cara lisa (${undone.sd.toFixed(1)})`);

  // The whole piece, on a locked wall: refused with its message, nothing changes.
  await page.evaluate((id) => {
    window.korvadelo.mutate("Bloquear", (doc) => {
      doc.objects.find((o) => o.id === id).locked = true;
    });
  }, other.id);
  await page.check("input[name=paint-scope][value=piece]");
  const revision = await page.evaluate(() => window.korvadelo.model.revision);
  await page.mouse.click(beside.x, beside.y);
  await expectToast(page, "Desbloquea esta pieza para pintarla.");
  const after = await page.evaluate((id) => {
    const wall = window.korvadelo.model.get(id);
    return { material: wall.material, faces: wall.faceMaterials ?? null, version: window.korvadelo.model.revision };
  }, other.id);
  assert.deepEqual(after, { material: "white", faces: null, version: revision });
  await page.close();
});

test("el panel busca, filtra por categoría y muestra 48 acabados más cada vez", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  await page.click("[data-tab=edit]");
  await page.click("[data-tool=paint]");
  await page.waitForSelector("#material-grid .material-swatch");
  const count = () => page.textContent("#material-count");
  assert.equal(await count(), "48 de 641 acabados");
  assert.equal(await page.locator("#material-grid .material-swatch").count(), 48);
  assert.equal(
    await page.getAttribute("#material-grid [data-material=pbr-oak]", "title"),
    "Roble natural · Fotografía / variante CC0",
  );
  await page.click("[data-action=materials-more11]");
  await page.waitForFunction(() => document.getElementById("material-count").textContent === "96 de 641 acabados");
  await page.selectOption("#material-category", "Agua");
  await page.waitForFunction(() => document.getElementById("material-count").textContent === "10 de 10 acabados");
  assert.equal(await page.isHidden("#material-more"), true);
  await page.selectOption("#material-category", "");
  await page.fill("#material-search", "LADRILLO");
  // 40 procedural bricks and "Ladrillo visto": the first 48 of 41.
  await page.waitForFunction(() => document.getElementById("material-count").textContent === "41 de 41 acabados");
  const first = await page.getAttribute("#material-grid .material-swatch >> nth=1", "title");
  assert.equal(first, "Ladrillo 01 · mate · Procedural original");
  // A procedural swatch shows its generated picture: the pattern, not one flat colour.
  const tones = await page.evaluate(() => {
    const canvas = document.querySelectorAll("#material-grid .material-swatch")[1].querySelector("canvas");
    const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    const seen = new Set();
    for (let i = 0; i < data.length; i += 4) seen.add(data[i]);
    return seen.size;
  });
  assert.ok(tones > 5, `tonos en la vista previa: ${tones}`);
  await page.close();
});
