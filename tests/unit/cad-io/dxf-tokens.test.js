import { test } from "node:test";
import assert from "node:assert/strict";
import { tokenizeDxf } from "../../../web/ulmacad/editor/src/io/dxf-tokens.js";

/** One POINT whose x value line is `raw`, with LF or CR LF line ends. */
const pointDxf = (raw, eol) =>
  ["0", "SECTION", "2", "ENTITIES", "0", "POINT", "8", "A", "10", raw, "20", "2", "0", "ENDSEC", "0", "EOF"].join(eol) +
  eol;

// what the value line means: Number of the line without its CR, a blank line being unreadable
const meant = (raw) => (raw.trim() === "" ? NaN : Number(raw));

test("numbers are read in place as Number reads their line, in every form a file may hold", () => {
  const lines = [
    "1.5",
    "  1.5  ",
    "-0.25",
    "+3",
    "-0",
    ".5",
    "5.",
    "0.1",
    "123456789012345", // 15 digits: exact in place
    "1234567890123456", // 16 digits: left to Number
    "12345678.123456789",
    "1e3",
    "1E-2",
    "1.2.3",
    "- 5",
    "\t2",
    "0x10",
    "Infinity",
    ".",
    "-",
    "",
    "   ",
  ];
  for (const eol of ["\n", "\r\n"]) {
    for (const raw of lines) {
      const tokens = tokenizeDxf(pointDxf(raw, eol));
      const i = [...tokens.codes.subarray(0, tokens.count)].indexOf(10);
      assert.ok(Object.is(tokens.value(i), meant(raw)), `«${raw}» (${JSON.stringify(eol)}) → ${tokens.value(i)}`);
      // the following pair is still read from the right line
      assert.equal(tokens.value(i + 1), 2);
      assert.equal(tokens.lines[i + 1], 11);
    }
  }
});

test("group codes are read with blanks, signs and CR around them", () => {
  const cases = [
    ["  0", 0],
    ["0 ", 0],
    ["\t0", 0],
    ["+0", 0],
    [" 10", 10],
    ["10\t", 10],
    ["1071", 1071],
  ];
  for (const [codeLine, code] of cases) {
    for (const eol of ["\n", "\r\n"]) {
      const text = ["0", "SECTION", "2", "ENTITIES", codeLine, "LINE", "0", "ENDSEC", "0", "EOF"].join(eol);
      const tokens = tokenizeDxf(text);
      assert.equal(tokens.codes[2], code, `«${codeLine}»`);
      assert.equal(tokens.lines[2], 5);
    }
  }
  assert.throws(
    () => tokenizeDxf("0\nSECTION\n2\nENTITIES\n10 5\n1\n0\nENDSEC\n0\nEOF\n"),
    /la línea 5 debería tener un código de grupo y tiene «10 5»/,
  );
});

test("names are given as their text, one string for each repeated name", () => {
  // "Aa" and "BB" share their hash of characters
  const layers = [
    "CAPA-1",
    "Capa 1",
    " X ",
    "A\\U+00D1O",
    "CAPA-1",
    "Capa 1",
    "ÁRBOL",
    "A\\U+00D1O",
    "ÁRBOL",
    "Aa",
    "BB",
  ];
  const eachLine = layers.flatMap((l) => ["0", "LINE", "8", l]);
  for (const eol of ["\n", "\r\n"]) {
    const tokens = tokenizeDxf(["0", "SECTION", "2", "ENTITIES", ...eachLine, "0", "ENDSEC", "0", "EOF"].join(eol));
    const names = [];
    for (let i = 0; i < tokens.count; i++) if (tokens.codes[i] === 8) names.push(tokens.name(i));
    assert.deepEqual(names, ["CAPA-1", "Capa 1", "X", "AÑO", "CAPA-1", "Capa 1", "ÁRBOL", "AÑO", "ÁRBOL", "Aa", "BB"]);
    assert.equal(names[4], names[0]);
    assert.equal(names[8], names[6]);
  }
});

test("section words are found with blanks, escapes and CR around them; reading stops at EOF", () => {
  const cases = [
    // [text, pairs read, or the refusal]
    ["0\n  SECTION  \n2\nENTITIES\n0\nLINE\n", /incompleto/],
    ["0\n\\U+0053ECTION\n2\nENTITIES\n0\nLINE\n", /incompleto/],
    ["0\n\u00a0SECTION \n2\nENTITIES\n0\nLINE\n", /incompleto/],
    ["0\nSECTION\r\n2\nENTITIES\n0\n ENDSEC\t\n", 3],
    ["0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\nbasura sin pares\n", 4],
    ["0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\n EOF\r\nbasura\n", 4],
    ["0\nSECTION\n2\nENTITIES\n0\nENDSECCION\n", /incompleto/],
  ];
  for (const [text, expected] of cases) {
    if (expected instanceof RegExp) assert.throws(() => tokenizeDxf(text), expected, JSON.stringify(text));
    else assert.equal(tokenizeDxf(text).count, expected, JSON.stringify(text));
  }
});
