// Benchmark of the 3D editor's start-up in headless Chromium: from opening the page (and from the
// moment its script can run) to the first drawn 3D frame, beside a minimal three.js page bundled
// and inlined the same way, measured alternately in the same run.
// Prints figures; never passes or fails on time.
//
//   node bench/shell/startup.bench.js [rounds=8]
import path from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "esbuild";
import { startApp } from "../../tests/e2e/harness.js";

const ROUNDS = Number(process.argv[2] || 8);
const here = path.dirname(fileURLToPath(import.meta.url));

async function minimalPage() {
  const result = await build({
    entryPoints: [path.join(here, "minimal-page.js")],
    bundle: true,
    minify: true,
    format: "esm",
    target: ["chrome110"],
    legalComments: "none",
    write: false,
    logLevel: "warning",
  });
  const code = result.outputFiles[0].text;
  return `<!doctype html><html lang="es"><head><meta charset="utf-8"><title>Mínimo</title></head><body><script type="module">${code}</script></body></html>`;
}

// Marks the first WebGL draw call and the next animation frame (the frame that shows it).
const INIT = () => {
  const marks = (window.__startMarks = {});
  const proto = WebGL2RenderingContext.prototype;
  const originals = {};
  for (const name of [
    "drawElements",
    "drawArrays",
    "drawElementsInstanced",
    "drawArraysInstanced",
    "drawRangeElements",
  ]) {
    originals[name] = proto[name];
    proto[name] = function (...args) {
      if (marks.firstDraw === undefined) {
        marks.firstDraw = performance.now();
        for (const [n, fn] of Object.entries(originals)) proto[n] = fn;
        requestAnimationFrame(() => (marks.frame = performance.now()));
      }
      return originals[name].apply(this, args);
    };
  }
};

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const app = await startApp();
try {
  const html = await minimalPage();
  const minimalUrl = app.origin + "/__banco-minimo.html";
  await app.context.route(minimalUrl, (route) =>
    route.fulfill({ status: 200, contentType: "text/html; charset=utf-8", body: html }),
  );
  await app.context.addInitScript(INIT);

  async function measure(url) {
    const page = await app.context.newPage();
    await page.goto(url, { waitUntil: "load" });
    await page.waitForFunction(() => window.__startMarks.frame !== undefined, null, { timeout: 90_000 });
    const out = await page.evaluate(() => {
      const nav = performance.getEntriesByType("navigation")[0];
      return { ...window.__startMarks, interactive: nav.domInteractive };
    });
    await page.close();
    return out;
  }

  // A first visit of each warms the browser's caches the same way for both.
  await measure(minimalUrl);
  await measure(app.origin + "/");
  const ours = [];
  const minimal = [];
  for (let i = 0; i < ROUNDS; i++) {
    minimal.push(await measure(minimalUrl));
    ours.push(await measure(app.origin + "/"));
  }
  const line = (label, rows) => {
    const open = rows.map((r) => r.frame);
    const script = rows.map((r) => r.frame - r.interactive);
    console.log(
      `${label}: primer cuadro 3D ${median(open).toFixed(0)} ms tras abrir la página (mín. ${Math.min(...open).toFixed(0)}, máx. ${Math.max(...open).toFixed(0)}); ` +
        `${median(script).toFixed(0)} ms desde que el script puede correr`,
    );
    return median(open);
  };
  console.log(`arranque, ${ROUNDS} rondas alternas, Chromium sin ventana (SwiftShader):`);
  const a = line("editor 3D      ", ours);
  const b = line("página mínima  ", minimal);
  console.log(`relación editor / mínima (medianas): ${(a / b).toFixed(2)}×`);
} finally {
  await app.close();
}
