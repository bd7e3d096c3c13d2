// What each ribbon tab lists, in order, with the label the tab gives the tool. A tool appears
// only once its module has registered it, so the ribbon never offers a button that does nothing.

export const RIBBON_TABS = Object.freeze({
  draw: [
    ["select", "Seleccionar"],
    ["pan", "Manito"],
    ["orbit", "Orbitar"],
    ["look", "Ojito"],
    ["line", "Línea"],
    ["rect", "Rectángulo"],
    ["polygon", "Polígono"],
    ["circle", "Círculo"],
    ["measure", "Cota"],
    ["route", "Recorrido"],
    ["offset", "Offset / Contorno"],
    ["sheet18", "Lámina / plano"],
    ["curve16", "Curva suave"],
    ["arc16", "Arco"],
    ["box", "Volumen"],
    ["divide22", "Dividir trazado"],
    ["freehand50", "Mano alzada"],
    ["arc3p50", "Arco por 3 puntos"],
    ["tape42", "Cinta métrica"],
    ["eraser42", "Borrador"],
  ],
  cad: [
    ["select", "Seleccionar"],
    ["pan", "Manito"],
    ["line", "Línea"],
    ["route", "Polilínea"],
    ["boxselect", "Selección por ventana"],
    ["rect", "Rectángulo"],
    ["polygon", "Polígono"],
    ["circle", "Círculo"],
    ["arc16", "Arco"],
    ["curve16", "Curva"],
    ["offset", "Offset / Contorno"],
    ["measure", "Cota"],
    ["wall", "Muro BIM"],
    ["opening", "Puerta / ventana"],
    ["furniture", "Biblioteca"],
    ["sheet18", "Exportar lámina"],
    ["tape42", "Cinta métrica"],
    ["face42", "Crear cara de líneas"],
  ],
  build: [
    ["wall", "Muro"],
    ["slab", "Losa"],
    ["cylinder", "Columna"],
    ["roof", "Cubierta"],
    ["stair", "Escalera"],
    ["opening", "Abertura"],
    ["floor", "Piso por capas"],
    ["screed", "Contrapiso"],
    ["column", "Columna rect."],
    ["beam", "Viga"],
    ["parametric18", "Paramétrico"],
    ["structure22", "Viga / Pilar / Zapata"],
    ["quantities08", "Cantidades BIM"],
    ["section05", "Corte interactivo"],
    ["bimexport33", "Exportar IFC / SketchUp"],
    ["sitegrade27", "Nivelar terreno"],
    ["bim23", "Envolventes y ambientes"],
    ["levels23", "Niveles / plantas"],
    ["terrain23", "Terreno XYZ"],
    ["freebim23", "Forma libre BIM"],
    ["cut31", "Plantas y cortes BIM"],
    ["schedule31", "Cuadro de puertas y ventanas"],
    ["bim-audit59", "Revisar información BIM"],
  ],
  edit: [
    ["select", "Seleccionar"],
    ["move", "Mover"],
    ["rotate", "Girar"],
    ["scale", "Escalar"],
    ["extrude", "Extruir"],
    ["paint", "Bote de pintura"],
    ["offset", "Offset / Contorno"],
    ["solids", "Sólidos"],
    ["quantities08", "Cantidades BIM"],
    ["followme", "Sígueme"],
    ["section05", "Sección"],
    ["library05", "Biblioteca"],
    ["help14", "Gestos y teclas"],
    ["array11", "Repetir"],
    ["align11", "Alinear / repartir"],
    ["scale28", "Escala por factor"],
    ["furniture", "Biblioteca"],
    ["mirror21", "Espejo X / Y / Z"],
    ["same21", "Seleccionar material"],
    ["face42", "Crear cara de líneas"],
    ["eraser42", "Borrador"],
    ["free-bim61", "Editar BIM como geometría libre"],
    ["delete-face61", "Borrar cara de malla"],
    ["edge41", "Editar arista"],
    ["group37", "Agrupar"],
    ["component37", "Crear componente"],
    ["ungroup37", "Desagrupar"],
  ],
  civil: [
    ["samples25", "Muestreo transversal"],
    ["terrain23", "Terreno XYZ"],
    ["earthwork21", "Corte y relleno"],
    ["roadpath20", "Trazar eje"],
    ["road20", "Generar vía"],
    ["roadprofile20", "Perfil y abscisas"],
    ["roadedit20", "Editar vía"],
    ["stamp51", "Estampar bloque"],
    ["contours50", "Terreno por curvas"],
  ],
});

/** Navigation tools, left out of the ribbon while a navigation rail shows them. */
export const NAVIGATION_TOOLS = Object.freeze(["pan", "orbit", "look"]);

/**
 * The buttons a tab shows: its listed tools that are registered, in the tab's order.
 * @param {string} tab
 * @param {(id: string) => boolean} registered
 * @param {{rail?: boolean}} [options]
 */
export function tabTools(tab, registered, { rail = false } = {}) {
  return (RIBBON_TABS[tab] || []).filter(([id]) => registered(id) && !(rail && NAVIGATION_TOOLS.includes(id)));
}

/** The ribbon tabs whose tools create or shape model elements. */
export const MODELLING_TABS = Object.freeze(["draw", "cad", "build", "edit"]);

/** Tools that look at the model, measure it or draw sheets of it: they make no geometry. */
export const VIEWING_TOOLS = Object.freeze(["section05", "cut31", "sheet18", "quantities08", "bim-audit59"]);

/** The registered tools of a tab that make or change geometry (not selection, navigation or views). */
export function modellingTools(tab, registered) {
  return tabTools(tab, registered).filter(
    ([id]) => id !== "select" && !NAVIGATION_TOOLS.includes(id) && !VIEWING_TOOLS.includes(id),
  );
}
