// The drafting settings dialog: drawing aids, crosshair, the thirteen snap kinds, the right
// button, drawing units and the three numbers. "Aplicar" hands every value to the session, which
// clamps and stores them.
import { el } from "../ui/ribbon.js";
import { openModal } from "./modal.js";
import { SNAP_KINDS } from "../snap/snap-kinds.js";

const AIDS = [
  ["gridOn", "Rejilla F7"],
  ["snapOn", "Snap F9"],
  ["orthoOn", "ORTHO F8"],
  ["polarOn", "POLAR F10"],
  ["osnapOn", "Referencias F3"],
  ["crossOn", "Cruceta"],
];

const check = (name, label, checked) =>
  el("label", {}, [el("input", { type: "checkbox", name, ...(checked ? { checked: "" } : {}) }), label]);

function select(name, options, value) {
  const s = el("select", { name });
  for (const [v, label] of options) s.append(el("option", { value: v, text: label }));
  s.value = value;
  return s;
}

// Text fields rather than number inputs: a decimal comma must be accepted, and the clamping on
// "Aplicar" is the one validation.
const number = (name, value, attrs = {}) =>
  el("input", { type: "text", inputmode: "decimal", name, value: String(value), size: "7", ...attrs });

export function openSettingsDialog(session, focusCanvas) {
  const prefs = session.prefs;
  const cross = session.crosshair;
  const st = session.state;
  return openModal({
    title: "Drafting Settings · Configuración de dibujo",
    id: "cad-drafting-settings",
    focusCanvas,
    build(body, close) {
      body.append(el("p", { text: "OSNAP + Punto final conecta líneas exactamente. ORTHO restringe direcciones." }));
      const aids = el("fieldset", {}, [el("legend", { text: "Ayudas de dibujo" })]);
      const aidGrid = el("div", { className: "cad-grid2" });
      for (const [flag, label] of AIDS) aidGrid.append(check(flag, label, prefs[flag]));
      aids.append(aidGrid);

      const crossSet = el("fieldset", {}, [el("legend", { text: "Cruceta CAD" })]);
      const crossGrid = el("div", { className: "cad-grid2" });
      crossGrid.append(
        el("label", { className: "cad-stacked" }, ["Tamaño (%)", number("crossSize", cross.size)]),
        el("label", { className: "cad-stacked" }, ["Caja de selección (px)", number("crossPickbox", cross.pickbox)]),
        el("label", { className: "cad-stacked" }, [
          "Color",
          select(
            "crossMode",
            [
              ["auto", "Automático según fondo"],
              ["custom", "Personalizado"],
            ],
            cross.mode,
          ),
        ]),
        el("label", { className: "cad-stacked" }, [
          "Color personalizado",
          el("input", { type: "color", name: "crossColor", value: cross.color }),
        ]),
      );
      crossSet.append(crossGrid, el("p", { text: "100 % extiende la cruceta por toda la pantalla." }));

      const snaps = el("fieldset", {}, [el("legend", { text: "Referencias a objetos (OSNAP)" })]);
      const snapGrid = el("div", { className: "cad-grid2" });
      for (const kind of SNAP_KINDS) snapGrid.append(check(kind.flag, kind.label, prefs[kind.flag]));
      snaps.append(snapGrid);

      const mouse = el("fieldset", {}, [el("legend", { text: "Mouse · Botón derecho" })]);
      mouse.append(
        el("div", { className: "cad-grid2" }, [
          el("label", { className: "cad-stacked" }, [
            "Cuando no hay un comando activo",
            select(
              "rightClickMode",
              [
                ["context", "Mostrar menú contextual"],
                ["repeat", "Repetir última acción"],
              ],
              st.rightClickMode,
            ),
          ]),
          el("label", { className: "cad-stacked" }, [
            "Durante un comando",
            select(
              "rightClickDuringCommand",
              [
                ["enter", "Funcionar como Enter"],
                ["context", "Mostrar menú contextual"],
              ],
              st.rightClickDuringCommand,
            ),
          ]),
        ]),
        el("p", { text: "Si eliges repetir, Shift + clic derecho abre el menú contextual." }),
      );

      const numbers = el("fieldset", {}, [el("legend", { text: "Unidades y medidas" })]);
      numbers.append(
        el("div", { className: "cad-grid2" }, [
          el("label", { className: "cad-stacked" }, [
            "Unidades de dibujo",
            select(
              "units",
              [
                ["m", "Metros (m)"],
                ["cm", "Centímetros (cm)"],
                ["mm", "Milímetros (mm)"],
              ],
              session.units(),
            ),
          ]),
          el("label", { className: "cad-stacked" }, ["Espaciado de rejilla", number("gridStep", prefs.gridStep)]),
          el("label", { className: "cad-stacked" }, [
            "Incremento polar (grados)",
            number("polarStep", prefs.polarStep),
          ]),
          el("label", { className: "cad-stacked" }, [
            "Radio de referencias (px)",
            number("snapRadius", prefs.snapRadius),
          ]),
        ]),
      );

      const apply = el("button", { type: "button", id: "cad-settings-apply", text: "Aplicar" });
      const cancel = el("button", { type: "button", text: "Cancelar" });
      body.append(aids, crossSet, snaps, mouse, numbers, el("div", { className: "cad-actions" }, [cancel, apply]));
      const value = (name) => body.querySelector(`[name="${name}"]`);
      cancel.addEventListener("click", close);
      apply.addEventListener("click", () => {
        const drafting = {};
        for (const [flag] of AIDS) drafting[flag] = value(flag).checked;
        for (const kind of SNAP_KINDS) drafting[kind.flag] = value(kind.flag).checked;
        for (const name of ["gridStep", "polarStep", "snapRadius"]) drafting[name] = value(name).value;
        close();
        try {
          session.applySettings({
            drafting,
            crosshair: {
              size: value("crossSize").value,
              pickbox: value("crossPickbox").value,
              mode: value("crossMode").value,
              color: value("crossColor").value,
            },
            mouse: {
              rightClickMode: value("rightClickMode").value,
              rightClickDuringCommand: value("rightClickDuringCommand").value,
            },
            units: value("units").value,
          });
        } catch (err) {
          session.setStatus(err.message);
        }
      });
    },
  });
}
