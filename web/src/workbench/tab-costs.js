// "Costos": the price base read from the user's CSV, the budget of the measured model, its
// percentages and its CSV.
import {
  BUDGET_FILE_NAME,
  PRICE_TEMPLATE,
  PRICE_TEMPLATE_NAME,
  budgetCsv,
  budgetSettingsOf,
  checkBudgetSettings,
  computeBudget,
  ensureCollaboration,
  parsePriceCsv,
} from "../model/index.js";
import { h } from "../shell/dom.js";

const KIND_LABELS = [
  ["material", "Materiales"],
  ["labor", "Mano de obra"],
  ["equipment", "Equipos"],
];
const n2 = (x) => x.toFixed(2);

/** Replaces the project's price base with the rows of a price file; a bad file changes nothing. */
export function importPriceBase(host, text) {
  const rows = parsePriceCsv(text);
  host.mutate("Importar base de precios", (doc) => {
    ensureCollaboration(doc).prices = rows;
  });
  return rows;
}

/** Stores the percentages once a budget with them can be computed. */
export function applyPercentages(host, settings) {
  checkBudgetSettings(settings);
  computeBudget(host.model.doc, host.quantities(), settings);
  host.mutate("Porcentajes de presupuesto", (doc) => {
    ensureCollaboration(doc).budgetSettings = { indirect: settings.indirect, tax: settings.tax };
  });
}

/** "Subtotal conocido: 123.20 USD · 1 partidas pendientes; 0 elementos fuera de medición." */
export function budgetSummary(budget) {
  return `Subtotal conocido: ${n2(budget.knownTotal)} ${budget.currency} · ${budget.pending} partidas pendientes; ${budget.excluded.length} elementos fuera de medición.`;
}

const percent = (text) => {
  const trimmed = String(text).trim().replace(",", ".");
  return trimmed === "" ? Number.NaN : Number(trimmed);
};

export function renderCostsTab(body, { host }, { setStatus, run, render }) {
  const file = h("input", { type: "file", id: "workbench70-prices", accept: ".csv,text/csv" });
  file.addEventListener("change", () =>
    run(async () => {
      const chosen = file.files?.[0];
      if (!chosen) return;
      const rows = importPriceBase(host, await chosen.text());
      setStatus("Base de precios guardada en el proyecto.");
      render();
      return rows;
    }),
  );
  const settings = budgetSettingsOf(host.model.doc);
  const indirect = h("input", { id: "workbench70-indirect", inputMode: "decimal", value: String(settings.indirect) });
  const tax = h("input", { id: "workbench70-tax", inputMode: "decimal", value: String(settings.tax) });
  body.append(
    h("label", { htmlFor: "workbench70-prices" }, "Base de precios (CSV)"),
    file,
    h(
      "div",
      { className: "fp-row" },
      h("button", {
        type: "button",
        textContent: "Descargar plantilla",
        onclick: () => run(() => host.download(PRICE_TEMPLATE_NAME, "text/csv;charset=utf-8", PRICE_TEMPLATE)),
      }),
      h("button", { type: "button", textContent: "Actualizar cantidades", onclick: () => run(render) }),
      h("button", {
        type: "button",
        textContent: "Exportar presupuesto CSV",
        onclick: () =>
          run(() => {
            const text = budgetCsv(computeBudget(host.model.doc, host.quantities()));
            host.download(BUDGET_FILE_NAME, "text/csv;charset=utf-8", text);
            setStatus("Presupuesto exportado: " + BUDGET_FILE_NAME);
          }),
      }),
    ),
    h("label", { htmlFor: "workbench70-indirect" }, "Indirectos %"),
    indirect,
    h("label", { htmlFor: "workbench70-tax" }, "Impuestos %"),
    tax,
    h("button", {
      type: "button",
      textContent: "Aplicar porcentajes",
      onclick: () =>
        run(() => {
          applyPercentages(host, { indirect: percent(indirect.value), tax: percent(tax.value) });
          setStatus("Porcentajes guardados en el proyecto.");
        }),
    }),
  );
  let budget;
  try {
    budget = computeBudget(host.model.doc, host.quantities());
  } catch (err) {
    body.append(
      h("p", { id: "workbench70-budget-error", className: "fp-status", dataset: { kind: "error" } }, err.message),
    );
    return;
  }
  body.append(
    h(
      "div",
      { className: "fp-row", id: "workbench70-kinds" },
      KIND_LABELS.map(([kind, label]) => h("span", {}, `${label}: ${n2(budget.byKind[kind])}`)),
    ),
    h("p", { id: "workbench70-budget-total" }, budgetSummary(budget)),
    h(
      "table",
      { id: "workbench70-budget" },
      h(
        "tbody",
        {},
        budget.lines.map((line) =>
          h(
            "tr",
            { dataset: { element: line.elementId, status: line.status } },
            h(
              "td",
              {},
              h("button", {
                type: "button",
                textContent: line.name,
                title: "Seleccionar el elemento",
                onclick: () => run(() => host.choose([line.elementId])),
              }),
            ),
            h("td", {}, line.quantity === null ? "Sin partida" : `${line.quantity.toFixed(3)} ${line.unit}`),
            h("td", {}, line.price === null ? "sin precio" : `× ${line.price}`),
            h("td", {}, line.subtotal === null ? "pendiente" : `= ${n2(line.subtotal)}`),
            h(
              "td",
              { className: "fp-hint" },
              [line.formula, line.source, line.date, line.location].filter(Boolean).join(" · "),
            ),
          ),
        ),
      ),
    ),
  );
}
