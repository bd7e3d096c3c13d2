import assert from "node:assert/strict";
import { test } from "node:test";
import { exportCadPacket70, readPacketFile70 } from "../../../web/common/coordination/file-route.js";
import { createDelta70 } from "../../../web/common/coordination/index.js";
import { PROJECT, Pair, project, throwsMessage, wall } from "./fixtures.js";

test("an uploaded packet is refused when too large, not JSON or not a packet", () => {
  const good = JSON.stringify(createDelta70(project([wall("m1")]), 3, {}).packet);
  assert.equal(readPacketFile70(good, good.length).revision, 3);
  const rows = [
    [good, 20000001, "Intercambio demasiado grande."],
    [good, NaN, "Intercambio demasiado grande."],
    ["{roto", 5, "Intercambio no compatible."],
    ["[]", 2, "Intercambio no compatible."],
    [good.replace('"units":"m"', '"units":"mm"'), good.length, "Intercambio no compatible."],
  ];
  for (const [text, bytes, message] of rows) throwsMessage(assert, () => readPacketFile70(text, bytes), message);
});

test("the 2D export needs exactly one linked project and something to send", () => {
  const pair = new Pair(project([wall("m1"), wall("m2")]));
  pair.send3D();
  throwsMessage(
    assert,
    () => exportCadPacket70(pair.drawing, [], pair.store),
    "No hay cambios ni selección vinculada.",
  );
  const selectedOnly = exportCadPacket70(pair.drawing, [pair.drawing[1]], pair.store);
  assert.deepEqual(selectedOnly.changes, []);
  assert.deepEqual(selectedOnly.selectedIds, ["m2"]);

  pair.drawing[0] = { ...pair.drawing[0], b: { x: 6, y: 0 } };
  const edited = exportCadPacket70(pair.drawing, [], pair.store);
  assert.deepEqual(
    edited.changes.map((c) => c.id),
    ["m1"],
  );
  assert.equal(edited.projectId, PROJECT);

  throwsMessage(
    assert,
    () => exportCadPacket70([], [], {}),
    "Selecciona un dibujo con un único proyecto KORVADELO vinculado.",
  );
  throwsMessage(
    assert,
    () => exportCadPacket70(pair.drawing, [], { ...pair.store, otro: {} }),
    "Selecciona un dibujo con un único proyecto KORVADELO vinculado.",
  );
  // every element deleted in 2D still leaves the project known through the store
  const gone = exportCadPacket70([], [], pair.store);
  assert.deepEqual(
    gone.changes.map((c) => [c.op, c.id]),
    [
      ["delete", "m1"],
      ["delete", "m2"],
    ],
  );
});

function panel() {
  const api = {
    objects: [],
    selected: [],
    units: "m",
    layers: new Map(),
    getObjects: () => api.objects,
    getSelectedObjects: () => api.selected,
    getUnits: () => api.units,
    ensureLayer: (name, colour) => api.layers.set(name, colour),
    replaceLinked70: (list) => {
      api.objects = JSON.parse(JSON.stringify(list));
      api.selected = [];
      return { saved: true };
    },
    selectLinked70: (ids) => {
      api.selected = api.objects.filter((e) => ids.includes(e.link70?.elementId));
    },
  };
  let stored = {};
  const store = { load: () => stored, save: (s) => ((stored = s), true) };
  return { api, store, stored: () => stored };
}

test("the 2D file panel previews, refuses a drawing changed since, applies and exports", async () => {
  const { createCadCoordination70 } = await import("../../../web/common/coordination/cad-coordination.js");
  const { api, store, stored } = panel();
  const panelOps = createCadCoordination70({ api, store });
  const doc = project([wall("m1"), wall("m2")]);
  const { packet: out } = createDelta70(doc, 4, {});
  out.selectedIds = ["m2"];

  api.units = "mm";
  throwsMessage(assert, () => panelOps.preview(out), "Configura el dibujo en metros antes del intercambio.");
  api.units = "m";
  throwsMessage(assert, () => panelOps.applyPreviewed(), "Elige primero un archivo de intercambio.");
  assert.equal(panelOps.preview(out).text, "2 cambios compatibles.");
  api.objects = [{ type: "line", a: { x: 0, y: 0 }, b: { x: 1, y: 1 } }];
  throwsMessage(assert, () => panelOps.applyPreviewed(), "El dibujo cambió. Revisa nuevamente el archivo.");
  assert.equal(api.objects.length, 1);

  panelOps.preview(out);
  assert.equal(panelOps.applyPreviewed(), "Cambios aplicados. Copia local confirmada.");
  assert.equal(api.objects.length, 3);
  assert.deepEqual(Object.keys(stored()[PROJECT]), ["m1", "m2"]);
  assert.deepEqual(
    api.selected.map((e) => e.link70.elementId),
    ["m2"],
  );
  assert.deepEqual(panelOps.baseline(PROJECT), stored()[PROJECT]);
  assert.equal(
    panelOps.export().text,
    "0 cambios preparados. Conserva el proyecto hasta confirmar la importación en KORVADELO.",
  );
  api.objects = api.objects.filter((e) => e.link70?.elementId !== "m1");
  const { packet } = panelOps.export();
  assert.deepEqual(
    packet.changes.map((c) => [c.op, c.id]),
    [["delete", "m1"]],
  );
});
