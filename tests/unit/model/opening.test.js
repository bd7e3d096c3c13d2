import assert from "node:assert/strict";
import { test } from "node:test";
import { validateOpening } from "../../../web/src/model/index.js";
import { opening, throwsMessage } from "./fixtures.js";

const FIT = "La abertura debe caber dentro del muro.";
const OVERLAP = "Las aberturas no pueden superponerse.";
const wallParams = (openings = []) => ({ length: 4, h: 2.8, thickness: 0.15, openings });

test("an opening must fit inside the wall with 1e-5 m of slack", () => {
  const rows = [
    ["width 1 at offset 3 fits", { offset: 3 }, null],
    ["ends 9e-6 past the wall end", { offset: 3 + 9e-6 }, null],
    ["ends 2e-5 past the wall end", { offset: 3 + 2e-5 }, FIT],
    ["offset 3.1 pokes out", { offset: 3.1 }, FIT],
    ["starts 9e-6 before the wall", { offset: -9e-6 }, null],
    ["starts 2e-5 before the wall", { offset: -2e-5 }, FIT],
    ["top at wall height + 9e-6", { sill: 1.6 + 9e-6 }, null],
    ["top above wall height", { sill: 1.61 }, FIT],
    ["negative sill", { sill: -1e-9 }, FIT],
  ];
  for (const [name, change, message] of rows) {
    const candidate = opening("a", 0, 1, change);
    if (message) throwsMessage(assert, () => validateOpening(wallParams(), candidate, "a"), message);
    else assert.equal(validateOpening(wallParams(), candidate, "a"), candidate, name);
  }
});

test("openings may touch but not overlap by more than 1 mm on both axes", () => {
  const first = opening("a", 1, 1); // along 1–2 m, height 0.9–2.1 m
  const rows = [
    ["sharing an edge", { offset: 2 }, null],
    ["0.002 m along and fully in height", { offset: 1.998 }, OVERLAP],
    ["0.0009 m along", { offset: 1.9991 }, null],
    ["0.002 m along, above the first", { offset: 1.998, sill: 2.1 - 0.0009, height: 0.5 }, null],
    ["0.002 m along and 0.002 m in height", { offset: 1.998, sill: 2.098, height: 0.5 }, OVERLAP],
  ];
  for (const [name, change, message] of rows) {
    const second = opening("b", 0, 1, change);
    const params = wallParams([first, second]);
    if (message) throwsMessage(assert, () => validateOpening(params, second, "b"), message);
    else assert.equal(validateOpening(params, second, "b"), second, name);
  }
});

test("the opening's own stored copy does not collide with its edited form", () => {
  const stored = opening("a", 1, 1);
  const edited = { ...stored, offset: 1.2 };
  assert.equal(validateOpening(wallParams([stored]), edited, "a"), edited);
  throwsMessage(assert, () => validateOpening(wallParams([stored]), edited), OVERLAP);
});

test("door angle, numbers and measures are checked before the fit", () => {
  const rows = [
    [{ angle: 181 }, "Apertura de puerta: 0–180 grados."],
    [{ angle: -1 }, "Apertura de puerta: 0–180 grados."],
    [{ angle: "90" }, "Apertura de puerta: 0–180 grados."],
    [{ offset: "1" }, "Medidas de abertura inválidas."],
    [{ sill: undefined }, "Medidas de abertura inválidas."],
    [{ width: NaN }, "Medidas de abertura inválidas."],
    [{ width: 0 }, "Medida: usa un valor entre 0 y 100 000 m."],
    [{ height: -1, offset: 99 }, "Medida: usa un valor entre 0 y 100 000 m."],
  ];
  for (const [change, message] of rows) {
    throwsMessage(assert, () => validateOpening(wallParams(), opening("a", 0, 1, change), "a"), message);
  }
  assert.ok(validateOpening(wallParams(), opening("a", 0, 1, { kind: "door", angle: 180, sill: 0 })));
});
