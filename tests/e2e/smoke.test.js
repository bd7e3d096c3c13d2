import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

test("la página 3D abre con un lienzo WebGL 2 vivo y el botón del editor 2D", async () => {
  const page = await app.open("/");
  assert.equal(await page.evaluate(() => window.KORVADELO_ULMACAD_URL71), `${app.origin}/ulmacad/editor/`);
  await page.locator("#view3d").waitFor();
  const webgl2 = await page.evaluate(() => {
    const canvas = document.querySelector("#view3d");
    const gl = canvas.getContext("webgl2");
    return gl !== null && canvas.width > 0 && canvas.height > 0;
  });
  assert.ok(webgl2, "el lienzo no tiene un contexto WebGL 2");
  assert.ok(await page.locator("#coordination-launch71").isVisible());
  await page.close();
});

test("el botón del editor 2D abre el editor 2D en el mismo origen", async () => {
  const page = await app.open("/");
  const [popup] = await Promise.all([page.waitForEvent("popup"), page.click("#cad-open71")]);
  // the window is opened blank under its name first, then sent to the 2D editor
  await popup.waitForURL(`${app.origin}/ulmacad/editor/`);
  await popup.waitForLoadState("load");
  await popup.close();
  await page.close();
});

test("la página 2D abre y carga su script de coordinación", async () => {
  const page = await app.open("/ulmacad/editor/");
  assert.equal(await page.evaluate(() => window.KorvadeloLive71?.protocol), "korvadelo-live/1");
  await page.close();
});
