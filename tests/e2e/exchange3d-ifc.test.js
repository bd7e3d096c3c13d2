// IFC in the page: a file written by another program opens as one group per product, and a long
// export shows its progress while it writes (the toast counts up in percent, on frames the browser
// actually paints) and the file arrives whole.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { fileURLToPath } from "node:url";
import { SLOW, expectToast, openEditor, projectMenu, waitForFrame } from "./shell-helpers.js";
import { makeProject } from "../../bench/interchange/project.js";

let app;
let tmp;
before(async () => {
  app = await startApp();
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), "korvadelo-ifc-progress-"));
});
after(async () => {
  fs.rmSync(tmp, { recursive: true, force: true });
  await app?.close();
});

test("a house written by another program opens from the file picker, one group per product", async () => {
  const page = await openEditor(app);
  const file = fileURLToPath(new URL("../fixtures/ifc/casa-escrita-por-ifcplusplus.ifc", import.meta.url));
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), projectMenu(page, "Abrir archivo…")]);
  await chooser.setFiles(file);
  await expectToast(page, "IFC abierto como mallas; no conserva parámetros editables.");
  const opened = await page.evaluate(() => {
    const { doc } = window.korvadelo.model;
    const groups = doc.objects.filter((o) => o.type === "group" && /^IFC-\d+$/.test(o.bim?.code || ""));
    return {
      name: doc.name,
      products: groups.map((o) => [o.name, o.bim.category, o.bim.level]).sort(),
      levels: doc.settings.levels23.map((l) => l.name),
    };
  });
  assert.deepEqual(opened, {
    name: "casa-escrita-por-ifcplusplus",
    products: [
      ["Forjado", "Losa", "Planta 1ª"],
      ["Forjado", "Losa", "Planta baja"],
      ["Mesa", "Otro", "Sin nivel"],
      ["Muro 'norte'", "Muro", "Planta 1ª"],
      ["Muro de fachada – sur", "Muro", "Planta baja"],
      ["Pilar P1", "Columna", "Planta baja"],
      ["Pilar P2", "Columna", "Planta 1ª"],
      ["Ventana V1", "Ventana", "Planta baja"],
      ["Ventana V2", "Ventana", "Planta 1ª"],
    ],
    levels: ["Planta baja", "Planta 1ª"],
  });
  await waitForFrame(page);
  app.assertNoErrors();
  await page.close();
});

// Enough objects that writing takes many of the writer's 50 ms slices even on a fast machine.
const OBJECTS = 3000;

test("saving a large project as IFC shows its progress on painted frames", async () => {
  const kor = path.join(tmp, "Bloque grande.kor");
  fs.writeFileSync(kor, JSON.stringify({ ...makeProject(OBJECTS), name: "Bloque grande" }));
  const page = await openEditor(app);
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), projectMenu(page, "Abrir archivo…")]);
  await chooser.setFiles(kor);
  await expectToast(page, "Abierto: Bloque grande.kor");
  // The editor adds its human scale figure, which no export writes.
  assert.equal(
    await page.evaluate(() => window.korvadelo.model.doc.objects.filter((o) => !o.creator09).length),
    OBJECTS,
  );

  // What each painted frame shows in the toast, from here on.
  await page.evaluate(() => {
    window.__toastFrames = [];
    const toast = document.getElementById("toast");
    const watch = () => {
      const shown = !toast.hidden && toast.getClientRects().length > 0;
      if (shown) window.__toastFrames.push(toast.textContent);
      requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  });
  await projectMenu(page, "Guardar como…");
  await page.selectOption("#export-format", "ifc");
  const [download] = await Promise.all([
    page.waitForEvent("download", SLOW),
    page.click("#dialog-buttons [data-action=dialog-submit]"),
  ]);
  const file = path.join(tmp, download.suggestedFilename());
  await download.saveAs(file);

  const frames = await page.evaluate(() => window.__toastFrames);
  const percents = [
    ...new Set(
      frames.map((text) => /^Preparando exportación… (\d+) %$/.exec(text)?.[1]).filter((p) => p !== undefined),
    ),
  ].map(Number);
  assert.ok(percents.length >= 1, "progress painted: " + JSON.stringify(frames.slice(-20)));
  assert.ok(
    percents.every((p, i) => p >= 0 && p <= 100 && (i === 0 || p > percents[i - 1])),
    "rising percentages: " + JSON.stringify(percents),
  );
  const text = fs.readFileSync(file, "utf8");
  assert.equal(path.basename(file), "Bloque grande.ifc");
  assert.match(text, /END-ISO-10303-21;\n$/);
  // Every object is one element: walls, slabs and the boxes as proxies.
  const elements = text.match(/=IFC(WALL|SLAB|COLUMN|BUILDINGELEMENTPROXY)\(/g) || [];
  assert.equal(elements.length, OBJECTS);
  app.assertNoErrors();
  await page.close();
});
