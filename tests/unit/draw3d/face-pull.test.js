// Face pull: the targets of picked faces and the objects for a distance.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeObject, newDocument, validate } from "../../../web/src/model/index.js";
import {
  applyFacePull,
  dragDistance,
  dragMetric,
  facePullTarget,
  pullAxis,
  CONVERTED_CAPTION,
} from "../../../web/src/geometry/planar/face-pull.js";
import { meshTarget, triangleCount } from "../../../web/src/geometry/planar/mesh-patch.js";
import { cubeMesh, faceHit, near } from "./pull-helpers.js";

const valid = (object) => {
  const doc = newDocument();
  doc.objects = [object];
  return validate(doc).objects[0];
};
const pull = (object, normal, s, which) => {
  const target = facePullTarget(object, faceHit(object, normal, which));
  return { target, ...applyFacePull(object, target, s) };
};

test("caja de 3 × 3 × 3: arriba +1 da h 4; la cara −X +1 da w 4 y mueve pos 1 m hacia −X; hundir 10 deja 0.005", () => {
  const box = makeObject("box", {}, { pos: [5, 5, 0] });
  const top = pull(box, [0, 0, 1], 1);
  assert.equal(top.target.kind, "dimension");
  assert.equal(top.object.params.h, 4);
  assert.deepEqual(top.object.pos, [5, 5, 0]);
  const side = pull(box, [-1, 0, 0], 1);
  assert.equal(side.object.params.w, 4);
  near(side.object.pos, [4, 5, 0], "pos");
  for (const normal of [
    [1, 0, 0],
    [-1, 0, 0],
    [0, 1, 0],
    [0, -1, 0],
    [0, 0, 1],
    [0, 0, -1],
  ]) {
    const r = pull(box, normal, -10);
    const axis = normal.findIndex((v) => v !== 0);
    assert.equal(r.object.params[["w", "d", "h"][axis]], 0.005, `${normal}`);
    valid(r.object);
  }
  assert.deepEqual(box.params, { w: 3, d: 3, h: 3 }, "el original no cambia");
});

test("una caja girada y escalada: el eje en el mundo y el factor", () => {
  const box = makeObject("box", {}, { rot: [0, 0, Math.PI / 2], scale: [2, 1, 1] });
  const target = facePullTarget(box, faceHit(box, [1, 0, 0]));
  const axis = pullAxis(box, target);
  near(axis.direction, [0, 1, 0], "dirección");
  near(axis.factor, 2, "factor");
  const flat = makeObject("box", {}, { scale: [1, 1, 1e-12] });
  assert.throws(
    () => pullAxis(flat, facePullTarget(flat, faceHit(flat, [0, 0, 1]))),
    /La escala del objeto no permite levantarlo\./,
  );
});

test("perfil plano: tirar 2 da h 2; −2 da h 2 y lo baja 2 m", () => {
  const profile = makeObject("profile", {}, { pos: [0, 0, 1] });
  const up = pull(profile, [0, 0, 1], 2);
  assert.equal(up.target.kind, "profile-top");
  assert.equal(up.object.params.h, 2);
  assert.deepEqual(up.object.pos, [0, 0, 1]);
  const down = pull(profile, [0, 0, 1], -2);
  assert.equal(down.object.params.h, 2);
  near(down.object.pos, [0, 0, -1], "pos");
  // The bottom of an extruded profile grows downwards.
  const solid = makeObject("profile", { h: 1 });
  const bottom = pull(solid, [0, 0, -1], 0.5);
  assert.equal(bottom.object.params.h, 1.5);
  near(bottom.object.pos, [0, 0, -0.5], "pos");
});

test("cilindro: la tapa cambia h (mín. 0.005); el costado lo convierte en malla", () => {
  const cylinder = makeObject("cylinder", {});
  assert.equal(pull(cylinder, [0, 0, 1], 1).object.params.h, 4);
  assert.equal(pull(cylinder, [0, 0, 1], -10).object.params.h, 0.005);
  const hit = faceHit(cylinder, (n) => Math.abs(n[2]) < 0.5);
  const target = facePullTarget(cylinder, hit);
  assert.equal(target.kind, "source-face19");
  const { object } = applyFacePull(cylinder, target, 0.1);
  assert.equal(object.type, "mesh");
  valid(object);
});

test("la cara inclinada de una cubierta convierte la cubierta en malla y mueve esa cara; el rótulo lo anuncia", () => {
  const roof = makeObject("roof", {}, { bim: { category: "Cubierta" } });
  const s = Math.hypot(3, 1.6);
  const hit = faceHit(roof, [-1.6 / s, 0, 3 / s]);
  const target = facePullTarget(roof, hit);
  assert.equal(target.kind, "source-face19");
  assert.equal(target.converted, true);
  assert.equal(CONVERTED_CAPTION, "Cara libre · se convierte a malla editable · Enter confirma");
  const { object } = applyFacePull(roof, target, 0.3);
  assert.equal(object.type, "mesh");
  assert.equal(object.id, roof.id);
  assert.deepEqual(object.bim, { category: "Cubierta" });
  const checked = valid(object);
  // The ridge moved out along the slope's normal.
  const zs = [];
  for (let i = 2; i < checked.params.positions.length; i += 3) zs.push(checked.params.positions[i]);
  assert.ok(Math.max(...zs) > 1.6 + 0.3 * (3 / s) - 1e-6, "la cumbrera sube");
});

test("muro: la cara inicial con una abertura; el marco lo rechaza la conversión", () => {
  const wall = makeObject("wall", {
    length: 4,
    h: 2.8,
    thickness: 0.18,
    openings: [{ id: "v1", kind: "window", offset: 0.5, width: 1, height: 1, sill: 1 }],
  });
  const r = pull(wall, [-1, 0, 0], 1, (n) => n.userData.surfacePart === "body");
  assert.equal(r.object.params.length, 5);
  assert.equal(r.object.params.openings[0].offset, 1.5);
  near(r.object.pos, [-1, 0, 0], "pos");
  const frame = faceHit(wall, [0, 0, 1], (n) => n.userData.surfacePart.startsWith("opening-"));
  assert.throws(() => facePullTarget(wall, frame), /Los muros con puertas o ventanas/);
});

test("losa por capas: el espesor escala las capas y valida", () => {
  const slab = makeObject("slab", {
    h: 0.27,
    layers: [
      { name: "a", thickness: 0.12, material: "white", color: "#ffffff" },
      { name: "b", thickness: 0.15, material: "white", color: "#ffffff" },
    ],
  });
  const r = pull(slab, [0, 0, 1], 0.27, (n) => n.userData.surfacePart === "layer-0");
  near(r.object.params.h, 0.54, "h");
  near(r.object.params.layers[0].thickness, 0.24, "capa");
  valid(r.object);
});

test("cubo cerrado de 1 m en malla: hundir una cara 2 m se detiene en 0.995", () => {
  const cube = makeObject("mesh", cubeMesh(1));
  const target = meshTarget(cube.params, 2);
  assert.equal(target.kind, "mesh-face");
  near(target.minDistance, -0.995, "mínimo");
  const { object, applied } = applyFacePull(cube, target, -2);
  near(applied, -0.995, "aplicado");
  const zs = object.params.positions.filter((_, i) => i % 3 === 2);
  near(Math.max(...zs), 0.005, "tapa");
  valid(object);
});

test("engrosar un cuadrado plano de dos triángulos 0.2 da 4 + 8 = 12 triángulos, cerrado y hacia fuera", () => {
  const square = makeObject("mesh", {
    positions: [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0],
    indices: [0, 1, 2, 0, 2, 3],
    colors: [],
  });
  for (const s of [0.2, -0.2]) {
    const target = meshTarget(square.params, 0);
    assert.equal(target.kind, "flat-mesh");
    const { object } = applyFacePull(square, target, s);
    assert.equal(triangleCount(object.params), 12, `s = ${s}`);
    assert.deepEqual(object.params.indices, []);
    // Closed and facing outwards: the signed volume is |s| × 1.
    const p = object.params.positions;
    let volume = 0;
    for (let i = 0; i < p.length; i += 9) {
      const [ax, ay, az, bx, by, bz, cx, cy, cz] = p.slice(i, i + 9);
      volume += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6;
    }
    near(volume, 0.2, `volumen s = ${s}`);
    valid(object);
  }
});

test("una malla abierta que no es plana se rechaza; distancia inválida", () => {
  const open = makeObject("mesh", {
    positions: [0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1],
    indices: [],
    colors: [],
  });
  assert.throws(() => meshTarget(open.params, 0), /Esta malla tiene bordes abiertos/);
  const box = makeObject("box", {});
  const target = facePullTarget(box, faceHit(box, [0, 0, 1]));
  assert.throws(() => applyFacePull(box, target, Infinity), /Distancia de extrusión inválida\./);
  assert.throws(() => applyFacePull(box, target, 100001), /Distancia de extrusión inválida\./);
});

test("piezas dentro de un grupo: el camino, la dirección a través de giros y escalas", () => {
  const inner = makeObject("box", {}, { rot: [0, 0, Math.PI / 2] });
  const group = makeObject("group", { children: [makeObject("box", {}), inner] }, { scale: [1, 2, 1] });
  const hit = faceHit(inner, [1, 0, 0]);
  // The hit node must hang under the group's node: rebuild the hit from the group.
  const groupHit = faceHit(group, [1, 0, 0], (n) => n.parent?.userData.objectId === inner.id);
  const target = facePullTarget(group, { ...groupHit, faceIndex: hit.faceIndex });
  assert.equal(target.kind, "nested-face19");
  assert.deepEqual(target.path, [1]);
  near(target.direction, [0, 1, 0], "dirección en el grupo");
  const axis = pullAxis(group, target);
  near(axis.factor, 2, "factor");
  const { object } = applyFacePull(group, target, 1);
  assert.equal(object.params.children[1].params.w, 4);
  assert.equal(group.params.children[1].params.w, 3);
});

test("medida del arrastre: sigue el eje en pantalla; de frente, la vertical de la pantalla", () => {
  // Identity view of a 100 × 100 px canvas showing [-1, 1]²: 50 px per metre along X.
  const matrix = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.1, 0, 0, 0, 0, 1];
  const side = dragMetric({
    point: [0, 0, 0],
    axis: [1, 0, 0],
    matrix,
    width: 100,
    height: 100,
    viewDirection: [0, 0, -1],
    viewHeight: 2,
  });
  near(side.screen, [1, 0], "pantalla");
  near(side.metresPerPixel, 1 / 50, "m/px");
  near(dragDistance(side, 25, 3), 0.5, "distancia");
  assert.equal(dragDistance(side, 26, 0, { snap: true, grid: 0.1 }), 0.5);
  const facing = dragMetric({
    point: [0, 0, 0],
    axis: [0, 0, 1],
    matrix,
    width: 100,
    height: 100,
    viewDirection: [0, 0, -1],
    viewHeight: 2,
  });
  near(facing.screen, [0, -1], "hacia arriba");
  near(facing.metresPerPixel, 0.02, "m/px");
  near(dragDistance(facing, 0, -50), 1, "distancia");
});

test("un rectángulo dividido en la cara de un cubo y levantado 0.5 levanta una caja de 0.5 con cuatro lados en regiones nuevas", async () => {
  const { splitFaceWithRectangle, deleteMeshFace } = await import("../../../web/src/geometry/planar/mesh-edit.js");
  const cube = makeObject("mesh", cubeMesh(1));
  const top = 2; // first triangle of the top face (+Z)
  const corners = [
    [0.25, 0.25, 1],
    [0.75, 0.25, 1],
    [0.75, 0.75, 1],
    [0.25, 0.75, 1],
  ];
  const { object: split, region } = splitFaceWithRectangle(cube, top, corners);
  assert.equal(region, 1);
  valid(split);
  const regions = split.params.faceRegions61;
  const inner = regions.findIndex((r) => r === 1);
  const target = meshTarget(split.params, inner);
  assert.equal(target.kind, "mesh-region62");
  assert.equal(target.patch.length, 2);
  const { object } = applyFacePull(split, target, 0.5);
  valid(object);
  const after = object.params.faceRegions61;
  assert.deepEqual(
    [2, 3, 4, 5].map((r) => after.filter((x) => x === r).length),
    [2, 2, 2, 2],
    "cuatro lados",
  );
  const zs = object.params.positions.filter((_, i) => i % 3 === 2);
  near(Math.max(...zs), 1.5, "altura");
  // The rest of the top face keeps its ring (region 0) at z = 1.
  const ringTop = target.faces.length - 2; // ring triangles precede the rectangle's two
  assert.ok(ringTop > 10);
  // Refusals: touching the border, off the face, a box that is not a mesh.
  assert.throws(
    () =>
      splitFaceWithRectangle(cube, top, [
        [0, 0.2, 1],
        [0.5, 0.2, 1],
        [0.5, 0.5, 1],
        [0, 0.5, 1],
      ]),
    /El rectángulo debe quedar dentro de la cara, sin tocar sus bordes\./,
  );
  assert.throws(
    () =>
      splitFaceWithRectangle(
        cube,
        top,
        corners.map(([x, y]) => [x, y, 1.2]),
      ),
    /El rectángulo debe estar sobre la cara\./,
  );
  assert.throws(
    () => splitFaceWithRectangle(makeObject("box", {}), 0, corners),
    /Esta operación requiere una malla libre\./,
  );
  assert.throws(() => splitFaceWithRectangle(cube, top, corners.slice(0, 3)), /Rectángulo inválido\./);
  // Deleting the only face of a one-patch flat mesh is refused; a cube face goes.
  const square = makeObject("mesh", {
    positions: [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0],
    indices: [0, 1, 2, 0, 2, 3],
    colors: [],
  });
  assert.throws(() => deleteMeshFace(square, 0), /No se puede borrar toda la geometría con esta herramienta\./);
  const { object: opened, removed } = deleteMeshFace(cube, top);
  assert.equal(removed, 2);
  assert.equal(triangleCount(opened.params), 10);
  valid(opened);
});

test("mover una arista de una caja la convierte en malla; llevarla sobre la opuesta (cara colapsada) se rechaza", async () => {
  const { edgeEditData, moveEdge } = await import("../../../web/src/geometry/planar/edge-edit.js");
  const box = makeObject("box", { w: 2, d: 1, h: 1 });
  const data = edgeEditData(box);
  assert.equal(data.kind, "mesh");
  assert.equal(data.edges.length, 12);
  // The top edge along X at y = 0 (z = 1).
  const index = data.edges.findIndex(([a, b]) => a[1] === 0 && b[1] === 0 && a[2] === 1 && b[2] === 1);
  const moved = moveEdge(box, data, index, [0, 0.5, 0]);
  assert.equal(moved.type, "mesh");
  valid(moved);
  // Onto the opposite top edge (y = 1): the top face collapses.
  assert.throws(
    () => moveEdge(box, data, index, [0, 1, 0]),
    /El desplazamiento colapsa una cara\. Prueba otra distancia\./,
  );
  assert.throws(() => moveEdge(box, data, index, [0, 0, 0]), /Introduce un desplazamiento distinto de cero\./);
  assert.throws(() => edgeEditData(makeObject("wall", {})), /Usa una malla editable/);
  assert.throws(() => edgeEditData(makeObject("stair", {})), /Esta herramienta admite líneas/);
  const line = makeObject("line", {
    points: [
      [0, 0, 0],
      [1, 0, 0],
      [2, 0, 0],
    ],
  });
  const l = moveEdge(line, edgeEditData(line), 1, [0, 1, 0]);
  assert.deepEqual(l.params.points, [
    [0, 0, 0],
    [1, 1, 0],
    [2, 1, 0],
  ]);
});
