// The 3D editor's host object of the live link, over a real ProjectModel: 2D edits arrive as one
// undoable change or not at all, and selections travel as element and opening ids.
import assert from "node:assert/strict";
import { test } from "node:test";
import { ProjectModel } from "../../../web/src/model/index.js";
import { createCoordinationHost, NOT_READY, RECEIVE_LABEL } from "../../../web/src/remote/coordination70/host.js";
import { linkAddress, statusText } from "../../../web/src/remote/coordination70/linked-view.js";
import { PROJECT, opening, packet, project, throwsMessage, wall } from "./fixtures.js";

function setUp(objects, { layers } = {}) {
  const doc = project(objects);
  if (layers) doc.layers = layers;
  const model = new ProjectModel(doc);
  const state = { selection: [], pendingPoints: [], groupStack: [], presentation: false };
  const flags = { busy: false, refreshed: 0 };
  const host = createCoordinationHost({
    model,
    mutate: (label, change, options) => model.mutate(label, change, options),
    state,
    setSelection: (ids) => (state.selection = ids.filter((id) => model.get(id))),
    busy: () => flags.busy,
    checkpoint: () => {},
    refresh: () => flags.refreshed++,
  });
  return { model, state, flags, host };
}

const moved = (record, x) => ({ ...record, pos: [x, record.pos[1], record.pos[2]] });

test("una edición 2D entra como un solo paso deshacible con su nombre", () => {
  const w = wall("m1", {}, { openings: [opening("v1", 1)] });
  const { model, host, flags } = setUp([w]);
  const before = JSON.parse(JSON.stringify(model.get("m1")));
  const revision = model.revision;
  const changed = host.receive(packet([{ id: "m1", op: "update", before, after: moved(before, 3) }]));
  assert.deepEqual(changed, ["m1"]);
  assert.equal(model.get("m1").pos[0], 3);
  assert.equal(model.revision, revision + 1);
  assert.equal(model.undoStack.at(-1).label, RECEIVE_LABEL);
  assert.equal(flags.refreshed, 1);
  model.undo();
  assert.equal(model.get("m1").pos[0], before.pos[0]);
});

test("un paquete que choca, toca algo bloqueado o llega con la herramienta activa no cambia nada", () => {
  const cases = [
    {
      name: "conflicto",
      prepare: (s, rec) => s.model.mutate("Mover", (doc) => (doc.objects[0].pos = [9, 0, 0])) && rec,
      message: "Conflicto en m1: el elemento cambió desde la revisión de origen.",
    },
    { name: "bloqueado", locked: true, message: "Elemento bloqueado: m1" },
    { name: "ocupado", prepare: (s) => (s.flags.busy = true), message: NOT_READY },
    { name: "puntos", prepare: (s) => s.state.pendingPoints.push([0, 0, 0]), message: NOT_READY },
    { name: "grupo abierto", prepare: (s) => s.state.groupStack.push("g"), message: NOT_READY },
    {
      name: "otro proyecto",
      packetExtra: { projectId: "otro" },
      message: "El intercambio corresponde a otro proyecto.",
    },
  ];
  for (const c of cases) {
    const s = setUp([wall("m1", c.locked ? { locked: true } : {})]);
    const before = JSON.parse(JSON.stringify(s.model.get("m1")));
    c.prepare?.(s, before);
    const snapshot = JSON.stringify(s.model.doc);
    const revision = s.model.revision;
    const p = packet([{ id: "m1", op: "update", before, after: moved(before, 5) }], c.packetExtra);
    throwsMessage(assert, () => s.host.receive(p), c.message);
    assert.equal(JSON.stringify(s.model.doc), snapshot, c.name);
    assert.equal(s.model.revision, revision, c.name);
  }
});

test("la selección viaja como ids: una abertura selecciona su muro y vuelve como abertura", () => {
  const { host, state } = setUp([wall("m1", {}, { openings: [opening("v1", 1)] }), wall("m2")]);
  host.select(["v1"]);
  assert.deepEqual(state.selection, ["m1"]);
  assert.deepEqual(host.selection(), ["v1"]);
  assert.deepEqual(host.prepare({}).selectedIds, ["v1"]);
  // the user picks something else in 3D: the opening highlight no longer applies
  state.selection = ["m2"];
  assert.deepEqual(host.selection(), ["m2"]);
  throwsMessage(assert, () => host.select(["m1", "nada"]), "Elemento no encontrado: nada");
  assert.deepEqual(state.selection, ["m2"], "a failed selection keeps the previous one");
});

test("prepare envía los cambios 3D frente a la línea base del 2D con la revisión actual", () => {
  const { host, model } = setUp([wall("m1"), wall("m2")]);
  const baseline = { m1: JSON.parse(JSON.stringify(model.get("m1"))), gone: { id: "gone", type: "wall" } };
  const p = host.prepare(baseline);
  assert.equal(p.projectId, PROJECT);
  assert.equal(p.revision, model.revision);
  assert.deepEqual(
    p.changes.map((c) => [c.id, c.op]),
    [
      ["gone", "delete"],
      ["m2", "add"],
    ],
  );
});

test("la dirección del 2D vinculado y los textos de estado del panel", () => {
  const page = "http://127.0.0.1:43171";
  assert.equal(linkAddress(page + "/ulmacad/editor/#x", page).href, page + "/ulmacad/editor/");
  assert.equal(linkAddress(undefined, page).origin, "https://korvadelo.app");
  for (const bad of ["https://otro.example/ulmacad/", "javascript:alert(1)", "file:///etc/passwd"]) {
    throwsMessage(assert, () => linkAddress(bad, page), "Destino de coordinación inválido.");
  }
  const rows = [
    [{ state: "paused", message: "Enlace cerrado." }, "Pausado: Enlace cerrado.", true],
    [
      { state: "connected", warnings: ["a", "b"], saved: true },
      "Conectado · 2 elementos conservados solo en 3D",
      false,
    ],
    [{ state: "connected", warnings: [], saved: false }, "Cambios recibidos · guardado 2D pendiente", false],
    [{ state: "connected", warnings: [], saved: true }, "2D y 3D conectados", false],
  ];
  for (const [report, text, paused] of rows) {
    assert.equal(statusText(report).text, text);
    assert.equal(statusText(report).paused, paused);
  }
  assert.equal(statusText(rows[1][0]).title, "a\nb");
});

test("intercambio por archivo en 3D: exportar registra la línea base, importar comprueba antes de aplicar", async () => {
  const { createFileExchange, APPLIED } = await import("../../../web/src/remote/coordination70/file-exchange.js");
  const s = setUp([wall("m1", {}, { openings: [opening("v1", 1)] }), wall("m2")]);
  const files = [];
  const exchange = createFileExchange({
    model: s.model,
    mutate: (label, change, options) => s.model.mutate(label, change, options),
    host: s.host,
    download: (name, text) => files.push([name, JSON.parse(text)]),
  });
  s.host.select(["v1"]);
  assert.equal(exchange.exportChanges(), "2 cambios preparados.");
  assert.equal(files[0][0], "cambios-ulmacad.json");
  assert.deepEqual(files[0][1].selectedIds, ["v1"]);
  assert.equal(s.model.undoStack.at(-1).label, "Registrar intercambio 2D");
  assert.equal(exchange.exportChanges(), "0 cambios preparados.", "the baseline moved with the export");

  const before = JSON.parse(JSON.stringify(s.model.get("m1")));
  const text = JSON.stringify(
    packet([{ id: "m1", op: "update", before, after: moved(before, 2) }], { selectedIds: ["v1"] }),
  );
  assert.equal(exchange.check(text, text.length), "1 cambios validados. Revisión 1");
  assert.equal(s.model.get("m1").pos[0], before.pos[0], "the dry run changes nothing");
  assert.equal(exchange.apply(), APPLIED);
  assert.equal(s.model.get("m1").pos[0], 2);
  assert.equal(s.model.undoStack.at(-1).label, "Recibir cambios de UlmaCAD");
  assert.deepEqual(s.host.selection(), ["v1"]);

  // the project moved between the check and the apply: refused, nothing applied
  const again = JSON.stringify(packet([{ id: "m2", op: "delete", before: s.model.get("m2") }]));
  exchange.check(again, again.length);
  s.model.mutate("Renombrar", (doc) => (doc.name = "Otro"));
  throwsMessage(assert, () => exchange.apply(), "El modelo cambió. Importa nuevamente para revisar.");
  assert.ok(s.model.get("m2"));

  for (const [bad, size, message] of [
    ["{", 1, "Intercambio no compatible."],
    ["{}", 20000001, "Intercambio demasiado grande."],
    [JSON.stringify(packet([], { units: "mm" })), 10, "Intercambio no compatible."],
  ]) {
    throwsMessage(assert, () => exchange.check(bad, size), message);
    assert.equal(exchange.hasChecked(), false);
  }
});

test("la referencia de coordenadas exige tres números y un norte finitos, sin mover geometría", async () => {
  const { createFileExchange, parseReference } =
    await import("../../../web/src/remote/coordination70/file-exchange.js");
  for (const [origin, north] of [
    ["1,2", "0"],
    ["1,2,3,4", "0"],
    ["1,x,3", "0"],
    ["1,,3", "0"],
    ["1,2,3", ""],
    ["1,2,3", "Infinity"],
  ]) {
    throwsMessage(assert, () => parseReference(origin, north), "Origen o norte inválido.");
  }
  const s = setUp([wall("m1")]);
  const exchange = createFileExchange({
    model: s.model,
    mutate: (label, change, options) => s.model.mutate(label, change, options),
    host: s.host,
    download: () => {},
  });
  const objects = JSON.stringify(s.model.doc.objects);
  assert.equal(exchange.saveReference(" 100, -20.5, 3 ", "12.5"), "Referencia guardada sin desplazar geometría.");
  assert.deepEqual(s.model.doc.settings.coordinates70, { origin: [100, -20.5, 3], north: 12.5 });
  assert.equal(JSON.stringify(s.model.doc.objects), objects);
  assert.deepEqual(s.host.prepare({}).coordinates, { origin: [100, -20.5, 3], north: 12.5 });
});
