import assert from "node:assert/strict";
import { test } from "node:test";
import { assembleContext } from "../../../web/ulmacad/editor/src/app/editor-context.js";
import { createDriver } from "../cad-tools/driver.js";
import { line, settleLocal, testCore } from "./helpers.js";

test("the editor context is closed: a late or misspelt attachment throws, the state inside stays live", () => {
  const t = testCore();
  const { core } = t;
  for (const [name, attach] of [
    ["new member", () => (core.toggleProperties = () => {})],
    ["misspelt member", () => (core.requestRedraww = () => {})],
    ["replaced service", () => (core.undo = () => true)],
    ["replaced state", () => (core.doc = {})],
    ["getter", () => (core.status = "x")],
    ["removed member", () => delete core.save],
  ]) {
    assert.throws(attach, TypeError, name);
  }
  assert.equal(typeof core.undo, "function");
  // what the members hold stays mutable: the drawing, the layers and the style are state
  core.addEntity(line(0, 0, 1, 0), "Línea creada");
  settleLocal(t);
  assert.equal(core.status, "Línea creada");
  assert.equal(core.revision > 0, true);
  core.style.color = "#aa0000";
  assert.equal(core.currentStyle("General").color, "#aa0000");
});

test("assembling the context refuses a service given by two parts and keeps getters live", () => {
  let n = 0;
  const part = {
    get count() {
      return n;
    },
  };
  const context = assembleContext(part, { bump: () => n++ });
  context.bump();
  assert.equal(context.count, 1);
  assert.throws(
    () => assembleContext({ save() {} }, { save() {} }),
    /Servicio repetido en el contexto del editor: save/,
  );
});

test("module globals reach the core as registrations", async () => {
  const calls = [];
  const win = {
    UlmaCadMep: {
      onToolChanged(name) {
        calls.push(`herramienta ${name}`);
        if (name === "rect") throw new Error("el módulo falla");
      },
      placeAt: (p) => calls.push(`punto ${p.x},${p.y}`) > 0,
      getPreview: () => [line(0, 0, 1, 1)],
    },
    UlmaCadGeolocation: {
      clear: () => calls.push("mapa borrado"),
      formatCoordinate: (p, units) => `E ${p.x + 500000} ${units}`,
    },
  };
  const d = createDriver({ win });
  assert.deepEqual(calls, ["herramienta line"], "the editor starts with the line tool");
  calls.length = 0;
  const warn = console.warn;
  console.warn = (label) => calls.push(`aviso ${label}`);
  try {
    d.type("REC");
  } finally {
    console.warn = warn;
  }
  assert.equal(d.state.tool, "rect", "a failing module hook does not stop the switch");
  assert.deepEqual(calls, ["herramienta rect", "aviso UlmaCadMep.onToolChanged:"]);

  // a tool the core does not define: its clicks, snapped, go to the module
  calls.length = 0;
  const api = d.api();
  assert.equal(api.startDrawingTool("mep-symbol"), true);
  d.click(2, 3);
  assert.deepEqual(calls, ["herramienta mep-symbol", "punto 2,3"]);
  assert.equal(d.objects.length, 0);
  const painted = d.stage.painted;
  for (const { paint } of d.core.overlays) paint({}, {});
  assert.equal(d.stage.painted, painted + 1, "the module's preview is painted over the drawing");
  assert.equal(d.core.readoutText({ x: 1, y: 2 }, "m"), "E 500001 m");

  assert.equal(win.UlmaCadAIStreamBusy, false);
  const busy = [];
  const run = api.addObjectsAnimated([line(0, 0, 1, 0), line(0, 1, 1, 1)], {
    batchSize: 1,
    delayMs: 10,
    onProgress: () => busy.push(win.UlmaCadAIStreamBusy),
  });
  d.timers.advance(10);
  await run;
  assert.deepEqual(busy, [true, true]);
  assert.equal(win.UlmaCadAIStreamBusy, false);

  await d.core.newDrawing();
  assert.ok(calls.includes("mapa borrado"));
});
