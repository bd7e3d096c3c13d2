// Font catalog of the text engine. Files name the Windows or CAD font a text was made with (they
// are written back to DXF unchanged); display families are CSS family lists. This machine class
// (Linux without Windows fonts) gets each Windows family followed by an installed equivalent of
// similar metrics, so texts keep their proportions; no font files are shipped with the editor.

const SANS = "Arial, Helvetica, sans-serif";
const NARROW = "Arial Narrow, Liberation Sans Narrow, Arial, sans-serif";
const ROMAN = "Times New Roman, Georgia, serif";

// id, label, [regular, bold, italic, bold italic], display family list
const ROWS = [
  ["arial", "Arial", ["arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"], SANS],
  ["arial-narrow", "Arial Narrow", ["arialn.ttf", "arialnb.ttf", "arialni.ttf", "arialnbi.ttf"], NARROW],
  [
    "bahnschrift",
    "Bahnschrift",
    ["bahnschrift.ttf", "bahnschrift.ttf", "bahnschrift.ttf", "bahnschrift.ttf"],
    "Bahnschrift, Arial Narrow, Arial, sans-serif",
  ],
  [
    "book-antiqua",
    "Book Antiqua",
    ["BKANT.TTF", "ANTQUAB.TTF", "ANTQUAI.TTF", "ANTQUABI.TTF"],
    "Book Antiqua, Palatino, serif",
  ],
  [
    "calibri",
    "Calibri",
    ["calibri.ttf", "calibrib.ttf", "calibrii.ttf", "calibriz.ttf"],
    "Calibri, Segoe UI, Arial, sans-serif",
  ],
  ["cambria", "Cambria", ["cambria.ttf", "cambriab.ttf", "cambriai.ttf", "cambriaz.ttf"], "Cambria, Georgia, serif"],
  [
    "candara",
    "Candara",
    ["candara.ttf", "candarab.ttf", "candarai.ttf", "candaraz.ttf"],
    "Candara, Calibri, Arial, sans-serif",
  ],
  [
    "century-gothic",
    "Century Gothic",
    ["gothic.ttf", "gothicb.ttf", "gothici.ttf", "gothicbi.ttf"],
    "Century Gothic, Arial, sans-serif",
  ],
  [
    "comic-sans",
    "Comic Sans MS",
    ["comic.ttf", "comicbd.ttf", "comic.ttf", "comicbd.ttf"],
    "Comic Sans MS, cursive, sans-serif",
  ],
  [
    "consolas",
    "Consolas",
    ["consola.ttf", "consolab.ttf", "consolai.ttf", "consolaz.ttf"],
    "Consolas, Courier New, monospace",
  ],
  [
    "courier-new",
    "Courier New",
    ["cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"],
    "Courier New, Courier, monospace",
  ],
  [
    "franklin-gothic",
    "Franklin Gothic Medium",
    ["framd.ttf", "framd.ttf", "framd.ttf", "framd.ttf"],
    "Franklin Gothic Medium, Arial, sans-serif",
  ],
  ["garamond", "Garamond", ["gara.ttf", "garabd.ttf", "garait.ttf", "garabi.ttf"], "Garamond, Georgia, serif"],
  [
    "georgia",
    "Georgia",
    ["georgia.ttf", "georgiab.ttf", "georgiai.ttf", "georgiaz.ttf"],
    "Georgia, Times New Roman, serif",
  ],
  [
    "impact",
    "Impact",
    ["impact.ttf", "impact.ttf", "impact.ttf", "impact.ttf"],
    "Impact, Haettenschweiler, Arial Narrow Bold, sans-serif",
  ],
  [
    "lucida-console",
    "Lucida Console",
    ["lucon.ttf", "lucon.ttf", "lucon.ttf", "lucon.ttf"],
    "Lucida Console, Consolas, monospace",
  ],
  [
    "palatino",
    "Palatino Linotype",
    ["pala.ttf", "palab.ttf", "palai.ttf", "palabi.ttf"],
    "Palatino Linotype, Palatino, serif",
  ],
  [
    "segoe-ui",
    "Segoe UI",
    ["segoeui.ttf", "segoeuib.ttf", "segoeuii.ttf", "segoeuiz.ttf"],
    "Segoe UI, Arial, sans-serif",
  ],
  ["tahoma", "Tahoma", ["tahoma.ttf", "tahomabd.ttf", "tahoma.ttf", "tahomabd.ttf"], "Tahoma, Arial, sans-serif"],
  [
    "times-new-roman",
    "Times New Roman",
    ["times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"],
    "Times New Roman, Times, serif",
  ],
  [
    "trebuchet",
    "Trebuchet MS",
    ["trebuc.ttf", "trebucbd.ttf", "trebucit.ttf", "trebucbi.ttf"],
    "Trebuchet MS, Arial, sans-serif",
  ],
  [
    "verdana",
    "Verdana",
    ["verdana.ttf", "verdanab.ttf", "verdanai.ttf", "verdanaz.ttf"],
    "Verdana, Geneva, sans-serif",
  ],
  ["shx-txt", "AutoCAD TXT (SHX)", ["txt.shx"], NARROW],
  ["shx-simplex", "AutoCAD Simplex (SHX)", ["simplex.shx"], NARROW],
  ["shx-romans", "AutoCAD Romans (SHX)", ["romans.shx"], ROMAN],
  ["shx-romand", "AutoCAD RomanD (SHX)", ["romand.shx"], ROMAN],
  ["shx-iso", "AutoCAD ISO (SHX)", ["iso.shx"], NARROW],
  ["shx-isocp", "AutoCAD ISOCP (SHX)", ["isocp.shx"], NARROW],
  ["shx-gothic", "AutoCAD Gothic (SHX)", ["gothice.shx"], SANS],
  ["shx-script", "AutoCAD Script (SHX)", ["script.shx"], "Segoe Script, Comic Sans MS, cursive"],
  ["shx-complex", "AutoCAD Complex (SHX)", ["complex.shx"], ROMAN],
  ["shx-technic", "AutoCAD Technic (SHX)", ["technic.shx"], "Arial Narrow, Arial, sans-serif"],
];

/** The 32 catalog entries: {id, label, regular, bold, italic, boldItalic, family}. */
export const FONT_CATALOG = Object.freeze(
  ROWS.map(([id, label, files, family]) => {
    const [regular, bold = regular, italic = regular, boldItalic = regular] = files;
    return Object.freeze({ id, label, regular, bold, italic, boldItalic, family });
  }),
);

export const DEFAULT_FONT_FILE = "txt.shx";

/** Base name after the last slash or backslash. */
export function fontBaseName(file) {
  return String(file || "")
    .split(/[\\/]/)
    .pop();
}

/** Catalog entry one of whose four files equals the base name (any case), or null. */
export function fontEntryForFile(file) {
  const base = fontBaseName(file).toLowerCase();
  if (!base) return null;
  return (
    FONT_CATALOG.find((e) => [e.regular, e.bold, e.italic, e.boldItalic].some((f) => f.toLowerCase() === base)) || null
  );
}

const INFERENCE = [
  [["impact"], "Impact, Haettenschweiler, Arial Narrow Bold, sans-serif"],
  [["arialn", "narrow", "condensed", "txt", "simplex", "iso", "technic"], NARROW],
  [["arial", "verdana", "tahoma", "segoe", "gothic", "framd"], SANS],
  [["romans", "romand", "times", "serif", "complex"], ROMAN],
  [["mono", "courier", "consola", "lucon"], "Courier New, monospace"],
  [["script"], "Segoe Script, Comic Sans MS, cursive"],
];

/** Family list for a font file outside the catalog, by the words its name contains. */
export function inferFontFamily(file) {
  const base = fontBaseName(file).toLowerCase();
  for (const [words, family] of INFERENCE) if (words.some((w) => base.includes(w))) return family;
  return SANS;
}

/** Display family list of a font file: the catalog's, else the inferred one. */
export function fontFamilyForFile(file) {
  const entry = fontEntryForFile(file);
  return entry ? entry.family : inferFontFamily(file);
}

/** The file of an entry for a style: bold italic, else bold, else regular, and so on. */
export function variantFile(entry, bold, italic) {
  if (bold && italic) return entry.boldItalic || entry.bold || entry.regular;
  if (bold) return entry.bold;
  if (italic) return entry.italic;
  return entry.regular;
}

/** "ULMACAD_" + id upper-cased with non-alphanumerics as "_", plus "_B" and "_I". */
export function textStyleName(id, bold = false, italic = false) {
  return `ULMACAD_${String(id)
    .toUpperCase()
    .replace(/[^A-Z0-9]/g, "_")}${bold ? "_B" : ""}${italic ? "_I" : ""}`;
}

// Windows and CAD families → families installed with fonts-liberation and fonts-dejavu, chosen
// for similar widths (Liberation is metric-compatible with Arial, Times New Roman, Courier New and
// Arial Narrow).
const INSTALLED_EQUIVALENTS = {
  arial: ["Liberation Sans"],
  helvetica: ["Liberation Sans"],
  "arial narrow": ["Liberation Sans Narrow"],
  "arial narrow bold": ["Liberation Sans Narrow"],
  bahnschrift: ["Liberation Sans Narrow"],
  haettenschweiler: ["Liberation Sans Narrow"],
  impact: ["Liberation Sans Narrow"],
  "times new roman": ["Liberation Serif"],
  times: ["Liberation Serif"],
  georgia: ["DejaVu Serif"],
  cambria: ["DejaVu Serif"],
  "book antiqua": ["DejaVu Serif"],
  palatino: ["DejaVu Serif"],
  "palatino linotype": ["DejaVu Serif"],
  garamond: ["Liberation Serif"],
  calibri: ["Liberation Sans"],
  candara: ["Liberation Sans"],
  "segoe ui": ["Liberation Sans"],
  "century gothic": ["DejaVu Sans"],
  "franklin gothic medium": ["Liberation Sans"],
  "trebuchet ms": ["Liberation Sans"],
  tahoma: ["DejaVu Sans Condensed", "DejaVu Sans"],
  verdana: ["DejaVu Sans"],
  geneva: ["DejaVu Sans"],
  "courier new": ["Liberation Mono"],
  courier: ["Liberation Mono"],
  consolas: ["Liberation Mono", "DejaVu Sans Mono"],
  "lucida console": ["DejaVu Sans Mono"],
  "comic sans ms": ["DejaVu Sans"],
  "segoe script": ["DejaVu Serif"],
};
const GENERIC = new Set(["serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui"]);

/** CSS font-family value: each family of the list followed by its installed equivalents. */
export function cssFontFamily(list) {
  const out = [];
  const push = (name) => {
    if (name && !out.includes(name)) out.push(name);
  };
  for (const raw of String(list || SANS).split(",")) {
    const name = raw.trim().replace(/^["']|["']$/g, "");
    if (!name) continue;
    push(name);
    for (const eq of INSTALLED_EQUIVALENTS[name.toLowerCase()] || []) push(eq);
  }
  return out.map((n) => (GENERIC.has(n.toLowerCase()) ? n : `"${n}"`)).join(", ");
}
