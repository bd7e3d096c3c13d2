// Keyboard help (F1, HELP, "⌨ Atajos CAD").
import { el } from "../ui/ribbon.js";
import { openModal } from "./modal.js";

/** The groups of the sheet: [title, rows of [keys, meaning]]. Only what the editor does today. */
export const HELP_GROUPS = [
  [
    "Dibujo",
    [
      ["L", "línea"],
      ["PL", "polilínea; C la cierra, U quita su último vértice"],
      ["REC", "rectángulo"],
      ["C", "círculo"],
      ["A", "arco por tres puntos"],
      ["EL", "elipse"],
      ["POL", "polígono"],
      ["T", "texto"],
      ["LEADER", "directriz"],
      ["D / DIM", "cota lineal"],
      ["DAL", "cota alineada"],
      ["DI", "medir distancia"],
    ],
  ],
  [
    "Edición",
    [
      ["E", "eliminar la selección"],
      ["U", "deshacer"],
      ["REDO", "rehacer"],
      ["V", "seleccionar"],
      ["Ctrl+Z", "deshacer"],
      ["Ctrl+Y", "rehacer"],
      ["Ctrl+N", "dibujo nuevo"],
      ["Supr", "eliminar la selección"],
      ["Esc", "cancelar"],
    ],
  ],
  [
    "Modificar",
    [
      ["M", "mover"],
      ["CO / CP", "copiar"],
      ["O", "desfase (O 2.5 con la distancia)"],
      ["TR", "recortar; Mayús+clic alarga"],
      ["EX", "alargar"],
      ["RO", "rotar; R: por referencia"],
      ["MI", "simetría"],
      ["SC", "escalar; un número es el factor"],
      ["F", "empalme"],
      ["CHA", "chaflán"],
      ["X", "explotar"],
      ["H", "hatch"],
      ["MA", "igualar propiedades"],
      ["PR", "propiedades"],
      ["ED", "editar texto"],
    ],
  ],
  [
    "Vista y precisión",
    [
      ["RE / REGEN", "regenerar la vista"],
      ["Z E", "zoom a la extensión"],
      ["Z", "acercar"],
      ["P / PAN", "encuadre"],
      ["BG WHITE", "fondo del lienzo"],
      ["LA", "capas"],
      ["DS / HP", "configuración de dibujo"],
      ["F3", "referencias a objetos (OSNAP)"],
      ["F7", "rejilla"],
      ["F8", "ORTHO"],
      ["F9", "snap de rejilla"],
      ["F10", "POLAR"],
      ["F12", "entrada dinámica"],
    ],
  ],
  [
    "Entrada numérica",
    [
      ["x,y ↵", "punto absoluto, por ejemplo 3,4"],
      ["@3,4 ↵", "punto relativo al anterior"],
      ["@5<30 ↵", "distancia 5 con ángulo de 30°"],
      ["L, primer punto, 5 ↵", "línea de 5 unidades en la dirección del cursor"],
      ["5 Tab 3 ↵", "dos valores: 5,3 (punto) o 5;3 (rectángulo)"],
    ],
  ],
  [
    "Rectángulo",
    [
      ["REC", "primera esquina, ancho, Tab o ;, alto, Enter"],
      ["ancho;alto", "también en la línea CMD, por ejemplo 5;3"],
    ],
  ],
];

export function openHelpDialog(focusCanvas) {
  return openModal({
    title: "⌨ UlmaCAD · Atajos de teclado",
    id: "cad-help",
    focusCanvas,
    build(body, close) {
      body.append(
        el("p", {
          text: "Escribe el comando con el lienzo activo y pulsa Enter o Espacio. Los parámetros de un comando (Z E, BG WHITE) se separan con espacios, en el lienzo y en el campo CMD.",
        }),
      );
      const grid = el("div", { className: "cad-grid2" });
      for (const [title, rows] of HELP_GROUPS) {
        const list = el("dl");
        for (const [keys, meaning] of rows) list.append(el("dt", { text: keys }), el("dd", { text: meaning }));
        grid.append(el("fieldset", {}, [el("legend", { text: title }), list]));
      }
      const done = el("button", { type: "button", text: "Cerrar" });
      done.addEventListener("click", close);
      body.append(grid, el("div", { className: "cad-actions" }, [done]));
    },
  });
}
