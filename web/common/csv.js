// CSV as the product's exports write it: UTF-8 with a byte-order mark (so spreadsheets pick the
// right encoding), ";" between fields, every field quoted, CR LF after every line. Text cells
// that a spreadsheet would run as a formula are neutralised with a leading apostrophe.

const BOM = "\uFEFF";
const FORMULA_START = /^\s*[=+\-@]/;
// Characters that Windows refuses in file names, plus every control character.
// eslint-disable-next-line no-control-regex
const UNSAFE_NAME_CHARS = /[\u0000-\u001f\u007f<>:"/\\|?*]/g;

/**
 * One quoted field. Numbers are written as given; text that would start a formula gets "'" first.
 * @param {string|number|null|undefined} value
 */
export function csvField(value) {
  let text;
  if (value === null || value === undefined) text = "";
  else if (typeof value === "number") text = Number.isFinite(value) ? String(value) : "";
  else {
    text = String(value);
    if (FORMULA_START.test(text)) text = "'" + text;
  }
  return '"' + text.replace(/"/g, '""') + '"';
}

/**
 * The whole file: byte-order mark, then one line per row.
 * @param {Array<Array<string|number|null|undefined>>} rows header row included
 * @param {{separator?: string}} [options]
 */
export function toCsv(rows, { separator = ";" } = {}) {
  let out = BOM;
  for (const row of rows) out += row.map(csvField).join(separator) + "\r\n";
  return out;
}

/**
 * A download name built from a user-given name: unsafe characters become "_", the base is cut to
 * 100 characters, then "." and the suffix follow (e.g. "aberturas.csv").
 */
export function safeDownloadName(name, suffix) {
  const safe = String(name ?? "").replace(UNSAFE_NAME_CHARS, "_");
  // Cut by code points so a character outside the BMP is never split in half.
  return Array.from(safe).slice(0, 100).join("") + "." + suffix;
}
