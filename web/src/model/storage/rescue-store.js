// The rescue store: a browser database (IndexedDB) "korvadelo-rescue" v1 with one object store
// "copies", keyed by name. Local storage holds a few megabytes per origin; the database holds far
// more, so when the local copy is refused the newest document is kept here instead. Each
// connection serves one transaction and is closed, so no stale connection blocks another tab.
import { RESCUE_DB } from "./keys.js";

const VERSION = 1;
const STORE = "copies";

function open(idb) {
  return new Promise((resolve, reject) => {
    if (!idb || typeof idb.open !== "function") {
      reject(new Error("La base de datos del navegador no está disponible."));
      return;
    }
    const request = idb.open(RESCUE_DB, VERSION);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(new Error("No se pudo abrir la base de datos del navegador."));
  });
}

/**
 * A store over an IndexedDB factory (window.indexedDB): `put`, `get` and `remove` return promises.
 * @param {IDBFactory} idb
 */
export function createRescueStore(idb) {
  async function run(mode, work) {
    const db = await open(idb);
    return new Promise((resolve, reject) => {
      let result;
      let tx;
      try {
        tx = db.transaction(STORE, mode);
        const request = work(tx.objectStore(STORE));
        request.onsuccess = () => {
          result = request.result;
        };
      } catch (err) {
        db.close();
        reject(err);
        return;
      }
      const fail = () => {
        db.close();
        reject(tx.error || new Error("La base de datos del navegador no completó la operación."));
      };
      tx.oncomplete = () => {
        db.close();
        resolve(result);
      };
      tx.onerror = fail;
      tx.onabort = fail;
    });
  }
  return {
    put: (key, value) => run("readwrite", (store) => store.put(value, key)),
    get: (key) => run("readonly", (store) => store.get(key)),
    remove: (key) => run("readwrite", (store) => store.delete(key)),
  };
}
