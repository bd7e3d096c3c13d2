import assert from "node:assert/strict";
import { test } from "node:test";
import { newDocument } from "../../../web/src/model/index.js";
import {
  CAMERA_KEY,
  DOCUMENT_KEY,
  isQuotaError,
  localCopyStatus,
  readLocalCopy,
  saveLocalCopy,
} from "../../../web/src/model/storage/index.js";
import { MemoryStorage } from "./memory-storage.js";

const camera = {
  position: [1, 2, 3],
  target: [0, 0, 0],
  ortho: false,
  zoom: 1,
  span: 30,
  mode28: "perspective",
  fov28: 42,
};

test("the local copy is written, read back and restored with its camera", () => {
  const storage = new MemoryStorage();
  const doc = newDocument();
  doc.name = "Casa";
  const result = saveLocalCopy(storage, doc, camera);
  assert.deepEqual(result, { saved: true, reason: null, cameraSaved: true });
  assert.equal(storage.map.get(DOCUMENT_KEY), JSON.stringify(doc));
  assert.deepEqual(readLocalCopy(storage), { document: doc, camera });
});

test("each failure of the local copy gets its reason and status text", () => {
  const cases = [
    ["full storage", (s) => (s.quota = 10), "quota", "Sin espacio para copia local · exporta tu proyecto"],
    [
      "other write failure",
      (s) => (s.failWrites = new Error("disco")),
      "storage",
      "No se pudo confirmar la copia local · exporta tu proyecto",
    ],
    [
      "read back differs",
      (s) => (s.corruptReads = true),
      "verify",
      "No se pudo confirmar la copia local · exporta tu proyecto",
    ],
  ];
  for (const [name, breakIt, reason, text] of cases) {
    const storage = new MemoryStorage();
    breakIt(storage);
    const result = saveLocalCopy(storage, newDocument(), camera);
    assert.equal(result.saved, false, name);
    assert.equal(result.reason, reason, name);
    assert.equal(localCopyStatus(result), text, name);
  }
  const cyclic = newDocument();
  cyclic.settings.self = cyclic;
  assert.equal(saveLocalCopy(new MemoryStorage(), cyclic, camera).reason, "serialize");
});

test("a camera that cannot be written only marks the camera as not saved", () => {
  const storage = new MemoryStorage();
  const doc = newDocument();
  const original = storage.setItem.bind(storage);
  storage.setItem = (key, value) => {
    if (key === CAMERA_KEY) throw new DOMException("full", "QuotaExceededError");
    original(key, value);
  };
  const result = saveLocalCopy(storage, doc, camera);
  assert.deepEqual(result, { saved: true, reason: null, cameraSaved: false });
  assert.equal(localCopyStatus(result), "Copia local confirmada · cámara no guardada");
  assert.equal(localCopyStatus({ saved: true, cameraSaved: true }), "Copia local confirmada");
});

test("quota errors are told apart from other storage errors", () => {
  assert.ok(isQuotaError(new DOMException("x", "QuotaExceededError")));
  assert.ok(isQuotaError({ code: 22 }));
  assert.ok(isQuotaError({ name: "NS_ERROR_DOM_QUOTA_REACHED" }));
  assert.ok(!isQuotaError(new Error("x")));
  assert.ok(!isQuotaError(null));
});

test("start-up reads nothing from an empty storage and ignores an unreadable camera", () => {
  const storage = new MemoryStorage();
  assert.deepEqual(readLocalCopy(storage), { document: null, camera: null });
  storage.setItem(DOCUMENT_KEY, JSON.stringify(newDocument()));
  storage.setItem(CAMERA_KEY, "{roto");
  assert.equal(readLocalCopy(storage).camera, null);
  storage.setItem(DOCUMENT_KEY, "{roto");
  assert.throws(() => readLocalCopy(storage), SyntaxError);
});
