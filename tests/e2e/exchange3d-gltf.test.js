// GLB files written by the page, where the finishes carry their pictures, checked by the Khronos
// glTF validator: the demo house with its textured finishes and a mirrored copy of a wall.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import validator from "gltf-validator";
import { startApp } from "./harness.js";
import { SLOW, expectToast, openEditor, projectMenu } from "./shell-helpers.js";

let app;
let tmp;
before(async () => {
  app = await startApp();
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), "korvadelo-gltf-"));
});
after(async () => {
  fs.rmSync(tmp, { recursive: true, force: true });
  await app?.close();
});

async function saveGlb(page, file) {
  await projectMenu(page, "Guardar como…");
  await page.selectOption("#export-format", "glb");
  const [download] = await Promise.all([
    page.waitForEvent("download", SLOW),
    page.click("#dialog-buttons [data-action=dialog-submit]"),
  ]);
  await download.saveAs(path.join(tmp, file));
  await expectToast(page, "Descarga preparada: " + download.suggestedFilename());
  return new Uint8Array(fs.readFileSync(path.join(tmp, file)));
}

async function validatorReport(bytes) {
  const report = await validator.validateBytes(bytes, { maxIssues: 0 });
  const findings = report.issues.messages.filter((m) => m.severity <= 1).map((m) => m.code + " " + (m.pointer ?? ""));
  return { findings, info: report.info };
}

test("the demo house and a mirrored wall as GLB pass the Khronos validator, textures included", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  const house = await validatorReport(await saveGlb(page, "casa.glb"));
  assert.deepEqual(house.findings, []);
  assert.equal(house.info.hasTextures, true, "the finishes' pictures are in the file");
  assert.ok(house.info.totalTriangleCount > 1000, "triangles: " + house.info.totalTriangleCount);

  // A wall mirrored across its own plane: a negative scale in the written node.
  await page.evaluate(() => {
    const { mutate } = window.korvadelo;
    mutate("Reflejar muro", (doc) => {
      const wall = doc.objects.find((o) => o.type === "wall");
      const copy = structuredClone(wall);
      copy.id = wall.id + "-espejo";
      copy.scale = [-1, 1, 1];
      doc.objects.push(copy);
    });
  });
  await page.waitForFunction(() => window.korvadelo.model.doc.objects.some((o) => o.id.endsWith("-espejo")));
  const mirrored = await validatorReport(await saveGlb(page, "espejo.glb"));
  assert.deepEqual(mirrored.findings, []);
  assert.ok(mirrored.info.totalTriangleCount > house.info.totalTriangleCount, "the copy is written");
  await page.close();
});
