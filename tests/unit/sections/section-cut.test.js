// The section cut on small scenes whose answer is known: rings per mesh, holes and islands,
// faces lying in the plane, glass, open borders, the budget and what is skipped.
import { test } from "node:test";
import assert from "node:assert/strict";
import * as THREE from "three";
import { mergeGeometries } from "three/addons/utils/BufferGeometryUtils.js";
import { makeObject } from "../../../web/src/model/index.js";
import { assemblyPreset, buildObjectMesh } from "../../../web/src/geometry/index.js";
import { planeThrough, sectionCut } from "../../../web/src/geometry/sections/section-cut.js";
import { dropCollinear, pointInRing, walkChains } from "../../../web/src/geometry/sections/rings.js";

const solid = new THREE.MeshBasicMaterial();
const glass = new THREE.MeshBasicMaterial({ transparent: true, opacity: 0.32 });

function box(size, centre, material = solid) {
  const mesh = new THREE.Mesh(new THREE.BoxGeometry(...size), material);
  mesh.position.set(...centre);
  return mesh;
}

function scene(...nodes) {
  const root = new THREE.Group();
  root.add(...nodes);
  return root;
}

/** Total area of the fill triangles, measured in the plane frame. */
function fillArea(result) {
  const p = result.positions;
  let area = 0;
  for (let i = 0; i < result.indices.length; i += 3) {
    const [a, b, c] = [0, 1, 2].map((k) => new THREE.Vector3().fromArray(p, 3 * result.indices[i + k]));
    area += b.sub(a).cross(c.sub(a)).length() / 2;
  }
  return area;
}

/** A hollow square 4 × 4 with a 2 × 2 hole, 1 high, and (optionally) a 1 × 1 post in the hole, one mesh. */
function hollowBox(withIsland) {
  const shape = new THREE.Shape([
    new THREE.Vector2(-2, -2),
    new THREE.Vector2(2, -2),
    new THREE.Vector2(2, 2),
    new THREE.Vector2(-2, 2),
  ]);
  shape.holes.push(
    new THREE.Path([
      new THREE.Vector2(-1, -1),
      new THREE.Vector2(-1, 1),
      new THREE.Vector2(1, 1),
      new THREE.Vector2(1, -1),
    ]),
  );
  let geometry = new THREE.ExtrudeGeometry(shape, { depth: 1, bevelEnabled: false });
  if (withIsland) {
    const post = new THREE.BoxGeometry(1, 1, 1).translate(0, 0, 0.5).toNonIndexed();
    geometry.deleteAttribute("uv");
    post.deleteAttribute("uv");
    geometry = mergeGeometries([geometry, post]);
  }
  return new THREE.Mesh(geometry, solid);
}

const horizontal = (z) => planeThrough([0, 0, 1], [0, 0, z]);

test("cut cases: rings, holes, islands, faces in the plane, glass and open borders", () => {
  // An open sheet lying in XY: a vertical cut crosses it, a horizontal one at z = 0 holds it.
  const sheet = () => new THREE.Mesh(new THREE.PlaneGeometry(2, 2), solid);
  const rows = [
    {
      name: "box cut through its middle",
      root: scene(box([2, 1, 1], [0, 0, 0.5])),
      plane: horizontal(0.5),
      loops: 1,
      open: 0,
      area: 2,
      // Each side face is two triangles, but its cut is drawn as one line.
      contours: 4,
    },
    {
      name: "box whose top face lies in the plane",
      root: scene(box([2, 1, 1], [0, 0, 0.5])),
      plane: horizontal(1),
      loops: 1,
      open: 0,
      area: 2,
    },
    {
      name: "box whose bottom face lies in the plane",
      root: scene(box([2, 1, 1], [0, 0, 0.5])),
      plane: horizontal(0),
      loops: 1,
      open: 0,
      area: 2,
    },
    {
      name: "plane above the box",
      root: scene(box([2, 1, 1], [0, 0, 0.5])),
      plane: horizontal(1.5),
      loops: 0,
      open: 0,
      area: 0,
      contours: 0,
    },
    { name: "hollow box", root: scene(hollowBox(false)), plane: horizontal(0.5), loops: 2, open: 0, area: 16 - 4 },
    {
      name: "hollow box with an island",
      root: scene(hollowBox(true)),
      plane: horizontal(0.5),
      loops: 3,
      open: 0,
      area: 16 - 4 + 1,
    },
    {
      name: "glass box",
      root: scene(box([2, 1, 1], [0, 0, 0.5], glass)),
      plane: horizontal(0.5),
      loops: 0,
      open: 0,
      area: 0,
      contours: 0,
    },
    {
      name: "translucent but not glass",
      root: scene(box([2, 1, 1], [0, 0, 0.5], new THREE.MeshBasicMaterial({ transparent: true, opacity: 0.6 }))),
      plane: horizontal(0.5),
      loops: 1,
      open: 0,
      area: 2,
    },
    {
      name: "open sheet",
      root: scene(sheet()),
      plane: planeThrough([1, 0, 0], [0.25, 0, 0]),
      loops: 0,
      open: 1,
      area: 0,
      // Both triangles are crossed; their two collinear pieces are one line.
      contours: 1,
    },
    {
      name: "a face lying in the plane adds nothing",
      root: scene(sheet()),
      plane: horizontal(0),
      loops: 0,
      open: 0,
      area: 0,
      contours: 0,
    },
  ];
  for (const row of rows) {
    const result = sectionCut(row.root, row.plane);
    assert.equal(result.closedLoops, row.loops, row.name + ": closed loops");
    assert.equal(result.openChains, row.open, row.name + ": open chains");
    assert.ok(Math.abs(fillArea(result) - row.area) < 1e-6, `${row.name}: fill area ${fillArea(result)} ≠ ${row.area}`);
    if (row.contours !== undefined)
      assert.equal(result.contours.length / 6, row.contours, row.name + ": contour segments");
    assert.equal(result.limited, false);
    assert.equal(result.colors.length, result.positions.length, row.name + ": one colour per vertex");
  }
});

test("the hollow box gives one region with one hole, and the island a region of its own", () => {
  const result = sectionCut(scene(hollowBox(true)), horizontal(0.5));
  const shapes = result.regions.map((r) => [Math.round(Math.abs(area(r.outer))), r.holes.length]).sort();
  assert.deepEqual(shapes, [
    [1, 0],
    [16, 1],
  ]);
});

function area(ring) {
  let s = 0;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++)
    s += (ring[j][0] - ring[i][0]) * (ring[j][1] + ring[i][1]);
  return s / 2;
}

test("a window wall cut at window height: pieces split at the opening, the pane is not cut", () => {
  const wall = makeObject(
    "wall",
    {
      length: 4,
      thickness: 0.18,
      h: 2.7,
      layers: assemblyPreset("wall"),
      openings: [{ id: "v1", kind: "window", offset: 1.5, width: 1.2, height: 1.2, sill: 0.9 }],
    },
    { pos: [0, 0, 0] },
  );
  const root = buildObjectMesh(wall);
  const result = sectionCut(scene(root), horizontal(1.5));
  const parts = new Map();
  for (const region of result.regions) parts.set(region.colour, (parts.get(region.colour) || 0) + 1);
  // Three layers, each split in two by the opening.
  const layerColours = assemblyPreset("wall").map((l) => l.color.toLowerCase());
  for (const colour of new Set(layerColours)) {
    const expected = layerColours.filter((c) => c === colour).length * 2;
    assert.equal(parts.get(colour), expected, "pieces of layer colour " + colour);
  }
  // Frame pieces (two jambs and the mullion) are cut in the default cut colour; the glass is not.
  assert.equal(parts.get("#4c5155"), 3, "jambs and mullion");
  const glassCut = result.regions.some((r) => r.outer.some(([x]) => x > 1.6 && x < 2.05) && r.colour === "#a6d6e0");
  assert.equal(glassCut, false);
  assert.equal(result.openChains, 0);
});

test("hidden nodes and section overlays are not cut; the budget limits the work", () => {
  const hidden = box([1, 1, 1], [0, 0, 0.5]);
  hidden.visible = false;
  const overlay = box([1, 1, 1], [3, 0, 0.5]);
  overlay.userData.sectionOverlay = true;
  const kept = box([1, 1, 1], [6, 0, 0.5]);
  const result = sectionCut(scene(hidden, overlay, kept), horizontal(0.5));
  assert.equal(result.closedLoops, 1);
  assert.equal(result.scanned, 12);

  const many = scene(...Array.from({ length: 5 }, (_, i) => box([1, 1, 1], [2 * i, 0, 0.5])));
  const limited = sectionCut(many, horizontal(0.5), 30);
  assert.equal(limited.limited, true);
  assert.ok(limited.scanned <= 30);
  assert.equal(limited.closedLoops, 2, "the meshes cut before the budget ran out are kept");
});

test("fills and contours lie just on the kept side of the plane", () => {
  const result = sectionCut(scene(box([2, 1, 1], [0, 0, 0.5])), horizontal(0.5));
  for (let i = 2; i < result.positions.length; i += 3) assert.ok(Math.abs(result.positions[i] - 0.500008) < 1e-9);
  for (let i = 2; i < result.contours.length; i += 3) assert.ok(Math.abs(result.contours[i] - 0.500008) < 1e-9);
});

test("ring helpers: points on a border, branching chains stop", () => {
  const square = [
    [0, 0],
    [1, 0],
    [1, 1],
    [0, 1],
  ];
  assert.equal(pointInRing([0.5, 0.5], square), 1);
  assert.equal(pointInRing([1, 0.5], square), 0);
  assert.equal(pointInRing([0.5, 0], square), 0);
  assert.equal(pointInRing([1.5, 0.5], square), -1);
  assert.equal(pointInRing([0.1, 1e-17], square), 1, "exact side of a point a hair above the border");
  // A "T": three segments meeting at node 1 give no closed chain.
  const chains = walkChains(4, [0, 1, 1, 2, 1, 3]);
  assert.ok(chains.every((c) => !c.closed));
  // A square walked from any segment closes.
  const ring = walkChains(4, [2, 3, 0, 1, 3, 0, 1, 2]);
  assert.equal(ring.length, 1);
  assert.equal(ring[0].closed, true);
  assert.equal(ring[0].nodes.length, 4);
});

test("the overlay: hatched fill per class, clamped contour width, ignored by a later cut", async () => {
  const { sectionOverlay, OVERLAY_NAME } = await import("../../../web/src/geometry/sections/section-overlay.js");
  const concrete = new THREE.MeshBasicMaterial();
  concrete.userData.materialId = "concrete";
  const root = scene(box([2, 1, 1], [0, 0, 0.5], concrete), box([1, 1, 1], [4, 0, 0.5]));
  const result = sectionCut(root, horizontal(0.5));
  const overlay = sectionOverlay(result, 20);
  assert.equal(overlay.name, OVERLAY_NAME);
  assert.equal(overlay.userData.closedLoops, 2);
  const fills = overlay
    .getObjectByName("relleno")
    .children.map((m) => m.userData.hatch)
    .sort();
  assert.deepEqual(fills, ["concrete", "generic"]);
  assert.equal(overlay.getObjectByName("contornos").material.linewidth, 8);
  root.add(overlay);
  const again = sectionCut(root, horizontal(0.5));
  assert.equal(again.closedLoops, 2, "the overlay itself is not cut");
  const hidden = sectionOverlay(result, 3, undefined, { showFill: false });
  assert.equal(hidden.getObjectByName("relleno").visible, false);
});

/** The cut as a comparable picture: sorted rounded contour segments and fill area per colour. */
function picture(result) {
  const r = (x) => Math.round(x * 1e6) / 1e6;
  const segments = [];
  for (let i = 0; i < result.contours.length; i += 6) {
    const a = [0, 1, 2].map((k) => r(result.contours[i + k])).join(",");
    const b = [3, 4, 5].map((k) => r(result.contours[i + k])).join(",");
    segments.push(a < b ? a + " " + b : b + " " + a);
  }
  const areas = {};
  for (const region of result.regions) {
    const holes = region.holes.reduce((s, h) => s + Math.abs(area(h)), 0);
    areas[region.colour] = r((areas[region.colour] || 0) + Math.abs(area(region.outer)) - holes);
  }
  return { segments: segments.sort(), areas, loops: result.closedLoops, open: result.openChains };
}

test("pieces that share a shape share its cut and draw exactly what cutting each one draws", () => {
  const placements = [
    { pos: [0, 0, 0], rot: [0, 0, 0] },
    { pos: [9, 0, 0], rot: [0, 0, 0] },
    { pos: [0, 5, 0], rot: [0, 0, Math.PI / 2] },
    { pos: [3, -4, 0.4], rot: [0, 0, -0.7] },
    { pos: [-6, 2, 0], rot: [0, 0, Math.PI] },
  ];
  const build = (unique) => {
    const root = new THREE.Group();
    for (const [i, place] of placements.entries()) {
      const wall = makeObject(
        "wall",
        {
          length: 4,
          thickness: 0.2,
          h: 2.7,
          ...(i % 2 ? { layers: assemblyPreset("wall") } : {}),
          openings: [{ id: "v" + i, kind: "window", offset: 1.5, width: 1.2, height: 1.2, sill: 0.9 }],
        },
        place,
      );
      root.add(buildObjectMesh(wall));
    }
    // A mirrored and a scaled copy of a plain box.
    const mirrored = box([1, 2, 3], [20, 0, 1]);
    mirrored.scale.set(-1, 1, 1);
    const scaled = box([1, 2, 3], [25, 0, 0]);
    scaled.scale.set(2, 0.5, 1);
    root.add(mirrored, scaled);
    if (unique) {
      root.traverse((node) => {
        if (!node.isMesh) return;
        node.geometry = node.geometry.clone();
        // A clone shares its source's userData: the copy gets its own before losing its box.
        node.geometry.userData = { ...node.geometry.userData };
        delete node.geometry.userData.box; // every piece a shape of its own
      });
    }
    return root;
  };
  const planes = [
    horizontal(1.5),
    horizontal(0.4 + 2.7),
    planeThrough([1, 0, 0], [1.1, 0, 0]),
    planeThrough([0.6, 0.8, 0], [2, 1, 0]),
  ];
  for (const [i, plane] of planes.entries()) {
    const shared = sectionCut(build(false), plane);
    const alone = sectionCut(build(true), plane);
    assert.deepEqual(picture(shared), picture(alone), "plane " + i);
    assert.ok(shared.closedLoops > 0, "plane " + i + " cuts something");
    // Level cuts meet every wall the same way; the vertical ones meet few walls, each its own way.
    if (i < 2) assert.ok(shared.scanned < alone.scanned, "plane " + i + ": shared shapes are examined once");
    else assert.ok(shared.scanned <= alone.scanned, "plane " + i);
  }
});

test("a plan cut of many identical walls examines each shape once and stays within the budget", () => {
  const root = new THREE.Group();
  for (let i = 0; i < 400; i++) {
    const wall = makeObject(
      "wall",
      {
        length: 6,
        thickness: 0.2,
        h: 2.8,
        layers: assemblyPreset("wall"),
        openings: [{ id: "v" + i, kind: "window", offset: 1, width: 1.2, height: 1.2, sill: 0.9 }],
      },
      { pos: [(i % 20) * 7, Math.floor(i / 20) * 3, 0], rot: [0, 0, (i % 4) * (Math.PI / 2)] },
    );
    root.add(buildObjectMesh(wall));
  }
  const one = sectionCut(scene(root.children[0].clone()), horizontal(1.2));
  const all = sectionCut(root, horizontal(1.2), 2000);
  assert.equal(all.limited, false);
  assert.equal(all.closedLoops, 400 * one.closedLoops);
  assert.equal(all.contours.length, 400 * one.contours.length);
  assert.ok(all.scanned <= one.scanned, "each distinct piece is cut once");
});

test("world placement is worked out from the nodes as they are now, through nested groups", () => {
  const piece = box([2, 1, 1], [0, 0, 0.5]);
  const group = new THREE.Group();
  group.add(piece);
  const root = scene(group);
  root.updateMatrixWorld(true);
  // Moved after the last matrix update: the cut follows the nodes, not their stale matrices.
  group.position.set(10, 0, 0);
  group.rotation.set(0, 0, Math.PI / 2);
  piece.position.set(3, 0, 0.5);
  const xs = (result) => {
    const out = [];
    for (let i = 0; i < result.contours.length; i += 3) out.push(result.contours[i]);
    return [Math.min(...out), Math.max(...out)].map((x) => Math.round(x * 1e6) / 1e6);
  };
  const result = sectionCut(root, horizontal(0.5));
  // The piece turned a quarter: 1 m wide along X, centred on x = 10.
  assert.deepEqual(xs(result), [9.5, 10.5]);
  assert.ok(Math.abs(fillArea(result) - 2) < 1e-9);
  assert.deepEqual(xs(sectionCut(root, horizontal(0.5), undefined, { updateMatrices: false })), [9.5, 10.5]);
});

/**
 * The cut done the plain way, mesh by mesh in world coordinates: every triangle of every visible,
 * non-glass mesh against the plane, segments welded on the ε grid, chains walked, rings nested by
 * containment. Returns what a drawing shows: ring and open-chain counts, the filled area by cut
 * colour and the total length of the contour lines.
 */
function plainCut(root, plane) {
  const eps = 1e-6;
  const n = new THREE.Vector3(...plane.normal);
  const o = n.clone().multiplyScalar(-plane.constant);
  const a = Math.abs(n.z) < 0.9 ? new THREE.Vector3(0, 0, 1) : new THREE.Vector3(0, 1, 0);
  const u = a.clone().cross(n).normalize();
  const v = n.clone().cross(u).normalize();
  const out = { loops: 0, open: 0, areas: {}, length: 0 };
  root.updateMatrixWorld(true);
  const visible = (node) => node.visible && (!node.parent || node === root || visible(node.parent));
  root.traverse((mesh) => {
    if (!mesh.isMesh || !visible(mesh)) return;
    if (mesh.material.transparent && mesh.material.opacity < 0.55) return;
    const g = mesh.geometry.index ? mesh.geometry.toNonIndexed() : mesh.geometry;
    const p = g.attributes.position;
    const keys = new Map();
    const pts = [];
    const seen = new Set();
    const pairs = [];
    const node = (w) => {
      const q = w.clone().sub(o);
      const x = q.dot(u);
      const y = q.dot(v);
      const key = Math.round(x / eps) + "," + Math.round(y / eps);
      if (!keys.has(key)) keys.set(key, pts.push([x, y]) - 1);
      return keys.get(key);
    };
    for (let t = 0; t < p.count; t += 3) {
      const w = [0, 1, 2].map((k) => new THREE.Vector3().fromBufferAttribute(p, t + k).applyMatrix4(mesh.matrixWorld));
      const d = w.map((x) => n.dot(x) + plane.constant);
      if (d.every((x) => x > eps) || d.every((x) => x < -eps) || d.every((x) => Math.abs(x) <= eps)) continue;
      const found = [];
      for (let k = 0; k < 3; k++) {
        const [da, db] = [d[k], d[(k + 1) % 3]];
        let q = null;
        if (Math.abs(da) <= eps) q = w[k];
        else if (da * db < -eps * eps) q = w[k].clone().lerp(w[(k + 1) % 3], da / (da - db));
        if (q && !found.some((f) => f.distanceTo(q) <= eps)) found.push(q);
      }
      if (found.length !== 2 || found[0].distanceTo(found[1]) < eps) continue;
      const [i, j] = [node(found[0]), node(found[1])];
      const key = Math.min(i, j) + " " + Math.max(i, j);
      if (i === j || seen.has(key)) continue;
      seen.add(key);
      pairs.push(i, j);
      out.length += Math.hypot(pts[i][0] - pts[j][0], pts[i][1] - pts[j][1]);
    }
    const rings = [];
    for (const chain of walkChains(pts.length, pairs)) {
      if (!chain.closed || chain.nodes.length < 3) {
        out.open += 1;
        continue;
      }
      const ring = dropCollinear(chain.nodes.map((id) => pts[id]));
      if (ring.length >= 3 && Math.abs(area(ring)) > eps * eps) rings.push(ring);
    }
    out.loops += rings.length;
    const colour = mesh.userData.cutColor || "#4c5155";
    for (const ring of rings) {
      const depth = rings.filter((other) => other !== ring && pointInRing(ring[0], other) > 0).length;
      out.areas[colour] = (out.areas[colour] || 0) + (depth % 2 ? -1 : 1) * Math.abs(area(ring));
    }
  });
  return out;
}

/** The same figures from a section result. */
function drawn(result) {
  let length = 0;
  const c = result.contours;
  for (let i = 0; i < c.length; i += 6) length += Math.hypot(c[i + 3] - c[i], c[i + 4] - c[i + 1], c[i + 5] - c[i + 2]);
  const areas = {};
  for (const region of result.regions) {
    const holes = region.holes.reduce((s, h) => s + Math.abs(area(h)), 0);
    areas[region.colour] = (areas[region.colour] || 0) + Math.abs(area(region.outer)) - holes;
  }
  return { loops: result.closedLoops, open: result.openChains, areas, length };
}

/** Counts equal, lengths and areas equal to a millionth. */
function sameCut(actual, expected, name) {
  assert.equal(actual.loops, expected.loops, name + ": rings");
  assert.equal(actual.open, expected.open, name + ": open chains");
  assert.ok(Math.abs(actual.length - expected.length) < 1e-6, `${name}: contour ${actual.length} ≠ ${expected.length}`);
  assert.deepEqual(Object.keys(actual.areas).sort(), Object.keys(expected.areas).sort(), name + ": colours");
  for (const [colour, value] of Object.entries(expected.areas))
    assert.ok(
      Math.abs(actual.areas[colour] - value) < 1e-6,
      `${name}: ${colour} area ${actual.areas[colour]} ≠ ${value}`,
    );
}

test("the cut equals a plain mesh-by-mesh cut on turned, mirrored, scaled and repeated pieces", () => {
  const turned = (node, rot, pos = [0, 0, 0], scale = [1, 1, 1]) => {
    node.rotation.set(...rot);
    node.position.set(...pos);
    node.scale.set(...scale);
    return node;
  };
  const wallOf = (layers, rot, pos) =>
    buildObjectMesh(
      makeObject(
        "wall",
        {
          length: 4,
          thickness: 0.2,
          h: 2.7,
          ...(layers ? { layers: assemblyPreset("wall") } : {}),
          openings: [
            { id: "v", kind: "window", offset: 1.5, width: 1.2, height: 1.2, sill: 0.9 },
            { id: "d", kind: "door", offset: 0.2, width: 0.8, height: 2.1, sill: 0, angle: 40 },
          ],
        },
        { pos, rot },
      ),
    );
  const shared = new THREE.BoxGeometry(1, 2, 3);
  const open = new THREE.Mesh(new THREE.CylinderGeometry(0.5, 0.5, 2, 12, 1, true), solid);
  const coloured = new THREE.Mesh(new THREE.BoxGeometry(2, 2, 2), solid);
  coloured.userData.cutColor = "#aa3300";
  const rows = [
    {
      name: "walls with layers, turned and moved, with a door and a window",
      root: () =>
        scene(
          wallOf(true, [0, 0, 0.6], [1, 2, 0]),
          wallOf(false, [0, 0, -2.1], [-3, 1, 0.2]),
          wallOf(true, [0, 0, 0], [8, 0, 0]),
        ),
    },
    {
      name: "one geometry placed turned, tilted, mirrored and scaled",
      root: () =>
        scene(
          new THREE.Mesh(shared, solid),
          turned(new THREE.Mesh(shared, solid), [0, 0, 1.1], [4, 0, 0.3]),
          turned(new THREE.Mesh(shared, solid), [0.4, 0.2, 0], [-4, 1, 0]),
          turned(new THREE.Mesh(shared, solid), [0, 0, 0], [0, 5, 0], [-1, 1, 1]),
          turned(new THREE.Mesh(shared, solid), [0, 0, 0.5], [0, -5, 0], [2, 0.5, 1.5]),
          turned(new THREE.Mesh(shared, glass), [0, 0, 0], [9, 9, 0]),
        ),
    },
    {
      name: "holes and islands, nested groups, an open tube and a coloured piece",
      root: () => {
        const group = turned(new THREE.Group(), [0, 0, 0.7], [2, -1, 0], [1, -1, 1]);
        group.add(turned(hollowBox(true), [0, 0, 0.3], [1, 1, 0]), turned(hollowBox(false), [0, 0, 0], [-6, 0, 0]));
        return scene(
          group,
          turned(open.clone(), [Math.PI / 2, 0, 0], [0, 8, 0.5]),
          turned(coloured.clone(), [0, 0, 0.2], [6, 6, 0]),
        );
      },
    },
  ];
  const planes = [
    ["level at 0.5", horizontal(0.5)],
    ["level at 1.2", horizontal(1.2)],
    ["across X", planeThrough([1, 0, 0], [0.3, 0, 0])],
    ["oblique", planeThrough([0.6, 0.8, 0], [1, 1, 0])],
    ["tilted", planeThrough([0.2, -0.3, 0.93], [0, 0, 0.8])],
  ];
  let compared = 0;
  for (const row of rows) {
    for (const [planeName, plane] of planes) {
      const name = row.name + ", " + planeName;
      const root = row.root();
      const expected = plainCut(root, plane);
      const first = sectionCut(root, plane);
      // Another cut reuses the working space of the first: the first result (its regions made
      // only when asked) stays as it was.
      const other = sectionCut(root, horizontal(2.2));
      sameCut(drawn(first), expected, name);
      sameCut(drawn(other), plainCut(root, horizontal(2.2)), name + ", then level at 2.2");
      if (expected.loops) compared += 1;
    }
  }
  assert.ok(compared >= 10, "most rows are cut by most planes");
});
