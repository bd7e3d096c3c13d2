// The ENTITIES section of a DXF text as plain records (type and group-code pairs, in file order),
// read without the editor's reader so that tests can compare what it and others make of a file.

/** @returns {{type: string, codes: [number, string][]}[]} */
export function dxfEntities(text) {
  const lines = text.split(/\r?\n/);
  const out = [];
  let inEntities = false;
  for (let i = 0; i + 1 < lines.length; i += 2) {
    const code = lines[i].trim();
    const value = lines[i + 1];
    if (code === "2" && lines[i - 1] === "SECTION") inEntities = value === "ENTITIES";
    else if (code === "0") {
      if (value === "ENDSEC") inEntities = false;
      else if (inEntities) out.push({ type: value, codes: [] });
    } else if (inEntities && out.length) out.at(-1).codes.push([Number(code), value]);
  }
  return out;
}
