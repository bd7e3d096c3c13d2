// Both endpoints of the live link in memory, through the real channel, coordinator and endpoint.
import assert from "node:assert/strict";
import { test } from "node:test";
import { createDelta70 } from "../../../web/common/coordination/index.js";
import { LiveChannel71 } from "../../../web/common/coordination/live-channel.js";
import { LiveCoordinator71 } from "../../../web/common/coordination/live-coordinator.js";
import { createCadEndpoint71 } from "../../../web/common/coordination/cad-endpoint.js";
import { ManualTimers, settle, windowPair } from "./live-fakes.js";
import { PROJECT, obj, opening, project, throwsMessage, wall } from "./fixtures.js";
import { ORIGIN, TOKEN, cadApi, host3D, linkedView } from "./live-view.js";

const axisOf = (api, id) => api.objects.find((e) => e.link70.elementId === id && e.link70.role === "wall");

test("the first cycle draws the project in 2D and reports what has no 2D form, once and for all", async () => {
  const view = linkedView(project([wall("m1", {}, { openings: [opening("v1", 1)] }), obj("mesh", "x1")]));
  assert.equal(await view.cycle(), true);
  assert.deepEqual(
    view.api.objects.map((e) => e.link70.role),
    ["wall", "opening:v1"],
  );
  assert.deepEqual(view.statuses.at(-1), {
    state: "connected",
    changed: 2,
    warnings: ["Sin representación editable 2D para mesh (x1)."],
    saved: true,
  });
  assert.equal(view.statuses2D.at(-1), "Conectado · 1 elementos sin representación 2D");
  assert.deepEqual([...view.api.layers], [["BIM · Sin nivel", "#56b7e8"]]);
  assert.equal(await view.cycle(), true);
  assert.equal(view.statuses.at(-1).changed, 0);
  assert.equal(view.statuses.at(-1).warnings.length, 1);
});

test("a 2D move reaches the 3D wall and a 3D change reaches the 2D axis", async () => {
  const view = linkedView(project([wall("m1", {}, { length: 4 })]));
  await view.cycle();
  const i = view.api.objects.indexOf(axisOf(view.api, "m1"));
  view.api.objects[i] = { ...view.api.objects[i], a: { x: 1, y: 1 }, b: { x: 1, y: 6 } };
  await view.cycle();
  const w = view.host.doc.objects[0];
  assert.deepEqual(w.pos, [1, 1, 0]);
  assert.ok(Math.abs(w.params.length - 5) < 1e-9);
  assert.deepEqual(axisOf(view.api, "m1").link70.source, w);

  view.host.doc = { ...view.host.doc, objects: [{ ...w, params: { ...w.params, length: 8 } }] };
  view.host.revision++;
  await view.cycle();
  assert.ok(Math.abs(axisOf(view.api, "m1").b.y - 9) < 1e-9);
  assert.equal(view.statuses.at(-1).state, "connected");
});

test("the same wall edited on both sides pauses the link with the conflict, keeping both edits", async () => {
  const view = linkedView(project([wall("m1")]));
  await view.cycle();
  const w = view.host.doc.objects[0];
  view.host.doc = { ...view.host.doc, objects: [{ ...w, name: "Muro sur" }] };
  const i = view.api.objects.indexOf(axisOf(view.api, "m1"));
  view.api.objects[i] = { ...view.api.objects[i], b: { x: 9, y: 0 } };
  const doc = JSON.stringify(view.host.doc);
  const drawing = JSON.stringify(view.api.objects);
  assert.equal(await view.cycle(), false);
  assert.deepEqual(view.statuses.at(-1), {
    state: "paused",
    message: "Conflicto en m1: el elemento cambió desde la revisión de origen.",
  });
  assert.equal(JSON.stringify(view.host.doc), doc);
  assert.equal(JSON.stringify(view.api.objects), drawing);
  assert.equal(await view.cycle(), false);
  assert.equal(view.statuses.length, 2);
});

test("a 2D edit while the apply is in flight fails the signature check and changes nothing in 2D", async () => {
  const view = linkedView(project([wall("m1"), obj("slab", "l1")]));
  await view.cycle();
  const prepare = view.host.prepare;
  const w = view.host.doc.objects[0];
  view.host.doc = { ...view.host.doc, objects: [{ ...w, name: "Nuevo" }, view.host.doc.objects[1]] };
  view.host.prepare = (baseline) => {
    view.api.objects.push({ type: "line", a: { x: 0, y: 0 }, b: { x: 1, y: 0 } });
    return prepare(baseline);
  };
  await view.cycle();
  assert.equal(view.statuses.at(-1).message, "UlmaCAD cambió durante el intercambio. Revisa ambos modelos y reanuda.");
  assert.equal(axisOf(view.api, "m1").link70.source.name, "Muro");
  // the user's new line is still there and the drawing holds nothing of the refused packet
  assert.equal(view.api.objects.length, 3);
  assert.equal(view.api.saves, 1);
});

test("a selection made in 2D reaches 3D; selecting on both sides keeps the 3D selection", async () => {
  const view = linkedView(project([wall("m1", {}, { openings: [opening("v1", 1)] }), wall("m2")]));
  await view.cycle();
  view.api.selectLinked70(["v1"]);
  await view.cycle();
  assert.deepEqual(view.host.selected, ["v1"]);

  view.api.selectLinked70(["m1"]);
  view.host.selected = ["m2"];
  await view.cycle();
  assert.deepEqual(view.host.selected, ["m2"]);
  assert.deepEqual(
    view.api.getSelectedObjects().map((e) => e.link70.elementId),
    ["m2"],
  );
});

test("a busy 2D editor only delays the cycle; an unready 3D editor skips it", async () => {
  const view = linkedView(project([wall("m1")]));
  view.api.busy = true;
  assert.equal(await view.cycle(), false);
  assert.equal(view.api.objects.length, 0);
  assert.equal(view.statuses.length, 0);
  view.api.busy = false;
  view.host.isReady = false;
  assert.equal(await view.cycle(), false);
  view.host.isReady = true;
  assert.equal(await view.cycle(), true);
  assert.equal(view.api.objects.length, 1);
});

test("the 2D endpoint checks project, units, busy state and selection before writing", () => {
  const api = cadApi();
  const endpoint = createCadEndpoint71({ api, store: { load: () => ({}), save: () => true } });
  const { snapshot, apply } = endpoint.handlers;
  throwsMessage(assert, () => snapshot({ projectId: "" }), "Proyecto inválido.");
  throwsMessage(assert, () => snapshot({ projectId: "p".repeat(101) }), "Proyecto inválido.");
  api.units = "cm";
  throwsMessage(assert, () => snapshot({ projectId: PROJECT }), "Configura UlmaCAD en metros.");
  api.units = "m";
  const first = snapshot({ projectId: PROJECT });
  throwsMessage(assert, () => snapshot({ projectId: "otro" }), "El enlace pertenece a otro proyecto.");
  const { packet } = createDelta70(project([wall("m1")]), 1, {});
  const rows = [
    [
      { packet: { ...packet, projectId: "otro" }, signature: first.signature, selection: null },
      "El enlace pertenece a otro proyecto.",
    ],
    [{ packet: { ...packet, units: "mm" }, signature: first.signature, selection: null }, "Intercambio no compatible."],
    [
      { packet, signature: "otra", selection: null },
      "UlmaCAD cambió durante el intercambio. Revisa ambos modelos y reanuda.",
    ],
    [{ packet, signature: first.signature, selection: "m1" }, "Selección inválida."],
    [{ packet, signature: first.signature, selection: [1] }, "Selección inválida."],
  ];
  for (const [args, message] of rows) throwsMessage(assert, () => apply(args), message);
  api.busy = true;
  throwsMessage(
    assert,
    () => apply({ packet, signature: first.signature, selection: null }),
    "Termina la operación de UlmaCAD antes de coordinar.",
  );
  assert.deepEqual(snapshot({ projectId: PROJECT }), { busy: true });
  assert.deepEqual(api.objects, []);
});

test("an element the 2D side could not draw is drawn once the 3D side makes it drawable", async () => {
  const tilted = wall("m1", { rot: [0.2, 0, 0] });
  const view = linkedView(project([tilted]));
  await view.cycle();
  assert.equal(view.api.objects.length, 0);
  assert.equal(view.statuses.at(-1).warnings.length, 1);
  view.host.doc = { ...view.host.doc, objects: [{ ...tilted, rot: [0, 0, 0] }] };
  view.host.revision++;
  assert.equal(await view.cycle(), true);
  assert.deepEqual(view.statuses.at(-1).warnings, []);
  assert.deepEqual(
    view.api.objects.map((e) => e.link70.role),
    ["wall"],
  );
});

test("a project changed during the cycle, a silent frame or a malformed snapshot pause the link", async () => {
  const view = linkedView(project([wall("m1")]));
  const ids = ["p-a", "p-b"];
  view.host.projectId = () => ids.shift() ?? "p-b";
  await view.cycle();
  assert.deepEqual(view.statuses.at(-1), {
    state: "paused",
    message: "Cambió el proyecto abierto. Vuelve a conectar los editores.",
  });

  const { parent, frame } = windowPair();
  const timers = new ManualTimers();
  const channel = new LiveChannel71({ self: parent, peer: frame, origin: ORIGIN, token: TOKEN, timers });
  const statuses = [];
  const coordinator = new LiveCoordinator71({
    channel,
    host: host3D(project([])),
    onStatus: (s) => statuses.push(s),
    timers,
  });
  const started = coordinator.start();
  await settle();
  // the timer's next cycles are skipped while one is running
  timers.advance(9999);
  await settle();
  assert.equal(frame.posted.length, 1);
  timers.advance(1);
  await started;
  assert.deepEqual(statuses, [{ state: "paused", message: "El otro editor no respondió. Se pausó la coordinación." }]);
  coordinator.stop();
  assert.equal(timers.pending.size, 0);

  const bad = linkedView(project([wall("m1")]));
  const request = bad.coordinator.channel.request.bind(bad.coordinator.channel);
  bad.coordinator.channel.request = async (method, args) => {
    const value = await request(method, args);
    return method === "snapshot" ? { ...value, selectedIds: "m1" } : value;
  };
  await bad.cycle();
  assert.deepEqual(bad.statuses.at(-1), { state: "paused", message: "Respuesta de UlmaCAD inválida." });
});

test("a 2D selection survives a cycle that redraws 3D changes", async () => {
  const view = linkedView(project([wall("m1"), wall("m2", { pos: [0, 4, 0] })]));
  await view.cycle();
  view.api.selectLinked70(["m1"]);
  await view.cycle();
  assert.deepEqual(view.host.selected, ["m1"]);
  const m2 = view.host.doc.objects[1];
  view.host.doc = { ...view.host.doc, objects: [view.host.doc.objects[0], { ...m2, name: "Muro este" }] };
  view.host.revision++;
  await view.cycle();
  await view.cycle();
  assert.equal(view.statuses.at(-1).state, "connected");
  assert.deepEqual(
    view.api.getSelectedObjects().map((e) => e.link70.elementId),
    ["m1"],
  );
  assert.deepEqual(view.host.selected, ["m1"]);
});

test("cycles never overlap, even while the 3D host is slow to say it is ready", async () => {
  const view = linkedView(project([wall("m1")]));
  let release;
  let asked = 0;
  view.host.ready = () => {
    asked++;
    return asked === 1 ? new Promise((r) => (release = r)) : true;
  };
  const first = view.coordinator.tick();
  assert.equal(await view.coordinator.tick(), false);
  release(true);
  await settle();
  assert.equal(await first, true);
  assert.equal(view.statuses.length, 1);
});
