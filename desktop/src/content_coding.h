#pragma once

#include <optional>
#include <string_view>

#include "http_message.h"

namespace korvadelo {

// The weight of one item of an Accept-Encoding list in thousandths ("q=0.5" is 500; no weight is
// 1000); nullopt when the text is not a weight HTTP allows (0 to 1, at most three decimals).
std::optional<int> parseQValue(std::string_view text);

// Whether the request's Accept-Encoding fields (all of them, as one list) let the answer be coded
// with gzip: "gzip" or "x-gzip" listed with a weight above 0 (the highest weight counts when it is
// listed more than once), or else "*" with a weight above 0. "gzip;q=0" refuses it, an item with
// a malformed weight counts as not listed, and a request without the field gets no coding.
bool acceptsGzip(const Request& request);

}  // namespace korvadelo
