// The linked 2D + 3D view as a user works with it: the example house opened in 3D, "Abrir 2D + 3D",
// edits on either side showing up on the other, a conflict that pauses the link with both edits
// kept, and a reloaded frame that ends the link for good.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { SLOW, openEditor, projectMenu, waitForFrame } from "./shell-helpers.js";

const SHOTS = process.env.KORVADELO_SHOTS || "";
const CONNECTED = /^(2D y 3D conectados|Conectado · \d+ elementos conservados solo en 3D)$/;

let app;
let page;
let cad; // the 2D editor's frame

before(async () => {
  app = await startApp();
  page = await openEditor(app);
  await page.click("[data-action=demo]");
  await page.waitForFunction(
    () => window.korvadelo.model.doc.objects.some((o) => o.name === "Fachada sur"),
    null,
    SLOW,
  );
  await waitForFrame(page);
});

after(async () => {
  await page?.close();
  await app?.close();
});

const status3D = () => page.locator("#coordination-status71").textContent();
const waitStatus = (pattern) =>
  page.waitForFunction(
    (source) => new RegExp(source).test(document.getElementById("coordination-status71")?.textContent ?? ""),
    pattern.source,
    SLOW,
  );
const wallOf3D = (name) =>
  page.evaluate((n) => JSON.parse(JSON.stringify(window.korvadelo.model.doc.objects.find((o) => o.name === n))), name);
/** Indices of the 2D entities drawn for the 3D element `id` (with `role` when given). */
const linkedIndices = (id, role) =>
  cad.evaluate(
    ([id, role]) =>
      window.UlmaCadCivilAPI.getObjects()
        .map((e, i) => (e.link70 && e.link70.elementId === id && (!role || e.link70.role === role) ? i : -1))
        .filter((i) => i >= 0),
    [id, role],
  );
const linked2D = (id) =>
  cad.evaluate(
    (id) => JSON.parse(JSON.stringify(window.UlmaCadCivilAPI.getObjects().filter((e) => e.link70?.elementId === id))),
    id,
  );

/** Types on the 2D canvas inside the frame, as a user would with the frame focused. */
async function type2D(text) {
  await cad.locator("#cad-overlay").focus();
  await page.keyboard.type(text);
  await page.keyboard.press("Enter");
}

async function select2D(indices) {
  await cad.evaluate((list) => window.UlmaCadDiagnostics.select(list), indices);
  await cad.waitForFunction((n) => window.UlmaCadCivilAPI.getSelectedObjects().length === n, indices.length);
}

const projectMenuItem = (label) => projectMenu(page, label);

/**
 * Runs a 2D edit at a quiet moment of the link. An edit landing while an exchange is under way
 * makes that exchange fail and pauses the link, as it must; a user sees it, a test must not
 * depend on when it types. A dialog open in 3D holds the cycles until the edit is done.
 */
async function quietly(edit) {
  await projectMenuItem("Renombrar proyecto");
  // the dialog takes the keyboard once it has settled: only then may the 2D frame have it back
  await page.waitForFunction(() => document.activeElement?.id === "rename-name");
  await page.waitForFunction(() => document.getElementById("coordination-pane71").dataset.exchange71 === "idle");
  await edit();
  await page.click("#dialog-buttons [data-action=dialog-close]");
}

async function shot(name) {
  if (SHOTS) await page.screenshot({ path: `${SHOTS}/${name}` });
}

test("«Abrir 2D + 3D» muestra la planta del proyecto en el editor 2D junto a la vista 3D", async () => {
  const launch = page.locator("#coordination-launch71");
  assert.equal((await launch.textContent()).trim(), "Abrir 2D + 3D");
  await launch.click();
  assert.ok(await page.locator("#coordination-pane71").isVisible());
  assert.equal(await page.locator("#coordination-frame71").getAttribute("title"), "UlmaCAD · edición 2D vinculada");
  assert.ok(await launch.isHidden(), "the launch button hides while the view is open");
  await waitStatus(CONNECTED);
  cad = page.frames().find((f) => f.url().includes("/ulmacad/editor/"));
  assert.ok(cad, "the 2D editor runs in the frame");
  // the token does not stay in the frame's address
  assert.equal(new URL(cad.url()).hash, "");
  const south = await wallOf3D("Fachada sur");
  const lines = await linked2D(south.id);
  assert.deepEqual(
    lines.map((e) => e.link70.role).sort(),
    [
      "opening:" + south.params.openings[0].id,
      "opening:" + south.params.openings[1].id,
      "opening:" + south.params.openings[2].id,
      "wall",
    ].sort(),
  );
  const axis = lines.find((e) => e.link70.role === "wall");
  assert.ok(
    Math.abs(axis.a.x - south.pos[0]) < 1e-9 && Math.abs(axis.b.x - (south.pos[0] + south.params.length)) < 1e-9,
  );
  assert.equal(axis.layer.startsWith("BIM · "), true);
  // a 3D element without a plan drawing is counted in the pane, listed in its tooltip
  const title = await page.locator("#coordination-status71").getAttribute("title");
  if ((await status3D()).startsWith("Conectado")) assert.match(title, /Sin representación editable 2D para /);
  await cad.evaluate(() => window.UlmaCadCivilAPI.fit());
  await cad.waitForFunction(() => !window.UlmaCadDiagnostics.savePending(), null, SLOW);
  await shot("coord-linked-open.png");
});

test("mover el eje de un muro con la herramienta Mover en 2D mueve el muro 3D", async () => {
  const south = await wallOf3D("Fachada sur");
  // the wall's axis and its openings' lines move together, as a window selection would take them
  await quietly(async () => {
    await select2D(await linkedIndices(south.id));
    await type2D("M");
    await type2D("0,0");
    await type2D("@0,0.5");
  });
  await page.waitForFunction(
    ([id, y]) => Math.abs(window.korvadelo.model.get(id).pos[1] - y) < 1e-6,
    [south.id, south.pos[1] + 0.5],
    SLOW,
  );
  const moved = await wallOf3D("Fachada sur");
  assert.equal(moved.params.length, south.params.length);
  assert.deepEqual(
    moved.params.openings.map((o) => o.offset),
    south.params.openings.map((o) => o.offset),
  );
  const history = await page.evaluate(() => window.korvadelo.model.undoStack.at(-1).label);
  assert.equal(history, "Coordinar edición de UlmaCAD");
  await waitStatus(CONNECTED);
});

test("alargar un muro en 3D alarga su eje en 2D", async () => {
  const east = await wallOf3D("Fachada este");
  await page.evaluate((id) => window.korvadelo.setSelection([id]), east.id);
  if (await page.locator("#side-panel").isHidden()) await page.click("#panel-button");
  await page.fill("#prop-length", String(east.params.length + 1));
  await page.click("[data-action=apply-properties]");
  await page.waitForFunction(
    ([id, l]) => window.korvadelo.model.get(id).params.length > l,
    [east.id, east.params.length + 0.5],
  );
  await cad.waitForFunction(
    ([id, length]) => {
      const axis = window.UlmaCadCivilAPI.getObjects().find(
        (e) => e.link70?.elementId === id && e.link70.role === "wall",
      );
      return axis && Math.abs(Math.hypot(axis.b.x - axis.a.x, axis.b.y - axis.a.y) - length) < 1e-6;
    },
    [east.id, east.params.length + 1],
    SLOW,
  );
  await waitStatus(CONNECTED);
});

test("borrar la línea de una ventana en 2D quita la abertura del muro 3D", async () => {
  const west = await wallOf3D("Fachada oeste");
  const windowId = west.params.openings[0].id;
  await quietly(async () => {
    await select2D(await linkedIndices(west.id, "opening:" + windowId));
    await cad.locator("#cad-overlay").focus();
    await page.keyboard.press("Delete");
  });
  await page.waitForFunction(
    ([id, openingId]) => !window.korvadelo.model.get(id).params.openings.some((o) => o.id === openingId),
    [west.id, windowId],
    SLOW,
  );
  assert.equal((await linked2D(west.id)).length, west.params.openings.length);
  await waitStatus(CONNECTED);
  await shot("coord-linked-edited.png");
});

test("la selección viaja entre los dos editores; «Editor 2D» trae al frente el marco en vez de abrir otro", async () => {
  const east = await wallOf3D("Fachada este");
  const west = await wallOf3D("Fachada oeste");
  await select2D(await linkedIndices(east.id, "wall"));
  await page.waitForFunction(
    (id) => JSON.stringify(window.korvadelo.state.selection) === JSON.stringify([id]),
    east.id,
    SLOW,
  );
  // an opening picked in 2D selects its wall in 3D and stays an opening for the link
  const door = east.params.openings[0];
  await select2D(await linkedIndices(east.id, "opening:" + door.id));
  await page.waitForFunction(
    (id) => JSON.stringify(window.app.coordination71.selection()) === JSON.stringify([id]),
    door.id,
    SLOW,
  );
  assert.deepEqual(await page.evaluate(() => window.korvadelo.state.selection), [east.id]);
  // and the other way
  await page.evaluate((id) => window.korvadelo.setSelection([id]), west.id);
  await cad.waitForFunction(
    (id) => {
      const picked = window.UlmaCadCivilAPI.getSelectedObjects();
      return picked.length > 0 && picked.every((e) => e.link70?.elementId === id);
    },
    west.id,
    SLOW,
  );
  const pages = app.context.pages().length;
  await page.click("#cad-open71");
  await page.waitForFunction(() => document.activeElement?.id === "coordination-frame71");
  assert.equal(app.context.pages().length, pages, "no second 2D editor was opened");
  await waitStatus(CONNECTED);
});

test("editar el mismo muro en ambos editores entre dos ciclos pausa el enlace y conserva las dos ediciones", async () => {
  const north = await wallOf3D("Fachada norte");
  await quietly(async () => {
    await select2D(await linkedIndices(north.id));
    await type2D("M");
    // the move tool now holds its base point: the 2D side answers busy and cycles wait
    await type2D("0,0");
  });
  await page.evaluate((id) => window.korvadelo.setSelection([id]), north.id);
  if (await page.locator("#side-panel").isHidden()) await page.click("#panel-button");
  await page.fill("#prop-length", String(north.params.length + 0.5));
  await page.click("[data-action=apply-properties]");
  await page.waitForFunction(
    ([id, l]) => window.korvadelo.model.get(id).params.length > l,
    [north.id, north.params.length + 0.25],
  );
  await quietly(() => type2D("@0,-0.4"));
  const message = "Pausado: Conflicto en " + north.id + ": el elemento cambió desde la revisión de origen.";
  await page.waitForFunction(
    (text) => document.getElementById("coordination-status71").textContent === text,
    message,
    SLOW,
  );
  assert.ok(await page.locator("#coordination-resume71").isVisible());
  // both edits are still there: the longer wall in 3D, the moved axis in 2D
  const kept = await wallOf3D("Fachada norte");
  assert.equal(kept.params.length, north.params.length + 0.5);
  assert.deepEqual(kept.pos, north.pos);
  const axis = (await linked2D(north.id)).find((e) => e.link70.role === "wall");
  assert.ok(Math.abs(axis.a.y - (north.pos[1] - 0.4)) < 1e-6, JSON.stringify(axis.a));
  // resuming meets the same conflict: nothing is resolved on its own
  await page.click("#coordination-resume71");
  await page.waitForFunction(
    (text) => document.getElementById("coordination-status71").textContent === text,
    message,
    SLOW,
  );
  assert.equal((await wallOf3D("Fachada norte")).params.length, north.params.length + 0.5);
  await shot("coord-linked-conflict.png");
});

test("recargar el editor 2D pausa el enlace para siempre; cerrar y volver a abrir crea otro token", async () => {
  const firstSrc = await page.locator("#coordination-frame71").getAttribute("src");
  await cad.evaluate(() => location.reload());
  await page.waitForFunction(
    () =>
      document.getElementById("coordination-status71").textContent ===
      "El editor 2D se recargó. Cierra y vuelve a conectar.",
    null,
    SLOW,
  );
  assert.ok(await page.locator("#coordination-resume71").isHidden(), "a reloaded frame cannot be resumed");
  await page.click("#coordination-close71");
  assert.ok(await page.locator("#coordination-pane71").isHidden());
  assert.equal(await page.locator("#coordination-frame71").count(), 0);
  await page.locator("#coordination-launch71").click();
  const secondSrc = await page.locator("#coordination-frame71").getAttribute("src");
  const token = (src) => new URLSearchParams(new URL(src).hash.slice(1)).get("link71");
  assert.match(token(secondSrc), /^[0-9a-f]{48}$/);
  assert.notEqual(token(secondSrc), token(firstSrc));
  await page.click("#coordination-close71");
  assert.ok(await page.locator("#coordination-launch71").isVisible());
  app.assertNoErrors();
});

test("un editor 2D abierto fuera de un marco, o con un origen ajeno, no se vincula", async () => {
  const token = "a".repeat(48);
  const direct = await app.open(`/ulmacad/editor/#link71=${token}&origin71=${encodeURIComponent(app.origin)}`);
  await direct.waitForFunction(() => "UlmaCadFrameLink71" in window, null, SLOW);
  assert.equal(await direct.evaluate(() => window.UlmaCadFrameLink71), null);
  assert.notEqual(
    await direct.locator("#cad-status").textContent(),
    "Conexión con KORVADELO preparada · conserva un respaldo de tu dibujo",
  );
  await direct.close();
  // inside a frame of our page, but told to answer a foreign origin
  await page.evaluate(
    (src) => {
      const frame = document.createElement("iframe");
      frame.id = "foreign-link";
      frame.src = src;
      document.body.append(frame);
    },
    `/ulmacad/editor/#link71=${token}&origin71=${encodeURIComponent("https://otro.example")}`,
  );
  await page.waitForFunction(
    () => {
      const w = document.getElementById("foreign-link").contentWindow;
      return w && "UlmaCadFrameLink71" in w;
    },
    null,
    SLOW,
  );
  assert.equal(
    await page.evaluate(() => document.getElementById("foreign-link").contentWindow.UlmaCadFrameLink71),
    null,
  );
  await page.evaluate(() => document.getElementById("foreign-link").remove());
});
