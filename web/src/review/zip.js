// A store-only zip writer (no compression): small review packages of an image and two texts.
// Every header field that carries no information is 0, so the same entries give the same bytes.

import { crc32 } from "../../common/crc32.js";

/**
 * The zip of `entries` in the given order.
 * @param {{name: string, data: Uint8Array|string}[]} entries text data is written as UTF-8
 * @returns {Uint8Array}
 */
export function storeZip(entries) {
  const encoder = new TextEncoder();
  const items = entries.map(({ name, data }) => {
    const bytes = typeof data === "string" ? encoder.encode(data) : data;
    return { name: encoder.encode(name), bytes, crc: crc32(bytes) };
  });
  const localSize = items.reduce((s, it) => s + 30 + it.name.length + it.bytes.length, 0);
  const centralSize = items.reduce((s, it) => s + 46 + it.name.length, 0);
  const out = new Uint8Array(localSize + centralSize + 22);
  const view = new DataView(out.buffer);
  let at = 0;
  const u16 = (v) => {
    view.setUint16(at, v, true);
    at += 2;
  };
  const u32 = (v) => {
    view.setUint32(at, v, true);
    at += 4;
  };
  const bytes = (b) => {
    out.set(b, at);
    at += b.length;
  };
  const offsets = [];
  for (const it of items) {
    offsets.push(at);
    u32(0x04034b50);
    u16(20); // version needed
    u16(0); // flags
    u16(0); // method: stored
    u16(0); // time
    u16(0); // date
    u32(it.crc);
    u32(it.bytes.length);
    u32(it.bytes.length);
    u16(it.name.length);
    u16(0);
    bytes(it.name);
    bytes(it.bytes);
  }
  const centralStart = at;
  items.forEach((it, i) => {
    u32(0x02014b50);
    u16(20); // version made by
    u16(20); // version needed
    u16(0);
    u16(0);
    u16(0);
    u16(0);
    u32(it.crc);
    u32(it.bytes.length);
    u32(it.bytes.length);
    u16(it.name.length);
    u16(0); // extra
    u16(0); // comment
    u16(0); // disk
    u16(0); // internal attributes
    u32(0); // external attributes
    u32(offsets[i]);
    bytes(it.name);
  });
  const centralLength = at - centralStart;
  u32(0x06054b50);
  u16(0);
  u16(0);
  u16(items.length);
  u16(items.length);
  u32(centralLength);
  u32(centralStart);
  u16(0);
  return out;
}
