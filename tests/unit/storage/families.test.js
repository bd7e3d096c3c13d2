import assert from "node:assert/strict";
import { test } from "node:test";
import { makeObject } from "../../../web/src/model/index.js";
import {
  FAMILIES_KEY,
  placeFamily,
  readFamilies,
  removeFamily,
  saveFamily,
} from "../../../web/src/model/storage/index.js";
import { MemoryStorage } from "./memory-storage.js";

let n = 0;
const ids = () => "f" + n++;

function kitchen() {
  const wall = makeObject("wall", {
    openings: [{ id: "ow1", kind: "door", offset: 1, width: 0.9, height: 2.1, sill: 0 }],
  });
  wall.bim = { category: "Muro", level: "Planta baja", link31: { base: "A", top: "B", baseOffset: 0, topOffset: 0 } };
  const group = makeObject("group", { children: [wall, makeObject("box")] }, { name: "Cocina", pos: [5, 6, 7] });
  group.component20 = { id: "c1", name: "Cocina" };
  return group;
}

test("a family is saved at the origin without its component link and placed with fresh ids", () => {
  const storage = new MemoryStorage();
  const source = kitchen();
  const entry = saveFamily(storage, source, "  Cocina en L  ", ids);
  assert.equal(entry.name, "Cocina en L");
  assert.deepEqual(entry.object.pos, [0, 0, 0]);
  assert.equal(entry.object.component20, undefined);
  assert.deepEqual(readFamilies(storage), [entry]);

  const a = placeFamily(entry, ids);
  const b = placeFamily(entry, ids);
  const allIds = (o) => [
    o.id,
    ...(o.params.openings || []).map((x) => x.id),
    ...(o.params.children || []).flatMap(allIds),
  ];
  const idsA = allIds(a);
  const idsB = allIds(b);
  assert.equal(new Set([...idsA, ...idsB, ...allIds(source)]).size, idsA.length * 3, "every id is new");
  assert.equal(a.params.children[0].bim.link31, undefined);
  assert.deepEqual(a.pos, [0, 0, 0]);
  assert.throws(() => placeFamily(undefined, ids), { message: "No se encontró la familia." });
});

test("family names and limits are refused with their messages", () => {
  const storage = new MemoryStorage();
  assert.throws(() => saveFamily(storage, kitchen(), "   ", ids), { message: "Escribe un nombre para la familia." });
  assert.equal(saveFamily(storage, makeObject("box"), "x".repeat(90), ids).name.length, 80);
  assert.throws(() => saveFamily(storage, { ...makeObject("box"), scale: [0, 1, 1] }, "Malo", ids), {
    message: "La escala no puede ser cero.",
  });

  const full = new MemoryStorage();
  full.setItem(FAMILIES_KEY, JSON.stringify(Array.from({ length: 200 }, (_, i) => ({ id: "x" + i }))));
  assert.throws(() => saveFamily(full, makeObject("box"), "Otra", ids), {
    message: "La biblioteca local admite hasta 200 familias.",
  });

  const big = makeObject("mesh", { positions: new Array(9 * 50000).fill(1.23456789), indices: [], colors: [] });
  const roomy = new MemoryStorage();
  assert.throws(() => saveFamily(roomy, big, "Grande", ids), {
    message: "La biblioteca local está llena; guarda una copia del proyecto KOR.",
  });
  const tiny = new MemoryStorage({ quota: 200 });
  assert.throws(() => saveFamily(tiny, makeObject("box"), "Caja", ids), {
    message: "No hay espacio para guardar la familia en este dispositivo.",
  });
});

test("a damaged family library is reported and removal works by id", () => {
  const rows = [
    ["{roto", "La biblioteca local no se puede leer. Conserva tus proyectos KOR."],
    ["{}", "Biblioteca local inválida."],
    [JSON.stringify(new Array(201).fill({})), "Biblioteca local inválida."],
  ];
  for (const [text, message] of rows) {
    const storage = new MemoryStorage();
    storage.setItem(FAMILIES_KEY, text);
    assert.throws(() => readFamilies(storage), { message });
  }
  const storage = new MemoryStorage();
  const a = saveFamily(storage, makeObject("box"), "A", ids);
  const b = saveFamily(storage, makeObject("box"), "B", ids);
  assert.equal(removeFamily(storage, a.id), true);
  assert.equal(removeFamily(storage, "nadie"), false);
  assert.deepEqual(
    readFamilies(storage).map((f) => f.id),
    [b.id],
  );
});
