// Browser storage is treated as unreliable: every write is read back, and a full storage is told
// apart from other failures because the user's remedy differs (free space versus export a file).

/** True when a storage error means the browser's quota is exhausted. */
export function isQuotaError(err) {
  if (!err || typeof err !== "object") return false;
  // Chromium and Safari name it; old Firefox used its own name; legacy engines only gave codes.
  return (
    err.name === "QuotaExceededError" ||
    err.name === "NS_ERROR_DOM_QUOTA_REACHED" ||
    err.code === 22 ||
    err.code === 1014
  );
}

/**
 * Writes `text` under `key` and reads it back.
 * @param {Storage} storage
 * @returns {{ok: true} | {ok: false, reason: "quota"|"storage"|"verify", error?: unknown}}
 */
export function writeConfirmed(storage, key, text) {
  try {
    storage.setItem(key, text);
  } catch (error) {
    return { ok: false, reason: isQuotaError(error) ? "quota" : "storage", error };
  }
  let back;
  try {
    back = storage.getItem(key);
  } catch (error) {
    return { ok: false, reason: "storage", error };
  }
  return back === text ? { ok: true } : { ok: false, reason: "verify" };
}

/** The stored text under `key`, or null when absent or when the storage cannot be read. */
export function readText(storage, key) {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}
