// Loader of the DWG module: the default export loads the compiled module from this folder;
// the operations take a Uint8Array and return one, or throw an Error with a Spanish message.
import createDwgModule from "./ulmacad_dwg_glue.js";

export const MAX_INPUT_BYTES = 104857600; // 100 MiB, that size itself accepted

let mod = null;

/** `options` may carry `wasmBinary` (the module's bytes) where fetching it is not possible. */
export default async function init(options = {}) {
  if (mod) return mod;
  mod = await createDwgModule({
    ...options,
    locateFile: (file) => new URL(file.endsWith(".wasm") ? "ulmacad_dwg_bg.wasm" : file, import.meta.url).href,
  });
  return mod;
}

function run(op, bytes) {
  if (!mod) throw new Error("El módulo DWG no está cargado");
  const input = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  if (op === 2) {
    if (!input.length) throw new Error("El DXF está vacío");
    if (input.length > MAX_INPUT_BYTES) throw new Error("El DXF supera el límite de 100 MB");
  } else {
    if (input.length < 6) throw new Error("El archivo DWG es demasiado pequeño");
    if (input.length > MAX_INPUT_BYTES) throw new Error("El DWG supera el límite de 100 MB");
  }
  const ptr = mod._dwg_alloc(input.length);
  if (!ptr)
    throw new Error(
      op === 2 ? "No se pudo escribir DWG: memoria insuficiente" : "No se pudo leer el DWG: memoria insuficiente",
    );
  try {
    mod.HEAPU8.set(input, ptr);
    const status = mod._dwg_run(op, ptr, input.length);
    const at = mod._dwg_result_data();
    const size = mod._dwg_result_size();
    // Copied out: the module's memory may move on its next allocation.
    const out = mod.HEAPU8.slice(at, at + size);
    mod._dwg_result_clear();
    if (status !== 0) throw new Error(new TextDecoder("utf-8").decode(out));
    return out;
  } finally {
    mod._dwg_release(ptr);
  }
}

/** DWG bytes → DXF text as UTF-8 bytes. */
export function dwg_to_dxf(bytes) {
  return run(0, bytes);
}

/** DWG bytes → DXF text of whatever could be read, skipping damaged pages, sections and objects. */
export function dwg_to_dxf_failsafe(bytes) {
  return run(1, bytes);
}

/** DXF text (UTF-8 bytes) → DWG AC1032 bytes. */
export function dxf_to_dwg(bytes) {
  return run(2, bytes);
}
