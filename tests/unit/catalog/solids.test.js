// Solid operations: closed results (every edge shared by exactly two triangles, facing opposite
// ways), volumes of the exact cases, the refusals of operands, and an empty intersection.
import assert from "node:assert/strict";
import { test } from "node:test";
import { makeObject, newDocument, validate } from "../../../web/src/model/index.js";
import { solidOperation, EMPTY_RESULT } from "../../../web/src/geometry/csg/solid-operation.js";
import { openEdges, weldAndStitch } from "../../../web/src/geometry/csg/stitch.js";
import { sphere } from "./sphere-mesh.js";

function triangles(mesh) {
  const ix = mesh.params.indices;
  const out = [];
  for (let i = 0; i < ix.length; i += 3) out.push([ix[i], ix[i + 1], ix[i + 2]]);
  return out;
}

/** Every undirected edge used by exactly two triangles, once in each direction. */
function assertClosed(mesh, what) {
  const uses = new Map();
  for (const [a, b, c] of triangles(mesh)) {
    for (const [p, q] of [
      [a, b],
      [b, c],
      [c, a],
    ]) {
      const key = Math.min(p, q) + "," + Math.max(p, q);
      uses.set(key, (uses.get(key) ?? 0) + 1);
    }
  }
  const bad = [...uses.values()].filter((n) => n !== 2).length;
  assert.equal(bad, 0, `${what}: ${bad} aristas no compartidas por dos triángulos`);
  assert.equal(openEdges(triangles(mesh)).length, 0, `${what}: orientación incoherente`);
}

function volume(mesh) {
  const p = mesh.params.positions;
  let v = 0;
  for (const [a, b, c] of triangles(mesh)) {
    const [ax, ay, az] = p.slice(3 * a, 3 * a + 3);
    const [bx, by, bz] = p.slice(3 * b, 3 * b + 3);
    const [cx, cy, cz] = p.slice(3 * c, 3 * c + 3);
    v += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6;
  }
  return v;
}

const box = () => makeObject("box", {}, { material: "brick", color: "#aa3322", layer: "base" });
// A 32-sided cylinder of radius 0.5 through the box's middle, standing out above and below.
const prismArea = 0.5 * 32 * 0.25 * Math.sin((2 * Math.PI) / 32);
const through = () => makeObject("cylinder", { r: 0.5, h: 5, segments: 32 }, { pos: [1.4, 1.55, -1] });

test("caja menos, más y por un cilindro que la atraviesa: resultados cerrados con el volumen exacto", () => {
  const rows = [
    ["subtract", "Sustracción", 27 - 3 * prismArea],
    ["union", "Unión", 27 + 2 * prismArea],
    ["intersect", "Intersección", 3 * prismArea],
  ];
  for (const [kind, name, expected] of rows) {
    const result = solidOperation(box(), through(), kind);
    assert.equal(result.type, "mesh");
    assert.equal(result.name, name);
    assert.deepEqual([result.material, result.color, result.layer], ["brick", "#aa3322", "base"]);
    assertClosed(result, kind);
    assert.ok(Math.abs(volume(result) - expected) < 1e-3, `${kind}: volumen ${volume(result)} ≠ ${expected}`);
    const doc = newDocument();
    doc.objects = [result];
    assert.doesNotThrow(() => validate(doc), kind);
  }
});

test("operandos curvos: cada resultado es cerrado y los volúmenes cuadran entre sí", () => {
  // Each pair: A, B and their volumes as meshes. For any closed pair the three results must agree:
  // V(A − B) + V(A ∩ B) = V(A) and V(A ∪ B) = V(A) + V(B) − V(A ∩ B).
  const pairs = [
    ["esfera menos esfera", sphere(1, [0, 0, 0]), sphere(0.8, [0.9, 0.2, 0.1])],
    [
      "cilindro que atraviesa una esfera",
      sphere(1, [0, 0, 0]),
      makeObject("cylinder", { r: 0.4, h: 3, segments: 40 }, { pos: [0.1, 0.05, -1.5] }),
    ],
    ["caja menos esfera", box(), sphere(1.2, [3, 1.4, 2.9])],
    ["esferas casi tangentes", sphere(1, [0, 0, 0]), sphere(1, [1.97, 0.01, 0])],
  ];
  for (const [what, a, b] of pairs) {
    const results = {};
    for (const kind of ["subtract", "intersect", "union"]) {
      results[kind] = solidOperation(a, b, kind);
      assertClosed(results[kind], `${what} (${kind})`);
    }
    const [vA, vB] = [a, b].map((o) =>
      volume(solidOperation(o, makeObject("box", { w: 0.1, d: 0.1, h: 0.1 }, { pos: [50, 50, 50] }), "subtract")),
    );
    const [vSub, vInt, vUni] = ["subtract", "intersect", "union"].map((k) => volume(results[k]));
    assert.ok(vInt > 1e-3, `${what}: la intersección no puede estar vacía (${vInt})`);
    const tolerance = 2e-3 * (vA + vB);
    assert.ok(Math.abs(vSub + vInt - vA) < tolerance, `${what}: ${vSub} + ${vInt} ≠ ${vA}`);
    assert.ok(Math.abs(vUni - (vA + vB - vInt)) < tolerance, `${what}: ${vUni} ≠ ${vA} + ${vB} − ${vInt}`);
  }
});

test("una grieta entre dos cadenas de la misma curva, cortada distinto a cada lado, se cierra sin aristas repetidas", () => {
  // An octahedron whose two faces along the edge X–Y were cut apart: the upper one at its middle
  // (a hair above the edge), the lower one at two other points (a hair below). The crack between
  // the two chains is a thin strip, not a T-junction.
  const [X, Y, Z, nX, nY, nZ] = [
    [1, 0, 0],
    [0, 1, 0],
    [0, 0, 1],
    [-1, 0, 0],
    [0, -1, 0],
    [0, 0, -1],
  ];
  const along = (t, dz) => [1 - t, t, dz];
  const m = along(0.5, 0.001);
  const q = along(0.7, -0.001);
  const p = along(0.3, -0.001);
  const soup = [
    [X, m, Z],
    [m, Y, Z],
    [Y, q, nZ],
    [q, p, nZ],
    [p, X, nZ],
    [nX, Z, Y],
    [nX, Y, nZ],
    [X, nY, nZ],
    [X, Z, nY],
    [nX, nY, Z],
    [nX, nZ, nY],
  ];
  const { indices } = weldAndStitch(soup.flat(2));
  const mesh = makeObject("mesh", { positions: [], indices, colors: [] });
  assertClosed(mesh, "grieta");
});

test("operandos girados y escalados se operan en coordenadas del mundo", () => {
  const turned = makeObject(
    "box",
    { w: 1.8, d: 1.8, h: 2 },
    { pos: [1.5, 0.1, 1], rot: [0, 0, Math.PI / 4], scale: [1, 1, 0.5] },
  );
  const result = solidOperation(box(), turned, "intersect");
  assertClosed(result, "girado");
  // The turned box (1.8 × 1.8 × 1 after scaling) lies inside the 3 m box: the intersection is all of it.
  assert.ok(Math.abs(volume(result) - 3.24) < 1e-3, String(volume(result)));
});

test("un cilindro que no toca la caja: la sustracción deja la caja como malla, la intersección está vacía", () => {
  const apart = makeObject("cylinder", { r: 0.5, h: 3, segments: 16 }, { pos: [10, 10, 0] });
  const result = solidOperation(box(), apart, "subtract");
  assertClosed(result, "caja");
  assert.ok(Math.abs(volume(result) - 27) < 1e-6);
  assert.throws(() => solidOperation(box(), apart, "intersect"), { message: EMPTY_RESULT });
});

test("operandos rechazados con su mensaje", () => {
  const solidsOnly = "Las operaciones sólidas admiten volúmenes simples, cilindros, cubiertas y perfiles extruidos.";
  const rows = [
    [makeObject("wall", {}), solidsOnly],
    [makeObject("group", {}), solidsOnly],
    [makeObject("stair", {}), solidsOnly],
    [makeObject("furniture", {}), solidsOnly],
    [makeObject("line", {}), solidsOnly],
    [makeObject("dimension", {}), solidsOnly],
    [makeObject("profile", { h: 0 }), "Extruye los perfiles antes de operar."],
    [makeObject("mesh", {}), "Selecciona un volumen."],
  ];
  for (const [operand, message] of rows) {
    assert.throws(() => solidOperation(box(), operand, "union"), { message }, operand.type);
    assert.throws(() => solidOperation(operand, box(), "union"), { message }, operand.type);
  }
  const dense = makeObject("profile", { points: circle(16000), h: 1 });
  assert.throws(() => solidOperation(box(), dense, "union"), {
    message: "Simplifica las mallas antes de operar en el teléfono.",
  });
});

function circle(n) {
  return Array.from({ length: n }, (_, i) => [Math.cos((2 * Math.PI * i) / n), Math.sin((2 * Math.PI * i) / n)]);
}

test("costuras en T: un borde largo frente a dos cortos se parte y la malla queda cerrada", () => {
  // Two triangles of a square on top; the bottom's edge (0,0)-(1,0) is met by a vertex at (0.5,0).
  const v = {
    a: [0, 0, 0],
    b: [1, 0, 0],
    m: [0.5, 0, 0],
    t: [0.5, 0, 1],
  };
  // A tetrahedron-like closed solid whose face a-b-t is split into a-m-t and m-b-t on one side only.
  const soup = [
    [v.a, v.m, v.t],
    [v.m, v.b, v.t],
    [v.a, v.t, [0.5, 1, 0.3]],
    [v.t, v.b, [0.5, 1, 0.3]],
    [v.b, v.a, [0.5, 1, 0.3]],
  ];
  // Face b-a-apex is one triangle whose edge b-a holds m in its middle.
  const { indices } = weldAndStitch(soup.flat(2));
  const tris = [];
  for (let i = 0; i < indices.length; i += 3) tris.push([indices[i], indices[i + 1], indices[i + 2]]);
  assert.equal(openEdges(tris).length, 0);
  assert.equal(tris.length, 6);
});
