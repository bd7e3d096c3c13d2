// A strict reader of the product's CSV (";" separators, quoted fields, CR LF), used to read exports
// back in tests: a row is a list of field texts, an empty line an empty list.
export function parseCsv(text) {
  const body = text.startsWith("\uFEFF") ? text.slice(1) : text;
  if (body && !body.endsWith("\r\n")) throw new Error("el CSV no termina en CR LF");
  const rows = [];
  let i = 0;
  while (i < body.length) {
    const row = [];
    if (body.startsWith("\r\n", i)) {
      rows.push(row);
      i += 2;
      continue;
    }
    for (;;) {
      if (body[i] !== '"') throw new Error(`campo sin comillas en ${i}`);
      let value = "";
      i += 1;
      for (;;) {
        const q = body.indexOf('"', i);
        if (q < 0) throw new Error("comillas sin cerrar");
        value += body.slice(i, q);
        if (body[q + 1] === '"') {
          value += '"';
          i = q + 2;
        } else {
          i = q + 1;
          break;
        }
      }
      row.push(value);
      if (body[i] === ";") {
        i += 1;
        continue;
      }
      if (body.startsWith("\r\n", i)) {
        i += 2;
        break;
      }
      throw new Error(`separador inesperado en ${i}`);
    }
    rows.push(row);
  }
  return rows;
}
