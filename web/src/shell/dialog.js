// The one modal dialog. Opening replaces whatever it showed; the accept step runs on "Aceptar"
// (or Enter) and a failure stays in the dialog's own status line so the typed values are kept.
import { byId, h } from "./dom.js";
import { failureMessage } from "./guard.js";

const FOCUS_DELAY_MS = 60;

export function createDialog({ onOpen = () => {}, onClose = () => {} } = {}) {
  const backdrop = byId("dialog-backdrop");
  const title = byId("dialog-title");
  const body = byId("dialog-body");
  const status = byId("dialog-status");
  const buttons = byId("dialog-buttons");
  let accept = null;
  let generation = 0;
  let busy = false;

  function isOpen() {
    return !backdrop.hidden;
  }

  /**
   * @param {{title: string, body?: Node|Node[]|string, buttons?: {label: string, action: string}[],
   *   accept?: () => unknown}} options the accept step may return a promise; returning false keeps the dialog open
   */
  function open(options) {
    generation += 1;
    busy = false;
    accept = options.accept || null;
    title.textContent = options.title;
    body.replaceChildren(...[options.body ?? []].flat().map((n) => (n instanceof Node ? n : h("p", {}, n))));
    status.textContent = "";
    const list = options.buttons || [
      { label: "Cancelar", action: "dialog-close" },
      { label: "Aceptar", action: "dialog-submit" },
    ];
    buttons.replaceChildren(
      ...list.map((b, i) =>
        h("button", {
          type: "button",
          textContent: b.label,
          className: i === list.length - 1 ? "primary" : "",
          dataset: { action: b.action },
        }),
      ),
    );
    backdrop.hidden = false;
    // The dialog is modal: the control behind it that opened it (a menu entry) must not keep the
    // keyboard, or an early Enter would press it again instead of accepting the dialog.
    const behind = document.activeElement;
    if (behind && behind !== document.body && !backdrop.contains(behind)) behind.blur?.();
    onOpen();
    const mine = generation;
    setTimeout(() => {
      if (mine !== generation || !isOpen()) return;
      // The user may already be typing in a field of the dialog: never move or select under them.
      if (body.contains(document.activeElement)) return;
      const field = body.querySelector(
        "input:not([type=hidden]):not([type=checkbox]):not([type=radio]), textarea, select",
      );
      field?.focus();
      if (field && typeof field.select === "function" && field.tagName === "INPUT") field.select();
    }, FOCUS_DELAY_MS);
  }

  function close() {
    if (!isOpen()) return false;
    generation += 1;
    accept = null;
    busy = false;
    backdrop.hidden = true;
    body.replaceChildren();
    onClose();
    return true;
  }

  /** Runs the accept step; closes the dialog when it succeeds and did not open another dialog. */
  async function submit() {
    if (!isOpen() || busy) return;
    const step = accept;
    const mine = generation;
    if (!step) {
      close();
      return;
    }
    busy = true;
    status.textContent = "";
    try {
      const result = await step();
      if (mine === generation && result !== false) close();
    } catch (err) {
      if (mine === generation) status.textContent = failureMessage(err);
      else throw err;
    } finally {
      if (mine === generation) busy = false;
    }
  }

  return { open, close, submit, isOpen, body, setStatus: (text) => (status.textContent = text) };
}
