// Bytes of a DXF file → text. DXF carries no reliable encoding mark: newer files are UTF-8, older
// ones use the Windows code page named by $DWGCODEPAGE in the header.

const CODE_PAGES = Object.freeze({
  ANSI_1250: "windows-1250",
  ANSI_1251: "windows-1251",
  ANSI_1252: "windows-1252",
  ANSI_1253: "windows-1253",
  ANSI_1254: "windows-1254",
  ANSI_1255: "windows-1255",
  ANSI_1256: "windows-1256",
  ANSI_1257: "windows-1257",
  ANSI_1258: "windows-1258",
  ANSI_932: "shift_jis",
  ANSI_936: "gbk",
  ANSI_949: "euc-kr",
  ANSI_950: "big5",
});

/** The code page named by $DWGCODEPAGE in the first 64 KiB, as a TextDecoder label. */
export function dxfCodePage(bytes) {
  const head = new TextDecoder("windows-1252").decode(bytes.subarray(0, 65536));
  const m = /\$DWGCODEPAGE\s*\r?\n\s*3\s*\r?\n([^\r\n]*)/i.exec(head);
  const name = m ? m[1].trim().toUpperCase() : "";
  return CODE_PAGES[name] || "windows-1252";
}

/** `decodeDxfFileBytes(bytes)` → text, honouring byte-order marks, UTF-8 and the code page. */
export function decodeDxfFileBytes(input) {
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(input);
  if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xfe) {
    return new TextDecoder("utf-16le").decode(bytes.subarray(2));
  }
  if (bytes.length >= 2 && bytes[0] === 0xfe && bytes[1] === 0xff) {
    return new TextDecoder("utf-16be").decode(bytes.subarray(2));
  }
  try {
    return new TextDecoder("utf-8", { fatal: true, ignoreBOM: false }).decode(bytes);
  } catch {
    return new TextDecoder(dxfCodePage(bytes)).decode(bytes);
  }
}
