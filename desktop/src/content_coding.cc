/*
 * Decides from a request's Accept-Encoding fields whether a gzip body may be sent. acceptsGzip
 * splits each field at commas, parseItem splits each item at semicolons and keeps only its first q
 * parameter, and parseQValue turns that parameter into thousandths so that weights compare as
 * integers.
 */
#include "content_coding.h"

#include <algorithm>

namespace korvadelo {

std::optional<int> parseQValue(std::string_view text) {
  if (text.empty() || (text[0] != '0' && text[0] != '1')) return std::nullopt;
  int value = (text[0] - '0') * 1000;
  if (text.size() == 1) return value;
  // More than five characters means more than three decimals, so "0.1234" is refused here; "0.25"
  // gives 0 + 2*100 + 5*10 = 250.
  if (text[1] != '.' || text.size() > 5) return std::nullopt;
  int scale = 100;
  for (char c : text.substr(2)) {
    if (c < '0' || c > '9') return std::nullopt;
    value += (c - '0') * scale;
    scale /= 10;
  }
  // Of the values starting with "1", only those followed by zeros get through: "1.5" adds 500 to
  // 1000 and is refused.
  if (value > 1000) return std::nullopt;
  return value;
}

namespace {

// The coding of one list item and its weight; the weight is nullopt when malformed.
struct Item {
  std::string_view coding;
  std::optional<int> weight;
};

Item parseItem(std::string_view item) {
  std::size_t semi = item.find(';');
  Item out{trimSpaces(item.substr(0, semi)), 1000};
  while (semi != std::string_view::npos) {
    item.remove_prefix(semi + 1);
    semi = item.find(';');
    const std::string_view param = trimSpaces(item.substr(0, semi));
    const std::size_t eq = param.find('=');
    // Only the first q parameter counts. Parameters without "=" or with another name are skipped,
    // and with none the weight stays 1000.
    if (eq != std::string_view::npos && equalsIgnoreCase(trimSpaces(param.substr(0, eq)), "q")) {
      out.weight = parseQValue(trimSpaces(param.substr(eq + 1)));
      break;
    }
  }
  return out;
}

}  // namespace

bool acceptsGzip(const Request& request) {
  int gzip = -1;  // highest weight given to gzip; -1 while it is not listed
  int any = -1;   // weight given to "*"
  for (const auto& h : request.headers) {
    if (!equalsIgnoreCase(h.name, "Accept-Encoding")) continue;
    std::string_view list = h.value;
    while (true) {
      const std::size_t comma = list.find(',');
      const Item item = parseItem(list.substr(0, comma));
      if (item.weight) {
        if (equalsIgnoreCase(item.coding, "gzip") || equalsIgnoreCase(item.coding, "x-gzip")) {
          gzip = std::max(gzip, *item.weight);
        } else if (item.coding == "*") {
          any = std::max(any, *item.weight);
        }
      }
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  // A listed gzip decides alone, so "gzip;q=0, *" refuses; with gzip absent, "*;q=0.5" makes any
  // 500 and accepts.
  return gzip >= 0 ? gzip > 0 : any > 0;
}

}  // namespace korvadelo
