// The browser databases of the 2D editor. The recovery store: "UlmaCADRecovery" v1, object store
// "snapshots" keyed by name ("previous", "autosave-latest", "autosave-previous"). The drawing
// store: "UlmaCADDrawing" v1, object store "chunks", holding a drawing too large for local storage
// as chunks of JSON text under keys of their own and a "manifest" record that lists them in order
// (see drawing-chunks.js).
//
// One connection per database is kept open and given up as soon as another tab asks for a version
// change (or deletes the database), so it never blocks an upgrade. An open connection is what lets
// the page write while it is being left: opening one takes a round trip that an unloading page
// never gets back, while a transaction on an open connection is started at once.

export const RECOVERY_DB = "UlmaCADRecovery";
export const RECOVERY_DB_VERSION = 1;
export const RECOVERY_STORE = "snapshots";
export const RECOVERY_KEYS = Object.freeze({
  previous: "previous",
  latest: "autosave-latest",
  older: "autosave-previous",
});

export const DRAWING_DB = "UlmaCADDrawing";
export const DRAWING_DB_VERSION = 1;
export const DRAWING_STORE = "chunks";
export const MANIFEST_KEY = "manifest";

/** Connections kept open, by factory and database name. */
const connections = new WeakMap();

function open(idb, name, version, storeName) {
  const byName = (idb && typeof idb === "object" && connections.get(idb)) || new Map();
  if (idb && typeof idb === "object") connections.set(idb, byName);
  let pending = byName.get(name);
  if (!pending) {
    pending = connect(idb, name, version, storeName, () => byName.delete(name));
    byName.set(name, pending);
    pending.catch(() => byName.delete(name));
  }
  return pending;
}

function connect(idb, name, version, storeName, forget) {
  return new Promise((resolve, reject) => {
    if (!idb || typeof idb.open !== "function") {
      reject(new Error("IndexedDB no disponible"));
      return;
    }
    let request;
    try {
      request = idb.open(name, version);
    } catch {
      reject(new Error("No se pudo abrir IndexedDB"));
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(storeName)) db.createObjectStore(storeName);
    };
    request.onsuccess = () => {
      const db = request.result;
      const drop = () => {
        forget();
        db.close();
      };
      db.onversionchange = drop;
      db.onclose = forget;
      resolve(db);
    };
    request.onerror = () => reject(new Error("No se pudo abrir IndexedDB"));
  });
}

/**
 * Runs `work(store)` in one transaction of a database; resolves, once the transaction completed,
 * with the result of the request `work` returned, or with what a function it returned gives then.
 */
async function runIn(idb, [name, version, storeName], mode, work, messages, options) {
  const db = await open(idb, name, version, storeName);
  return new Promise((resolve, reject) => {
    let result;
    let tx;
    try {
      tx = options ? db.transaction(storeName, mode, options) : db.transaction(storeName, mode);
      const request = work(tx.objectStore(storeName));
      if (typeof request === "function") result = request;
      else if (request) {
        request.onsuccess = () => {
          result = request.result;
        };
      }
      // nothing more will be asked of it: the browser may commit without waiting for a turn
      if (mode === "readwrite" && typeof tx.commit === "function") tx.commit();
    } catch {
      // a connection closed under us (another tab's upgrade) is opened afresh next time
      forgetConnection(idb, name);
      reject(new Error(messages.error));
      return;
    }
    tx.oncomplete = () => resolve(typeof result === "function" ? result() : result);
    tx.onerror = () => reject(new Error(messages.error));
    tx.onabort = () => reject(new Error(tx.error ? messages.error : messages.abort));
  });
}

function forgetConnection(idb, name) {
  const byName = idb && typeof idb === "object" ? connections.get(idb) : null;
  if (byName) byName.delete(name);
}

const RECOVERY = [RECOVERY_DB, RECOVERY_DB_VERSION, RECOVERY_STORE];
const DRAWING = [DRAWING_DB, DRAWING_DB_VERSION, DRAWING_STORE];
const WRITE_MESSAGES = { error: "No se pudo guardar en IndexedDB", abort: "Se canceló el respaldo" };
const READ_MESSAGES = { error: "No se pudo recuperar el respaldo", abort: "Se canceló la lectura" };

/**
 * A store over an IndexedDB factory (window.indexedDB); every member returns a promise.
 * `put`/`get`: the recovery snapshots. `readDrawing`/`writeDrawing`: the chunked drawing.
 */
export function createRecoveryStore(idb) {
  return {
    /** Opens both connections ahead of need, so that a page being left can still write. */
    warm() {
      for (const [name, version, storeName] of [RECOVERY, DRAWING]) open(idb, name, version, storeName).catch(() => {});
    },
    async put(key, value) {
      await runIn(idb, RECOVERY, "readwrite", (store) => store.put(value, key), WRITE_MESSAGES);
      return true;
    },
    get(key) {
      return runIn(idb, RECOVERY, "readonly", (store) => store.get(key), READ_MESSAGES);
    },
    /**
     * Writes chunks, the manifest and removals in one transaction, which the browser commits
     * whole or not at all; resolves true once it is on disk.
     * @param {{manifest: object, put: Array<[string, string]>, remove: string[], clear?: boolean}} change
     *        `clear`: empty the store first (chunks of an older session)
     */
    async writeDrawing({ manifest, put, remove, clear = false }) {
      await runIn(
        idb,
        DRAWING,
        "readwrite",
        (store) => {
          if (clear) store.clear();
          for (const [key, text] of put) store.put(text, key);
          for (const key of remove) store.delete(key);
          store.put(manifest, MANIFEST_KEY);
          return null;
        },
        WRITE_MESSAGES,
        { durability: "strict" },
      );
      return true;
    },
    /** The stored manifest and a map of every chunk text by key; null when none is stored. */
    readDrawing() {
      return runIn(
        idb,
        DRAWING,
        "readonly",
        (store) => {
          const keys = store.getAllKeys();
          const values = store.getAll();
          return () => {
            const texts = new Map();
            keys.result.forEach((key, i) => texts.set(key, values.result[i]));
            const manifest = texts.get(MANIFEST_KEY);
            texts.delete(MANIFEST_KEY);
            return manifest && typeof manifest === "object" ? { manifest, texts } : null;
          };
        },
        READ_MESSAGES,
      );
    },
  };
}
