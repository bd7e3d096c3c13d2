// Saving the drawing as a file: through the browser's save-file picker when there is one, as a
// download otherwise, or handed to a host application that takes over downloads. The browser and
// host are passed in, so the rules run the same in node tests.
import { FILE_MESSAGES, FILE_TYPES, safeDrawingFilename } from "./drawing-files.js";

/** Base64 of bytes, converted to characters in slices of 32,768 bytes. */
export function bytesToBase64(bytes, btoaFn = globalThis.btoa) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 32768) binary += String.fromCharCode(...bytes.subarray(i, i + 32768));
  return btoaFn(binary);
}

/**
 * `env`: build(format) → text or bytes, or a promise of them (throws to stop); picker (showSaveFilePicker or null);
 * host() → the host's saveFile function or null; download(name, bytes, type) → true when
 * started; setStatus; persist() (forces a recovery point); told(name); log.
 */
export function createFileSaver(env) {
  let last = null; // {handle, format, filename}
  let busy = false;

  function deliver(name, bytes, type) {
    const hostSave = env.host();
    if (hostSave) {
      try {
        hostSave(name, type, bytesToBase64(bytes));
        return "download";
      } catch (err) {
        (env.log || console.warn)(`El anfitrión no aceptó el archivo: ${err.message}`);
      }
    }
    if (!env.download(name, bytes, type)) throw new Error("El navegador no permitió la descarga.");
    return "download";
  }

  async function saveAs(format, name, reuse = false) {
    if (!Object.hasOwn(FILE_TYPES, format)) throw new Error(FILE_MESSAGES.unknownFormat(format));
    let filename = safeDrawingFilename(name, format);
    if (busy) throw new Error("Ya se está guardando un archivo.");
    busy = true;
    try {
      let handle = null;
      if (reuse && last && last.format === format && last.handle) handle = last.handle;
      else if (env.picker && !env.host()) {
        try {
          handle = await env.picker({
            suggestedName: filename,
            types: [
              { description: `Archivo ${format.toUpperCase()}`, accept: { [FILE_TYPES[format]]: [`.${format}`] } },
            ],
          });
        } catch (err) {
          if (err && err.name === "AbortError") return { cancelled: true };
          throw err;
        }
        if (handle && handle.name) filename = handle.name;
      }
      env.setStatus(`Guardando ${filename}…`);
      const content = await env.build(format);
      const bytes = typeof content === "string" ? new TextEncoder().encode(content) : content;
      let mode;
      if (handle) {
        const writable = await handle.createWritable();
        try {
          await writable.write(new Blob([bytes], { type: FILE_TYPES[format] }));
          await writable.close();
        } catch (err) {
          await writable.abort().catch(() => {});
          throw err;
        }
        mode = "file";
      } else mode = deliver(filename, bytes, FILE_TYPES[format]);
      last = { handle, format, filename };
      await env.persist();
      env.setStatus(mode === "file" ? `Guardado: ${filename}` : `Archivo ${filename} enviado a Descargas`);
      env.told(filename);
      return { filename, format, bytes, mode };
    } finally {
      busy = false;
    }
  }

  /** "Guardar": the last file again through its handle, else a request for Save As. */
  async function saveCurrent() {
    if (last && last.handle) return saveAs(last.format, last.filename, true);
    return { requiresSaveAs: true };
  }

  return {
    saveAs,
    saveCurrent,
    filename: () => (last ? last.filename : null),
    deliver,
    get busy() {
      return busy;
    },
  };
}
