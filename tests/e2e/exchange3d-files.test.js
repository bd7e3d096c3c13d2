// Models travelling in and out of the 3D editor: a file dropped on the page, the demo house saved
// as IFC, GLB, OBJ and STL through "Guardar como" and opened again as a new project.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { expectToast, openEditor, projectMenu, waitForFrame } from "./shell-helpers.js";
import { zipSync, strToU8 } from "fflate";
import { declareSize, glb } from "../unit/interchange/helpers.js";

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
  const bomb = declareSize(zipSync({ "modelo.dae": new Uint8Array(2 * 1024 * 1024) }), 0, 100);
  const tri = [0, 0, 0, 1, 0, 0, 0, 1, 0];
  const rows = [
    ["roto.glb", damaged, "No se pudo leer el archivo GLB: está incompleto, dañado o no es compatible."],
    [
      "roto.dae",
      strToU8("<COLLADA><library_geometries><geometry"),
      "No se pudo leer el archivo DAE: está incompleto, dañado o no es compatible.",
    ],
    ["bomba.zip", bomb, "El archivo comprimido está dañado o incompleto."],
    [
      "dos.zip",
      zipSync({ "a.dae": strToU8("<x/>"), "b.dae": strToU8("<x/>") }),
      "El ZIP debe contener un único modelo DAE.",
    ],
    [
      "lejos.obj",
      strToU8("v 0 0 0\nv 1e9 0 0\nv 0 1 0\nf 1 2 3\n"),
      "El archivo tiene coordenadas fuera del rango admitido (más de 1.000 km del origen) o no numéricas.",
    ],
    ["modelo.gltf", strToU8("{}"), "Usa .ifc, .kor, .igz, .obj, .stl, .glb, .dae o un ZIP con un único DAE."],
    [
      "externo.glb",
      glb(tri, { buffers: [{ byteLength: 36, uri: "http://127.0.0.1:9/geometria.bin" }] }),
      "El glTF hace referencia a archivos externos. Exporta un .glb autocontenido (con la geometría incluida).",
    ],
  ];
  for (const [name, bytes, message] of rows) {
    await dropFile(page, name, bytes);
    await expectToast(page, message);
    assert.deepEqual(await snapshot(page), opened, name + ": the open project is exactly as it was");
  }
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

test("a glTF whose texture lives elsewhere opens without any request for it", async () => {
  const page = await openEditor(app);
  const outside = [];
  page.on("request", (request) => {
    if (
      !request.url().startsWith(app.origin) &&
      !request.url().startsWith("data:") &&
      !request.url().startsWith("blob:")
    ) {
      outside.push(request.url());
    }
  });
  const bytes = glb([0, 0, 0, 1, 0, 0, 0, 1, 0], {
    materials: [{ pbrMetallicRoughness: { baseColorTexture: { index: 0 } } }],
    textures: [{ source: 0 }],
    images: [{ uri: "http://127.0.0.1:9/textura.png" }],
  });
  await dropFile(page, "textura.glb", bytes);
  await expectToast(page, "Abierto: textura.glb");
  assert.deepEqual(outside, []);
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

test("Guardar como: the formats in order, the choice of objects and the .kor refusal with a selection", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  await projectMenu(page, "Guardar como…");
  const options = await page.locator("#export-format option").evaluateAll((list) => list.map((o) => o.value));
  assert.deepEqual(options, [
    "ifc",
    "kor",
    "dae-textures",
    "dae",
    "igz",
    "glb",
    "obj",
    "stl",
    "svg",
    "sheet18",
    "png",
    "png-style",
  ]);
  assert.ok(await page.locator("#export-selected").isDisabled(), "nothing selected: the box is off");
  assert.match(await page.textContent("#dialog-body"), /Solo la selección \(0\)/);
  await page.click("#dialog-buttons [data-action=dialog-close]");

  const wall = await page.evaluate(() => {
    const object = window.korvadelo.model.doc.objects.find((o) => o.type === "wall");
    window.korvadelo.setSelection([object.id]);
    return object.name;
  });
  await projectMenu(page, "Guardar como…");
  assert.match(await page.textContent("#dialog-body"), /Solo la selección \(1\)/);
  await page.check("#export-selected");
  await page.selectOption("#export-format", "kor");
  await page.click("#dialog-buttons [data-action=dialog-submit]");
  await page.waitForFunction(
    () =>
      document.getElementById("dialog-status").textContent ===
      "KOR guarda el proyecto completo. Desactiva Solo la selección.",
  );
  await page.selectOption("#export-format", "obj");
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.click("#dialog-buttons [data-action=dialog-submit]"),
  ]);
  const file = path.join(tmp, "seleccion.obj");
  await download.saveAs(file);
  const names = fs
    .readFileSync(file, "utf8")
    .split("\n")
    .filter((line) => line.startsWith("o "))
    .map((line) => line.slice(2).split(" · ")[0]);
  assert.deepEqual([...new Set(names)], [wall], "only the selected wall is written");
  await page.close();
});
