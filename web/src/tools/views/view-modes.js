// Presentation mode ("Foto"), display style and light ("Estilo y luz") and the sun study
// ("Estudio de asoleamiento").
import { normaliseVisual, parseNumberField } from "../../model/index.js";
import { h } from "../../shell/dom.js";
import { fieldRow, textInput } from "../../shell/panels/fields.js";
import { readSolarInput, solarPosition, solarToast } from "./solar-position.js";
import { STYLE_LABELS, createVisualStyle } from "./visual-style.js";

const SOLAR_DEFAULTS = { latitude: -0.1807, longitude: -78.4678 };

/** Today as YYYY-MM-DD in the local calendar. */
function today() {
  const d = new Date();
  return [d.getFullYear(), String(d.getMonth() + 1).padStart(2, "0"), String(d.getDate()).padStart(2, "0")].join("-");
}

const value = (id) => document.getElementById(id).value;

export function installViewModes(editor) {
  const { commands, events, viewport, model, state, toolbox, toast, dialog } = editor;
  const visual = createVisualStyle({ viewport, model, state });
  events.on("rebuilt", () => visual.apply());

  commands.register({
    presentation() {
      state.presentation = !state.presentation;
      editor.scene.rebuild();
      if (state.presentation && !viewport.rig.firstPerson) toolbox.select("orbit");
      events.emit("presentation", state.presentation);
      toast(state.presentation ? "Modo foto: guías, aristas y cotas ocultas." : "Modo foto desactivado.");
    },

    "view-settings"() {
      const number = (id) => parseNumberField(value(id));
      const record = normaliseVisual({
        ...(model.doc.settings.visual09 || {}),
        style: value("visual-style"),
        azimuth: number("visual-azimuth"),
        elevation: number("visual-elevation"),
        intensity: number("visual-intensity"),
        ambient: number("visual-ambient"),
        sun: document.getElementById("visual-sun").checked,
        shadows: document.getElementById("visual-shadows").checked,
      });
      editor.mutate("Estilo y luz", (doc) => {
        doc.settings.visual09 = record;
      });
      toast("Estilo y luz actualizados.");
    },

    "solar-study50"() {
      const stored = model.doc.settings.solar50 || {};
      const offset = -new Date().getTimezoneOffset() / 60;
      dialog.open({
        title: "Estudio de asoleamiento",
        body: [
          h("p", { className: "note" }, "El norte del proyecto es +Y y el este +X."),
          fieldRow("Latitud (°)", textInput("solar-latitude", String(stored.latitude ?? SOLAR_DEFAULTS.latitude))),
          fieldRow("Longitud (°)", textInput("solar-longitude", String(stored.longitude ?? SOLAR_DEFAULTS.longitude))),
          fieldRow("Huso horario (h respecto de UTC)", textInput("solar-timezone", String(stored.timezone ?? offset))),
          fieldRow("Fecha", h("input", { type: "date", id: "solar-date", value: stored.date || today() })),
          fieldRow("Hora", textInput("solar-time", stored.time || "12:00", { placeholder: "HH:MM" })),
        ],
        accept: () => {
          const input = readSolarInput({
            latitude: value("solar-latitude"),
            longitude: value("solar-longitude"),
            timezone: value("solar-timezone"),
            date: value("solar-date"),
            time: value("solar-time"),
          });
          const sun = solarPosition(input);
          const up = sun.elevation > 0;
          editor.mutate("Estudio solar", (doc) => {
            doc.settings.solar50 = input;
            doc.settings.visual09 = normaliseVisual({
              ...(doc.settings.visual09 || {}),
              azimuth: sun.azimuth,
              elevation: Math.max(0, sun.elevation),
              sun: up,
              shadows: up,
            });
          });
          toast(solarToast(sun));
        },
      });
    },
  });

  return {
    apply: visual.apply,
    /** The "Luz, sombras y estilos" part of the view panel. */
    panelSection() {
      const v = normaliseVisual(model.doc.settings.visual09);
      const check = (id, label, on) =>
        h(
          "label",
          { className: "note", style: "display:block" },
          h("input", { type: "checkbox", id, checked: on }),
          " " + label,
        );
      return [
        h("h3", {}, "Luz, sombras y estilos"),
        fieldRow(
          "Estilo",
          h(
            "select",
            { id: "visual-style" },
            Object.entries(STYLE_LABELS).map(([id, label]) =>
              h("option", { value: id, selected: id === v.style }, label),
            ),
          ),
        ),
        fieldRow("Azimut del sol (°)", textInput("visual-azimuth", String(Number(v.azimuth.toFixed(1))))),
        fieldRow("Altura del sol (°)", textInput("visual-elevation", String(Number(v.elevation.toFixed(1))))),
        fieldRow("Intensidad del sol", textInput("visual-intensity", String(v.intensity))),
        fieldRow("Luz ambiente", textInput("visual-ambient", String(v.ambient))),
        check("visual-sun", "Sol", v.sun),
        check("visual-shadows", "Sombras del sol", v.shadows),
        h(
          "div",
          { className: "row-actions" },
          h(
            "button",
            { type: "button", className: "primary", dataset: { action: "view-settings" } },
            "Aplicar estilo y luz",
          ),
          h("button", { type: "button", dataset: { action: "solar-study50" } }, "Estudio de asoleamiento…"),
          h(
            "button",
            { type: "button", dataset: { action: "presentation" }, id: "presentation-toggle" },
            state.presentation ? "Salir del modo foto" : "Foto (presentación)",
          ),
        ),
      ];
    },
  };
}
