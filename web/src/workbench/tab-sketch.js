// "Croquis": sketches drawn over the view with the camera they belong to, and the opening
// proposal form (a door or window checked before it is added).
import { ProposalMemory, applyOpening, ensureCollaboration, newRecordId, previewOpening } from "../model/index.js";
import { h } from "../shell/dom.js";
import { SKETCH_COLOUR, SKETCH_KINDS, extendStroke, paintStrokes } from "./sketch-draw.js";

export function createSketchTab({ host, editor }) {
  const openings = new ProposalMemory();
  let currentOpening = null;
  let sketch = null; // { camera, elementIds, strokes }
  let overlay = null;
  const tool = { kind: "pencil", color: SKETCH_COLOUR, text: "" };

  function paint() {
    if (!overlay) return;
    const rect = host.canvasRect();
    overlay.width = Math.max(1, Math.round(rect.width));
    overlay.height = Math.max(1, Math.round(rect.height));
    paintStrokes(overlay.getContext("2d"), sketch?.strokes ?? [], overlay.width, overlay.height);
  }

  function framePoint(event) {
    const rect = overlay.getBoundingClientRect();
    const clamp = (v) => Math.min(1000, Math.max(0, v));
    return [
      clamp(((event.clientX - rect.left) / rect.width) * 1000),
      clamp(((event.clientY - rect.top) / rect.height) * 1000),
    ];
  }

  function ensureOverlay() {
    if (overlay) return overlay;
    overlay = h("canvas", { id: "workbench70-sketch", className: "sketch-overlay" });
    Object.assign(overlay.style, {
      position: "absolute",
      inset: "0",
      width: "100%",
      height: "100%",
      zIndex: 15,
      cursor: "crosshair",
    });
    let drawing = null;
    overlay.addEventListener("pointerdown", (event) => {
      if (event.button !== 0 || !sketch) return;
      if (tool.kind === "text" && !tool.text.trim()) {
        editor.toast("Escribe primero el texto.");
        return;
      }
      overlay.setPointerCapture(event.pointerId);
      const p = framePoint(event);
      drawing = { kind: tool.kind, color: tool.color, points: [p] };
      if (tool.kind === "text") drawing.text = tool.text.trim();
      sketch.strokes.push(drawing);
      paint();
    });
    overlay.addEventListener("pointermove", (event) => {
      if (!drawing) return;
      extendStroke(drawing, framePoint(event));
      paint();
    });
    const end = () => (drawing = null);
    overlay.addEventListener("pointerup", end);
    overlay.addEventListener("pointercancel", () => {
      if (drawing) sketch.strokes.pop();
      drawing = null;
      paint();
    });
    document.getElementById("viewport").append(overlay);
    return overlay;
  }

  function start(camera = host.camera(), strokes = [], elementIds = host.selection()) {
    sketch = { camera, elementIds, strokes: structuredClone(strokes) };
    host.annotationMode(true);
    ensureOverlay().hidden = false;
    paint();
  }

  function hide() {
    host.annotationMode(false);
    if (overlay) overlay.hidden = true;
  }

  function save(comment) {
    if (!sketch || !sketch.strokes.length) throw new Error("Dibuja primero un croquis.");
    const record = {
      id: newRecordId(),
      camera: sketch.camera,
      revision: host.model.revision + 1,
      elementIds: sketch.elementIds,
      plane: "screen",
      strokes: sketch.strokes,
      comment: String(comment ?? "").slice(0, 1000),
    };
    host.mutate("Guardar croquis", (doc) => {
      const list = ensureCollaboration(doc).annotations;
      if (list.length >= 200) throw new Error("Datos de colaboración demasiado grandes.");
      list.push(record);
    });
    sketch = null;
    hide();
    return record.id;
  }

  function render(body, _env, { setStatus, run, render: again }) {
    const kind = h(
      "select",
      { id: "workbench70-sketch-kind", onchange: (e) => (tool.kind = e.target.value) },
      SKETCH_KINDS.map(([v, label]) => h("option", { value: v, selected: v === tool.kind }, label)),
    );
    const text = h("input", {
      id: "workbench70-sketch-text",
      value: tool.text,
      oninput: (e) => (tool.text = e.target.value),
    });
    const colour = h("input", { type: "color", value: tool.color, oninput: (e) => (tool.color = e.target.value) });
    const comment = h("textarea", { id: "workbench70-sketch-comment", rows: 2, maxLength: 1000 });
    const annotations = host.model.doc.collaboration70.annotations;
    body.append(
      h("label", { htmlFor: "workbench70-sketch-kind" }, "Herramienta"),
      kind,
      h("label", { htmlFor: "workbench70-sketch-text" }, "Texto"),
      text,
      colour,
      h("label", { htmlFor: "workbench70-sketch-comment" }, "Comentario"),
      comment,
      h(
        "div",
        { className: "fp-row" },
        h("button", {
          type: "button",
          textContent: "Dibujar sobre vista",
          onclick: () =>
            run(() => {
              start();
              setStatus("Dibuja sobre la vista; la navegación queda en pausa.");
            }),
        }),
        h("button", {
          type: "button",
          textContent: "Guardar croquis",
          onclick: () =>
            run(() => {
              save(comment.value);
              setStatus("Croquis guardado.");
              again();
            }),
        }),
        h("button", { type: "button", textContent: "Ocultar", onclick: () => run(hide) }),
        h("button", {
          type: "button",
          textContent: "Deshacer trazo",
          onclick: () =>
            run(() => {
              sketch?.strokes.pop();
              paint();
            }),
        }),
      ),
      h(
        "ul",
        {},
        annotations.map((a, i) =>
          h(
            "li",
            { className: "fp-row" },
            `Croquis ${i + 1} · ${a.strokes.length} trazos${a.comment ? " · " + a.comment : ""}`,
            h("button", {
              type: "button",
              textContent: "Abrir",
              onclick: () =>
                run(() => {
                  if (a.camera) host.setCamera(a.camera);
                  start(a.camera, a.strokes, a.elementIds ?? []);
                }),
            }),
          ),
        ),
      ),
    );
    renderOpeningForm(body, setStatus, run, again);
  }

  function renderOpeningForm(body, setStatus, run, again) {
    const walls = host.model.doc.objects.filter((o) => o.type === "wall");
    const field = (id, label, value) => [
      h("label", { htmlFor: id }, label),
      h("input", { id, value, inputMode: "decimal" }),
    ];
    const wall = h(
      "select",
      { id: "workbench70-opening-wall" },
      walls.map((w) => h("option", { value: w.id }, w.name)),
    );
    const kind = h("select", { id: "workbench70-opening-kind" }, [
      h("option", { value: "window" }, "Ventana"),
      h("option", { value: "door" }, "Puerta"),
    ]);
    const selected = host.selection()[0];
    if (walls.some((w) => w.id === selected)) wall.value = selected;
    body.append(
      h("h3", {}, "Propuesta de abertura"),
      h("label", { htmlFor: "workbench70-opening-wall" }, "Muro"),
      wall,
      h("label", { htmlFor: "workbench70-opening-kind" }, "Tipo"),
      kind,
      ...field("workbench70-opening-offset", "Desplazamiento m", "1"),
      ...field("workbench70-opening-width", "Ancho m", "1"),
      ...field("workbench70-opening-height", "Alto m", "1.2"),
      ...field("workbench70-opening-sill", "Antepecho m", "0.9"),
    );
    const value = (id) => Number(String(document.getElementById(id).value).replace(",", "."));
    body.append(
      h(
        "div",
        { className: "fp-row" },
        h("button", {
          type: "button",
          textContent: "Revisar propuesta",
          onclick: () =>
            run(() => {
              const proposal = openings.remember(
                previewOpening(
                  host.model.doc,
                  host.model.revision,
                  wall.value,
                  {
                    kind: kind.value,
                    offset: value("workbench70-opening-offset"),
                    width: value("workbench70-opening-width"),
                    height: value("workbench70-opening-height"),
                    sill: value("workbench70-opening-sill"),
                  },
                  host.validateOpening,
                ),
              );
              currentOpening = proposal.id;
              host.highlightOpenings([proposal.wallId]);
              setStatus("Propuesta válida. Incorpórala o cancélala.");
            }),
        }),
        h("button", {
          type: "button",
          textContent: "Incorporar abertura",
          onclick: () =>
            run(() => {
              applyOpeningProposal(currentOpening, "Incorporar abertura propuesta");
              setStatus("Abertura incorporada.");
              again();
            }),
        }),
        h("button", {
          type: "button",
          textContent: "Cancelar",
          onclick: () => {
            if (currentOpening) openings.forget(currentOpening);
            currentOpening = null;
            setStatus("Propuesta cancelada.");
          },
        }),
      ),
    );
  }

  function applyOpeningProposal(id, label) {
    const proposal = openings.get(id);
    let openingId;
    host.mutate(label, (doc) => {
      openingId = applyOpening(doc, host.model.revision, proposal, host.validateOpening);
    });
    openings.forget(id);
    if (currentOpening === id) currentOpening = null;
    return openingId;
  }

  return {
    render,
    start,
    save,
    hide,
    openings,
    applyOpeningProposal,
    reset() {
      sketch = null;
      hide();
      openings.clear();
      currentOpening = null;
    },
  };
}
