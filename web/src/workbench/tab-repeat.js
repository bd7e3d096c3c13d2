// "Repetir": spreading one element's material, height or position over similar elements, shown
// first as a list of ticked changes and applied as one undoable action.
import { ProposalMemory, applyRepeat, elementIndex, previewRepeat, repeatAppliedMessage } from "../model/index.js";
import { h } from "../shell/dom.js";

const PROPERTIES = [
  ["material", "Material"],
  ["height", "Altura"],
  ["position", "Posición"],
];
const MODES = [
  ["equal", "Igual"],
  ["delta", "Mismo desplazamiento"],
  ["relation", "Relación con losa"],
];
const SCOPES = [
  ["type-level", "Mismo tipo y nivel"],
  ["selection", "Selección"],
  ["type", "Mismo tipo"],
  ["level", "Mismo nivel"],
  ["facade", "Misma fachada"],
  ["project", "Todo el proyecto"],
];

const select = (id, options, value) =>
  h(
    "select",
    { id },
    options.map(([v, label]) => h("option", { value: v, selected: v === value }, label)),
  );

/** Reads "1.2" or "1, 2, 3" as a number or a 3-vector; empty gives undefined. */
function readValue(text) {
  const t = String(text ?? "").trim();
  if (!t) return undefined;
  const parts = t
    .split(/[;\s]+|,(?=\s)/)
    .filter(Boolean)
    .map((p) => Number(p.replace(",", ".")));
  return parts.length === 3 ? parts : parts[0];
}

export function createRepeatTab({ host }) {
  const memory = new ProposalMemory();
  let current = null;
  const form = {
    sourceId: "",
    property: "material",
    mode: "equal",
    scope: "type-level",
    previous: "",
    referenceId: "",
  };

  function request() {
    return {
      sourceId: form.sourceId,
      property: form.property,
      mode: form.mode,
      scope: form.scope,
      ids: host.selection(),
      previousValue: readValue(form.previous),
      referenceId: form.referenceId || undefined,
    };
  }

  function preview() {
    const proposal = memory.remember(previewRepeat(host.model.doc, host.model.revision, request()));
    current = proposal.id;
    host.choose(proposal.changes.map((c) => c.id));
    return proposal;
  }

  function apply(id = current, ticked = null) {
    const proposal = memory.get(id);
    const chosen = ticked ? { ...proposal, changes: proposal.changes.filter((c) => ticked.has(c.id)) } : proposal;
    let result;
    host.mutate(
      "Aplicar cambio a conjunto",
      (doc) => {
        result = applyRepeat(doc, host.model.revision, chosen, host.validate);
      },
      { origin: "set" },
    );
    memory.forget(id);
    if (current === id) current = null;
    return result;
  }

  function sourceEntry() {
    const entry = elementIndex(host.model.doc).find((e) => e.id === form.sourceId);
    if (!entry) throw new Error("Selecciona un elemento de origen.");
    if (entry.locked) throw new Error("Elemento bloqueado.");
    return entry;
  }

  function render(body, _env, { setStatus, run, render: again }) {
    const entries = elementIndex(host.model.doc).filter((e) => !e.object.creator09);
    if (!form.sourceId) form.sourceId = host.selection()[0] ?? "";
    const bind = (el, key) => {
      el.addEventListener("change", () => (form[key] = el.value));
      return el;
    };
    const type = h("input", { id: "workbench70-type", placeholder: "Tipo BIM (typeId)", maxLength: 80 });
    const facade = h("input", { id: "workbench70-facade", placeholder: "Fachada", maxLength: 80 });
    const material = h("input", { id: "workbench70-material", placeholder: "Material de origen", maxLength: 80 });
    body.append(
      h("label", { htmlFor: "workbench70-source" }, "Elemento de origen"),
      bind(
        select(
          "workbench70-source",
          [["", "—"], ...entries.map((e) => [e.id, `${e.opening ? e.object.kind : e.object.name} · ${e.level}`])],
          form.sourceId,
        ),
        "sourceId",
      ),
      h("label", { htmlFor: "workbench70-property" }, "Propiedad"),
      bind(select("workbench70-property", PROPERTIES, form.property), "property"),
      h("label", { htmlFor: "workbench70-mode" }, "Modo"),
      bind(select("workbench70-mode", MODES, form.mode), "mode"),
      h("label", { htmlFor: "workbench70-scope" }, "Alcance"),
      bind(select("workbench70-scope", SCOPES, form.scope), "scope"),
      h("label", { htmlFor: "workbench70-previous" }, "Valor anterior (modo desplazamiento)"),
      bind(h("input", { id: "workbench70-previous", value: form.previous }), "previous"),
      h("label", { htmlFor: "workbench70-reference" }, "Losa de referencia"),
      bind(
        select(
          "workbench70-reference",
          [["", "—"], ...entries.filter((e) => e.object.type === "slab").map((e) => [e.id, e.object.name])],
          form.referenceId,
        ),
        "referenceId",
      ),
      h("div", { className: "fp-row" }, type, facade),
      h("button", {
        type: "button",
        textContent: "Guardar tipo y fachada",
        onclick: () =>
          run(() => {
            const entry = sourceEntry();
            host.mutate("Definir tipo de origen", (doc) => {
              const target = elementIndex(doc).find((e) => e.id === entry.id).object;
              if (entry.opening) target.typeId = type.value.trim().slice(0, 80);
              else {
                target.bim = { ...(target.bim ?? {}), typeId: type.value.trim().slice(0, 80) };
                target.bim.facade = facade.value.trim().slice(0, 80);
              }
            });
            setStatus("Tipo de origen guardado.");
          }),
      }),
      h("div", { className: "fp-row" }, material),
      h("button", {
        type: "button",
        textContent: "Cambiar solo el origen",
        onclick: () =>
          run(() => {
            const entry = sourceEntry();
            const value = material.value.trim();
            if (!value || value.length > 80) throw new Error("Material no válido.");
            host.mutate("Editar material de origen", (doc) => {
              elementIndex(doc).find((e) => e.id === entry.id).object.material = value;
            });
            setStatus("Material de origen cambiado.");
          }),
      }),
      h(
        "div",
        { className: "fp-row" },
        h("button", {
          type: "button",
          textContent: "Previsualizar candidatos",
          onclick: () =>
            run(() => {
              sourceEntry();
              const p = preview();
              again();
              setStatus(`${p.changes.length} cambios · ${p.skipped.length} excluidos o protegidos`);
            }),
        }),
      ),
    );
    if (!current) return;
    const proposal = memory.get(current);
    const boxes = proposal.changes.map((c) =>
      h("input", { type: "checkbox", checked: true, value: c.id, dataset: { change: c.id } }),
    );
    body.append(
      h(
        "p",
        { id: "workbench70-repeat-count" },
        `${proposal.changes.length} cambios · ${proposal.skipped.length} excluidos o protegidos`,
      ),
      h(
        "ul",
        {},
        proposal.changes.map((c, i) =>
          h("li", {}, h("label", {}, boxes[i], ` ${c.name}: ${JSON.stringify(c.before)} → ${JSON.stringify(c.after)}`)),
        ),
      ),
      h(
        "div",
        { className: "fp-row" },
        h("button", {
          type: "button",
          textContent: "Aplicar como una acción",
          onclick: () =>
            run(() => {
              const ticked = new Set(boxes.filter((b) => b.checked).map((b) => b.value));
              const result = apply(current, ticked);
              setStatus(repeatAppliedMessage(result));
              again();
            }),
        }),
        h("button", {
          type: "button",
          textContent: "Cancelar propuesta",
          onclick: () => {
            memory.forget(current);
            current = null;
            setStatus("Propuesta cancelada.");
            again();
          },
        }),
      ),
    );
  }

  return {
    render,
    preview: (req) => {
      Object.assign(form, req ?? {});
      return preview();
    },
    apply: (id) => apply(id),
    memory,
    reset() {
      memory.clear();
      current = null;
      form.sourceId = "";
    },
  };
}
