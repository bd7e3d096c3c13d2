// BIM envelope generators: the pieces of each kind, the limits of the record, the document's rule
// for groups holding a record, and regeneration keeping the group's identity.
import assert from "node:assert/strict";
import { test } from "node:test";
import { makeObject, newDocument, validate } from "../../../web/src/model/index.js";
import {
  checkEnvelopeGenerator,
  envelopeGenerator,
  rampSlope,
  regenerateEnvelope,
} from "../../../web/src/geometry/envelope/envelope.js";
import { buildObjectMesh } from "../../../web/src/geometry/index.js";
import { localBounds } from "../geometry/invariants.js";

const named = (group, name) => group.params.children.filter((c) => c.name === name);
const close = (a, b) => Math.abs(a - b) < 1e-9;

test("muro cortina de 6 m y 4 módulos: 5 montantes, 2 travesaños y 4 paños de 1.45 m", () => {
  const g = envelopeGenerator({ kind: "curtain", length: 6, count: 4, height: 3, thickness: 0.12 });
  assert.equal(g.name, "Muro cortina");
  assert.deepEqual(g.bim, { category: "Muro cortina", level: "Planta baja", code: "" });
  const mullions = named(g, "Montante");
  assert.equal(mullions.length, 5);
  assert.deepEqual(
    mullions.map((m) => m.pos[0]),
    [0, 1.5, 3, 4.5, 6],
  );
  assert.ok(mullions.every((m) => m.material === "steel" && close(m.params.h, 3) && close(m.params.d, 0.12)));
  assert.equal(named(g, "Travesaño").length, 2);
  const panes = named(g, "Paño de vidrio");
  assert.equal(panes.length, 4);
  for (const [i, pane] of panes.entries()) {
    assert.ok(close(pane.params.w, 1.45), String(pane.params.w));
    assert.ok(close(pane.pos[0] + pane.params.w / 2, (i + 0.5) * 1.5));
    assert.equal(pane.material, "glass");
  }
  assert.throws(() => envelopeGenerator({ kind: "curtain", length: 6, count: 64 }), {
    message: "Los paños deben superar 15 cm.",
  });
  assert.throws(() => envelopeGenerator({ kind: "curtain", height: 0.1 }), {
    message: "Los paños deben superar 15 cm.",
  });
});

test("barandilla de un módulo: dos postes, en 0 y en L; travesaño a media altura y pasamanos arriba", () => {
  const g = envelopeGenerator({ kind: "rail", length: 2.5, count: 1, height: 1 });
  assert.deepEqual(
    named(g, "Poste").map((p) => p.pos[0]),
    [0, 2.5],
  );
  assert.deepEqual(named(g, "Travesaño")[0].pos, [0, 0, 0.5]);
  assert.deepEqual(named(g, "Pasamanos")[0].pos, [0, 0, 1]);
});

test("rampa cerrada con su pendiente, cimiento corrido y zona con su nombre", () => {
  const ramp = envelopeGenerator({ kind: "ramp", length: 8, width: 1.5, height: 0.6, thickness: 0.2 });
  const mesh = ramp.params.children[0];
  assert.equal(mesh.params.indices.length, 36);
  const edges = new Map();
  const ix = mesh.params.indices;
  for (let i = 0; i < ix.length; i += 3) {
    for (const [a, b] of [
      [ix[i], ix[i + 1]],
      [ix[i + 1], ix[i + 2]],
      [ix[i + 2], ix[i]],
    ])
      edges.set(a + ">" + b, (edges.get(a + ">" + b) ?? 0) + 1);
  }
  for (const [key, n] of edges) {
    const [a, b] = key.split(">");
    assert.equal(n, 1, key);
    assert.equal(edges.get(b + ">" + a), 1, "arista sin pareja " + key);
  }
  assert.ok(close(rampSlope({ kind: "ramp", length: 8, height: 0.6 }), 7.5));
  const bounds = localBounds(buildObjectMesh(ramp));
  const near = (a, b) => Math.abs(a - b) < 1e-6; // the mesh holds 32-bit floats
  assert.ok(near(bounds.max.z, 0.8) && near(bounds.max.x, 8) && near(bounds.max.y, 1.5), JSON.stringify(bounds));

  const footing = envelopeGenerator({ kind: "foundation", length: 5, width: 0.6, height: 0.5 });
  assert.deepEqual(footing.params.children[0].params, { w: 5, d: 0.6, h: 0.5 });
  assert.equal(footing.bim.category, "Cimentación");

  const zone = envelopeGenerator({ kind: "zone", name: "Cocina", length: 4, width: 3, level: "x".repeat(100) });
  assert.equal(zone.name, "Cocina");
  assert.equal(zone.bim.level.length, 80);
  assert.deepEqual(zone.params.children[0].params.points[2], [4, 3]);
  assert.equal(zone.params.children[0].color, "#8abada");
});

test("límites del registro", () => {
  const range = "Usa dimensiones de 0.01–1000 m y entre 1 y 64 módulos.";
  const rows = [
    [{ length: 0.001 }, range],
    [{ width: 1001 }, range],
    [{ height: Number.NaN }, range],
    [{ thickness: "abc" }, range],
    [{ kind: "rail", count: 0 }, range],
    [{ kind: "rail", count: 65 }, range],
    [{ kind: "rail", count: 2.5 }, range],
    [{ kind: "stair" }, "Generador BIM inválido."],
  ];
  for (const [record, message] of rows)
    assert.throws(() => checkEnvelopeGenerator(record), { message }, JSON.stringify(record));
  assert.deepEqual(checkEnvelopeGenerator({}), {
    kind: "curtain",
    length: 6,
    width: 1.2,
    height: 3,
    count: 4,
    thickness: 0.12,
    name: "Ambiente",
    level: "Planta baja",
  });
});

test("el documento exige un grupo con un registro válido", () => {
  const doc = newDocument();
  doc.objects = [envelopeGenerator({ kind: "rail" })];
  assert.doesNotThrow(() => validate(doc));
  const broken = newDocument();
  const g = envelopeGenerator({ kind: "rail" });
  g.params.generator23.count = 99;
  broken.objects = [g];
  assert.throws(() => validate(broken), { message: "Generador BIM inválido." });
  const onBox = newDocument();
  onBox.objects = [makeObject("box", { generator23: { kind: "rail" } })];
  assert.throws(() => validate(onBox), { message: "Generador BIM inválido." });
});

test("editar el generador rehace las piezas y conserva id, posición, giro, escala y capa", () => {
  const g = envelopeGenerator({ kind: "curtain" }, { pos: [1, 2, 3], rot: [0, 0, 1], scale: [1, 1, 2], layer: "l2" });
  const edited = regenerateEnvelope(g, { ...g.params.generator23, count: 6 });
  assert.equal(edited.id, g.id);
  assert.deepEqual([edited.pos, edited.rot, edited.scale, edited.layer], [g.pos, g.rot, g.scale, g.layer]);
  assert.equal(named(edited, "Paño de vidrio").length, 6);
  assert.equal(edited.params.generator23.count, 6);
  assert.throws(() => regenerateEnvelope(makeObject("group", {}), {}), { message: "Selecciona un generador BIM." });
});
