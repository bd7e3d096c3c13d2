// "BIM · Envolventes, accesos y ambientes" (curtain wall, railing, ramp, strip foundation, zone),
// "Editar generador BIM", and "BIM · Estructura" (structural members placed on a surface).
import {
  ENVELOPE_KINDS,
  checkEnvelopeGenerator,
  envelopeGenerator,
  regenerateEnvelope,
} from "../../geometry/envelope/envelope.js";
import { STRUCTURAL_KINDS, structuralElement } from "../../geometry/index.js";
import { formatMeasureField, parseMeasure } from "../../model/index.js";
import { fieldRow, selectInput, textInput } from "../../shell/panels/fields.js";
import { activeLevel } from "../draw/place.js";
import { editSelectedGenerator, openGeneratorDialog } from "./generator-dialog.js";

const ENVELOPE_FIELDS = [
  ["length", "Longitud"],
  ["width", "Ancho / fondo"],
  ["height", "Altura"],
  ["thickness", "Espesor"],
];

function envelopeForm(editor, record) {
  const unit = editor.model.doc.units;
  const kind = selectInput(
    "bim23-kind",
    Object.entries(ENVELOPE_KINDS).map(([key, k]) => [key, k.label]),
    record.kind,
  );
  const fields = Object.fromEntries(
    ENVELOPE_FIELDS.map(([key]) => [key, textInput("bim23-" + key, formatMeasureField(record[key], unit))]),
  );
  const count = textInput("bim23-count", String(record.count), { inputMode: "numeric" });
  const name = textInput("bim23-name", record.name, { maxLength: 80 });
  const level = textInput("bim23-level", record.level, { maxLength: 80 });
  const body = [
    fieldRow("Tipo", kind),
    ...ENVELOPE_FIELDS.map(([key, label]) => fieldRow(label, fields[key])),
    fieldRow("Módulos (1–64)", count),
    fieldRow("Nombre de la zona", name),
    fieldRow("Nivel", level),
  ];
  const read = () => {
    const out = { kind: kind.value, count: Number(count.value.trim()), name: name.value, level: level.value };
    for (const [key] of ENVELOPE_FIELDS) {
      out[key] = parseMeasure(fields[key].value, unit);
    }
    return checkEnvelopeGenerator(out);
  };
  return { body, read };
}

const ENVELOPE = {
  key: "generator23",
  form: envelopeForm,
  blank: (editor) => checkEnvelopeGenerator({ level: activeLevel(editor.model.doc) }),
  build: envelopeGenerator,
  regenerate: regenerateEnvelope,
  createTitle: "BIM · Envolventes, accesos y ambientes",
  editTitle: "Editar generador BIM",
  change: "Editar generador BIM",
  missing: "Selecciona un generador BIM.",
  updated: "Generador BIM actualizado.",
};

const openEnvelopeDialog = (editor, placing) => openGeneratorDialog(editor, placing, ENVELOPE);

function openStructureDialog(editor, placing) {
  const unit = editor.model.doc.units;
  const kinds = Object.keys(STRUCTURAL_KINDS);
  const kind = selectInput(
    "structure-kind",
    kinds.map((k) => [k, k]),
    kinds[0],
  );
  const size = Object.fromEntries(["w", "d", "h"].map((key) => [key, textInput("structure-" + key, "")]));
  const fill = () => {
    const spec = STRUCTURAL_KINDS[kind.value];
    for (const key of ["w", "d", "h"]) size[key].value = formatMeasureField(spec[key], unit);
  };
  fill();
  kind.addEventListener("change", fill);
  const material = selectInput(
    "structure-material",
    [
      ["concrete", "Hormigón"],
      ["steel", "Acero"],
      ["wood", "Madera"],
    ],
    "concrete",
  );
  const level = textInput("structure-level", activeLevel(editor.model.doc), { maxLength: 80 });
  editor.dialog.open({
    title: "BIM · Estructura",
    body: [
      fieldRow("Elemento", kind),
      fieldRow("Ancho", size.w),
      fieldRow("Fondo", size.d),
      fieldRow("Altura", size.h),
      fieldRow("Material", material),
      fieldRow("Nivel", level),
    ],
    accept: () => {
      const [w, d, hh] = ["w", "d", "h"].map((key) => parseMeasure(size[key].value, unit));
      const object = structuralElement(kind.value, w, d, hh, level.value || undefined, material.value);
      placing.start(object, { label: "Crear " + object.name });
    },
  });
}

export function installBimGenerators(editor, placing) {
  const { toolbox, commands } = editor;
  const dialogTool = (id, label, icon, hint, open) => ({
    id,
    label,
    icon,
    hint,
    activate() {
      queueMicrotask(() => {
        if (toolbox.current()?.id === id) toolbox.select("select");
      });
      editor.guard(open);
    },
  });
  commands.register({
    bim23: () => openEnvelopeDialog(editor, placing),
    "bim-edit23": () => editSelectedGenerator(editor, ENVELOPE),
    structure22: () => openStructureDialog(editor, placing),
  });
  toolbox.register(
    dialogTool(
      "bim23",
      "Envolventes y ambientes",
      "▥",
      "Muro cortina, barandilla, rampa, cimentación corrida o zona; con un generador seleccionado, edítalo.",
      () => openEnvelopeDialog(editor, placing),
    ),
  );
  toolbox.register(
    dialogTool(
      "structure22",
      "Viga / Pilar / Zapata",
      "⊥",
      "Elige un elemento estructural y tócalo sobre una superficie.",
      () => openStructureDialog(editor, placing),
    ),
  );
}
