import assert from "node:assert/strict";
import { test } from "node:test";
import {
  applyOpening,
  applyRepeat,
  previewOpening,
  previewRepeat,
  ProjectModel,
  ProposalMemory,
  repeatAppliedMessage,
  validate,
  validateOpening,
} from "../../../../web/src/model/index.js";
import { docWith, obj, opening, throwsMessage, wall } from "../fixtures.js";

const level = (name, extra = {}) => ({ bim: { level: name, ...extra } });

/** Walls on two levels, one locked, one protected, one of another type, and a slab. */
function project() {
  const doc = docWith([
    wall("src", [], { h: 2.8 }, level("P1", { typeId: "M1", facade: "Norte" })),
    wall("same", [], { h: 2.5 }, level("P1", { typeId: "M1" })),
    wall("locked", [], { h: 2.5 }, { ...level("P1", { typeId: "M1" }), locked: true }),
    wall("guarded", [opening("gv", 0)], { h: 2.5 }, level("P1", { typeId: "M1", facade: "Norte" })),
    wall("otherType", [], { h: 2.5 }, level("P1", { typeId: "M2", facade: "Norte" })),
    wall("otherLevel", [], { h: 2.5 }, level("P2", { typeId: "M1" })),
    obj("slab", "slab", {}, { pos: [0, 0, 3.2] }),
    obj("box", "box", {}, level("P1")),
  ]);
  const model = new ProjectModel(doc);
  model.transact("Registrar decisión", (d) =>
    d.collaboration70.decisions.push({ id: "d", text: "Fachada norte", status: "accepted", protectedIds: ["guarded"] }),
  );
  return model;
}

const preview = (model, request) => previewRepeat(model.doc, model.revision, { sourceId: "src", ...request });
const apply = (model, proposal, origin = {}) => {
  let result;
  model.mutate(
    "Aplicar cambio a conjunto",
    (doc) => (result = applyRepeat(doc, model.revision, proposal, validate)),
    origin,
  );
  return result;
};

test("repeating a height over type and level changes only matching elements, skipping locked and protected", () => {
  const model = project();
  const proposal = preview(model, { property: "height" });
  assert.deepEqual(
    proposal.changes.map((c) => [c.id, c.before, c.after]),
    [["same", 2.5, 2.8]],
  );
  assert.deepEqual(
    proposal.skipped.map((s) => [s.id, s.reason]),
    [
      ["locked", "Excluido o protegido"],
      ["guarded", "Excluido o protegido"],
    ],
  );
  const result = apply(model, proposal);
  assert.deepEqual(result, { changed: ["same"], skipped: ["locked", "guarded"] });
  assert.equal(repeatAppliedMessage(result), "1 cambios aplicados. Puedes deshacerlos juntos.");
  assert.equal(model.get("same").params.h, 2.8);
  assert.equal(model.undo(), "Aplicar cambio a conjunto");
  assert.equal(model.get("same").params.h, 2.5);
});

test("scopes limit the candidates", () => {
  const model = project();
  const ids = (request) =>
    preview(model, { property: "material", value: "brick", ...request }).changes.map((c) => c.id);
  assert.deepEqual(ids({ scope: "type" }), ["same", "otherLevel"]);
  assert.deepEqual(ids({ scope: "level" }), ["same", "otherType"]);
  assert.deepEqual(ids({ scope: "facade" }), ["otherType"]);
  assert.deepEqual(ids({ scope: "project" }), ["same", "otherType", "otherLevel"]);
  assert.deepEqual(ids({ scope: "selection", ids: ["otherLevel", "box"] }), ["otherLevel"]);
  assert.deepEqual(ids({ scope: "project", exclude: ["same"] }), ["otherType", "otherLevel"]);
});

test("delta and relation modes compute each candidate's own value", () => {
  const model = project();
  const delta = preview(model, { property: "height", mode: "delta", value: 3, previousValue: 2.8, scope: "project" });
  assert.deepEqual(
    delta.changes.map((c) => [c.id, Number(c.after.toFixed(9))]),
    [
      ["same", 2.7],
      ["otherType", 2.7],
      ["otherLevel", 2.7],
    ],
  );
  const moved = preview(model, {
    property: "position",
    mode: "delta",
    value: [1, 0, 0],
    previousValue: [0, 0, 0],
    scope: "project",
  });
  assert.deepEqual(moved.changes[0].after, [1, 0, 0]);
  const relation = preview(model, { property: "height", mode: "relation", referenceId: "slab", scope: "project" });
  assert.deepEqual(
    relation.changes.map((c) => [c.id, c.after]),
    [
      ["same", 3.2],
      ["otherType", 3.2],
      ["otherLevel", 3.2],
    ],
  );
});

test("repeat requests are refused with their messages", () => {
  const model = project();
  const rows = [
    [{ sourceId: "nada" }, "Selecciona un elemento de origen."],
    [{ property: "color" }, "Operación no compatible."],
    [{ scope: "mundo" }, "Operación no compatible."],
    [{ property: "material", mode: "delta" }, "Modo no compatible con la propiedad."],
    [{ property: "position", mode: "relation" }, "Modo no compatible con la propiedad."],
    [{ property: "height", mode: "relation", referenceId: "box" }, "Selecciona una losa horizontal de referencia."],
    [{ property: "height", mode: "delta", value: 3 }, "Falta el valor anterior del cambio original."],
    [{ property: "position", mode: "delta", value: [1, 0, 0] }, "Faltan coordenadas del cambio original."],
    [{ property: "height", value: -1 }, "La altura resultante no es válida."],
    [{ property: "position", value: [0, 0, 1e6] }, "Posición no válida."],
    [{ property: "material", value: "" }, "Material no válido."],
  ];
  for (const [request, message] of rows) throwsMessage(assert, () => preview(model, request), message);
  model.transact("Girar losa", (doc) => (doc.objects[6].rot = [0.1, 0, 0]));
  throwsMessage(
    assert,
    () => preview(model, { property: "height", mode: "relation", referenceId: "slab" }),
    "La relación requiere una losa horizontal sin giro.",
  );
  model.transact("Girar muro", (doc) => {
    doc.objects[6].rot = [0, 0, 0];
    doc.objects[1].rot = [0, 0, 0.5];
  });
  throwsMessage(
    assert,
    () => preview(model, { property: "height", mode: "relation", referenceId: "slab", scope: "project" }),
    "La relación requiere elementos verticales sin transformaciones dentro de grupos.",
  );
});

test("a proposal applied after any other change is refused and changes nothing", () => {
  const model = project();
  const proposal = preview(model, { property: "material", value: "brick" });
  model.transact("Otro cambio", (doc) => (doc.objects[7].material = "wood"));
  const before = JSON.stringify(model.doc);
  throwsMessage(assert, () => apply(model, proposal), "El proyecto cambió. Revisa nuevamente la propuesta.");
  assert.equal(JSON.stringify(model.doc), before);
  // Same content but a later revision is still another state.
  const again = preview(model, { property: "material", value: "brick" });
  model.transact("Ida", (doc) => (doc.objects[7].material = "concrete"));
  model.transact("Vuelta", (doc) => (doc.objects[7].material = "wood"));
  throwsMessage(assert, () => apply(model, again), "El proyecto cambió. Revisa nuevamente la propuesta.");
});

test("a repeat whose result fails validation leaves the document as it was", () => {
  const model = new ProjectModel(
    docWith([wall("a", [], { h: 3 }), wall("b", [opening("v", 0, 1, { height: 2.5, sill: 0 })])]),
  );
  const proposal = previewRepeat(model.doc, model.revision, { sourceId: "a", property: "height", value: 2 });
  const before = JSON.stringify(model.doc);
  throwsMessage(assert, () => apply(model, proposal), "La abertura debe caber dentro del muro.");
  assert.equal(JSON.stringify(model.doc), before);
});

test("an opening proposal is checked against its wall and added as one change", () => {
  const model = project();
  const proposal = previewOpening(
    model.doc,
    model.revision,
    "same",
    { offset: "1", width: 1, height: 1, sill: 1 },
    validateOpening,
  );
  assert.equal(proposal.opening.kind, "window");
  assert.equal(proposal.opening.offset, 1);
  assert.equal(proposal.wallId, "same");
  let id;
  model.mutate(
    "Incorporar abertura propuesta",
    (doc) => (id = applyOpening(doc, model.revision, proposal, validateOpening)),
  );
  assert.equal(model.get("same").params.openings.at(-1).id, id);
  const event = model.doc.collaboration70.events.at(-1);
  assert.deepEqual(
    event.changes.map((c) => c.kind),
    ["modified", "added"],
  );
  throwsMessage(
    assert,
    () =>
      model.mutate("Incorporar abertura propuesta", (doc) =>
        applyOpening(doc, model.revision, proposal, validateOpening),
      ),
    "El proyecto cambió. Revisa nuevamente la propuesta.",
  );
  const rows = [
    ["locked", {}, "Selecciona un muro BIM desbloqueado."],
    ["slab", {}, "Selecciona un muro BIM desbloqueado."],
    ["same", { kind: "arch" }, "Tipo de abertura inválido."],
    ["same", { offset: 3.5, width: 1, height: 1, sill: 0 }, "La abertura debe caber dentro del muro."],
    ["same", { offset: 1, width: 1, height: 1, sill: 1 }, "Las aberturas no pueden superponerse."],
  ];
  for (const [wallId, request, message] of rows) {
    throwsMessage(assert, () => previewOpening(model.doc, model.revision, wallId, request, validateOpening), message);
  }
  // An assistant may not add an opening to a protected wall.
  const guarded = previewOpening(
    model.doc,
    model.revision,
    "guarded",
    { offset: 2, width: 1, height: 1, sill: 0 },
    validateOpening,
  );
  throwsMessage(
    assert,
    () =>
      model.mutate("Incorporar abertura por asistente", (doc) =>
        applyOpening(doc, model.revision, guarded, validateOpening),
      ),
    "Elemento protegido por una decisión vigente: guarded",
  );
});

test("the proposal memory keeps the 50 newest", () => {
  const memory = new ProposalMemory();
  for (let i = 0; i < 51; i++) memory.remember({ id: "p" + i });
  assert.equal(memory.size, 50);
  throwsMessage(assert, () => memory.get("p0"), "Propuesta no encontrada.");
  throwsMessage(assert, () => memory.get(undefined), "Genera primero una vista previa.");
  assert.equal(memory.get("p50").id, "p50");
});
