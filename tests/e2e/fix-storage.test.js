// The local copy keeps the user's work: a damaged copy is set aside and offered, never written
// over; work the copy could not keep is announced and offered at the next start; and two tabs of
// the editor never write over each other's work.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { SLOW, expectToast, openEditor, projectMenu, renameProject, waitForFrame } from "./shell-helpers.js";

const DOCUMENT_KEY = "korvadelo-pro-document";
const DAMAGED_KEY = "korvadelo-pro-damaged";

let app;
let tmp;
before(async () => {
  app = await startApp();
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), "korvadelo-fix-storage-"));
});
after(async () => {
  fs.rmSync(tmp, { recursive: true, force: true });
  await app?.close();
});

const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);
const storedName = async (page) => JSON.parse(await stored(page, DOCUMENT_KEY)).name;
const dialogTitle = (page) =>
  page.evaluate(
    () => !document.getElementById("dialog-backdrop").hidden && document.getElementById("dialog-title").textContent,
  );
const dialogButton = (page, label) => page.locator("#dialog-buttons button", { hasText: label });
const waitForDialog = (page, title) =>
  page.waitForFunction(
    (t) =>
      !document.getElementById("dialog-backdrop").hidden && document.getElementById("dialog-title").textContent === t,
    title,
    SLOW,
  );

/** Everything the page shows in words: toast, dialog, status line. */
const shownText = (page) =>
  page.evaluate(() =>
    ["toast", "dialog-backdrop", "copy-status"].map((id) => document.getElementById(id).textContent).join(" "),
  );

/** A document whose only object is of no known type. */
function invalidDocument() {
  return JSON.stringify({
    korvadelo: 2,
    version: "3.9.0",
    name: "Casa rota",
    units: "m",
    objects: [{ id: "x1", type: "nave", name: "Nave", params: {} }],
    layers: [{ id: "base", name: "General", visible: true, locked: false }],
    views: [],
    settings: {},
  });
}

const DAMAGED = [
  ["one invalid object", invalidDocument(), "Objeto no válido"],
  ["text cut short", invalidDocument().slice(0, 60), "incompleto o dañado"],
];

for (const [name, text, reason] of DAMAGED) {
  test(`a damaged stored copy (${name}) is set aside, explained in Spanish, offered and never written over`, async () => {
    const page = await openEditor(app);
    await page.evaluate(([key, value]) => localStorage.setItem(key, value), [DOCUMENT_KEY, text]);
    await page.reload({ waitUntil: "load", ...SLOW });
    await waitForFrame(page);
    await waitForDialog(page, "Copia local dañada");
    const shown = await shownText(page);
    assert.ok(shown.includes(reason), shown);
    assert.ok(!/JSON|Unexpected|Unterminated|position/.test(shown), "no parser English reaches the user: " + shown);
    assert.equal(await stored(page, DAMAGED_KEY), text, "kept exactly as it was");

    // Work goes on in a new project; neither changes nor leaving write over the damaged copy.
    await dialogButton(page, "Más tarde").click();
    await page.click("#welcome [data-action=dismiss-welcome]");
    await renameProject(page, "Proyecto nuevo");
    assert.equal(await storedName(page), "Proyecto nuevo");
    await page.reload({ waitUntil: "load", ...SLOW });
    await waitForFrame(page);
    await expectToast(
      page,
      "Sesión recuperada. Hay una copia local dañada sin revisar: Proyecto › Recuperar copia anterior.",
    );
    assert.equal(await stored(page, DAMAGED_KEY), text);

    // "Recuperar" offers it as a download of exactly what was stored, then lets it go.
    await projectMenu(page, "Recuperar copia anterior");
    assert.equal(await dialogTitle(page), "Copia local dañada");
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      dialogButton(page, "Descargar copia dañada").click(),
    ]);
    const file = await download.path();
    assert.equal(fs.readFileSync(file, "utf8"), text);
    assert.match(download.suggestedFilename(), /\(copia dañada\)\.kor$/);
    assert.equal(await stored(page, DAMAGED_KEY), text, "downloading decides nothing");
    await projectMenu(page, "Recuperar copia anterior");
    await dialogButton(page, "Descartar copia dañada").click();
    await expectToast(page, "Copia dañada descartada.");
    assert.equal(await stored(page, DAMAGED_KEY), null);
    await projectMenu(page, "Recuperar copia anterior");
    await expectToast(page, "Todavía no hay una copia anterior.");
    await page.close();
  });
}

test("work the local copy could not keep is announced at the next start and offered back", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  await renameProject(page, "Casa confirmada");
  await page.evaluate(() => {
    const original = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (key === "korvadelo-pro-document") throw new DOMException("lleno", "QuotaExceededError");
      return original.call(this, key, value);
    };
  });
  await renameProject(page, "Casa con cambios");
  assert.equal(await page.textContent("#copy-status"), "Sin espacio para copia local · exporta tu proyecto");
  await page.evaluate(() => window.korvadelo.documents.keeper.settled());

  // Leaving asks first: the newest work is in no confirmed copy.
  const asked = page.waitForEvent("dialog");
  await page.close({ runBeforeUnload: true });
  const question = await asked;
  assert.equal(question.type(), "beforeunload");
  await question.accept();
  await page.waitForEvent("close");

  const next = await openEditor(app, { fresh: false });
  await waitForDialog(next, "Trabajo reciente sin guardar");
  const body = await next.textContent("#dialog-body");
  assert.ok(body.startsWith("El trabajo más reciente no se guardó en este dispositivo"), body);
  assert.ok(body.includes("no quedaba espacio"), body);
  assert.equal(await next.textContent("#project-title"), "Casa confirmada", "the confirmed copy is open");
  await dialogButton(next, "Abrir la versión más reciente").click();
  await expectToast(next, "Versión más reciente recuperada.");
  assert.equal(await next.textContent("#project-title"), "Casa con cambios");
  assert.equal(await storedName(next), "Casa con cambios", "with room again it is confirmed");
  await next.close();
});

test("two tabs: an idle one writes nothing on closing; one that another tab wrote over stops and offers to reload", async () => {
  const first = await openEditor(app);
  await first.click("#welcome [data-action=demo]");
  const second = await openEditor(app, { fresh: false });
  await expectToast(second, "Sesión recuperada del dispositivo.");

  // The first tab works on; the idle second one is closed and must not put the old project back.
  await renameProject(first, "Versión 1");
  const asked = [];
  second.on("dialog", (d) => {
    asked.push(d.type());
    d.accept();
  });
  await second.close({ runBeforeUnload: true });
  assert.deepEqual(asked, [], "an idle tab has nothing to ask about");
  assert.equal(await storedName(first), "Versión 1");

  // A tab told of the other's work says so and offers to reload, which brings that work in.
  const third = await openEditor(app, { fresh: false });
  await expectToast(third, "Sesión recuperada del dispositivo.");
  await renameProject(first, "Versión 2");
  await waitForDialog(third, "Proyecto abierto en otra pestaña");
  assert.ok((await third.textContent("#dialog-body")).startsWith("El proyecto se abrió en otra pestaña"));
  await Promise.all([third.waitForNavigation({ waitUntil: "load", ...SLOW }), dialogButton(third, "Recargar").click()]);
  await waitForFrame(third);
  assert.equal(await third.textContent("#project-title"), "Versión 2");

  // Told again, it stops writing: its own changes stay out of the copy, and leaving asks first.
  await renameProject(first, "Versión 3");
  await waitForDialog(third, "Proyecto abierto en otra pestaña");
  await dialogButton(third, "Seguir sin guardar").click();
  await renameProject(third, "Cambio de la otra pestaña");
  assert.equal(await third.textContent("#copy-status"), "Copia local en pausa · el proyecto se guarda en otra pestaña");
  assert.equal(await storedName(first), "Versión 3");
  const question = third.waitForEvent("dialog");
  await third.close({ runBeforeUnload: true });
  const leaving = await question;
  assert.equal(leaving.type(), "beforeunload");
  await leaving.accept();
  await third.waitForEvent("close");
  assert.equal(await storedName(first), "Versión 3");
  await first.close();
});

test("a project file cut short is refused in Spanish; the parser's detail stays in the console", async () => {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=demo]");
  const warnings = [];
  page.on("console", (msg) => {
    if (msg.type() === "warning") warnings.push(msg.text());
  });
  const file = path.join(tmp, "cortado.kor");
  fs.writeFileSync(file, invalidDocument().slice(0, 60));
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), projectMenu(page, "Abrir archivo…")]);
  await chooser.setFiles(file);
  await expectToast(page, "El archivo no es un proyecto legible: su contenido está incompleto o dañado.");
  assert.equal(await page.textContent("#project-title"), "Casa Miravel", "the open project is unchanged");
  assert.ok(
    warnings.some((w) => /JSON/.test(w)),
    "the parser's message is in the console",
  );
  await page.close();
});

test("the page's error wrapper shows our Spanish messages and keeps the engine's English in the console", async () => {
  const page = await openEditor(app);
  const warnings = [];
  page.on("console", (msg) => {
    if (msg.type() === "warning") warnings.push(msg.text());
  });
  const rows = [
    ["ours", "new Error('La abertura debe caber dentro del muro.')", "La abertura debe caber dentro del muro."],
    ["engine", "new TypeError(\"Cannot read properties of null (reading 'x')\")", "No se pudo completar la acción."],
    ["parser", "new SyntaxError('Unterminated string in JSON at position 12')", "No se pudo completar la acción."],
    [
      "browser",
      "new DOMException('The quota has been exceeded.', 'QuotaExceededError')",
      "No se pudo completar la acción.",
    ],
  ];
  for (const [name, error, shown] of rows) {
    await page.evaluate((source) => {
      document.getElementById("toast").textContent = "";
      window.korvadelo.guard(() => {
        throw new Function("return " + source)();
      });
    }, error);
    await expectToast(page, shown);
    assert.equal(await page.textContent("#toast"), shown, name);
  }
  assert.ok(
    warnings.some((w) => w.includes("Unterminated string")),
    "the detail is in the console",
  );
  await page.close();
});
