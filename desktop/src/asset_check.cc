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
      const std::string& page = content.value();
      if (page.find("coordination-launch71") == std::string::npos ||
          page.find("KORVADELO_ULMACAD_URL71") == std::string::npos) {
        return Error{"el editor no contiene la coordinación local"};
      }
    }
  }
  return std::nullopt;
}

}  // namespace korvadelo
