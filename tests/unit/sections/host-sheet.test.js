// The sheet a host asks for by document kind: which drawing each kind gives, the host's fields on
// the page, the selection detail, and the messages of bad requests.
import { test } from "node:test";
import assert from "node:assert/strict";
import * as THREE from "three";
import { makeObject, newDocument } from "../../../web/src/model/index.js";
import { buildObjectMesh } from "../../../web/src/geometry/index.js";
import { hostSheet } from "../../../web/src/geometry/sections/host-sheet.js";

/** A 24 m wall along X and a 4 m one along Y, crossing at the origin, and a box aside. */
function source(selection = []) {
  const doc = newDocument();
  doc.name = "Casa & taller";
  doc.objects.push(
    makeObject("wall", { length: 24, thickness: 0.2, h: 3, openings: [] }, { pos: [-12, 0, 0] }),
    makeObject(
      "wall",
      { length: 4, thickness: 0.2, h: 3, openings: [] },
      { pos: [0, -2, 0], rot: [0, 0, Math.PI / 2] },
    ),
    makeObject("box", { w: 1, d: 1, h: 1 }, { pos: [10, 10, 0] }),
  );
  doc.objects[2].id = "caja";
  const root = new THREE.Group();
  for (const object of doc.objects) root.add(buildObjectMesh(object, { units: doc.units }));
  root.updateMatrixWorld(true);
  return { doc, root, selection };
}

const fields = { scale: 100, author: "Ana Pérez", title: "Entrega 1", revision: "B" };

test("each kind gives its drawing, on A3 at the asked scale with the host's fields", () => {
  const rows = [
    ["Corte X", /CORTE X · X = 0\.00 m · A3 · 1:100/],
    ["Corte Y", /CORTE Y · Y = 0\.00 m · A3 · 1:100/],
    ["Alzado frontal", /ALZADO FRONTAL · A3 · 1:100 · KORVADELO/],
    ["Alzado lateral", /ALZADO LATERAL · A3 · 1:100 · KORVADELO/],
    ["Planta", /PLANTA · A3 · 1:100 · KORVADELO/],
    ["Implantación", /PLANTA · A3 · 1:100 · KORVADELO/],
  ];
  for (const [kind, info] of rows) {
    const svg = hostSheet(source(), kind, fields);
    assert.match(svg, info, kind);
    assert.match(svg, /width="420mm" height="297mm"/, kind + ": A3");
    assert.match(svg, />Entrega 1</, kind + ": title");
    assert.match(svg, /Ana Pérez/, kind + ": author");
    if (kind.startsWith("Corte")) {
      assert.match(svg, />Proyecto: Casa &amp; taller</, kind + ": project line");
      assert.match(svg, />Revisión: B</, kind);
      assert.match(svg, /> ?[\d.]+ m</, kind + ": overall dimensions");
    } else {
      assert.match(svg, /REV B</, kind);
    }
  }
});

test("the detail draws only the selected objects; without a selection it is refused", () => {
  assert.throws(() => hostSheet(source([]), "Detalle de selección", fields), {
    message: "Selecciona elementos para el detalle.",
  });
  assert.throws(() => hostSheet(source(["no-existe"]), "Detalle de selección", fields), {
    message: "Selecciona elementos para el detalle.",
  });
  // Lines of the drawing group (the title rule is a line of its own).
  const lines = (svg) => (/<g fill="none"[^>]*>(.*?)<\/g>/.exec(svg)[1].match(/<line /g) || []).length;
  const detail = hostSheet(source(["caja"]), "Detalle de selección", { ...fields, scale: 50 });
  assert.match(detail, /PLANTA · A3 · 1:50/);
  // The 1 m box alone: its four plan edges.
  assert.equal(lines(detail), 4);
  assert.ok(lines(hostSheet(source(["caja"]), "Planta", { scale: 200 })) > 4, "the plan draws everything");
});

test("absent fields: fit to sheet, the project name as title, empty author and revision", () => {
  const svg = hostSheet(source(), "Planta");
  assert.match(svg, /Ajustado a hoja, sin escala de impresión/);
  assert.match(svg, />Casa &amp; taller</);
  assert.match(svg, /> · REV </);
  assert.match(hostSheet(source(), "Corte X", { scale: "200" }), /1:200/, "the scale as text of a list");
});

test("bad requests get their message", () => {
  const rows = [
    [undefined, fields, "Indica el tipo de lámina."],
    ["  ", fields, "Indica el tipo de lámina."],
    [7, fields, "Indica el tipo de lámina."],
    ["Planta", "1:100", "Opciones de lámina inválidas."],
    ["Planta", { scale: 75 }, "Hoja o escala inválida."],
    ["Corte X", { scale: "1:100" }, "Hoja o escala inválida."],
    ["Corte Y", { scale: 50 }, "El corte no cabe en la hoja a esa escala. Usa ajustar o una escala menor."],
  ];
  for (const [kind, options, message] of rows) {
    assert.throws(() => hostSheet(source(), kind, options), { message }, String(kind));
  }
  // A section plane that meets nothing: the model lies wholly at positive X.
  const far = source();
  far.root.position.x = 100;
  far.root.updateMatrixWorld(true);
  assert.throws(() => hostSheet(far, "Corte X", fields), {
    message: "El plano no atraviesa geometría visible. Cambia la cota o posición del corte.",
  });
});
