// Opening and writing DWG files: the shared, lazily loaded WebAssembly module (vendor/dwg/), the
// header check, the full conversion to DXF with the lenient read offered when it fails, the DXF
// reader on the result, and on writing the AC1032 check and the reopening check. The editor never
// reads or writes DWG structures itself.
import { READER_MESSAGES, parseDxfEntities } from "./dxf-reader.js";

export const DWG_MESSAGES = Object.freeze({
  converting: "Convirtiendo DWG en el dispositivo…",
  badHeader: "El archivo no tiene una cabecera DWG válida.",
  noLenient: "El lector DWG no pudo abrir este archivo. Actualiza UlmaCAD e inténtalo nuevamente. Detalle: ",
  askLenient:
    "La lectura completa del DWG falló. ¿Intentar recuperar las entidades compatibles?\n\nPuede perder bloques, cotas u otros elementos. El archivo DWG original no se modificará.",
  recovered: "DWG recuperado parcialmente tras un error de lectura. Comprueba el plano antes de guardar.",
  partialStatus: " · RECUPERACIÓN PARCIAL",
  badOutput: "El motor no produjo un DWG AC1032 válido. Guardar como DXF es la alternativa.",
  reopenFailed: (reopened, source) =>
    `El DWG no pasó la comprobación de entidades: ${reopened} / ${source}. No se guardó un archivo potencialmente corrupto.`,
});

export const DWG_LOADER_PATH = "vendor/dwg/ulmacad_dwg.js";

let runtimePromise = null;

/**
 * The loaded module, shared by every caller: the first request imports the loader and runs its
 * initialiser; a failed load is forgotten so that the next request tries again.
 * `importer(url)` is the dynamic import (replaceable in tests).
 */
export function getDwgRuntime(baseUrl, importer = (url) => import(/* @vite-ignore */ url)) {
  if (!runtimePromise) {
    const url = new URL(DWG_LOADER_PATH, baseUrl).href;
    runtimePromise = (async () => {
      const mod = await importer(url);
      await mod.default();
      return mod;
    })();
    runtimePromise.catch(() => {
      runtimePromise = null;
    });
  }
  return runtimePromise;
}

/** At least 6 bytes beginning with "AC10". */
export function hasDwgHeader(bytes) {
  return bytes.length >= 6 && bytes[0] === 0x41 && bytes[1] === 0x43 && bytes[2] === 0x31 && bytes[3] === 0x30;
}

/**
 * DWG bytes → the import payload of the DXF reader, or null when the user declines the lenient
 * read. `loadRuntime()` resolves to the module; `confirm(question)`; `setStatus(text)`;
 * `log(text)`. The payload carries the converted DXF text and, after a lenient read, its reason.
 */
export async function readDwgFile(bytes, { loadRuntime, confirm, setStatus = () => {}, log = () => {} }) {
  setStatus(DWG_MESSAGES.converting);
  const runtime = await loadRuntime();
  if (!hasDwgHeader(bytes)) throw new Error(DWG_MESSAGES.badHeader);
  let dxfBytes;
  let reason = null;
  try {
    dxfBytes = runtime.dwg_to_dxf(bytes);
  } catch (err) {
    const message = String((err && err.message) || err);
    reason = message.slice(0, 500);
    log(`Lectura completa del DWG fallida: ${reason}`);
    if (typeof runtime.dwg_to_dxf_failsafe !== "function")
      throw new Error(DWG_MESSAGES.noLenient + message, { cause: err });
    if (!confirm(DWG_MESSAGES.askLenient)) return null;
    dxfBytes = runtime.dwg_to_dxf_failsafe(bytes);
  }
  // invalid sequences become U+FFFD rather than failing the whole drawing
  const dxf = new TextDecoder("utf-8").decode(dxfBytes);
  const r = parseDxfEntities(dxf);
  const warnings = [...r.importWarnings];
  if (reason !== null) {
    r.dwgPartialRecovery = true;
    r.dwgFallbackReason = reason;
    warnings.unshift(DWG_MESSAGES.recovered);
  }
  if (!r.entities.length) throw new Error(READER_MESSAGES.noEntities);
  return {
    entities: r.entities,
    units: r.drawingUnits,
    layouts: r.layoutDefinitions,
    viewports: r.layoutViewports,
    activeLayout: r.activeCadLayout,
    warnings,
    notes: r.importNotes,
    result: r,
    dxf,
    dwgRecovery: reason,
  };
}

/** At least 6 bytes beginning with "AC1032". */
function isAc1032(bytes) {
  if (!(bytes instanceof Uint8Array) || bytes.length < 6) return false;
  return [..."AC1032"].every((c, i) => bytes[i] === c.charCodeAt(0));
}

/**
 * DXF text → DWG AC1032 bytes, offered only after the written file has been converted back and
 * read with the same entity count as the source DXF. `loadRuntime()` resolves to the module.
 */
export async function writeDwgFile(dxfText, { loadRuntime }) {
  const runtime = await loadRuntime();
  const bytes = runtime.dxf_to_dwg(new TextEncoder().encode(dxfText));
  if (!isAc1032(bytes)) throw new Error(DWG_MESSAGES.badOutput);
  const source = parseDxfEntities(dxfText).entities;
  let reopened = [];
  try {
    reopened = parseDxfEntities(new TextDecoder("utf-8").decode(runtime.dwg_to_dxf(bytes))).entities;
  } catch {
    // an unreadable result counts as no entity
  }
  const kinds = (list) => {
    const counts = new Map();
    for (const e of list) counts.set(e.type, (counts.get(e.type) || 0) + 1);
    return counts;
  };
  const want = kinds(source);
  const got = kinds(reopened);
  const same = want.size === got.size && [...want].every(([kind, n]) => got.get(kind) === n);
  if (!reopened.length || !same) throw new Error(DWG_MESSAGES.reopenFailed(reopened.length, source.length));
  return bytes;
}
