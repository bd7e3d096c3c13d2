import assert from "node:assert/strict";
import { test } from "node:test";
import { validatePacket70 } from "../../../web/common/coordination/index.js";
import { packet, throwsMessage, wall } from "./fixtures.js";

const w = wall("m1");
const add = { id: "m1", op: "add", after: w };
const upd = { id: "m1", op: "update", before: w, after: w };
const del = { id: "m1", op: "delete", before: w };

test("a packet of every kind of change passes and comes back unchanged", () => {
  const p = packet(
    [add, { ...upd, id: "m2", before: wall("m2"), after: wall("m2") }, { ...del, id: "m3", before: wall("m3") }],
    {
      selectedIds: ["m1"],
    },
  );
  const text = JSON.stringify(p);
  assert.equal(validatePacket70(p), p);
  assert.equal(JSON.stringify(p), text);
});

test("refused packets name the first problem", () => {
  const incompatible = "Intercambio no compatible.";
  const selection = "Selección vinculada inválida.";
  const change = "Cambio inválido o identificador duplicado.";
  const many = Array.from({ length: 20001 }, (_, i) => ({ id: "e" + i, op: "add", after: { id: "e" + i } }));
  const rows = [
    ["no es un objeto", null, incompatible],
    ["una lista", [], incompatible],
    ["otro esquema", packet([], { schema: "korvadelo-ulmacad/2" }), incompatible],
    ["sin proyecto", packet([], { projectId: "" }), incompatible],
    ["proyecto de 101 caracteres", packet([], { projectId: "p".repeat(101) }), incompatible],
    ["milímetros", packet([], { units: "mm" }), incompatible],
    ["revisión -1", packet([], { revision: -1 }), incompatible],
    ["revisión fraccionaria", packet([], { revision: 1.5 }), incompatible],
    ["revisión fuera de rango seguro", packet([], { revision: 2 ** 53 }), incompatible],
    ["20.001 cambios", packet(many), incompatible],
    ["cambios no lista", packet({}), incompatible],
    ["selección no lista", packet([], { selectedIds: "m1" }), selection],
    ["selección con número", packet([], { selectedIds: ["m1", 3] }), selection],
    ["selección con id vacío", packet([], { selectedIds: [""] }), selection],
    ["id repetido", packet([add, { ...upd }]), change],
    ["add con before", packet([{ ...add, before: w }]), change],
    ["add sin after", packet([{ id: "m1", op: "add" }]), change],
    ["delete con after", packet([{ ...del, after: w }]), change],
    ["update sin before", packet([{ id: "m1", op: "update", after: w }]), change],
    ["op desconocida", packet([{ ...upd, op: "move" }]), change],
    ["after de otro id", packet([{ ...add, id: "m9" }]), change],
    ["before no es registro", packet([{ ...del, before: "m1" }]), change],
    ["id de 101 caracteres", packet([{ id: "x".repeat(101), op: "add", after: { id: "x".repeat(101) } }]), change],
    ["cambio nulo", packet([null]), change],
  ];
  for (const [name, input, message] of rows) {
    assert.throws(() => validatePacket70(input), { message }, name);
  }
});

test("the 20,000th change is still accepted and a null before counts as absent", () => {
  const many = Array.from({ length: 20000 }, (_, i) => ({
    id: "e" + i,
    op: "add",
    after: { id: "e" + i },
    before: null,
  }));
  assert.doesNotThrow(() => validatePacket70(packet(many)));
  throwsMessage(
    assert,
    () => validatePacket70(packet([{ ...upd, before: null }])),
    "Cambio inválido o identificador duplicado.",
  );
});

test("records compare as their JSON texts would, field order included", async () => {
  const { sameRecord } = await import("../../../web/common/coordination/packet.js");
  const rows = [
    [{ a: 1, b: [1, 2] }, { a: 1, b: [1, 2] }, true],
    [{ a: 1, b: 2 }, { b: 2, a: 1 }, false],
    [{ a: 1, c: undefined }, { a: 1 }, true],
    [{ a: [undefined] }, { a: [null] }, true],
    [{ a: NaN }, { a: null }, true],
    [{ a: 0.1 + 0.2 }, { a: 0.3 }, false],
    [{ a: "1" }, { a: 1 }, false],
    [[1, 2], { 0: 1, 1: 2 }, false],
    [null, undefined, true],
    [null, {}, false],
    [{ a: { b: [{ c: 1 }] } }, { a: { b: [{ c: 2 }] } }, false],
  ];
  for (const [a, b, expected] of rows) {
    assert.equal(sameRecord(a, b), expected, JSON.stringify([a, b]));
    assert.equal(sameRecord(a, b), JSON.stringify(a ?? null) === JSON.stringify(b ?? null));
  }
});
