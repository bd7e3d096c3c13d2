// The browser databases of the 2D editor. The recovery store: "UlmaCADRecovery" v1, object store
// "snapshots" keyed by name ("previous", "autosave-latest", "autosave-previous"). The drawing
// store: "UlmaCADDrawing" v1, object store "chunks", holding a drawing too large for local storage
// as chunks of JSON text under keys of their own and a "manifest" record that lists them in order
// (see drawing-chunks.js). Each connection serves one transaction and is closed, so a stale
// connection never blocks another tab's upgrade.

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

function open(idb, name = RECOVERY_DB, version = RECOVERY_DB_VERSION, storeName = RECOVERY_STORE) {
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
    request.onsuccess = () => resolve(request.result);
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
    } catch {
      db.close();
      reject(new Error(messages.error));
      return;
    }
    tx.oncomplete = () => {
      db.close();
      resolve(typeof result === "function" ? result() : result);
    };
    tx.onerror = () => {
      db.close();
      reject(new Error(messages.error));
    };
    tx.onabort = () => {
      db.close();
      reject(new Error(tx.error ? messages.error : messages.abort));
    };
  });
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
