// "Ayuda": gestures and keys, and the credits.
import { h } from "../dom.js";
import { actionButton } from "./fields.js";

const KEYS = [
  ["Botón izquierdo", "Seleccionar y orbitar (arrastrar)"],
  ["Botón central", "Orbitar"],
  ["Botón derecho", "Desplazar la vista"],
  ["Rueda", "Acercar o alejar hacia el cursor"],
  ["Esc", "Cancelar y liberar la selección"],
  ["Ctrl+Z / Ctrl+Y", "Deshacer / rehacer"],
  ["Ctrl+S", "Guardar como"],
  ["Supr", "Borrar la selección"],
  ["V o Espacio", "Seleccionar"],
  ["O / H", "Orbitar / desplazar (manito)"],
  ["W A S D, flechas", "Caminar con Orbitar o Manito (Mayús: más rápido)"],
  ["F8", "Orto"],
];

export function installHelpPanel(editor) {
  editor.panel.register("help", (body) => {
    body.append(
      h("h3", {}, "Gestos y teclas"),
      h(
        "ul",
        { className: "list" },
        KEYS.map(([key, what]) => h("li", {}, h("strong", {}, key), h("span", { className: "grow" }, " · " + what))),
      ),
      h("h3", {}, "Tu proyecto"),
      h(
        "p",
        { className: "note" },
        "Cada cambio se guarda como copia local en este navegador. Crea revisiones locales desde el menú Proyecto y " +
          "exporta un archivo .kor para conservar tu trabajo fuera del navegador.",
      ),
      h("div", { className: "row-actions" }, actionButton("Acerca de KORVADELO", "about")),
    );
  });
}
