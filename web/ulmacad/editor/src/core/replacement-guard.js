// The replacement guard: before anything replaces the whole drawing, the current one is put
// somewhere it can be recovered from. Order of preference: the recovery store (a key the next
// checkpoint never overwrites), the local previous-state copy, and last a downloaded file that
// the user must confirm having kept. Answering false means: do not replace.
import { backupFileName } from "./snapshots.js";
import { RECOVERY_KEYS } from "./recovery-store.js";
import { STORAGE_KEYS, writeConfirmed } from "./storage.js";

export const GUARD_MESSAGES = Object.freeze({
  prepareFailed: "No se pudo preparar la copia del dibujo actual. No se cambió nada.",
  stored: "Dibujo anterior protegido en almacenamiento ampliado del navegador",
  downloadRefused: "El navegador no permite guardar una copia. Se conservará el dibujo actual.",
  confirmDownload:
    "El navegador no tiene espacio para guardar otra copia local. Se ha solicitado descargar el archivo de respaldo UlmaCAD.\n\nComprueba que el archivo .json aparece en Descargas antes de continuar.\n\n¿Confirmas que ya guardaste el respaldo y deseas continuar?",
});

/**
 * @param {object} ctx
 * @param {object} ctx.doc          drawing document
 * @param {() => string} ctx.snapshotText  recovery snapshot of the document, saved now, as text
 * @param {Storage} ctx.storage
 * @param {{put: Function}} ctx.store  recovery store
 * @param {(name: string, text: string, type: string) => boolean} ctx.download  true when started
 * @param {(message: string) => boolean} ctx.confirm
 * @param {(message: string) => void} ctx.alert
 * @param {(text: string) => void} ctx.setStatus
 * @param {() => Date} [ctx.date]
 * @returns {Promise<boolean>}
 */
export async function protectDrawingBeforeReplacement(ctx) {
  const { doc } = ctx;
  const empty = (list) => !Array.isArray(list) || list.length === 0;
  if (empty(doc.objects) && empty(doc.layouts) && empty(doc.layoutViewportRecords)) return true;

  let text;
  try {
    text = ctx.snapshotText();
    if (typeof text !== "string") throw new Error("sin texto");
  } catch {
    ctx.alert(GUARD_MESSAGES.prepareFailed);
    return false;
  }

  const local = ctx.writeLocal
    ? ctx.writeLocal(STORAGE_KEYS.previous, text)
    : writeConfirmed(ctx.storage, STORAGE_KEYS.previous, text);
  try {
    await ctx.store.put(RECOVERY_KEYS.previous, text);
    ctx.setStatus(GUARD_MESSAGES.stored);
    return true;
  } catch {
    // fall through to the weaker copies
  }
  if (local) return true;

  const name = backupFileName(ctx.date ? ctx.date() : new Date());
  let started;
  try {
    started = ctx.download(name, text, "application/json") !== false;
  } catch {
    started = false;
  }
  if (!started) {
    ctx.alert(GUARD_MESSAGES.downloadRefused);
    return false;
  }
  return !!ctx.confirm(GUARD_MESSAGES.confirmDownload);
}
