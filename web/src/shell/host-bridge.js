// `window.app`: what an embedding native host (one that offers `window.Android`) may call.
import { base64ToBytes } from "../model/storage/index.js";

export const MAX_HOST_FILE_BYTES = 40 * 1024 * 1024;
const CHUNKS_PER_YIELD = 8;

// Operations that feature modules offer to the host, by name; they join `window.app` whenever it
// is made, so the order of installation does not matter.
const offered = new Map();

/** Offers `fn` to the host as `window.app[name]`: it returns or throws as it does for the page. */
export function offerHostOperation(name, fn) {
  offered.set(name, fn);
  if (globalThis.window?.app) window.app[name] = fn;
}

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

/**
 * Reads a file from the host in numbered Base64 chunks, yielding to the page before every eighth
 * chunk, then releases the host's file.
 */
export async function readHostFile(host, size) {
  if (!(size <= MAX_HOST_FILE_BYTES)) throw new Error("Archivo demasiado grande.");
  const chunks = [];
  try {
    for (let i = 0; ; i++) {
      if (i % CHUNKS_PER_YIELD === 0) await nextTask();
      const chunk = host.readOpenChunk(i);
      if (!chunk) break;
      chunks.push(chunk);
    }
  } finally {
    host.releaseOpenFile?.();
  }
  return base64ToBytes(chunks.join(""));
}

export function installHostBridge(editor) {
  const { guard, toast, chrome } = editor;
  window.app = {
    nativeOpen(name, size) {
      return guard(async () => {
        const host = window.Android;
        if (!host) throw new Error("No hay aplicación anfitriona.");
        const bytes = await readHostFile(host, size);
        await editor.files.openBytes(String(name), bytes);
      });
    },
    renderShareResult(ok, message) {
      guard(() =>
        toast(
          message || (ok ? "Imagen preparada para compartir." : "No se pudo compartir; guarda el PNG y abre ChatGPT."),
        ),
      );
    },
    saveResult(name, ok, message) {
      guard(() => {
        const text = ok ? "Exportación confirmada: " + name : message || "Exportación cancelada.";
        chrome.setStatus(text);
        toast(text);
      });
    },
    backNative() {
      return (
        guard(() => {
          if (editor.dialog.close()) return true;
          if (editor.menu.isOpen()) {
            editor.menu.close();
            return true;
          }
          if (editor.panel.close()) return true;
          if (editor.state.pendingPoints.length > 0) {
            editor.toolbox.cancel();
            return true;
          }
          editor.documents.saveLocal();
          return false;
        }) === true
      );
    },
  };
  for (const [name, fn] of offered) window.app[name] = fn;
}
