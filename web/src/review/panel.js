// "Correcciones": frozen views of the model with red-pen marks and their statuses. The panel
// works on a copy of one view and writes the whole view back through the host after each change.
import { h, isTextField } from "../shell/dom.js";
import { installPanelStyle } from "../workbench/style.js";
import { paintMarks } from "./render.js";
import {
  MARK_COLOUR,
  MARK_STATUSES,
  MARK_WIDTH,
  MAX_REVIEW_IMAGE_CHARS,
  MAX_REVIEW_VIEWS,
  MarkHistory,
  REVIEW_README,
  checkViewImage,
  extendMark,
  finishMark,
  hitMarkIndex,
  newView,
  normalisePoint,
  putView,
  reviewJson,
  safeName,
  startMark,
  MAX_VIEW_NAME,
} from "./store.js";
import { storeZip } from "./zip.js";
import { runWithStatus } from "../workbench/status-run.js";

export const PROJECT_CHECK_MS = 1200;
const JPEG_QUALITY = 0.83;
const TOOLS = [
  ["pen", "Lápiz"],
  ["arrow", "Flecha"],
  ["circle", "Círculo"],
  ["rect", "Rectángulo"],
  ["text", "Nota"],
  ["eraser", "Borrador"],
];
const SAVED = "Corrección guardada en el proyecto. Exporta .kor para compartir.";
const NOT_SAVED = "No se guardó la copia local; exporta ahora un .kor.";

function loadImage(src) {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error("Captura de revisión inválida."));
    img.src = src;
  });
}

function canvasBlob(canvas, type, quality) {
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("No se pudo crear el PNG."))), type, quality),
  );
}

export function createReviewPanel(editor, host) {
  installPanelStyle();
  const viewportEl = document.getElementById("viewport");
  const root = h("aside", {
    id: "correcciones81",
    className: "floating-panel",
    hidden: true,
    attrs: { "aria-label": "Correcciones" },
  });
  const body = h("div", { id: "correcciones81-body" });
  const status = h("p", { id: "correcciones81-status", className: "fp-status", attrs: { role: "status" } });
  root.append(
    h(
      "header",
      {},
      h("h2", {}, "Correcciones"),
      h("button", { type: "button", textContent: "×", title: "Cerrar", onclick: () => close() }),
    ),
    body,
    status,
  );
  const image = h("img", { alt: "Vista congelada" });
  const canvas = h("canvas", { id: "correcciones81-canvas" });
  const frame = h("div", { className: "review-frame" }, image, canvas);
  const sheet = h("div", { className: "review-sheet", id: "correcciones81-sheet", hidden: true }, frame);
  viewportEl.append(sheet, root);

  const history = new MarkHistory();
  const options = { tool: "pen", color: MARK_COLOUR, width: MARK_WIDTH, note: "", includeMarks: true };
  let working = null;
  let drawing = false;
  let inProgress = null;
  let marksHidden = false;
  let selectedId = null;
  let seenProject = null;
  let timer = null;

  const setStatus = (text, kind = "ok") => {
    status.textContent = text;
    status.dataset.kind = kind;
  };

  /** Runs a panel operation: its failure is shown in the status line and nothing else changes. */
  const guard = (fn) => runWithStatus(fn, setStatus);

  // --- the image sheet -------------------------------------------------------------------------

  function fitSheet() {
    if (!working) return;
    const aspect = working.image.width / working.image.height;
    const vw = viewportEl.clientWidth;
    const vh = viewportEl.clientHeight;
    const width = Math.min(vw, vh * aspect);
    frame.style.width = width + "px";
    frame.style.height = width / aspect + "px";
  }
  new ResizeObserver(fitSheet).observe(viewportEl);

  function paint() {
    const ctx = canvas.getContext("2d");
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    if (!working || marksHidden) return;
    const marks = inProgress ? [...working.marks, inProgress] : working.marks;
    paintMarks(ctx, marks, canvas.width, canvas.height, selectedId);
  }

  function pointOf(event) {
    const rect = canvas.getBoundingClientRect();
    return normalisePoint((event.clientX - rect.left) / rect.width, (event.clientY - rect.top) / rect.height);
  }

  canvas.addEventListener("pointerdown", (event) => {
    if (event.button !== 0 || !working || !drawing) return;
    guard(() => {
      const point = pointOf(event);
      if (options.tool === "eraser") {
        const index = hitMarkIndex(working.marks, point);
        if (index >= 0)
          change(
            "Borrar corrección",
            working.marks.filter((_, i) => i !== index),
          );
        return;
      }
      inProgress = startMark(options.tool, point, {
        color: options.color,
        width: options.width,
        note: options.note,
        elementId: host.selection()[0] ?? null,
      });
      canvas.setPointerCapture(event.pointerId);
      paint();
    });
  });
  canvas.addEventListener("pointermove", (event) => {
    if (!inProgress) return;
    extendMark(inProgress, pointOf(event));
    paint();
  });
  canvas.addEventListener("pointerup", (event) => {
    if (!inProgress) return;
    const mark = finishMark(inProgress, pointOf(event));
    inProgress = null;
    guard(() => change("Dibujar corrección", [...working.marks, mark]));
  });
  canvas.addEventListener("pointercancel", () => {
    inProgress = null;
    paint();
  });

  // --- store writes ----------------------------------------------------------------------------

  function persist(label) {
    working.updatedAt = new Date().toISOString();
    const view = structuredClone(working);
    host.update(label, (store) => putView(store, view));
    const copy = host.statusText();
    setStatus(/sin espacio|no se pudo/i.test(copy) ? NOT_SAVED : SAVED);
  }

  /** A change of the working view's marks: one undo state, then the view written back. */
  function change(label, marks) {
    const before = working.marks;
    history.record(before);
    working.marks = marks;
    try {
      persist(label);
    } catch (err) {
      working.marks = before;
      history.undoStack.pop();
      paint();
      throw err;
    }
    paint();
    render();
  }

  function step(direction) {
    if (!working) return;
    const marks = direction === "undo" ? history.undo(working.marks) : history.redo(working.marks);
    if (!marks) return;
    working.marks = marks;
    persist(direction === "undo" ? "Deshacer corrección" : "Rehacer corrección");
    paint();
    render();
  }

  function editMark(label, id, fn) {
    const marks = structuredClone(working.marks);
    const mark = marks.find((m) => m.id === id);
    if (!mark) throw new Error("Corrección no encontrada.");
    fn(mark);
    mark.updatedAt = new Date().toISOString();
    change(label, marks);
  }

  // --- views -----------------------------------------------------------------------------------

  function enterDrawing() {
    host.navigate(false);
    drawing = true;
    sheet.hidden = false;
    fitSheet();
    paint();
  }

  function leaveDrawing() {
    inProgress = null;
    drawing = false;
    sheet.hidden = true;
    host.navigate(true);
  }

  async function openView(id) {
    const view = host.read().views.find((v) => v.id === id);
    if (!view) throw new Error("Selecciona una vista.");
    checkViewImage(view);
    working = structuredClone(view);
    selectedId = null;
    history.clear();
    seenProject = host.project().id;
    host.restore(view.camera);
    image.src = view.image.dataURL;
    canvas.width = view.image.width;
    canvas.height = view.image.height;
    enterDrawing();
    render();
    setStatus("Dibuja sobre la vista. Cada marca se guarda en el proyecto.");
  }

  async function saveView() {
    if (host.read().views.length >= MAX_REVIEW_VIEWS)
      throw new Error("Máximo 12 vistas. Elimina una anterior o exporta tu .kor.");
    leaveDrawing();
    const shot = await host.capture();
    const img = await loadImage(shot.dataURL);
    const copy = document.createElement("canvas");
    copy.width = shot.width;
    copy.height = shot.height;
    copy.getContext("2d").drawImage(img, 0, 0);
    const dataURL = copy.toDataURL("image/jpeg", JPEG_QUALITY);
    if (dataURL.length > MAX_REVIEW_IMAGE_CHARS)
      throw new Error("La captura supera el límite por vista. Reduce el tamaño del visor.");
    const view = newView(host.read(), {
      camera: host.camera(),
      image: { dataURL, width: shot.width, height: shot.height },
    });
    host.update("Guardar vista de corrección", (store) => store.views.push(view));
    await openView(view.id);
    setStatus(SAVED);
  }

  function dropWorking(message) {
    working = null;
    leaveDrawing();
    history.clear();
    render();
    if (message) setStatus(message);
  }

  /** A different project, or the working view gone from the store, drops the working view. */
  function checkProject() {
    const id = host.project().id;
    const gone = working && !host.read().views.some((v) => v.id === working.id);
    if ((seenProject !== null && id !== seenProject) || gone) {
      seenProject = id;
      dropWorking("Proyecto cambiado. Selecciona una vista de este archivo .kor.");
    }
    seenProject = id;
  }

  async function imageBytes() {
    if (!working) throw new Error("Selecciona una vista.");
    const img = await loadImage(working.image.dataURL);
    const out = document.createElement("canvas");
    out.width = working.image.width;
    out.height = working.image.height;
    const ctx = out.getContext("2d");
    ctx.drawImage(img, 0, 0, out.width, out.height);
    if (options.includeMarks) paintMarks(ctx, working.marks, out.width, out.height);
    const blob = await canvasBlob(out, "image/png");
    return new Uint8Array(await blob.arrayBuffer());
  }

  async function exportPng() {
    const bytes = await imageBytes();
    editor.download("correcciones-" + safeName(working.name) + ".png", "image/png", bytes);
    setStatus("Imagen exportada.");
  }

  async function exportPackage() {
    const png = await imageBytes();
    const zip = storeZip([
      { name: "revision.json", data: reviewJson(working, host.project()) },
      { name: "vista.png", data: png },
      { name: "LEEME.txt", data: REVIEW_README },
    ]);
    editor.download("revision-" + safeName(working.name) + ".zip", "application/zip", zip);
    setStatus("Paquete de revisión exportado.");
  }

  // --- the panel -------------------------------------------------------------------------------

  const button = (label, onclick, props = {}) =>
    h("button", { type: "button", textContent: label, onclick: () => guard(onclick), ...props });

  function render() {
    if (root.hidden) return;
    const focused = document.activeElement;
    if (focused && body.contains(focused) && isTextField(focused)) return;
    const store = host.read();
    body.replaceChildren();
    body.append(button("+ Guardar vista actual", saveView, { id: "correcciones81-save" }));
    if (!store.views.length) {
      body.append(
        h("p", {}, "No hay vistas guardadas"),
        h("p", { className: "fp-hint" }, "Guarda una vista para añadir correcciones."),
      );
    }
    body.append(
      h(
        "ul",
        { id: "correcciones81-views" },
        store.views.map((v) =>
          h(
            "li",
            { dataset: { view: v.id }, className: working?.id === v.id ? "active" : "" },
            button(`${working?.id === v.id ? "▸ " : ""}${v.name} · ${v.marks.length} marcas`, () => openView(v.id)),
          ),
        ),
      ),
    );
    if (!working) return;
    const name = h("input", { id: "correcciones81-name", value: working.name, maxLength: MAX_VIEW_NAME });
    const note = h("textarea", {
      id: "correcciones81-note",
      rows: 2,
      maxLength: 700,
      value: options.note,
      oninput: (e) => (options.note = e.target.value),
    });
    const include = h("input", {
      type: "checkbox",
      id: "correcciones81-include",
      checked: options.includeMarks,
      onchange: (e) => (options.includeMarks = e.target.checked),
    });
    body.append(
      h("label", { htmlFor: "correcciones81-name" }, "Nombre de la vista"),
      name,
      h(
        "div",
        { className: "fp-row" },
        button("Guardar nombre", () => {
          const text = name.value.trim();
          if (!text) throw new Error("Escribe un nombre.");
          working.name = text.slice(0, MAX_VIEW_NAME);
          persist("Renombrar vista de corrección");
          render();
        }),
        button("Eliminar vista", () =>
          editor.dialog.open({
            title: "Eliminar vista",
            body: "¿Eliminar esta vista y todas sus correcciones?",
            accept: () => {
              const id = working.id;
              host.update("Eliminar vista de corrección", (store) => {
                store.views = store.views.filter((v) => v.id !== id);
              });
              dropWorking("Vista eliminada.");
            },
          }),
        ),
        drawing
          ? button("Navegar modelo", () => {
              leaveDrawing();
              render();
              setStatus("Navegación libre. Para volver a esa cámara usa «Dibujar sobre vista».");
            })
          : button("Dibujar sobre vista", () => openView(working.id)),
      ),
      h(
        "div",
        { className: "fp-row", id: "correcciones81-tools" },
        TOOLS.map(([id, label]) =>
          h("button", {
            type: "button",
            textContent: label,
            dataset: { tool: id },
            attrs: { "aria-pressed": String(options.tool === id) },
            onclick: () => {
              options.tool = id;
              render();
            },
          }),
        ),
      ),
      h(
        "div",
        { className: "fp-row" },
        h("input", {
          type: "color",
          id: "correcciones81-color",
          value: options.color,
          oninput: (e) => (options.color = e.target.value),
        }),
        h("input", {
          type: "range",
          id: "correcciones81-width",
          min: 2,
          max: 14,
          step: 1,
          value: String(options.width),
          oninput: (e) => (options.width = Number(e.target.value)),
        }),
      ),
      h("label", { htmlFor: "correcciones81-note" }, "Instrucción"),
      note,
      h(
        "div",
        { className: "fp-row" },
        button("Deshacer marca", () => step("undo")),
        button("Rehacer marca", () => step("redo")),
        button(marksHidden ? "Mostrar marcas" : "Ocultar marcas", () => {
          marksHidden = !marksHidden;
          paint();
          render();
        }),
      ),
      h(
        "ul",
        { id: "correcciones81-marks" },
        working.marks.map((mark, i) => {
          const description = h("input", {
            value: mark.note,
            maxLength: 700,
            placeholder: "Descripción",
            attrs: { "aria-label": "Descripción" },
          });
          description.addEventListener("change", () =>
            guard(() =>
              editMark("Editar descripción de corrección", mark.id, (m) => {
                m.note = description.value.trim().slice(0, 700);
                if (m.type === "text") m.text = m.note;
              }),
            ),
          );
          const statusSelect = h(
            "select",
            { attrs: { "aria-label": "Estado" }, dataset: { markStatus: mark.id } },
            MARK_STATUSES.map((s) => h("option", { value: s, selected: s === mark.status }, s)),
          );
          statusSelect.addEventListener("change", () =>
            guard(() => editMark("Cambiar estado de corrección", mark.id, (m) => (m.status = statusSelect.value))),
          );
          return h(
            "li",
            { dataset: { mark: mark.id, type: mark.type } },
            h("div", {}, `${i + 1}. ${TOOLS.find(([t]) => t === mark.type)?.[1] ?? mark.type} · ${mark.status}`),
            description,
            h(
              "div",
              { className: "fp-row" },
              statusSelect,
              button("Ver", () => {
                selectedId = mark.id;
                paint();
              }),
              button("Eliminar", () =>
                change(
                  "Eliminar corrección",
                  working.marks.filter((m) => m.id !== mark.id),
                ),
              ),
            ),
          );
        }),
      ),
      h("label", {}, include, " Incluir marcas en la imagen"),
      h(
        "div",
        { className: "fp-row" },
        button("Exportar PNG", exportPng),
        button("Exportar paquete", exportPackage),
        button("Guardar proyecto .kor", () => host.exportKor()),
      ),
    );
  }

  // --- opening, closing, watching the project --------------------------------------------------

  function startTimer() {
    stopTimer();
    timer = setInterval(() => guard(checkProject), PROJECT_CHECK_MS);
  }
  function stopTimer() {
    if (timer !== null) clearInterval(timer);
    timer = null;
  }

  function show() {
    document.getElementById("workbench70")?.setAttribute("hidden", "");
    root.hidden = false;
    if (seenProject === null) seenProject = host.project().id;
    checkProject();
    startTimer();
    render();
    if (working) return guard(() => openView(working.id));
    const first = host.read().views[0];
    if (first) return guard(() => openView(first.id));
    setStatus("Crea una vista para comenzar.");
  }

  function close() {
    if (root.hidden) return false;
    leaveDrawing();
    root.hidden = true;
    stopTimer();
    return true;
  }

  editor.events.on("loaded", () => {
    if (!root.hidden) guard(checkProject);
  });
  editor.events.on("changed", () => {
    if (root.hidden) return;
    // A change made outside the panel (Deshacer in the toolbar, an opened revision) may have moved
    // the stored view away from the copy being drawn on: the store wins, and the panel's own undo
    // starts again from it, so a later mark never writes back what was undone.
    if (working && !inProgress) {
      const stored = host.read().views.find((v) => v.id === working.id);
      if (!stored) {
        leaveDrawing();
        working = null;
        selectedId = null;
        history.clear();
      } else if (JSON.stringify(stored) !== JSON.stringify(working)) {
        working = structuredClone(stored);
        if (selectedId && !working.marks.some((m) => m.id === selectedId)) selectedId = null;
        history.clear();
        paint();
        render();
      }
    }
    if (!working) render();
  });
  window.addEventListener("pagehide", () => {
    stopTimer();
    host.navigate(true);
  });
  window.addEventListener(
    "keydown",
    (event) => {
      if (root.hidden || isTextField(event.target)) return;
      const mod = event.ctrlKey || event.metaKey;
      if (mod && event.key.toLowerCase() === "z") {
        event.preventDefault();
        event.stopImmediatePropagation();
        guard(() => step(event.shiftKey ? "redo" : "undo"));
      } else if (event.key === "Escape" && drawing) {
        event.stopImmediatePropagation();
        leaveDrawing();
        render();
      }
    },
    { capture: true },
  );

  return {
    show,
    close,
    toggle: () => (root.hidden ? show() : close()),
    openView: (id) => guard(() => openView(id)),
    getState: () => ({ drawing, activeId: working?.id ?? null, view: working ? structuredClone(working) : null }),
    saveView: () => guard(saveView),
  };
}
