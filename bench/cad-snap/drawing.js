// Deterministic test drawings for the snap benchmark and the index tests.

export function rng(seed) {
  let s = seed >>> 0;
  return () => (s = (s * 1664525 + 1013904223) >>> 0) / 4294967296;
}

/**
 * A drawing of `n` entities spread so that density stays like a real plan (about 1 per 4 m²).
 * `strays`: that many huge arcs far outside the plan, as imported drawings often carry.
 */
export function makeDrawing(n, seed = 7, { strays = 0 } = {}) {
  const r = rng(seed);
  const side = Math.sqrt(n) * 2;
  const P = () => ({ x: r() * side, y: r() * side });
  const near = (p, d) => ({ x: p.x + (r() - 0.5) * d, y: p.y + (r() - 0.5) * d });
  const objects = [];
  for (let i = 0; i < n; i++) {
    const p = P();
    const k = i % 10;
    if (k < 5) objects.push({ type: "line", a: p, b: near(p, 4), layer: "General" });
    else if (k === 5) objects.push({ type: "poly", pts: [p, near(p, 3), near(p, 3), near(p, 3)], layer: "Muros" });
    else if (k === 6) objects.push({ type: "rect", a: p, b: near(p, 3), layer: "Muros" });
    else if (k === 7) objects.push({ type: "circle", a: p, b: near(p, 1), layer: "General" });
    else if (k === 8) objects.push({ type: "arc", pts: [p, near(p, 2), near(p, 2)], layer: "General" });
    else objects.push({ type: "text", a: p, text: "T", layer: "Cotas" });
  }
  for (let k = 0; k < strays; k++) {
    const c = { x: (r() - 0.5) * side * 40, y: (r() - 0.5) * side * 40 };
    const radius = side * (5 + r() * 10);
    const at = (a) => ({ x: c.x + radius * Math.cos(a), y: c.y + radius * Math.sin(a) });
    const a0 = r() * 6;
    objects.push({ type: "arc", pts: [at(a0), at(a0 + 0.4), at(a0 + 0.8)], layer: "General" });
  }
  return { objects, side };
}
