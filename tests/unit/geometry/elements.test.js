// Per-type rules of the element catalog: stair steps, roof section, profiles, cylinders,
// furniture pieces, meshes and lines.
import { test } from "node:test";
import assert from "node:assert/strict";
import * as THREE from "three";
import { makeObject } from "../../../web/src/model/index.js";
import {
  buildObjectMesh,
  stairStepSpans,
  roofSection,
  normaliseContour,
  furnitureBoxes,
} from "../../../web/src/geometry/index.js";

test("escalera de 16 peldaños en 2.8 m: cada uno 0.175 más alto y el último a 2.8", () => {
  const spans = stairStepSpans({ w: 1.1, run: 3.2, h: 2.8, steps: 16 });
  assert.equal(spans.length, 16);
  spans.forEach((s, i) => {
    assert.ok(Math.abs(s.z1 - 0.175 * (i + 1)) < 1e-12);
    assert.ok(Math.abs(s.y0 - 0.2 * i) < 1e-12 && Math.abs(s.y1 - s.y0 - 0.2) < 1e-12);
    assert.equal(s.z0, 0);
  });
  assert.equal(spans[15].z1, 2.8);
  const root = buildObjectMesh(makeObject("stair"));
  assert.deepEqual(
    root.children.map((c) => c.userData.surfacePart),
    Array.from({ length: 16 }, (_, i) => `step-${i}`),
  );
});

test("la sección de la cubierta a dos aguas y su cumbrera en x = w/2", () => {
  assert.deepEqual(roofSection({ w: 6, h: 1.6, thickness: 0.12 }), [
    [0, 0],
    [3, 1.6],
    [6, 0],
    [6, -0.12],
    [3, 1.48],
    [0, -0.12],
  ]);
  const root = buildObjectMesh(makeObject("roof"), { edges: false });
  const pos = root.children[0].geometry.attributes.position;
  let ridge = 0;
  for (let i = 0; i < pos.count; i++) {
    const [x, y, z] = [pos.getX(i), pos.getY(i), pos.getZ(i)];
    if (Math.abs(z - 1.6) < 1e-6) {
      assert.ok(Math.abs(x - 3) < 1e-6, "solo la cumbrera llega a h");
      ridge++;
    }
    assert.ok(y >= -1e-6 && y <= 5 + 1e-6);
  }
  assert.ok(ridge > 0);
  // Outward faces: the mesh's signed volume is positive (the section area × d).
  const volume = signedVolume(root.children[0].geometry);
  assert.ok(Math.abs(volume - 6 * 0.12 * 5) < 1e-4, `volumen ${volume}`);
});

function signedVolume(geometry) {
  const g = geometry.index ? geometry.toNonIndexed() : geometry;
  const p = g.attributes.position;
  let v = 0;
  const a = new THREE.Vector3();
  const b = new THREE.Vector3();
  const c = new THREE.Vector3();
  for (let i = 0; i < p.count; i += 3) {
    a.fromBufferAttribute(p, i);
    b.fromBufferAttribute(p, i + 1);
    c.fromBufferAttribute(p, i + 2);
    v += a.dot(b.clone().cross(c)) / 6;
  }
  return v;
}

test("volúmenes cerrados con caras hacia fuera: caja, cilindro, perfil con hueco", () => {
  const cases = [
    [makeObject("box", { w: 2, d: 3, h: 4 }), 24],
    [makeObject("cylinder", { r: 1, h: 2, segments: 4 }), 4],
    [
      makeObject("profile", {
        points: [
          [0, 0],
          [0, 2],
          [2, 2],
          [2, 0],
        ],
        holes: [
          [
            [0.5, 0.5],
            [1.5, 0.5],
            [1.5, 1.5],
            [0.5, 1.5],
          ],
        ],
        h: 1,
      }),
      3,
    ],
  ];
  for (const [object, expected] of cases) {
    const volume = signedVolume(buildObjectMesh(object, { edges: false }).children[0].geometry);
    assert.ok(Math.abs(volume - expected) < 1e-5, `${object.type}: ${volume}`);
  }
});

test("perfil: horario se guarda antihorario, punto final repetido se quita, pajarita rechazada", () => {
  assert.deepEqual(
    normaliseContour([
      [0, 0],
      [0, 1],
      [1, 1],
      [1, 0],
      [0, 0],
    ]),
    [
      [1, 0],
      [1, 1],
      [0, 1],
      [0, 0],
    ],
  );
  const bowTie = makeObject("profile", {
    points: [
      [0, 0],
      [2, 2],
      [2, 0],
      [0, 1],
    ],
  });
  assert.throws(() => buildObjectMesh(bowTie), { message: "El perfil se cruza. Dibuja un contorno simple." });
  const flat = buildObjectMesh(makeObject("profile"), { edges: false }).children[0];
  const n = flat.geometry.attributes.normal;
  for (let i = 0; i < n.count; i++) assert.ok(Math.abs(n.getZ(i) - 1) < 1e-9, "la cara plana mira hacia +Z");
});

test("cilindro: lados según segments, 32 si falta, acotado a 3–128", () => {
  const sides = (segments) => {
    const root = buildObjectMesh(makeObject("cylinder", { segments }), { edges: false });
    // three.js cylinders carry (sides + 1) vertices per ring on the mantle.
    return root.children[0].geometry.parameters.radialSegments;
  };
  assert.equal(sides(12), 12);
  assert.equal(sides(undefined), 32);
  assert.equal(sides(200), 128);
});

test("mobiliario: piezas de cada tipo en sus sitios y materiales", () => {
  const chair = furnitureBoxes("chair", 0.48, 0.5, 0.9);
  assert.deepEqual(
    chair[1].centre.map((v) => +v.toFixed(9)),
    [0.24, 0.46, 0.675],
  );
  assert.equal(chair.filter((p) => p.material === "own").length, 2);
  const bed = furnitureBoxes("bed", 1.6, 2, 0.5);
  assert.deepEqual(
    bed.map((p) => p.material),
    ["wood", "own", "wood", "white", "white"],
  );
  assert.deepEqual(
    bed[3].centre.map((v) => +v.toFixed(9)),
    [0.432, 1.56, 0.5],
  );
  const sofa = furnitureBoxes("sofa", 2.2, 0.85, 0.8);
  assert.equal(sofa.length, 8);
  assert.deepEqual(
    sofa[2].size.map((v) => +v.toFixed(9)),
    [0.18, 0.85, 0.48],
  );
  const table = buildObjectMesh(makeObject("furniture", { kind: "table" }, { material: "blue" }), { edges: false });
  assert.ok(table.children.every((c) => c.material.userData.materialId === "wood"));
  const seat = buildObjectMesh(makeObject("furniture", { kind: "chair" }, { material: "blue", color: "#112233" }), {
    edges: false,
  });
  assert.equal(seat.children[0].material.color.getHexString(), "112233");
  assert.equal(seat.children[0].userData.surfacePart, "body");
});

test("malla: colores de vértice sobre base blanca solo con un color por vértice; figuras sin sombra", () => {
  const coloured = buildObjectMesh(
    makeObject(
      "mesh",
      { positions: [0, 0, 0, 1, 0, 0, 0, 1, 0], colors: [1, 0, 0, 0, 1, 0, 0, 0, 1] },
      { material: "concrete" },
    ),
  ).children[0];
  assert.ok(coloured.material.vertexColors);
  assert.equal(coloured.material.color.getHexString(), "ffffff");
  assert.ok(coloured.geometry.attributes.color);
  const plain = buildObjectMesh(makeObject("mesh", { positions: [0, 0, 0, 1, 0, 0, 0, 1, 0], colors: [1, 0, 0] }))
    .children[0];
  assert.ok(!plain.material.vertexColors && !plain.geometry.attributes.color);
  const figure = buildObjectMesh(makeObject("mesh", { positions: [0, 0, 0, 1, 0, 0, 0, 0, 1], entourage14: "person" }))
    .children[0];
  assert.equal(figure.castShadow, false);
  assert.equal(figure.children.length, 0, "las figuras no llevan contorno");
  assert.equal(buildObjectMesh(makeObject("mesh")).children.length, 0);
});

test("línea: color propio o #334b6c; contornos de 35° solo en la llamada de arriba", () => {
  const line = buildObjectMesh(makeObject("line")).children[0];
  assert.ok(line.isLine);
  assert.equal(line.material.color.getHexString(), "334b6c");
  assert.equal(
    buildObjectMesh(makeObject("line", {}, { color: "#ff0000" })).children[0].material.color.getHexString(),
    "ff0000",
  );

  const cylinder = buildObjectMesh(makeObject("cylinder", { segments: 32 })).children[0];
  const outline = cylinder.children[0];
  assert.ok(outline.userData.outline);
  assert.equal(outline.material.color.getHexString(), "52616d");
  assert.equal(outline.material.opacity, 0.32);
  // 32 sides differ by 11.25°: only the two rims (32 segments each) are feature edges.
  assert.equal(outline.geometry.attributes.position.count / 2, 64);
  assert.equal(buildObjectMesh(makeObject("box"), { edges: false }).children[0].children.length, 0);
  for (const flag of ["creator09", "billboard14"]) {
    const group = makeObject("group", { children: [makeObject("box")] }, { [flag]: true });
    const root = buildObjectMesh(group);
    assert.equal(root.userData[flag], true);
    let outlines = 0;
    root.traverse((n) => (outlines += n.userData.outline ? 1 : 0));
    assert.equal(outlines, 0, flag);
  }
});
