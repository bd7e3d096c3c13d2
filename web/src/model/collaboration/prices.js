// The price base of the project (`prices` of the collaboration record) and the budget drawn from it.
// Prices only ever come from the user's file: an element without a priced row stays pending, and
// no figure is ever made up to fill a gap.

import { toCsv } from "../../../common/csv.js";
import { isRecord, isSafeKey } from "../json.js";

export const PRICE_UNITS = Object.freeze(["m", "m2", "m3", "u"]);
export const PRICE_KINDS = Object.freeze(["material", "labor", "equipment"]);
export const MAX_PRICE_ROWS = 10000;
export const MAX_PRICE_CSV_CHARS = 2000000;
export const DEFAULT_PRICE_SOURCE = "CSV del usuario";
export const BUDGET_FILE_NAME = "presupuesto.csv";
export const PRICE_TEMPLATE_NAME = "precios-plantilla.csv";
export const PRICE_TEMPLATE =
  "code;unit;price;currency;date;location;kind;waste;source\r\n" +
  "Muro;m2;;USD;2026-11-12;Ecuador;material;0;Precio aportado por el usuario\r\n";

const REQUIRED_HEADERS = ["code", "unit", "price", "currency", "date", "location", "kind"];
const KNOWN_FIELDS = [...REQUIRED_HEADERS, "waste", "source"];
const HEADER_MESSAGE = "Encabezados: code;unit;price;currency;date;location;kind (waste y source opcionales).";
const ROW_MESSAGE = "Datos de precio inválidos o código duplicado en fila ";
const STORED_MESSAGE = "Base de precios inválida.";
const CURRENCY = /^[A-Z]{3}$/;
const DATE = /^\d{4}-\d{2}-\d{2}$/;
/** Which measured quantity of an element a unit prices. */
export const UNIT_QUANTITY = Object.freeze({ m: "length", m2: "area", m3: "volume", u: "count" });

/**
 * A decimal cell: "" gives `empty`; a comma is the decimal point ("12,5" is 12.5). Anything that is
 * not a plain number gives NaN, so "1.234,5" or "12 €" are refused rather than guessed at.
 */
function decimalCell(text, empty) {
  if (text === "") return empty;
  const normal = text.replace(",", ".");
  if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(normal)) return Number.NaN;
  return Number(normal);
}

/** True when a price row (as stored or as read) obeys every rule of the base. */
function rowIsValid(row) {
  return (
    typeof row.code === "string" &&
    row.code.trim() !== "" &&
    PRICE_UNITS.includes(row.unit) &&
    (row.price === null || (typeof row.price === "number" && Number.isFinite(row.price) && row.price >= 0)) &&
    typeof row.currency === "string" &&
    CURRENCY.test(row.currency) &&
    typeof row.date === "string" &&
    DATE.test(row.date) &&
    typeof row.location === "string" &&
    row.location.trim() !== "" &&
    PRICE_KINDS.includes(row.kind) &&
    typeof row.waste === "number" &&
    Number.isFinite(row.waste) &&
    row.waste >= 0 &&
    row.waste <= 100 &&
    typeof row.source === "string"
  );
}

const pairKey = (row) => row.code + "\u0000" + row.kind;

/**
 * Splits CSV text into rows of fields, each with the line where it starts. Quotes toggle quoting;
 * "" inside quotes is one quote; a CR before the end of a field is dropped.
 */
function splitRows(text, separator) {
  const rows = [];
  let fields = [];
  let field = "";
  let quoted = false;
  let line = 1;
  let rowLine = 1;
  const endField = () => {
    fields.push(field.endsWith("\r") ? field.slice(0, -1) : field);
    field = "";
  };
  const endRow = () => {
    endField();
    if (fields.some((f) => f.trim() !== "")) rows.push({ fields, line: rowLine });
    fields = [];
  };
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '"') {
      if (quoted && text[i + 1] === '"') {
        field += '"';
        i++;
      } else quoted = !quoted;
    } else if (c === "\n") {
      line++;
      if (quoted) field += c;
      else {
        endRow();
        rowLine = line;
      }
    } else if (c === separator && !quoted) endField();
    else field += c;
  }
  if (quoted) throw new Error("CSV con comillas sin cerrar.");
  endRow();
  return rows;
}

/**
 * Reads a price file (";" or "," between fields, chosen by the first line) into price rows.
 * Every failure names what is wrong and, for a data row, its line in the file (the first data row
 * of a file without blank lines is line 2).
 * @param {string} text
 * @returns {object[]} rows with code, unit, price (number or null), currency, date, location, kind,
 *   waste (percent), source and any further columns as text
 */
export function parsePriceCsv(text) {
  if (typeof text !== "string" || text.length > MAX_PRICE_CSV_CHARS) throw new Error("CSV demasiado grande.");
  const body = text.startsWith("\uFEFF") ? text.slice(1) : text;
  const firstLine = body.split("\n", 1)[0];
  const rows = splitRows(body, firstLine.includes(";") ? ";" : ",");
  if (!rows.length) throw new Error(HEADER_MESSAGE);
  const header = rows[0].fields.map((name) => name.trim().toLowerCase());
  if (new Set(header).size !== header.length || !REQUIRED_HEADERS.every((name) => header.includes(name))) {
    throw new Error(HEADER_MESSAGE);
  }
  if (rows.length - 1 > MAX_PRICE_ROWS) throw new Error("CSV demasiado grande.");
  const seen = new Set();
  return rows.slice(1).map(({ fields, line }) => {
    if (fields.length !== header.length) throw new Error("Número de columnas incorrecto en fila " + line);
    const cell = {};
    header.forEach((name, i) => {
      cell[name] = fields[i].trim();
    });
    const row = {
      code: cell.code,
      unit: cell.unit,
      price: decimalCell(cell.price, null),
      currency: cell.currency,
      date: cell.date,
      location: cell.location,
      kind: cell.kind,
      waste: decimalCell(cell.waste ?? "", 0),
      source: cell.source || DEFAULT_PRICE_SOURCE,
    };
    for (const name of header) {
      if (!KNOWN_FIELDS.includes(name) && isSafeKey(name)) row[name] = cell[name];
    }
    if (!rowIsValid(row) || seen.has(pairKey(row))) throw new Error(ROW_MESSAGE + line);
    seen.add(pairKey(row));
    return row;
  });
}

/**
 * The check of a stored base when a document is loaded (registered as the "prices" validator):
 * every row obeys the rules and no code and kind pair repeats.
 */
export function validatePriceBase(rows) {
  if (!Array.isArray(rows) || rows.length > MAX_PRICE_ROWS) throw new Error(STORED_MESSAGE);
  const seen = new Set();
  return rows.map((stored) => {
    if (!isRecord(stored)) throw new Error(STORED_MESSAGE);
    const row = { ...stored, waste: stored.waste ?? 0, source: stored.source ?? DEFAULT_PRICE_SOURCE };
    if (!rowIsValid(row) || seen.has(pairKey(row))) throw new Error(STORED_MESSAGE);
    seen.add(pairKey(row));
    return row;
  });
}

/** Indirect and tax percentages of the project (absent ones are 0). */
export function budgetSettingsOf(doc) {
  const settings = doc?.collaboration70?.budgetSettings;
  return { indirect: settings?.indirect ?? 0, tax: settings?.tax ?? 0 };
}

const isPercent = (n) => typeof n === "number" && Number.isFinite(n) && n >= 0 && n <= 100;

/** Refuses percentages outside 0–100 before any figure is computed. */
export function checkBudgetSettings(settings) {
  if (!isPercent(settings?.indirect) || !isPercent(settings?.tax)) throw new Error("Porcentajes inválidos.");
}

function unpricedLine(element) {
  return {
    elementId: element.id,
    name: element.name,
    code: element.code || element.category,
    unit: null,
    price: null,
    kind: null,
    currency: null,
    source: null,
    date: null,
    location: null,
    waste: null,
    geometric: null,
    quantity: null,
    subtotal: null,
    status: "sin precio",
    formula: "Partida sin asignar",
    priceOrigin: null,
  };
}

function pricedLine(element, row, meshOnly) {
  const line = {
    elementId: element.id,
    name: element.name,
    code: row.code,
    unit: row.unit,
    price: row.price,
    kind: row.kind,
    currency: row.currency,
    source: row.source,
    date: row.date,
    location: row.location,
    waste: row.waste,
    geometric: null,
    quantity: null,
    subtotal: null,
    status: "medición pendiente",
    formula: "Malla: solo volumen cerrado y conteo comprobables",
    priceOrigin: { ...row },
  };
  // A free mesh is only known to be closed: its volume and its count can be trusted, its length
  // and area cannot.
  if (meshOnly && row.unit !== "m3" && row.unit !== "u") return line;
  const field = UNIT_QUANTITY[row.unit];
  line.geometric = Number(element[field]) || 0;
  line.quantity = line.geometric * (1 + row.waste / 100);
  line.subtotal = row.price === null ? null : line.quantity * row.price;
  line.status = row.price === null ? "sin precio" : "calculado";
  line.formula = field + " geométrica × (1 + " + row.waste + "/100) × precio";
  return line;
}

/**
 * The budget of the measured elements with the project's price base.
 * @param {object} doc the project document (its price base and revision)
 * @param {{elements: object[], meshOnly?: string[], skipped?: string[]}} quantities the takeoff
 * @param {{indirect: number, tax: number}} [settings] percentages; by default the project's own
 */
export function computeBudget(doc, quantities, settings = budgetSettingsOf(doc)) {
  checkBudgetSettings(settings);
  const prices = doc?.collaboration70?.prices ?? [];
  const currencies = [...new Set(prices.map((row) => row.currency))];
  if (currencies.length > 1) throw new Error("El presupuesto necesita una sola moneda.");
  const byCode = new Map();
  for (const row of prices) {
    if (!byCode.has(row.code)) byCode.set(row.code, []);
    byCode.get(row.code).push(row);
  }
  const meshOnly = new Set(quantities.meshOnly ?? []);
  const lines = [];
  for (const element of quantities.elements) {
    const rows = byCode.get(element.code || element.category) ?? [];
    if (!rows.length) lines.push(unpricedLine(element));
    for (const row of rows) lines.push(pricedLine(element, row, meshOnly.has(element.name)));
  }
  const byKind = { material: 0, labor: 0, equipment: 0 };
  let direct = 0;
  let pending = 0;
  for (const line of lines) {
    if (line.subtotal === null) {
      pending++;
      continue;
    }
    direct += line.subtotal;
    byKind[line.kind] += line.subtotal;
  }
  const indirectAmount = (direct * settings.indirect) / 100;
  const taxAmount = ((direct + indirectAmount) * settings.tax) / 100;
  return {
    lines,
    byKind,
    currency: currencies[0] ?? "",
    pending,
    direct,
    indirectAmount,
    taxAmount,
    knownTotal: direct + indirectAmount + taxAmount,
    excluded: [...(quantities.skipped ?? [])],
    revision: doc?.collaboration70?.revision ?? 0,
  };
}

export const BUDGET_HEADER = Object.freeze([
  "ID",
  "Elemento",
  "Partida",
  "Cantidad geométrica",
  "Cantidad compra",
  "Unidad",
  "Merma %",
  "Precio",
  "Subtotal",
  "Moneda",
  "Fecha",
  "Ubicación",
  "Fuente",
  "Regla",
]);

/** The budget file: one row per budget line, through the product's one CSV writer. */
export function budgetCsv(budget) {
  const rows = budget.lines.map((l) => [
    l.elementId,
    l.name,
    l.code,
    l.geometric,
    l.quantity,
    l.unit,
    l.waste,
    l.price,
    l.subtotal,
    l.currency,
    l.date,
    l.location,
    l.source,
    l.formula,
  ]);
  return toCsv([BUDGET_HEADER, ...rows]);
}

/** "Partidas con precio y medición" of the delivery review. */
export function budgetReviewStatus(budget) {
  if (budget.pending > 0 || budget.excluded.length > 0) return "pendiente";
  return budget.lines.length ? "correcto" : "no comprobado";
}
