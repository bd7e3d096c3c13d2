// Deterministic mixed drawings for the 2D rendering benchmark: lines, polylines, arcs, texts and
// hatches (patterned and solid polygons) at the density of a real plan, about one entity per
// 4 m². The generator is self-contained so it can also run inside the page.

export function makeMixedDrawing(n, seed = 11) {
  let s = seed >>> 0;
  const r = () => (s = (s * 1664525 + 1013904223) >>> 0) / 4294967296;
  const side = Math.sqrt(n) * 2;
  const layers = ["General", "Muros", "Cotas", "Detalles", "Vialidad"];
  const P = () => ({ x: r() * side, y: r() * side });
  const near = (p, d) => ({ x: p.x + (r() - 0.5) * d, y: p.y + (r() - 0.5) * d });
  const objects = [];
  for (let i = 0; i < n; i++) {
    const p = P();
    const k = i % 20;
    const layer = layers[i % layers.length];
    if (k < 8) objects.push({ type: "line", a: p, b: near(p, 4), layer });
    else if (k < 12) {
      const pts = [p];
      for (let v = 0; v < 5; v++) pts.push(near(pts[pts.length - 1], 3));
      objects.push({ type: "poly", pts, layer });
    } else if (k < 15) {
      // start, a point on the bulge between the ends, end: arcs of a plan (doors, curbs)
      const q = near(p, 4);
      const bulge = (r() - 0.5) * 1.5;
      const mx = (p.x + q.x) / 2 - (q.y - p.y) * bulge * 0.5;
      const my = (p.y + q.y) / 2 + (q.x - p.x) * bulge * 0.5;
      objects.push({ type: "arc", pts: [p, { x: mx, y: my }, q], layer });
    } else if (k < 18) {
      objects.push({
        type: "text",
        a: p,
        text: `Local ${i}`,
        textHeightWorld: 0.3,
        textFontFile: "arial.ttf",
        layer: "Cotas",
      });
    } else {
      const w = 1 + r() * 3;
      const h = 1 + r() * 3;
      const pts = [p, { x: p.x + w, y: p.y }, { x: p.x + w, y: p.y + h }, { x: p.x, y: p.y + h }];
      objects.push(
        k === 18
          ? { type: "polygon", pts, hatchPattern: "ANSI31", hatchSpacingWorld: 0.2, layer: "Detalles" }
          : { type: "polygon", pts, solidFill: true, hatchOpacity: 0.4, color: "#56b7e8", layer: "Muros" },
      );
    }
  }
  return objects;
}
