// File names for everything the editor saves: characters that Windows refuses in names become "_".

/** The project name made safe as a file name, cut to 100 characters, then "." and `extension`. */
export function projectFileName(name, extension) {
  const base = (typeof name === "string" && name ? name : "Proyecto")
    // eslint-disable-next-line no-control-regex
    .replace(/[<>:"/\\|?*\u0000-\u001f]/g, "_")
    .slice(0, 100);
  // A cut between the two halves of a surrogate pair would leave a broken character.
  return base.replace(/[\ud800-\udbff]$/, "") + "." + extension;
}
