// What each drawing tool creates from its points, and the object snap chosen on screen.
import { test } from "node:test";
import assert from "node:assert/strict";
import * as THREE from "three";
import {
  circleProfile,
  dimensionFromPoints,
  lineFromPoints,
  placedObject,
  polygonProfile,
  rectangleProfile,
  wallFromClicks,
} from "../../../web/src/geometry/planar/draw-objects.js";
import { collectSegments, snapQuery, betterCandidate } from "../../../web/src/geometry/planar/object-snap.js";
import { facePlane, fixedPlane } from "../../../web/src/geometry/planar/working-plane.js";
import { validate, newDocument } from "../../../web/src/model/index.js";

const valid = (object) => {
  const doc = newDocument();
  doc.objects = [object];
  return validate(doc).objects[0];
};

test("línea y cota necesitan longitud; la cota queda a 0.5", () => {
  assert.throws(() => lineFromPoints([1, 1, 0], [1, 1, 0.00005]), /La línea necesita longitud\./);
  assert.throws(() => dimensionFromPoints([1, 1, 0], [1, 1, 0]), /La cota necesita longitud\./);
  const line = lineFromPoints([0, 0, 0], [2, 0, 0]);
  assert.deepEqual(line.params.points, [
    [0, 0, 0],
    [2, 0, 0],
  ]);
  assert.equal(dimensionFromPoints([0, 0, 0], [3, 0, 0]).params.offset, 0.5);
});

test("rectángulo: perfil plano con las esquinas en coordenadas del plano, origen en la primera", () => {
  const r = rectangleProfile(fixedPlane("xy"), [1, 2, 0.5], [4, 0, 0.5]);
  assert.equal(r.type, "profile");
  assert.equal(r.params.h, 0);
  assert.deepEqual(r.pos, [1, 2, 0.5]);
  assert.deepEqual(r.rot, [0, 0, 0]);
  const checked = valid(r);
  assert.deepEqual(
    checked.params.points.map((p) => p.map((v) => +v.toFixed(9))),
    [
      [0, 0],
      [0, -2],
      [3, -2],
      [3, 0],
    ],
  );
  // On a vertical face (normal −Y) the rectangle stands up and takes the plane's rotation.
  const wall = rectangleProfile(facePlane([0, -1, 0], [0, 0, 0]), [0, 0, 1], [2, 0, 3]);
  assert.ok(Math.abs(wall.rot[0] - Math.PI / 2) < 1e-9);
  assert.throws(() => rectangleProfile(fixedPlane("xy"), [0, 0, 0], [0, 2, 0]), /Ancho: usa un valor/);
  assert.throws(() => rectangleProfile(fixedPlane("xy"), [0, 0, 0], [2, 0, 0]), /Alto: usa un valor/);
});

test("círculo de 48 puntos del radio; polígono de sus vértices", () => {
  const c = circleProfile(fixedPlane("xy"), [1, 1, 0], [1, 3, 0]);
  assert.equal(c.name, "Perfil circular");
  assert.equal(c.params.points.length, 48);
  assert.ok(Math.abs(Math.hypot(...c.params.points[12]) - 2) < 1e-12);
  assert.throws(() => circleProfile(fixedPlane("xy"), [1, 1, 0], [1, 1, 0]), /Radio: usa un valor/);
  const p = polygonProfile(fixedPlane("xy"), [
    [0, 0, 0],
    [4, 0, 0],
    [4, 3, 0],
  ]);
  assert.equal(p.params.points.length, 3);
  assert.throws(
    () =>
      polygonProfile(fixedPlane("xy"), [
        [0, 0, 0],
        [4, 2, 0],
        [4, 0, 0],
        [0, 3, 0],
      ]),
    /El perfil se cruza/,
  );
});

test("muro de dos clics: largo, giro, capas por defecto y nivel", () => {
  const wall = wallFromClicks([0, 0, 0], [3, 4, 0], { level: "Planta alta" });
  assert.equal(wall.params.length, 5);
  assert.equal(wall.params.thickness, 0.18);
  assert.equal(wall.params.h, 2.8);
  assert.equal(wall.params.layers.length, 3);
  assert.ok(Math.abs(wall.rot[2] - Math.atan2(4, 3)) < 1e-12);
  assert.deepEqual(wall.bim, { category: "Muro", level: "Planta alta" });
  valid(wall);
});

test("herramientas de un clic: tipo, nombre, material y dónde quedan", () => {
  const cases = [
    ["box", "box", "Volumen", [3, 3, 3]],
    ["roof", "roof", "Cubierta", null, "dark", true],
    ["floor", "slab", "Piso compuesto"],
    ["screed", "slab", "Contrapiso"],
    ["column", "box", "Columna rectangular", [0.3, 0.3, 3], "concrete", true],
    ["beam", "box", "Viga rectangular", [4, 0.25, 0.4], "concrete", true],
    ["furniture", "furniture", "Mobiliario"],
  ];
  for (const [tool, type, name, size, material, keep] of cases) {
    const { object, keepMaterial } = placedObject(tool, [1, 2, 0]);
    assert.equal(object.type, type, tool);
    assert.equal(object.name, name, tool);
    if (size) assert.deepEqual([object.params.w, object.params.d, object.params.h], size, tool);
    if (material) assert.equal(object.material, material, tool);
    assert.equal(keepMaterial, Boolean(keep), tool);
    valid(object);
  }
  assert.deepEqual(placedObject("beam", [1, 2, 0]).object.pos, [1, 2, 2.6]);
  assert.equal(placedObject("floor", [0, 0, 0]).object.params.h, 0.27);
});

test("referencia a objeto: el más cercano en pantalla; a igual distancia el más próximo; extremo antes que medio", () => {
  // An orthographic camera looking down on a 20 × 20 m area of a 200 × 200 px canvas: 10 px per metre.
  const camera = new THREE.OrthographicCamera(-10, 10, 10, -10, 0.1, 100);
  camera.position.set(0, 0, 50);
  camera.lookAt(0, 0, 0);
  camera.updateMatrixWorld();
  const matrix = new THREE.Matrix4().multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse).elements;
  const segments = { data: Float64Array.from([0, 0, 0, 2, 0, 0, 0, 0, 1, 2, 0, 1]), count: 2 };
  const query = { matrix, width: 200, height: 200 };
  // Pointer 3 px from (2, 0): both segments end there; the one at z = 1 is nearer the camera.
  const end = snapQuery(segments, { ...query, x: 123, y: 100 });
  assert.equal(end.kind, "endpoint");
  assert.deepEqual(end.point, [2, 0, 1]);
  const mid = snapQuery(segments, { ...query, x: 111, y: 100 });
  assert.equal(mid.kind, "midpoint");
  assert.equal(snapQuery(segments, { ...query, x: 150, y: 150 }), null, "fuera del radio");
  assert.equal(snapQuery(segments, { ...query, x: 123, y: 100, z: 0 }).point[2], 0, "a una altura dada");
  assert.equal(snapQuery(segments, { ...query, x: 111, y: 100, midpoint: false }).kind, "endpoint");
  assert.ok(
    betterCandidate({ distance: 1, depth: 0.5, kind: "endpoint" }, { distance: 1.1, depth: 0.5, kind: "midpoint" }),
  );
  assert.ok(
    !betterCandidate({ distance: 1.1, depth: 0.5, kind: "midpoint" }, { distance: 1, depth: 0.5, kind: "endpoint" }),
  );
});

test("la recogida de segmentos recorre líneas y aristas, en coordenadas del mundo, hasta el límite", () => {
  const root = new THREE.Group();
  root.position.set(10, 0, 0);
  const line = new THREE.Line(
    new THREE.BufferGeometry().setFromPoints([
      new THREE.Vector3(0, 0, 0),
      new THREE.Vector3(1, 0, 0),
      new THREE.Vector3(1, 1, 0),
    ]),
  );
  root.add(line);
  const set = collectSegments([root]);
  assert.equal(set.count, 2);
  assert.deepEqual([...set.data.slice(0, 6)], [10, 0, 0, 11, 0, 0]);
  assert.equal(collectSegments([root], 1).count, 1);
});

test("ventana: hacia la izquierda basta con tocar la caja de un muro; hacia la derecha debe quedar dentro", async () => {
  const { dragRectangle, windowSelection } = await import("../../../web/src/geometry/planar/window-select.js");
  const wall = { id: "muro", box: { x0: 100, y0: 100, x1: 300, y1: 140 } };
  const line = {
    id: "línea",
    outline: [
      [50, 300],
      [250, 300],
    ],
  };
  const face = {
    id: "cara",
    outline: [
      [400, 400],
      [600, 400],
      [600, 600],
      [400, 600],
    ],
    closed: true,
  };
  const all = [wall, line, face];
  // Across the wall's box only.
  assert.deepEqual(windowSelection(all, dragRectangle([280, 90], [200, 160])), ["muro"], "cruce hacia la izquierda");
  assert.deepEqual(windowSelection(all, dragRectangle([200, 90], [280, 160])), [], "ventana hacia la derecha");
  assert.deepEqual(windowSelection(all, dragRectangle([90, 90], [320, 160])), ["muro"], "la caja entera dentro");
  // A line is tested by its segments, a face by its outline (a window inside the face touches it).
  assert.deepEqual(windowSelection(all, dragRectangle([200, 250], [100, 350])), ["línea"]);
  assert.deepEqual(windowSelection(all, dragRectangle([520, 520], [480, 480])), ["cara"]);
  assert.deepEqual(windowSelection(all, dragRectangle([480, 480], [520, 520])), []);
  assert.deepEqual(windowSelection(all, dragRectangle([0, 0], [700, 700])), ["muro", "línea", "cara"]);
});

test("agrupar y desagrupar: el origen del grupo, las posiciones compuestas, los rechazos", async () => {
  const { groupObjects, ungroupObjects } = await import("../../../web/src/geometry/planar/group-edits.js");
  const { makeObject: make } = await import("../../../web/src/model/index.js");
  const doc = newDocument();
  const a = make("box", {}, { pos: [2, 3, 0] });
  const b = make("box", {}, { pos: [5, 1, 1], rot: [0, 0, Math.PI / 2] });
  const c = make("box", {}, { pos: [9, 9, 0] });
  doc.objects = [a, b, c];
  let n = 0;
  const group = groupObjects(
    doc,
    [b.id, a.id],
    () => "g" + ++n,
    () => false,
  );
  assert.equal(doc.objects.length, 2);
  assert.equal(doc.objects[0], group);
  assert.deepEqual(group.pos, [2, 1, 0]);
  assert.deepEqual(
    group.params.children.map((o) => o.pos),
    [
      [0, 2, 0],
      [3, 0, 1],
    ],
  );
  validate(doc);
  // Turn the group and ungroup: the pieces keep their place in the world.
  group.rot = [0, 0, Math.PI / 2];
  const ids = ungroupObjects(doc, [group.id], () => false);
  assert.deepEqual(ids, [a.id, b.id]);
  const moved = doc.objects.find((o) => o.id === a.id);
  assert.ok(Math.abs(moved.pos[0] - 0) < 1e-9 && Math.abs(moved.pos[1] - 1) < 1e-9, `${moved.pos}`);
  assert.ok(
    Math.abs(doc.objects.find((o) => o.id === b.id).rot[2] - Math.PI) < 1e-9 ||
      Math.abs(doc.objects.find((o) => o.id === b.id).rot[2] + Math.PI) < 1e-9,
  );
  assert.throws(() => ungroupObjects(doc, [c.id], () => false), /Selecciona un grupo\./);
  assert.throws(
    () =>
      groupObjects(
        doc,
        [c.id],
        () => "x",
        () => true,
      ),
    /bloqueados/,
  );
  const g2 = groupObjects(
    doc,
    [c.id],
    () => "g9",
    () => false,
  );
  g2.scale = [2, 1, 1];
  g2.params.children[0].rot = [0, 0, 0.3];
  assert.throws(() => ungroupObjects(doc, [g2.id], () => false), /escala desigual/);
});

test("centro de cara y punto cercano: en la cara, dentro del radio; el más cercano en pantalla", async () => {
  const { faceCentreSnap, nearestEdgePoint, nearerSnap } =
    await import("../../../web/src/geometry/planar/face-snaps.js");
  const camera = new THREE.OrthographicCamera(-10, 10, 10, -10, 0.1, 100);
  camera.position.set(0, 0, 50);
  camera.lookAt(0, 0, 0);
  camera.updateMatrixWorld();
  const matrix = new THREE.Matrix4().multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse).elements;
  const view = { matrix, width: 200, height: 200, radius: 16 };
  const mesh = new THREE.Mesh(new THREE.PlaneGeometry(4, 2), new THREE.MeshBasicMaterial());
  mesh.position.set(3, 1, 0);
  mesh.updateMatrixWorld();
  const hit = { object: mesh, face: { normal: new THREE.Vector3(0, 0, 1) }, faceIndex: 0 };
  const centre = faceCentreSnap(hit, { ...view, x: 131, y: 90 });
  assert.equal(centre.kind, "centre");
  assert.ok(Math.hypot(centre.point[0] - 3, centre.point[1] - 1) < 1e-9);
  assert.equal(faceCentreSnap(hit, { ...view, x: 160, y: 90 }), null, "lejos del centro");
  // An L-shaped face whose centre falls outside it gives none.
  const l = new THREE.BufferGeometry();
  l.setAttribute(
    "position",
    new THREE.Float32BufferAttribute(
      [0, 0, 0, 4, 0, 0, 4, 1, 0, 0, 0, 0, 4, 1, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 4, 0, 0, 1, 0, 1, 4, 0, 0, 4, 0],
      3,
    ),
  );
  const lMesh = new THREE.Mesh(l);
  lMesh.updateMatrixWorld();
  assert.equal(
    faceCentreSnap(
      { object: lMesh, face: { normal: new THREE.Vector3(0, 0, 1) }, faceIndex: 0 },
      { ...view, x: 113, y: 87, radius: 100 },
    ),
    null,
  );
  const segments = { data: Float64Array.from([0, -5, 0, 0, 5, 0]), count: 1 };
  const ray = { origin: [0.4, 2, 50], direction: [0, 0, -1] };
  const near = nearestEdgePoint(segments, ray, { ...view, x: 104, y: 80 });
  assert.equal(near.kind, "near");
  assert.ok(Math.abs(near.point[1] - 2) < 1e-9 && Math.abs(near.point[0]) < 1e-12);
  assert.equal(nearerSnap(null, near, centre), near.distance < centre.distance ? near : centre);
});
