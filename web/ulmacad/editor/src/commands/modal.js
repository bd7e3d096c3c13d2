// Modal dialogs of the command features: one at a time, closed by Escape (the cancel action),
// by their own buttons or by a click on the dimmed backdrop. While one is open the core's
// keyboard routing ignores keys other than Escape.
import { el } from "../ui/ribbon.js";

let open = null;

/**
 * Opens a dialog titled `title` whose body `build(body, close)` fills; returns `close`.
 * @param {object} core
 * @param {{title:string, id?:string, build:(body:HTMLElement, close:()=>void)=>void}} spec
 */
export function openModal(core, { title, id, build }) {
  closeModal(core);
  const body = el("div", { className: "cad-dialog", role: "dialog", "aria-modal": "true", "aria-label": title, id });
  const backdrop = el("div", { className: "cad-modal" }, [body]);
  const close = () => {
    if (open !== close) return;
    open = null;
    backdrop.remove();
    core.dialogOpen = false;
    core.focusCanvas?.();
  };
  body.append(el("h2", { text: title }));
  build(body, close);
  backdrop.addEventListener("pointerdown", (event) => {
    if (event.target === backdrop) close();
  });
  document.body.append(backdrop);
  core.dialogOpen = true;
  open = close;
  body.querySelector("input, select, button")?.focus({ preventScroll: true });
  return close;
}

export function closeModal() {
  if (open) open();
}

export function modalOpen() {
  return open !== null;
}
