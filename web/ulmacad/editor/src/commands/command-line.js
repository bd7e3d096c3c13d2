// The command line in the page: the command field and "↵ RUN", the dynamic input panel, the
// context menu, the dialogs, the keys, the painted aids and the status-bar toggles, all bound to
// one command session.
import { rightClickAction } from "./command-state.js";
import { installStyle } from "./ui-style.js";
import { closeModal } from "./modal.js";
import { openHelpDialog } from "./help-dialog.js";
import { createContextMenu } from "./context-menu.js";
import { createDynamicPanel } from "./dynamic-panel.js";
import { installKeyRouting } from "./keyboard-routing.js";
import { openSettingsDialog } from "./drafting-settings-dialog.js";
import { installOverlays } from "./command-overlays.js";
import { installStatusAids } from "./status-aids.js";

/**
 * @param {object} core  the editor context
 * @param {import("./command-session.js").CommandSession} session
 * @param {{stage: HTMLElement, overlay: HTMLElement, commandField: HTMLInputElement,
 *          runButton: HTMLElement, aids?: HTMLElement, focusCanvas: () => void}} parts
 */
export function installCommandLine(core, session, { stage, overlay, commandField, runButton, aids, focusCanvas }) {
  installStyle();
  // The command field is the command line's text: typing on the canvas appends to it.
  Object.defineProperty(session, "commandText", {
    get: () => commandField.value,
    set: (text) => {
      commandField.value = text;
    },
  });
  // What is typed into the field is mirrored by the dynamic panel and the rubber band, as what is
  // typed on the canvas.
  commandField.addEventListener("input", () => session.commandTextChanged());
  runButton.addEventListener("click", () => {
    const text = commandField.value;
    commandField.value = "";
    session.runCommand(text);
  });

  const pointer = { current: null };
  const panel = createDynamicPanel(core, session, stage, focusCanvas);
  const selectAll = () => {
    const picked = [];
    core.doc.objects.forEach((e, i) => {
      if (core.inActiveSpace(e) && core.isEditable(e)) picked.push(i);
    });
    core.applySelection(picked);
  };
  const menu = createContextMenu(core, session, { selectAll });
  session.ui = {
    openSettings: () => openSettingsDialog(session, focusCanvas),
    openHelp: () => openHelpDialog(focusCanvas),
    closeAll: () => {
      menu.close();
      closeModal();
    },
  };

  session.onChange(() => {
    panel.update();
    core.requestOverlay();
  });

  core.on(
    "pointermove",
    (ev) => {
      pointer.current = ev;
      session.pointerMove(ev);
      panel.setPointer(ev);
      core.requestOverlay();
    },
    -10,
  );
  // Leaving the canvas hides the crosshair and the panel, except when the pointer goes onto the
  // pinned panel itself.
  overlay.addEventListener("pointerleave", (event) => {
    if (event.relatedTarget && panel.contains(event.relatedTarget)) return;
    pointer.current = null;
    panel.setPointer(null);
    core.requestOverlay();
  });
  core.on("pointerdown", (ev) => ev.button === 0 && session.pointerDown(ev), -10);
  core.on("pointerup", (ev) => ev.button === 0 && session.pointerUp(ev), -10);
  core.on("pointercancel", (ev) => session.pointerUp({ ...ev, cancelled: true }), -10);
  core.on("dblclick", (ev) => session.doubleClick(ev), -10);
  core.on("contextmenu", (ev) => {
    const action = rightClickAction(ev, session.commandActive(), session.state);
    if (action === "settings") session.ui.openSettings();
    else if (action === "menu") menu.open(ev.original.clientX, ev.original.clientY);
    else if (action === "enter") session.enter();
    else session.repeatLast();
    focusCanvas();
  });
  core.on("themechange", () => core.requestOverlay());

  installKeyRouting(core, session, {
    commandField,
    panel,
    selectAll,
    closeMenu: () => menu.close(),
    focusCanvas,
  });
  installOverlays(core, session, pointer);
  if (aids) installStatusAids(aids, session);
  const crosshairClass = () => stage.classList.toggle("cad-crosshair", Boolean(session.prefs.crossOn));
  session.onChange(crosshairClass);
  crosshairClass();
}
