import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import {
  activeTool,
  clickAt,
  moveTo,
  objects,
  openCad,
  showEntities,
  statusText,
  typeOnCanvas,
} from "./cad-tools-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const P = (x, y) => ({ x, y });
const menuItems = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll("#cad-context-menu button")].map((b) => [b.firstChild.textContent, !b.disabled]),
  );

async function rightClick(page, p, modifiers = []) {
  const { x, y } = await moveTo(page, p);
  for (const key of modifiers) await page.keyboard.down(key);
  await page.mouse.click(x, y, { button: "right" });
  for (const key of modifiers) await page.keyboard.up(key);
}

test("clic derecho por defecto: menú sin comando, Enter durante un comando", async () => {
  const page = await openCad(app);
  await showEntities(page, [], { zoom: 40 });
  await typeOnCanvas(page, "PL");
  await clickAt(page, P(0, 0));
  await clickAt(page, P(3, 0));
  await rightClick(page, P(3, 2));
  assert.deepEqual(
    (await objects(page)).map((e) => e.type),
    ["poly"],
    "el clic derecho terminó la polilínea",
  );
  assert.equal(await statusText(page), "Polilínea terminada · Enter o espacio para repetir");
  assert.equal(await activeTool(page), "select");

  await rightClick(page, P(1, 1));
  const menu = page.locator("#cad-context-menu");
  assert.equal(await menu.locator(".cad-menu-title").textContent(), "ULMACAD · MENÚ CONTEXTUAL");
  assert.deepEqual(await menuItems(page), [
    ["Enter · Repetir comando", true],
    ["Repetir último comando", true],
    ["Salir del comando · Seleccionar", true],
    ["Configurar clic derecho", true],
    ["Deshacer", true],
    ["Rehacer", false],
    ["Eliminar selección", true],
    ["Seleccionar todo", true],
    ["Propiedades", true],
    ["Encuadrar dibujo", true],
    ["Activar encuadre", true],
  ]);
  await page.getByRole("menuitem", { name: /Repetir último comando/ }).click();
  assert.equal(await menu.count(), 0);
  assert.equal(await activeTool(page), "poly", "el menú repitió PL");

  await rightClick(page, P(1, 1), ["Shift"]);
  assert.equal(await menu.count(), 1, "Shift + clic derecho abre el menú también durante un comando");
  await page.mouse.click(5, 5);
  assert.equal(await menu.count(), 0, "un clic fuera lo cierra");
  await page.close();
});

test("clic derecho según la preferencia guardada: repetir sin comando, menú durante un comando", async () => {
  const page = await openCad(app);
  await page.evaluate(() => {
    localStorage.setItem("ulmacad-mouse-preferences", JSON.stringify({ mode: "repeat", active: "context" }));
    localStorage.setItem("ulmacad-last-command", "C");
  });
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => !!window.UlmaCadCivilAPI);
  await showEntities(page, [], { zoom: 40 });
  await page.keyboard.press("Escape");
  assert.equal(await activeTool(page), "select");
  await rightClick(page, P(0, 0));
  assert.equal(await activeTool(page), "circle", "repite el último comando guardado");
  assert.equal(await page.locator("#cad-context-menu").count(), 0);

  await clickAt(page, P(0, 0));
  await rightClick(page, P(2, 0));
  assert.equal(await page.locator("#cad-context-menu").count(), 1, "durante un comando abre el menú");
  assert.deepEqual((await menuItems(page))[0], ["Enter · Confirmar punto", true]);
  await page.getByRole("menuitem", { name: /Confirmar punto/ }).click();
  assert.deepEqual(
    (await objects(page)).map((e) => e.type),
    ["circle"],
  );

  await rightClick(page, P(1, 1), ["Control"]);
  assert.equal(await page.locator("#cad-drafting-settings").count(), 1, "Ctrl + clic derecho abre la configuración");
  await page.keyboard.press("Escape");
  assert.equal(await page.locator("#cad-drafting-settings").count(), 0);
  await page.close();
});

test("configuración de dibujo: Aplicar recorta, guarda y se ve en la barra de estado", async () => {
  const page = await openCad(app);
  await showEntities(page, [], { zoom: 40 });
  await typeOnCanvas(page, "DS");
  const dialog = page.locator("#cad-drafting-settings");
  assert.equal(await dialog.locator("h2").textContent(), "Drafting Settings · Configuración de dibujo");
  await dialog.getByLabel("ORTHO F8").check();
  await dialog.getByLabel("Cuadrante (Quadrant)").check();
  await dialog.getByLabel("Incremento polar (grados)").fill("200");
  await dialog.getByLabel("Espaciado de rejilla").fill("abc");
  await dialog.getByLabel("Cuando no hay un comando activo").selectOption("repeat");
  await page.click("#cad-settings-apply");
  assert.equal(await dialog.count(), 0);
  assert.equal(await statusText(page), "Drafting Settings aplicado · botón derecho configurado");
  const stored = await page.evaluate(() => ({
    drafting: JSON.parse(localStorage.getItem("ulmacad-drafting")),
    mouse: JSON.parse(localStorage.getItem("ulmacad-mouse-preferences")),
    crosshair: JSON.parse(localStorage.getItem("ulmacad-crosshair")),
  }));
  assert.equal(stored.drafting.orthoOn, true);
  assert.equal(stored.drafting.osQuadrant, true);
  assert.equal(stored.drafting.polarStep, 90);
  assert.equal(stored.drafting.gridStep, 1);
  assert.deepEqual(stored.mouse, { mode: "repeat", active: "enter" });
  assert.equal(stored.crosshair.size, 12);
  assert.equal(await page.locator("[data-aid='orthoOn']").getAttribute("aria-pressed"), "true");

  // F8 turns ORTHO back off; the stored record follows.
  await page.locator("#cad-overlay").focus();
  await page.keyboard.press("F8");
  assert.equal(await page.locator("[data-aid='orthoOn']").getAttribute("aria-pressed"), "false");
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem("ulmacad-drafting")).orthoOn), false);
  await page.close();
});

test("ayuda de teclado, referencia al centro y letras del lienzo a la línea de comandos", async () => {
  const page = await openCad(app);
  await showEntities(page, [{ type: "circle", a: P(0, 0), b: P(2, 0) }], { zoom: 40 });
  await page.locator("#cad-overlay").focus();
  await page.keyboard.press("F1");
  const help = page.locator("#cad-help");
  assert.equal(await help.locator("h2").textContent(), "⌨ UlmaCAD · Atajos de teclado");
  await help.getByRole("button", { name: "Cerrar" }).click();
  assert.equal(await help.count(), 0);

  await typeOnCanvas(page, "L");
  await moveTo(page, P(0.1, 0.1));
  assert.equal(await statusText(page), "OSNAP · CENTRO · clic para conectar");
  await page.keyboard.type("zz");
  assert.equal(
    await page.inputValue("#cad-command"),
    "zz",
    "las letras escritas en el lienzo van a la línea de comandos",
  );
  await page.keyboard.press("Backspace");
  assert.equal(await page.inputValue("#cad-command"), "z");
  await page.keyboard.press("Enter");
  assert.equal(await page.inputValue("#cad-command"), "");
  assert.equal(await page.evaluate(() => window.UlmaCadCivilAPI.getView().pixelsPerUnit), 50, "Z amplía por 1.25");
  await page.close();
});
