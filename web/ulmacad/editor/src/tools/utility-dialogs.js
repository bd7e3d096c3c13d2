// Buttons of the utility commands and their dialogs: "Matriz rectangular" and "✦ Limpieza
// inteligente". The dialogs check their fields and show errors inside themselves.
import { openModal } from "../commands/modal.js";
import { el } from "../ui/ribbon.js";
import {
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

export function installUtilityControls(session, ribbon, { focusCanvas }) {
  const core = session.core;
  core.on("dialog", (name) => {
    if (name === "array") openArrayDialog(session, focusCanvas);
    else if (name === "purge") openPurgeDialog(session, focusCanvas);
  });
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
  add(annotate, "Eje", "cad-centerline", () => runCenterLine(session));
  add(annotate, "Centro", "cad-centermark", () => runCircleAnnotations(session, "center"));
  add(annotate, "Radio", "cad-dimradius", () => runCircleAnnotations(session, "radius"));
  add(annotate, "Diámetro", "cad-dimdiameter", () => runCircleAnnotations(session, "diameter"));
  const draw = ribbon.group("dibujo", "DIBUJO");
  add(draw, "Área", "cad-area", () => runArea(session));
}
