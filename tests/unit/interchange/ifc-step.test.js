import assert from "node:assert/strict";
import { test } from "node:test";
import {
  createStepWriter,
  globalId,
  INVALID_NUMBER,
  joinedBytes,
  stepReal,
  stepString,
} from "../../../web/src/interchange/ifc/step-text.js";
import { exportEntity } from "../../../web/src/interchange/ifc/ifc-tables.js";

test("reals: 7 decimals, shortest form, always a point in the mantissa", () => {
  const rows = [
    [1, "1."],
    [0.25, "0.25"],
    [-0, "0."],
    [-2.5, "-2.5"],
    [1 / 3, "0.3333333"],
    [0.00000004, "0."],
    [1e-7, "1.E-7"],
    [1e21, "1.E+21"],
    [123456.123456789, "123456.1234568"],
  ];
  for (const [value, text] of rows) assert.equal(stepReal(value), text, String(value));
  for (const bad of [NaN, Infinity, -Infinity, "1", undefined]) {
    assert.throws(() => stepReal(bad), { message: INVALID_NUMBER });
  }
});

test("strings: quotes and backslashes doubled, runs outside printable ASCII as one \\X2\\ group", () => {
  const rows = [
    ["Planta d'Ñandú", "'Planta d''\\X2\\00D1\\X0\\and\\X2\\00FA\\X0\\'"],
    ["C:\\obra", "'C:\\\\obra'"],
    ["línea\nnueva", "'l\\X2\\00ED\\X0\\nea\\X2\\000A\\X0\\nueva'"],
    ["🏠", "'\\X2\\D83CDFE0\\X0\\'"],
    ["añú", "'a\\X2\\00F100FA\\X0\\'"],
    [null, "''"],
    [undefined, "''"],
  ];
  for (const [value, text] of rows) assert.equal(stepString(value), text, String(value));
});

test("global identifiers: 22 characters of the IFC alphabet, stable per key, distinct per key", () => {
  const keys = ["element:o1", "element:o2", "props:o1", "level:Planta baja", "project:Casa", ""];
  const ids = keys.map(globalId);
  for (const id of ids) {
    assert.match(id, /^[0-3][0-9A-Za-z_$]{21}$/);
  }
  assert.equal(new Set(ids).size, keys.length);
  assert.deepEqual(keys.map(globalId), ids, "the same key gives the same identifier");
});

test("global identifiers agree with the plain bit-string reading of the four hashes", () => {
  const fnv = (key, seed) => {
    let h = seed >>> 0;
    for (let i = 0; i < key.length; i++) h = Math.imul(h ^ key.charCodeAt(i), 16777619) >>> 0;
    return h;
  };
  const alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
  const reference = (key) => {
    let bits = "0000";
    for (let t = 0; t < 4; t++)
      bits += fnv(key, (2166136261 + 7919 * t) % 4294967296)
        .toString(2)
        .padStart(32, "0");
    return Array.from({ length: 22 }, (_, i) => alphabet[parseInt(bits.slice(i * 6, i * 6 + 6), 2)]).join("");
  };
  for (const key of ["", "element:o1", "level:Planta d'Ñandú", "🏠", "x".repeat(500)]) {
    assert.equal(globalId(key), reference(key), key);
  }
});

test("the entity of an object follows the first matching category rule", () => {
  const o = (type, category) => ({ type, bim: category === undefined ? undefined : { category } });
  const rows = [
    [o("line"), "IFCANNOTATION", null],
    [o("dimension", "Muro"), "IFCANNOTATION", null],
    [o("box", "Muro cortina"), "IFCCURTAINWALL", "NOTDEFINED"],
    [o("box", "Muro de carga exterior"), "IFCWALL", "NOTDEFINED"],
    [o("box", "muro bajo"), "IFCWALL", "NOTDEFINED"],
    [o("slab", "Losa de cubierta"), "IFCSLAB", "FLOOR"],
    [o("slab", "Piso técnico"), "IFCSLAB", "FLOOR"],
    [o("slab", "Contrapiso"), "IFCCOVERING", "FLOORING"],
    [o("box", "Cimentación"), "IFCFOOTING", "STRIP_FOOTING"],
    [o("box", "Zapata aislada"), "IFCFOOTING", "PAD_FOOTING"],
    [o("box", "Barandilla"), "IFCRAILING", "GUARDRAIL"],
    [o("box", "Rampa"), "IFCRAMP", "STRAIGHT_RUN_RAMP"],
    [o("box", "Viga"), "IFCBEAM", "BEAM"],
    [o("box", "Cubierta a dos aguas"), "IFCROOF", "NOTDEFINED"],
    [o("wall"), "IFCWALL", "NOTDEFINED"],
    [o("slab"), "IFCSLAB", "FLOOR"],
    [o("cylinder"), "IFCCOLUMN", "COLUMN"],
    [o("roof"), "IFCROOF", "NOTDEFINED"],
    [o("stair"), "IFCSTAIR", "NOTDEFINED"],
    [o("furniture"), "IFCFURNITURE", "NOTDEFINED"],
    [o("box"), "IFCBUILDINGELEMENTPROXY", "NOTDEFINED"],
    [o("box", "Escalera de caracol"), "IFCBUILDINGELEMENTPROXY", "NOTDEFINED"],
  ];
  for (const [object, entity, predefined] of rows) {
    assert.deepEqual(exportEntity(object), { entity, predefined }, JSON.stringify(object));
  }
});

test("instances keep one numbering and one line each across the writer's blocks of text", () => {
  for (const count of [0, 1, 4095, 4096, 4097, 10000]) {
    const w = createStepWriter();
    const expected = [];
    for (let i = 1; i <= count; i++) {
      assert.equal(w.add("IFCCARTESIANPOINT", ["(" + i + ".,0.,0.)"]), "#" + i);
      expected.push("#" + i + "=IFCCARTESIANPOINT((" + i + ".,0.,0.));");
    }
    assert.equal(w.count, count);
    assert.equal(w.blocks().join("\n"), expected.join("\n"), String(count));
  }
});

test("joined bytes are the UTF-8 of the parts joined with line breaks", () => {
  const rows = [["HEADER;", "#1=X();\n#2=Y();", "", "Año"], ["solo"], ["", ""]];
  for (const parts of rows) {
    assert.deepEqual(joinedBytes(parts), new TextEncoder().encode(parts.join("\n")), JSON.stringify(parts));
  }
});
