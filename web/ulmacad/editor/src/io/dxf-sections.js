// Third layer of the DXF reader: records → sections, the header variables, the tables, the
// blocks and the LAYOUT objects.
import { layerRecord } from "./dxf-style.js";
import { int, num } from "./dxf-tokens.js";

/**
 * The values of one record by group code (the first occurrence wins), read from the tokens when
 * asked: a record has a few dozen pairs at most, so a scan costs less than building a lookup.
 */
export class RecordFields {
  constructor(tokens, start, end) {
    this.tokens = tokens;
    this.start = start;
    this.end = end;
  }

  /** The first value of `code`, or undefined. */
  get(code) {
    const codes = this.tokens.codes;
    for (let i = this.start; i < this.end; i++) if (codes[i] === code) return this.tokens.value(i);
    return undefined;
  }
}

/** First value by group code of a record. */
export function fieldsOf(tokens, rec) {
  return new RecordFields(tokens, rec.start, rec.end);
}

/**
 * The records of a section: where each starts and ends in the tokens and its type. A record
 * ({ type, start, end, line }) is made when asked for, so the entities of a large drawing do not
 * each keep one alive for the whole read.
 */
export class RecordList {
  constructor(tokens) {
    this.tokens = tokens;
    this.heads = []; // token index of each record's type pair
    this.ends = [];
    this.types = [];
  }

  get length() {
    return this.heads.length;
  }

  add(head, end, type) {
    this.heads.push(head);
    this.ends.push(end);
    this.types.push(type);
  }

  /** The type (upper case) of record i, without making the record. */
  typeAt(i) {
    return this.types[i];
  }

  at(i) {
    const head = this.heads[i];
    return { type: this.types[i], start: head + 1, end: this.ends[i], line: this.tokens.lines[head] };
  }

  *[Symbol.iterator]() {
    for (let i = 0; i < this.heads.length; i++) yield this.at(i);
  }
}

/** Sections by upper-case name → { name, head (the SECTION record), records (a RecordList) }. */
export function splitSections(tokens) {
  const { codes, count } = tokens;
  const sections = new Map();
  let current = null;
  let i = 0;
  while (i < count && codes[i] !== 0) i++;
  while (i < count) {
    const head = i;
    const type = tokens.upper(head);
    i++;
    while (i < count && codes[i] !== 0) i++;
    if (type === "SECTION") {
      const rec = { type, start: head + 1, end: i, line: tokens.lines[head] };
      const name = String(fieldsOf(tokens, rec).get(2) || "").toUpperCase();
      // a repeated section adds its records to the first of that name
      if (!sections.has(name)) sections.set(name, { name, head: rec, records: new RecordList(tokens) });
      current = sections.get(name);
      continue;
    }
    if (type === "ENDSEC") {
      current = null;
      continue;
    }
    if (type === "EOF") break;
    if (current) current.records.add(head, i, type);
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
      const wf = num(f.get(41), 1);
      const style = {
        name: f.get(2) || "STANDARD",
        font: f.get(3) || "txt.shx",
        bigFont: f.get(4) || "",
        fixedHeight: num(f.get(40)),
        widthFactor: wf === 0 ? 1 : wf,
        oblique: num(f.get(50)),
        flags: int(f.get(71)),
        lastHeight: num(f.get(42)),
      };
      styles.set(style.name.toUpperCase(), style);
    } else if (rec.type === "BLOCK_RECORD") {
      const f = fieldsOf(tokens, rec);
      if (f.get(2) !== undefined && f.get(5) !== undefined)
        blockRecords.set(f.get(2).toUpperCase(), f.get(5).toUpperCase());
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
      const name = f.get(2) !== undefined ? f.get(2) : f.get(3) || "";
      const upper = name.toUpperCase();
      current = {
        name,
        base: { x: num(f.get(10)), y: num(f.get(20)) },
        records: [],
        handle: blockRecords.get(upper) || (f.get(330) ? f.get(330).toUpperCase() : ""),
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
