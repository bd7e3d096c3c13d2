import assert from "node:assert/strict";
import { test } from "node:test";
import { ensureCollaboration, validateCollaboration } from "../../../../web/src/model/index.js";
import { docWith, throwsMessage } from "../fixtures.js";

const PNG = "data:image/png;base64,iVBORw0KGgo=";
const image = (extra = {}) => ({ id: "i", dataURL: PNG, camera: { position: [1, 2, 3] }, name: "Vista", ...extra });
const stroke = (extra = {}) => ({
  kind: "arrow",
  color: "#e65335",
  points: [
    [0, 0],
    [10, 10],
  ],
  ...extra,
});
const sketch = (extra = {}) => ({ id: "s", plane: "screen", strokes: [stroke()], comment: "", ...extra });
const decision = (extra = {}) => ({
  id: "d",
  text: "Usar ladrillo",
  status: "accepted",
  protectedIds: ["a"],
  ...extra,
});
const withRecord = (record) => docWith([], { collaboration70: { projectId: "p", revision: 2, ...record } });

test("ensureCollaboration creates the record once and completes missing arrays", () => {
  const doc = docWith();
  const record = ensureCollaboration(doc);
  assert.equal(doc.collaboration70, record);
  assert.equal(record.revision, 0);
  assert.ok(record.projectId.length > 0);
  for (const key of ["events", "annotations", "gallery", "decisions", "prices", "deliverables"]) {
    assert.deepEqual(record[key], [], key);
  }
  assert.equal(ensureCollaboration(doc), record);
  const partial = withRecord({ events: [] });
  assert.deepEqual(ensureCollaboration(partial).gallery, []);
});

test("ensureCollaboration refuses arrays, identity and revision of the wrong kind", () => {
  throwsMessage(
    assert,
    () => ensureCollaboration(withRecord({ gallery: "x" })),
    "Datos de colaboración inválidos: gallery",
  );
  for (const bad of [{ projectId: 4 }, { revision: -1 }, { revision: 1.5 }, { revision: 2 ** 53 }]) {
    throwsMessage(assert, () => ensureCollaboration(withRecord(bad)), "Identidad o revisión de proyecto inválida.");
  }
});

test("validateCollaboration checks limits, images, sketches, strokes and decisions", () => {
  const rows = [
    [{ projectId: "x".repeat(101) }, "Identidad de proyecto inválida."],
    [{ revision: "2" }, "Identidad de proyecto inválida."],
    [{ geometryRevision: -1 }, "Identidad de proyecto inválida."],
    [{ gallery: new Array(9).fill(image()) }, "Datos de colaboración demasiado grandes."],
    [{ events: new Array(101).fill({}) }, "Datos de colaboración demasiado grandes."],
    [{ gallery: [image({ dataURL: "data:image/gif;base64,AAAA" })] }, "Imagen o cámara de proyecto inválida."],
    [{ gallery: [image({ camera: { position: [0, 0] } })] }, "Imagen o cámara de proyecto inválida."],
    [{ gallery: [image({ name: "n".repeat(161) })] }, "Imagen o cámara de proyecto inválida."],
    [{ annotations: [sketch({ comment: "c".repeat(2001) })] }, "Croquis inválido."],
    [{ annotations: [sketch({ strokes: new Array(2001).fill(stroke()) })] }, "Croquis inválido."],
    [{ annotations: [sketch({ strokes: [stroke({ kind: "laser" })] })] }, "Trazo de croquis inválido."],
    [
      { annotations: [sketch({ strokes: [stroke({ points: new Array(4001).fill([0, 0]) })] })] },
      "Trazo de croquis inválido.",
    ],
    [{ decisions: [decision({ status: "aceptada" })] }, "Decisión inválida."],
    [{ decisions: [decision({ text: "t".repeat(1501) })] }, "Decisión inválida."],
    [{ decisions: [decision({ protectedIds: "a" })] }, "Decisión inválida."],
  ];
  for (const [record, message] of rows) throwsMessage(assert, () => validateCollaboration(withRecord(record)), message);
  const good = withRecord({
    gallery: [image()],
    annotations: [sketch({ comment: "c".repeat(2000) })],
    decisions: [decision()],
  });
  const text = JSON.stringify(good);
  validateCollaboration(good);
  assert.equal(JSON.stringify(good), text);
  validateCollaboration(docWith());
});
