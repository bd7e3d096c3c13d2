// The component library: catalog order and sizes, every piece valid, figures and their quads,
// facing the camera, placement on surfaces, families and linked components.
import assert from "node:assert/strict";
import { test } from "node:test";
import * as THREE from "three";
import { ProjectModel, makeObject, newDocument, validate } from "../../../web/src/model/index.js";
import { placeFamily, saveFamily } from "../../../web/src/model/storage/index.js";
import { buildObjectMesh } from "../../../web/src/geometry/index.js";
import { LIBRARY, LIBRARY_CATEGORIES, searchLibrary } from "../../../web/src/geometry/library/catalog.js";
import { libraryPiece } from "../../../web/src/geometry/library/pieces.js";
import { billboardQuad, faceCamera, facingAngle } from "../../../web/src/geometry/library/billboards.js";
import { placeOnSurface } from "../../../web/src/geometry/library/placement.js";
import { createComponent } from "../../../web/src/tools/library/components.js";
import { localBounds } from "../geometry/invariants.js";

const ids = LIBRARY.map((e) => e.id);

test("catálogo en su orden: piezas básicas, recetas, figuras, vehículos y bocetos", () => {
  assert.deepEqual(ids.slice(0, 4), ["person", "person-child", "person-tall", "tree"]);
  assert.equal(ids.length, 75);
  // Where each section starts and ends: 20 basic pieces, 41 recipes, three people, three cars and
  // eight sketch figures.
  const at = [
    [18, "bollard"],
    [19, "lamp"],
    [20, "kitchen-sink"],
    [57, "floor-lamp"],
    [58, "table-lamp"],
    [60, "picnic"],
    [61, "person-walk"],
    [63, "person-hip"],
    [64, "car-sedan"],
    [66, "car-suv"],
    [67, "person-sketch-standing"],
    [74, "tree-sketch-b"],
  ];
  for (const [index, id] of at) assert.equal(ids[index], id, `posición ${index}`);
  assert.deepEqual(
    LIBRARY.map((e, i) => [i, e.recipe === true])
      .filter(([, r]) => r)
      .map(([i]) => i),
    Array.from({ length: 41 }, (_, i) => 20 + i),
  );
  assert.equal(new Set(ids).size, ids.length);
  assert.deepEqual(
    LIBRARY.filter((e) => e.category === "Automóviles").map((e) => e.revision),
    [14, 14, 14],
  );
  assert.equal(LIBRARY_CATEGORIES[0], "Personas");
  assert.deepEqual(
    searchLibrary("SOFÁ").map((e) => e.id),
    ["sofa", "sofa-two", "sofa-three", "sofa-corner"],
  );
  assert.deepEqual(
    searchLibrary("", "Iluminación").map((e) => e.id),
    ["pendant", "floor-lamp", "table-lamp"],
  );
});

test("cada pieza de la biblioteca pasa el validador del documento y ocupa su caja", () => {
  for (const entry of LIBRARY) {
    const piece = libraryPiece(entry.id);
    const doc = newDocument();
    doc.objects = [piece];
    const [checked] = validate(doc).objects;
    assert.deepEqual(checked.libraryAsset, { id: entry.id, revision: entry.revision }, entry.id);
    assert.equal(checked.name, entry.name);
    if (entry.recipe) assert.equal(checked.componentCategory, entry.category);
    const box = localBounds(buildObjectMesh(piece));
    assert.ok(!box.isEmpty(), entry.id);
    assert.ok(box.min.z > -0.02, `${entry.id}: por debajo del suelo (${box.min.z})`);
    if (entry.vehicle || ["tree", "pine", "shrub"].includes(entry.id)) {
      const size = box.getSize(new THREE.Vector3());
      for (const [got, want] of [
        [size.x, entry.w],
        [size.y, entry.d],
        [size.z, entry.h],
      ])
        assert.ok(Math.abs(got - want) < 1e-4, `${entry.id}: ${got} ≠ ${want}`);
    }
  }
  assert.throws(() => libraryPiece("nave"), { message: "Objeto desconocido." });
});

test("figuras: ancho por la proporción del rectángulo y cuadro con sus coordenadas de textura", () => {
  const byId = Object.fromEntries(LIBRARY.map((e) => [e.id, e]));
  assert.equal(byId.person.w, 0.67);
  assert.equal(byId.person.h, 1.75);
  assert.equal(byId["tree-sketch-a"].w, Math.round(((4.5 * 441) / 740) * 1000) / 1000);
  assert.equal(byId["person-child"].d, 0.02);
  const quad = billboardQuad("person", 1.75);
  assert.ok(Math.abs(quad.width - (1.75 * 259) / 676) < 1e-12);
  assert.deepEqual(quad.positions.slice(0, 3), [-quad.width / 2, 0, 0]);
  assert.deepEqual(quad.positions.slice(6, 9), [quad.width / 2, 0, 1.75]);
  // Rows from the top of a 1024 × 1536 picture: the figure's feet (row 706) at v = 1 − 706/1536.
  assert.deepEqual(quad.uv, [
    79 / 1024,
    1 - 706 / 1536,
    338 / 1024,
    1 - 706 / 1536,
    338 / 1024,
    1 - 30 / 1536,
    79 / 1024,
    1 - 30 / 1536,
  ]);
  const figure = libraryPiece("person");
  assert.equal(figure.billboard14, true);
  assert.equal(figure.params.children[0].params.entourage14, "person");
  const bad = newDocument();
  const broken = libraryPiece("person");
  broken.params.children[0].params.entourage14 = "dragón";
  bad.objects = [broken];
  assert.throws(() => validate(bad), { message: "Figura desconocida." });
});

test("una figura gira hacia la cámara, compensa el giro de su grupo y no cambia vista desde arriba", () => {
  const parent = new THREE.Group();
  parent.rotation.z = 0.7;
  const node = new THREE.Group();
  node.userData.billboard14 = true;
  node.position.set(2, 0, 0);
  parent.add(node);
  parent.updateMatrixWorld(true);
  const world = new THREE.Vector3(2, 0, 0).applyMatrix4(parent.matrixWorld);
  const camera = new THREE.PerspectiveCamera();
  const rows = [
    [5, 3, 10],
    [-4, -6, 2],
    [world.x, world.y + 5, 1],
  ];
  for (const [x, y, z] of rows) {
    camera.position.set(x, y, z);
    assert.equal(faceCamera(parent, camera), 1);
    parent.updateMatrixWorld(true);
    // The quad's front (−Y of the figure) points at the camera in plan.
    const front = new THREE.Vector3(0, -1, 0).transformDirection(node.matrixWorld);
    const toCamera = new THREE.Vector3(x - world.x, y - world.y, 0).normalize();
    assert.ok(front.distanceTo(toCamera) < 1e-9, `${x},${y}`);
  }
  const before = node.rotation.z;
  camera.position.set(world.x, world.y, 30);
  faceCamera(parent, camera);
  assert.equal(node.rotation.z, before, "desde arriba conserva su orientación");
  assert.equal(facingAngle(0, -1), 0);
});

test("colocación: sobre la primera cara que mira hacia arriba; una cara de muro o una figura se saltan", () => {
  const bounds = { min: [-1, -1, -0.2], max: [1, 1, 2] };
  const rows = [
    ["suelo de losa", [{ point: [1, 2, 0.15], normal: [0, 0, 1] }], [1, 2, 0.35], true],
    ["cara de muro", [{ point: [1, 2, 1.2], normal: [1, 0, 0] }], [4, 5, 0.2], false],
    [
      "figura delante",
      [
        { point: [0, 0, 1], normal: [0, 0, 1], skip: true },
        { point: [0, 0, 3], normal: [0, 0.5, 0.8] },
      ],
      [0, 0, 3.2],
      true,
    ],
    ["nada", [], [4, 5, 0.2], false],
  ];
  for (const [what, hits, pos, supported] of rows) {
    assert.deepEqual(placeOnSurface(bounds, hits, [4, 5, 0]), { pos, supported }, what);
  }
  assert.equal(placeOnSurface(bounds, [], null), null);
});

function memoryStorage() {
  const map = new Map();
  return {
    getItem: (k) => (map.has(k) ? map.get(k) : null),
    setItem: (k, v) => map.set(k, String(v)),
    removeItem: (k) => map.delete(k),
  };
}

test("una familia colocada dos veces da dos objetos independientes con ids distintos a toda profundidad", () => {
  const storage = memoryStorage();
  const source = libraryPiece("desk-detailed");
  source.component20 = { id: "c1", name: "Escritorio" };
  const entry = saveFamily(storage, source, "Mi escritorio");
  const a = placeFamily(entry);
  const b = placeFamily(entry);
  const allIds = (o) => [o.id, ...(o.params.children || []).flatMap(allIds)];
  const idsA = allIds(a);
  const idsB = allIds(b);
  assert.equal(idsA.length, allIds(source).length);
  assert.equal(new Set([...idsA, ...idsB, ...allIds(source)]).size, idsA.length * 3);
  assert.equal(a.component20, undefined);
  assert.deepEqual(a.pos, [0, 0, 0]);
  const doc = newDocument();
  doc.objects = [a, b];
  assert.doesNotThrow(() => validate(doc));
});

test("componentes: cambiar el ancho en una copia lo cambia en las otras y sus posiciones quedan", () => {
  const model = new ProjectModel(newDocument());
  let firstId;
  model.mutate("Crear", (doc) => {
    doc.objects.push(makeObject("box", { w: 1 }, { pos: [0, 0, 0] }), makeObject("box", { w: 2 }, { pos: [5, 0, 0] }));
    firstId = createComponent(doc, [doc.objects.at(-2).id, doc.objects.at(-1).id], "Módulo");
  });
  model.mutate("Duplicar", (doc) => {
    const source = doc.objects.find((o) => o.id === firstId);
    const copy = JSON.parse(JSON.stringify(source));
    copy.id = "ocopy";
    copy.pos = [0, 10, 0];
    copy.params.children.forEach((c, i) => (c.id = "ochild" + i));
    doc.objects.push(copy);
  });
  model.mutate("Editar", (doc) => {
    doc.objects.find((o) => o.id === firstId).params.children[0].params.w = 3.5;
  });
  const copy = model.doc.objects.find((o) => o.id === "ocopy");
  assert.equal(copy.params.children[0].params.w, 3.5);
  assert.deepEqual(copy.pos, [0, 10, 0]);
  assert.equal(copy.params.children[0].id, "ochild0", "cada copia conserva los ids de sus piezas");

  const nested = newDocument();
  const group = makeObject("group", { children: [makeObject("box", {})] });
  nested.objects = [group, makeObject("box", {})];
  assert.throws(() => createComponent(nested, [group.params.children[0].id, nested.objects[1].id], "X"), {
    message: "Selecciona piezas del mismo grupo.",
  });
  assert.throws(() => createComponent(nested, [group.id], "  "), { message: "Escribe un nombre." });
});
