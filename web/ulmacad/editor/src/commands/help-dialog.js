// Keyboard help (F1, HELP, "⌨ Atajos CAD").
import { el } from "../ui/ribbon.js";
import { openModal } from "./modal.js";

const GROUPS = [
  [
    "Dibujo",
    [
      ["L", "línea"],
      ["PL", "polilínea"],
      ["C", "círculo"],
      ["A", "arco por tres puntos"],
      ["REC", "rectángulo"],
      ["H", "sombreado"],
      ["T", "texto"],
    ],
  ],
  [
    "Modificar",
    [
      ["M", "mover"],
      ["CO / CP", "copiar"],
      ["O", "desfase (offset)"],
      ["TR", "recortar"],
      ["EX", "alargar"],
      ["RO", "rotar"],
      ["MI", "simetría"],
      ["SC", "escalar"],
      ["F", "empalme"],
      ["CHA", "chaflán"],
      ["X", "explotar"],
      ["E", "eliminar"],
    ],
  ],
  [
    "Vista y precisión",
    [
      ["RE / REGEN", "regenerar la vista"],
      ["Z E", "zoom a la extensión"],
      ["PAN", "encuadre"],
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
    "Archivo",
    [
      ["Ctrl+S", "guardar DWG"],
      ["Ctrl+O", "abrir"],
      ["Ctrl+N", "nuevo"],
      ["Ctrl+P", "imprimir"],
      ["Ctrl+Shift+E", "guardar DXF"],
    ],
  ],
  [
    "Edición",
    [
      ["Ctrl+Z", "deshacer"],
      ["Ctrl+Y", "rehacer"],
      ["Ctrl+1", "propiedades"],
      ["Esc", "cancelar"],
    ],
  ],
  [
    "Entrada numérica",
    [
      ["L", "primer punto, mover el cursor en la dirección, 5 ↵: línea de 5 unidades"],
      ["@3,4 ↵", "punto relativo al anterior"],
      ["@5<30 ↵", "distancia 5 con ángulo de 30°"],
    ],
  ],
  [
    "Rectángulo",
    [
      ["REC", "primera esquina, ancho, Tab o ;, alto, Enter"],
      ["ancho;alto", "también en la línea CMD, por ejemplo 5;3"],
    ],
  ],
  [
    "Offset",
    [
      ["O", "distancia, Enter, objeto, lado; Esc para terminar"],
      ["O 2.5", "acepta la distancia directamente"],
    ],
  ],
  [
    "Civil 3D",
    [
      ["C3DTIN", "superficie TIN"],
      ["C3DCONTOURS", "curvas de nivel"],
      ["C3DPROFILE", "perfil"],
      ["C3DSECTION", "sección"],
      ["C3DVOLUME", "volumen"],
      ["C3DEXPORTTIN", "exportar TIN"],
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
          text: "Escribe el comando con el lienzo activo y pulsa Enter o Espacio. En el campo CMD, usa espacios para separar parámetros.",
        }),
      );
      const grid = el("div", { className: "cad-grid2" });
      for (const [title, rows] of GROUPS) {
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
