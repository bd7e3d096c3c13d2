// File handling of the page: "Abrir" with the import report, "Guardar", "Guardar como…" and its
// dialog, DXF and SVG export, the backup copy and the progress history. The rules live in io/
// (names, project file, reader, writer, saver); this file is the buttons, keys and dialogs.
import { MODEL_SPACE, createDefaultLayout } from "../core/layouts.js";
import { RECOVERY_KEYS } from "../core/recovery-store.js";
import {
  FILE_MESSAGES,
  buildImportReport,
  importConfirmMessage,
  projectFileText,
  readDrawingFile,
} from "../io/drawing-files.js";
import { DWG_MESSAGES, getDwgRuntime, readDwgFile, writeDwgFile } from "../io/dwg-bridge.js";
import { WRITER_MESSAGES, dxfConfirmMessage, dxfExportCounts, writeDxf } from "../io/dxf-writer.js";
import { createFileSaver } from "../io/file-save.js";
import { writeSvg } from "../io/svg-writer.js";
import { el } from "../ui/ribbon.js";
import { installLayoutUi } from "./layout-ui.js";
import { openModal } from "./modal.js";

const FORMAT_LABELS = [
  ["dwg", "AutoCAD DWG 2018 · archivo binario"],
  ["dxf", "DXF · intercambio CAD"],
  ["json", "Proyecto UlmaCAD · respaldo editable"],
];
const SAVE_HINT =
  "El archivo DWG se comprueba reabriéndolo con el motor de UlmaCAD antes de descargarlo. Si el convertidor no admite una entidad, utiliza DXF.";
const NO_REPORT = "No hay advertencias en el último dibujo importado.";
// reads of files above this size first show a notice, so a long read never looks like a hang
const NOTICE_BYTES = 1048576;

const IMPORT_CACHE = { db: "ulmacad-import-cache", version: 1, store: "imports", key: "latest" };

/** One request on the import cache: `run(store)` → IDBRequest; resolves its result. */
function importCache(win, mode, run) {
  return new Promise((resolve, reject) => {
    if (!win.indexedDB) return reject(new Error("IndexedDB no disponible"));
    const open = win.indexedDB.open(IMPORT_CACHE.db, IMPORT_CACHE.version);
    open.onupgradeneeded = () => {
      if (!open.result.objectStoreNames.contains(IMPORT_CACHE.store)) open.result.createObjectStore(IMPORT_CACHE.store);
    };
    open.onerror = () => reject(open.error || new Error("No se pudo abrir IndexedDB"));
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(IMPORT_CACHE.store, mode);
      const req = run(tx.objectStore(IMPORT_CACHE.store));
      tx.oncomplete = () => {
        db.close();
        resolve(req.result);
      };
      tx.onerror = tx.onabort = () => {
        db.close();
        reject(tx.error || new Error("IndexedDB"));
      };
    };
  });
}

/** Waits until the browser has painted (the notice shows before a long synchronous read). */
function painted(win) {
  return new Promise((resolve) => win.requestAnimationFrame(() => win.setTimeout(resolve, 0)));
}

/** Installs the file buttons and keys; returns the file services published as UlmaCadFileCore. */
export function installFileUi(core, ribbon, { win = window, focusCanvas = () => {}, setTool = () => {} } = {}) {
  const doc = win.document;
  const env = core.env;
  let lastReport = "";

  const buildDxf = () => {
    const message = dxfConfirmMessage(dxfExportCounts(core.doc));
    if (message && !core.confirm(message)) return null;
    return writeDxf(core.doc, { zoom: core.view.zoom, layerColors: core.layers.colors });
  };
  const download = (name, content, type) => (env.download ? env.download(name, content, type) : false);

  const saver = createFileSaver({
    build(format) {
      if (format === "json") return projectFileText(core.doc, core.doc.geolocation);
      const text = buildDxf();
      if (text === null) throw new Error(WRITER_MESSAGES.declined);
      if (format === "dwg") return writeDwgFile(text, { loadRuntime: () => getDwgRuntime(doc.baseURI) });
      return text;
    },
    picker: typeof win.showSaveFilePicker === "function" ? (o) => win.showSaveFilePicker(o) : null,
    host: () =>
      win.UlmaCadAndroid && typeof win.UlmaCadAndroid.saveFile === "function"
        ? (...a) => win.UlmaCadAndroid.saveFile(...a)
        : null,
    // the saver has already offered the bytes to a host; what reaches here is plain text, or the
    // binary bytes of a DWG
    download: (name, bytes, type) =>
      download(name, /\.dwg$/i.test(name) ? bytes : new TextDecoder().decode(bytes), type),
    setStatus: (s) => core.setStatus(s),
    persist: () => core.persistCadProgress(true),
    told: (name) => saveUi.updateCurrent(name),
    log: env.log,
  });

  // ---- progress notice -----------------------------------------------------------------------
  let currentName = null;
  const notice = (text, title) => {
    const el = doc.getElementById("cad-progress");
    if (!el) return;
    el.textContent = text;
    if (title) el.title = title;
  };
  const saveUi = {
    open: (format) => openSaveDialog(format || "dwg"),
    openRecovery: () => openHistory(),
    /** After each recovery point: the file once one is known, else the time. */
    updateProgress(time) {
      if (currentName) notice(`Archivo: ${currentName}`);
      else notice(`Autoguardado ${new Date(time).toLocaleTimeString("es-EC", { hour: "2-digit", minute: "2-digit" })}`);
    },
    /** A saved or opened file's name becomes the current one; other reports only refresh the notice. */
    updateCurrent(name) {
      if (typeof name === "string" && /\.(dwg|dxf|json)/i.test(name)) currentName = name;
      notice(
        currentName ? `Archivo: ${currentName}` : "Progreso local protegido",
        "Guardado progresivo en navegador. Guarda DWG/DXF para tener una copia en archivos.",
      );
    },
  };
  // the progress notice of the status bar asks this record first (through the module bridge)
  win.UlmaCadSaveUI = saveUi;

  // ---- opening -------------------------------------------------------------------------------
  const input = el("input", { type: "file", id: "cad-open-input", accept: ".json,.dxf,.dwg", hidden: "" });
  doc.body.append(input);
  const reportSlot = doc.getElementById("cad-import-report");

  // the intermediate DXF of the last opened DWG, offered as "DXF convertido"
  let lastConverted = null;

  function showReportButtons() {
    if (!reportSlot) return;
    reportSlot.replaceChildren(
      el("button", { type: "button", id: "cad-report-show", text: "Informe CAD" }),
      el("button", { type: "button", id: "cad-report-copy", text: "Copiar diagnóstico" }),
    );
    reportSlot.querySelector("#cad-report-show").addEventListener("click", showReport);
    reportSlot.querySelector("#cad-report-copy").addEventListener("click", copyReport);
    if (lastConverted) {
      const button = el("button", { type: "button", id: "cad-report-dxf", text: "DXF convertido" });
      const { dxf, filename } = lastConverted;
      button.addEventListener("click", () =>
        download(`${filename.replace(/\.[^.]*$/, "")}-convertido.dxf`, dxf, "application/dxf"),
      );
      reportSlot.append(button);
    }
  }

  function showReport() {
    openModal({
      title: "Informe de importación",
      id: "cad-report-dialog",
      focusCanvas,
      build(body, close) {
        body.append(el("pre", { className: "cad-report-text", id: "cad-report-text", text: lastReport || NO_REPORT }));
        const ok = el("button", { type: "button", text: "Cerrar" });
        ok.addEventListener("click", close);
        body.append(el("div", { className: "cad-dialog-buttons" }, [ok]));
      },
    });
  }

  async function copyReport() {
    try {
      await win.navigator.clipboard.writeText(lastReport || NO_REPORT);
      core.setStatus("Diagnóstico CAD copiado. Puedes pegarlo en el chat.");
    } catch {
      showReport();
    }
  }

  async function openFile(file) {
    const statusBefore = core.status;
    try {
      if (file.size > NOTICE_BYTES) {
        core.setStatus(`Leyendo ${file.name}…`);
        await painted(win);
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      const isDwg = /\.dwg$/i.test(file.name);
      const payload = isDwg
        ? await readDwgFile(bytes, {
            loadRuntime: () => getDwgRuntime(doc.baseURI),
            confirm: (q) => core.confirm(q),
            setStatus: (t) => core.setStatus(t),
            log: (t) => (env.log || console.warn)(t),
          })
        : readDrawingFile(file.name, bytes);
      if (!payload) {
        // the lenient read was declined: drawing and status stay as they were
        core.setStatus(statusBefore);
        return false;
      }
      if (payload.warnings.length && !core.confirm(importConfirmMessage(payload.warnings))) return false;
      await core.importDrawing(payload, `Abrir ${file.name}`);
      core.zoomExtents();
      lastReport = buildImportReport(file.name, payload, isDwg ? payload.dwgRecovery : null);
      lastConverted = isDwg ? { dxf: payload.dxf, filename: file.name } : null;
      showReportButtons();
      // the report outlives the page; a failing browser database only loses that
      const record = { report: lastReport, dxf: isDwg ? payload.dxf : null, filename: file.name, savedAt: Date.now() };
      importCache(win, "readwrite", (store) => store.put(record, IMPORT_CACHE.key)).catch((err) =>
        (env.log || console.warn)(`Informe de importación no guardado: ${err.message}`),
      );
      const partial = isDwg && payload.dwgRecovery !== null ? DWG_MESSAGES.partialStatus : "";
      const notes = payload.notes.length ? ` · ${payload.notes.length} avisos de compatibilidad` : "";
      core.setStatus(`${file.name} · ${payload.entities.length} entidades cargadas${partial}${notes}`);
      return true;
    } catch (err) {
      core.alert(`No se pudo abrir el archivo: ${err.message}`);
      return false;
    }
  }

  input.addEventListener("change", async () => {
    const file = input.files && input.files[0];
    input.value = "";
    if (file) await openFile(file);
  });
  const chooseFile = () => input.click();

  // ---- saving --------------------------------------------------------------------------------
  let dialogOpen = false;
  function openSaveDialog(format = "dwg") {
    if (dialogOpen) return;
    dialogOpen = true;
    const close = openModal({
      title: "GUARDAR COMO · UlmaCAD",
      id: "cad-save-dialog",
      focusCanvas: () => {
        dialogOpen = false;
        focusCanvas();
      },
      build(body, closeDialog) {
        const current = saver.filename();
        const name = el("input", { type: "text", id: "cad-save-name", maxlength: "150" });
        name.value = current ? current.replace(/\.[^.]+$/, "") : "UlmaCAD-Proyecto";
        const type = el("select", { id: "cad-save-format" });
        for (const [value, label] of FORMAT_LABELS) type.append(el("option", { value, text: label }));
        type.value = format;
        const result = el("p", { className: "cad-dialog-status", id: "cad-save-result", role: "status" });
        const cancel = el("button", { type: "button", text: "Cancelar" });
        const save = el("button", { type: "button", id: "cad-save-confirm", text: "Guardar archivo" });
        cancel.addEventListener("click", closeDialog);
        const run = async () => {
          save.disabled = true;
          save.textContent = "Validando y guardando…";
          try {
            const r = await saver.saveAs(type.value, name.value);
            if (r.cancelled) result.textContent = "Guardado cancelado; el plano no se modificó.";
            else {
              result.textContent = `Guardado: ${r.filename}${r.mode === "download" ? " · revisa Descargas" : ""}`;
              win.setTimeout(closeDialog, 550);
            }
          } catch (err) {
            result.textContent = `No se guardó el archivo: ${err.message}`;
          } finally {
            save.disabled = false;
            save.textContent = "Guardar archivo";
          }
        };
        save.addEventListener("click", run);
        name.addEventListener("keydown", (event) => {
          if (event.key === "Enter") run();
        });
        body.append(
          el("label", { className: "cad-field" }, ["Nombre del archivo", name]),
          el("label", { className: "cad-field" }, ["Tipo de archivo", type]),
          el("p", { className: "cad-dialog-hint", text: SAVE_HINT }),
          result,
          el("div", { className: "cad-dialog-buttons" }, [cancel, save]),
        );
      },
    });
    return close;
  }

  async function saveCurrent() {
    try {
      const r = await saver.saveCurrent();
      if (r.requiresSaveAs) openSaveDialog("dwg");
    } catch (err) {
      core.alert(`No se pudo guardar: ${err.message}`);
    }
  }

  function exportDxf() {
    const text = buildDxf();
    if (text !== null) download("ulmacad.dxf", text, "application/dxf");
  }

  function exportSvg() {
    download("ulmacad.svg", writeSvg(core.doc, { layerColors: core.layers.colors }), "image/svg+xml");
  }

  function backupCopy() {
    // the backup copy is the project file without its units
    const copy = JSON.parse(projectFileText(core.doc, core.doc.geolocation));
    delete copy.units;
    download("ulmacad.json", JSON.stringify(copy, null, 2), "application/json");
  }

  // ---- demonstration drawing ------------------------------------------------------------------
  async function openDemo() {
    try {
      if (
        core.doc.objects.length &&
        !core.confirm("¿Abrir la vivienda de demostración? Primero se protegerá el dibujo actual.")
      ) {
        return false;
      }
      const demo = win.ulmaCadDemo ? JSON.parse(JSON.stringify(win.ulmaCadDemo)) : null;
      if (!demo || !Array.isArray(demo.shapes) || !demo.shapes.length) throw new Error("La demostración está vacía.");
      await core.importDrawing(
        {
          entities: demo.shapes,
          units: "m",
          layouts: [createDefaultLayout()],
          viewports: [],
          activeLayout: MODEL_SPACE,
          geolocation: null,
        },
        "Vivienda demo",
      );
      core.emit("importreportclear");
      core.zoomExtents();
      core.setStatus(`Vivienda de demostración · ${demo.shapes.length} entidades editables`);
      return true;
    } catch (err) {
      core.alert(`No se pudo abrir la demostración: ${err.message}`);
      return false;
    }
  }

  // ---- progress history ----------------------------------------------------------------------
  async function openHistory() {
    const dates = await core.getProgressDates();
    const when = (t) => (t ? new Date(t).toLocaleString("es-EC") : "no disponible");
    openModal({
      title: "HISTORIAL DE PROGRESO",
      id: "cad-history-dialog",
      focusCanvas,
      build(body, close) {
        const status = el("p", { className: "cad-dialog-status", role: "status" });
        const restore = (slot) => async () => {
          if (
            !core.confirm(
              "Se protegerá primero el dibujo abierto y después se restaurará el progreso seleccionado. ¿Continuar?",
            )
          )
            return;
          try {
            const r = await core.restoreProgress(slot);
            core.setStatus(`Recuperados ${r.count} objetos CAD. El dibujo actual quedó respaldado.`);
            close();
          } catch (err) {
            status.textContent = err.message;
          }
        };
        const older = el("button", { type: "button", text: "Recuperar anterior" });
        const latest = el("button", { type: "button", text: "Recuperar última" });
        older.disabled = !dates.previous;
        latest.disabled = !dates.latest;
        older.addEventListener("click", restore(RECOVERY_KEYS.older));
        latest.addEventListener("click", restore(RECOVERY_KEYS.latest));
        body.append(
          el("p", {
            text: "UlmaCAD protege los cambios en el dispositivo. Los puntos automáticos no reemplazan las copias DWG, DXF o el respaldo editable.",
          }),
          el("p", { text: `Última: ${when(dates.latest)}` }),
          el("p", { text: `Anterior: ${when(dates.previous)}` }),
          status,
          el("div", { className: "cad-dialog-buttons" }, [older, latest]),
        );
      },
    });
  }

  // ---- ribbon and keys -----------------------------------------------------------------------
  const project = ribbon.group("archivo", "PROYECTO");
  const add = (group, label, id, onClick, title) => ribbon.button(group, { label, id, title, onClick });
  add(project, "Abrir", "cad-open", chooseFile, "Abrir JSON, DXF o DWG");
  add(project, "Guardar", "cad-save", saveCurrent);
  add(project, "Guardar como…", "cad-save-as", () => openSaveDialog("dwg"));
  add(project, "Guardar como DXF", "cad-save-dxf", () => openSaveDialog("dxf"));
  add(project, "⏱ Historial de progreso", "cad-history", openHistory);
  add(project, "Vivienda demo", "cad-demo", openDemo);
  add(project, "Copia de respaldo", "cad-backup", backupCopy);
  const exportGroup = ribbon.group("archivo", "EXPORTAR");
  add(exportGroup, "Exportar SVG", "cad-export-svg", exportSvg);
  add(exportGroup, "Exportar DXF", "cad-export-dxf", exportDxf);
  add(
    exportGroup,
    "Guardar como DWG",
    "cad-save-dwg",
    () => openSaveDialog("dwg"),
    "Convertir y guardar un DWG binario AutoCAD 2018 validado",
  );
  installLayoutUi(core, ribbon, { win, setTool });
  core.keys.bind("Ctrl+O", chooseFile);
  core.keys.bind("Ctrl+S", saveCurrent);
  core.keys.bind("Ctrl+Shift+S", () => openSaveDialog("dwg"));
  core.keys.bind("Ctrl+Shift+E", () => openSaveDialog("dxf"));
  core.on("importreportclear", () => {
    lastReport = "";
    lastConverted = null;
    if (reportSlot) reportSlot.replaceChildren();
    importCache(win, "readwrite", (store) => store.delete(IMPORT_CACHE.key)).catch(() => {});
  });
  importCache(win, "readonly", (store) => store.get(IMPORT_CACHE.key))
    .then((record) => {
      if (record && typeof record.report === "string" && !lastReport) {
        lastReport = record.report;
        if (typeof record.dxf === "string" && typeof record.filename === "string") {
          lastConverted = { dxf: record.dxf, filename: record.filename };
        }
        showReportButtons();
      }
    })
    .catch((err) => (env.log || console.warn)(`Informe de importación no leído: ${err.message}`));

  return {
    saveAs: (format, name, reuse) => saver.saveAs(format, name, reuse),
    saveCurrent: () => saver.saveCurrent(),
    filename: () => saver.filename(),
    openFile,
    openDemo,
    buildDxf,
    report: () => lastReport,
    messages: FILE_MESSAGES,
  };
}
