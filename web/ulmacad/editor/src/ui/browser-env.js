// The page's services for the core: local storage, the recovery store, the browser's dialogs
// and downloads. Access to storage may itself throw (blocked cookies): it then counts as absent.
import { downloadBlob } from "../../../../common/download.js";
import { createRecoveryStore } from "../core/recovery-store.js";

function localStorageOrNull(win) {
  try {
    return win.localStorage;
  } catch {
    return null;
  }
}

function indexedDbOrNull(win) {
  try {
    return win.indexedDB || null;
  } catch {
    return null;
  }
}

/** Base64 of bytes, converted to characters in slices of 32,768 bytes. */
function toBase64(bytes, win) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 32768) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
  }
  return win.btoa(binary);
}

/** Starts a download of `content` as `name`; false when the browser refused. */
export function downloadText(name, content, type, win = window) {
  try {
    const blob = new win.Blob([content], { type });
    const host = win.UlmaCadAndroid;
    if (host && typeof host.saveFile === "function") {
      try {
        host.saveFile(name, type, toBase64(new TextEncoder().encode(content), win));
        return true;
      } catch (err) {
        console.warn("UlmaCadAndroid.saveFile:", err);
      }
    }
    downloadBlob(win, blob, name, 1200);
    return true;
  } catch (err) {
    console.warn("Descarga no iniciada:", err);
    return false;
  }
}

export function createBrowserEnv(win = window) {
  return {
    storage: localStorageOrNull(win),
    store: createRecoveryStore(indexedDbOrNull(win)),
    alert: (m) => win.alert(m),
    confirm: (m) => win.confirm(m),
    prompt: (m, v) => win.prompt(m, v),
    download: (name, text, type) => downloadText(name, text, type, win),
    now: () => Date.now(),
    timers: win,
    log: (m) => console.warn(m),
  };
}
