import assert from "node:assert/strict";
import { test } from "node:test";
import { ProjectModel, makeObject, newDocument } from "../../../web/src/model/index.js";
import { DOCUMENT_KEY, PREVIOUS_KEY } from "../../../web/src/model/storage/index.js";
import { createEvents } from "../../../web/src/shell/events.js";
import { createSession } from "../../../web/src/shell/session.js";
import { createState } from "../../../web/src/shell/state.js";
import { MemoryStorage } from "../storage/memory-storage.js";

function setup({ storage = new MemoryStorage(), doc = newDocument() } = {}) {
  const model = new ProjectModel(doc);
  const log = { toasts: [], copy: [], rebuilds: 0, views: [], guards: [] };
  const deps = {
    model,
    state: createState(),
    storage,
    events: createEvents(),
    rebuild: () => {
      log.rebuilds += 1;
      if (log.failRebuild?.(model.doc)) throw new Error("No se pudo dibujar.");
    },
    getCamera: () => ({ position: [1, 1, 1], target: [0, 0, 0] }),
    showView: (camera) => log.views.push(camera),
    toast: (text) => log.toasts.push(text),
    setCopyStatus: (text) => log.copy.push(text),
    confirmReplace: (proceed) => log.guards.push(proceed),
  };
  return { session: createSession(deps), model, storage, log, state: deps.state };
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

test("a change that cannot be drawn is taken back", () => {
  const { session, model, log } = setup();
  log.failRebuild = (doc) => doc.name === "roto";
  assert.throws(() => session.mutate("Renombrar", (doc) => (doc.name = "roto")), { message: "No se pudo dibujar." });
  assert.equal(model.doc.name, "Proyecto sin título");
  assert.equal(model.undoStack.length, 0);
  assert.equal(model.redoStack.length, 0);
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
