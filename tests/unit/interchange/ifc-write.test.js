// Every file written here is read back by web-ifc, the independent reader: classes, storeys,
// property sets and geometry are checked on what it sees, not on our text.
import assert from "node:assert/strict";
import { test } from "node:test";
import * as WebIFC from "web-ifc";
import * as THREE from "three";
import { makeObject, validate } from "../../../web/src/model/index.js";
import { makeLayer } from "../../../web/src/geometry/index.js";
import { IFC_WRITE_MESSAGES, writeIfc, writeIfcInSteps } from "../../../web/src/interchange/ifc/ifc-write.js";
import { readIfc } from "../../../web/src/interchange/ifc/ifc-read.js";
import { ifcQuantities } from "../../../web/src/interchange/ifc/ifc-quantities.js";
import { parametricVolume } from "../../../web/src/geometry/quantities/index.js";
import { casaMiravel } from "../../../web/src/shell/demo-house.js";

const DATE = new Date("2026-03-04T05:06:07Z");
const engine = { api: WebIFC };

/** Opens STEP text with web-ifc and gives a small query API to `fn`. */
async function inspect(text, fn) {
  const ifc = new WebIFC.IfcAPI();
  await ifc.Init(undefined, true);
  const model = ifc.OpenModel(new TextEncoder().encode(text), { COORDINATE_TO_ORIGIN: false });
  try {
    const ids = (type) => {
      const v = ifc.GetLineIDsWithType(model, type);
      return Array.from({ length: v.size() }, (_, i) => v.get(i));
    };
    const lines = (type) => ids(type).map((id) => ifc.GetLine(model, id));
    return await fn({ ifc, model, ids, lines, count: (type) => ids(type).length });
  } finally {
    ifc.CloseModel(model);
    ifc.Dispose();
  }
}

const box = (id, extra = {}, params = {}) => {
  const o = makeObject("box", { w: 1, d: 1, h: 1, ...params }, extra);
  o.id = id;
  return o;
};

function project(objects, settings = {}) {
  const doc = validate({
    korvadelo: 2,
    name: "Prueba",
    objects,
    layers: [
      { id: "base", name: "Base", visible: true, locked: false },
      { id: "oculta", name: "Oculta", visible: false, locked: false },
    ],
  });
  Object.assign(doc.settings, settings);
  return doc;
}

/** Signed volume of a closed triangle mesh: positive when its faces point outwards. */
function signedVolume(mesh) {
  const p = mesh.params.positions;
  const idx =
    mesh.params.indices.length > 0
      ? mesh.params.indices
      : p
          .map((_, i) => i)
          .filter((i) => i % 3 === 0)
          .map((i) => i / 3);
  let sum = 0;
  const v = (i) => new THREE.Vector3(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
  for (let t = 0; t < idx.length; t += 3) {
    sum += v(idx[t]).dot(v(idx[t + 1]).cross(v(idx[t + 2]))) / 6;
  }
  return sum;
}

test("classes, storeys and property sets as web-ifc reads them", async () => {
  const wall = makeObject(
    "wall",
    {
      length: 4,
      thickness: 0.2,
      h: 2.5,
      layers: [makeLayer("Ladrillo", 0.15, "brick"), makeLayer("Enlucido", 0.05, "plaster")],
    },
    { name: "Muro de O'Brien", bim: { category: "Muro de carga", level: "Planta d'Ñandú", code: "M-01" } },
  );
  const roofSlab = makeObject(
    "slab",
    {},
    { name: "Losa", bim: { category: "Losa de cubierta", level: "Planta d'Ñandú" } },
  );
  const line = makeObject(
    "line",
    {
      points: [
        [0, 0, 0],
        [1, 0, 0],
        [1, 1, 0],
      ],
    },
    { name: "Eje" },
  );
  const furniture = makeObject(
    "group",
    { children: [box("c1"), box("c2", { pos: [2, 0, 0] })] },
    { name: "Mesa", bim: { category: "Mobiliario" } },
  );
  const loose = makeObject("group", { children: [box("c3")] }, { name: "Suelto", bim: { level: "Planta alta" } });
  const hidden = box("h1", { layer: "oculta" });
  const invisible = box("h2", { visible: false });
  const dim = makeObject("dimension", { a: [0, 0, 0], b: [1, 0, 0] });
  const doc = project([wall, roofSlab, line, furniture, loose, hidden, invisible, dim], {
    levels23: [
      { name: "Planta d'Ñandú", z: 0 },
      { name: "Planta alta", z: 3 },
    ],
  });
  const text = writeIfc(doc, doc.objects, DATE);
  assert.match(text, /IFCBUILDINGSTOREY\('[^']+',\$,'Planta d''\\X2\\00D1\\X0\\andu?\\?/);

  await inspect(text, async ({ ifc, count, lines }) => {
    const ifcName = (type) => ifc.GetNameFromTypeCode(type);
    const rows = [
      [WebIFC.IFCPROJECT, 1],
      [WebIFC.IFCSITE, 1],
      [WebIFC.IFCBUILDING, 1],
      [WebIFC.IFCBUILDINGSTOREY, 3],
      [WebIFC.IFCWALL, 1],
      [WebIFC.IFCSLAB, 1],
      [WebIFC.IFCROOF, 0],
      [WebIFC.IFCANNOTATION, 1],
      [WebIFC.IFCFURNITURE, 1],
      [WebIFC.IFCBUILDINGELEMENTPROXY, 1],
      [WebIFC.IFCMATERIALLAYERSET, 1],
      [WebIFC.IFCMATERIALLAYER, 2],
      [WebIFC.IFCPROPERTYSET, 5],
      [WebIFC.IFCRELASSOCIATESMATERIAL, 4],
      [WebIFC.IFCRELCONTAINEDINSPATIALSTRUCTURE, 3],
    ];
    for (const [type, expected] of rows) assert.equal(count(type), expected, ifcName(type));
    const storeys = lines(WebIFC.IFCBUILDINGSTOREY).map((s) => [s.Name.value, s.Elevation.value]);
    assert.deepEqual(
      storeys.map((s) => s[0]),
      ["Planta d'Ñandú", "Planta alta", "Sin nivel"],
    );
    assert.deepEqual(
      storeys.map((s) => s[1]),
      [0, 3, 0],
    );
    const [wallLine] = lines(WebIFC.IFCWALL);
    assert.equal(wallLine.Tag.value, "M-01");
    assert.equal(wallLine.ObjectType.value, "Muro de carga");
    assert.deepEqual(
      lines(WebIFC.IFCMATERIALLAYER).map((l) => [l.Name.value, l.LayerThickness.value]),
      [
        ["Ladrillo", 0.15],
        ["Enlucido", 0.05],
      ],
    );
    const psetNames = new Set(lines(WebIFC.IFCPROPERTYSET).map((p) => p.Name.value));
    assert.deepEqual([...psetNames], ["KORVADELO_Identidad"]);
    const [annotation] = lines(WebIFC.IFCANNOTATION);
    assert.equal(annotation.Tag, undefined, "annotations carry no tag");
  });

  // Our own reader: the level with the apostrophe and the ñ comes back as written; the loose
  // group's child inherits the group's level; the furniture group is one element.
  const back = await readIfc(new TextEncoder().encode(text), engine);
  const byName = Object.fromEntries(back.objects.map((o) => [o.name, o.bim]));
  assert.equal(byName["Muro de O'Brien"].level, "Planta d'Ñandú");
  assert.equal(byName["Mesa"].level, "Sin nivel");
  const loneBox = back.objects.filter((o) => o.bim.level === "Planta alta");
  assert.deepEqual(
    loneBox.map((o) => o.bim.category),
    ["Otro"],
  );
  // The annotation line has no triangles: the reader, which takes meshes, leaves it out.
  assert.equal(back.objects.length, 4, "wall, slab, furniture group and the loose box");
});

test("names with accents, apostrophes and characters beyond the basic plane reach web-ifc whole", async () => {
  const names = ["Muro d'Ñandú", "Casa 🏠 nueva", "C:\\obra\\ñú"];
  const doc = project(names.map((name, i) => box("n" + i, { name, pos: [i * 2, 0, 0] })));
  await inspect(writeIfc(doc, doc.objects, DATE), ({ lines }) => {
    assert.deepEqual(
      lines(WebIFC.IFCBUILDINGELEMENTPROXY).map((e) => e.Name.value),
      names,
    );
  });
});

test("writing is stable: same project, same text; same id elsewhere, same element identifier", () => {
  const doc = project([box("o-estable")]);
  assert.equal(writeIfc(doc, doc.objects, DATE), writeIfc(doc, doc.objects, DATE));
  const other = project([box("o-estable", { pos: [5, 0, 0] })]);
  other.name = "Otro proyecto";
  const elementId = (text) => text.match(/IFCBUILDINGELEMENTPROXY\('([^']+)'/)[1];
  assert.equal(elementId(writeIfc(doc, doc.objects, DATE)), elementId(writeIfc(other, other.objects, DATE)));
});

test("a mirrored object keeps its faces pointing outwards", async () => {
  const doc = project([box("normal", { pos: [0, 0, 0] }), box("espejo", { pos: [5, 0, 0], scale: [-1, 1, 1] })]);
  const back = await readIfc(new TextEncoder().encode(writeIfc(doc, doc.objects, DATE)), engine);
  for (const group of back.objects) {
    const volume = group.params.children.reduce((sum, mesh) => sum + signedVolume(mesh), 0);
    assert.ok(Math.abs(volume - 1) < 1e-6, group.name + ": signed volume " + volume);
  }
});

test("equal objects built once still stand where they are and keep their own sizes", async () => {
  // [id, placement, size, expected box min, expected box max] in editor coordinates.
  const rows = [
    ["a", { pos: [0, 0, 0] }, {}, [0, 0, 0], [1, 1, 1]],
    ["b", { pos: [5, 0, 0] }, {}, [5, 0, 0], [6, 1, 1]],
    ["c", { pos: [0, 7, 2], rot: [0, 0, Math.PI / 2] }, {}, [-1, 7, 2], [0, 8, 3]],
    ["d", { pos: [0, 0, 0], scale: [2, 1, 1] }, {}, [0, 0, 0], [2, 1, 1]],
    ["e", { pos: [9, 0, 0] }, { h: 3 }, [9, 0, 0], [10, 1, 3]],
    ["f", { pos: [0, 0, 0] }, {}, [0, 0, 0], [1, 1, 1]],
  ];
  // One name for all: objects that differ only in identity and placement share one shape.
  const doc = project(rows.map(([id, extra, params]) => box(id, { name: "Caja", ...extra }, params)));
  const back = await readIfc(new TextEncoder().encode(writeIfc(doc, doc.objects, DATE)), engine);
  assert.equal(back.objects.length, rows.length);
  back.objects.forEach((group, i) => {
    const p = group.params.children.flatMap((m) => m.params.positions);
    for (let axis = 0; axis < 3; axis++) {
      const values = p.filter((_, k) => k % 3 === axis);
      const round = (v) => Math.round(v * 1e5) / 1e5 + 0; // no -0
      assert.equal(round(Math.min(...values)), rows[i][3][axis], rows[i][0] + " min " + axis);
      assert.equal(round(Math.max(...values)), rows[i][4][axis], rows[i][0] + " max " + axis);
    }
  });
});

test("the net volume comes from the takeoff, scaled by the object's matrix", async () => {
  const doc = project([box("grande", { scale: [2, 2, 2] }), box("sin-dato")]);
  const quantities = (object) => (object.id === "grande" ? { netVolume: 1.5 } : null);
  const text = writeIfc(doc, doc.objects, DATE, { quantities });
  await inspect(text, ({ lines }) => {
    const volumes = lines(WebIFC.IFCQUANTITYVOLUME);
    assert.deepEqual(
      volumes.map((q) => [q.Name.value, q.VolumeValue.value]),
      [["VolumenGeometrico", 12]],
    );
    assert.equal(lines(WebIFC.IFCELEMENTQUANTITY)[0].Name.value, "KORVADELO_Cantidades");
  });
});

test("the editor's IFC export writes the takeoff's net volume: a wall with a door, a scaled box, a group without", async () => {
  const door = { id: "p1", kind: "door", offset: 1, width: 0.9, height: 2.1, sill: 0 };
  const wall = makeObject("wall", { length: 5, h: 2.8, thickness: 0.2, openings: [door] }, { name: "Muro" });
  const doc = project([wall, box("doble", { scale: [2, 1, 1] })]);
  const text = writeIfc(doc, doc.objects, DATE, { quantities: ifcQuantities });
  await inspect(text, ({ lines }) => {
    const volumes = lines(WebIFC.IFCQUANTITYVOLUME).map((q) => q.VolumeValue.value);
    const wallVolume = (5 * 2.8 - 0.9 * 2.1) * 0.2;
    const boxVolume = 2 * parametricVolume(doc.objects[1]);
    assert.equal(volumes.length, 2);
    assert.ok(
      volumes.some((v) => Math.abs(v - wallVolume) < 1e-9),
      `wall ${wallVolume} in ${volumes}`,
    );
    assert.ok(
      volumes.some((v) => Math.abs(v - boxVolume) < 1e-9),
      `box ${boxVolume} in ${volumes}`,
    );
  });
  assert.equal(ifcQuantities(makeObject("group", { children: [] })), null);
});

test("nothing to write, and too many triangles, fail with their messages", () => {
  const doc = project([makeObject("dimension", { a: [0, 0, 0], b: [1, 0, 0] }), box("oculto", { layer: "oculta" })]);
  assert.throws(() => writeIfc(doc, doc.objects, DATE), { message: IFC_WRITE_MESSAGES.empty });

  const heavy = () => {
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute("position", new THREE.Float32BufferAttribute([0, 0, 0, 1, 0, 0, 0, 1, 0], 3));
    geometry.setIndex(new THREE.BufferAttribute(new Uint32Array(3 * 250001), 1));
    const root = new THREE.Group();
    root.add(new THREE.Mesh(geometry, new THREE.MeshStandardMaterial()));
    return root;
  };
  const two = project([box("a"), box("b")]);
  assert.throws(() => writeIfc(two, two.objects, DATE, { buildMesh: heavy }), {
    message: IFC_WRITE_MESSAGES.triangles,
  });
});

test("the demo house travels: elements, categories and levels come back", async () => {
  const doc = validate(casaMiravel());
  const text = writeIfc(doc, doc.objects, DATE);
  const back = await readIfc(new TextEncoder().encode(text), engine);
  const written = doc.objects.filter((o) => o.type !== "dimension" && !o.creator09);
  assert.equal(back.objects.length, written.length);
  const categories = (objects) =>
    objects.map((o) => o.bim?.category).filter((c) => c && c !== "Mobiliario" && c !== "Otro");
  assert.deepEqual(categories(back.objects), categories(written));
  assert.deepEqual(
    back.settings.levels23.map((l) => l.name),
    ["Planta baja", "Planta alta"],
  );
});

test("written in steps, the text is the same and progress is reported in order", async () => {
  const doc = project([box("p1"), box("p2", { pos: [2, 0, 0] }), box("p3", { pos: [4, 0, 0] })]);
  const seen = [];
  const text = await writeIfcInSteps(doc, doc.objects, DATE, {
    sliceMs: 0,
    onProgress: (done, total) => seen.push([done, total]),
  });
  assert.equal(text, writeIfc(doc, doc.objects, DATE));
  const bytes = await writeIfcInSteps(doc, doc.objects, DATE, { bytes: true });
  assert.deepEqual(bytes, new TextEncoder().encode(text));
  assert.deepEqual(seen, [
    [1, 3],
    [2, 3],
    [3, 3],
  ]);
});
