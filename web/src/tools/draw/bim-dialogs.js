// The BIM dialogs of walls and levels: "Capas y espesores" (assembly), the link of a wall to two
// levels, the levels editor, and the door and window schedule with its CSV.
import {
  ASSEMBLY_PRESET_KINDS,
  LAYER_FINISHES,
  applyAssembly,
  assemblyPreset,
  assemblyPresetLabel,
  layersFromRows,
  openingSchedule,
  openingScheduleCsv,
  openingScheduleFileName,
  presetKind,
} from "../../geometry/index.js";
import {
  currentLevels,
  deriveLevelLink,
  formatLevelsText,
  formatMeasureField,
  parseMeasure,
  applyLevels,
  parseLevelsText,
} from "../../model/index.js";
import { h } from "../../shell/dom.js";
import { fieldRow, selectInput, textInput } from "../../shell/panels/fields.js";
import { isLockedIn, locate } from "../../shell/doc-edits.js";
import { openOpeningDialog } from "./opening-dialog.js";

const ROWS = 6;
const FINISH_OPTIONS = Object.entries(LAYER_FINISHES).map(([key, f]) => [key, f.name]);

function selected(editor) {
  return editor.state.selection.map((id) => editor.model.get(id)).filter(Boolean);
}

/** "Capas y espesores" of one selected wall or slab. */
function assemblyDialog(editor) {
  const { model, dialog } = editor;
  const list = selected(editor);
  const object = list.length === 1 ? list[0] : null;
  if (!object || (object.type !== "wall" && object.type !== "slab")) {
    throw new Error("Selecciona un muro, piso, contrapiso o losa.");
  }
  const unit = model.doc.units;
  const kind = object.type === "wall" ? "wall" : "slab";
  const current = Array.isArray(object.params.layers) && object.params.layers.length ? object.params.layers : null;
  const presets = ASSEMBLY_PRESET_KINDS[kind];
  const start = current ?? assemblyPreset(presetKind(object));
  const preset = selectInput(
    "assembly-preset",
    [["current", "Composición actual"], ...presets.map((p) => [p, assemblyPresetLabel(p)])],
    "current",
  );
  const rows = [];
  for (let i = 0; i < ROWS; i++) {
    const on = h("input", { type: "checkbox", id: "layer-on-" + i });
    const name = textInput("layer-name-" + i, "", { maxLength: 80 });
    const thickness = textInput("layer-thickness-" + i, "");
    const finish = selectInput("layer-finish-" + i, FINISH_OPTIONS, "plaster");
    rows.push({ on, name, thickness, finish });
  }
  const total = h("p", { id: "assembly-total", className: "note" });
  const level = textInput("assembly-level", object.bim?.level || "Planta baja", { maxLength: 80 });

  function fill(layers) {
    rows.forEach((row, i) => {
      const layer = layers[i];
      row.on.checked = Boolean(layer);
      row.name.value = layer ? layer.name : "Capa " + (i + 1);
      row.thickness.value = formatMeasureField(layer ? layer.thickness : 0.02, unit);
      row.finish.value = layer?.finish && LAYER_FINISHES[layer.finish] ? layer.finish : "plaster";
    });
    update();
  }

  function readRows() {
    return rows.map((row) => ({
      on: row.on.checked,
      name: row.name.value,
      thickness: row.on.checked ? parseMeasure(row.thickness.value, unit) : 0,
      finish: row.finish.value,
    }));
  }

  function update() {
    try {
      const sum = readRows().reduce((s, r) => s + (r.on ? r.thickness : 0), 0);
      total.textContent = "Espesor total: " + formatMeasureField(sum, unit);
    } catch {
      total.textContent = "Espesor total: Revisa los espesores";
    }
  }

  dialog.open({
    title: "Capas y espesores",
    body: [
      fieldRow("Composición", preset),
      h(
        "p",
        { className: "note" },
        kind === "wall"
          ? "Orden: exterior → interior del muro (lado −Y → +Y local). Las puertas y ventanas atraviesan todas las capas."
          : "Orden: acabado superior → soporte inferior. La base del elemento conserva su elevación.",
      ),
      ...rows.map((row, i) =>
        h(
          "div",
          { className: "field assembly-row" },
          h("label", { htmlFor: "layer-on-" + i }, row.on, " Capa " + (i + 1)),
          h("div", { className: "triple" }, row.name, row.thickness, row.finish),
        ),
      ),
      total,
      fieldRow("Nivel de referencia", level),
    ],
    accept: () => {
      const layers = layersFromRows(readRows());
      const id = object.id;
      editor.mutate("Editar composición", (doc) => {
        const found = locate(doc.objects, id);
        if (!found) throw new Error("El objeto ya no existe.");
        if (isLockedIn(doc, found.object)) throw new Error("El objeto o su capa están bloqueados.");
        applyAssembly(found.object, layers, level.value);
      });
      editor.toast("Capas y espesores aplicados. El corte muestra cada material.");
    },
  });
  fill(start);
  preset.addEventListener("change", () => fill(preset.value === "current" ? start : assemblyPreset(preset.value)));
  for (const row of rows) {
    for (const input of [row.on, row.name, row.thickness, row.finish]) {
      input.addEventListener("input", update);
      input.addEventListener("change", update);
    }
  }
}

/** "Muro · vínculo entre niveles" of exactly one selected wall. */
function wallLinkDialog(editor) {
  const { model, dialog } = editor;
  const list = selected(editor);
  if (list.length !== 1 || list[0].type !== "wall") throw new Error("Selecciona un solo muro.");
  const wall = list[0];
  const levels = currentLevels(model.doc);
  const link = wall.bim?.link31;
  const names = levels.map((l) => [l.name, `${l.name} (${formatMeasureField(l.z, model.doc.units)})`]);
  const baseDefault = link?.base ?? (levels.some((l) => l.name === wall.bim?.level) ? wall.bim.level : levels[0].name);
  const topDefault = link?.top ?? levels[1]?.name ?? levels[0].name;
  const base = selectInput("link-base", names, baseDefault);
  const top = selectInput("link-top", names, topDefault);
  const unlink = h("input", { type: "checkbox", id: "link-remove" });
  dialog.open({
    title: "Muro · vínculo entre niveles",
    body: [
      h("p", { className: "note" }, "La base y la coronación del muro siguen a sus niveles cuando cambian las cotas."),
      fieldRow("Nivel base", base),
      fieldRow("Nivel superior", top),
      link ? h("label", { className: "choice" }, unlink, " Desvincular muro") : null,
    ],
    accept: () => {
      const id = wall.id;
      if (link && unlink.checked) {
        editor.mutate("Desvincular muro", (doc) => {
          const found = locate(doc.objects, id);
          if (!found || isLockedIn(doc, found.object)) throw new Error("El objeto o su capa están bloqueados.");
          delete found.object.bim.link31;
        });
        editor.toast("Muro desvinculado de los niveles.");
        return;
      }
      editor.mutate("Vincular muro a niveles", (doc) => {
        const found = locate(doc.objects, id);
        if (!found) throw new Error("El objeto ya no existe.");
        if (isLockedIn(doc, found.object)) throw new Error("El objeto o su capa están bloqueados.");
        const list = currentLevels(doc);
        const record = deriveLevelLink(found.object, list, base.value, top.value);
        doc.settings.levels23 = list.map((l) => ({ ...l }));
        found.object.bim = { ...(found.object.bim || {}), level: base.value, link31: record };
      });
      editor.toast("Muro vinculado a los niveles.");
    },
  });
}

/** "Niveles / plantas": the level list as "nombre;cota" lines, the active level and the options. */
function levelsDialog(editor) {
  const { model, dialog, state } = editor;
  const levels = currentLevels(model.doc);
  const text = h("textarea", { id: "levels-text", rows: 6, value: formatLevelsText(levels) });
  text.value = formatLevelsText(levels);
  const active = textInput("levels-active", model.doc.settings.activeLevel23 || levels[0].name, { maxLength: 80 });
  const move = h("input", { type: "checkbox", id: "levels-move" });
  const assign = h("input", { type: "checkbox", id: "levels-assign" });
  const status = h("p", { className: "note", id: "levels-check" });
  const check = () => {
    try {
      const list = parseLevelsText(text.value);
      status.textContent = list.length + " niveles · " + list.map((l) => `${l.name} ${l.z} m`).join(" · ");
      dialog.setStatus("");
    } catch (err) {
      dialog.setStatus(err.message);
    }
  };
  text.addEventListener("input", check);
  dialog.open({
    title: "Niveles / plantas",
    body: [
      h("p", { className: "note" }, "Un nivel por línea: nombre;cota en metros (la coma sirve de punto decimal)."),
      text,
      status,
      fieldRow("Nivel activo", active),
      h("label", { className: "choice" }, move, " Al cambiar cotas, desplazar los elementos asignados a cada nivel"),
      h("label", { className: "choice" }, assign, " Asignar la selección al nivel activo"),
    ],
    accept: () => {
      let result;
      const request = {
        levels: text.value,
        active: active.value,
        moveAssigned: move.checked,
        assignIds: assign.checked ? state.selection.slice() : [],
      };
      editor.mutate("Definir niveles", (doc) => {
        result = applyLevels(doc, request);
      });
      editor.toast(result.message);
      editor.events.emit("levels");
    },
  });
  check();
}

/** "BIM · Cuadro de puertas y ventanas". */
function scheduleDialog(editor) {
  const rows = openingSchedule(editor.model.doc);
  const f = (v) => v.toFixed(2);
  editor.dialog.open({
    title: "BIM · Cuadro de puertas y ventanas",
    body: rows.length
      ? h(
          "table",
          { className: "schedule-table" },
          h(
            "tr",
            {},
            ["Tipo", "Nivel", "Muro", "Código", "Ancho", "Alto", "Antepecho"].map((t) => h("th", {}, t)),
          ),
          rows.map((r) =>
            h(
              "tr",
              {},
              [r.kind, r.level, r.wall, r.code, f(r.width), f(r.height), f(r.sill)].map((t) => h("td", {}, t)),
            ),
          ),
        )
      : h("p", {}, "No hay puertas ni ventanas en muros visibles."),
    buttons: [
      { label: "Cerrar", action: "dialog-close" },
      { label: "Exportar CSV", action: "schedule-csv31" },
    ],
  });
}

function scheduleCsv(editor) {
  const doc = editor.model.doc;
  const text = openingScheduleCsv(openingSchedule(doc));
  editor.download(openingScheduleFileName(doc.name), "text/csv;charset=utf-8", text);
}

const runOnce = (editor, fn) => () => {
  queueMicrotask(() => editor.toolbox.select("select"));
  editor.guard(() => fn(editor));
};

export function installBimDialogs(editor) {
  const { commands, toolbox, state, model } = editor;
  commands.register({
    opening: () => {
      const ids = state.selection.filter((id) => model.get(id)?.type === "wall");
      if (ids.length !== 1) throw new Error("Selecciona un muro.");
      openOpeningDialog(editor, ids[0]);
    },
    assembly: () => assemblyDialog(editor),
    "assembly-preset": () => {
      const select = document.getElementById("assembly-preset");
      if (!select) throw new Error("Abre «Capas y espesores» para elegir una composición.");
      select.dispatchEvent(new Event("change"));
    },
    "wall-link31": () => wallLinkDialog(editor),
    "schedule-csv31": () => scheduleCsv(editor),
  });
  toolbox.register({
    id: "levels23",
    label: "Niveles / plantas",
    icon: "☰",
    hint: "Define los niveles del proyecto.",
    activate: runOnce(editor, levelsDialog),
  });
  toolbox.register({
    id: "schedule31",
    label: "Cuadro de puertas y ventanas",
    icon: "▦",
    hint: "Muestra las puertas y ventanas del proyecto.",
    activate: runOnce(editor, scheduleDialog),
  });
}
