// Where the time of one change goes in Chromium: the CPU profile of many one-object changes in the
// large benchmark project, summed by function (own time and time including callees). Prints
// figures; never passes or fails on time. Names are those of the built bundle.
//
//   KORVADELO_BUILD=build node bench/shell/change-profile.bench.js [changes=60]
import os from "node:os";
import { startApp } from "../../tests/e2e/harness.js";
import { openEditor } from "../../tests/e2e/shell-helpers.js";
import { largeProject } from "./large-project.js";

const CHANGES = Number(process.argv[2] || 60);

const app = await startApp();
try {
  const page = await openEditor(app);
  const cdp = await page.context().newCDPSession(page);
  await page.evaluate((json) => {
    window.korvadelo.documents.openDocument(JSON.parse(json));
    window.korvadelo.viewport.drawNow();
  }, JSON.stringify(largeProject()));
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
  await cdp.send("Profiler.start");
  const median = await page.evaluate(async (count) => {
    const editor = window.korvadelo;
    const times = [];
    for (let i = 0; i < count; i++) {
      const index = (i * 397) % editor.model.doc.objects.length;
      const t0 = performance.now();
      editor.mutate("Mover", (doc) => {
        doc.objects[index].pos[2] += 0.01;
      });
      times.push(performance.now() - t0);
      editor.documents.flushLocal();
      await new Promise((r) => setTimeout(r, 0));
    }
    times.sort((a, b) => a - b);
    return times[Math.floor(times.length / 2)];
  }, CHANGES);
  const { profile } = await cdp.send("Profiler.stop");

  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const parent = new Map();
  for (const node of profile.nodes) for (const child of node.children || []) parent.set(child, node.id);
  const nameOf = (node) => {
    const f = node.callFrame;
    return `${f.functionName || "(anónima)"} ${f.url.split("/").pop()}:${f.lineNumber + 1}:${f.columnNumber + 1}`;
  };
  const sampled = new Map();
  profile.samples.forEach((id, i) => sampled.set(id, (sampled.get(id) || 0) + (profile.timeDeltas[i] || 0)));
  const own = new Map();
  const total = new Map();
  for (const [id, us] of sampled) {
    const leaf = nameOf(byId.get(id));
    own.set(leaf, (own.get(leaf) || 0) + us);
    const seen = new Set();
    for (let at = id; at !== undefined; at = parent.get(at)) {
      const name = nameOf(byId.get(at));
      if (seen.has(name)) continue;
      seen.add(name);
      total.set(name, (total.get(name) || 0) + us);
    }
  }
  const top = (map) =>
    [...map]
      .sort((a, b) => b[1] - a[1])
      .slice(0, 30)
      .map(([name, us]) => `  ${(us / 1000 / CHANGES).toFixed(2).padStart(7)} ms/cambio  ${name}`)
      .join("\n");
  console.log(`carga media de la máquina (1 min): ${os.loadavg()[0].toFixed(2)}`);
  console.log(`un cambio (mutate), mediana de ${CHANGES}: ${median.toFixed(1)} ms`);
  console.log(`tiempo propio por función:\n${top(own)}`);
  console.log(`tiempo con lo que llama:\n${top(total)}`);
  await page.close();
} finally {
  await app.close();
}
