// The one toast line: a new text replaces the old one and restarts the 4.5 s timer.
import { byId } from "./dom.js";

export const TOAST_MS = 4500;

export function createToast(id = "toast") {
  const el = byId(id);
  let timer = 0;
  function show(text) {
    el.textContent = String(text);
    el.hidden = false;
    clearTimeout(timer);
    timer = setTimeout(() => {
      el.hidden = true;
    }, TOAST_MS);
  }
  show.hide = () => {
    clearTimeout(timer);
    el.hidden = true;
  };
  return show;
}
