// Parametric studies ("Estudio paramétrico" / "Editar generador paramétrico"), "Offset / Contorno
// en planta", "Sígueme · barrer un perfil" and "Dibujar · Dividir trazado".
import * as THREE from "three";
import { STUDY_KINDS, buildStudy, checkStudy, regenerateStudy } from "../../geometry/studies/studies.js";
import { offsetObject } from "../../geometry/studies/offset.js";
import { divisionCrosses, sweep } from "../../geometry/studies/sweep.js";
import { formatMeasureField, parseMeasure } from "../../model/index.js";
import { h } from "../../shell/dom.js";
import { fieldRow, selectInput, textInput } from "../../shell/panels/fields.js";
import { placeObjects, worldMatrixOf } from "../draw/place.js";
import { editSelectedGenerator, openGeneratorDialog } from "./generator-dialog.js";

const STUDY_FIELDS = [
  ["width", "Ancho", true],
  ["depth", "Fondo", true],
  ["height", "Altura", true],
  ["thickness", "Espesor", true],
  ["count", "Repeticiones (2–64)", false],
  ["twist", "Giro de lamas / giro total (°)", false],
  ["waist", "Cintura del hiperboloide (0.15–0.95)", false],
];

function selectedOne(editor) {
  const ids = editor.state.selection.filter((id) => editor.model.get(id));
  return ids.length === 1 ? editor.model.get(ids[0]) : null;
}

function studyForm(editor, record) {
  const unit = editor.model.doc.units;
  const kind = selectInput("study-kind", Object.entries(STUDY_KINDS), record.kind);
  const inputs = Object.fromEntries(
    STUDY_FIELDS.map(([key, , length]) => [
      key,
      textInput("study-" + key, length ? formatMeasureField(record[key], unit) : String(record[key])),
    ]),
  );
  const body = [fieldRow("Tipo", kind), ...STUDY_FIELDS.map(([key, label]) => fieldRow(label, inputs[key]))];
  const read = () => {
    const out = { kind: kind.value };
    for (const [key, , length] of STUDY_FIELDS) {
      const text = inputs[key].value.trim().replace(",", ".");
      out[key] = length ? parseMeasure(text, unit) : text === "" ? Number.NaN : Number(text);
    }
    return checkStudy(out);
  };
  return { body, read };
}

const STUDY = {
  key: "generator18",
  form: studyForm,
  blank: () => checkStudy({}),
  build: buildStudy,
  regenerate: regenerateStudy,
  createTitle: "Estudio paramétrico",
  editTitle: "Editar generador paramétrico",
  change: "Editar generador",
  missing: "Selecciona un estudio paramétrico.",
  updated: "Estudio paramétrico actualizado.",
};

const openStudyDialog = (editor, placing) => openGeneratorDialog(editor, placing, STUDY);

function openOffset(editor) {
  const object = selectedOne(editor);
  if (!object || (object.type !== "profile" && object.type !== "line")) {
    throw new Error("Selecciona un perfil convexo o un trazado horizontal.");
  }
  const unit = editor.model.doc.units;
  const distance = textInput("offset-distance", formatMeasureField(0.15, unit));
  const top = h("input", { type: "checkbox", id: "offset-top" });
  editor.dialog.open({
    title: "Offset / Contorno en planta",
    body: [fieldRow("Distancia", distance), h("label", {}, top, " Cambiar a la vista en planta")],
    accept: () => {
      let s;
      try {
        s = parseMeasure(distance.value, unit);
      } catch {
        throw new Error("Indica una distancia distinta de cero.");
      }
      const result = offsetObject(object, s);
      placeObjects(editor, [result], { keepMaterial: true, split: false });
      if (top.checked) editor.viewport.standardView("top");
      editor.toast("Contorno paralelo creado.");
    },
  });
}

/** A line's points in world coordinates. */
function worldPoints(editor, line) {
  const m = worldMatrixOf(editor.model.doc.objects, line.id) ?? new THREE.Matrix4();
  return line.params.points.map((p) => new THREE.Vector3(p[0], p[1], p[2]).applyMatrix4(m).toArray());
}

function visibleLines(editor) {
  const out = [];
  const walk = (list) => {
    for (const o of list) {
      if (o.visible === false || !editor.model.layerVisible(o)) continue;
      if (o.type === "line") out.push(o);
      if (o.type === "group") walk(o.params.children || []);
    }
  };
  walk(editor.model.doc.objects);
  return out;
}

function openFollowMe(editor) {
  const lines = visibleLines(editor);
  if (!lines.length) {
    editor.toolbox.select("route");
    editor.toast("Dibuja un Recorrido en Dibujar y pulsa Terminar recorrido.");
    return;
  }
  const unit = editor.model.doc.units;
  const chosen = selectedOne(editor);
  const path = selectInput(
    "followme-path",
    lines.map((l) => [l.id, l.name]),
    lines.some((l) => l.id === chosen?.id) ? chosen.id : lines[0].id,
  );
  const shape = selectInput(
    "followme-shape",
    [
      ["circle", "Tubo (círculo o elipse)"],
      ["rect", "Perfil rectangular"],
    ],
    "circle",
  );
  const width = textInput("followme-width", formatMeasureField(0.15, unit));
  const height = textInput("followme-height", formatMeasureField(0.15, unit));
  editor.dialog.open({
    title: "Sígueme · barrer un perfil",
    body: [fieldRow("Recorrido", path), fieldRow("Sección", shape), fieldRow("Ancho", width), fieldRow("Alto", height)],
    accept: () => {
      const line = lines.find((l) => l.id === path.value);
      const size = [width, height].map((input) => {
        try {
          return parseMeasure(input.value, unit);
        } catch {
          throw new Error("Medidas del perfil entre 0.001 y 100 m.");
        }
      });
      const mesh = sweep(worldPoints(editor, line), { shape: shape.value, width: size[0], height: size[1] });
      placeObjects(editor, [mesh], { split: false });
      editor.toast("Barrido creado; el recorrido se conserva.");
    },
  });
}

function openDivide(editor) {
  const line = selectedOne(editor);
  if (line?.type !== "line") throw new Error("Selecciona una línea, arco o curva muestreada.");
  const parts = textInput("divide-parts", "4", { inputMode: "numeric" });
  editor.dialog.open({
    title: "Dibujar · Dividir trazado",
    body: [fieldRow("Partes (2–128)", parts)],
    accept: () => {
      const group = divisionCrosses(line, Number(parts.value.trim()));
      placeObjects(editor, [group], { label: "Dividir trazado", keepMaterial: true, split: false });
      editor.toast(`Trazado dividido en ${parts.value.trim()} partes.`);
    },
  });
}

export function installStudyTools(editor, placing) {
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
    parametric18: () => openStudyDialog(editor, placing),
    "parametric-edit18": () => editSelectedGenerator(editor, STUDY),
    offset: () => openOffset(editor),
    followme: () => openFollowMe(editor),
    divide22: () => openDivide(editor),
  });
  toolbox.register(
    dialogTool(
      "parametric18",
      "Paramétrico",
      "⫼",
      "Celosías, pérgolas, plantas giradas, ondas y cáscaras; con un estudio seleccionado, edítalo.",
      () => openStudyDialog(editor, placing),
    ),
  );
  toolbox.register(
    dialogTool("offset", "Offset / Contorno", "⧈", "Selecciona un perfil convexo o un trazado horizontal.", () =>
      openOffset(editor),
    ),
  );
  toolbox.register(
    dialogTool("followme", "Sígueme", "➰", "Barre un tubo o un perfil rectangular a lo largo de un recorrido.", () =>
      openFollowMe(editor),
    ),
  );
  toolbox.register(
    dialogTool("divide22", "Dividir trazado", "⋯", "Selecciona una línea y elige en cuántas partes dividirla.", () =>
      openDivide(editor),
    ),
  );
}
