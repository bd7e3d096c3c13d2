import assert from "node:assert/strict";
import { test } from "node:test";
import {
  CREATOR_FIGURE_LABEL,
  ProjectModel,
  makeObject,
  newDocument,
  makeCreatorFigure,
} from "../../../web/src/model/index.js";
import { DOCUMENT_KEY, PREVIOUS_KEY } from "../../../web/src/model/storage/index.js";
import { createDocumentRoad } from "../../../web/src/shell/document-road.js";
import { createEvents } from "../../../web/common/event-hub.js";
import { createState } from "../../../web/src/shell/state.js";
import { MemoryStorage } from "../storage/memory-storage.js";

const pieces = () => [makeObject("mesh", {}, { name: "Ilustración" })];

function setup({ storage = new MemoryStorage(), doc = newDocument(), creatorPieces } = {}) {
  const model = new ProjectModel(doc, { creatorPieces });
  const log = { toasts: [], copy: [], rebuilds: 0, reports: [], views: [], guards: [] };
  const deps = {
    model,
    state: createState(),
    storage,
    events: createEvents(),
    rebuild: (report) => {
      log.rebuilds += 1;
      log.reports.push(report);
      if (log.failRebuild?.(model.doc)) throw new Error("No se pudo dibujar.");
    },
    getCamera: () => ({ position: [1, 1, 1], target: [0, 0, 0] }),
    showView: (camera) => log.views.push(camera),
    toast: (text) => log.toasts.push(text),
    setCopyStatus: (text) => log.copy.push(text),
    confirmReplace: (proceed) => log.guards.push(proceed),
  };
  return { session: createDocumentRoad(deps), model, storage, log, state: deps.state };
}

function withBox(name) {
  const doc = newDocument();
  doc.name = name;
  doc.objects.push(makeObject("box"));
  return doc;
}

test("a change is committed, drawn and confirmed in the local copy", () => {
  const { session, model, storage, log } = setup();
  assert.equal(
    session.mutate("Crear caja", (doc) => doc.objects.push(makeObject("box"))),
    true,
  );
  assert.equal(log.rebuilds, 1);
  assert.equal(storage.getItem(DOCUMENT_KEY), JSON.stringify(model.doc));
  assert.deepEqual(log.copy, ["Copia local confirmada"]);
  assert.equal(
    session.mutate("Nada", () => {}),
    false,
    "an empty change draws and saves nothing",
  );
  assert.equal(log.rebuilds, 1);
});

test("a failing change leaves document and history as they were", () => {
  const { session, model, log } = setup();
  const before = JSON.stringify(model.doc);
  assert.throws(
    () =>
      session.mutate("Romper", (doc) => {
        doc.name = "cambiado";
        throw new Error("Selecciona un objeto.");
      }),
    { message: "Selecciona un objeto." },
  );
  assert.equal(JSON.stringify(model.doc), before);
  assert.equal(model.undoStack.length, 0);
  assert.equal(log.rebuilds, 0);
});

test("a change that cannot be drawn is taken back, and the scene is drawn again from the restored document", () => {
  const { session, model, log } = setup({ doc: withBox("Caja") });
  log.failRebuild = (doc) => doc.name === "roto";
  assert.throws(
    () =>
      session.mutate("Renombrar", (doc) => {
        doc.name = "roto";
        doc.objects[0].pos = [5, 0, 0];
      }),
    { message: "No se pudo dibujar." },
  );
  assert.equal(model.doc.name, "Caja");
  assert.equal(model.undoStack.length, 0);
  assert.equal(model.redoStack.length, 0);
  const [during, after] = log.reports;
  assert.deepEqual([...during.objects.keys()], [model.doc.objects[0].id], "the change's own ids");
  assert.equal(after.objects, null, "the redraw looks at every object");
  assert.deepEqual(after.versions(), model.objectVersions(), "…at the versions the model holds again");
});

test("the scene hears exactly what changed: a change, its undo, its redo; a load may have changed anything", () => {
  const doc = withBox("Dos cajas");
  doc.objects.push(makeObject("box"));
  const { session, model, log } = setup({ doc });
  const [a] = model.doc.objects;
  session.mutate("Mover", (d) => (d.objects[0].pos = [1, 2, 3]));
  session.undo();
  session.redo();
  assert.deepEqual(
    log.reports.map((r) => [...r.objects.keys()]),
    [[a.id], [a.id], [a.id]],
  );
  session.openDocument(withBox("Otro"));
  assert.equal(log.reports.at(-1).objects, null);
});

test("with a full storage the change stays and the status says so", () => {
  const storage = new MemoryStorage();
  const { session, model, log } = setup({ storage });
  storage.quota = storage.size; // nothing more fits
  session.mutate("Renombrar", (doc) => (doc.name = "Un nombre bastante más largo"));
  assert.equal(model.doc.name, "Un nombre bastante más largo");
  assert.deepEqual(log.copy, ["Sin espacio para copia local · exporta tu proyecto"]);
});

test("undo and redo toast their labels; an empty stack does nothing", () => {
  const { session, model, log, state } = setup();
  assert.equal(session.undo(), false);
  assert.deepEqual(log.toasts, []);
  session.mutate("Renombrar", (doc) => (doc.name = "B"));
  state.selection = ["x"];
  assert.equal(session.undo(), true);
  assert.equal(model.doc.name, "Proyecto sin título");
  assert.deepEqual(state.selection, []);
  assert.equal(session.redo(), true);
  assert.equal(model.doc.name, "B");
  assert.deepEqual(log.toasts, ["Deshacer: Renombrar", "Rehacer: Renombrar"]);
});

test("opening keeps the replaced project as the previous copy, and recover swaps back", () => {
  const { session, model, storage, log } = setup({ doc: withBox("Uno") });
  const old = withBox("Dos");
  old.version = "3.8.2";
  session.openDocument(old, { toast: "Abierto: dos.kor" });
  assert.equal(model.doc.name, "Dos");
  assert.equal(model.doc.version, "3.9.0", "an opened project is marked as written by this version");
  assert.equal(JSON.parse(storage.getItem(PREVIOUS_KEY)).name, "Uno");
  assert.deepEqual(log.views, [null], "an opened project is framed");
  session.recoverPrevious();
  assert.equal(model.doc.name, "Uno");
  assert.equal(JSON.parse(storage.getItem(PREVIOUS_KEY)).name, "Dos");
  assert.deepEqual(log.toasts, ["Abierto: dos.kor", "Copia anterior recuperada."]);
});

test("recover without a previous copy says so", () => {
  const { session, log } = setup();
  assert.equal(session.recoverPrevious(), false);
  assert.deepEqual(log.toasts, ["Todavía no hay una copia anterior."]);
});

test("an empty project does not overwrite the previous copy", () => {
  const storage = new MemoryStorage();
  storage.setItem(PREVIOUS_KEY, JSON.stringify(withBox("Guardado")));
  const { session } = setup({ storage });
  session.openDocument(withBox("Nuevo"));
  assert.equal(JSON.parse(storage.getItem(PREVIOUS_KEY)).name, "Guardado");
});

test("when the previous copy cannot be confirmed nothing is replaced until the user chooses", () => {
  const storage = new MemoryStorage();
  const { session, model, log } = setup({ storage, doc: withBox("Valioso") });
  const original = storage.setItem.bind(storage);
  storage.setItem = (key, value) => {
    if (key === PREVIOUS_KEY) throw new DOMException("full", "QuotaExceededError");
    original(key, value);
  };
  assert.equal(session.openDocument(withBox("Otro")), false);
  assert.equal(model.doc.name, "Valioso");
  assert.equal(log.guards.length, 1);
  log.guards[0](); // the user took the download and goes on
  assert.equal(model.doc.name, "Otro");
});

test("a document that fails validation leaves everything as it was", () => {
  const { session, model, storage } = setup({ doc: withBox("Abierto") });
  const before = JSON.stringify(model.doc);
  assert.throws(() => session.openDocument({ korvadelo: 2, objects: [{}], layers: [] }), {
    message: "Objeto no válido.",
  });
  assert.equal(JSON.stringify(model.doc), before);
  assert.equal(storage.getItem(PREVIOUS_KEY), null);
});

test("the scale figure that joins an opened project appears in the change log, not in the undo history", () => {
  const { session, model } = setup({ creatorPieces: pieces });
  const old = withBox("Sin figura"); // written before the figure existed: no mark in its settings
  session.openDocument(old);
  const figure = model.doc.objects.find((o) => o.creator09);
  assert.ok(figure, "the figure joined the project");
  const event = model.doc.collaboration70.events.at(-1);
  assert.equal(event.label, CREATOR_FIGURE_LABEL);
  assert.equal(event.revision, model.revision);
  assert.ok(event.changes.some((c) => c.kind === "added" && c.id === figure.id));
  assert.equal(model.undoStack.length, 0);
  // A project that already has it keeps exactly one.
  const kept = withBox("Con figura");
  kept.objects.push(makeCreatorFigure(pieces));
  kept.settings.creatorObject09 = true;
  session.openDocument(kept);
  assert.equal(model.doc.objects.filter((o) => o.creator09).length, 1);
  assert.notEqual(model.doc.collaboration70.events.at(-1)?.label, CREATOR_FIGURE_LABEL);
});

test("view settings go through the model: drawn and saved, with no undo step and no revision", () => {
  const { session, model, storage, log } = setup({ doc: withBox("Vista") });
  const revision = model.revision;
  assert.equal(session.setViewSettings({ creatorFigure: false }), true);
  assert.equal(JSON.parse(storage.getItem(DOCUMENT_KEY)).settings.creatorFigure, false);
  assert.deepEqual([...log.reports.at(-1).members], ["settings"]);
  assert.deepEqual([model.undoStack.length, model.revision], [0, revision]);
  assert.equal(session.setViewSettings({ creatorFigure: false }), false, "no change draws nothing");
  assert.equal(log.rebuilds, 1);
  assert.throws(() => session.setViewSettings({ name: "x" }), { message: "Ajuste de vista inválido." });
  assert.equal(model.doc.name, "Vista");
});

/** A page deferral that waits until the test runs it. */
function heldDefer() {
  const runs = [];
  const defer = (run) => {
    runs.push(run);
    return () => runs.splice(runs.indexOf(run), 1);
  };
  return { defer, runs, release: () => runs.splice(0).forEach((run) => run()) };
}

function deferredSetup() {
  const held = heldDefer();
  const storage = new MemoryStorage();
  const model = new ProjectModel(newDocument());
  const copy = [];
  const events = createEvents();
  const session = createDocumentRoad({
    model,
    state: createState(),
    storage,
    events,
    rebuild: () => {},
    getCamera: () => ({ position: [1, 1, 1], target: [0, 0, 0] }),
    showView: () => {},
    toast: () => {},
    setCopyStatus: (text) => copy.push(text),
    confirmReplace: (proceed) => proceed(),
    defer: held.defer,
  });
  return { session, model, storage, copy, held, events };
}

test("with a deferral a change leaves the copy pending; idle time, undo and redo write it once", () => {
  const { session, model, storage, copy, held } = deferredSetup();
  const stored = () => storage.getItem(DOCUMENT_KEY);
  session.mutate("Crear caja", (doc) => doc.objects.push(makeObject("box")));
  session.mutate("Renombrar", (doc) => (doc.name = "Casa"));
  assert.equal(stored(), null, "nothing is written on the input path");
  assert.equal(session.copyPending, true);
  assert.equal(copy.at(-1), "Copia local pendiente de confirmar");
  assert.equal(held.runs.length, 1, "one write for the burst");
  held.release();
  assert.equal(stored(), JSON.stringify(model.doc));
  assert.equal(copy.at(-1), "Copia local confirmada");
  assert.equal(session.copyPending, false);

  session.undo();
  assert.equal(JSON.parse(stored()).name, "Casa", "undo waits like a change");
  assert.equal(copy.at(-1), "Copia local pendiente de confirmar");
  held.release();
  assert.equal(stored(), JSON.stringify(model.doc));
});

test("leaving and every replacement flush the pending copy first, so the replaced work is confirmed", () => {
  const { session, model, storage, copy, held, events } = deferredSetup();
  session.mutate("Renombrar", (doc) => (doc.name = "Trabajo sin copiar"));
  session.mutate("Crear caja", (doc) => doc.objects.push(makeObject("box")));
  const working = JSON.stringify(model.doc);
  assert.equal(session.flushLocal()?.saved, true);
  assert.equal(storage.getItem(DOCUMENT_KEY), working);
  assert.equal(copy.at(-1), "Copia local confirmada");
  assert.equal(session.flushLocal(), null, "nothing pending, nothing written");
  assert.equal(held.runs.length, 0, "the idle write was cancelled");

  // An open: the stored copy passes through the pending work before the new document replaces it.
  session.mutate("Renombrar", (doc) => (doc.name = "Justo antes de abrir"));
  const seen = [];
  events.on("local-copy", () => seen.push(JSON.parse(storage.getItem(DOCUMENT_KEY)).name));
  session.openDocument(withBox("Otro proyecto"));
  assert.deepEqual(seen, ["Justo antes de abrir", "Otro proyecto"]);
  assert.equal(JSON.parse(storage.getItem(PREVIOUS_KEY)).name, "Justo antes de abrir");
  assert.equal(session.copyPending, false);
  held.release();
  assert.deepEqual(seen, ["Justo antes de abrir", "Otro proyecto"], "no stale write after the open");
});

test("a copy confirmed later by the browser database keeps the status pending until it is, and an overtaken one says nothing", async () => {
  const copy = [];
  const confirmations = [];
  const keeper = {
    save: () => {
      let settle;
      const later = new Promise((resolve) => (settle = resolve));
      confirmations.push(settle);
      return { saved: false, reason: "pending", cameraSaved: false, later };
    },
  };
  const session = createDocumentRoad({
    model: new ProjectModel(newDocument()),
    state: createState(),
    storage: new MemoryStorage(),
    events: createEvents(),
    rebuild: () => {},
    getCamera: () => ({}),
    showView: () => {},
    toast: () => {},
    setCopyStatus: (text) => copy.push(text),
    confirmReplace: (proceed) => proceed(),
    keeper,
  });
  session.mutate("Renombrar", (doc) => (doc.name = "Uno"));
  session.mutate("Renombrar", (doc) => (doc.name = "Dos"));
  assert.deepEqual(copy, ["Copia local pendiente de confirmar", "Copia local pendiente de confirmar"]);
  confirmations[0](null);
  confirmations[1]({ saved: true, reason: null, cameraSaved: true });
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(copy.slice(2), ["Copia local confirmada"]);
});
