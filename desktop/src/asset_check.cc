#include "asset_check.h"

namespace korvadelo {

MaybeError validateAssets(const ArchiveFS& fs) {
  static constexpr const char* kRequired[] = {
      "index.html",
      "ulmacad/editor/index.html",
      "ulmacad/editor/coordination-live71.js",
  };
  for (const char* path : kRequired) {
    auto content = fs.readFile(path);
    // Why the read failed is not the user's concern: the archive is simply incomplete.
    if (!content.ok() || content.value().empty()) {
      return Error{std::string("recurso requerido no disponible: ") + path};
    }
    if (std::string_view(path) == "index.html") {
      const std::string_view page = content.value();
      if (page.find("coordination-launch71") == std::string_view::npos ||
          page.find("KORVADELO_ULMACAD_URL71") == std::string_view::npos) {
        return Error{"el editor no contiene la coordinación local"};
      }
    }
  }
  // Every file is served from the bytes inflated when the archive was opened: one whose size or
  // CRC-32 is wrong would otherwise reach the browser cut short or altered.
  if (const ArchiveFile* damaged = fs.damagedFile()) {
    return Error{"recurso dañado en el paquete: " + damaged->entry->name + " (" + damaged->error +
                 ")"};
  }
  return std::nullopt;
}

}  // namespace korvadelo
