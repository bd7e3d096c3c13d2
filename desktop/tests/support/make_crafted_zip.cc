// Writes the web archives that the crafted launchers of the tests embed:
//   make_crafted_zip <missing-entry|empty-entry|missing-marker|wrong-size|wrong-crc> <output.zip>
#include <fstream>
#include <iostream>
#include <string>

#include "zip_writer.h"

int main(int argc, char** argv) {
  using korvadelo::testing::makeZip;
  using korvadelo::testing::validArchiveFiles;
  if (argc != 3) {
    std::cerr << "uso: make_crafted_zip <clase> <salida.zip>\n";
    return 2;
  }
  const std::string kind = argv[1];
  auto files = validArchiveFiles();
  if (kind == "missing-entry") {
    files.pop_back();  // without ulmacad/editor/coordination-live71.js
  } else if (kind == "empty-entry") {
    files[1].content.clear();  // ulmacad/editor/index.html of zero bytes
  } else if (kind == "missing-marker") {
    files[0].content = "<!doctype html><button id=\"coordination-launch71\"></button>";
  } else if (kind == "wrong-size" || kind == "wrong-crc") {
    // A file that is not required, whole but for what its headers declare.
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "línea " + std::to_string(i) + " de la licencia\n";
    korvadelo::testing::ZipFile licence{"LICENCIAS/texto.txt", text};
    if (kind == "wrong-size") licence.declaredSize = static_cast<std::uint32_t>(text.size() + 100);
    if (kind == "wrong-crc") licence.crcFlip = 1;
    files.push_back(licence);
  } else {
    std::cerr << "clase desconocida: " << kind << "\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << makeZip(files);
  return out ? 0 : 1;
}
