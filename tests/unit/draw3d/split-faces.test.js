// Splitting flat faces by drawing: the overlap, hole and nesting cases, faces from lines and the eraser.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeObject, newDocument, validate, signedArea } from "../../../web/src/model/index.js";
import { splitFlatFaces } from "../../../web/src/geometry/planar/split-faces.js";
import { eraseSegment, faceFromLines } from "../../../web/src/geometry/planar/line-faces.js";
import { orient } from "../../../web/src/geometry/planar/plane-graph.js";

let next = 0;
const newId = () => "n" + ++next;
const always = () => true;
const rect = (x0, y0, x1, y1, extra = {}) =>
  makeObject(
    "profile",
    {
      points: [
        [x0, y0],
        [x1, y0],
        [x1, y1],
        [x0, y1],
      ],
      h: 0,
    },
    { name: extra.name ?? "Cara", ...extra },
  );
const line = (points, extra = {}) => makeObject("line", { points }, extra);
const net = (face) => {
  let a = Math.abs(signedArea(face.params.points));
  for (const hole of face.params.holes ?? []) a -= Math.abs(signedArea(hole));
  return a;
};
const areas = (faces) => faces.map(net).sort((a, b) => a - b);
const near = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-9, `${what}: ${a} ≠ ${b}`);
const valid = (faces) => {
  const doc = newDocument();
  doc.objects = faces;
  return validate(doc);
};

test("orientación exacta: positiva a la izquierda", () => {
  assert.ok(orient([0, 0], [1, 0], [0, 1]) > 0);
  assert.ok(orient([0, 0], [1, 0], [0, -1]) < 0);
  assert.equal(orient([0, 0], [1, 1], [3, 3]), 0);
});

test("un 2 × 2 sobre el borde de una cara de 4 × 4 a la misma altura da tres caras", () => {
  const big = rect(0, 0, 4, 4, { name: "Losa" });
  const drawn = rect(3, 1, 5, 3, { name: "Rect" });
  const r = splitFlatFaces([big], drawn, newId, always);
  assert.deepEqual(r.removeIds, [big.id]);
  assert.equal(r.faces.length, 3);
  const sorted = areas(r.faces);
  near(sorted[0], 2, "resto del rectángulo");
  near(sorted[1], 2, "solape");
  near(sorted[2], 14, "resto de la cara grande");
  // The overlap is lent by the drawn face (last); the rest of the big face keeps the big face's id.
  const overlap = r.faces.find((f) => f.params.points.every(([x]) => x >= 3 - 1e-9 && x <= 4 + 1e-9));
  assert.equal(overlap.name, "Rect · cara");
  assert.ok(r.faces.some((f) => f.id === big.id && net(f) > 13));
  valid(r.faces);
});

test("un rectángulo dentro de una cara: la interior (del perfil dibujado) y la grande con hueco", () => {
  const big = rect(0, 0, 10, 10, { name: "Losa", material: "concrete" });
  const drawn = rect(2, 2, 4, 5, { name: "Rectángulo" });
  const r = splitFlatFaces([big], drawn, newId, always);
  assert.equal(r.faces.length, 2);
  const inner = r.faces.find((f) => !f.params.holes);
  const outer = r.faces.find((f) => f.params.holes);
  assert.equal(inner.name, "Rectángulo · cara");
  assert.equal(inner.id, drawn.id);
  near(net(inner), 6, "interior");
  assert.equal(outer.name, "Losa · cara");
  assert.equal(outer.material, "concrete");
  assert.equal(outer.params.holes.length, 1);
  near(net(outer), 94, "exterior");
  assert.deepEqual(outer.pos, [0, 0, 0]);
  valid(r.faces);
});

test("una línea de borde a borde divide la cara en dos y se conserva; una que acaba dentro no cambia nada", () => {
  const face = rect(0, 0, 4, 4);
  const across = line([
    [2, -1, 0],
    [2, 5, 0],
  ]);
  const r = splitFlatFaces([face], across, newId, always);
  assert.equal(r.faces.length, 2);
  assert.deepEqual(areas(r.faces), [8, 8]);
  assert.deepEqual(r.removeIds, [face.id]);
  const inside = line([
    [2, -1, 0],
    [2, 2, 0],
  ]);
  assert.equal(splitFlatFaces([face], inside, newId, always), null);
});

test("el mismo rectángulo dibujado encima deja una sola cara, con el registro del dibujado", () => {
  const old = rect(0, 0, 3, 2, { name: "Vieja", material: "wood" });
  const drawn = rect(0, 0, 3, 2, { name: "Nueva" });
  const r = splitFlatFaces([old], drawn, newId, always);
  assert.equal(r.faces.length, 1);
  assert.equal(r.faces[0].name, "Nueva · cara");
  assert.equal(r.faces[0].id, drawn.id);
  assert.deepEqual(r.removeIds, [old.id]);
  near(net(r.faces[0]), 6, "área");
});

test("caras bloqueadas, ocultas, BIM, a otra altura o lejanas no se recortan", () => {
  const drawn = rect(1, 1, 3, 3);
  const locked = rect(0, 0, 4, 4, { locked: true });
  const bim = rect(0, 0, 4, 4, { bim: { category: "Piso" } });
  const higher = rect(0, 0, 4, 4, { pos: [0, 0, 0.01] });
  const far = rect(10, 10, 12, 12);
  const editable = (o) => !o.locked;
  assert.equal(splitFlatFaces([locked, bim, higher, far], drawn, newId, editable), null);
  assert.equal(
    splitFlatFaces([rect(0, 0, 4, 4, { visible: false })], drawn, newId, (o) => o.visible !== false),
    null,
  );
});

test("caras giradas y desplazadas se recortan en coordenadas del mundo", () => {
  const turned = rect(0, 0, 2, 2, { pos: [5, 5, 1.5], rot: [0, 0, Math.PI / 4] });
  const drawn = rect(4, 5, 8, 6, { pos: [0, 0, 1.5] });
  const r = splitFlatFaces([turned], drawn, newId, always);
  assert.ok(r.faces.length >= 3);
  near(
    r.faces.reduce((s, f) => s + net(f), 0),
    4 + 4 - overlapArea(),
    "área total",
  );
  for (const f of r.faces) assert.deepEqual(f.pos, [0, 0, 1.5]);
  function overlapArea() {
    // The square turned 45° about (5, 5) crosses the band 5 ≤ y ≤ 6: a triangle 2 wide and 1 high.
    return 1;
  }
});

test("tres líneas en U abierta no hacen una cara; un contorno cerrado sí", () => {
  const u = [
    line([
      [0, 0, 0],
      [2, 0, 0],
    ]),
    line([
      [2, 0, 0],
      [2, 2, 0],
    ]),
    line([
      [2, 2, 0],
      [0, 2, 0],
    ]),
  ];
  assert.throws(() => faceFromLines(u), /Cierra todos los extremos del contorno\./);
  const closed = [
    ...u,
    line([
      [0, 0, 0],
      [0, 2, 0],
    ]),
  ];
  const { points, z } = faceFromLines(closed);
  assert.equal(points.length, 4);
  assert.equal(z, 0);
  assert.throws(() => faceFromLines([]), /Selecciona las líneas que cierran el contorno\./);
  assert.throws(() => faceFromLines([rect(0, 0, 1, 1)]), /solo líneas/);
  const branched = [
    ...closed,
    line([
      [2, 0, 0],
      [3, 0, 0],
    ]),
  ];
  assert.throws(() => faceFromLines(branched), /abertura, ramificación/);
  const tilted = [
    ...u.slice(0, 2),
    line([
      [2, 2, 0],
      [0, 2, 1],
    ]),
    line([
      [0, 2, 1],
      [0, 0, 0],
    ]),
  ];
  assert.throws(() => faceFromLines(tilted), /plano horizontal/);
  const two = [
    ...closed,
    line([
      [5, 5, 0],
      [6, 5, 0],
    ]),
    line([
      [6, 5, 0],
      [6, 6, 0],
    ]),
    line([
      [6, 6, 0],
      [5, 5, 0],
    ]),
  ];
  assert.throws(() => faceFromLines(two), /más de un contorno/);
});

test("borrador: el tramo central de una polilínea de cuatro puntos deja dos líneas; el primero deja una de tres con el mismo id", () => {
  const l = line([
    [0, 0, 0],
    [1, 0, 0],
    [2, 0, 0],
    [3, 0, 0],
  ]);
  const middle = eraseSegment(l, 1, newId);
  assert.equal(middle.length, 2);
  assert.deepEqual(
    middle.map((p) => p.params.points.length),
    [2, 2],
  );
  assert.equal(middle[0].id, l.id);
  assert.notEqual(middle[1].id, l.id);
  const first = eraseSegment(l, 0, newId);
  assert.equal(first.length, 1);
  assert.equal(first[0].params.points.length, 3);
  assert.equal(first[0].id, l.id);
  assert.throws(() => eraseSegment(l, 3, newId), /Segmento no válido\./);
  const curve = line(
    [
      [0, 0, 0],
      [1, 0, 0],
    ],
    {},
  );
  curve.params.curve16 = { kind: "arc" };
  assert.throws(() => eraseSegment(curve, 0, newId), /para curvas usa Seleccionar y Supr\./);
});
