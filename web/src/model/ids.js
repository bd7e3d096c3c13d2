// Identifiers of the 3D document. Object, opening and layer ids are short and readable in files;
// project and collaboration records use UUIDs so that copies made on different machines never collide.

const BASE36 = "0123456789abcdefghijklmnopqrstuvwxyz";

// Random bytes drawn from the browser a few thousand at a time: one draw costs about as much as
// thousands of bytes, and imports make tens of thousands of ids.
const pool = new Uint8Array(4096);
let poolUsed = pool.length;

function randomBytes(count) {
  if (poolUsed + count > pool.length) {
    if (globalThis.crypto?.getRandomValues) globalThis.crypto.getRandomValues(pool);
    else for (let i = 0; i < pool.length; i++) pool[i] = Math.floor(Math.random() * 256);
    poolUsed = 0;
  }
  poolUsed += count;
  return pool.subarray(poolUsed - count, poolUsed);
}

function randomBase36(count) {
  const bytes = randomBytes(count);
  // 252 = 7 × 36: values above it are redrawn so every digit stays equally likely.
  let out = "";
  for (let i = 0; i < count; i++) {
    let b = bytes[i];
    while (b >= 252) b = Math.floor(Math.random() * 252);
    out += BASE36[b % 36];
  }
  return out;
}

/** New id of an object, a wall opening or a layer: "o", 8 random base-36 characters, the last 4 of the time in ms. */
export function newObjectId() {
  return "o" + randomBase36(8) + Date.now().toString(36).slice(-4);
}

/** New id of a project identity or a collaboration record (events, decisions, proposals). */
export function newRecordId() {
  if (typeof globalThis.crypto?.randomUUID === "function") return globalThis.crypto.randomUUID();
  return "p" + Date.now().toString(36) + Math.random().toString(36).slice(2);
}
