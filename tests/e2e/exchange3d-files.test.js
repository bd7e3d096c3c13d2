// Models travelling in and out of the 3D editor: a file dropped on the page, the demo house saved
// as IFC, GLB, OBJ and STL through "Guardar como" and opened again as a new project.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { expectToast, openEditor, projectMenu, waitForFrame } from "./shell-helpers.js";

let app;
let tmp;
// Screenshots of the reopened models stay after the run, for a person to look at.
const shots = path.join(os.tmpdir(), "korvadelo-exchange3d-capturas");
before(async () => {
  app = await startApp();
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), "korvadelo-exchange3d-"));
  fs.mkdirSync(shots, { recursive: true });
});
after(async () => {
  fs.rmSync(tmp, { recursive: true, force: true });
  await app?.close();
});

const TETRA_OBJ = "o Pieza\nv 0 0 0\nv 2 0 0\nv 0 2 0\nv 0 0 2\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";

const snapshot = (page) =>
  page.evaluate(() => {
    const { doc } = window.korvadelo.model;
    return { name: doc.name, objects: doc.objects, revision: window.korvadelo.model.revision };
  });

/** Drops a file on the 3D view the way the browser delivers a file dragged from the desktop. */
async function dropFile(page, name, bytes) {
  const transfer = await page.evaluateHandle(
    ([fileName, data]) => {
      const dt = new DataTransfer();
      dt.items.add(new File([new Uint8Array(data)], fileName));
      return dt;
    },
    [name, Array.from(bytes)],
  );
  await page.dispatchEvent("#viewport", "dragover", { dataTransfer: transfer });
  await page.dispatchEvent("#viewport", "drop", { dataTransfer: transfer });
}

async function saveAs(page, format) {
  await projectMenu(page, "Guardar como…");
  await page.selectOption("#export-format", format);
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.click("#dialog-buttons [data-action=dialog-submit]"),
  ]);
  const file = path.join(tmp, download.suggestedFilename());
  await download.saveAs(file);
  return file;
}

async function openFile(page, file) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), projectMenu(page, "Abrir archivo…")]);
  await chooser.setFiles(file);
}

test("an OBJ dropped on the page opens as a new project; a damaged one changes nothing", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await dropFile(page, "pieza.obj", new TextEncoder().encode(TETRA_OBJ));
  await expectToast(page, "Abierto: pieza.obj");
  const opened = await snapshot(page);
  assert.equal(opened.name, "pieza");
  const meshes = opened.objects.filter((o) => o.type === "mesh");
  assert.deepEqual(
    meshes.map((o) => [o.name, o.params.positions.length]),
    [["Pieza", 4 * 9]],
  );
  await waitForFrame(page);
  await page.screenshot({ path: path.join(shots, "obj-soltado.png") });

  const damaged = new Uint8Array(40);
  damaged.set([0x67, 0x6c, 0x54, 0x46, 2, 0, 0, 0, 200]);
  await dropFile(page, "roto.glb", damaged);
  await expectToast(page, "No se pudo leer el archivo GLB: está incompleto, dañado o no es compatible.");
  assert.deepEqual(await snapshot(page), opened, "the open project is exactly as it was");
  await page.close();
});

test("the demo house saved as IFC opens again with the same elements and levels", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  const house = await page.evaluate(() => {
    const { doc } = window.korvadelo.model;
    const hidden = new Set(doc.layers.filter((l) => l.visible === false).map((l) => l.id));
    const written = doc.objects.filter((o) => !hidden.has(o.layer) && o.type !== "dimension" && !o.creator09);
    const levels = (doc.settings.levels23 || [{ name: "Planta baja" }, { name: "Planta alta" }]).map((l) => l.name);
    return { count: written.length, levels };
  });
  const file = await saveAs(page, "ifc");
  assert.equal(path.basename(file), "Casa Miravel.ifc");
  const text = fs.readFileSync(file, "utf8");
  assert.match(text, /^ISO-10303-21;\nHEADER;/);

  await openFile(page, file);
  await expectToast(page, "IFC abierto como mallas; no conserva parámetros editables.");
  const reopened = await page.evaluate(() => {
    const { doc } = window.korvadelo.model;
    return {
      name: doc.name,
      elements: doc.objects.filter((o) => o.type === "group" && /^IFC-\d+$/.test(o.bim?.code || "")).length,
      levels: doc.settings.levels23.map((l) => l.name),
    };
  });
  assert.deepEqual(reopened, { name: "Casa Miravel", elements: house.count, levels: house.levels });
  await waitForFrame(page);
  await page.screenshot({ path: path.join(shots, "ifc-reabierto.png") });
  await page.close();
});

test("GLB, OBJ, STL, DAE and IGZ exports of the demo house open again with their triangles", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  for (const [format, ext] of [
    ["glb", "glb"],
    ["obj", "obj"],
    ["stl", "stl"],
    ["dae", "dae"],
    ["dae-textures", "zip"],
    ["igz", "igz"],
  ]) {
    const file = await saveAs(page, format);
    assert.equal(path.basename(file), "Casa Miravel." + ext);
    await openFile(page, file);
    await expectToast(page, "Abierto: Casa Miravel." + ext);
    const triangles = await page.evaluate(() => {
      const count = (list) =>
        list.reduce(
          (sum, o) =>
            sum +
            (o.type === "mesh" ? o.params.positions.length / 9 : o.type === "group" ? count(o.params.children) : 0),
          0,
        );
      return count(window.korvadelo.model.doc.objects);
    });
    assert.ok(triangles > 100, format + ": " + triangles + " triangles");
    await waitForFrame(page);
    await page.screenshot({ path: path.join(shots, "reabierto-" + format + ".png") });
    await projectMenu(page, "Casa Miravel · ejemplo");
    await page.waitForFunction(() => window.korvadelo.model.doc.name === "Casa Miravel");
  }
  await page.close();
});
