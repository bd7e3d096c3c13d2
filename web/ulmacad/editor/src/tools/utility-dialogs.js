// Buttons of the utility commands and their dialogs: "Matriz rectangular", "✦ Limpieza
// inteligente" and "Editor de texto CAD". The dialogs check their fields and show errors inside
// themselves.
import { openModal } from "../commands/modal.js";
import { el } from "../ui/ribbon.js";
import { entityLayer, layerColor } from "../core/layer-state.js";
import { textForm } from "../modify/text-edit.js";
import { FONT_CATALOG, cssFontFamily } from "../render/fonts.js";
import {
  openTextEditor,
  runTextEdit,
  selectedTexts,
  purgeFindings,
  runArea,
  runArray,
  runCenterLine,
  runCircleAnnotations,
  runDrawOrder,
  runPurge,
} from "./utility-tools.js";

function guarded(session, fn) {
  return () => {
    try {
      fn();
    } catch (err) {
      session.setStatus(err.message);
      session.core.alert(err.message);
    }
    session.changed();
  };
}

function openArrayDialog(session, focusCanvas) {
  const core = session.core;
  const count = core.selectedItems().length;
  openModal({
    title: "Matriz rectangular",
    id: "cad-array-dialog",
    focusCanvas,
    build(body, close) {
      body.append(
        el("p", {
          text: `Se copiarán ${count} objeto(s). Las distancias se miden entre elementos, en ${core.doc.units}.`,
        }),
      );
      const input = (label, id, value) => {
        const field = el("input", { id, type: "number", value: String(value) });
        body.append(el("label", { className: "cad-field" }, [label, field]));
        return field;
      };
      const rows = input("Filas", "cad-array-rows", 2);
      const cols = input("Columnas", "cad-array-cols", 2);
      const dx = input("Separación horizontal", "cad-array-dx", 2);
      const dy = input("Separación vertical", "cad-array-dy", 2);
      const message = el("div", { className: "cad-dialog-error", id: "cad-array-error" });
      const ok = el("button", { type: "button", id: "cad-array-ok", text: "Crear matriz" });
      const cancel = el("button", { type: "button", text: "Cancelar" });
      ok.addEventListener("click", () => {
        try {
          runArray(session, {
            rows: Number(rows.value),
            cols: Number(cols.value),
            dx: dx.value.trim() === "" ? NaN : Number(dx.value),
            dy: dy.value.trim() === "" ? NaN : Number(dy.value),
          });
          session.changed();
          close();
        } catch (err) {
          message.textContent = err.message;
        }
      });
      cancel.addEventListener("click", close);
      body.append(message, el("div", { className: "cad-dialog-buttons" }, [ok, cancel]));
    },
  });
}

function openPurgeDialog(session, focusCanvas) {
  const found = purgeFindings(session);
  openModal({
    title: "✦ Limpieza inteligente",
    id: "cad-purge-dialog",
    focusCanvas,
    build(body, close) {
      body.append(
        el("p", {
          text: "Analiza objetos visibles y desbloqueados en Modelo. Solo elimina duplicados exactos con las mismas propiedades y líneas de longitud cero.",
        }),
      );
      const box = (label, id, n) => {
        const check = el("input", { type: "checkbox", id });
        check.checked = n > 0;
        body.append(el("label", { className: "cad-field" }, [check, `${label}: ${n}`]));
        return check;
      };
      const duplicates = box("Duplicados exactos", "cad-purge-duplicates", found.duplicates.length);
      const zero = box("Líneas de longitud cero", "cad-purge-zero", found.zero.length);
      body.append(
        el("p", {
          text: "Los bloques agrupados, hachurados, capas ocultas o bloqueadas y líneas parcialmente superpuestas no se modifican. Guarda una copia antes de limpiar.",
        }),
      );
      const message = el("div", { className: "cad-dialog-error", id: "cad-purge-error" });
      const ok = el("button", { type: "button", id: "cad-purge-ok", text: "Limpiar seleccionados" });
      const cancel = el("button", { type: "button", text: "Cancelar" });
      ok.addEventListener("click", () => {
        try {
          runPurge(session, { duplicates: duplicates.checked, zero: zero.checked });
          session.changed();
          close();
        } catch (err) {
          message.textContent = err.message;
        }
      });
      cancel.addEventListener("click", close);
      body.append(message, el("div", { className: "cad-dialog-buttons" }, [ok, cancel]));
    },
  });
}

const H_ALIGN = [
  [0, "Izquierda"],
  [1, "Centro"],
  [2, "Derecha"],
  [3, "Alinear"],
  [5, "Ajustar"],
];
const V_ALIGN = [
  [0, "Línea base"],
  [1, "Inferior"],
  [2, "Centro"],
  [3, "Superior"],
];
const ATTACH = [
  [1, "Superior izquierda"],
  [2, "Superior centro"],
  [3, "Superior derecha"],
  [4, "Centro izquierda"],
  [5, "Centro"],
  [6, "Centro derecha"],
  [7, "Inferior izquierda"],
  [8, "Inferior centro"],
  [9, "Inferior derecha"],
];
const QUICK_HEIGHTS = [
  ["Pequeño", 0.12],
  ["Normal", 0.18],
  ["Mediano", 0.25],
  ["Título", 0.35],
];
const UNIT_FACTOR = { m: 1, cm: 100, mm: 1000 };

function openTextDialog(session, focusCanvas) {
  const core = session.core;
  const items = selectedTexts(session);
  if (!items.length) return;
  const first = core.doc.objects[items[0]];
  const form = textForm(first, { zoom: core.view.zoom, layerColor: layerColor(core.layers, entityLayer(first)) });
  const single = items.length === 1;
  openModal({
    title: "Editor de texto CAD",
    id: "cad-text-dialog",
    focusCanvas,
    build(body, close) {
      const controls = {};
      const add = (label, key, control) => {
        controls[key] = control;
        body.append(el("label", { className: "cad-field" }, [label, control]));
        return control;
      };
      const select = (options, value) => {
        const sel = el("select");
        for (const [v, label] of options) sel.append(el("option", { value: String(v), text: label }));
        sel.value = String(value);
        return sel;
      };
      const number = (value, step = "any") => el("input", { type: "number", step, value: String(value) });
      const content = el("textarea", { id: "cad-text-content", rows: "3" });
      content.value = single ? form.content : "";
      content.disabled = !single;
      add("Contenido", "content", content);
      if (!single)
        body.append(
          el("p", { text: `Se conservará el contenido individual de los ${items.length} textos seleccionados.` }),
        );
      add(
        "Fuente",
        "font",
        select(
          FONT_CATALOG.map((e) => [e.id, e.label]),
          form.font,
        ),
      );
      const height = add(`Altura (${core.doc.units})`, "height", number(form.height));
      height.id = "cad-text-height";
      const quick = el("div", { className: "cad-dialog-buttons" });
      const factor = UNIT_FACTOR[core.doc.units] || 1;
      for (const [label, h] of QUICK_HEIGHTS) {
        const b = el("button", { type: "button", text: label });
        b.addEventListener("click", () => {
          height.value = (h * factor).toFixed(3);
          preview();
        });
        quick.append(b);
      }
      body.append(quick);
      add("Factor de ancho", "widthFactor", number(form.widthFactor));
      add("Rotación", "rotation", number(form.rotation)).disabled = !single;
      add("Inclinación", "oblique", number(form.oblique));
      add("Color", "color", el("input", { type: "color", value: form.color }));
      add("Alineación horizontal", "hAlign", select(H_ALIGN, form.hAlign));
      add("Alineación vertical", "vAlign", select(V_ALIGN, form.vAlign));
      add("Ancho de párrafo", "paragraphWidth", number(form.paragraphWidth));
      add("Interlineado", "lineSpacing", number(form.lineSpacing));
      add("Ancho de ajuste", "fitWidth", number(form.fitWidth));
      const check = (label, key, value) => {
        const c = el("input", { type: "checkbox" });
        c.checked = !!value;
        controls[key] = c;
        body.append(el("label", { className: "cad-field" }, [c, label]));
      };
      check("Negrita", "bold", form.bold);
      check("Cursiva", "italic", form.italic);
      check("Texto multilínea (MTEXT)", "paragraph", form.paragraph);
      add("Punto de inserción", "attachment", select(ATTACH, form.attachment));
      const sample = el("div", {
        id: "cad-text-preview",
        style: "padding:6px;border:1px solid #2d4e6e;min-height:30px",
      });
      body.append(sample);
      function read() {
        const n = (key) => (controls[key].value.trim() === "" ? NaN : Number(controls[key].value));
        return {
          content: content.value,
          font: controls.font.value,
          height: n("height"),
          widthFactor: n("widthFactor"),
          rotation: n("rotation"),
          oblique: n("oblique"),
          color: controls.color.value,
          hAlign: Number(controls.hAlign.value),
          vAlign: Number(controls.vAlign.value),
          paragraphWidth: n("paragraphWidth"),
          lineSpacing: n("lineSpacing"),
          fitWidth: n("fitWidth"),
          bold: controls.bold.checked,
          italic: controls.italic.checked,
          paragraph: controls.paragraph.checked,
          attachment: Number(controls.attachment.value),
        };
      }
      function preview() {
        const f = read();
        const entry = FONT_CATALOG.find((e) => e.id === f.font) || FONT_CATALOG[0];
        const px = Math.min(30, Math.max(12, (Number.isFinite(f.height) ? f.height : 0) * 20));
        sample.style.font = `${f.italic ? "italic " : ""}${f.bold ? "bold " : ""}${px}px ${cssFontFamily(entry.family)}`;
        sample.textContent = single ? f.content : `Vista previa del formato para ${items.length} textos`;
      }
      body.addEventListener("input", preview);
      body.addEventListener("change", preview);
      preview();
      const message = el("div", { className: "cad-dialog-error", id: "cad-text-error" });
      const ok = el("button", { type: "button", id: "cad-text-apply", text: "Aplicar cambios" });
      const cancel = el("button", { type: "button", text: "Cancelar" });
      ok.addEventListener("click", () => {
        try {
          runTextEdit(session, read());
          session.changed();
          close();
        } catch (err) {
          message.textContent = err.message;
        }
      });
      cancel.addEventListener("click", close);
      body.append(message, el("div", { className: "cad-dialog-buttons" }, [ok, cancel]));
    },
  });
}

export function installUtilityControls(session, ribbon, { focusCanvas }) {
  const core = session.core;
  core.on("dialog", (name) => {
    if (name === "array") openArrayDialog(session, focusCanvas);
    else if (name === "purge") openPurgeDialog(session, focusCanvas);
    else if (name === "text") openTextDialog(session, focusCanvas);
  });
  // a double click on a text (index) or "Editar texto" of the properties panel (−1)
  core.on("textedit", (index) => {
    if (index >= 0) core.selectExactly([index]);
    openTextEditor(session);
  });
  core.keys.bind("F2", () => openTextEditor(session));
  const modify = ribbon.group("modificar", "UTILIDADES");
  const add = (group, label, id, fn) => ribbon.button(group, { label, id, onClick: guarded(session, fn) });
  add(modify, "Igualar propiedades MA", "cad-tool-matchprop", () => session.setTool("matchprop"));
  add(modify, "Matriz", "cad-array", () => session.runCommand("ARRAY"));
  add(modify, "Al frente", "cad-order-front", () => runDrawOrder(session, "front"));
  add(modify, "Adelante", "cad-order-forward", () => runDrawOrder(session, "forward"));
  add(modify, "Atrás", "cad-order-backward", () => runDrawOrder(session, "backward"));
  add(modify, "Al fondo", "cad-order-back", () => runDrawOrder(session, "back"));
  add(modify, "✦ Limpieza PURG", "cad-purge", () => openPurgeDialog(session, focusCanvas));
  const annotate = ribbon.group("anotar", "ANOTAR");
  add(annotate, "Editar texto", "cad-text-edit", () => openTextEditor(session));
  add(annotate, "Eje", "cad-centerline", () => runCenterLine(session));
  add(annotate, "Centro", "cad-centermark", () => runCircleAnnotations(session, "center"));
  add(annotate, "Radio", "cad-dimradius", () => runCircleAnnotations(session, "radius"));
  add(annotate, "Diámetro", "cad-dimdiameter", () => runCircleAnnotations(session, "diameter"));
  const draw = ribbon.group("dibujo", "DIBUJO");
  add(draw, "Área", "cad-area", () => runArea(session));
}
