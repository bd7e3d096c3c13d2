// Drawing-aid toggles of the status bar: "GRID F7", "ORTHO F8", "SNAP F9", "POLAR F10",
// "OSNAP F3" and "CRUZ", pressed while on.
import { el } from "../ui/ribbon.js";
import { AID_NAMES } from "./command-session.js";

export function installStatusAids(container, session) {
  const buttons = Object.entries(AID_NAMES).map(([flag, label]) => {
    const b = el("button", { type: "button", dataset: { aid: flag }, text: label, title: label });
    b.addEventListener("click", () => session.toggleAid(flag));
    container.append(b);
    return [flag, b];
  });
  const refresh = () => {
    for (const [flag, b] of buttons) b.setAttribute("aria-pressed", String(Boolean(session.prefs[flag])));
  };
  session.onChange(refresh);
  refresh();
}
