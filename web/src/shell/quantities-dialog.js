// "Cantidades BIM": the takeoff of the model by scope, level and waste, its figures and tables,
// and its CSV. The dialog only reads the document; nothing here changes it.
import { takeoff, takeoffCsv, takeoffFileName, bimReview } from "../geometry/quantities/index.js";
import { h } from "./dom.js";

const SCOPES = [
  ["visible", "Elementos visibles"],
  ["all", "Todo el proyecto"],
  ["selection", "Solo selección"],
];
const EMPTY = "No hay elementos BIM con este filtro.";
const FLOOR_CATEGORIES = new Set(["Losa", "Piso", "Contrapiso"]);
const n2 = (x) => x.toFixed(2);
const n3 = (x) => x.toFixed(3);

function table(headers, rows) {
  if (!rows.length) return h("p", { className: "hint quantities-empty" }, EMPTY);
  return h(
    "table",
    { className: "quantities-table" },
    h(
      "thead",
      {},
      h(
        "tr",
        {},
        headers.map((t) => h("th", {}, t)),
      ),
    ),
    h(
      "tbody",
      {},
      rows.map((row) =>
        h(
          "tr",
          {},
          row.map((cell) => h("td", {}, String(cell))),
        ),
      ),
    ),
  );
}

/** The four headline figures of a takeoff. */
export function quantityFigures(result) {
  const sum = (filter) => result.elements.filter(filter).reduce((s, e) => s + e.area, 0);
  return {
    elements: result.totals.count,
    volume: result.totals.volume,
    wallArea: sum((e) => e.category === "Muro"),
    floorArea: sum((e) => FLOOR_CATEGORIES.has(e.category)),
  };
}

export function installQuantitiesDialog(editor) {
  const { dialog, model, state, commands, toolbox } = editor;

  function options() {
    const waste = Number(String(document.getElementById("quantities-waste")?.value ?? "0").replace(",", "."));
    return {
      scope: document.getElementById("quantities-scope")?.value || "visible",
      level: document.getElementById("quantities-level")?.value || "",
      waste: Number.isFinite(waste) ? waste : Number.NaN,
      selection: state.selection.slice(),
    };
  }

  function renderResult(holder) {
    let result;
    try {
      result = takeoff(model.doc, options());
      dialog.setStatus("");
    } catch (err) {
      dialog.setStatus(err.message);
      return null;
    }
    const f = quantityFigures(result);
    const figure = (label, value, id) =>
      h("div", { className: "quantities-figure" }, h("strong", { id }, value), h("span", {}, label));
    holder.replaceChildren(
      h(
        "div",
        { className: "quantities-figures" },
        figure("Elementos", String(f.elements), "quantities-count"),
        figure("Volumen total m³", n3(f.volume), "quantities-volume"),
        figure("Área neta de muros m²", n2(f.wallArea), "quantities-wall-area"),
        figure("Área de pisos m²", n2(f.floorArea), "quantities-floor-area"),
      ),
      h("h4", {}, "Por nivel y categoría"),
      table(
        ["Nivel", "Categoría", "Unidades", "Longitud m", "Área m²", "Volumen m³"],
        result.groups.map((g) => [g.level, g.category, g.count, n2(g.length), n2(g.area), n3(g.volume)]),
      ),
      h("h4", {}, "Por nivel y material"),
      table(
        ["Nivel", "Material", "Elementos", "Área m²", "Volumen m³", "Volumen con merma m³"],
        result.materials.map((m) => [m.level, m.name, m.count, n2(m.area), n3(m.volume), n3(m.orderVolume)]),
      ),
      h(
        "p",
        { className: "hint", id: "quantities-notes" },
        `${result.totals.openings} aberturas descontadas (${n2(result.totals.openingArea)} m²) · ` +
          `${result.skipped.length} piezas sin medir · ${result.meshOnly.length} piezas medidas como malla cerrada`,
      ),
    );
    return result;
  }

  function open() {
    // Levels offered: those found in a takeoff of the whole project.
    const levels = [...new Set(takeoff(model.doc, { scope: "all" }).elements.map((e) => e.level))].sort((a, b) =>
      a.localeCompare(b, "es"),
    );
    const holder = h("div", { className: "quantities-result", id: "quantities-result" });
    const refresh = () => renderResult(holder);
    const scope = h(
      "select",
      { id: "quantities-scope", onchange: refresh },
      SCOPES.map(([value, label]) => h("option", { value }, label)),
    );
    const level = h(
      "select",
      { id: "quantities-level", onchange: refresh },
      [["", "Todos los niveles"], ...levels.map((l) => [l, l])].map(([value, label]) => h("option", { value }, label)),
    );
    const waste = h("input", {
      type: "number",
      id: "quantities-waste",
      value: "0",
      min: "0",
      max: "100",
      step: "1",
      oninput: refresh,
    });
    dialog.open({
      title: "Cantidades BIM",
      body: [
        h(
          "div",
          { className: "quantities-options" },
          h("label", { htmlFor: "quantities-scope" }, "Alcance"),
          scope,
          h("label", { htmlFor: "quantities-level" }, "Nivel"),
          level,
          h("label", { htmlFor: "quantities-waste" }, "Merma de materiales %"),
          waste,
        ),
        holder,
      ],
      buttons: [
        { label: "Cerrar", action: "dialog-close" },
        { label: "Exportar CSV", action: "dialog-submit" },
      ],
      accept: () => {
        const result = takeoff(model.doc, options());
        editor.download(takeoffFileName(model.doc.name), "text/csv;charset=utf-8", takeoffCsv(result));
        return false; // the figures stay on screen beside the downloaded file
      },
    });
    refresh();
  }

  function openReview() {
    const review = bimReview(model.doc);
    const summary = Object.entries(review.resumen).map(([tipo, count]) => [tipo, count]);
    dialog.open({
      title: "BIM · Revisión de información",
      body: [
        h(
          "p",
          { id: "bim-review-summary" },
          `${review.revisados} elementos revisados · ${review.total_incidencias} incidencias`,
        ),
        table(["Tipo", "Incidencias"], summary),
        review.incidencias.length
          ? table(
              ["Elemento", "Incidencia"],
              review.incidencias.map((i) => [i.nombre, i.mensaje]),
            )
          : h("p", { className: "hint" }, "La información BIM está completa."),
        review.truncado ? h("p", { className: "hint" }, "Se muestran las primeras 500 incidencias.") : null,
      ],
      buttons: [{ label: "Cerrar", action: "dialog-close" }],
    });
  }

  commands.register({ quantities08: open, bim08: openReview });
  // Ribbon entries that open a dialog and give the view back to the tool the user had.
  for (const [id, label, hint, icon, run] of [
    ["quantities08", "Cantidades BIM", "Mide el modelo por nivel, categoría y material.", "∑", open],
    [
      "bim-audit59",
      "Revisar información BIM",
      "Lista los elementos con datos BIM que faltan o se repiten.",
      "✓",
      openReview,
    ],
  ]) {
    toolbox.register({
      id,
      label,
      hint,
      icon,
      activate() {
        queueMicrotask(() => toolbox.select("select"));
        editor.guard(run);
      },
    });
  }
}
