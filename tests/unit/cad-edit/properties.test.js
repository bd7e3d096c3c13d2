import test from "node:test";
import assert from "node:assert/strict";
import {
  INVALID_PROPERTIES,
  applyProperties,
  propertyValues,
} from "../../../web/ulmacad/editor/src/modify/properties.js";

const P = (x, y) => ({ x, y });

test("property values: own colour else the layer's, coordinates with 3 decimals, text height from pixels", () => {
  const v = propertyValues({ type: "line", a: P(1, 2), b: P(3.14159, 4), layer: "Muros" }, "#56b7e8");
  assert.deepEqual(v, {
    layer: "Muros",
    color: "#56b7e8",
    lineweight: 0.25,
    linetype: "CONTINUOUS",
    x1: "1.000",
    y1: "2.000",
    x2: "3.142",
    y2: "4.000",
  });
  assert.equal(propertyValues({ type: "text", a: P(0, 0), textHeight: 20 }, "#ffffff", 40).textHeight, 0.5);
});

test("applying: every field at once; blank keeps; invalid refuses the whole change", () => {
  const line = { type: "line", a: P(0, 0), b: P(1, 0), color: "#ffffff", civilTag: 7 };
  const out = applyProperties(line, {
    layer: "Cotas",
    color: "#FF0000",
    lineweight: "0.5",
    linetype: "DASHED",
    x1: "",
    y1: "2",
    x2: "5,5",
    y2: " ",
  });
  assert.deepEqual(out, {
    type: "line",
    a: P(0, 2),
    b: P(5.5, 0),
    color: "#ff0000",
    civilTag: 7,
    layer: "Cotas",
    lineweight: 0.5,
    linetype: "DASHED",
  });
  assert.equal(line.color, "#ffffff", "the source record is untouched");
  const rows = [
    [{ x1: "abc" }, INVALID_PROPERTIES],
    [{ y2: "Infinity" }, INVALID_PROPERTIES],
    [{ x1: "200000" }, "Coordenada fuera del límite de 100000"],
    [{ color: "red" }, "Color no válido"],
    [{ lineweight: "0" }, "Grosor de línea no válido"],
  ];
  for (const [values, message] of rows) assert.throws(() => applyProperties(line, values), { message });
  const text = { type: "text", a: P(0, 0), text: "a", textHeight: 20 };
  assert.throws(() => applyProperties(text, { textHeight: "-1" }), { message: INVALID_PROPERTIES });
  const t = applyProperties(text, { textHeight: "0.35" });
  assert.equal(t.textHeightWorld, 0.35);
  assert.equal("textHeight" in t, false);
});
