import assert from "node:assert/strict";
import { test } from "node:test";
import {
  clampCrosshairInput,
  clampDraftingInput,
  defaultDrafting,
  readCrosshair,
  readDrafting,
} from "../../../web/ulmacad/editor/src/snap/drafting-preferences.js";
import { SNAP_KINDS } from "../../../web/ulmacad/editor/src/snap/snap-kinds.js";

test("valores por defecto de las referencias y ayudas", () => {
  const prefs = defaultDrafting();
  const on = SNAP_KINDS.filter((k) => prefs[k.flag]).map((k) => k.flag);
  assert.deepEqual(on, ["osEnd", "osMid", "osCenter", "osExtension"]);
  assert.equal(SNAP_KINDS.length, 13);
  assert.deepEqual(
    [prefs.gridOn, prefs.snapOn, prefs.orthoOn, prefs.polarOn, prefs.osnapOn, prefs.crossOn],
    [true, false, false, false, true, true],
  );
  assert.deepEqual([prefs.gridStep, prefs.polarStep, prefs.snapRadius], [1, 15, 12]);
});

test("lectura guardada: solo sustituye valores del tipo y rango correctos", () => {
  const rows = [
    [
      { orthoOn: true, osQuadrant: true },
      { orthoOn: true, osQuadrant: true },
    ],
    [
      { orthoOn: "true", gridStep: "2" },
      { orthoOn: false, gridStep: 1 },
    ],
    [
      { gridStep: 0.25, polarStep: 45, snapRadius: 40 },
      { gridStep: 0.25, polarStep: 45, snapRadius: 40 },
    ],
    [
      { gridStep: 0, polarStep: 91, snapRadius: 1 },
      { gridStep: 1, polarStep: 15, snapRadius: 12 },
    ],
    [
      { gridStep: -1, polarStep: 0.5, snapRadius: 41 },
      { gridStep: 1, polarStep: 15, snapRadius: 12 },
    ],
  ];
  for (const [stored, expected] of rows) {
    const prefs = readDrafting(JSON.stringify(stored));
    for (const [key, value] of Object.entries(expected))
      assert.equal(prefs[key], value, `${JSON.stringify(stored)} ${key}`);
  }
  assert.deepEqual(readDrafting("{no es json"), defaultDrafting());
  assert.deepEqual(readDrafting("[1,2]"), defaultDrafting());
  assert.deepEqual(readDrafting(null), defaultDrafting());
});

test("cruceta guardada", () => {
  assert.deepEqual(readCrosshair('{"size":100,"pickbox":30,"mode":"custom","color":"#FF0000"}'), {
    size: 100,
    pickbox: 30,
    mode: "custom",
    color: "#ff0000",
  });
  assert.deepEqual(readCrosshair('{"size":0,"pickbox":31,"mode":"x","color":"red"}'), {
    size: 12,
    pickbox: 10,
    mode: "auto",
    color: "#ffffff",
  });
});

test("Aplicar del diálogo: recorta a rango y sustituye lo que no es número", () => {
  const rows = [
    [
      { gridStep: "0.0001", polarStep: "200", snapRadius: "1" },
      { gridStep: 0.001, polarStep: 90, snapRadius: 2 },
    ],
    [
      { gridStep: "abc", polarStep: "", snapRadius: "99" },
      { gridStep: 1, polarStep: 15, snapRadius: 40 },
    ],
    [
      { gridStep: "0,5", polarStep: 30, snapRadius: 20 },
      { gridStep: 0.5, polarStep: 30, snapRadius: 20 },
    ],
  ];
  for (const [input, expected] of rows) {
    const prefs = clampDraftingInput(input);
    for (const [key, value] of Object.entries(expected))
      assert.equal(prefs[key], value, `${JSON.stringify(input)} ${key}`);
  }
  assert.deepEqual(clampCrosshairInput({ size: "500", pickbox: "2", mode: "custom", color: "#00AA00" }), {
    size: 100,
    pickbox: 4,
    mode: "custom",
    color: "#00aa00",
  });
  assert.deepEqual(clampCrosshairInput({ size: "", pickbox: "x" }), {
    size: 12,
    pickbox: 10,
    mode: "auto",
    color: "#ffffff",
  });
});
