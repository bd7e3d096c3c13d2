// Third layer of the DXF reader: records → sections, the header variables, the tables, the
// blocks and the LAYOUT objects.
import { layerRecord } from "./dxf-style.js";
import { int, num } from "./dxf-tokens.js";

/** First value by group code of a record (the first occurrence wins). */
export function fieldsOf(tokens, rec) {
  const { codes } = tokens;
  const f = {};
  for (let i = rec.start; i < rec.end; i++) {
    const c = codes[i];
    if (f[c] === undefined) f[c] = tokens.value(i);
  }
  return f;
}

/** Sections by upper-case name → list of records between SECTION and ENDSEC. */
export function splitSections(tokens, records) {
  const sections = new Map();
  let current = null;
  for (const rec of records) {
    if (rec.type === "SECTION") {
      const f = fieldsOf(tokens, rec);
      current = { name: String(f[2] || "").toUpperCase(), head: rec, records: [] };
      // a repeated section adds its records to the first of that name
      if (!sections.has(current.name)) sections.set(current.name, current);
      continue;
    }
    if (rec.type === "ENDSEC") {
      current = null;
      continue;
    }
    if (rec.type === "EOF") break;
    if (current) sections.get(current.name).records.push(rec);
  }
  return sections;
}

/** Header variables: name → first value after it. */
export function readHeader(tokens, section) {
  const vars = new Map();
  if (!section) return vars;
  const { codes } = tokens;
  const { start, end } = section.head;
  let name = null;
  for (let i = start; i < end; i++) {
    if (codes[i] === 9) name = tokens.str(i).toUpperCase();
    else if (name && !vars.has(name)) vars.set(name, { code: codes[i], value: tokens.value(i) });
  }
  return vars;
}

/** Layer, style and block-record tables. */
export function readTables(tokens, section) {
  const layers = new Map();
  const styles = new Map();
  const blockRecords = new Map();
  for (const rec of section ? section.records : []) {
    if (rec.type === "LAYER") {
      const l = layerRecord(fieldsOf(tokens, rec));
      layers.set(l.name, l);
      if (!layers.has(l.name.toUpperCase())) layers.set(l.name.toUpperCase(), l);
    } else if (rec.type === "STYLE") {
      const f = fieldsOf(tokens, rec);
      const wf = num(f[41], 1);
      const style = {
        name: f[2] || "STANDARD",
        font: f[3] || "txt.shx",
        bigFont: f[4] || "",
        fixedHeight: num(f[40]),
        widthFactor: wf === 0 ? 1 : wf,
        oblique: num(f[50]),
        flags: int(f[71]),
        lastHeight: num(f[42]),
      };
      styles.set(style.name.toUpperCase(), style);
    } else if (rec.type === "BLOCK_RECORD") {
      const f = fieldsOf(tokens, rec);
      if (f[2] !== undefined && f[5] !== undefined) blockRecords.set(f[2].toUpperCase(), f[5].toUpperCase());
    }
  }
  return { layers, styles, blockRecords };
}

/** Blocks: upper-case name → { name, base, records, handle, line }. */
export function readBlocks(tokens, section, blockRecords) {
  const blocks = new Map();
  let current = null;
  for (const rec of section ? section.records : []) {
    if (rec.type === "BLOCK") {
      const f = fieldsOf(tokens, rec);
      const name = f[2] !== undefined ? f[2] : f[3] || "";
      const upper = name.toUpperCase();
      current = {
        name,
        base: { x: num(f[10]), y: num(f[20]) },
        records: [],
        handle: blockRecords.get(upper) || (f[330] ? f[330].toUpperCase() : ""),
        line: rec.line,
      };
      blocks.set(upper, current);
    } else if (rec.type === "ENDBLK") current = null;
    else if (current) current.records.push(rec);
  }
  return blocks;
}

/** LAYOUT objects except model space, in file order. */
export function readLayoutObjects(tokens, section) {
  const out = [];
  const { codes } = tokens;
  for (const rec of section ? section.records : []) {
    if (rec.type !== "LAYOUT") continue;
    let sub = "";
    const l = { name: "", blockHandle: "", paperWidth: 420, paperHeight: 297, margin: 8, tabOrder: 1 };
    for (let i = rec.start; i < rec.end; i++) {
      const c = codes[i];
      const v = tokens.value(i);
      if (c === 100) sub = v;
      else if (sub === "AcDbPlotSettings") {
        if (c === 44 && num(v) > 0) l.paperWidth = num(v);
        else if (c === 45 && num(v) > 0) l.paperHeight = num(v);
        else if (c === 40 && num(v, -1) >= 0) l.margin = num(v);
      } else if (sub === "AcDbLayout") {
        if (c === 1) l.name = v;
        else if (c === 71) l.tabOrder = int(v, 1);
        else if (c === 330) l.blockHandle = v.toUpperCase();
      }
    }
    if (!l.name || l.name.toUpperCase() === "MODEL") continue;
    out.push(l);
  }
  return out;
}
