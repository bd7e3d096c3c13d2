// Paper sheets on the page: switching between model space and a sheet (the sheet is painted over
// the stage), the page-settings dialog, and printing the active sheet at its paper size through
// the browser's print dialog. The sheet rules are in core/layouts.js, the painter in
// render/paper-paint.js.
import {
  MODEL_SPACE,
  PAPER_FORMATS,
  PLOT_SCALES,
  applyPageSettings,
  firstPaperLayout,
  formatOf,
  formatSize,
  mmPerUnit,
  sheetSize,
} from "../core/layouts.js";
import {
  VIEWPORT_MESSAGES,
  applyCustomViewports,
  resetViewports,
  splitViewport,
  viewportFromFields,
  viewportScale,
} from "../core/layouts.js";
import { paintSheet, sheetContents } from "../render/paper-paint.js";
import { el } from "../ui/ribbon.js";
import { openModal } from "./modal.js";

export const PRINT_SHEET_ID = "cad-print-sheet";
const PAPER_OVERLAY_ORDER = 1000; // above every other overlay: the sheet covers model space
const PRINT_PX_PER_MM = 150 / 25.4; // 150 dots per inch
const PRINT_MAX_PX = 8000;
const SCALE_LABELS = { fit: "Ajustar a la hoja" };
const FIT_LABELS = [
  ["imported", "Conservar VIEWPORT importados"],
  ["all", "Encuadrar todo el modelo"],
  ["manual", "Usar vista seleccionada desde Modelo"],
  ["custom", "Usar ventanas configuradas (MVIEW)"],
];
const STYLE_LABELS = [
  ["color", "Color"],
  ["grayscale", "Escala de grises"],
  ["monochrome", "Monocromático (negro)"],
];

// the model view last left for a sheet: centre and view height in drawing units
const modelCameras = new WeakMap();

const activeSheet = (core) => core.doc.layouts.find((l) => l.name === core.doc.activeLayout) || null;

/** `switchCadLayout(name)`: model space or an existing sheet; false for anything else. */
export function switchCadLayout(core, name, setTool = () => {}) {
  const d = core.doc;
  if (name !== MODEL_SPACE && !d.layouts.some((l) => l.name === name)) return false;
  if (d.activeLayout === MODEL_SPACE && name !== MODEL_SPACE) {
    const v = core.view;
    modelCameras.set(core, {
      center: { x: -v.offset.x / v.zoom, y: v.offset.y / v.zoom },
      viewHeight: v.height / v.zoom,
    });
  }
  d.activeLayout = name;
  core.clearSelection();
  setTool("select");
  core.saveLayoutState();
  core.emit("layoutchange", name);
  core.setStatus(
    name === MODEL_SPACE
      ? "Modelo · geometría a escala real"
      : `Presentación ${name} · hoja de impresión; para editar la geometría regresa a Modelo`,
  );
  core.requestRedraw();
  return true;
}

/** `LAYOUT`, `LAYOUTNEW`, "▤ Presentación": the first sheet, made when none exists. */
export function showFirstSheet(core, setTool) {
  const name = firstPaperLayout(core.doc);
  return switchCadLayout(core, name, setTool);
}

/**
 * Paints the active sheet over the stage while a sheet is active. The sheet is painted once per
 * change of drawing, sheet, size or layer state into a canvas of its own and copied onto the
 * overlay, which is painted again at every pointer move.
 */
export function installPaperView(core, doc = document) {
  const notice = el("div", { className: "cad-paper-notice", id: "cad-paper-notice", role: "status", hidden: "" });
  const stage = doc.getElementById("cad-stage");
  if (stage) stage.append(notice);
  let cache = { key: "", canvas: null };
  core.addOverlay((ctx, frame) => {
    const layout = activeSheet(core);
    if (!layout) {
      notice.hidden = true;
      cache = { key: "", canvas: null };
      return;
    }
    const { width, height } = frame.view;
    const dpr = ctx.getTransform().a || 1;
    const key = JSON.stringify([
      core.revision,
      core.doc.objects.length,
      core.doc.units,
      layout,
      core.doc.layoutViewportRecords,
      width,
      height,
      dpr,
      [...core.layers.hiddenLayers],
      core.layers.colors,
    ]);
    if (key !== cache.key) {
      const canvas = cache.canvas || doc.createElement("canvas");
      canvas.width = Math.max(1, Math.round(width * dpr));
      canvas.height = Math.max(1, Math.round(height * dpr));
      const sctx = canvas.getContext("2d");
      sctx.setTransform(dpr, 0, 0, dpr, 0, 0);
      const r = paintSheet(sctx, core.doc, layout, width, height, {
        layerColors: core.layers.colors,
        hiddenLayers: core.layers.hiddenLayers,
      });
      notice.textContent = r.notice;
      notice.hidden = !r.notice;
      cache = { key, canvas };
    }
    ctx.drawImage(cache.canvas, 0, 0, width, height);
  }, PAPER_OVERLAY_ORDER);
}

/** Page settings dialog of the active sheet (the first sheet from model space). */
export function openPageSetup(core, setTool) {
  if (core.doc.activeLayout === MODEL_SPACE) showFirstSheet(core, setTool);
  const layout = activeSheet(core);
  openModal({
    title: "Configuración de página · CAD y Civil 3D",
    id: "cad-page-dialog",
    build(body, close) {
      const { pw, ph } = sheetSize(layout);
      const select = (id, options, value) => {
        const s = el("select", { id });
        for (const [v, label] of options) s.append(el("option", { value: v, text: label }));
        s.value = value;
        return s;
      };
      const number = (id, value) => {
        const i = el("input", { id, type: "number", step: "any" });
        i.value = String(value);
        return i;
      };
      const text = (id, value, max) => {
        const i = el("input", { id, type: "text", maxlength: String(max) });
        i.value = value || "";
        return i;
      };
      const format = select(
        "cad-page-format",
        [...PAPER_FORMATS.map(([n]) => [n, n]), ["Personalizado", "Personalizado"]],
        formatOf(pw, ph),
      );
      const orientation = select("cad-page-orientation", [["Horizontal", "Horizontal"], ["Vertical", "Vertical"]], pw >= ph ? "Horizontal" : "Vertical"); // prettier-ignore
      const width = number("cad-page-width", pw);
      const height = number("cad-page-height", ph);
      const margin = number("cad-page-margin", Number.isFinite(layout.margin) ? layout.margin : 10);
      const fit = select("cad-page-fit", FIT_LABELS, layout.viewportFit || "all");
      const scale = select("cad-page-scale", PLOT_SCALES.map((v) => [v, SCALE_LABELS[v] || `1:${v}`]), String(layout.plotScale || "fit")); // prettier-ignore
      const style = select("cad-page-style", STYLE_LABELS, layout.plotStyle || "color");
      const template = el("input", { id: "cad-page-template", type: "checkbox" });
      template.checked = layout.sheetTemplate !== false;
      const project = text("cad-page-project", layout.projectName, 60);
      const title = text("cad-page-title", layout.sheetTitle, 60);
      const num = text("cad-page-number", layout.sheetNumber, 15);
      const rev = text("cad-page-revision", layout.revision, 12);
      const hideText = el("input", { id: "cad-page-hide-text", type: "checkbox" });
      // the box shows the annotations; the sheet stores whether they are hidden
      hideText.checked = !layout.hideModelText;
      const status = el("p", { className: "cad-dialog-status", id: "cad-page-status", role: "status" });
      const fill = () => {
        const size = formatSize(format.value, orientation.value);
        if (size) {
          width.value = String(size.width);
          height.value = String(size.height);
        }
      };
      format.addEventListener("change", fill);
      orientation.addEventListener("change", fill);
      const capture = el("button", { type: "button", text: "Usar el último encuadre visible de Modelo" });
      let manualView = null;
      capture.addEventListener("click", () => {
        const cam = modelCameras.get(core) || null;
        if (!cam)
          status.textContent = "Regresa a Modelo, encuadra la planta con zoom y vuelve a abrir esta configuración.";
        else {
          manualView = { center: { ...cam.center }, viewHeight: cam.viewHeight };
          fit.value = "manual";
        }
      });
      const apply = el("button", { type: "button", id: "cad-page-apply", text: "Aplicar" });
      const cancel = el("button", { type: "button", text: "Cancelar" });
      cancel.addEventListener("click", close);
      apply.addEventListener("click", () => {
        try {
          const next = applyPageSettings(layout, {
            paperWidth: width.value,
            paperHeight: height.value,
            margin: margin.value,
            viewportFit: fit.value,
            plotScale: scale.value,
            plotStyle: style.value,
            sheetTemplate: template.checked,
            projectName: project.value,
            sheetTitle: title.value,
            sheetNumber: num.value,
            revision: rev.value,
            hideModelText: !hideText.checked,
            manualView,
          });
          replaceSheet(core, layout, next);
          core.setStatus(`Hoja ${next.name} · ${next.paperWidth} × ${next.paperHeight} mm`);
          close();
        } catch (err) {
          status.textContent = err.message;
        }
      });
      const row = (label, control) => el("label", { className: "cad-field" }, [label, control]);
      body.append(
        row("Formato", format),
        row("Orientación", orientation),
        row("Ancho (mm)", width),
        row("Alto (mm)", height),
        row("Margen guía (mm)", margin),
        row("Ventana de dibujo", fit),
        row("Escala", scale),
        row("Estilo de trazado", style),
        row("Cuadro de rótulo", template),
        row("Proyecto", project),
        row("Título", title),
        row("Número", num),
        row("Revisión", rev),
        row("Mostrar anotaciones de Modelo dentro de la ventana", hideText),
        capture,
        status,
        el("div", { className: "cad-dialog-buttons" }, [cancel, apply]),
      );
    },
  });
}

/** MVIEW: the viewport manager of the active sheet (the first sheet from model space). */
export function openViewportManager(core, setTool) {
  if (core.doc.activeLayout === MODEL_SPACE) showFirstSheet(core, setTool);
  const layout = activeSheet(core);
  const units = core.doc.units;
  const shown = sheetContents(core.doc, layout, { hiddenLayers: core.layers.hiddenLayers }).viewports;
  let list = (shown.length ? shown : [{ id: 2, status: 1, center: { x: 210, y: 148 }, width: 380, height: 250, viewCenter: { x: 0, y: 0 }, viewHeight: 10 }]).map((v) => ({ ...v, center: { ...v.center }, viewCenter: { ...v.viewCenter } })); // prettier-ignore
  let current = 0;
  openModal({
    title: "Ventanas gráficas · CAD y Civil 3D",
    id: "cad-viewport-dialog",
    build(body, close) {
      const picker = el("select", { id: "cad-vp-list" });
      const field = (id) => el("input", { id, type: "number", step: "any" });
      const f = {
        scale: field("cad-vp-scale"),
        centerX: field("cad-vp-center-x"),
        centerY: field("cad-vp-center-y"),
        paperX: field("cad-vp-paper-x"),
        paperY: field("cad-vp-paper-y"),
        width: field("cad-vp-width"),
        height: field("cad-vp-height"),
      };
      const status = el("p", { className: "cad-dialog-status", id: "cad-vp-status", role: "status" });
      const split = el("button", { type: "button", id: "cad-vp-split", text: "Dividir en dos ventanas" });
      const show = () => {
        picker.replaceChildren(...list.map((_, i) => el("option", { value: String(i), text: `Ventana ${i + 1}` })));
        picker.value = String(current);
        const v = list[current];
        f.scale.value = String(viewportScale(v, units));
        f.centerX.value = String(v.viewCenter.x);
        f.centerY.value = String(v.viewCenter.y);
        f.paperX.value = String(v.center.x);
        f.paperY.value = String(v.center.y);
        f.width.value = String(v.width);
        f.height.value = String(v.height);
        split.hidden = list.length !== 1;
      };
      // the fields of the shown viewport are taken before another is shown or the list is stored
      const take = () => {
        const values = Object.fromEntries(Object.entries(f).map(([k, input]) => [k, input.value]));
        list[current] = viewportFromFields(list[current], values, units);
      };
      const guarded = (fn) => () => {
        try {
          fn();
        } catch (err) {
          status.textContent = err.message;
        }
      };
      picker.addEventListener(
        "change",
        guarded(() => {
          take();
          current = Number(picker.value);
          show();
        }),
      );
      split.addEventListener(
        "click",
        guarded(() => {
          take();
          list = splitViewport(list[0]);
          current = 0;
          show();
        }),
      );
      const capture = el("button", { type: "button", text: "Capturar última vista de Modelo" });
      capture.addEventListener("click", () => {
        const cam = modelCameras.get(core);
        if (!cam) {
          status.textContent = "Vuelve a Modelo, encuadra la zona y luego regresa a la presentación.";
          return;
        }
        f.centerX.value = String(cam.center.x);
        f.centerY.value = String(cam.center.y);
        f.scale.value = String(
          Math.max(1, Math.round(((cam.viewHeight * mmPerUnit(units)) / Number(f.height.value)) * 1000) / 1000),
        );
        status.textContent = "Vista de Modelo capturada; pulsa Aplicar.";
      });
      const reset = el("button", { type: "button", id: "cad-vp-reset", text: "Restablecer ventanas originales" });
      reset.addEventListener("click", () => {
        replaceSheet(core, layout, resetViewports(layout));
        core.setStatus(VIEWPORT_MESSAGES.reset);
        close();
      });
      const apply = el("button", { type: "button", id: "cad-vp-apply", text: "Aplicar ventanas" });
      apply.addEventListener(
        "click",
        guarded(() => {
          take();
          const next = applyCustomViewports(layout, list);
          replaceSheet(core, layout, next);
          core.setStatus(`Presentación ${next.name} · ${list.length} ventana(s) a escala`);
          close();
        }),
      );
      const cancel = el("button", { type: "button", text: "Cancelar" });
      cancel.addEventListener("click", close);
      const row = (label, control) => el("label", { className: "cad-field" }, [label, control]);
      body.append(
        row("Ventana", picker),
        row("Escala 1 : ", f.scale),
        row("Centro del Modelo X", f.centerX),
        row("Centro del Modelo Y", f.centerY),
        row("Posición en la hoja X (mm)", f.paperX),
        row("Posición en la hoja Y (mm)", f.paperY),
        row("Ancho (mm)", f.width),
        row("Alto (mm)", f.height),
        el("div", { className: "cad-dialog-buttons" }, [capture, split, reset]),
        status,
        el("div", { className: "cad-dialog-buttons" }, [cancel, apply]),
      );
      show();
    },
  });
}

/** Puts an edited sheet in place of the former record and shows it. */
function replaceSheet(core, former, next) {
  const i = core.doc.layouts.indexOf(former);
  if (i >= 0) core.doc.layouts[i] = next;
  core.saveLayoutState();
  core.requestRedraw();
}

/**
 * Prints the active sheet (the first one from model space): paints it at its paper size, sets the
 * print page to the sheet's size without margins and opens the browser's print dialog.
 * Resolves once the page is ready to print.
 */
export async function printSheet(core, win = window, setTool = () => {}) {
  if (core.doc.activeLayout === MODEL_SPACE) showFirstSheet(core, setTool);
  const layout = activeSheet(core);
  const doc = win.document;
  const { pw, ph } = sheetSize(layout);
  const k = Math.min(PRINT_PX_PER_MM, PRINT_MAX_PX / Math.max(pw, ph));
  const canvas = doc.createElement("canvas");
  canvas.width = Math.round(pw * k);
  canvas.height = Math.round(ph * k);
  const ctx = canvas.getContext("2d");
  paintSheet(ctx, core.doc, layout, canvas.width, canvas.height, {
    printing: true,
    layerColors: core.layers.colors,
    hiddenLayers: core.layers.hiddenLayers,
  });
  doc.getElementById(PRINT_SHEET_ID)?.remove();
  doc.getElementById("cad-print-style")?.remove();
  const img = el("img", { alt: layout.name });
  const holder = el("div", { id: PRINT_SHEET_ID }, [img]);
  const style = el("style", { id: "cad-print-style" });
  style.textContent =
    `@page { size: ${pw}mm ${ph}mm; margin: 0; }\n` +
    `#${PRINT_SHEET_ID} { display: none; }\n` +
    `@media print { body > :not(#${PRINT_SHEET_ID}) { display: none !important; }\n` +
    `  html, body { margin: 0; background: #ffffff; }\n` +
    `  #${PRINT_SHEET_ID} { display: flex; align-items: center; justify-content: center; height: 100vh; }\n` +
    `  #${PRINT_SHEET_ID} img { height: 95vh; max-width: 100vw; object-fit: contain; } }`;
  doc.head.append(style);
  doc.body.append(holder);
  await new Promise((resolve, reject) => {
    img.onload = resolve;
    img.onerror = () => reject(new Error("No se pudo preparar la hoja para imprimir."));
    img.src = canvas.toDataURL("image/png");
  });
  holder.dataset.ready = "true";
  core.setStatus(`Imprimiendo ${layout.name} · ${pw} × ${ph} mm`);
  win.print();
  return layout;
}

/** The layout tabs of the status bar: "▦ Modelo" and one "▤ " + name per sheet, the active one marked. */
function installLayoutTabs(core, doc, setTool) {
  const bar = doc.querySelector(".cad-statusbar");
  if (!bar) return () => {};
  const tabs = el("span", { className: "cad-layout-tabs", id: "cad-layout-tabs", role: "tablist" });
  bar.prepend(tabs);
  const refresh = () => {
    const active = core.doc.activeLayout || MODEL_SPACE;
    const items = [[MODEL_SPACE, "▦ Modelo"], ...core.doc.layouts.map((l) => [l.name, `▤ ${l.name}`])];
    tabs.replaceChildren(
      ...items.map(([name, label]) => {
        const b = el("button", { type: "button", role: "tab", dataset: { layout: name }, text: label });
        b.setAttribute("aria-selected", String(name === active));
        b.addEventListener("click", () => switchCadLayout(core, name, setTool));
        return b;
      }),
    );
  };
  for (const event of ["layoutchange", "documentreplaced", "newdrawing"]) core.on(event, refresh);
  refresh();
  return refresh;
}

/** Ribbon buttons and keys of sheets and printing. */
export function installLayoutUi(core, ribbon, { win = window, setTool = () => {} } = {}) {
  installPaperView(core, win.document);
  const refreshTabs = installLayoutTabs(core, win.document, setTool);
  const print = () => printSheet(core, win, setTool).catch((err) => core.alert(`No se pudo imprimir: ${err.message}`));
  ribbon.button(ribbon.group("archivo", "IMPRESIÓN"), { label: "Imprimir / PDF", id: "cad-print", onClick: print });
  const sheets = ribbon.group("vista", "PRESENTACIÓN");
  ribbon.button(sheets, {
    label: "▦ Modelo",
    id: "cad-model-tab",
    onClick: () => switchCadLayout(core, MODEL_SPACE, setTool),
  });
  ribbon.button(sheets, {
    label: "▤ Presentación",
    id: "cad-layout-tab",
    onClick: () => showFirstSheet(core, setTool),
  });
  const page = ribbon.button(sheets, {
    label: "⚙ Página",
    id: "cad-page-setup",
    onClick: () => openPageSetup(core, setTool),
  });
  const viewports = ribbon.button(sheets, {
    label: "▣ Ventanas",
    id: "cad-viewports",
    onClick: () => openViewportManager(core, setTool),
  });
  const texts = ribbon.button(sheets, {
    label: "Textos: visibles",
    id: "cad-model-texts",
    onClick: () => {
      core.doc.hideModelAnnotations = !core.doc.hideModelAnnotations;
      core.saveLayoutState();
      core.setStatus(
        core.doc.hideModelAnnotations ? "Textos de Modelo ocultos (no borrados)" : "Textos de Modelo visibles",
      );
      refreshButtons();
      core.requestRedraw();
    },
  });
  // the page settings belong to a sheet, the text toggle to model space
  const refreshButtons = () => {
    const paper = core.doc.activeLayout !== MODEL_SPACE;
    page.hidden = !paper;
    viewports.hidden = !paper;
    texts.hidden = paper;
    texts.textContent = core.doc.hideModelAnnotations ? "Textos: ocultos" : "Textos: visibles";
    refreshTabs();
  };
  for (const event of ["layoutchange", "documentreplaced", "newdrawing"]) core.on(event, refreshButtons);
  refreshButtons();
  core.keys.bind("Ctrl+P", print);
}

/** Command rows: LAYOUT, LAYOUTNEW, MODEL, PAGESETUP, PLOT. */
export function registerLayoutCommands(table) {
  const setTool = (s) => (name) => s.setTool(name);
  table.register(["LAYOUT", "LAYOUTNEW"], (s) => showFirstSheet(s.core, setTool(s)));
  table.register(["MODEL", "MS"], (s) => switchCadLayout(s.core, MODEL_SPACE, setTool(s)));
  table.register(["PAGESETUP"], (s) => openPageSetup(s.core, setTool(s)));
  table.register(["MVIEW", "MV"], (s) => openViewportManager(s.core, setTool(s)));
  table.register(["PLOT", "PRINT"], (s) =>
    printSheet(s.core, window, setTool(s)).catch((err) => s.core.alert(`No se pudo imprimir: ${err.message}`)),
  );
}
