import assert from "node:assert/strict";
import { test } from "node:test";
import { createEditorContext } from "../../../web/ulmacad/editor/src/app/editor-context.js";
import { loadStoredDrawing } from "../../../web/ulmacad/editor/src/core/startup.js";
import { RECOVERY_KEYS } from "../../../web/ulmacad/editor/src/core/recovery-store.js";
import { TAB_CHANNEL, createTabGuard, guardStore } from "../../../web/ulmacad/editor/src/core/tab-guard.js";
import { headlessStage, line, manualTimers, memoryStorage, memoryStore } from "./helpers.js";

/**
 * Tabs of the editor on one shared local storage and recovery store, each with its own broadcast
 * channel of the same name (node's BroadcastChannel delivers between them, asynchronously).
 */
function tabs(names) {
  const storage = memoryStorage();
  const store = memoryStore();
  const open = names.map((name) => {
    const alerts = [];
    const guard = createTabGuard({ channel: new BroadcastChannel(TAB_CHANNEL), tabId: name });
    const { core } = createEditorContext(
      {
        storage,
        store: guardStore(store, guard),
        tabGuard: guard,
        timers: manualTimers(),
        alert: (m) => alerts.push(m),
        log() {},
      },
      { stage: headlessStage },
    );
    loadStoredDrawing(core);
    return { core, guard, alerts };
  });
  return { storage, store, open, close: () => open.forEach((t) => t.guard.close()) };
}

/** Resolves with the first message of another tab's write that `guard` hears. */
const heard = (guard) => new Promise((resolve) => guard.onSuperseded(resolve));
const stored = (storage) => JSON.parse(storage.getItem("ulmacad-drawing"));

test("una pestaña que oye escribir a otra deja de escribir, sin alertas, y la otra sigue", async () => {
  const t = tabs(["A", "B"]);
  try {
    const [a, b] = t.open;
    const bHears = heard(b.guard);
    a.core.addEntities([line(0, 0, 1, 0)], "Línea de A");
    assert.equal((await bHears).tab, "A");
    assert.equal(b.guard.superseded, true);
    assert.equal(a.guard.superseded, false);

    const snapshot = new Map(t.storage.data);
    b.core.addEntities([line(0, 5, 1, 5)], "Línea de B");
    assert.equal(b.core.doc.objects.length, 1, "B sigue editando en memoria");
    b.core.undo();
    b.core.setUnits("mm");
    b.core.saveLayoutState();
    await b.core.flushDrawing();
    assert.equal(await b.core.persistCadProgress(true), false, "ni punto de recuperación");
    assert.deepEqual(new Map(t.storage.data), snapshot, "nada de lo guardado cambió");
    assert.equal(t.store.data.has(RECOVERY_KEYS.latest), false);
    assert.deepEqual(b.alerts, [], "ninguna alerta de almacenamiento");

    a.core.addEntities([line(0, 7, 1, 7)], "Otra de A");
    await a.core.flushDrawing();
    assert.deepEqual(
      stored(t.storage).map((e) => e.a.y),
      [0, 7],
    );
    assert.equal(await a.core.persistCadProgress(true), true);
    assert.equal(t.store.data.has(RECOVERY_KEYS.latest), true);
  } finally {
    t.close();
  }
});

test("abrir una pestaña, dejarla quieta u ocultarla no dice nada a la que edita", async () => {
  const t = tabs(["A", "B"]);
  try {
    const [a, b] = t.open;
    const said = [];
    const listening = new BroadcastChannel(TAB_CHANNEL);
    listening.onmessage = (event) => said.push(event.data.tab);
    const bHears = heard(b.guard);
    a.core.addEntities([line(0, 0, 1, 0)], "Línea de A");
    await bHears;
    // B changed nothing: hiding it writes no recovery point, and B never tells the others it wrote
    assert.equal(await b.core.autosave.pageHidden(), false);
    a.core.addEntities([line(0, 1, 1, 1)], "Línea 2 de A");
    const secondHeard = new Promise((resolve) => {
      const check = () => (said.length === 2 ? resolve() : setImmediate(check));
      check();
    });
    await secondHeard;
    listening.close();
    assert.deepEqual(said, ["A", "A"], "solo A habló");
    assert.equal(a.guard.superseded, false);
    await a.core.flushDrawing();
    assert.equal(stored(t.storage).length, 2);
  } finally {
    t.close();
  }
});

test("sin canal, una sola pestaña escribe como siempre", async () => {
  const guard = createTabGuard();
  assert.equal(guard.claim(), true);
  assert.equal(guard.mayWrite(), true);
  const store = memoryStore();
  await guardStore(store, guard).put("k", "v");
  assert.equal(store.data.get("k"), "v");
});
