import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startApp } from "./harness.js";
import { inkAt, openCad, showEntities, waitForPaintedFrame } from "./cad-page.js";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

const P = (x, y) => ({ x, y });

// One entity of each kind with points where it must leave ink and where it must not.
const KINDS = [
  { name: "point", e: { type: "point", a: P(0, 0) }, ink: [P(0, 0)], blank: [P(0.5, 0.5)] },
  {
    name: "line",
    e: { type: "line", a: P(-3, -2), b: P(3, 2) },
    ink: [P(0, 0), P(1.5, 1)],
    blank: [P(0, 1.5), P(-3, 2)],
  },
  {
    name: "leader",
    e: { type: "leader", a: P(0, 0), b: P(3, 2), text: "Nota" },
    ink: [P(1.5, 1), P(3.45, 2.2)],
    blank: [P(-2, 2)],
    radius: 5,
  },
  {
    name: "poly",
    e: { type: "poly", pts: [P(-4, 0), P(-2, 2), P(0, 0), P(2, 2)] },
    ink: [P(-3, 1), P(1, 1)],
    blank: [P(-2, 0), P(3, 0)],
  },
  {
    name: "polygon with a hole (even-odd fill)",
    e: {
      type: "polygon",
      pts: [P(-3, -3), P(3, -3), P(3, 3), P(-3, 3)],
      hatchLoops: [
        [P(-3, -3), P(3, -3), P(3, 3), P(-3, 3)],
        [P(-1, -1), P(1, -1), P(1, 1), P(-1, 1)],
      ],
      solidFill: true,
      color: "#3a9a5a",
    },
    ink: [P(2, 2), P(-2, 0)],
    blank: [P(0, 0), P(4, 0)],
  },
  {
    name: "patterned polygon",
    e: {
      type: "polygon",
      pts: [P(-3, -2), P(3, -2), P(3, 2), P(-3, 2)],
      hatchPattern: "ANSI31",
      hatchSpacingWorld: 0.3,
    },
    ink: [P(0, 0), P(-2, 1)],
    blank: [P(4, 0), P(0, 3)],
    radius: 6,
  },
  { name: "rect", e: { type: "rect", a: P(-2, -1), b: P(2, 1) }, ink: [P(0, 1), P(2, 0)], blank: [P(0, 0), P(3, 0)] },
  {
    name: "hatch rectangle",
    e: { type: "hatch", a: P(-2, -1), b: P(2, 1), hatchPattern: "ANSI31" },
    ink: [P(0, 0), P(-2, 0)],
    blank: [P(3, 0), P(0, 2)],
    radius: 6,
  },
  {
    name: "circle",
    e: { type: "circle", a: P(0, 0), b: P(2, 0) },
    ink: [P(2, 0), P(0, -2)],
    blank: [P(0, 0), P(3, 0)],
  },
  {
    name: "arc",
    e: { type: "arc", pts: [P(-2, 0), P(0, 2), P(2, 0)] },
    ink: [P(0, 2), P(-Math.SQRT2, Math.SQRT2)],
    blank: [P(0, -2), P(0, 0)],
  },
  {
    name: "ellipse",
    e: { type: "ellipse", a: P(0, 0), b: P(3, 1.5) },
    ink: [P(3, 0), P(0, 1.5), P(0, -1.5)],
    blank: [P(0, 0), P(0, 3), P(2, 0)],
  },
  {
    name: "text",
    e: { type: "text", a: P(0, 0), text: "HOLA", textHeightWorld: 1, textFontFile: "arial.ttf" },
    ink: [P(0.6, 0.4), P(2, 0.4)],
    blank: [P(0, -1.5), P(-1, 0.4)],
    radius: 8,
  },
  {
    name: "dim",
    e: { type: "dim", a: P(-2, 0), b: P(2, 0), dimOffset: 1 },
    ink: [P(0, 1), P(-2, 0.5), P(0.6, 1.3)],
    blank: [P(0, -1), P(0, 0.3)],
  },
  {
    name: "dimaligned",
    e: { type: "dimaligned", a: P(0, 0), b: P(3, 3) },
    ink: [P(1.5, 1.5)],
    blank: [P(3, 0), P(0, 3)],
  },
];

for (const theme of ["dark", "white"]) {
  test(`each entity kind is painted where it lies and nowhere else (${theme} theme)`, async () => {
    const page = await openCad(app, { theme });
    assert.equal(await page.evaluate(() => window.UlmaCadDiagnostics.theme()), theme);
    const kinds = new Set();
    for (const kind of KINDS) {
      kinds.add(kind.e.type);
      await showEntities(page, [kind.e]);
      const r = kind.radius || 2;
      assert.deepEqual(
        await inkAt(page, kind.ink, r),
        kind.ink.map(() => true),
        `${kind.name}: ink missing`,
      );
      assert.deepEqual(
        await inkAt(page, kind.blank, 2),
        kind.blank.map(() => false),
        `${kind.name}: stray ink`,
      );
    }
    assert.equal(kinds.size, 13);
    await page.close();
  });
}

test("the page loads with its layout, globals and no console error", async () => {
  const page = await openCad(app);
  assert.equal(await page.locator(".cad-cmd-label").textContent(), "CMD");
  assert.equal(
    await page.locator("#cad-command").getAttribute("placeholder"),
    "Escribe un comando (LINE, PLINE, OFFSET, MOVE...) y pulsa Enter",
  );
  assert.equal(await page.locator("#cad-run").textContent(), "↵ RUN");
  assert.equal(await page.locator("#cad-progress").textContent(), "Autoguardado activo");
  for (const label of ["ARCHIVO", "CAPAS", "VISTA", "MODIFICAR"]) {
    assert.ok(await page.getByRole("tab", { name: label }).isVisible(), label);
  }
  const globals = await page.evaluate(() => ({
    api: typeof window.UlmaCadCivilAPI?.addObjects,
    file: typeof window.UlmaCadFileCore?.persistProgress,
    live: window.KorvadeloLive71?.protocol,
    units: window.UlmaCadCivilAPI.getUnits(),
    tool: window.UlmaCadCivilAPI.getActiveTool(),
  }));
  assert.deepEqual(globals, { api: "function", file: "function", live: "korvadelo-live/1", units: "m", tool: "line" });
  await page.mouse.move(700, 400);
  assert.match(await page.locator("#cad-coords").textContent(), /^X -?\d+\.\d{3} m · Y -?\d+\.\d{3} m · Z 0\.000$/);
  await page.close();
  app.assertNoErrors();
});

test("a drawing stored in local storage is restored on reload", async () => {
  const page = await openCad(app);
  await page.evaluate(() => {
    localStorage.setItem("ulmacad-drawing", JSON.stringify([{ type: "circle", a: { x: 0, y: 0 }, b: { x: 2, y: 0 } }]));
    localStorage.setItem("ulmacad-units", "cm");
  });
  await page.reload({ waitUntil: "load" });
  await waitForPaintedFrame(page);
  const restored = await page.evaluate(() => ({
    count: window.UlmaCadCivilAPI.getObjects().length,
    units: window.UlmaCadCivilAPI.getUnits(),
  }));
  assert.deepEqual(restored, { count: 1, units: "cm" });
  await page.evaluate(() => {
    window.UlmaCadCivilAPI.setView({ x: 0, y: 0 }, 40);
    window.UlmaCadDiagnostics.flush();
  });
  assert.deepEqual(await inkAt(page, [P(2, 0), P(0, 0)]), [true, false]);
  // a change through the page is saved for the next load as well
  await page.evaluate(() => window.UlmaCadCivilAPI.addObjects([{ type: "point", a: { x: 5, y: 5 } }]));
  await page.reload({ waitUntil: "load" });
  await waitForPaintedFrame(page);
  assert.equal(await page.evaluate(() => window.UlmaCadCivilAPI.getObjects().length), 2);
  await page.close();
});

test("wheel zoom keeps the drawing point under the pointer", async () => {
  const page = await openCad(app);
  await showEntities(page, [{ type: "circle", a: P(0, 0), b: P(3, 0) }], { center: P(1, 1), zoom: 40 });
  const box = await page.locator("#cad-overlay").boundingBox();
  const pointer = { x: Math.round(box.x + 300), y: Math.round(box.y + 200) };
  const under = () =>
    page.evaluate(
      ({ sx, sy }) => {
        const { center, pixelsPerUnit: z } = window.UlmaCadCivilAPI.getView();
        const r = document.getElementById("cad-overlay").getBoundingClientRect();
        return { x: center.x + (sx - r.left - r.width / 2) / z, y: center.y - (sy - r.top - r.height / 2) / z, z };
      },
      { sx: pointer.x, sy: pointer.y },
    );
  await page.mouse.move(pointer.x, pointer.y);
  const start = await under();
  await page.mouse.wheel(0, -120);
  await page.waitForFunction((z) => window.UlmaCadCivilAPI.getView().pixelsPerUnit !== z, start.z);
  const zoomedIn = await under();
  assert.ok(Math.abs(zoomedIn.z / start.z - 1.12) < 1e-9);
  await page.mouse.wheel(0, 120);
  await page.waitForFunction((z) => window.UlmaCadCivilAPI.getView().pixelsPerUnit !== z, zoomedIn.z);
  const zoomedOut = await under();
  assert.ok(Math.abs(zoomedOut.z / zoomedIn.z - 0.89) < 1e-9);
  for (const p of [zoomedIn, zoomedOut]) {
    assert.ok(Math.abs(p.x - start.x) < 1e-9 && Math.abs(p.y - start.y) < 1e-9, JSON.stringify({ start, p }));
  }
  await page.close();
});

test("an IndexedDB recovery point appears after a change", { timeout: 60000 }, async () => {
  const page = await openCad(app);
  await page.evaluate(() =>
    window.UlmaCadCivilAPI.addObjects([{ type: "line", a: { x: 0, y: 0 }, b: { x: 1, y: 1 } }], "Línea de prueba"),
  );
  const readLatest = () => page.evaluate(readRecoveryPoint);
  assert.equal(await readLatest(), null, "no point before the 6.5 s pause");
  // once the pause after the change has passed, the point is written and its time shown
  await page.waitForFunction(
    () => /^Autoguardado \d{2}:\d{2}/.test(document.getElementById("cad-progress").textContent),
    null,
    { timeout: 30_000 },
  );
  assert.deepEqual(await readLatest(), { version: 3, count: 1 });
  await page.close();
});

/** The newest automatic recovery point as {version, count}, or null (runs in the page). */
function readRecoveryPoint() {
  return new Promise((resolve) => {
    const req = indexedDB.open("UlmaCADRecovery", 1);
    req.onupgradeneeded = () => req.result.createObjectStore("snapshots");
    req.onsuccess = () => {
      const db = req.result;
      const tx = db.transaction("snapshots", "readonly");
      const get = tx.objectStore("snapshots").get("autosave-latest");
      tx.oncomplete = () => {
        db.close();
        // points are kept as JSON text; readers accept records as well
        const value = typeof get.result === "string" ? JSON.parse(get.result) : get.result;
        resolve(value ? { version: value.version, count: value.shapes.length } : null);
      };
    };
    req.onerror = () => resolve(null);
  });
}

test("Nuevo asks, empties the drawing and Deshacer brings the entities back", async () => {
  const page = await openCad(app);
  await showEntities(page, [{ type: "circle", a: P(0, 0), b: P(2, 0) }]);
  const dialogs = [];
  page.on("dialog", (d) => {
    dialogs.push(d.message());
    d.accept();
  });
  await page.getByRole("tab", { name: "ARCHIVO" }).click();
  await page.getByRole("button", { name: "Nuevo" }).click();
  await page.waitForFunction(() => window.UlmaCadCivilAPI.getObjects().length === 0);
  assert.deepEqual(dialogs, ["¿Crear un dibujo nuevo? Primero se conservará una copia recuperable del dibujo actual."]);
  assert.equal(await page.locator("#cad-status").textContent(), "Dibujo nuevo creado · plano anterior respaldado");
  await page.getByRole("button", { name: "↶ Deshacer" }).click();
  assert.equal(await page.evaluate(() => window.UlmaCadCivilAPI.getObjects().length), 1);
  await page.close();
});

test("hiding a layer stops painting its entities; the canvas theme is kept for the next visit", async () => {
  const page = await openCad(app);
  await showEntities(page, [
    { type: "circle", a: P(0, 0), b: P(2, 0), layer: "Muros" },
    { type: "rect", a: P(-5, -1), b: P(-3, 1) },
  ]);
  await page.getByRole("tab", { name: "CAPAS" }).click();
  await page.locator("#cad-layer").selectOption("Muros");
  await page.getByRole("button", { name: "Ocultar capa" }).click();
  assert.equal(await page.locator("#cad-status").textContent(), "Capa Muros oculta");
  await page.evaluate(() => window.UlmaCadDiagnostics.flush());
  assert.deepEqual(await inkAt(page, [P(2, 0), P(-3, 0)]), [false, true]);
  await page.getByRole("button", { name: "Mostrar capa" }).click();
  await page.evaluate(() => window.UlmaCadDiagnostics.flush());
  assert.deepEqual(await inkAt(page, [P(2, 0)]), [true]);

  await page.getByRole("tab", { name: "VISTA" }).click();
  await page.locator("#cad-theme").selectOption("white");
  assert.equal(await page.locator("#cad-status").textContent(), "Fondo: WHITE");
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => !!window.UlmaCadDiagnostics);
  assert.equal(await page.evaluate(() => window.UlmaCadDiagnostics.theme()), "white");
  await page.close();
});

test("zoom buttons scale about the origin's screen position; Extensión frames the drawing", async () => {
  const page = await openCad(app);
  await showEntities(page, [{ type: "rect", a: P(100, 50), b: P(140, 70) }], { center: P(0, 0), zoom: 10 });
  await page.getByRole("tab", { name: "VISTA" }).click();
  await page.getByRole("button", { name: "＋ Zoom" }).click();
  let view = await page.evaluate(() => window.UlmaCadCivilAPI.getView());
  assert.ok(Math.abs(view.pixelsPerUnit - 12) < 1e-9);
  await page.getByRole("button", { name: "Extensión" }).click();
  view = await page.evaluate(() => window.UlmaCadCivilAPI.getView());
  assert.ok(Math.abs(view.center.x - 120) < 1e-6 && Math.abs(view.center.y - 60) < 1e-6);
  await page.evaluate(() => window.UlmaCadDiagnostics.flush());
  assert.deepEqual(await inkAt(page, [P(100, 60), P(120, 60)]), [true, false]);
  await page.close();
});

test("the middle button pans and keeps the tool; the pan tool pans with the left button", async () => {
  const page = await openCad(app);
  await showEntities(page, [{ type: "circle", a: P(0, 0), b: P(2, 0) }], { center: P(0, 0), zoom: 40 });
  const box = await page.locator("#cad-overlay").boundingBox();
  const x = Math.round(box.x + 400);
  const y = Math.round(box.y + 300);
  await page.mouse.move(x, y);
  await page.mouse.down({ button: "middle" });
  assert.equal(await page.locator("#cad-status").textContent(), "PAN temporal · arrastra con la rueda presionada");
  await page.mouse.move(x + 80, y + 40, { steps: 4 });
  await page.mouse.up({ button: "middle" });
  assert.equal(await page.locator("#cad-status").textContent(), "PAN finalizado · herramienta anterior conservada");
  let view = await page.evaluate(() => window.UlmaCadCivilAPI.getView());
  assert.ok(Math.abs(view.center.x + 2) < 1e-9 && Math.abs(view.center.y - 1) < 1e-9, JSON.stringify(view));
  assert.equal(await page.evaluate(() => window.UlmaCadCivilAPI.getActiveTool()), "line");

  await page.getByRole("tab", { name: "VISTA" }).click();
  await page.getByRole("button", { name: "Encuadre" }).click();
  assert.equal(await page.evaluate(() => window.UlmaCadCivilAPI.getActiveTool()), "pan");
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x - 40, y, { steps: 2 });
  await page.mouse.up();
  view = await page.evaluate(() => window.UlmaCadCivilAPI.getView());
  assert.ok(Math.abs(view.center.x + 1) < 1e-9, JSON.stringify(view));
  assert.equal(await page.evaluate(() => window.UlmaCadCivilAPI.getObjects().length), 1, "panning draws nothing");
  await page.close();
});

test("a tool module's preview is painted over the drawing and never stored", async () => {
  const page = await openCad(app);
  await showEntities(page, [], { center: P(0, 0), zoom: 40 });
  const ink = await page.evaluate(() => {
    window.UlmaCadMep = { getPreview: () => [{ type: "line", a: { x: -3, y: 0 }, b: { x: 3, y: 0 } }] };
    window.UlmaCadDiagnostics.flush();
    const overlay = document.getElementById("cad-overlay");
    const r = overlay.getBoundingClientRect();
    const dpr = overlay.width / r.width;
    const alpha = (sx, sy) =>
      Math.max(
        ...overlay
          .getContext("2d")
          .getImageData(Math.round(sx * dpr) - 2, Math.round(sy * dpr) - 2, 5, 5)
          .data.filter((_, i) => i % 4 === 3),
      );
    // (1, 0) and (1, 2) in drawing units at 40 px per unit around the centre
    return [alpha(r.width / 2 + 40, r.height / 2), alpha(r.width / 2 + 40, r.height / 2 - 80)];
  });
  assert.ok(ink[0] > 0, "the preview shows on the overlay");
  assert.equal(ink[1], 0);
  assert.equal(await page.evaluate(() => window.UlmaCadCivilAPI.getObjects().length), 0);
  await page.evaluate(() => delete window.UlmaCadMep);
  await page.close();
});

test("the view is measured once the page chrome exists, without waiting for a resize notice", async () => {
  // Resize notices that never come: the size of the first measure is the size the stage keeps.
  const page = await openCad(app, {
    initScript: () => {
      window.ResizeObserver = class {
        observe() {}
        unobserve() {}
        disconnect() {}
      };
    },
  });
  await showEntities(page, [{ type: "rect", a: P(-4, -2), b: P(4, 2) }], { center: P(0, 0), zoom: 40 });
  assert.deepEqual(await inkAt(page, [P(4, 0), P(0, 2), P(0, 0), P(6, 0)]), [true, true, false, false]);
  const ink = await page.evaluate(() => {
    window.UlmaCadMep = { getPreview: () => [{ type: "line", a: { x: -3, y: 1 }, b: { x: 3, y: 1 } }] };
    window.UlmaCadDiagnostics.flush();
    const overlay = document.getElementById("cad-overlay");
    const r = overlay.getBoundingClientRect();
    const dpr = overlay.width / r.width;
    const alpha = (sx, sy) =>
      Math.max(
        ...overlay
          .getContext("2d")
          .getImageData(Math.round(sx * dpr) - 2, Math.round(sy * dpr) - 2, 5, 5)
          .data.filter((_, i) => i % 4 === 3),
      );
    // (0, 1) and (0, -1) in drawing units at 40 px per unit around the centre
    return [alpha(r.width / 2, r.height / 2 - 40), alpha(r.width / 2, r.height / 2 + 40)];
  });
  assert.ok(ink[0] > 0, "the module's preview lies where the drawing point is");
  assert.equal(ink[1], 0);
  await page.evaluate(() => delete window.UlmaCadMep);
  await page.close();
});
