import { test } from "node:test";
import assert from "node:assert/strict";
import {
  applyCustomViewports,
  applyPageSettings,
  createDefaultLayout,
  effectiveViewports,
  firstPaperLayout,
  formatOf,
  formatSize,
  provisionalNotice,
  resetViewports,
  scaleName,
  splitViewport,
  viewportFromFields,
  viewportScale,
} from "../../../web/ulmacad/editor/src/core/layouts.js";

const EXT = { cx: 5, cy: 4, width: 10, height: 8, empty: false };
const ctxOf = (over = {}) => ({
  units: "m",
  extents: EXT,
  records: [],
  paperTexts: [],
  paperCount: 0,
  modelCount: 5,
  ...over,
});

test("a new A3 sheet at 1:100 in metres shows 1 m of model as 10 mm of paper and says ESCALA 1:100", () => {
  const sheet = applyPageSettings(createDefaultLayout(), {
    paperWidth: 420,
    paperHeight: 297,
    margin: 10,
    plotScale: "100",
  });
  const [v] = effectiveViewports(sheet, ctxOf());
  const mmPerModelMetre = v.height / v.viewHeight;
  assert.ok(Math.abs(mmPerModelMetre - 10) < 1e-12);
  assert.deepEqual(v.viewCenter, { x: 5, y: 4 });
  assert.equal(scaleName(sheet, [v], "m"), "1:100");
  assert.equal(provisionalNotice(sheet, [v], ctxOf()), "");
});

test("an imported sheet whose viewport has view height 0 takes the scale written on the sheet", () => {
  const sheet = { ...createDefaultLayout("Hoja"), source: "imported", viewportFit: "imported", sheetTemplate: false };
  const record = Object.freeze({ layout: "Hoja", id: 2, status: 1, center: Object.freeze({ x: 150, y: 120 }), width: 200, height: 150, viewCenter: { x: 5, y: 4 }, viewCenterKnown: true, viewHeight: 0 }); // prettier-ignore
  const ctx = ctxOf({
    records: [record],
    paperTexts: [{ type: "text", a: { x: 10, y: 10 }, text: "Esc. 1:50" }],
    paperCount: 1,
  });
  const [v] = effectiveViewports(sheet, ctx);
  assert.equal(v.viewHeight, (150 * 50) / 1000);
  assert.equal(v.heightEstimated, true);
  assert.equal(v.originalViewHeight, 0);
  assert.equal(scaleName(sheet, [v], "m"), "1:50");
  assert.match(
    provisionalNotice(sheet, [v], ctx),
    /^Hoja: VISTA PROVISIONAL: faltaba la altura del VIEWPORT; se utilizó escala escrita en la lámina\. .* · Papel: 1 entidades; VIEWPORT: 1$/,
  );
});

test("an imported viewport far outside the sheet is recovered in the free area; the record is unchanged", () => {
  const sheet = { ...createDefaultLayout("Hoja"), source: "imported", viewportFit: "imported" };
  const record = { layout: "Hoja", id: 2, status: 1, center: { x: 5000, y: 5000 }, width: 200, height: 150, viewCenter: { x: 0, y: 0 }, viewCenterKnown: true, viewHeight: 20 }; // prettier-ignore
  const copy = JSON.parse(JSON.stringify(record));
  const ctx = ctxOf({ records: [record], paperCount: 2 });
  const [v] = effectiveViewports(sheet, ctx);
  assert.ok(v.center.x < 420 && v.center.y < 297 && v.paperRegionEstimated);
  assert.match(provisionalNotice(sheet, [v], ctx), /VENTANA RECUPERADA/);
  assert.deepEqual(record, copy);
});

test("provisional cases: unknown centre, switched-off viewport, no viewport at all", () => {
  const sheet = { ...createDefaultLayout("H"), source: "imported", viewportFit: "imported" };
  const base = { layout: "H", id: 3, center: { x: 200, y: 150 }, width: 100, height: 80, viewHeight: 10 };
  const [a] = effectiveViewports(
    sheet,
    ctxOf({ records: [{ ...base, status: 0, viewCenter: { x: 0, y: 0 }, viewCenterKnown: false }] }),
  );
  assert.deepEqual(
    [a.viewCenter, a.centerEstimated, a.offViewportRecovered, a.viewHeight],
    [{ x: 5, y: 4 }, true, true, 10],
  );
  const none = effectiveViewports(sheet, ctxOf());
  assert.equal(none.length, 1);
  assert.equal(none[0].viewportMissing, true);
  assert.match(provisionalNotice(sheet, none, ctxOf()), /La conversión no entregó ninguna ventana gráfica/);
  assert.deepEqual(effectiveViewports(sheet, ctxOf({ modelCount: 0 })), []);
  assert.match(
    provisionalNotice(sheet, [], ctxOf({ modelCount: 0 })),
    /El archivo no proporcionó un VIEWPORT utilizable/,
  );
});

test("LAYOUTNEW with existing sheets switches to the first and creates none; without any it makes the default", () => {
  const doc = { layouts: [{ name: "B" }, { name: "C" }] };
  assert.equal(firstPaperLayout(doc), "B");
  assert.equal(doc.layouts.length, 2);
  const empty = { layouts: [] };
  assert.equal(firstPaperLayout(empty), "Presentación 1");
  assert.equal(empty.layouts.length, 1);
});

test("page settings: A4 vertical is 210 × 297; a 70 mm margin on A4 is refused; texts are cut", () => {
  assert.deepEqual(formatSize("A4", "Vertical"), { width: 210, height: 297 });
  assert.equal(formatOf(297.5, 210), "A4");
  assert.equal(formatOf(300, 200), "Personalizado");
  const refused = [
    { paperWidth: 297, paperHeight: 210, margin: 70 },
    { paperWidth: 29, paperHeight: 210, margin: 5 },
    { paperWidth: 2001, paperHeight: 210, margin: 5 },
    { paperWidth: 297, paperHeight: 210, margin: -1 },
  ];
  for (const s of refused)
    assert.throws(
      () => applyPageSettings(createDefaultLayout(), s),
      /Revisa las medidas y los márgenes de impresión\./,
    );
  assert.throws(
    () =>
      applyPageSettings(createDefaultLayout(), { paperWidth: 297, paperHeight: 210, margin: 5, viewportFit: "manual" }),
    /Primero selecciona una vista/,
  );
  const ok = applyPageSettings(createDefaultLayout(), {
    paperWidth: 297,
    paperHeight: 210,
    margin: 69,
    projectName: `  ${"x".repeat(80)} `,
  });
  assert.equal(ok.projectName.length, 60);
});

test("viewport manager: fields checked, the scale becomes the view height, split and off-sheet refusal", () => {
  const sheet = createDefaultLayout();
  const fields = { scale: "50", centerX: "5", centerY: "4", paperX: "210", paperY: "150", width: "200", height: "120" };
  const v = viewportFromFields({ id: 2, layout: sheet.name }, fields, "m");
  assert.equal(v.viewHeight, (120 * 50) / 1000);
  assert.equal(viewportScale(v, "m"), 50);
  for (const bad of [{ scale: "0.5" }, { width: "4" }, { centerX: "x" }, { scale: "2000000" }]) {
    assert.throws(
      () => viewportFromFields({}, { ...fields, ...bad }, "m"),
      /Comprueba escala, centros y tamaños de ventana\./,
    );
  }
  const [a, b] = splitViewport(v);
  assert.deepEqual([a.id, b.id, a.width, b.width], [2, 3, 97.5, 97.5]);
  assert.equal(b.center.x - a.center.x, 97.5 + 5);
  assert.equal(viewportScale(a, "m"), 50);
  const applied = applyCustomViewports(sheet, [a, b]);
  assert.equal(applied.viewportFit, "custom");
  assert.equal(effectiveViewports(applied, ctxOf()).length, 2);
  assert.equal(scaleName(applied, effectiveViewports(applied, ctxOf()), "m"), "VARIAS");
  assert.throws(
    () => applyCustomViewports(sheet, [{ ...a, center: { x: 3000, y: 150 } }]),
    /Una ventana está fuera de la hoja\./,
  );
  assert.equal(resetViewports(applied).viewportFit, "all");
  assert.equal(resetViewports({ ...applied, source: "imported" }).viewportFit, "imported");
  assert.equal(resetViewports(applied).customViewports, undefined);
});
