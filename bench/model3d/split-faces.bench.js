// Splitting flat faces with 500 overlapping profiles on one plane: the re-cut a new drawing
// triggers (which the modeller limits to clusters of 100 faces and 900 segments, beyond which the
// drawing is added whole), the largest cluster it does cut, and the planar arrangement itself run
// on all 500 profiles without the limits. Prints figures; never passes or fails on time.
//
//   node bench/model3d/split-faces.bench.js [profiles=500]
import { performance } from "node:perf_hooks";
import { makeObject } from "../../web/src/model/index.js";
import { splitFlatFaces } from "../../web/src/geometry/planar/split-faces.js";
import { buildGraph, splitParameters, traceRings } from "../../web/src/geometry/planar/plane-graph.js";

const PROFILES = Number(process.argv[2] || 500);
let seed = 11;
const rnd = () => (seed = (seed * 16807) % 2147483647) / 2147483647;

/** Overlapping rectangles and hexagons on one plane, 1–3 m across, in a 30 × 30 m area. */
function profile(i) {
  const cx = rnd() * 30;
  const cy = rnd() * 30;
  const r = 0.5 + rnd() * 1.5;
  const n = i % 2 ? 4 : 6;
  const turn = rnd() * Math.PI;
  const points = Array.from({ length: n }, (_, k) => {
    const a = turn + (2 * Math.PI * k) / n;
    return [cx + r * Math.cos(a), cy + r * Math.sin(a)];
  });
  return makeObject("profile", { points, h: 0 }, { id: "p" + i, name: "Perfil " + i });
}

const time = (fn) => {
  const t0 = performance.now();
  const result = fn();
  return [performance.now() - t0, result];
};

const all = Array.from({ length: PROFILES }, (_, i) => profile(i));
const editable = () => true;
let n = 0;
const newId = () => "n" + ++n;

// A large drawing across all of them: the cluster exceeds 100 faces and the drawing goes in whole.
const big = makeObject("profile", {
  points: [
    [0, 0],
    [30, 0],
    [30, 30],
    [0, 30],
  ],
  h: 0,
});
let [ms, result] = time(() => splitFlatFaces(all, big, newId, editable));
console.log(
  `${PROFILES} perfiles + un rectángulo que los cruza todos: ${ms.toFixed(1)} ms → ${result ? result.faces.length + " caras" : "se añade entero (más de 100 caras en el grupo)"}`,
);

// Drawings of ordinary size among them: each re-cuts the cluster it touches.
const drawn = [];
for (let k = 0; k < 20; k++) drawn.push(profile(1000 + k));
const times = [];
let cut = 0;
for (const d of drawn) {
  const [t, r] = time(() => splitFlatFaces(all, d, newId, editable));
  times.push(t);
  if (r) cut += 1;
}
times.sort((a, b) => a - b);
console.log(
  `20 dibujos nuevos entre los ${PROFILES} perfiles: mediana ${times[10].toFixed(1)} ms · máx ${times[19].toFixed(1)} ms · ${cut} recortados`,
);

// The largest cluster the rule cuts: 100 overlapping profiles in a 10 × 10 m area.
seed = 5;
const dense = Array.from({ length: 99 }, (_, i) => {
  const p = profile(i);
  p.params.points = p.params.points.map(([x, y]) => [x / 3, y / 3]);
  return p;
});
const across = makeObject("profile", {
  points: [
    [1, 1],
    [9, 1],
    [9, 9],
    [1, 9],
  ],
  h: 0,
});
[ms, result] = time(() => splitFlatFaces(dense, across, newId, editable));
console.log(
  `100 perfiles solapados (el mayor grupo que se recorta): ${ms.toFixed(1)} ms → ${result ? result.faces.length + " caras" : "sin recorte (más de 900 segmentos)"}`,
);
const fewer = dense.slice(0, 60);
[ms, result] = time(() => splitFlatFaces(fewer, across, newId, editable));
console.log(`61 perfiles solapados: ${ms.toFixed(1)} ms → ${result ? result.faces.length + " caras" : "sin recorte"}`);

// The arrangement itself on every segment of the 500 profiles, without the limits.
const segments = [];
for (const p of all) {
  const pts = p.params.points;
  for (let k = 0; k < pts.length; k++) segments.push([pts[k], pts[(k + 1) % pts.length]]);
}
const [tParams, params] = time(() => splitParameters(segments));
const [tGraph, graph] = time(() => buildGraph(segments, params));
const [tRings, rings] = time(() => traceRings(graph));
console.log(
  `arreglo plano de los ${segments.length} segmentos de ${PROFILES} perfiles (sin límites): cruces ${tParams.toFixed(1)} ms, grafo ${tGraph.toFixed(1)} ms (${graph.points.length} vértices), regiones ${tRings.toFixed(1)} ms (${rings.length} anillos)`,
);
