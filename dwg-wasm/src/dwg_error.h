// The one error type of the DWG library: a Spanish detail that reaches the user after the
// bridge's own prefix ("No se pudo leer el DWG: " + detail).
#pragma once

#include <stdexcept>
#include <string>

namespace dwg {

class DwgError : public std::runtime_error {
 public:
  explicit DwgError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace dwg
