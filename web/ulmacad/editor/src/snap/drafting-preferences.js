// Drafting and crosshair preferences: defaults, reading a stored record (a stored value replaces
// the default only when it has the right type and lies in range) and the clamping the drafting
// settings dialog applies to what the user typed.
import { isRecord } from "../../../../common/records.js";
import { SNAP_KINDS } from "./snap-kinds.js";

export const DRAFTING_KEY = "ulmacad-drafting";
export const CROSSHAIR_KEY = "ulmacad-crosshair";

const FLAGS = ["gridOn", "snapOn", "orthoOn", "polarOn", "osnapOn", "crossOn", ...SNAP_KINDS.map((k) => k.flag)];

/** Numeric preferences: accepted stored range, and the dialog's clamp range and fallback. */
const DRAFTING_NUMBERS = {
  gridStep: { ok: (v) => v > 0, min: 0.001, max: Infinity, fallback: 1 },
  polarStep: { ok: (v) => v >= 1 && v <= 90, min: 1, max: 90, fallback: 15 },
  snapRadius: { ok: (v) => v >= 2 && v <= 40, min: 2, max: 40, fallback: 12 },
};

const CROSSHAIR_NUMBERS = {
  size: { ok: (v) => v >= 1 && v <= 100, min: 1, max: 100, fallback: 12 },
  pickbox: { ok: (v) => v >= 4 && v <= 30, min: 4, max: 30, fallback: 10 },
};

const COLOR = /^#[0-9a-fA-F]{6}$/;

export function defaultDrafting() {
  const prefs = {
    gridOn: true,
    snapOn: false,
    orthoOn: false,
    polarOn: false,
    osnapOn: true,
    crossOn: true,
    gridStep: 1,
    polarStep: 15,
    snapRadius: 12,
  };
  for (const kind of SNAP_KINDS) prefs[kind.flag] = kind.on;
  return prefs;
}

export function defaultCrosshair() {
  return { size: 12, pickbox: 10, mode: "auto", color: "#ffffff" };
}

function parseStored(text) {
  if (typeof text !== "string") return isRecord(text) ? text : null;
  try {
    const value = JSON.parse(text);
    return isRecord(value) ? value : null;
  } catch {
    return null;
  }
}

/** Drafting preferences from a stored JSON text (or record); anything unusable keeps its default. */
export function readDrafting(stored) {
  const prefs = defaultDrafting();
  const record = parseStored(stored);
  if (!record) return prefs;
  for (const flag of FLAGS) if (typeof record[flag] === "boolean") prefs[flag] = record[flag];
  for (const [name, rule] of Object.entries(DRAFTING_NUMBERS)) {
    const v = record[name];
    if (typeof v === "number" && Number.isFinite(v) && rule.ok(v)) prefs[name] = v;
  }
  return prefs;
}

export function readCrosshair(stored) {
  const prefs = defaultCrosshair();
  const record = parseStored(stored);
  if (!record) return prefs;
  for (const [name, rule] of Object.entries(CROSSHAIR_NUMBERS)) {
    const v = record[name];
    if (typeof v === "number" && Number.isFinite(v) && rule.ok(v)) prefs[name] = v;
  }
  if (record.mode === "auto" || record.mode === "custom") prefs.mode = record.mode;
  if (typeof record.color === "string" && COLOR.test(record.color)) prefs.color = record.color.toLowerCase();
  return prefs;
}

function clampNumber(value, rule) {
  const v = typeof value === "number" ? value : Number(String(value ?? "").replace(",", "."));
  if (!Number.isFinite(v) || String(value ?? "").trim() === "") return rule.fallback;
  return Math.min(rule.max, Math.max(rule.min, v));
}

/** The dialog's values made valid: numbers clamped, a value that is not a number takes its default. */
export function clampDraftingInput(input) {
  const prefs = defaultDrafting();
  for (const flag of FLAGS) if (typeof input[flag] === "boolean") prefs[flag] = input[flag];
  for (const [name, rule] of Object.entries(DRAFTING_NUMBERS)) prefs[name] = clampNumber(input[name], rule);
  return prefs;
}

export function clampCrosshairInput(input) {
  const prefs = defaultCrosshair();
  for (const [name, rule] of Object.entries(CROSSHAIR_NUMBERS)) prefs[name] = clampNumber(input[name], rule);
  prefs.mode = input.mode === "custom" ? "custom" : "auto";
  if (typeof input.color === "string" && COLOR.test(input.color)) prefs.color = input.color.toLowerCase();
  return prefs;
}
