// Time to open the materials page of the side panel with its first 48 swatches, and to search, in
// the real editor (launcher + headless Chromium). Run scripts/build.sh first.
//   node bench/materials/panel-open.mjs [repeats=5]
// Prints figures only; it never fails on time.
import { startApp } from "../../tests/e2e/harness.js";
import { openEditor } from "../../tests/e2e/shell-helpers.js";

const repeats = Number(process.argv[2]) || 5;
const app = await startApp();
try {
  const page = await openEditor(app);
  await page.click("#welcome [data-action=dismiss-welcome]");
  const times = await page.evaluate(async (n) => {
    const editor = window.korvadelo;
    const out = { built: [], open: [], search: [] };
    for (let i = 0; i < n; i++) {
      editor.panel.close();
      let t = performance.now();
      editor.panel.open("materials");
      out.built.push(performance.now() - t);
      // Until the page with its swatches has been painted (two animation frames later).
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      out.open.push(performance.now() - t);
      const search = document.getElementById("material-search");
      t = performance.now();
      search.value = "madera";
      search.dispatchEvent(new Event("input"));
      out.search.push(performance.now() - t);
      search.value = "";
      search.dispatchEvent(new Event("input"));
    }
    return out;
  }, repeats);
  const fmt = (list) => list.map((t) => t.toFixed(0)).join(", ");
  console.log(`página «Materiales» con 48 acabados construida (ms): ${fmt(times.built)}`);
  console.log(`… y pintada en pantalla, con el cuadro 3D de por medio (ms): ${fmt(times.open)}`);
  console.log(`buscar «madera» (ms): ${fmt(times.search)}`);
  await page.close();
} finally {
  await app.close();
}
