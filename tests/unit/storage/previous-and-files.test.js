import assert from "node:assert/strict";
import { test } from "node:test";
import { makeCreatorFigure, makeObject, newDocument } from "../../../web/src/model/index.js";
import {
  PREVIOUS_KEY,
  base64ToBytes,
  bytesToBase64,
  exportProject,
  hostSave,
  projectFileName,
  readPreviousCopy,
  readProjectFile,
  writePreviousCopy,
} from "../../../web/src/model/storage/index.js";
import { MemoryStorage } from "./memory-storage.js";

function withBox(name = "Casa") {
  const doc = newDocument();
  doc.name = name;
  doc.objects.push(makeObject("box"));
  return doc;
}

test("the previous copy is written only for a document with content", () => {
  const storage = new MemoryStorage();
  const first = withBox("Primero");
  assert.deepEqual(writePreviousCopy(storage, first), { written: true, needed: true });
  const empty = newDocument();
  assert.deepEqual(writePreviousCopy(storage, empty), { written: false, needed: false });
  const onlyFigure = newDocument();
  onlyFigure.objects.push(makeCreatorFigure([]));
  assert.deepEqual(writePreviousCopy(storage, onlyFigure), { written: false, needed: false });
  assert.equal(readPreviousCopy(storage).name, "Primero");
});

test("a previous copy that cannot be confirmed is reported, not ignored", () => {
  const full = new MemoryStorage({ quota: 50 });
  assert.deepEqual(writePreviousCopy(full, withBox()), { written: false, needed: true, reason: "quota" });
  const lying = new MemoryStorage();
  lying.corruptReads = true;
  assert.equal(writePreviousCopy(lying, withBox()).reason, "verify");
  assert.equal(readPreviousCopy(new MemoryStorage()), null);
  const stored = new MemoryStorage();
  stored.setItem(PREVIOUS_KEY, JSON.stringify({ a: 1 }));
  assert.deepEqual(readPreviousCopy(stored), { a: 1 });
  stored.setItem(PREVIOUS_KEY, '{"korvadelo":2,"name":"Ca');
  assert.throws(() => readPreviousCopy(stored), { message: "La copia anterior está dañada y no se puede abrir." });
});

test("file names replace the characters Windows refuses and are cut to 100 characters", () => {
  const rows = [
    ["Planta: 1/2", "kor", "Planta_ 1_2.kor"],
    ['a<b>c"d\\e|f?g*h', "kor", "a_b_c_d_e_f_g_h.kor"],
    ["tab\there\u001f", "csv", "tab_here_.csv"],
    ["", "kor", "Proyecto.kor"],
    ["x".repeat(150), "kor", "x".repeat(100) + ".kor"],
    ["x".repeat(99) + "😀", "kor", "x".repeat(99) + ".kor"],
  ];
  for (const [name, ext, expected] of rows) assert.equal(projectFileName(name, ext), expected, name);
});

test("a project saved as .kor opens again to the same document", () => {
  const doc = withBox("Planta: 1/2");
  let saved;
  const name = exportProject(doc, (fileName, type, content) => (saved = { fileName, type, content }));
  assert.equal(name, "Planta_ 1_2.kor");
  assert.equal(saved.type, "application/json");
  assert.equal(saved.content, JSON.stringify(doc));
  const opened = readProjectFile(saved.fileName, new TextEncoder().encode(saved.content));
  assert.equal(opened.name, "Planta: 1/2");
  assert.deepEqual(opened.objects, doc.objects);
});

test("project files are checked before anything is opened", () => {
  const encode = (value) => new TextEncoder().encode(typeof value === "string" ? value : JSON.stringify(value));
  const rows = [
    ["casa.kor", encode({ korvadelo: "2", objects: [], layers: [] }), "No es un proyecto KORVADELO compatible."],
    ["casa.txt", encode(withBox()), "Abre un proyecto KORVADELO (.kor o .json)."],
    ["casa.kor", new Uint8Array(40 * 1024 * 1024 + 1), "El archivo supera 40 MB. Usa una copia simplificada."],
  ];
  for (const [name, bytes, message] of rows) assert.throws(() => readProjectFile(name, bytes), { message });
  // The parser's English detail stays in the console; the user reads Spanish.
  assert.throws(() => readProjectFile("casa.json", encode('{"korvadelo":2,"name":"Casa')), {
    message: "El archivo no es un proyecto legible: su contenido está incompleto o dañado.",
  });
  assert.equal(readProjectFile("CASA.JSON", encode(withBox("Mayúsculas"))).name, "Mayúsculas");
});

test("the host save passes Base64 pieces of 131,072 characters and a refusal fails", () => {
  const bytes = new Uint8Array(150000).map((_, i) => i % 251);
  const calls = [];
  const host = {
    beginSave: (name, type) => calls.push(["begin", name, type]),
    appendSaveChunk: (text) => calls.push(["chunk", text.length]),
    finishSave: () => calls.push(["finish"]),
  };
  hostSave(host, "a.kor", "application/json", bytes);
  const text = bytesToBase64(bytes);
  assert.deepEqual(calls, [
    ["begin", "a.kor", "application/json"],
    ["chunk", 131072],
    ["chunk", text.length - 131072],
    ["finish"],
  ]);
  assert.deepEqual(base64ToBytes(text), bytes);
  assert.throws(() => hostSave({ ...host, beginSave: () => false }, "a", "t", bytes), {
    message: "Hay otra operación de archivo pendiente.",
  });
});
