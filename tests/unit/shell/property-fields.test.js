import assert from "node:assert/strict";
import { test } from "node:test";
import { makeObject, newDocument } from "../../../web/src/model/index.js";
import { propertyTexts, readPropertyForm } from "../../../web/src/shell/property-fields.js";

function docIn(units) {
  const doc = newDocument();
  doc.units = units;
  return doc;
}

test("the form shows lengths in the document's unit and rotations in degrees", () => {
  const box = makeObject("box", { w: 2.5 }, { pos: [1, 0, 0.25], rot: [0, 0, Math.PI / 2] });
  const texts = propertyTexts(box, docIn("cm"));
  assert.equal(texts.w, "250 cm");
  assert.equal(texts.pos0, "100 cm");
  assert.equal(texts.rot2, "90");
  assert.equal(texts.scale0, "1");
});

test("only edited fields change, read in the document's unit, and the result is checked", () => {
  const doc = docIn("cm");
  const box = makeObject("box", {}, { rot: [0, 0, 0.123456789] });
  const shown = propertyTexts(box, doc);
  const next = readPropertyForm(box, { ...shown, w: "45", pos2: "1,5 m", name: " Caja " }, shown, doc);
  assert.equal(next.params.w, 0.45);
  assert.equal(next.pos[2], 1.5);
  assert.equal(next.name, "Caja");
  assert.equal(next.rot[2], 0.123456789, "an untouched rotation keeps its exact value");
  assert.equal(next.params.d, 3);
});

test("bad values are refused with their messages", () => {
  const doc = docIn("m");
  const stair = makeObject("stair");
  const shown = propertyTexts(stair, doc);
  const rows = [
    [{ steps: "0" }, "Peldaños: usa un entero entre 1 y 300."],
    [{ w: "-1" }, "Ancho: usa un valor entre 0 y 100 000 m."],
    [{ w: "abc" }, "Medida inválida. Ejemplos: 2.5 m, 25 cm, 8 ft."],
    [{ scale1: "0" }, "La escala no puede ser cero."],
    [{ rot0: "x" }, "Revisa los valores numéricos."],
    [{ name: "  " }, "Escribe un nombre."],
    [{ layer: "nada" }, "La capa elegida ya no existe."],
  ];
  for (const [change, message] of rows) {
    assert.throws(
      () => readPropertyForm(stair, { ...shown, ...change }, shown, doc),
      { message },
      JSON.stringify(change),
    );
  }
  const wall = makeObject("wall", {
    openings: [{ id: "d", kind: "door", offset: 3, width: 0.9, height: 2.1, sill: 0 }],
  });
  const wallShown = propertyTexts(wall, doc);
  assert.throws(() => readPropertyForm(wall, { ...wallShown, length: "3" }, wallShown, doc), {
    message: "La abertura debe caber dentro del muro.",
  });
});
