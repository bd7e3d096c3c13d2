// The channel's JSON copy and size check, which skip writing the text of strings, against JSON
// itself on awkward values and on seeded random messages.
import assert from "node:assert/strict";
import { test } from "node:test";
import { jsonCopy, jsonFits } from "../../../web/common/coordination/json-message.js";
import { seededRandom } from "../../seeded-random.js";

/** What JSON makes of a value: its text (or undefined), or the kind of error it throws. */
function native(value) {
  try {
    const text = JSON.stringify(value);
    return { text, copy: text === undefined ? undefined : JSON.parse(text) };
  } catch (err) {
    return { error: err.constructor };
  }
}

function ours(value) {
  try {
    return { copy: jsonCopy(value) };
  } catch (err) {
    // the size check fails alike
    assert.throws(() => jsonFits(value, 1e9), err.constructor);
    return { error: err.constructor };
  }
}

function same(value, label) {
  const want = native(value);
  const got = ours(value);
  assert.equal(got.error, want.error, `${label}: fallo`);
  if (want.error) return;
  assert.deepEqual(got.copy, want.copy, `${label}: copia`);
  // the copy is JSON's in form too: the same text, member order included
  assert.equal(JSON.stringify(got.copy), JSON.stringify(want.copy), `${label}: texto`);
  // the size check says what the length of JSON's text says, right at the limit too
  const length = want.text === undefined ? -1 : want.text.length;
  for (const max of [length, length - 1, 0, Math.floor(length / 6), Math.floor(length / 2)]) {
    assert.equal(jsonFits(value, max), length >= 0 && length <= max, `${label}: cabe en ${max}`);
  }
}

const cyclic = { a: { b: {} } };
cyclic.a.b.back = cyclic;
const deepCycle = { args: { x: { y: { z: {} } } } };
deepCycle.args.x.y.z.back = deepCycle.args;

const CASES = [
  ["texto con comillas, barras y controles", 'a"b\\c\n\t\u0001\u001f\b\f\r'],
  ["sustitutos sueltos y pares", "x\ud800y\udc00z\ud83d\ude00\ud83d"],
  ["cadena vacía", ""],
  ["números raros", { a: NaN, b: -0, c: Infinity, d: 1e21, e: [NaN, -Infinity] }],
  ["miembros omitidos", { a: undefined, b: () => 1, c: Symbol("s"), d: [undefined, () => 1, Symbol("t")] }],
  ["sin texto", undefined],
  ["función sola", () => 1],
  ["fecha y objetos con toJSON", { when: new Date(0), deep: { x: { toJSON: (key) => "k:" + key } } }],
  ["toJSON en la raíz", { toJSON: () => ({ replaced: true }) }],
  ["primitivos envueltos", { s: Object("texto"), n: Object(4), b: Object(false) }],
  ["miembro __proto__", JSON.parse('{"__proto__": {"x": 1}, "y": "z"}')],
  ["claves numéricas y raras", { 10: "a", 2: "b", 'c"d': "e", "": "vacía" }],
  ["ciclo cercano", cyclic],
  ["ciclo profundo", deepCycle],
  ["BigInt", { a: { b: 1n } }],
  ["listas anidadas", [[["x", [1, null, { a: "b" }]]], "y"]],
  ["mensaje del canal", { protocol: "p", args: { signature: '{"objects":[{"a":"\\"x"}]}', packet: { changes: [] } } }],
  [
    "objeto compartido, no un ciclo",
    (() => {
      const s = { v: "x" };
      return { a: s, b: [s, s] };
    })(),
  ],
];

test("the channel's JSON copy and size check answer as JSON does on awkward values", () => {
  for (const [label, value] of CASES) same(value, label);
});

function randomString(rnd) {
  const pool = ['"', "\\", "\n", "\u0000", "\u001e", "\ud800", "\udfff", "\ud83d\ude00", "a", "ñ", " ", "{"];
  let s = "";
  for (let i = Math.floor(rnd() * 12); i > 0; i--) s += pool[Math.floor(rnd() * pool.length)];
  return s;
}

function randomValue(rnd, depth) {
  const r = rnd();
  if (depth === 0 || r < 0.35) {
    const leaves = [
      () => randomString(rnd),
      () => rnd() * 1e6 - 5e5,
      () => null,
      () => rnd() < 0.5,
      () => undefined,
      () => NaN,
    ];
    return leaves[Math.floor(rnd() * leaves.length)]();
  }
  if (r < 0.6) return Array.from({ length: Math.floor(rnd() * 4) }, () => randomValue(rnd, depth - 1));
  const record = {};
  for (let i = Math.floor(rnd() * 5); i > 0; i--) record[randomString(rnd)] = randomValue(rnd, depth - 1);
  return record;
}

test("the channel's JSON copy and size check answer as JSON does on seeded random messages", () => {
  const rnd = seededRandom(4242);
  for (let i = 0; i < 3000; i++) same(randomValue(rnd, 6), `mensaje ${i}`);
});
