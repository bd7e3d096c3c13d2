// Writes the benchmark's DXF: about 50 MB holding 500,000 entities (lines, circles, arcs,
// light-weight polylines, texts) on a dozen layers, written compactly as many programs do
// (handle, subclass markers, layer, colour and lineweight per entity). Usage: node make-file.mjs OUT [count]
import { writeFileSync } from "node:fs";

export function benchDxf(count) {
  let seed = 7;
  const rnd = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  const c = () => (Math.round(rnd() * 100000) / 100).toString();
  const out = [
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$INSUNITS\n70\n6\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n",
  ];
  for (let l = 0; l < 12; l++) out.push(`0\nLAYER\n2\nCAPA-${l}\n70\n0\n62\n${l + 1}\n6\nCONTINUOUS\n`);
  out.push("0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n");
  for (let i = 0; i < count; i++) {
    const head = `5\n${(i + 256).toString(16).toUpperCase()}\n100\nAcDbEntity\n8\nCAPA-${i % 12}\n62\n${(i % 7) + 1}\n370\n25\n`;
    const k = i % 10;
    if (k < 6) out.push(`0\nLINE\n${head}100\nAcDbLine\n10\n${c()}\n20\n${c()}\n11\n${c()}\n21\n${c()}\n`);
    else if (k === 6) out.push(`0\nCIRCLE\n${head}100\nAcDbCircle\n10\n${c()}\n20\n${c()}\n40\n1.5\n`);
    else if (k === 7)
      out.push(`0\nARC\n${head}100\nAcDbCircle\n10\n${c()}\n20\n${c()}\n40\n2\n100\nAcDbArc\n50\n15\n51\n160\n`);
    else if (k === 8)
      out.push(
        `0\nLWPOLYLINE\n${head}100\nAcDbPolyline\n90\n3\n70\n0\n10\n${c()}\n20\n${c()}\n10\n${c()}\n20\n${c()}\n10\n${c()}\n20\n${c()}\n`,
      );
    else out.push(`0\nTEXT\n${head}100\nAcDbText\n10\n${c()}\n20\n${c()}\n40\n0.25\n1\nT${i}\n`);
  }
  out.push("0\nENDSEC\n0\nEOF\n");
  return out.join("");
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const out = process.argv[2];
  const count = Number(process.argv[3]) || 500000;
  const text = benchDxf(count);
  writeFileSync(out, text);
  console.log(`${out}: ${count} entidades, ${(text.length / 1048576).toFixed(1)} MiB`);
}
