import assert from "node:assert/strict";
import { test } from "node:test";
import { MAX_HOST_FILE_BYTES, readHostFile } from "../../../web/src/shell/host-bridge.js";
import { openedToast } from "../../../web/src/shell/open-file.js";

function host(text, pieceLength) {
  const chunks = text.match(new RegExp(`.{1,${pieceLength}}`, "g")) || [];
  const log = [];
  return {
    log,
    readOpenChunk(i) {
      log.push(i);
      return chunks[i] ?? "";
    },
    releaseOpenFile() {
      log.push("release");
    },
  };
}

test("a host file is read chunk by chunk until an empty one, then released", async () => {
  const bytes = new Uint8Array(1000).map((_, i) => (i * 7) % 256);
  const text = Buffer.from(bytes).toString("base64");
  const h = host(text, 64);
  assert.deepEqual(await readHostFile(h, bytes.length), bytes);
  const reads = h.log.filter((x) => x !== "release");
  assert.equal(reads.length, Math.ceil(text.length / 64) + 1);
  assert.equal(h.log.at(-1), "release");
});

test("the reader yields to the page before every eighth chunk", async () => {
  const h = host("QUJD".repeat(40), 4); // 40 chunks
  let turns = 0;
  const timer = setInterval(() => (turns += 1), 0);
  await readHostFile(h, 120);
  clearInterval(timer);
  assert.ok(turns >= 4, `the page got its turn: ${turns}`);
});

test("files over 40 MiB are refused before reading, and a failing host still releases its file", async () => {
  const h = host("QUJD", 4);
  await assert.rejects(readHostFile(h, MAX_HOST_FILE_BYTES + 1), { message: "Archivo demasiado grande." });
  assert.deepEqual(h.log, []);
  const broken = {
    released: false,
    readOpenChunk() {
      throw new Error("anfitrión caído");
    },
    releaseOpenFile() {
      this.released = true;
    },
  };
  await assert.rejects(readHostFile(broken, 10), { message: "anfitrión caído" });
  assert.equal(broken.released, true);
});

test("the toast after opening names the file, or warns that IFC opens as meshes", () => {
  assert.equal(openedToast("casa.kor"), "Abierto: casa.kor");
  assert.equal(openedToast("EDIFICIO.IFC"), "IFC abierto como mallas; no conserva parámetros editables.");
});
