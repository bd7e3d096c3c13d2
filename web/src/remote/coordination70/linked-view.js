// The linked 2D + 3D view: the 2D editor in a frame beside the 3D view, handed a fresh token and
// this page's origin in its address fragment, and a coordinator running one cycle every 800 ms
// over the channel to it. Every failure pauses the link with its message; "Reanudar" retries.
import { LiveChannel71, LiveCoordinator71, linkToken } from "../../../common/coordination/index.js";

export const DEFAULT_2D_ADDRESS = "https://korvadelo.app/ulmacad/editor/";
export const FRAME_TITLE = "UlmaCAD · edición 2D vinculada";
export const RELOADED = "El editor 2D se recargó. Cierra y vuelve a conectar.";

/**
 * The frame's address without its fragment: the page setting, else the hosted default. Only the
 * default's origin and this page's own are accepted.
 */
export function linkAddress(setting, pageOrigin, fallback = DEFAULT_2D_ADDRESS) {
  const text = typeof setting === "string" && setting ? setting : fallback;
  let url;
  try {
    url = new URL(text, pageOrigin);
  } catch {
    throw new Error("Destino de coordinación inválido.");
  }
  const allowed = [new URL(fallback).origin, pageOrigin];
  if (!/^https?:$/.test(url.protocol) || !allowed.includes(url.origin)) {
    throw new Error("Destino de coordinación inválido.");
  }
  url.hash = "";
  return url;
}

/** The pane's status line for one report of the coordinator. */
export function statusText(report) {
  if (report.state === "paused") return { text: "Pausado: " + report.message, title: "", paused: true };
  if (report.warnings && report.warnings.length) {
    return {
      text: "Conectado · " + report.warnings.length + " elementos conservados solo en 3D",
      title: report.warnings.join("\n"),
      paused: false,
    };
  }
  if (report.saved === false) return { text: "Cambios recibidos · guardado 2D pendiente", title: "", paused: false };
  return { text: "2D y 3D conectados", title: "", paused: false };
}

const PANE_STYLE = `
#workspace.linked71 #viewport { flex: 1 1 0; }
#coordination-pane71 { position: relative; flex: 1 1 0; min-width: 320px; max-width: 75%;
  display: flex; flex-direction: column; background: var(--paper); border-left: 1px solid var(--line); }
#coordination-pane71[hidden] { display: none; }
.coordination-head71 { display: flex; align-items: center; gap: 8px; padding: 5px 10px; font-size: 13px;
  background: #eef3f8; border-bottom: 1px solid var(--line); min-height: 34px; }
.coordination-head71 strong { white-space: nowrap; }
.coordination-head71 strong::before { content: ""; display: inline-block; width: 8px; height: 8px; margin-right: 6px;
  border-radius: 50%; background: #2f9e5b; vertical-align: 1px; }
#coordination-pane71.paused71 .coordination-head71 strong::before { background: var(--warn); }
#coordination-status71 { flex: 1; min-width: 0; color: var(--muted); overflow: hidden; text-overflow: ellipsis;
  white-space: nowrap; }
#coordination-pane71.paused71 #coordination-status71 { color: var(--warn); }
.coordination-head71 button { padding: 3px 10px; border-radius: 6px; border: 1px solid var(--line);
  background: #fff; color: var(--ink); white-space: nowrap; }
.coordination-head71 button:hover { background: var(--accent-soft); }
#coordination-frame71 { flex: 1; width: 100%; border: 0; background: #fff; }
.coordination-grip71 { position: absolute; left: -4px; top: 0; bottom: 0; width: 8px; cursor: col-resize; z-index: 2; }
@media (max-width: 760px) {
  #workspace.linked71 { flex-direction: column; }
  #coordination-pane71 { flex: 0 0 55% !important; max-width: none; min-width: 0; border-left: 0;
    border-top: 1px solid var(--line); }
  .coordination-grip71 { display: none; }
}
`;

function element(doc, tag, props = {}, children = []) {
  const el = doc.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (key === "attrs") for (const [name, v] of Object.entries(value)) el.setAttribute(name, v);
    else el[key] = value;
  }
  el.append(...children);
  return el;
}

/**
 * @param {{host: object, launch: HTMLElement, workspace: HTMLElement, win?: Window,
 *   random?: (bytes: Uint8Array) => Uint8Array, onChange?: () => void}} options
 */
export function createLinkedView({ host, launch, workspace, win = window, random, onChange = () => {} }) {
  const doc = win.document;
  const fill = random || ((bytes) => win.crypto.getRandomValues(bytes));
  doc.head.append(element(doc, "style", { textContent: PANE_STYLE }));

  const status = element(doc, "span", { id: "coordination-status71", attrs: { role: "status" } });
  const resume = element(doc, "button", { type: "button", id: "coordination-resume71", textContent: "Reanudar" });
  const close = element(doc, "button", { type: "button", id: "coordination-close71", textContent: "Cerrar 2D" });
  const grip = element(doc, "div", { className: "coordination-grip71", title: "Arrastra para cambiar el ancho" });
  const head = element(doc, "div", { className: "coordination-head71" }, [
    element(doc, "strong", { textContent: "UlmaCAD conectado" }),
    status,
    resume,
    close,
  ]);
  const pane = element(
    doc,
    "aside",
    { id: "coordination-pane71", hidden: true, attrs: { "aria-label": "UlmaCAD conectado" } },
    [grip, head],
  );
  const viewport = workspace.querySelector("#viewport");
  if (viewport) viewport.after(pane);
  else workspace.append(pane);
  resume.hidden = true;

  let frame = null;
  let coordinator = null;
  let reloaded = false;

  function show(text, { title = "", paused = false } = {}) {
    status.textContent = text;
    status.title = title || text;
    pane.classList.toggle("paused71", paused);
    resume.hidden = !paused || reloaded || !coordinator;
  }

  function report(r) {
    if (!frame || reloaded) return;
    const s = statusText(r);
    show(s.text, s);
    onChange(r);
  }

  const launchLabel = launch.textContent.trim();

  function open() {
    if (frame) return false;
    try {
      host.checkpoint();
      launch.textContent = launchLabel;
    } catch (err) {
      launch.textContent = "No se pudo guardar la revisión: " + (err && err.message ? err.message : String(err));
      return false;
    }
    const url = linkAddress(win.KORVADELO_ULMACAD_URL71, win.location.origin);
    const token = linkToken(fill(new Uint8Array(24)));
    url.hash = new URLSearchParams({ link71: token, origin71: win.location.origin }).toString();
    reloaded = false;
    frame = element(doc, "iframe", {
      id: "coordination-frame71",
      title: FRAME_TITLE,
      referrerPolicy: "no-referrer",
    });
    const current = frame;
    frame.addEventListener("load", () => {
      if (frame !== current) return;
      if (coordinator) {
        // the new page has lost its fragment and cannot link again
        coordinator.stop();
        reloaded = true;
        show(RELOADED, { paused: true });
        onChange({ state: "paused", message: RELOADED });
        return;
      }
      const channel = new LiveChannel71({ self: win, peer: frame.contentWindow, origin: url.origin, token });
      coordinator = new LiveCoordinator71({ channel, host, onStatus: report });
      // the pane shows whether an exchange is under way (the frame must not be edited mid-way
      // without the link noticing, and the browser tests wait for a quiet moment by it)
      const tick = coordinator.tick.bind(coordinator);
      const own = coordinator;
      coordinator.tick = async () => {
        pane.dataset.exchange71 = "running";
        try {
          return await tick();
        } finally {
          pane.dataset.exchange71 = own.running ? "running" : "idle";
        }
      };
      coordinator.start();
    });
    frame.src = url.href;
    pane.append(frame);
    pane.hidden = false;
    workspace.classList.add("linked71");
    launch.hidden = true;
    show("Abriendo UlmaCAD.");
    onChange({ state: "opening" });
    return true;
  }

  function shut() {
    if (!frame) return false;
    coordinator?.stop();
    coordinator = null;
    frame.remove();
    frame = null;
    reloaded = false;
    pane.hidden = true;
    workspace.classList.remove("linked71");
    launch.hidden = false;
    onChange({ state: "closed" });
    return true;
  }

  resume.addEventListener("click", () => {
    if (!coordinator || reloaded) return;
    show("Reanudando…");
    coordinator.start();
  });
  close.addEventListener("click", shut);
  win.addEventListener("pagehide", shut);

  // the pane's width follows the grip, between 320 px and three quarters of the window
  grip.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    grip.setPointerCapture(event.pointerId);
    // the frame would swallow the pointer while it crosses it
    if (frame) frame.style.pointerEvents = "none";
    const move = (e) => {
      const width = workspace.getBoundingClientRect().right - e.clientX;
      const max = win.innerWidth * 0.75;
      pane.style.flex = "0 0 " + Math.round(Math.min(max, Math.max(320, width))) + "px";
    };
    const up = () => {
      grip.removeEventListener("pointermove", move);
      grip.removeEventListener("pointerup", up);
      grip.removeEventListener("pointercancel", up);
      if (frame) frame.style.pointerEvents = "";
    };
    grip.addEventListener("pointermove", move);
    grip.addEventListener("pointerup", up);
    grip.addEventListener("pointercancel", up);
  });

  return {
    open,
    close: shut,
    isOpen: () => frame !== null,
    frame: () => frame,
    pane,
    status: () => status.textContent,
    /** Brings the frame forward (the header's "Editor 2D" while the view is open). */
    focus() {
      if (!frame) return false;
      frame.focus();
      frame.contentWindow?.focus();
      return true;
    },
  };
}
