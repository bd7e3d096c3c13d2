// "Proyecto": identity and revision, local revisions, decisions that protect elements, the last
// changes of the log.
import { ensureCollaboration, newRecordId } from "../model/index.js";
import { isQuotaError, readRevisions, revisionDocument, saveRevision } from "../model/storage/index.js";
import { h } from "../shell/dom.js";

export const DECISION_LABELS = Object.freeze({ proposed: "Propuesta", accepted: "Aceptada", superseded: "Sustituida" });
const MAX_DECISION_TEXT = 1500;
const SHOWN_EVENTS = 8;
const draft = { decision: "" };

/** "R12 · Mover · 2 elementos": one line of the change log. */
export function eventLine(event) {
  return "R" + event.revision + " · " + event.label + " · " + (event.changes?.length ?? 0) + " elementos";
}

/** Adds a decision protecting `ids` (one change "Registrar decisión"). */
export function addDecision(host, text, ids) {
  const clean = String(text ?? "").trim();
  if (!clean) throw new Error("Escribe la decisión.");
  return host.mutate("Registrar decisión", (doc) => {
    const record = ensureCollaboration(doc);
    if (record.decisions.length >= 1000) throw new Error("Datos de colaboración demasiado grandes.");
    record.decisions.push({
      id: newRecordId(),
      text: clean.slice(0, MAX_DECISION_TEXT),
      status: "proposed",
      protectedIds: [...ids],
      revision: host.model.revision + 1,
    });
  });
}

/** Sets a decision's status ("accepted" or "superseded") in one labelled change. */
export function setDecisionStatus(host, id, status) {
  const label = status === "accepted" ? "Aceptar decisión" : "Sustituir decisión";
  return host.mutate(label, (doc) => {
    const decision = ensureCollaboration(doc).decisions.find((d) => d.id === id);
    if (!decision) throw new Error("Decisión no encontrada.");
    decision.status = status;
  });
}

export function renderProjectTab(body, { host, editor, storage }, { setStatus, run, render }) {
  const doc = host.model.doc;
  const record = doc.collaboration70;
  body.append(
    h("h3", { id: "workbench70-name" }, doc.name),
    h("p", { id: "workbench70-revision" }, `Revisión ${host.model.revision} · ${doc.objects.length} objetos`),
    h("p", { className: "fp-hint" }, host.saveStatus()),
    h("p", { className: "fp-hint" }, host.exportStatus()),
    h(
      "div",
      { className: "fp-row" },
      h("button", {
        type: "button",
        textContent: "Guardar revisión con miniatura",
        onclick: () =>
          run(() => {
            let thumbnail;
            try {
              thumbnail = host.capture(320, null, "image/jpeg").dataURL;
            } catch {
              thumbnail = undefined;
            }
            try {
              saveRevision(storage, doc, undefined, thumbnail);
            } catch (err) {
              throw new Error(
                isQuotaError(err)
                  ? "Sin espacio para crear la revisión. Exporta el proyecto."
                  : "No se pudo crear la revisión local. Exporta el proyecto.",
                { cause: err },
              );
            }
            setStatus("Revisión local confirmada.");
            editor.events.emit("changed", "revision");
          }),
      }),
      h("button", {
        type: "button",
        textContent: "Exportar proyecto editable",
        onclick: () => run(() => setStatus("Exportación preparada: " + host.exportProject())),
      }),
    ),
  );

  let revisions = [];
  let revisionsNote = "Todavía no hay revisiones locales.";
  try {
    revisions = readRevisions(storage);
  } catch (err) {
    revisionsNote = err.message;
  }
  body.append(h("h3", {}, "Revisiones locales"));
  if (!revisions.length) body.append(h("p", { className: "fp-hint" }, revisionsNote));
  body.append(
    h(
      "ul",
      {},
      revisions.map((entry, i) =>
        h(
          "li",
          { className: "fp-row" },
          entry.thumbnail ? h("img", { className: "fp-thumb", src: entry.thumbnail, alt: "" }) : null,
          h("span", {}, `${entry.name} · ${entry.savedAt}`),
          h("button", {
            type: "button",
            textContent: "Recuperar",
            dataset: { revisionIndex: String(i) },
            onclick: () =>
              run(() => {
                const restored = revisionDocument(entry);
                saveRevision(storage, host.model.doc, undefined, undefined, { keep: entry });
                host.load(restored);
                editor.toast("Revisión recuperada. El estado anterior se conservó.");
              }),
          }),
        ),
      ),
    ),
  );

  // The draft outlives redraws: choosing the elements to protect in the view redraws the page.
  const text = h("textarea", {
    value: draft.decision,
    oninput: (e) => (draft.decision = e.target.value),
    id: "workbench70-decision",
    rows: 2,
    maxLength: MAX_DECISION_TEXT,
    placeholder: "Decisión del proyecto",
  });
  body.append(
    h("h3", {}, "Decisiones"),
    h("label", { htmlFor: "workbench70-decision" }, "Nueva decisión (protege la selección)"),
    text,
    h("button", {
      type: "button",
      textContent: "Registrar decisión",
      onclick: () =>
        run(() => {
          const ids = host.selection();
          addDecision(host, text.value, ids);
          draft.decision = "";
          render();
          setStatus(`Decisión registrada · ${ids.length} elementos protegidos al aceptarla.`);
        }),
    }),
    h(
      "ul",
      { id: "workbench70-decisions" },
      record.decisions.map((d) =>
        h(
          "li",
          { dataset: { decision: d.id, status: d.status } },
          h("div", {}, `${DECISION_LABELS[d.status] ?? d.status} · ${d.text}`),
          h("div", { className: "fp-hint" }, `${d.protectedIds.length} elementos protegidos`),
          d.status === "proposed"
            ? h("button", {
                type: "button",
                textContent: "Aceptar decisión",
                onclick: () =>
                  run(() => {
                    setDecisionStatus(host, d.id, "accepted");
                    setStatus("Decisión aceptada.");
                  }),
              })
            : null,
          d.status !== "superseded"
            ? h("button", {
                type: "button",
                textContent: "Sustituir decisión",
                onclick: () =>
                  run(() => {
                    setDecisionStatus(host, d.id, "superseded");
                    setStatus("Decisión sustituida.");
                  }),
              })
            : null,
        ),
      ),
    ),
  );

  const events = record.events.slice(-SHOWN_EVENTS).reverse();
  body.append(
    h("h3", {}, "Últimos cambios"),
    h(
      "ul",
      { id: "workbench70-events" },
      events.map((event) =>
        h(
          "li",
          {},
          h("div", {}, eventLine(event)),
          h(
            "div",
            { className: "fp-hint" },
            event.changes
              .slice(0, 6)
              .map(
                (c) =>
                  `${c.id}: ${c.kind === "added" ? "añadido" : c.kind === "removed" ? "eliminado" : "modificado"} (${Object.keys(c.properties ?? {}).join(", ")})`,
              )
              .join(" · "),
          ),
        ),
      ),
    ),
  );
}
