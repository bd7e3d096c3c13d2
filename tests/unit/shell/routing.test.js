import assert from "node:assert/strict";
import { test } from "node:test";
import { ROUTE_ATTRIBUTES, pickRoute } from "../../../web/src/shell/click-routes.js";
import { createCommandTable } from "../../../web/src/shell/commands.js";
import { FALLBACK_MESSAGE, createGuard } from "../../../web/src/shell/guard.js";
import { projectMenuItems } from "../../../web/src/shell/project-menu.js";
import { RIBBON_TABS, tabTools } from "../../../web/src/shell/ribbon-lists.js";

function element(attributes) {
  return {
    hasAttribute: (name) => Object.hasOwn(attributes, name),
    getAttribute: (name) => attributes[name] ?? null,
  };
}

test("a click is routed by the first attribute present in the fixed order", () => {
  const el = element({ "data-delete-view": "1", "data-tool": "line", "data-action": "fit" });
  assert.deepEqual(pickRoute(el), { attribute: "data-action", value: "fit" });
  const row = element({ "data-layer-active": "base", "data-object-select": "o1" });
  assert.deepEqual(pickRoute(row), { attribute: "data-object-select", value: "o1" });
  assert.deepEqual(
    pickRoute(el, (a) => a !== "data-action"),
    { attribute: "data-tool", value: "line" },
  );
  assert.equal(pickRoute(element({ title: "x" })), null);
  assert.equal(ROUTE_ATTRIBUTES[0], "data-action");
  assert.equal(ROUTE_ATTRIBUTES.indexOf("data-delete-view"), 16);
});

test("the command table refuses double names and unknown commands", () => {
  const table = createCommandTable();
  let ran = 0;
  table.register({ fit: () => ++ran });
  assert.equal(table.run("fit"), 1);
  assert.throws(() => table.register({ fit: () => 0 }), /ya está registrada/);
  assert.throws(() => table.run("nada"), /Orden desconocida/);
  assert.throws(() => table.register({ bad: 3 }), /no es una función/);
});

test("the error wrapper shows a failure's message, or the fallback text, also for async commands", async () => {
  const shown = [];
  const guard = createGuard(
    (text) => shown.push(text),
    () => {},
  );
  assert.equal(
    guard(() => 7),
    7,
  );
  guard(() => {
    throw new Error("Selecciona un objeto.");
  });
  guard(() => {
    throw new Error("");
  });
  guard(() => {
    throw null;
  });
  await guard(async () => {
    throw new Error("Archivo demasiado grande.");
  });
  assert.deepEqual(shown, ["Selecciona un objeto.", FALLBACK_MESSAGE, FALLBACK_MESSAGE, "Archivo demasiado grande."]);
});

test("the project menu keeps its order, inserts the revision entries after the first, and omits what is not built", () => {
  const all = () => true;
  const labels = (items) => items.map((i) => (i === "line" ? "—" : i.action));
  assert.deepEqual(labels(projectMenuItems(all)), [
    "new",
    "checkpoint-save69",
    "checkpoint-open69",
    "open",
    "save",
    "export",
    "quantities08",
    "—",
    "demo",
    "recover",
    "—",
    "rename",
    "assistant-dialog52",
    "live-dialog56",
    "coordination-open71",
    "coordination-files70",
    "help",
  ]);
  const built = new Set([
    "new",
    "open",
    "save",
    "export",
    "demo",
    "recover",
    "rename",
    "help",
    "checkpoint-save69",
    "checkpoint-open69",
  ]);
  const items = projectMenuItems((a) => built.has(a), { open: ".kor · .json" });
  assert.deepEqual(labels(items), [
    "new",
    "checkpoint-save69",
    "checkpoint-open69",
    "open",
    "save",
    "export",
    "—",
    "demo",
    "recover",
    "—",
    "rename",
    "help",
  ]);
  assert.equal(items.find((i) => i.action === "open").subtitle, ".kor · .json");
  const noRecover = projectMenuItems((a) => a !== "recover");
  assert.equal(noRecover[1].action, "open", "without recover the revision entries are not inserted");
});

test("a ribbon tab lists only registered tools, in its order, without navigation tools beside a rail", () => {
  const registered = new Set(["select", "pan", "orbit", "wall"]);
  const has = (id) => registered.has(id);
  assert.deepEqual(
    tabTools("draw", has).map(([id]) => id),
    ["select", "pan", "orbit"],
  );
  assert.deepEqual(
    tabTools("draw", has, { rail: true }).map(([id]) => id),
    ["select"],
  );
  assert.deepEqual(
    tabTools("cad", has).find(([id]) => id === "wall"),
    ["wall", "Muro BIM"],
  );
  assert.deepEqual(tabTools("civil", has), []);
  assert.equal(RIBBON_TABS.build.length, 23);
});
