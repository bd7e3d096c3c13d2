// Modal dialogs of the command features: one at a time, closed by Escape (the cancel action),
// by their own buttons or by a click on the dimmed backdrop. While one is open the core's
// keyboard routing ignores keys other than Escape.
import { el } from "../ui/ribbon.js";

let open = null;

/**
 * Opens a dialog titled `title` whose body `build(body, close)` fills; returns `close`. The
 * focus goes back to the canvas (`focusCanvas`) when it closes.
 * @param {{title:string, id?:string, build:(body:HTMLElement, close:()=>void)=>void, focusCanvas?:()=>void}} spec
 */
export function openModal({ title, id, build, focusCanvas = () => {} }) {
  closeModal();
  const body = el("div", { className: "cad-dialog", role: "dialog", "aria-modal": "true", "aria-label": title, id });
  const backdrop = el("div", { className: "cad-modal" }, [body]);
  const close = () => {
    if (open !== close) return;
    open = null;
    backdrop.remove();
    focusCanvas();
  };
  body.append(el("h2", { text: title }));
  build(body, close);
  backdrop.addEventListener("pointerdown", (event) => {
    if (event.target === backdrop) close();
  });
  document.body.append(backdrop);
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
