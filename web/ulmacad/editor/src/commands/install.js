// Installs the command line, the drawing tools, object snaps and precision aids into the page:
// one command session bound to the core's events, tools, painters and DOM.
import { CadSession } from "./session.js";
import { createPageHost } from "./page-host.js";
import { rightClickAction } from "./tool-state.js";
import { hasTool } from "../tools/registry.js";
import { installStyle } from "./ui-style.js";
import { closeModal } from "./modal.js";
import { openHelpDialog } from "./help-dialog.js";
import { createContextMenu } from "./context-menu.js";
import { createDynamicPanel } from "./dynamic-panel.js";
import { installKeyRouting } from "./keyboard-routing.js";
import { openSettingsDialog } from "../snap/settings-dialog.js";
import { installOverlays } from "../snap/overlays.js";
import { installStatusAids } from "../snap/status-aids.js";
import { installToolButtons } from "../tools/ribbon-buttons.js";

/** Tools of the command session that the core does not define itself. */
const SESSION_TOOLS = [
  "line",
  "poly",
  "rect",
  "circle",
  "arc",
  "ellipse",
  "polygon",
  "measure",
  "text",
  "leader",
  "dim",
  "dimaligned",
];

export function installCadTools(core, page) {
  const { $ } = page;
  installStyle();
  const session = new CadSession(createPageHost(core, page));
  const commandField = core.commandField || $("cad-command");
  // The command field is the command line's text: typing on the canvas appends to it.
  Object.defineProperty(session, "commandText", {
    get: () => commandField.value,
    set: (text) => {
      commandField.value = text;
    },
  });
  core.cadSession = session;
  core.runCommand = (text) => session.runCommand(text);
  core.commandLineOwnsEnter = true;

  const stage = $("cad-stage");
  const pointer = { current: null };
  const panel = createDynamicPanel(core, session, stage);
  const selectAll = () => {
    const picked = [];
    core.doc.objects.forEach((e, i) => {
      if (core.inActiveSpace(e) && core.isEditable(e)) picked.push(i);
    });
    core.applySelection(picked);
  };
  const menu = createContextMenu(core, session, { selectAll });
  session.ui = {
    openSettings: () => openSettingsDialog(core, session),
    openHelp: () => openHelpDialog(core),
    closeAll: () => {
      menu.close();
      closeModal(core);
    },
  };

  for (const name of SESSION_TOOLS) {
    if (!hasTool(name)) continue;
    core.registerTool(name, { prompt: () => session.prompt() });
  }
  core.on("beforetoolchange", (name) => session.beforeToolChange(name));
  core.on("toolchange", (name, options) => session.toolChanged(name, options));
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
  $("cad-overlay").addEventListener("pointerleave", (event) => {
    if (event.relatedTarget && panel.contains(event.relatedTarget)) return;
    pointer.current = null;
    panel.setPointer(null);
    core.requestOverlay();
  });
  core.on("pointerdown", (ev) => ev.button === 0 && session.click(ev), -10);
  core.on("contextmenu", (ev) => {
    const action = rightClickAction(ev, session.state, session.commandText);
    if (action === "settings") session.ui.openSettings();
    else if (action === "menu") menu.open(ev.original.clientX, ev.original.clientY);
    else if (action === "enter") session.enter();
    else session.repeatLast();
    core.focusCanvas?.();
  });
  // A replaced drawing drops the tool's pending points; the tool itself stays.
  core.on("documentreplaced", () => {
    session.beforeToolChange(session.state.tool);
    session.index.invalidate();
    session.changed();
  });
  core.on("unitschange", () => session.changed());
  core.on("themechange", () => core.requestOverlay());

  installKeyRouting(core, session, { commandField, panel, selectAll, closeMenu: () => menu.close() });
  installOverlays(core, session, pointer);
  const aids = $("cad-aids");
  if (aids) installStatusAids(aids, session);
  installToolButtons(core, session, page.ribbon);
  const crosshairClass = () => stage.classList.toggle("cad-crosshair", Boolean(session.prefs.crossOn));
  session.onChange(crosshairClass);
  crosshairClass();

  // Extension API: the draft path, the snapped point and finishing a polyline; busy while a
  // tool holds points.
  core.draft = {
    path: () => {
      const st = session.state;
      const pts = st.poly.length ? [...st.poly] : st.start ? [st.start] : [];
      return st.cursor && pts.length ? [...pts, st.cursor] : pts;
    },
    point: () => (session.state.cursor ? { ...session.state.cursor } : null),
    finish: () => session.finishDrawing(),
  };
  core.busyProbes = core.busyProbes || [];
  core.busyProbes.push(() => {
    const st = session.state;
    return Boolean(st.start || st.poly.length || st.arcPoints.length || st.moveBase || st.modifyTargets.length);
  });
  return session;
}
