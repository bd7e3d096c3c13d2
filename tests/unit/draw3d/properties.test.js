// The properties panel's reading of walls: openings edited as fields, layered totals read only.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeObject, newDocument } from "../../../web/src/model/index.js";
import { assemblyPreset } from "../../../web/src/geometry/index.js";
import { openingKey, propertyTexts, readPropertyForm } from "../../../web/src/shell/property-fields.js";

const wall = () =>
  makeObject("wall", {
    length: 4,
    h: 2.8,
    thickness: 0.18,
    layers: assemblyPreset("wall"),
    openings: [
      { id: "p1", kind: "door", offset: 0.5, width: 0.9, height: 2.1, sill: 0, angle: 45 },
      { id: "v1", kind: "window", offset: 2, width: 1, height: 1.2, sill: 0.9 },
    ],
  });

test("las aberturas se editan en el panel: ancho, alto, antepecho, desfase y apertura de la puerta", () => {
  const doc = newDocument();
  const object = wall();
  const shown = propertyTexts(object, doc);
  assert.equal(shown[openingKey("p1", "angle")], "45");
  assert.equal(shown[openingKey("v1", "angle")], undefined, "una ventana no tiene apertura");
  const form = { ...shown, [openingKey("v1", "width")]: "120 cm", [openingKey("p1", "angle")]: "90" };
  const next = readPropertyForm(object, form, shown, doc);
  assert.equal(next.params.openings[1].width, 1.2);
  assert.equal(next.params.openings[0].angle, 90);
  // An opening that would leave the wall is refused by the wall's rule.
  assert.throws(
    () => readPropertyForm(object, { ...shown, [openingKey("v1", "offset")]: "3.5" }, shown, doc),
    /La abertura debe caber dentro del muro\./,
  );
  assert.throws(
    () => readPropertyForm(object, { ...shown, [openingKey("v1", "offset")]: "0.8" }, shown, doc),
    /Las aberturas no pueden superponerse\./,
  );
});

test("el espesor de un muro por capas es la suma de las capas: el panel no lo escribe", () => {
  const doc = newDocument();
  const object = wall();
  const shown = propertyTexts(object, doc);
  const next = readPropertyForm(object, { ...shown, thickness: "0.5" }, shown, doc);
  assert.equal(next.params.thickness, 0.18);
});
