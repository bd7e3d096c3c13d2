#pragma once

namespace korvadelo {

// The launcher's only version mark: shown unchanged in the -verify report, the -serve-only banner
// and the health answer.
inline constexpr const char* kEdition = "3.9.0-zurozazezove72";
inline constexpr const char* kApplication = "KORVADELO";
inline constexpr int kDefaultPort = 43171;

}  // namespace korvadelo
