// Base64 for the embedding host's file transfers.

const SLICE = 32768; // bytes per String.fromCharCode call: larger argument lists overflow the stack

/** Bytes → Base64 text. */
export function bytesToBase64(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += SLICE) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + SLICE));
  }
  return btoa(binary);
}

/** Base64 text → bytes; text that is not Base64 fails with the decoder's message. */
export function base64ToBytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
