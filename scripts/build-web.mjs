// Builds the archive root (build/web/) from web/ and packs it as build/korvadelo-web.zip
// (build/ is $KORVADELO_BUILD when set).
//
// Rules:
// - web/index.html is the 3D page template; the bundle of web/src/main.js is inlined where the
//   template says <!-- KORVADELO_APP_BUNDLE -->, so the page and its script are one file as the
//   launcher expects. Its style sheet (web/editor3d.css) is copied beside it like any static file;
//   every style sheet the page links must exist.
// - every web/**/NAME.entry.js outside web/src and web/common is bundled (classic script, IIFE)
//   to NAME.js beside it: the 2D page loads its core and tool modules as ordered classic scripts.
// - every other file under web/ is copied as is, except sources: web/src/, web/common/, any folder
//   named "src" and files whose name ends in ".test.js".
// - licence texts of the bundled packages are copied to LICENCIAS/.
// - the photographic texture sets of the materials library are drawn by
//   scripts/materials-textures.mjs into assets/materials/ (with their licence note in LICENCIAS/);
//   the figure atlases of the library by scripts/library-atlases.mjs into assets/library/.
// - the zip holds files only (no directory entries), deflated, every entry stamped with the time
//   of this build, so a rebuilt page never matches an older copy held by the browser cache.
import { build } from "esbuild";
import { zipSync } from "fflate";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { photographicTextureFiles } from "./materials-textures.mjs";
import { libraryAtlasFiles } from "./library-atlases.mjs";

process.env.TZ = "UTC"; // zip times are local DOS times; the launcher reads them as UTC

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const webDir = path.join(root, "web");
// KORVADELO_BUILD moves every build output (several work trees or agents may build at once).
const buildDir = path.resolve(root, process.env.KORVADELO_BUILD || "build");
const outDir = path.join(buildDir, "web");
const zipPath = path.join(buildDir, "korvadelo-web.zip");
const production = process.env.KORVADELO_DEV !== "1";

const BUNDLE_MARK = "<!-- KORVADELO_APP_BUNDLE -->";
const LICENSED_PACKAGES = [
  "three",
  "three-mesh-bvh",
  "three-bvh-csg",
  "delaunator",
  "robust-predicates",
  "fflate",
  "web-ifc",
  "proj4",
];

function walk(dir) {
  const out = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) out.push(...walk(full));
    else if (entry.isFile()) out.push(full);
  }
  return out;
}

function isSource(rel) {
  const parts = rel.split("/");
  if (parts[0] === "src" || parts[0] === "common") return true;
  if (parts.slice(0, -1).includes("src")) return true;
  return rel.endsWith(".test.js");
}

const common = {
  bundle: true,
  minify: production,
  sourcemap: false,
  target: ["chrome110"],
  legalComments: "none",
  write: false,
  charset: "utf8",
  logLevel: "warning",
  // The IFC engine's WebAssembly module travels inside its script (no .wasm request at run time).
  loader: { ".wasm": "base64" },
};

async function bundle3dPage() {
  const result = await build({ ...common, entryPoints: [path.join(webDir, "src", "main.js")], format: "esm" });
  const code = result.outputFiles[0].text;
  // The bundle is inlined in a script element: a closing tag inside it would end the script early.
  if (/<\/script/i.test(code)) throw new Error("el paquete 3D contiene </script y no puede ir en línea");
  const template = fs.readFileSync(path.join(webDir, "index.html"), "utf8");
  if (!template.includes(BUNDLE_MARK)) throw new Error(`web/index.html no contiene ${BUNDLE_MARK}`);
  for (const [, href] of template.matchAll(/<link rel="stylesheet" href="([^"]+)"/g)) {
    if (!fs.existsSync(path.join(webDir, href))) throw new Error(`web/index.html enlaza ${href}, que no existe`);
  }
  return template.replace(BUNDLE_MARK, () => `<script type="module">${code}</script>`);
}

async function bundleEntry(file) {
  const result = await build({ ...common, entryPoints: [file], format: "iife" });
  return result.outputFiles[0].contents;
}

async function main() {
  fs.rmSync(outDir, { recursive: true, force: true });
  const files = new Map(); // archive path → bytes

  files.set("index.html", Buffer.from(await bundle3dPage(), "utf8"));
  for (const full of walk(webDir)) {
    const rel = path.relative(webDir, full).split(path.sep).join("/");
    if (rel === "index.html" || isSource(rel)) continue;
    if (rel.endsWith(".entry.js")) {
      files.set(rel.replace(/\.entry\.js$/, ".js"), Buffer.from(await bundleEntry(full)));
    } else {
      files.set(rel, fs.readFileSync(full));
    }
  }
  // The photographic sets of the materials library, drawn by our own script (kept in a cache).
  for (const [rel, data] of photographicTextureFiles(path.join(buildDir, "cache"))) files.set(rel, data);
  // The picture atlases of the library's figures, drawn by our own script (kept in a cache).
  for (const [rel, data] of libraryAtlasFiles(path.join(buildDir, "cache"))) files.set(rel, data);
  for (const pkg of LICENSED_PACKAGES) {
    const dir = path.join(root, "node_modules", pkg);
    const licence = fs.existsSync(dir) && fs.readdirSync(dir).find((f) => /^licen[cs]e/i.test(f));
    if (licence) files.set(`LICENCIAS/${pkg}.txt`, fs.readFileSync(path.join(dir, licence)));
  }

  // The DWG module, compiled from dwg-wasm/ by scripts/build-dwg-wasm.sh.
  const dwgDir = path.join(buildDir, "dwg-wasm");
  if (!fs.existsSync(path.join(dwgDir, "ulmacad_dwg_bg.wasm"))) {
    throw new Error(`Falta el módulo DWG compilado en ${dwgDir} (scripts/build-dwg-wasm.sh)`);
  }
  for (const name of fs.readdirSync(dwgDir)) {
    files.set(`ulmacad/editor/vendor/dwg/${name}`, fs.readFileSync(path.join(dwgDir, name)));
  }
  files.set("LICENCIAS/ulmacad-dwg-wasm.txt", fs.readFileSync(path.join(root, "dwg-wasm", "LICENSE")));

  const mtime = new Date();
  const zipInput = {};
  for (const [rel, data] of [...files].sort(([a], [b]) => (a < b ? -1 : 1))) {
    const target = path.join(outDir, rel);
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, data);
    zipInput[rel] = [new Uint8Array(data), { level: 6, mtime }];
  }
  fs.writeFileSync(zipPath, zipSync(zipInput));
  const size = fs.statSync(zipPath).size;
  console.log(
    `archivo web: ${files.size} entradas, ${(size / 1048576).toFixed(2)} MiB → ${path.relative(root, zipPath)}`,
  );
}

main().catch((err) => {
  console.error(err.message || err);
  process.exit(1);
});
