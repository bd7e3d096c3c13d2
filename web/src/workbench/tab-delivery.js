// "Entrega": the delivery package and the review of what is still open.
import { budgetCsv, computeBudget, ensureCollaboration } from "../model/index.js";
import { h } from "../shell/dom.js";
import {
  DEFAULT_DEVELOPMENT,
  DELIVERY_FILE_NAME,
  DELIVERY_KINDS,
  buildDelivery,
  deliveryMessage,
  deliveryReview,
} from "./delivery.js";

const SCALES = ["50", "100", "200"];

function budgetOrNull(host) {
  try {
    return computeBudget(host.model.doc, host.quantities());
  } catch {
    return null;
  }
}

/** Builds the package, downloads it and records what was delivered. */
export function generateDelivery(
  host,
  { kinds, development = DEFAULT_DEVELOPMENT, scale = 100, author = "", title = "" },
) {
  const doc = host.model.doc;
  const budget = budgetOrNull(host);
  const result = buildDelivery(doc, {
    kinds,
    development,
    budget,
    sources: {
      sheet: (kind) => host.sheet(kind, { scale, author, title }),
      openingCSV: host.openingCSV,
      quantitiesCSV: host.quantitiesCSV,
      budgetCSV: () => budgetCsv(computeBudget(host.model.doc, host.quantities())),
    },
  });
  host.mutate("Registrar documentos de entrega", (d) => {
    const record = ensureCollaboration(d);
    record.deliverables = result.deliverables;
    record.development = development;
  });
  host.download(DELIVERY_FILE_NAME, "application/zip", result.zip);
  return result;
}

export function renderDeliveryTab(body, { host }, { setStatus, run }) {
  const doc = host.model.doc;
  const development = h("input", {
    id: "workbench70-development",
    value: doc.collaboration70.development || DEFAULT_DEVELOPMENT,
    maxLength: 80,
  });
  const boxes = DELIVERY_KINDS.map((kind) =>
    h("input", { type: "checkbox", value: kind, checked: kind !== "Detalle de selección" }),
  );
  const scale = h(
    "select",
    { id: "workbench70-scale" },
    SCALES.map((s) => h("option", { value: s, selected: s === "100" }, "1:" + s)),
  );
  const author = h("input", { id: "workbench70-author", maxLength: 80 });
  const title = h("input", { id: "workbench70-title", value: doc.name, maxLength: 200 });
  body.append(
    h("label", { htmlFor: "workbench70-development" }, "Nivel de desarrollo"),
    development,
    h("h3", {}, "Documentos"),
    h(
      "div",
      { id: "workbench70-kinds-list" },
      DELIVERY_KINDS.map((kind, i) => h("label", {}, boxes[i], " " + kind)),
    ),
    h("label", { htmlFor: "workbench70-scale" }, "Escala"),
    scale,
    h("label", { htmlFor: "workbench70-author" }, "Autor"),
    author,
    h("label", { htmlFor: "workbench70-title" }, "Título"),
    title,
    h("button", {
      type: "button",
      textContent: "Generar paquete de entrega",
      onclick: () =>
        run(() => {
          const result = generateDelivery(host, {
            kinds: boxes.filter((b) => b.checked).map((b) => b.value),
            development: development.value.trim() || DEFAULT_DEVELOPMENT,
            scale: Number(scale.value),
            author: author.value,
            title: title.value,
          });
          setStatus(deliveryMessage(result.deliverables));
        }),
    }),
    h("h3", {}, "Revisión de entrega"),
    h(
      "ul",
      { id: "workbench70-review" },
      deliveryReview(doc, budgetOrNull(host)).map((item) =>
        h("li", { dataset: { status: item.status } }, `${item.name}: ${item.status}`),
      ),
    ),
    h(
      "ul",
      { id: "workbench70-deliverables" },
      (doc.collaboration70.deliverables ?? []).map((d) =>
        h(
          "li",
          {},
          `${d.name}: ${d.status === "generated" ? "generado" : "falta"}${d.reason ? " · " + d.reason : ""} · R${d.revision}`,
        ),
      ),
    ),
  );
}
