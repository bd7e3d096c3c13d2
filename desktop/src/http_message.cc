/*
 * Supplies the shared HTTP helpers: ASCII case folding and trimming for header names and values,
 * header lookup on requests and responses, and the plain-text error answer. It also holds the
 * reason phrases and converts between seconds since 1970 and the three HTTP date forms. Header
 * lists are vectors searched linearly by case-insensitive name, so a lookup returns the first
 * match in the order the headers were sent or set.
 */
#include "http_message.h"

#include <cstdio>
#include <cstring>

#include "civil_time.h"

namespace korvadelo {
namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kLongDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Returns 1 to 12, or 0 for an unknown name, which toUnix then refuses through its month check;
// the comparison is case-sensitive, so "nov" gives 0.
int monthIndex(const char* name) {
  for (int i = 0; i < 12; ++i) {
    if (std::strcmp(name, kMonths[i]) == 0) return i + 1;
  }
  return 0;
}

// Only checks that the name is a real day; it is never compared with the weekday of the date
// itself.
bool dayNameValid(const char* name, const char* const* names) {
  for (int i = 0; i < 7; ++i) {
    if (std::strcmp(name, names[i]) == 0) return true;
  }
  return false;
}

std::optional<std::int64_t> toUnix(int year, int month, int day, int h, int mi, int s) {
  // Seconds up to 60 are accepted, as well as the usual 0 to 59.
  if (month < 1 || day < 1 || day > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0) {
    return std::nullopt;
  }
  // The day count from daysFromCivil times 86400, plus the time of day.
  return daysFromCivil(year, month, day) * 86400 + h * 3600 + mi * 60 + s;
}

}  // namespace

// Only A to Z change and bytes above 127 pass as they are, so no locale affects header comparison.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Different lengths fail at once, before any byte is compared.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// Returns a copy of the first matching value. Later repeats are not seen, so a caller that needs
// every occurrence walks headers itself, as acceptsGzip does.
std::optional<std::string> Request::header(std::string_view name) const {
  for (const auto& h : headers) {
    if (equalsIgnoreCase(h.name, name)) return h.value;
  }
  return std::nullopt;
}

// A header already present under any spelling keeps its place and its original name and takes the
// new value; only a new name is appended.
void Response::set(std::string name, std::string value) {
  for (auto& h : headers) {
    if (equalsIgnoreCase(h.name, name)) {
      h.value = std::move(value);
      return;
    }
  }
  headers.push_back({std::move(name), std::move(value)});
}

std::optional<std::string> Response::header(std::string_view name) const {
  for (const auto& h : headers) {
    if (equalsIgnoreCase(h.name, name)) return h.value;
  }
  return std::nullopt;
}

// The stream comes first, then borrowed pieces. The body counts only when no piece is borrowed,
// the same order in which the server picks what to send.
std::uint64_t Response::bodyLength() const {
  if (stream) return streamLength;
  if (borrowed.empty()) return body.size();
  std::uint64_t total = 0;
  for (const auto piece : borrowed) total += piece.size();
  return total;
}

Response plainTextError(int status, std::string_view message) {
  Response r;
  r.status = status;
  r.set("Content-Type", "text/plain; charset=utf-8");
  r.set("X-Content-Type-Options", "nosniff");
  r.body = std::string(message) + "\n";
  return r;
}

// Statuses outside this list still go out, with "Status" as their reason.
const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 412:
      return "Precondition Failed";
    case 416:
      return "Range Not Satisfiable";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Status";
  }
}

std::string formatHttpDate(std::int64_t unixSeconds) {
  // Floors toward earlier days: -1 second gives days -1 and rem 86399, that is 23:59:59 of the day
  // before.
  std::int64_t days = unixSeconds / 86400;
  std::int64_t rem = unixSeconds % 86400;
  if (rem < 0) rem += 86400, days -= 1;
  std::int64_t year;
  unsigned month, day;
  civilFromDays(days, year, month, day);
  // days % 7 lies between -6 and 6, so adding 11 keeps it non-negative; day -1 gives (-1 + 11) % 7
  // = 3, a Wednesday.
  const int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02u %s %04lld %02d:%02d:%02d GMT", kDays[weekday], day,
                kMonths[month - 1], static_cast<long long>(year), static_cast<int>(rem / 3600),
                static_cast<int>(rem / 60 % 60), static_cast<int>(rem % 60));
  return text;
}

std::optional<std::int64_t> parseHttpDate(std::string_view input) {
  // Copied so that sscanf gets a terminated string.
  const std::string text(input);
  // Sized to the widths in the formats plus the terminator: %3[ needs 4 bytes and %15[ needs 16.
  char dayName[16] = {0}, monthName[4] = {0}, zone[4] = {0};
  // %n stores how many characters were consumed. Requiring it to equal the text size rejects
  // trailing text, and the zone must be exactly "GMT".
  int day = 0, year = 0, h = 0, mi = 0, s = 0, used = 0;
  // IMF-fixdate: Sun, 06 Nov 1994 08:49:37 GMT
  if (std::sscanf(text.c_str(), "%3[A-Za-z], %2d %3[A-Za-z] %4d %2d:%2d:%2d %3[A-Z]%n", dayName,
                  &day, monthName, &year, &h, &mi, &s, zone, &used) == 8 &&
      used == static_cast<int>(text.size()) && std::strcmp(zone, "GMT") == 0 &&
      dayNameValid(dayName, kDays)) {
    return toUnix(year, monthIndex(monthName), day, h, mi, s);
  }
  // RFC 850: Sunday, 06-Nov-94 08:49:37 GMT
  used = 0;
  // used is reset before each attempt because a failed sscanf may stop before %n and leave the
  // previous count.
  if (std::sscanf(text.c_str(), "%15[A-Za-z], %2d-%3[A-Za-z]-%2d %2d:%2d:%2d %3[A-Z]%n", dayName,
                  &day, monthName, &year, &h, &mi, &s, zone, &used) == 8 &&
      used == static_cast<int>(text.size()) && std::strcmp(zone, "GMT") == 0 &&
      dayNameValid(dayName, kLongDays)) {
    // Two-digit years 00 to 69 become 2000 to 2069, and 70 to 99 become 1970 to 1999, so "94" is
    // 1994.
    return toUnix(year + (year < 70 ? 2000 : 1900), monthIndex(monthName), day, h, mi, s);
  }
  // asctime: Sun Nov  6 08:49:37 1994
  used = 0;
  // A space in the format matches any run of whitespace, so the padded day in "Nov  6" is read.
  if (std::sscanf(text.c_str(), "%3[A-Za-z] %3[A-Za-z] %2d %2d:%2d:%2d %4d%n", dayName, monthName,
                  &day, &h, &mi, &s, &year, &used) == 7 &&
      used == static_cast<int>(text.size()) && dayNameValid(dayName, kDays)) {
    return toUnix(year, monthIndex(monthName), day, h, mi, s);
  }
  return std::nullopt;
}

// Each comma-separated item is trimmed and compared whole: "keep-alive, Upgrade" lists "upgrade"
// but not "keep", and an empty value lists nothing.
bool headerHasToken(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    if (equalsIgnoreCase(trimSpaces(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace korvadelo
