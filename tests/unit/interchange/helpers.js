// Small file builders for the interchange tests: glTF binaries and zips whose headers can lie.

const encoder = new TextEncoder();
export const utf8 = (text) => encoder.encode(text);

function pad4(bytes, fill) {
  const length = Math.ceil(bytes.length / 4) * 4;
  const out = new Uint8Array(length).fill(fill);
  out.set(bytes);
  return out;
}

/**
 * A glTF binary of triangles. `json` overrides or adds fields of the glTF document (materials,
 * buffers with an outside uri, …).
 * @param {number[]} positions x, y, z per vertex, three vertices per triangle
 */
export function glb(positions, json = {}) {
  const bin = new Uint8Array(new Float32Array(positions).buffer);
  const min = [0, 1, 2].map((k) => Math.min(...positions.filter((_, i) => i % 3 === k)));
  const max = [0, 1, 2].map((k) => Math.max(...positions.filter((_, i) => i % 3 === k)));
  const doc = {
    asset: { version: "2.0" },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ mesh: 0, name: "Pieza" }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0 }, ...(json.materials ? { material: 0 } : {}) }] }],
    accessors: [{ bufferView: 0, componentType: 5126, count: positions.length / 3, type: "VEC3", min, max }],
    bufferViews: [{ buffer: 0, byteLength: bin.length }],
    buffers: [{ byteLength: bin.length }],
    ...json,
  };
  const jsonChunk = pad4(utf8(JSON.stringify(doc)), 0x20);
  const binChunk = pad4(bin, 0);
  const total = 12 + 8 + jsonChunk.length + 8 + binChunk.length;
  const out = new Uint8Array(total);
  const dv = new DataView(out.buffer);
  dv.setUint32(0, 0x46546c67, true);
  dv.setUint32(4, 2, true);
  dv.setUint32(8, total, true);
  dv.setUint32(12, jsonChunk.length, true);
  dv.setUint32(16, 0x4e4f534a, true);
  out.set(jsonChunk, 20);
  const at = 20 + jsonChunk.length;
  dv.setUint32(at, binChunk.length, true);
  dv.setUint32(at + 4, 0x004e4942, true);
  out.set(binChunk, at + 8);
  return out;
}

/** Offsets of the central-directory records of a zip, in order. */
export function centralRecords(zip) {
  const dv = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
  const out = [];
  for (let at = 0; at + 4 <= zip.length; at++) if (dv.getUint32(at, true) === 0x02014b50) out.push(at);
  return out;
}

/** Rewrites the uncompressed size the central directory declares for entry `index`. */
export function declareSize(zip, index, size) {
  const copy = zip.slice();
  const at = centralRecords(copy)[index];
  new DataView(copy.buffer).setUint32(at + 24, size, true);
  return copy;
}

/** A binary STL of the given triangles (9 numbers each). */
export function binaryStl(triangles) {
  const out = new Uint8Array(84 + triangles.length * 50);
  const dv = new DataView(out.buffer);
  dv.setUint32(80, triangles.length, true);
  triangles.forEach((t, i) => {
    const at = 84 + i * 50 + 12;
    t.forEach((v, k) => dv.setFloat32(at + k * 4, v, true));
  });
  return out;
}
