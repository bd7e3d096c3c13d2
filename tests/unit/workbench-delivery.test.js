// The delivery package: what goes into the zip, what is listed as missing and why, and the review
// of what is still open. The zip is checked by `unzip -t` and its JSON read back.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { unzipSync, strFromU8 } from "fflate";
import { makeObject, newDocument, ensureCollaboration } from "../../web/src/model/index.js";
import { buildDelivery, deliveryReview, deliveryMessage } from "../../web/src/workbench/delivery.js";

const PNG = "data:image/png;base64,iVBORw0KGgo=";

function houseDoc() {
  const doc = newDocument();
  doc.name = "Casa";
  doc.objects.push(
    makeObject(
      "wall",
      { length: 4, h: 2.5, thickness: 0.2, openings: [] },
      { id: "w1", name: "Muro", bim: { category: "Muro" } },
    ),
  );
  const record = ensureCollaboration(doc);
  record.geometryRevision = 3;
  record.revision = 7;
  record.decisions.push({
    id: "d1",
    text: "Fachada de ladrillo",
    status: "accepted",
    protectedIds: ["w1"],
    revision: 2,
  });
  return doc;
}

const sources = {
  sheet: (kind) => {
    if (kind === "Corte Y") throw new Error("Plano de corte inválido.");
    return `<svg xmlns="http://www.w3.org/2000/svg"><title>${kind}</title></svg>`;
  },
  openingCSV: () => {
    throw new Error("No hay aberturas para exportar.");
  },
  quantitiesCSV: () => '\uFEFF"a"\r\n',
  budgetCSV: () => '\uFEFF"ID"\r\n',
};

test("the delivery zip holds the chosen documents and passes unzip -t; failures are listed as missing", () => {
  const doc = houseDoc();
  const kinds = ["Planta", "Corte Y", "Cuadro de aberturas", "Cantidades", "Presupuesto", "Memoria", "Imágenes"];
  const result = buildDelivery(doc, { kinds, development: "Básico", budget: null, sources });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "entrega-"));
  const file = path.join(dir, "entrega-proyecto.zip");
  fs.writeFileSync(file, result.zip);
  execFileSync("unzip", ["-tq", file]);
  const files = unzipSync(result.zip);
  assert.deepEqual(Object.keys(files).sort(), [
    "Planta.svg",
    "cantidades.csv",
    "memoria.txt",
    "presupuesto.csv",
    "proyecto.kor",
    "revision.json",
  ]);
  const missing = result.deliverables.filter((d) => d.status === "missing").map((d) => [d.name, d.reason]);
  assert.deepEqual(missing, [
    ["Corte Y", "Plano de corte inválido."],
    ["Cuadro de aberturas", "No hay aberturas para exportar."],
    ["Imágenes", "La galería está vacía."],
  ]);
  assert.ok(result.deliverables.every((d) => d.revision === 3));
  const review = JSON.parse(strFromU8(files["revision.json"]));
  assert.equal(review.revision, 7);
  assert.deepEqual(review.deliverables, result.deliverables);
  assert.equal(review.checks.length, 6);
  assert.equal(JSON.parse(strFromU8(files["proyecto.kor"])).name, "Casa");
  const memory = strFromU8(files["memoria.txt"]);
  assert.match(memory, /Desarrollo: Básico/);
  assert.match(memory, /- \[Aceptada\] Fachada de ladrillo/);
  assert.match(memory, /- Partidas con precio y medición: pendiente/);
  assert.equal(
    deliveryMessage(result.deliverables),
    "Paquete generado. Pendientes: Corte Y, Cuadro de aberturas, Imágenes.",
  );
  assert.throws(() => buildDelivery(doc, { kinds: [], budget: null, sources }), /^Error: Selecciona documentos\.$/);
});

test("gallery images go in as imagen-N.png with their bytes", () => {
  const doc = houseDoc();
  doc.collaboration70.gallery.push({ id: "g1", dataURL: PNG, camera: { position: [1, 2, 3] }, geometryRevision: 3 });
  doc.collaboration70.gallery.push({ id: "g2", dataURL: PNG, camera: { position: [1, 2, 3] }, geometryRevision: 2 });
  const files = unzipSync(buildDelivery(doc, { kinds: ["Imágenes"], budget: null, sources }).zip);
  assert.deepEqual([...files["imagen-1.png"].subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
  assert.ok(files["imagen-2.png"]);
});

test("delivery review items follow the state of the project", () => {
  const status = (doc, budget = null) => Object.fromEntries(deliveryReview(doc, budget).map((c) => [c.name, c.status]));
  const doc = houseDoc();
  assert.deepEqual(status(doc), {
    "Elementos clasificados": "correcto",
    "Recintos con nombre": "correcto",
    "Capturas vigentes": "no comprobado",
    "Documentos del alcance": "pendiente",
    "Partidas con precio y medición": "pendiente",
    "Estructura, instalaciones y normativa": "no comprobado",
  });
  const cases = [
    [
      "unclassified box",
      (d) => d.objects.push(makeObject("box", { w: 1, d: 1, h: 1 }, { id: "b" })),
      "Elementos clasificados",
      "pendiente",
    ],
    [
      "furniture needs no class",
      (d) => d.objects.push(makeObject("furniture", { kind: "sofa" }, { id: "f" })),
      "Elementos clasificados",
      "correcto",
    ],
    [
      "unnamed zone",
      (d) => d.objects.push(makeObject("box", { w: 1, d: 1, h: 1 }, { id: "z", name: " ", bim: { category: "Zona" } })),
      "Recintos con nombre",
      "pendiente",
    ],
    [
      "old capture",
      (d) =>
        d.collaboration70.gallery.push({ id: "g", dataURL: PNG, camera: { position: [0, 0, 0] }, geometryRevision: 1 }),
      "Capturas vigentes",
      "pendiente",
    ],
    [
      "current capture",
      (d) =>
        d.collaboration70.gallery.push({ id: "g", dataURL: PNG, camera: { position: [0, 0, 0] }, geometryRevision: 3 }),
      "Capturas vigentes",
      "correcto",
    ],
    [
      "all delivered now",
      (d) => d.collaboration70.deliverables.push({ name: "Planta", status: "generated", reason: "", revision: 3 }),
      "Documentos del alcance",
      "correcto",
    ],
    [
      "delivered before the last change",
      (d) => d.collaboration70.deliverables.push({ name: "Planta", status: "generated", reason: "", revision: 2 }),
      "Documentos del alcance",
      "pendiente",
    ],
  ];
  for (const [name, change, item, expected] of cases) {
    const copy = houseDoc();
    change(copy);
    assert.equal(status(copy)[item], expected, name);
  }
  assert.equal(status(doc, { lines: [{}], pending: 0, excluded: [] })["Partidas con precio y medición"], "correcto");
});
