// The page's services for the core: local storage, the recovery store, the browser's dialogs
// and downloads. Access to storage may itself throw (blocked cookies): it then counts as absent.
import { downloadBlob } from "../../../../common/download.js";
import { createRecoveryStore } from "../core/recovery-store.js";
import { TAB_CHANNEL, createTabGuard, guardStore } from "../core/tab-guard.js";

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

/** The channel on which the tabs of this origin say that they wrote the drawing, or null. */
function tabChannelOrNull(win) {
  try {
    return typeof win.BroadcastChannel === "function" ? new win.BroadcastChannel(TAB_CHANNEL) : null;
  } catch {
    return null;
  }
}

export function createBrowserEnv(win = window) {
  const tabGuard = createTabGuard({ channel: tabChannelOrNull(win), now: () => Date.now() });
  return {
    storage: localStorageOrNull(win),
    store: guardStore(createRecoveryStore(indexedDbOrNull(win)), tabGuard),
    tabGuard,
    alert: (m) => win.alert(m),
    confirm: (m) => win.confirm(m),
    prompt: (m, v) => win.prompt(m, v),
    download: (name, text, type) => downloadText(name, text, type, win),
    now: () => Date.now(),
    timers: win,
    log: (m) => console.warn(m),
  };
}
