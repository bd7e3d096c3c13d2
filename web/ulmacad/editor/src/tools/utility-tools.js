// The utility commands: area, draw order, the rectangular array, centre marks and radius and
// diameter annotations, the centre line, the smart purge and match properties. Each works on the
// selection (visible, unlocked entities), is one transaction and reports in the status line; the
// dialogs (array, purge) open through the page and call the operations below.
import { defineTool } from "../commands/tool-registry.js";
import { drawOrderIndices } from "../core/draw-order.js";
import { entityLayer } from "../core/layer-state.js";
import {
  arrayCopies,
  areaReport,
  centerLine,
  circleAnnotation,
  matchProperties,
  purgeScan,
  reorder,
} from "../modify/utilities.js";
import { applyTextForm, checkTextForm } from "../modify/text-edit.js";
import { FONT_CATALOG } from "../render/fonts.js";
import { entityAt } from "./select-tool.js";

/** The selected entities that may be changed: visible and on unlocked layers. */
function usableSelection(s) {
  const core = s.core;
  return core.selectedItems().filter((i) => s.isVisible(core.doc.objects[i]) && core.isEditable(core.doc.objects[i]));
}

/** Status and alert: the refusals of the utility commands are shown both ways. */
function refuse(s, status, alert = status) {
  s.setStatus(status);
  s.core.alert(alert);
  return false;
}

export function runArea(s) {
  const core = s.core;
  const entities = usableSelection(s).map((i) => core.doc.objects[i]);
  try {
    const text = areaReport(entities, s.units());
    s.setStatus(text);
    core.alert(text);
    return true;
  } catch (err) {
    return refuse(s, err.message, "Selecciona un rectángulo, polígono, círculo o elipse para medir el área.");
  }
}

const ORDER_WORDS = { FRENTE: "front", FONDO: "back", ADELANTE: "forward", ATRAS: "backward", ATRÁS: "backward" };

export function runDrawOrder(s, mode) {
  const core = s.core;
  const chosen = new Set(core.selectedItems().filter((i) => core.inActiveSpace(core.doc.objects[i])));
  if (!chosen.size) return void s.setStatus("Orden de dibujo: selecciona primero los objetos");
  const order = drawOrderIndices(core.doc.objects, (i) => core.inActiveSpace(core.doc.objects[i]));
  const next = reorder(order, chosen, mode);
  if (!next) return void s.setStatus("Los objetos ya están en esa posición");
  core.transaction("Orden de dibujo", (list) => {
    next.forEach((i, rank) => {
      list[i] = { ...list[i], cadDrawOrder: rank };
    });
  });
  core.statusAfterSave("Orden de dibujo actualizado · Ctrl+Z para deshacer");
}

/** Creates the array of the selection; throws the dialog's messages. */
export function runArray(s, values) {
  const core = s.core;
  const items = usableSelection(s);
  if (!items.length) throw new Error("Selecciona primero uno o varios objetos para crear la matriz.");
  if (items.some((i) => core.layers.lockedLayers.has(entityLayer(core.doc.objects[i]))))
    throw new Error("Desbloquea las capas antes de crear la matriz.");
  const copies = arrayCopies(
    items.map((i) => core.doc.objects[i]),
    values,
    () => core.newGroupId(),
  );
  let first = 0;
  core.transaction("Matriz", (list) => {
    first = list.length;
    for (const c of copies) list.push(c);
  });
  if (s.state.tool !== "select") s.setTool("select");
  core.selectExactly(copies.map((_, k) => first + k));
  core.statusAfterSave(`Matriz creada · ${copies.length} objeto(s) nuevos`);
}

export function runCircleAnnotations(s, kind) {
  const core = s.core;
  const circles = usableSelection(s).filter((i) => {
    const e = core.doc.objects[i];
    return e.type === "circle" && e.a && e.b && Math.hypot(e.b.x - e.a.x, e.b.y - e.a.y) > 1e-9;
  });
  if (!circles.length)
    return refuse(s, "Selecciona uno o varios círculos", "Selecciona primero uno o varios círculos.");
  const layer = kind === "center" ? s.currentLayer() : "Cotas";
  if (core.layers.lockedLayers.has(layer)) return refuse(s, `La capa ${layer} está bloqueada`);
  const style = core.currentStyle(layer);
  const added = [];
  for (const i of circles)
    added.push(...circleAnnotation(core.doc.objects[i], kind, style, s.units(), core.newGroupId()));
  let first = 0;
  core.transaction(kind === "center" ? "Marcas de centro" : "Cotas no asociativas", (list) => {
    first = list.length;
    for (const e of added) list.push(e);
  });
  core.selectExactly(added.map((_, k) => first + k));
  core.statusAfterSave(`${kind === "center" ? "Marcas de centro" : "Cotas no asociativas"} creadas: ${circles.length}`);
  return true;
}

export function runCenterLine(s) {
  const core = s.core;
  const items = usableSelection(s);
  const lines = items.map((i) => core.doc.objects[i]).filter((e) => e.type === "line");
  if (items.length !== 2 || lines.length !== 2)
    throw new Error("Selecciona exactamente dos líneas paralelas para crear el eje.");
  const { a, b } = centerLine(lines[0], lines[1]);
  const layer = s.currentLayer();
  if (core.layers.lockedLayers.has(layer)) throw new Error("Desbloquea la capa actual antes de crear el eje.");
  const record = { type: "line", a, b, ...core.currentStyle(layer), linetype: "DASHED" };
  let index = 0;
  core.transaction("Eje", (list) => {
    list.push(record);
    index = list.length - 1;
  });
  core.selectExactly([index]);
  core.statusAfterSave("Eje creado entre líneas paralelas");
}

/** Indices of the selected texts the editor works on (visible, unlocked). */
export function selectedTexts(s) {
  return usableSelection(s).filter((i) => s.core.doc.objects[i].type === "text");
}

/** "Aplicar cambios" of the text editor: one step for every selected text; throws its messages. */
export function runTextEdit(s, form) {
  const core = s.core;
  const items = selectedTexts(s);
  if (!items.length) throw new Error("Selecciona un texto o haz doble clic sobre él");
  const single = items.length === 1;
  checkTextForm(form, single);
  const records = items.map((i) => applyTextForm(core.doc.objects[i], form, single));
  core.transaction("Editar texto", (list) => {
    items.forEach((i, k) => {
      list[i] = records[k];
    });
  });
  const font = (FONT_CATALOG.find((e) => e.id === form.font) || FONT_CATALOG[0]).label;
  const head = single ? "Texto actualizado" : `Formato aplicado a ${items.length} textos`;
  core.statusAfterSave(`${head} · ${font} · altura ${form.height} ${s.units()}`);
}

/** Entities the purge examines: visible, unlocked, model space. */
export function purgeFindings(s) {
  const core = s.core;
  return purgeScan(core.doc.objects, (e) => s.isVisible(e) && core.isEditable(e));
}

/** "Limpiar seleccionados": scans again and removes the ticked categories in one step. */
export function runPurge(s, { duplicates, zero }) {
  const core = s.core;
  const found = purgeFindings(s);
  const remove = new Set([...(duplicates ? found.duplicates : []), ...(zero ? found.zero : [])]);
  if (!remove.size) throw new Error("Selecciona una categoría que contenga elementos.");
  core.transaction("Limpieza", (list) => {
    const keep = list.filter((_, i) => !remove.has(i));
    list.length = 0;
    for (const e of keep) list.push(e);
  });
  core.clearSelection();
  core.statusAfterSave(`Limpieza: ${remove.size} objeto(s) eliminados · Ctrl+Z para deshacer`);
}

const KIND_NAMES = {
  line: "línea",
  poly: "polilínea",
  polygon: "polígono",
  rect: "rectángulo",
  circle: "círculo",
  arc: "arco",
  ellipse: "elipse",
  text: "texto",
  hatch: "hatch",
  point: "punto",
  leader: "directriz",
  dim: "cota",
  dimaligned: "cota alineada",
};

export const matchPropTool = defineTool({
  id: "matchprop",
  words: ["MA", "MATCHPROP", "IGUALAR"],
  takesPoints: false,
  worksOnLockedLayer: true,
  initialState: () => ({ source: null }),
  hasPending: (st) => st.source != null,
  pointerDown(s, st, ev) {
    if (s.paperSpace()) return true;
    const core = s.core;
    const hit = entityAt(s, ev);
    if (!st.source) {
      if (hit < 0) return (s.setStatus("MA: selecciona el objeto ORIGEN"), true);
      const e = core.doc.objects[hit];
      st.source = JSON.parse(JSON.stringify(e));
      st.sourceRecord = e;
      s.setStatus(
        `MA · origen: ${KIND_NAMES[e.type] || e.type} en ${entityLayer(e)} · toca los DESTINOS o Esc para terminar`,
      );
      return true;
    }
    if (hit < 0) return (s.setStatus("MA: selecciona un objeto de destino · Esc para terminar"), true);
    const dest = core.doc.objects[hit];
    if (dest === st.sourceRecord) return (s.setStatus("MA: selecciona objetos de destino distintos al origen"), true);
    if (!core.isEditable(dest)) return (s.setStatus("MA: destino en una capa bloqueada"), true);
    const record = matchProperties(st.source, dest);
    if (!record) return (s.setStatus("MA: el origen no tiene propiedades transferibles"), true);
    core.transaction("Igualar propiedades", (list) => {
      list[hit] = record;
    });
    if (record.layer) core.ensureLayer(record.layer);
    core.statusAfterSave("MA · 1 objeto(s) igualados · selecciona otro destino · Esc para terminar");
    return true;
  },
  prompt: (s, st) =>
    st.source ? "MA · DESTINO · Esc: finalizar" : "MA · ORIGEN · selecciona el objeto que presta su estilo",
});

/** The command rows of the utilities; dialogs open through the core's "dialog" event. */
export const utilityCommandsTool = defineTool({
  id: "utilities",
  takesPoints: false,
  commands: () => [
    [["AREA"], (s) => runArea(s)],
    [
      ["DRAWORDER"],
      (s, args) => {
        const mode = ORDER_WORDS[String(args[0] || "").toUpperCase()];
        if (!mode) throw new Error("DRAWORDER FRENTE | FONDO | ADELANTE | ATRAS");
        runDrawOrder(s, mode);
      },
      { parameters: 1 },
    ],
    [
      ["ARRAY", "ARRAYRECT"],
      (s) => {
        if (!usableSelection(s).length)
          return refuse(
            s,
            "Matriz: selecciona primero uno o varios objetos",
            "Selecciona primero uno o varios objetos para crear la matriz.",
          );
        s.core.emit("dialog", "array");
      },
    ],
    [["CENTERMARK"], (s) => runCircleAnnotations(s, "center")],
    [["DIMRADIUS"], (s) => runCircleAnnotations(s, "radius")],
    [["DIMDIAMETER"], (s) => runCircleAnnotations(s, "diameter")],
    [["CENTERLINE"], (s) => runCenterLine(s)],
    [["PURG", "PURGE", "PURGAR", "LIMPIAR"], (s) => s.core.emit("dialog", "purge")],
    [["ED", "TEXTEDIT", "DDEDIT", "EDITTEXT", "STYLE", "TEXTSTYLE"], (s) => openTextEditor(s)],
  ],
});

/** Opens the text editor on the selected texts, or says how to choose one. */
export function openTextEditor(s) {
  if (!selectedTexts(s).length) return void s.setStatus("Selecciona un texto o haz doble clic sobre él");
  s.core.emit("dialog", "text");
}

export const UTILITY_TOOLS = Object.freeze([matchPropTool, utilityCommandsTool]);
