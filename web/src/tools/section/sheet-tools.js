// The two sheet dialogs: `cut31` "Plantas y cortes BIM" (a plan cut at a level or a vertical
// section, hatched) and `sheet18` "Lámina / plano" (edges projected in plan or elevation). Both
// write an SVG, or a PNG made from it, named after the project.
import { currentLevels, parseMeasure } from "../../model/index.js";
import { projectFileName } from "../../model/storage/index.js";
import { planSheet } from "../../geometry/sections/plan-sheet.js";
import { sectionSheet, sectionSheetToast } from "../../geometry/sections/section-sheet.js";
import { h } from "../../shell/dom.js";
import { offerHostOperation } from "../../shell/host-bridge.js";
import { fieldRow, selectInput, textInput } from "../../shell/panels/fields.js";
import { hostSheet } from "../../geometry/sections/host-sheet.js";
import { documentHatch } from "./section-view.js";
import { sheetToPng } from "./sheet-png.js";

const PAPER_OPTIONS = [
  ["A3", "A3 horizontal (420 × 297 mm)"],
  ["A4", "A4 horizontal (297 × 210 mm)"],
];
const SCALE_OPTIONS = [
  ["0", "Ajustar a hoja"],
  ["50", "1:50"],
  ["100", "1:100"],
  ["200", "1:200"],
];
const FORMAT_OPTIONS = [
  ["svg", "SVG (vectorial)"],
  ["png", "PNG (imagen)"],
];

const value = (id) => document.getElementById(id).value;
const checked = (id) => document.getElementById(id).checked;

function checkbox(id, label, on) {
  return h(
    "label",
    { className: "note", style: "display:block" },
    h("input", { type: "checkbox", id, checked: on }),
    " " + label,
  );
}

export function installSheetTools(editor) {
  const { toolbox, dialog, model, viewport, events, state, toast } = editor;
  // Plan sheets take the meshes the viewer already holds for each object.
  const rootOf = (object) => viewport.models?.rootOf(object.id);

  async function deliver(svg, format, message) {
    const name = model.doc.name;
    if (format === "png") {
      const png = await sheetToPng(svg);
      editor.download(projectFileName(name, "png"), "image/png", png);
    } else {
      editor.download(projectFileName(name, "svg"), "image/svg+xml", svg);
    }
    if (message) toast(message);
  }

  function openCutDialog() {
    const doc = model.doc;
    const levels = currentLevels(doc);
    dialog.open({
      title: "BIM · Planta o corte del modelo",
      body: [
        fieldRow(
          "Tipo de dibujo",
          selectInput(
            "cut31-axis",
            [
              ["z", "Planta horizontal"],
              ["x", "Corte vertical perpendicular a X"],
              ["y", "Corte vertical perpendicular a Y"],
            ],
            "z",
          ),
        ),
        fieldRow(
          "Nivel (plantas)",
          selectInput(
            "cut31-level",
            levels.map((l, i) => [String(i), `${l.name} (${l.z} m)`]),
            "0",
          ),
        ),
        fieldRow("Altura del corte sobre el nivel", textInput("cut31-height", "1.2 m")),
        fieldRow("Posición X o Y (cortes verticales)", textInput("cut31-position", "0 m")),
        fieldRow("Hoja", selectInput("cut31-paper", PAPER_OPTIONS, "A3")),
        fieldRow("Escala", selectInput("cut31-scale", SCALE_OPTIONS, "0")),
        fieldRow("Título", textInput("cut31-title", doc.name, { maxLength: 300 })),
        fieldRow("Elaborado por", textInput("cut31-author", "", { maxLength: 80 })),
        fieldRow("Revisión", textInput("cut31-revision", "", { maxLength: 40 })),
        checkbox("cut31-dimensions", "Cotas generales", true),
        fieldRow("Formato", selectInput("cut31-format", FORMAT_OPTIONS, "svg")),
      ],
      accept: async () => {
        const axis = value("cut31-axis");
        let coordinate;
        if (axis === "z") {
          const level = levels[Number(value("cut31-level"))] || levels[0];
          coordinate = (level?.z ?? 0) + parseMeasure(value("cut31-height"), doc.units);
        } else {
          coordinate = parseMeasure(value("cut31-position"), doc.units);
        }
        const { svg, openChains } = sectionSheet(
          viewport.modelRoot,
          {
            axis,
            coordinate,
            title: value("cut31-title"),
            paper: value("cut31-paper"),
            scale: Number(value("cut31-scale")),
            project: doc.name,
            author: value("cut31-author"),
            revision: value("cut31-revision"),
            dimensions: checked("cut31-dimensions"),
          },
          { hatchOf: documentHatch(model), updateMatrices: false },
        );
        await deliver(svg, value("cut31-format"), sectionSheetToast(openChains));
      },
    });
  }

  function openPlanDialog() {
    const doc = model.doc;
    dialog.open({
      title: "Lámina de planta · con cotas",
      body: [
        fieldRow(
          "Proyección",
          selectInput(
            "sheet18-view",
            [
              ["plan", "Planta"],
              ["front", "Alzado frontal"],
              ["side", "Alzado lateral"],
            ],
            "plan",
          ),
        ),
        fieldRow("Título", textInput("sheet18-title", doc.name, { maxLength: 300 })),
        fieldRow("Hoja", selectInput("sheet18-paper", PAPER_OPTIONS, "A3")),
        fieldRow("Escala", selectInput("sheet18-scale", SCALE_OPTIONS, "0")),
        fieldRow("Color de línea", h("input", { type: "color", id: "sheet18-color", value: "#174b85" })),
        fieldRow("Grosor de línea (mm)", textInput("sheet18-width", "0.2")),
        fieldRow(
          "Tipo de línea",
          selectInput(
            "sheet18-style",
            [
              ["continuous", "Continua"],
              ["dashed", "Discontinua"],
              ["dotted", "Punteada"],
            ],
            "continuous",
          ),
        ),
        fieldRow(
          "Fondo",
          selectInput(
            "sheet18-background",
            [
              ["plain", "Liso"],
              ["grid", "Cuadrícula"],
              ["hatch", "Rayado"],
            ],
            "plain",
          ),
        ),
        fieldRow("Elaborado por", textInput("sheet18-author", "", { maxLength: 70 })),
        fieldRow("Revisión", textInput("sheet18-revision", "", { maxLength: 40 })),
        fieldRow("Formato", selectInput("sheet18-format", FORMAT_OPTIONS, "svg")),
      ],
      accept: async () => {
        const width = Number(value("sheet18-width").trim().replace(",", "."));
        const svg = planSheet(model.doc, model.doc.objects, {
          view: value("sheet18-view"),
          title: value("sheet18-title"),
          paper: value("sheet18-paper"),
          scale: Number(value("sheet18-scale")),
          lineColor: value("sheet18-color"),
          lineWidth: value("sheet18-width").trim() === "" ? NaN : width,
          lineStyle: value("sheet18-style"),
          background: value("sheet18-background"),
          author: value("sheet18-author"),
          revision: value("sheet18-revision"),
          rootOf,
        });
        await deliver(svg, value("sheet18-format"), "Lámina de planta creada.");
      },
    });
  }

  // Sheet tools open their dialog; once it closes, the selection tool comes back.
  for (const [id, label, hint, open] of [
    ["cut31", "Plantas y cortes BIM", "Dibuja una planta o un corte del modelo en una lámina.", openCutDialog],
    ["sheet18", "Lámina / plano", "Lámina de planta o alzado con cotas, en SVG o PNG.", openPlanDialog],
  ]) {
    toolbox.register({ id, label, hint, icon: "▤", activate: open });
  }
  events.on("dialog-closed", () => {
    if (state.tool === "cut31" || state.tool === "sheet18") toolbox.select("select");
  });
  editor.exports.register({
    id: "svg",
    short: "SVG",
    label: "Planta vectorial · .svg (proyección)",
    run: () => {
      // The selected objects when there are any, else the whole model, with the default style.
      const chosen = state.selection.map((id) => model.get(id)).filter(Boolean);
      const svg = planSheet(model.doc, chosen.length ? chosen : model.doc.objects, { rootOf });
      editor.download(projectFileName(model.doc.name, "svg"), "image/svg+xml", svg);
    },
  });
  editor.exports.register({
    id: "sheet18",
    short: "Lámina",
    label: "Lámina de planta · SVG / PNG con cotas",
    run: () => openPlanDialog(),
  });
  // The drawings of a delivery, asked for by an embedding host; failures go back to it as thrown.
  offerHostOperation("sheet", (kind, options) =>
    hostSheet(
      {
        doc: model.doc,
        root: viewport.modelRoot,
        rootOf,
        selection: state.selection,
        cutOptions: { hatchOf: documentHatch(model), updateMatrices: false },
      },
      kind,
      options,
    ),
  );
  editor.commands.register({
    sheet18: () => {
      dialog.close();
      openPlanDialog();
    },
  });
}
