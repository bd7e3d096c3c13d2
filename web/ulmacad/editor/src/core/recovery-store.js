// The recovery store: browser database "UlmaCADRecovery" v1, object store "snapshots" keyed by
// name ("previous", "autosave-latest", "autosave-previous"). Each connection serves one
// transaction and is closed, so a stale connection never blocks another tab's upgrade.

export const RECOVERY_DB = "UlmaCADRecovery";
export const RECOVERY_DB_VERSION = 1;
export const RECOVERY_STORE = "snapshots";
export const RECOVERY_KEYS = Object.freeze({
  previous: "previous",
  latest: "autosave-latest",
  older: "autosave-previous",
});

function open(idb) {
  return new Promise((resolve, reject) => {
    if (!idb || typeof idb.open !== "function") {
      reject(new Error("IndexedDB no disponible"));
      return;
    }
    let request;
    try {
      request = idb.open(RECOVERY_DB, RECOVERY_DB_VERSION);
    } catch {
      reject(new Error("No se pudo abrir IndexedDB"));
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(RECOVERY_STORE)) db.createObjectStore(RECOVERY_STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(new Error("No se pudo abrir IndexedDB"));
  });
}

/** A store over an IndexedDB factory (window.indexedDB); `put` and `get` return promises. */
export function createRecoveryStore(idb) {
  async function run(mode, work, messages) {
    const db = await open(idb);
    return new Promise((resolve, reject) => {
      let result;
      let tx;
      try {
        tx = db.transaction(RECOVERY_STORE, mode);
        const request = work(tx.objectStore(RECOVERY_STORE));
        request.onsuccess = () => {
          result = request.result;
        };
      } catch {
        db.close();
        reject(new Error(messages.error));
        return;
      }
      tx.oncomplete = () => {
        db.close();
        resolve(result);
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
  return {
    async put(key, value) {
      await run("readwrite", (store) => store.put(value, key), {
        error: "No se pudo guardar en IndexedDB",
        abort: "Se canceló el respaldo",
      });
      return true;
    },
    get(key) {
      return run("readonly", (store) => store.get(key), {
        error: "No se pudo recuperar el respaldo",
        abort: "Se canceló la lectura",
      });
    },
  };
}
