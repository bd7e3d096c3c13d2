// DXF text → the editor's entity records and paper layouts. The layers, in order: tokens
// (dxf-tokens), records and sections (dxf-sections), one converter per entity type
// (dxf-entities), block placement (dxf-transform). What cannot be converted is omitted and
// counted; what is converted approximately is counted as a visual adjustment.
import { CAD_UNITS } from "../../../../common/cad-units.js";
import { COMMON as C, UNITS_BY_INSUNITS } from "./dxf-codes.js";
import { convertPlain, polyFromVertices } from "./dxf-entities.js";
import { fieldsOf, readBlocks, readHeader, readLayoutObjects, readTables, splitSections } from "./dxf-sections.js";
import { entityStyle, styleOf } from "./dxf-style.js";
import { DxfError, int, num, tokenizeDxf } from "./dxf-tokens.js";
import { insertMap, transformEntity } from "./dxf-transform.js";

export const DXF_LIMITS = Object.freeze({
  entities: 1000000, // converted entities of one import, block copies included
  depth: 5,
  copies: 256,
  paperRecords: 100000,
  metres: 1000000, // coordinates, in metres
});

export const READER_MESSAGES = Object.freeze({
  budget: (line) =>
    `El DXF generaría más de ${DXF_LIMITS.entities} entidades al expandir sus bloques (línea ${line}); importación cancelada para proteger la memoria.`,
  recursive: (name, line) =>
    `El bloque «${name}» se inserta dentro de sí mismo (línea ${line}); el archivo no se puede importar.`,
  coordinates: (line) =>
    `La entidad de la línea ${line} tiene coordenadas fuera de rango (más de ${DXF_LIMITS.metres} m); importación cancelada.`,
  paperBlocks: "Presentaciones demasiado grandes (más de 100000 entidades en BLOCKS)",
  noEntities: "No se encontraron entidades compatibles.",
  unitsWarning: "unidades DXF no admitidas; valores sin convertir",
});

const PAPER_BLOCK = /^\*PAPER_SPACE(\d*)$/i;
const RECOVERED_PAPER = "Papel recuperado";

function counter() {
  const map = new Map();
  return {
    map,
    add(text, n = 1) {
      map.set(text, (map.get(text) || 0) + n);
    },
    total() {
      let t = 0;
      for (const v of map.values()) t += v;
      return t;
    },
  };
}

function newLayout(name, source, tabOrder) {
  return {
    name,
    paperWidth: 420,
    paperHeight: 297,
    margin: 8,
    tabOrder,
    source,
    viewportFit: "imported",
    plotScale: "fit",
    plotStyle: "color",
    sheetTemplate: false,
    projectName: "PROYECTO",
    sheetTitle: "PLANO GENERAL",
    sheetNumber: "01",
    revision: "00",
    hideModelText: false,
  };
}

const outside = (p, lim) => !(Math.abs(p.x) <= lim) || !(Math.abs(p.y) <= lim);

/** True when a point of the entity lies beyond `lim` (or is not a number). */
function beyond(e, lim) {
  if (e.a && outside(e.a, lim)) return true;
  if (e.b && outside(e.b, lim)) return true;
  if (e.pts) for (const p of e.pts) if (outside(p, lim)) return true;
  return false;
}

/**
 * The conversion context of one read: the file's tables and blocks, the shared entity budget,
 * the loss and approximation counters and the output list. A nested read of block contents gets
 * a child with its own output and losses and the same budget.
 */
function makeContext(shared, depth, stack) {
  const warnings = counter();
  const ctx = {
    ...shared,
    depth,
    stack,
    out: [],
    warnings,
    forcedSpace: undefined,
    opacity: 1,
    fields: (rec) => fieldsOf(shared.tokens, rec),
    warn: (text, n = 1) => warnings.add(text, n),
    note: (text, n = 1) => shared.notes.add(text, n),
    diag: (text, n = 1) => shared.diagnostics.add(text, n),
    push(e, line) {
      if (++shared.budget.count > DXF_LIMITS.entities) throw new DxfError(READER_MESSAGES.budget(line), line);
      if (depth === 0 && beyond(e, shared.coordinateLimit)) throw new DxfError(READER_MESSAGES.coordinates(line), line);
      ctx.out.push(e);
    },
  };
  return ctx;
}

function spaceOf(ctx, f) {
  return spaceFrom(ctx, f.get(C.layout), f.get(C.owner), f.get(C.paperSpace));
}

/** The space of an entity from its layout name (410), owner (330) and paper flag (67). */
function spaceFrom(ctx, layout, owner, paper) {
  if (ctx.forcedSpace !== undefined) return ctx.forcedSpace;
  if (layout !== undefined && layout !== "") return layout.toUpperCase() === "MODEL" ? null : layout;
  if (owner !== undefined) {
    const key = owner.toUpperCase();
    if (ctx.spaceByHandle.has(key)) return ctx.spaceByHandle.get(key);
  }
  if (int(paper) === 1) return ctx.activePaper;
  return null;
}

const FAST_TYPES = new Set(["LINE", "CIRCLE", "ARC", "POINT", "LWPOLYLINE"]);

/**
 * The most common entities read straight from their pairs, without the lookup record of the
 * general path: on large drawings most of the reading time is spent making those records.
 * Returns false when the general path must convert the record.
 */
function convertFast(rec, ctx) {
  const tokens = ctx.tokens;
  const { codes, nums } = tokens;
  let layer, index, trueColor, transparency, lineweight, linetype, layout, owner, paper; // prettier-ignore
  let x0 = 0, y0 = 0, x1 = 0, y1 = 0, r = 0, a0 = 0, a1 = 0, z, flags = 0, elevation; // prettier-ignore
  const poly = rec.type === "LWPOLYLINE";
  const verts = poly ? [] : null;
  for (let i = rec.start; i < rec.end; i++) {
    switch (codes[i]) {
      case 8: if (layer === undefined) layer = tokens.name(i); break; // prettier-ignore
      case 62: if (index === undefined) index = nums[i]; break; // prettier-ignore
      case 420: if (trueColor === undefined) trueColor = nums[i]; break; // prettier-ignore
      case 440: if (transparency === undefined) transparency = nums[i]; break; // prettier-ignore
      case 370: if (lineweight === undefined) lineweight = nums[i]; break; // prettier-ignore
      case 6: if (linetype === undefined) linetype = tokens.name(i); break; // prettier-ignore
      case 410: if (layout === undefined) layout = tokens.name(i); break; // prettier-ignore
      case 330: if (owner === undefined) owner = tokens.str(i); break; // prettier-ignore
      case 67: if (paper === undefined) paper = nums[i]; break; // prettier-ignore
      case 10: if (poly) verts.push({ x: num(nums[i]), y: 0, bulge: 0 }); else x0 = num(nums[i]); break; // prettier-ignore
      case 20: if (poly) { if (verts.length) verts[verts.length - 1].y = num(nums[i]); } else y0 = num(nums[i]); break; // prettier-ignore
      case 42: if (poly && verts.length) verts[verts.length - 1].bulge = num(nums[i]); break; // prettier-ignore
      case 70: flags = num(nums[i]); break; // prettier-ignore
      case 38: elevation = num(nums[i]); break; // prettier-ignore
      case 30: z = num(nums[i]); break; // prettier-ignore
      case 11: x1 = num(nums[i]); break; // prettier-ignore
      case 21: y1 = num(nums[i]); break; // prettier-ignore
      case 40: r = num(nums[i]); break; // prettier-ignore
      case 50: a0 = num(nums[i]); break; // prettier-ignore
      case 51: a1 = num(nums[i]); break; // prettier-ignore
      case 1001:
        return false; // extended data may repeat the codes above
    }
  }
  if (rec.type === "POINT" && String(layer || "").toUpperCase() === "DEFPOINTS") return true;
  if (rec.type === "LWPOLYLINE" ? verts.length < 2 : rec.type !== "POINT" && rec.type !== "LINE" && !(r > 0)) {
    return false;
  }
  const st = styleOf(layer, index, trueColor, transparency, lineweight, linetype, ctx.layers);
  let e;
  switch (rec.type) {
    case "LWPOLYLINE": {
      const p = polyFromVertices(verts, (flags & 1) !== 0, elevation);
      e = p.elevation === undefined ? withStyle(p.type, undefined, undefined, p.pts, st) : Object.assign(p, st);
      break;
    }
    case "LINE":
      e = withStyle("line", { x: x0, y: y0 }, { x: x1, y: y1 }, undefined, st);
      break;
    case "POINT":
      e = { type: "point", a: { x: x0, y: y0 } };
      if (z !== undefined) e.z = z;
      Object.assign(e, st);
      break;
    case "CIRCLE":
      e = withStyle("circle", { x: x0, y: y0 }, { x: x0 + r, y: y0 }, undefined, st);
      break;
    default: {
      const s = (a0 * Math.PI) / 180;
      let sweep = ((a1 * Math.PI) / 180 - s) % (2 * Math.PI);
      if (sweep < 0) sweep += 2 * Math.PI;
      if (sweep < 1e-12) return false;
      const at = (a) => ({ x: x0 + r * Math.cos(a), y: y0 + r * Math.sin(a) });
      e = withStyle("arc", undefined, undefined, [at(s), at(s + sweep / 2), at(s + sweep)], st);
    }
  }
  const space = ctx.depth === 0 ? spaceFrom(ctx, layout, owner, paper) : null;
  if (space) e.cadLayout = space;
  ctx.push(e, rec.line);
  return true;
}

/**
 * An entity with its style, made whole in one literal: adding the style fields one by one to a
 * smaller record would give each of hundreds of thousands of entities a second, growing store.
 */
function withStyle(type, a, b, pts, st) {
  if (st.cadByBlock !== undefined || st.cadOpacity !== undefined) {
    const e = pts ? { type, pts } : { type, a, b };
    return Object.assign(e, st);
  }
  const { layer, color, lineweight, linetype } = st;
  if (pts) return { type, pts, layer, color, lineweight, linetype };
  return { type, a, b, layer, color, lineweight, linetype };
}

function styled(e, f, ctx, space) {
  const out = { ...e, ...entityStyle(f, ctx.layers) };
  if (space) out.cadLayout = space;
  return out;
}

/** Converted block contents, read once per block and depth. */
function blockContent(block, upper, ctx) {
  const key = `${upper}@${ctx.depth + 1}`;
  let content = ctx.blockCache.get(key);
  if (!content) {
    const child = makeContext(ctx.shared, ctx.depth + 1, [...ctx.stack, upper]);
    convertRecords(block.records, child);
    content = { pieces: child.out, losses: child.warnings };
    ctx.blockCache.set(key, content);
  }
  return content;
}

function checkRecursion(ctx, upper, name, line) {
  if (ctx.stack.includes(upper)) throw new DxfError(READER_MESSAGES.recursive(name, line), line);
}

function placePieces(ctx, pieces, m, ref, space, groupId, line) {
  for (const p of pieces) {
    const q = transformEntity(p, m, ctx.note);
    if (q.layer === "0") {
      q.layer = ref.layer;
      q.color = ref.color;
    } else if (q.cadByBlock) q.color = ref.color;
    q.groupId = groupId;
    if (space) q.cadLayout = space;
    else delete q.cadLayout;
    ctx.push(q, line);
  }
}

function expandInsert(rec, f, attribs, ctx) {
  const name = f.get(2) || "";
  const upper = name.toUpperCase();
  checkRecursion(ctx, upper, name, rec.line);
  const block = ctx.blocks.get(upper);
  const sx = num(f.get(41), 1);
  const sy = num(f.get(42), 1);
  const cols = Math.max(1, Math.round(num(f.get(70), 1)));
  const rows = Math.max(1, Math.round(num(f.get(71), 1)));
  const bad =
    !block ||
    !block.records.length ||
    ctx.depth >= DXF_LIMITS.depth ||
    !(Math.abs(sx) >= 1e-9) ||
    !(Math.abs(sy) >= 1e-9) ||
    cols * rows > DXF_LIMITS.copies;
  if (bad) {
    ctx.warn("INSERT no compatible omitido");
    return;
  }
  const content = blockContent(block, upper, ctx);
  if (content.losses.map.size) {
    ctx.warn("INSERT con entidades no compatibles");
    ctx.diag(`INSERT ${name}`, content.losses.total());
  }
  const texts = [];
  for (const a of attribs) {
    const af = ctx.fields(a);
    const t = convertPlain("ATTRIB", af, a, ctx);
    if (t) texts.push({ t, af });
  }
  const tags = new Set(texts.map((x) => x.t.cadAttributeTag));
  const pieces = content.pieces.filter(
    (p) => !(p.cadAttributeTemplate && !p.cadAttributeConstant && tags.has(p.cadAttributeTag)),
  );
  if (!pieces.length && !texts.length) {
    ctx.warn("INSERT no compatible omitido");
    return;
  }
  const ref = entityStyle(f, ctx.layers);
  const space = spaceOf(ctx, f);
  const ins = { x: num(f.get(10)), y: num(f.get(20)) };
  const rot = num(f.get(50));
  const colSp = num(f.get(44));
  const rowSp = num(f.get(45));
  let groupId = "";
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < cols; c++) {
      const m = insertMap(ins, block.base, sx, sy, rot, c * colSp, r * rowSp);
      groupId = `dxf-insert-${ctx.depth}-${ctx.out.length}-${r}-${c}`;
      placePieces(ctx, pieces, m, ref, space, groupId, rec.line);
    }
  }
  if (rows * cols === 1) {
    for (const { t, af } of texts) {
      const e = styled(t, af, ctx, space);
      e.groupId = groupId;
      ctx.push(e, rec.line);
    }
  }
  const degenerate = pieces.filter((p) => p.cadHatchRecovery === "degenerate-solid").length;
  if (degenerate) ctx.note(`INSERT ${name}: ${degenerate} HATCH sólido degenerado recuperado como línea`);
  if (rows * cols > 1) ctx.note("MINSERT expandido a entidades editables");
  ctx.note("INSERT/MINSERT importado como grupo editable");
}

function expandDimension(rec, f, ctx) {
  const name = f.get(2) || "";
  const upper = name.toUpperCase();
  if (ctx.depth >= DXF_LIMITS.depth) {
    ctx.warn("DIMENSION con anidación excesiva omitida");
    return;
  }
  checkRecursion(ctx, upper, name, rec.line);
  const block = ctx.blocks.get(upper);
  if (!block) {
    ctx.warn("DIMENSION sin geometría gráfica omitida");
    return;
  }
  const content = blockContent(block, upper, ctx);
  if (!content.pieces.length) {
    ctx.warn("DIMENSION sin entidades compatibles omitida");
    return;
  }
  const ref = entityStyle(f, ctx.layers);
  const space = spaceOf(ctx, f);
  const identity = insertMap({ x: 0, y: 0 }, { x: 0, y: 0 }, 1, 1, 0);
  placePieces(ctx, content.pieces, identity, ref, space, `dxf-dimension-${ctx.out.length}`, rec.line);
  ctx.note("DIMENSION dibujada como geometría no asociativa");
}

function viewportRecord(f, ctx) {
  const space = spaceOf(ctx, f);
  if (!space) return;
  const id = int(f.get(69));
  const viewHeight = num(f.get(45));
  if (id === 1 && !(viewHeight > 0)) return;
  const width = num(f.get(40));
  const height = num(f.get(41));
  const known =
    f.get(12) !== undefined &&
    f.get(22) !== undefined &&
    Number.isFinite(Number(f.get(12))) &&
    Number.isFinite(Number(f.get(22)));
  ctx.viewports.push({
    layout: space,
    center: { x: num(f.get(10)), y: num(f.get(20)) },
    width,
    height,
    viewCenter: { x: num(f.get(12)) + num(f.get(17)), y: num(f.get(22)) + num(f.get(27)) },
    viewHeight,
    viewCenterKnown: known,
    twist: num(f.get(51)),
    status: int(f.get(68), 1),
    id,
  });
  ctx.note(
    width > 0 && height > 0
      ? "VIEWPORT de presentación preservado para vista en papel"
      : "VIEWPORT con tamaño faltante conservado para recuperación provisional",
  );
}

function convertPolyline(rec, f, vertices, ctx) {
  const flags = int(f.get(70));
  if (flags & (8 | 16 | 64)) {
    ctx.warn("polilíneas 3D o malla no compatibles omitidas");
    return null;
  }
  const verts = vertices
    .map((v) => ctx.fields(v))
    .filter((vf) => (int(vf.get(70)) & 16) === 0)
    .map((vf) => ({ x: num(vf.get(10)), y: num(vf.get(20)), bulge: num(vf.get(42)) }));
  if (verts.length < 2) {
    ctx.warn("POLYLINE sin vértices omitida");
    return null;
  }
  return polyFromVertices(verts, (flags & 1) !== 0, f.get(30) !== undefined ? num(f.get(30)) : undefined);
}

/** Converts a list of records (an entities section or a block's contents) into ctx.out. */
function convertRecords(records, ctx) {
  const n = records.length;
  for (let i = 0; i < n; i++) {
    const rec = records.at(i);
    const type = rec.type;
    if (type === "VERTEX" || type === "SEQEND") continue;
    if (FAST_TYPES.has(type) && convertFast(rec, ctx)) continue;
    const f = ctx.fields(rec);
    if (type === "POLYLINE" || type === "INSERT" || type === "MINSERT") {
      const childType = type === "POLYLINE" ? "VERTEX" : "ATTRIB";
      const children = [];
      const takesChildren = type === "POLYLINE" || int(f.get(66)) === 1;
      while (takesChildren && i + 1 < n && records.at(i + 1).type === childType) children.push(records.at(++i));
      if (takesChildren && i + 1 < n && records.at(i + 1).type === "SEQEND") i++;
      if (type !== "POLYLINE") {
        expandInsert(rec, f, children, ctx);
        continue;
      }
      const e = convertPolyline(rec, f, children, ctx);
      if (e) ctx.push(styled(e, f, ctx, ctx.depth === 0 ? spaceOf(ctx, f) : null), rec.line);
      continue;
    }
    if (type === "DIMENSION") {
      expandDimension(rec, f, ctx);
      continue;
    }
    if (type === "VIEWPORT") {
      if (ctx.depth === 0) viewportRecord(f, ctx);
      continue;
    }
    const style = entityStyle(f, ctx.layers);
    ctx.opacity = style.cadOpacity !== undefined ? style.cadOpacity : 1;
    const e = convertPlain(type, f, rec, ctx);
    if (e === undefined) ctx.warn(`${type} omitido`);
    else if (e) {
      const out = { ...e, ...style };
      const space = ctx.depth === 0 ? spaceOf(ctx, f) : null;
      if (space) out.cadLayout = space;
      ctx.push(out, rec.line);
    }
  }
}

/** Pairs paper-space blocks with layouts; returns block upper name → layout name. */
function matchPaperBlocks(blocks, layouts) {
  const paper = [...blocks.entries()].filter(([upper]) => PAPER_BLOCK.test(upper));
  const byHandle = new Map(layouts.filter((l) => l.blockHandle).map((l) => [l.blockHandle, l]));
  const result = new Map();
  const used = new Set();
  const unmatchedBlocks = [];
  for (const [upper, block] of paper) {
    const l = block.handle && byHandle.get(block.handle);
    if (l) {
      result.set(upper, l.name);
      used.add(l);
    } else unmatchedBlocks.push([upper, block]);
  }
  const freeLayouts = layouts.filter((l) => !used.has(l));
  const unmatched = [];
  if (unmatchedBlocks.length === 1 && freeLayouts.length === 1) {
    result.set(unmatchedBlocks[0][0], freeLayouts[0].name);
  } else {
    for (const [upper, block] of unmatchedBlocks) {
      const suffix = PAPER_BLOCK.exec(upper)[1];
      result.set(upper, suffix ? `${RECOVERED_PAPER} ${suffix}` : RECOVERED_PAPER);
      unmatched.push(block.name);
    }
  }
  return { result, unmatched, paper };
}

function listed(counts) {
  return [...counts.map.entries()].map(([text, count]) => `${count} ${text}`);
}

/** Reads the header, tables, blocks and layouts that every read needs. */
function readStructure(text) {
  const tokens = tokenizeDxf(text);
  const sections = splitSections(tokens);
  const header = readHeader(tokens, sections.get("HEADER"));
  const { layers, styles, blockRecords } = readTables(tokens, sections.get("TABLES"));
  const blocks = readBlocks(tokens, sections.get("BLOCKS"), blockRecords);
  const layoutObjects = readLayoutObjects(tokens, sections.get("OBJECTS"));
  const entities = sections.get("ENTITIES");
  return {
    tokens,
    header,
    layers,
    styles,
    blockRecords,
    blocks,
    layoutObjects,
    entityRecords: entities ? entities.records : [],
  };
}

/**
 * `parseDxfEntities(text, depth = 0)` → import result (entities, units, layouts, viewports,
 * warnings, notes and diagnostics). Throws a DxfError with a Spanish message on a refusal.
 */
export function parseDxfEntities(text, depth = 0) {
  const s = readStructure(text);
  const notes = counter();
  const diagnostics = counter();
  const warningsTop = [];
  const insunits = s.header.get("$INSUNITS");
  const unitCode = insunits ? int(insunits.value) : 0;
  const drawingUnits = UNITS_BY_INSUNITS[unitCode];
  if (unitCode && !drawingUnits) warningsTop.push(READER_MESSAGES.unitsWarning);
  const ctab = s.header.get("$CTAB");
  const activeCadLayout = ctab && ctab.value ? ctab.value : "Model";
  const perMetre = drawingUnits ? CAD_UNITS[drawingUnits].perMetre : 1000;

  const { result: paperOf, unmatched, paper } = matchPaperBlocks(s.blocks, s.layoutObjects);
  const spaceByHandle = new Map();
  for (const l of s.layoutObjects) if (l.blockHandle) spaceByHandle.set(l.blockHandle, l.name);
  const modelHandle = s.blockRecords.get("*MODEL_SPACE") || (s.blocks.get("*MODEL_SPACE") || {}).handle;
  if (modelHandle) spaceByHandle.set(modelHandle, null);
  for (const [upper, block] of paper) if (block.handle) spaceByHandle.set(block.handle, paperOf.get(upper));
  let activePaper = paperOf.get("*PAPER_SPACE");
  if (!activePaper) {
    if (s.layoutObjects.length === 1) activePaper = s.layoutObjects[0].name;
    else if (s.layoutObjects.length > 1) activePaper = "Papel sin asociación";
    else activePaper = "Layout1";
  }

  // handles → records, built when a hatch first looks up its associated boundaries
  const handleIndex = () => {
    if (shared.handles) return shared.handles;
    const map = new Map();
    for (const block of s.blocks.values()) for (const rec of block.records) addHandle(map, s.tokens, rec);
    for (const rec of s.entityRecords) addHandle(map, s.tokens, rec);
    shared.handles = map;
    return map;
  };
  const shared = {
    tokens: s.tokens,
    layers: s.layers,
    styles: s.styles,
    blocks: s.blocks,
    handles: null,
    budget: { count: 0 },
    blockCache: new Map(),
    styleFieldCache: new Map(),
    notes,
    diagnostics,
    viewports: [],
    spaceByHandle,
    activePaper,
    coordinateLimit: DXF_LIMITS.metres * perMetre,
    handleIndex,
  };
  shared.shared = shared;
  const ctx = makeContext(shared, depth, []);
  convertRecords(s.entityRecords, ctx);

  const recovery = { recovered: 0, breakdown: {}, unmatched };
  if (depth === 0 && paper.some(([, b]) => b.records.length)) {
    const entityHandles = new Set();
    for (const rec of s.entityRecords) {
      const h = handleOf(s.tokens, rec);
      if (h) entityHandles.add(h);
    }
    let records = 0;
    for (const [upper, block] of paper) {
      const extra = block.records.filter((rec) => {
        const h = handleOf(s.tokens, rec);
        return !(h && entityHandles.has(h));
      });
      records += extra.length;
      if (records > DXF_LIMITS.paperRecords) throw new DxfError(READER_MESSAGES.paperBlocks, block.line);
      if (!extra.length) continue;
      const layout = paperOf.get(upper);
      const before = ctx.out.length;
      ctx.forcedSpace = layout;
      convertRecords(extra, ctx);
      ctx.forcedSpace = undefined;
      const added = ctx.out.length - before;
      if (added) {
        recovery.recovered += added;
        recovery.breakdown[`${block.name} → ${layout}`] = added;
      }
    }
  }

  // layouts: LAYOUT objects, then spaces named only by entities or viewports
  const layoutDefinitions = s.layoutObjects.map((l) => ({ ...newLayout(l.name, "imported", l.tabOrder), ...l }));
  const known = new Set(layoutDefinitions.map((l) => l.name.toUpperCase()));
  let nextTab = layoutDefinitions.reduce((m, l) => Math.max(m, l.tabOrder), 0) + 1;
  const addLayout = (name, source) => {
    if (!name || known.has(name.toUpperCase())) return;
    known.add(name.toUpperCase());
    layoutDefinitions.push(newLayout(name, source, nextTab++));
  };
  for (const e of ctx.out) if (e.cadLayout) addLayout(e.cadLayout, "entity");
  for (const v of shared.viewports) addLayout(v.layout, "viewport");
  layoutDefinitions.sort((a, b) => a.tabOrder - b.tabOrder);

  if (layoutDefinitions.length) notes.add(`Modelo y ${layoutDefinitions.length} presentaciones diferenciados`);
  if (recovery.recovered) notes.add(`${recovery.recovered} entidades originales recuperadas desde BLOCKS de Layout`);
  const warningCounts = Object.fromEntries(ctx.warnings.map);
  const importWarnings = [...warningsTop, ...listed(ctx.warnings)];
  return {
    entities: ctx.out,
    drawingUnits,
    activeCadLayout,
    layoutDefinitions,
    layoutViewports: shared.viewports,
    paperBlockRecovery: recovery,
    importWarnings,
    importNotes: listed(notes),
    importWarningCounts: warningCounts,
    importDiagnostics: Object.fromEntries(diagnostics.map),
  };
}

function addHandle(map, tokens, rec) {
  const h = handleOf(tokens, rec);
  if (h) map.set(h, rec);
}

function handleOf(tokens, rec) {
  const codes = tokens.codes;
  for (let i = rec.start; i < rec.end; i++) if (codes[i] === 5) return tokens.str(i).toUpperCase();
  return "";
}

export { DxfError };
