// Section and plan sheets: fitting and scales, the messages of bad input, the title rules, and every
// sheet well-formed for an XML parser (xmllint).
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import * as THREE from "three";
import { makeObject, newDocument } from "../../../web/src/model/index.js";
import { buildObjectMesh } from "../../../web/src/geometry/index.js";
import { sectionSheet, sectionSheetToast } from "../../../web/src/geometry/sections/section-sheet.js";
import { planSheet } from "../../../web/src/geometry/sections/plan-sheet.js";
import { casaMiravel } from "../../../web/src/shell/demo-house.js";

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sheets-"));
let written = 0;

/** Writes the SVG and has xmllint parse it; fails the test on any XML error. */
function wellFormed(svg) {
  const file = path.join(dir, `sheet-${++written}.svg`);
  fs.writeFileSync(file, svg);
  execFileSync("xmllint", ["--noout", file], { stdio: "pipe" });
  return svg;
}

function sceneOf(doc) {
  const root = new THREE.Group();
  for (const object of doc.objects) root.add(buildObjectMesh(object, { units: doc.units }));
  return root;
}

/** A 30 m long, 3 m high wall. */
function longModel() {
  const doc = newDocument();
  doc.objects.push(makeObject("wall", { length: 30, thickness: 0.2, h: 3, openings: [] }, { pos: [0, 0, 0] }));
  return doc;
}

test("section sheet: A4 at 1:50 does not fit a 30 m model; fit to sheet does", () => {
  const root = sceneOf(longModel());
  const options = { axis: "y", coordinate: 0, paper: "A4", title: "Corte", project: "P", author: "A", revision: "1" };
  assert.throws(() => sectionSheet(root, { ...options, scale: 50 }), {
    message: "El corte no cabe en la hoja a esa escala. Usa ajustar o una escala menor.",
  });
  const { svg, openChains } = sectionSheet(root, { ...options, scale: 0, dimensions: true });
  wellFormed(svg);
  assert.equal(openChains, 0);
  assert.match(svg, /width="297mm" height="210mm" viewBox="0 0 297 210"/);
  assert.match(svg, /CORTE Y · Y = 0\.00 m · A4 · Ajustado, sin escala fija/);
  assert.match(svg, />30\.00 m</, "overall width");
  assert.match(svg, />3\.00 m</, "overall height");
  // The drawing fills the drawing area's width: 30 m over 257 mm.
  const xs = [...svg.matchAll(/<line x1="([\d.]+)" y1="[\d.]+" x2="([\d.]+)"/g)].flatMap((m) => [+m[1], +m[2]]);
  assert.ok(Math.abs(Math.min(...xs) - 20) < 0.01 || Math.min(...xs) < 20, "from the left margin");
  assert.equal(sectionSheet(root, { ...options, paper: "A3", scale: 200 }).svg.includes("1:200"), true);
});

test("section sheet: bad input gets its message", () => {
  const root = sceneOf(longModel());
  const rows = [
    [{ axis: "w", coordinate: 0 }, "Plano de corte inválido."],
    [{ axis: "x", coordinate: NaN }, "Plano de corte inválido."],
    [{ axis: "x", coordinate: 100001 }, "Plano de corte inválido."],
    [{ axis: "x", coordinate: 1, paper: "A2" }, "Hoja o escala inválida."],
    [{ axis: "x", coordinate: 1, scale: 75 }, "Hoja o escala inválida."],
    [{ axis: "z", coordinate: 10 }, "El plano no atraviesa geometría visible. Cambia la cota o posición del corte."],
  ];
  for (const [options, message] of rows)
    assert.throws(() => sectionSheet(root, options), { message }, JSON.stringify(options));
});

test("section sheet: titles are cut to 200 characters and stay well-formed with special characters", () => {
  const root = sceneOf(longModel());
  const title = "Casa & Taller <Norte> \"A\" 'B' " + "x".repeat(300);
  const { svg } = sectionSheet(root, {
    axis: "z",
    coordinate: 1.2,
    title,
    project: "Obra & Cía",
    author: "Ana <Arq>",
    revision: "R&1",
  });
  wellFormed(svg);
  const shown = title
    .slice(0, 200)
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;")
    .replace(/'/g, "&apos;");
  assert.ok(svg.includes(`font-size="4" fill="#263747">${shown}</text>`), "the first 200 characters, escaped");
  assert.ok(svg.includes("Proyecto: Obra &amp; Cía"));
  assert.ok(svg.includes("Elaborado por: Ana &lt;Arq&gt;"));
  assert.ok(svg.includes("PLANTA DE CORTE"));
  // Control characters cannot be written in XML at all: they are left out, never break the sheet.
  wellFormed(sectionSheet(root, { axis: "z", coordinate: 1.2, title: "Lámina\u0001\u0008 uno\ud800" }).svg);
});

test("section sheet of the demo house: hatched caps per material and the toast", () => {
  const doc = casaMiravel();
  const { svg, openChains } = sectionSheet(sceneOf(doc), {
    axis: "z",
    coordinate: 1.2,
    title: doc.name,
    dimensions: true,
  });
  wellFormed(svg);
  assert.match(svg, /<pattern id="hatch-/);
  // What lies below the cut (furniture, sills) is drawn in thin lines; nothing above it is.
  const beyond = /stroke-width="0\.13"[^>]*>(.*?)<\/g>/.exec(svg)[1];
  assert.ok((beyond.match(/<line /g) || []).length > 50, "furniture and sills seen below the cut");
  assert.match(svg, /fill="url\(#hatch-[a-z]+\)"/);
  assert.equal(
    sectionSheetToast(openChains),
    openChains ? `Lámina creada; ${openChains} contornos abiertos sin relleno.` : "Lámina de corte creada.",
  );
  assert.equal(sectionSheetToast(3), "Lámina creada; 3 contornos abiertos sin relleno.");
});

test("plan sheet: empty model, bad options, and a title with an ampersand", () => {
  const empty = newDocument();
  assert.throws(() => planSheet(empty), { message: "No hay geometría visible para la lámina." });
  const doc = longModel();
  const rows = [
    [{ lineColor: "azul" }, "Color de línea inválido."],
    [{ lineWidth: 0.04 }, "El grosor debe estar entre 0.05 y 2 mm."],
    [{ lineWidth: 2.5 }, "El grosor debe estar entre 0.05 y 2 mm."],
    [{ lineStyle: "wavy" }, "Estilo de plano inválido."],
    [{ background: "dots" }, "Estilo de plano inválido."],
    [{ view: "top" }, "Proyección desconocida."],
    [{ paper: "A4", scale: 50 }, "El modelo no cabe a esa escala. Usa Ajustar a hoja o una escala menor."],
  ];
  for (const [options, message] of rows)
    assert.throws(() => planSheet(doc, doc.objects, options), { message }, JSON.stringify(options));
  const hidden = longModel();
  hidden.objects[0].visible = false;
  assert.throws(() => planSheet(hidden), { message: "No hay geometría visible para la lámina." });

  const title = "Vivienda & estudio " + "ñ".repeat(300);
  const svg = wellFormed(planSheet(doc, doc.objects, { title, author: "A & B", revision: "3<4" }));
  assert.ok(svg.includes(">" + title.slice(0, 200).replace("&", "&amp;") + "</text>"));
  assert.ok(svg.includes(">A &amp; B · REV 3&lt;4</text>"));
  assert.match(svg, /PLANTA · A3 · Ajustado a hoja, sin escala de impresión · KORVADELO/);
});

test("plan sheet: views, backgrounds, line styles, plan styles and dimension labels", () => {
  const doc = casaMiravel();
  doc.objects.push(
    makeObject(
      "dimension",
      { a: [0, -2, 0], b: [4, -2, 0], offset: 0.4, fontSize: 20, precision: 2 },
      { color: "#aa3300" },
    ),
  );
  doc.objects[0].planStyle = { color: "#112233", width: 0.5, style: "dashed" };
  for (const view of ["plan", "front", "side"]) {
    for (const background of ["plain", "grid", "hatch"]) {
      for (const lineStyle of ["continuous", "dashed", "dotted"]) {
        wellFormed(planSheet(doc, doc.objects, { view, background, lineStyle }));
      }
    }
  }
  const svg = planSheet(doc, doc.objects, { background: "grid", lineStyle: "dotted", scale: 100, author: "Equipo" });
  assert.match(svg, /stroke-dasharray="\.2 \.8" stroke-linecap="round"/);
  assert.match(svg, /<path d="M5 0H0V5"/);
  assert.match(svg, /stroke="#112233" stroke-width="0\.5" stroke-dasharray="2 1"/, "an object's plan style");
  assert.match(
    svg,
    /font-size="4\.6" text-anchor="middle" fill="#aa3300">4\.00 m</,
    "the dimension label in its colour and size",
  );
  assert.match(svg, /PLANTA · A3 · 1:100 · KORVADELO/);
  assert.match(planSheet(doc, doc.objects, { view: "front" }), /ALZADO FRONTAL/);
  assert.match(planSheet(doc, doc.objects, { view: "side" }), /ALZADO LATERAL/);
});

test("plan sheet leaves out hidden layers and the scale figure", () => {
  const doc = casaMiravel();
  const count = (svg) => (svg.match(/<line /g) || []).length;
  const all = count(planSheet(doc));
  const roofLayer = doc.layers.find((l) => l.name === "Cubierta plana");
  roofLayer.visible = false;
  assert.ok(count(planSheet(doc)) < all, "the roof's layer hidden, fewer lines");
  const onlyFigure = { ...doc, objects: doc.objects.filter((o) => o.creator09) };
  if (onlyFigure.objects.length)
    assert.throws(() => planSheet(onlyFigure), { message: "No hay geometría visible para la lámina." });
});

test("plan sheets drawn from the viewer's meshes equal those of meshes built for the sheet", () => {
  const doc = casaMiravel();
  doc.objects.push(
    makeObject("dimension", { a: [0, -2, 0], b: [4, -2, 0], offset: 0.4, fontSize: 20, precision: 2 }),
    makeObject("box", { w: 1, d: 2, h: 1 }, { pos: [3, 3, 0], rot: [0.3, 0, 0.7], scale: [1, -1, 2] }),
  );
  doc.objects[1].planStyle = { color: "#112233", width: 0.5, style: "dotted" };
  // The viewer's roots carry outlines and may be hidden whole by a display mode.
  const viewer = new Map();
  let outlines = 0;
  for (const object of doc.objects) {
    const root = buildObjectMesh(object, { units: doc.units });
    root.traverse((node) => (outlines += node.userData.outline ? 1 : 0));
    viewer.set(object.id, root);
  }
  assert.ok(outlines > 0, "the viewer's roots have outlines");
  viewer.get(doc.objects[0].id).visible = false;
  const rootOf = (object) => viewer.get(object.id);
  for (const view of ["plan", "front", "side"]) {
    const built = planSheet(doc, doc.objects, { view });
    for (let run = 0; run < 2; run++) assert.equal(planSheet(doc, doc.objects, { view, rootOf }), built, view);
  }
  const some = doc.objects.slice(0, 5);
  assert.equal(wellFormed(planSheet(doc, some, { rootOf })), planSheet(doc, some));
});

test("plan sheet segment limit: 100,000 lines are drawn, one more is refused with its message", () => {
  // A zig-zag polyline: no two of its segments lie on one line, so none is joined away.
  const zigzag = (segments) =>
    makeObject("line", { points: Array.from({ length: segments + 1 }, (_, i) => [i * 0.01, (i % 2) * 0.01, 0]) });
  const count = (svg) => (svg.match(/<line /g) || []).length - 1; // the title rule is a line too
  const doc = newDocument();
  doc.objects.push(zigzag(99999));
  // A repeat of the first segment and a piece in line with it (drawn as one with it) add nothing.
  doc.objects.push(
    makeObject("line", {
      points: [
        [0, 0, 0],
        [0.01, 0.01, 0],
      ],
    }),
  );
  doc.objects.push(
    makeObject("line", {
      points: [
        [-0.01, -0.01, 0],
        [0.005, 0.005, 0],
      ],
    }),
  );
  doc.objects.push(
    makeObject("line", {
      points: [
        [5, 5, 0],
        [6, 5, 0],
      ],
    }),
  );
  assert.equal(count(planSheet(doc)), 100000);
  doc.objects.push(
    makeObject("line", {
      points: [
        [5, 6, 0],
        [6, 6, 0],
      ],
    }),
  );
  assert.throws(() => planSheet(doc), { message: "Plano demasiado complejo: oculta capas o exporta una selección." });
  // Hiding what is too much gives the sheet back.
  doc.objects[4].visible = false;
  assert.equal(count(planSheet(doc)), 100000);
});

test("every sheet written here was checked by xmllint", () => {
  assert.ok(written >= 10);
  fs.rmSync(dir, { recursive: true, force: true });
});

test("section sheet: edges beyond the cut along its contours or on each other are drawn once or not at all", () => {
  const material = new THREE.MeshBasicMaterial();
  const block = (size, centre) => {
    const mesh = new THREE.Mesh(new THREE.BoxGeometry(...size), material);
    mesh.position.set(...centre);
    return mesh;
  };
  const beyondLines = (root) => {
    root.updateMatrixWorld(true);
    const svg = sectionSheet(root, { axis: "z", coordinate: 0.5 }).svg;
    const group = svg.match(/<g clip-path="url\(#dibujo\)"[^>]*>(.*?)<\/g>/)[1];
    return (group.match(/<line /g) || []).length;
  };
  // A prism cut in plan: its foot lies under the cut contour, its upright edges fall to points.
  const prism = new THREE.Group();
  prism.add(block([2, 1, 1], [0, 0, 0.5]));
  assert.equal(beyondLines(prism), 0);
  // On a wider plinth, the plinth's outline is seen (its top and bottom on each other: once),
  // and two boxes side by side show their shared outline edges as single lines.
  const plinth = new THREE.Group();
  plinth.add(block([2, 1, 1], [0, 0, 0.7]), block([4, 3, 0.2], [0, 0, 0.1]));
  assert.equal(beyondLines(plinth), 4);
  const pair = new THREE.Group();
  pair.add(block([2, 1, 0.2], [-1, 0, 0.1]), block([2, 1, 0.2], [1, 0, 0.1]), block([0.5, 0.5, 1], [5, 5, 0.5]));
  assert.equal(beyondLines(pair), 5, "two long sides joined, two ends and the shared middle edge");
});

test("edges beyond a cut stop at the plane and leave out what is above it", async () => {
  const { edgesBeyond } = await import("../../../web/src/geometry/sections/section-sheet.js");
  const root = new THREE.Group();
  const box = new THREE.Mesh(new THREE.BoxGeometry(2, 2, 2), new THREE.MeshBasicMaterial());
  box.position.set(0, 0, 1);
  root.add(box);
  root.updateMatrixWorld(true);
  // A plan cut at 1.5: the four vertical edges are cut back to 0..1.5; the bottom square stays;
  // the top square lies above the cut and is left out.
  // An oblique view, so no edge collapses to a point.
  const segments = edgesBeyond(root, "z", 1.5, (p) => [p[0] + 0.3 * p[1], p[2] + 0.2 * p[1]]);
  const heights = segments.flatMap(([, b1, , b2]) => [b1, b2]);
  assert.ok(heights.length > 0);
  assert.ok(Math.max(...heights) <= 1.5 + 0.2 + 1e-9, "nothing above the cut");
  assert.equal(segments.length, 8, "four bottom edges and four cut-back vertical edges");
});

test("plan edges in line are joined; gaps, other colours and other styles stay apart", async () => {
  const { joinCollinear } = await import("../../../web/src/geometry/sections/plan-sheet.js");
  const dashed = { color: "#ff0000", width: 0.3, style: "dashed" };
  const ink = "#263747";
  const rows = [
    [
      "touching pieces of one face",
      [
        [0, 0, 1, 0],
        [1, 0, 2.5, 0],
      ],
      [[0, 0, 2.5, 0]],
    ],
    [
      "overlapping and reversed",
      [
        [0, 0, 2, 0],
        [3, 0, 1, 0],
      ],
      [[0, 0, 3, 0]],
    ],
    [
      "repeated (top and bottom of a wall)",
      [
        [0, 1, 4, 1],
        [0, 1, 4, 1],
      ],
      [[0, 1, 4, 1]],
    ],
    [
      "a gap keeps two lines",
      [
        [0, 0, 1, 0],
        [1.5, 0, 2, 0],
      ],
      [
        [0, 0, 1, 0],
        [1.5, 0, 2, 0],
      ],
    ],
    [
      "parallel lines a millimetre apart",
      [
        [0, 0, 1, 0],
        [0, 0.001, 1, 0.001],
      ],
      [
        [0, 0, 1, 0],
        [0, 0.001, 1, 0.001],
      ],
    ],
    [
      "vertical on paper",
      [
        [2, 3, 2, 1],
        [2, 0, 2, 1],
      ],
      [[2, 0, 2, 3]],
    ],
    [
      "oblique",
      [
        [0, 0, 1, 1],
        [2, 2, 1, 1],
      ],
      [[0, 0, 2, 2]],
    ],
  ];
  const norm = (list) =>
    list
      .map(([a1, b1, a2, b2]) => {
        const p = [a1, b1].map((x) => x.toFixed(6)).join(",");
        const q = [a2, b2].map((x) => x.toFixed(6)).join(",");
        return p < q ? p + " " + q : q + " " + p;
      })
      .sort();
  for (const [name, input, expected] of rows) {
    const joined = joinCollinear(input.map((s) => [...s, ink, null]));
    assert.deepEqual(norm(joined), norm(expected), name);
  }
  const mixed = joinCollinear([
    [0, 0, 1, 0, ink, null],
    [1, 0, 2, 0, "#ff8800", null],
    [2, 0, 3, 0, ink, dashed],
    [3, 0, 4, 0, ink, dashed],
  ]);
  assert.equal(mixed.length, 3, "colour and style split a line");
  assert.deepEqual(
    mixed.find((s) => s[5] === dashed).slice(0, 4),
    [2, 0, 4, 0],
    "the dashed pieces join and keep their style",
  );
});
