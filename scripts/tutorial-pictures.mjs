// Takes the pictures of the 2D tutorial (web/ulmacad/tutorial/img/) from the real editor: the
// launcher and Chromium of the browser tests, a few entities and tool steps, then a screenshot of
// the part of the page each lesson talks about. Run after scripts/build.sh when the editor's look
// changes: node scripts/tutorial-pictures.mjs
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startApp } from "../tests/e2e/harness.js";
import { openCad, showEntities } from "../tests/e2e/cad-page.js";
import { clickAt, moveTo, screenOf, typeOnCanvas } from "../tests/e2e/cad-tools-page.js";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const out = (name) => path.join(root, "web/ulmacad/tutorial/img", name);
const P = (x, y) => ({ x, y });

/** Numbered marks over parts of the page, as the overview picture names them. */
function mark(page, marks) {
  return page.evaluate((list) => {
    for (const [n, x, y] of list) {
      const dot = document.createElement("div");
      dot.className = "tutorial-mark";
      dot.textContent = String(n);
      Object.assign(dot.style, {
        position: "fixed",
        left: x - 14 + "px",
        top: y - 14 + "px",
        width: "28px",
        height: "28px",
        borderRadius: "50%",
        background: "#f2b632",
        color: "#111",
        font: "700 16px system-ui, sans-serif",
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        boxShadow: "0 0 0 3px rgba(0,0,0,.45)",
        zIndex: 100000,
      });
      document.body.append(dot);
    }
  }, marks);
}

const HOUSE = [
  { type: "poly", pts: [P(-5, -3), P(5, -3), P(5, 3), P(-5, 3), P(-5, -3)] },
  { type: "line", a: P(0, -3), b: P(0, 3) },
];

const app = await startApp({ viewport: { width: 1000, height: 620 } });
try {
  const page = await openCad(app);
  const box = async (selector) => page.locator(selector).boundingBox();

  // 1. The screen and its parts.
  await showEntities(page, HOUSE, { zoom: 34 });
  await page.click("#cad-ribbon [data-tab='dibujo']");
  const tabs = await box("#cad-ribbon [data-tab='dibujo']");
  const command = await box("#cad-command");
  const cross = await page.locator(".cad-statusbar >> text=CRUZ").boundingBox();
  await page.evaluate(() => {
    document.getElementById("cad-status").textContent = "";
  });
  const undo = await page.locator("text=Deshacer").first().boundingBox();
  await mark(page, [
    [1, tabs.x + tabs.width + 8, tabs.y + tabs.height / 2],
    [2, 230, 200],
    [3, command.x + command.width - 20, command.y - 16],
    [4, cross.x + cross.width + 22, cross.y + cross.height / 2],
    [5, undo.x + undo.width + 14, undo.y + undo.height / 2],
  ]);
  await page.screenshot({ path: out("pantalla.png") });
  await page.evaluate(() => document.querySelectorAll(".tutorial-mark").forEach((m) => m.remove()));

  // 2. A line: first point clicked, the rubber band to the second.
  await showEntities(page, [], { zoom: 40 });
  await typeOnCanvas(page, "L");
  await clickAt(page, P(-4, -2));
  await moveTo(page, P(3, 1.5));
  let a = await screenOf(page, P(-4, -2));
  await page.screenshot({ path: out("linea.png"), clip: { x: a.x - 60, y: a.y - 250, width: 520, height: 300 } });
  await page.keyboard.press("Escape");

  // 3. A polyline in progress, with its Finalizar button.
  await showEntities(page, [], { zoom: 40 });
  await page.click("#cad-ribbon [data-tab='dibujo']");
  await page.click("#cad-tool-poly");
  for (const p of [P(-6, -2), P(0, -2), P(0, 2)]) await clickAt(page, p);
  await moveTo(page, P(-5, 2.5));
  await page.screenshot({ path: out("polilinea.png"), clip: { x: 0, y: 36, width: 720, height: 360 } });
  await page.keyboard.press("Escape");

  // 4. The endpoint snap of an existing line.
  await showEntities(page, [{ type: "line", a: P(-8, 0), b: P(-1, 3) }], { center: P(-3, 4.2), zoom: 40 });
  await typeOnCanvas(page, "L");
  await clickAt(page, P(-10, -1.2));
  await moveTo(page, P(-1 + 0.1, 3 - 0.08));
  a = await screenOf(page, P(-1, 3));
  const bottom = await box("#cad-status");
  await page.screenshot({
    path: out("referencias.png"),
    clip: { x: 60, y: a.y - 90, width: 860, height: bottom.y + bottom.height - (a.y - 90) + 4 },
  });
  await page.keyboard.press("Escape");

  // 5. Typed points in the command line.
  await showEntities(page, [], { center: P(0, 4), zoom: 40 });
  await typeOnCanvas(page, "L");
  await clickAt(page, P(-2, 0));
  await moveTo(page, P(1, 0.6));
  await page.fill("#cad-command", "@4,0");
  const bar = await box("#cad-command");
  const status = await box("#cad-status");
  await page.screenshot({
    path: out("coordenadas.png"),
    clip: { x: 0, y: bar.y - 170, width: 720, height: status.y + status.height + 4 - (bar.y - 170) },
  });
  await page.fill("#cad-command", "");
  await page.keyboard.press("Escape");

  // 6. Saving: the ARCHIVO tab and the autosave notice.
  await showEntities(page, HOUSE, { zoom: 34 });
  await page.click("#cad-ribbon [data-tab='archivo']");
  await page.click("#cad-save-progress");
  await page.waitForFunction(() => /Autoguardado \d/.test(document.body.innerText));
  await page.screenshot({ path: out("guardar.png"), clip: { x: 0, y: 0, width: 520, height: 120 } });
  await page.close();
} finally {
  await app.close();
}
