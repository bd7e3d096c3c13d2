import assert from "node:assert/strict";
import { test } from "node:test";
import { createDriver } from "./driver.js";
import { createToolRegistry, defineTool } from "../../../web/ulmacad/editor/src/commands/tool-registry.js";

test("each tool keeps its own state: pending points are dropped at a switch, settings stay", () => {
  const d = createDriver();
  d.run(["L", [0, 0]]);
  assert.deepEqual(d.tool.start, { x: 0, y: 0 });
  d.run(["C"]);
  assert.equal(d.tool.start, null, "the circle does not see the line's start point");
  assert.equal(d.session.toolState("line").start, null, "the line dropped its start when left");
  d.run([[1, 1], "PL", [0, 0], [2, 0]]);
  assert.equal(d.session.toolState("circle").start, null);
  assert.equal(d.tool.points.length, 2);

  d.session.toolState("polygon").sides = 5;
  d.run(["ESC", "POL", [0, 0], "L", "POL", [0, 0], "3,0"]);
  assert.equal(d.objects.length, 1, "the polygon's first centre was dropped by the switch to L");
  assert.equal(d.objects[0].pts.length, 5, "the sides setting outlived two switches");
  assert.notEqual(d.session.toolState("polygon"), d.session.toolState("rect"));
});

test("a tool switch is one event: listeners first, then the tool, then one toolchange with its definition", () => {
  const d = createDriver();
  const seen = [];
  d.core.addToolListener((name) => seen.push(["listener", name, d.state.tool, d.tool.start]));
  d.core.on("toolchange", (name, options, tool) => seen.push(["toolchange", name, options, tool.id, d.state.tool]));
  d.run(["L", [0, 0]]);
  seen.length = 0;
  d.session.setTool("rect", { from: "test" });
  assert.deepEqual(seen, [
    ["listener", "rect", "line", { x: 0, y: 0 }],
    ["toolchange", "rect", { from: "test" }, "rect", "rect"],
  ]);
  assert.equal(d.core.prompt, "Comando: RECT");
});

test("the session reads what a tool declares, never its name", () => {
  const points = [];
  const probe = defineTool({
    id: "sonda",
    words: ["SONDA"],
    worksOnLockedLayer: true,
    initialState: () => ({ hits: 0 }),
    hasPending: (st) => st.hits > 0,
    point(_s, st, p, source) {
      st.hits++;
      points.push([p, source]);
    },
  });
  const still = defineTool({ id: "quieta", words: ["QUIETA"], takesPoints: false, isCommand: false });
  const d = createDriver({ objects: [{ type: "line", a: { x: 0, y: 0 }, b: { x: 4, y: 0 } }] });
  d.session.addTool(probe);
  d.session.addTool(still);
  d.core.toggleLayerLocked("General");
  d.run(["SONDA", [4.1, 0.1], "2,3"]);
  assert.deepEqual(points, [
    [{ x: 4, y: 0 }, "click"],
    [{ x: 2, y: 3 }, "typed"],
  ]);
  assert.equal(d.session.commandActive(), true);
  assert.equal(d.api().coordinationState71().busy, true, "a tool holding points keeps coordination waiting");
  d.run(["QUIETA"]);
  assert.equal(d.session.commandActive(), false);
  assert.equal(d.api().coordinationState71().busy, false);
  d.click(4.1, 0.1);
  assert.equal(d.state.activeSnap, null, "a tool that takes no points gets no snap");
  d.run(["L", [0, 0]]);
  assert.equal(d.status, "La capa General está bloqueada", "the line creates on the layer, so it is refused");
});

test("a tool is declared once, and a misspelt member fails where it is declared", () => {
  assert.throws(() => defineTool({ words: ["X"] }), /Herramienta sin nombre/);
  assert.throws(() => defineTool({ id: "x", pointt() {} }), /miembro desconocido pointt/);
  assert.throws(() => defineTool({ id: "x", takesPoints: "sí" }), /valor no válido de takesPoints/);
  assert.throws(() => defineTool({ id: "x", point: 3 }), /miembro desconocido point/);
  const registry = createToolRegistry();
  registry.add(defineTool({ id: "x" }));
  assert.throws(() => registry.add(defineTool({ id: "x" })), /Herramienta repetida: x/);
  assert.throws(() => registry.add({ id: "y" }), /defineTool/);
  const plain = registry.get("mep-symbol");
  assert.deepEqual([plain.takesPoints, plain.worksOnLockedLayer, plain.isCommand], [true, false, true]);
  assert.throws(() => {
    plain.takesPoints = false;
  }, TypeError);
});
