// The hatch controls of the page: "Hatch", the pattern selector "HATCH" and "Paso" in ANOTAR, the
// notice box of the last result, and the floating "Editor Hatch", which sets the settings of new
// hatches and edits the one selected hatch (each field change one transaction).
import { HATCH_PATTERNS, boundaryToPolylines, hatchFromSelection } from "./hatch-tool.js";
import { applyHatchField, hatchFields, isEditableHatch } from "../hatch/hatch-edit.js";

const PANEL_STYLE =
  "position:absolute;z-index:6;top:40px;right:8px;width:230px;padding:8px;display:flex;flex-direction:column;gap:4px;" +
  "background:rgba(12,24,38,.95);border:1px solid #2d4e6e;border-radius:6px;color:#e8f1fa;font:12px sans-serif";
const NOTICE_STYLE =
  "position:absolute;z-index:5;top:30px;left:8px;max-width:420px;padding:4px 8px;border-radius:4px;color:#fff;font:12px sans-serif";

function make(doc, tag, props = {}) {
  const node = doc.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (k === "text") node.textContent = v;
    else node.setAttribute(k, v);
  }
  return node;
}

export function installHatchControls(session, ribbon, { stage, focusCanvas }) {
  const core = session.core;
  const doc = stage.ownerDocument;
  const settings = () => session.toolState("hatch").hatch;

  // ---- ribbon ----
  const annotate = ribbon.group("anotar", "ANOTAR");
  ribbon.button(annotate, {
    label: "Hatch",
    tool: "hatch",
    id: "cad-tool-hatch",
    onClick: () => {
      session.setTool("hatch");
      focusCanvas();
    },
  });
  const patternSelect = make(doc, "select", { id: "cad-hatch-pattern" });
  for (const name of HATCH_PATTERNS) patternSelect.append(make(doc, "option", { value: name, text: name }));
  ribbon.field(annotate, "HATCH", patternSelect);
  const pasoInput = make(doc, "input", { id: "cad-hatch-paso", type: "number", min: "5", max: "60", step: "1" });
  ribbon.field(annotate, "Paso", pasoInput);
  patternSelect.addEventListener("change", () => {
    settings().pattern = patternSelect.value;
    syncPanel(true);
  });
  pasoInput.addEventListener("change", () => {
    const n = Number(pasoInput.value);
    settings().paso = Number.isFinite(n) && n >= 0.001 ? n : 10;
    syncPanel(true);
  });

  // ---- notice box ----
  const noticeBox = make(doc, "div", { id: "cad-hatch-notice", style: NOTICE_STYLE });
  noticeBox.hidden = true;
  stage.append(noticeBox);
  core.on("hatchnotice", (text, error) => {
    noticeBox.textContent = text;
    noticeBox.style.background = error ? "#7c2d12" : "#163d77";
    noticeBox.hidden = false;
  });

  // ---- floating editor ----
  const panel = make(doc, "div", { id: "cad-hatch-editor", style: PANEL_STYLE, role: "dialog" });
  panel.hidden = true;
  panel.append(make(doc, "b", { text: "Editor Hatch" }));
  const fields = {};
  const row = (label, key, control) => {
    const wrap = make(doc, "label", { style: "display:flex;justify-content:space-between;gap:6px" });
    wrap.append(label, control);
    panel.append(wrap);
    fields[key] = control;
    control.dataset.field = key;
  };
  const editorPattern = make(doc, "select", { id: "cad-hatch-editor-pattern" });
  row("Patrón", "pattern", editorPattern);
  row("Paso", "paso", make(doc, "input", { type: "number", step: "1", id: "cad-hatch-editor-paso" }));
  row("Ángulo °", "angle", make(doc, "input", { type: "number", step: "1", id: "cad-hatch-editor-angle" }));
  row(
    "Transparencia %",
    "transparency",
    make(doc, "input", { type: "number", min: "0", max: "100", id: "cad-hatch-editor-transparency" }),
  );
  row("Color", "color", make(doc, "input", { type: "color", id: "cad-hatch-editor-color" }));
  row("Origen X", "originX", make(doc, "input", { type: "number", step: "any", id: "cad-hatch-editor-origin-x" }));
  row("Origen Y", "originY", make(doc, "input", { type: "number", step: "any", id: "cad-hatch-editor-origin-y" }));
  const status = make(doc, "div", { id: "cad-hatch-editor-status", style: "min-height:14px;color:#ffb4a0" });
  panel.append(status);
  const buttons = make(doc, "div", { style: "display:flex;flex-wrap:wrap;gap:4px" });
  panel.append(buttons);
  const button = (label, id, fn) => {
    const b = make(doc, "button", { type: "button", id, text: label });
    b.addEventListener("click", () => {
      try {
        status.textContent = "";
        fn();
      } catch (err) {
        status.textContent = err.message;
        core.setStatus(err.message);
      }
      session.changed();
      focusCanvas();
    });
    buttons.append(b);
  };
  button("Usar objeto cerrado", "cad-hatch-from-object", () => hatchFromSelection(session));
  button("Recrear contorno", "cad-hatch-boundary", () => {
    const target = targetIndex();
    if (target < 0) throw new Error("Este Hatch no tiene un contorno válido");
    boundaryToPolylines(session, target);
  });
  button("Cerrar", "cad-hatch-close", () => {
    session.setTool("select");
    core.clearSelection();
  });
  stage.append(panel);

  /** Index of the one selected editable hatch, or −1. */
  function targetIndex() {
    const items = core.selectedItems();
    if (items.length !== 1) return -1;
    return isEditableHatch(core.doc.objects[items[0]]) ? items[0] : -1;
  }

  let shownFor = undefined; // the record the fields were filled from (null: the settings)
  function fillFrom(values, importedName) {
    editorPattern.textContent = "";
    const names = [...HATCH_PATTERNS];
    if (importedName && !names.includes(importedName)) names.push(importedName);
    for (const name of names) {
      const label = HATCH_PATTERNS.includes(name) ? name : `${name} (importado)`;
      editorPattern.append(make(doc, "option", { value: name, text: label }));
    }
    editorPattern.value = values.pattern;
    fields.paso.value = String(values.paso);
    fields.angle.value = String(values.angle);
    fields.transparency.value = String(values.transparency);
    fields.color.value = values.color;
    fields.originX.value = String(values.originX);
    fields.originY.value = String(values.originY);
  }

  function settingsValues() {
    const h = settings();
    return {
      pattern: h.pattern,
      paso: h.paso,
      angle: h.angle,
      transparency: Math.round((1 - h.opacity) * 100),
      color: h.color,
      originX: h.origin.x,
      originY: h.origin.y,
    };
  }

  /** Shows or hides the panel; fills the fields only when its target changes (or `force`). */
  function syncPanel(force = false) {
    const h = settings();
    patternSelect.value = HATCH_PATTERNS.includes(h.pattern) ? h.pattern : "ANSI31";
    if (doc.activeElement !== pasoInput) pasoInput.value = String(h.paso);
    const target = targetIndex();
    const hatchTool = session.state.tool === "hatch";
    panel.hidden = !(hatchTool || target >= 0);
    if (panel.hidden) {
      shownFor = undefined;
      return;
    }
    const record = target >= 0 ? core.doc.objects[target] : null;
    if (!force && record === shownFor) return;
    shownFor = record;
    status.textContent = "";
    if (record) fillFrom(hatchFields(record), record.hatchPattern && String(record.hatchPattern).toUpperCase());
    else fillFrom(settingsValues());
  }

  panel.addEventListener("change", (event) => {
    const key = event.target.dataset.field;
    if (!key) return;
    const value = event.target.value;
    status.textContent = "";
    try {
      // the settings of new hatches follow every field
      const h = settings();
      const n = Number(value);
      if (key === "pattern") h.pattern = value;
      else if (key === "paso") h.paso = Number.isFinite(n) && n >= 0.001 ? n : 10;
      else if (key === "angle" && Number.isFinite(n)) h.angle = n;
      else if (key === "transparency" && Number.isFinite(n)) h.opacity = 1 - Math.min(100, Math.max(0, n)) / 100;
      else if (key === "color") h.color = value;
      else if (key === "originX" && Number.isFinite(n)) h.origin = { ...h.origin, x: n };
      else if (key === "originY" && Number.isFinite(n)) h.origin = { ...h.origin, y: n };
      const target = targetIndex();
      if (target >= 0) {
        const record = applyHatchField(core.doc.objects[target], key, value);
        core.transaction("Editar hatch", (list) => {
          list[target] = record;
        });
        shownFor = record;
        core.selectExactly([target]);
        core.statusAfterSave("Hatch actualizado");
      }
      syncPanel(false);
    } catch (err) {
      status.textContent = err.message;
      core.setStatus(err.message);
    }
  });

  session.onChange(() => syncPanel(false));
  core.on("selectionchange", () => syncPanel(false));
  core.on("hatchsettings", () => syncPanel(true));
  syncPanel(true);
}
