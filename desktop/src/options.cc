/*
 * Parses the launcher's command line against a fixed table of three options and prints the same
 * table as usage text. parseOptions walks the arguments once and splits each into a name and an
 * optional value. Help returns at once, boolean flags go through parseBool and the port through
 * parseInt, and the first problem becomes a kError result through failure. The port is stored
 * unchecked: portAllowed is the separate range test a caller applies afterwards.
 */
#include "options.h"

#include <charconv>
#include <optional>

namespace korvadelo {
namespace {

// defaultText is only shown by usageText; the real defaults are the initializers of Options, so
// both must be changed together.
struct OptionSpec {
  const char* name;
  bool isBool;
  const char* help;
  const char* defaultText;
};

constexpr OptionSpec kSpecs[] = {
    {"port", false, "Puerto local persistente del editor", "43171"},
    {"serve-only", true, "Sirve el paquete local para comprobación", "false"},
    {"verify", true, "Verifica el paquete sin abrir ventanas", "false"},
};

// Exact, case-sensitive match against kSpecs; nullptr for any unknown name.
const OptionSpec* findSpec(const std::string& name) {
  for (const auto& spec : kSpecs) {
    if (name == spec.name) return &spec;
  }
  return nullptr;
}

// The spellings accepted by the usual boolean flag convention.
std::optional<bool> parseBool(const std::string& text) {
  for (const char* t : {"1", "t", "T", "true", "TRUE", "True"}) {
    if (text == t) return true;
  }
  for (const char* f : {"0", "f", "F", "false", "FALSE", "False"}) {
    if (text == f) return false;
  }
  return std::nullopt;
}

// Takes an optional sign, then digits that from_chars must consume entirely, so "12x", "", "-" and
// " 5" all fail.
std::optional<std::int64_t> parseInt(const std::string& text) {
  std::string_view digits(text);
  bool negative = false;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(INT64_MAX);
  // The magnitude may reach INT64_MAX + 1 only when negative: "-9223372036854775808" gives 2^63,
  // and 0 - 2^63 in unsigned arithmetic converts back to INT64_MIN.
  if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  if (negative) return static_cast<std::int64_t>(0 - magnitude);
  return static_cast<std::int64_t>(magnitude);
}

ParseResult failure(std::string message) {
  ParseResult result;
  result.outcome = ParseOutcome::kError;
  result.error = std::move(message);
  return result;
}

}  // namespace

ParseResult parseOptions(const std::vector<std::string>& args) {
  ParseResult result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "--" may only come last; anything after it is refused instead of being taken as positional.
    if (arg == "--") {
      if (i + 1 < args.size()) return failure("argumento no esperado: " + args[i + 1]);
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') return failure("argumento no esperado: " + arg);
    // One or two dashes mean the same; a third, as in "---port", leaves a body starting with "-"
    // that is refused below.
    std::string body = arg.substr(arg[1] == '-' ? 2 : 1);
    if (body.empty() || body[0] == '-' || body[0] == '=') {
      return failure("sintaxis de opción no válida: " + arg);
    }
    std::string name = body;
    std::optional<std::string> value;
    if (auto eq = body.find('='); eq != std::string::npos) {
      name = body.substr(0, eq);
      value = body.substr(eq + 1);
    }
    // Help wins over every later argument, but an error in an earlier one has already returned.
    if (name == "h" || name == "help") {
      result.outcome = ParseOutcome::kHelp;
      return result;
    }
    const OptionSpec* spec = findSpec(name);
    if (spec == nullptr) return failure("opción no definida: -" + name);
    // Only two boolean options exist, so any boolean other than verify sets serveOnly; a new
    // boolean spec needs its own branch here.
    if (spec->isBool) {
      bool flag = true;
      if (value) {
        auto parsed = parseBool(*value);
        if (!parsed) return failure("valor booleano no válido «" + *value + "» para -" + name);
        flag = *parsed;
      }
      (name == "verify" ? result.options.verify : result.options.serveOnly) = flag;
      continue;
    }
    if (!value) {
      // The value may start with "-": "-port -5" is a negative port, refused later as such.
      if (i + 1 >= args.size()) return failure("la opción necesita un valor: -" + name);
      value = args[++i];
    }
    auto parsed = parseInt(*value);
    if (!parsed) return failure("valor no válido «" + *value + "» para la opción -" + name);
    // A repeated -port keeps the last value.
    result.options.port = *parsed;
  }
  return result;
}

std::string usageText() {
  std::string text = "Uso: korvadelo [opciones]\n";
  for (const auto& spec : kSpecs) {
    text += "  -";
    text += spec.name;
    if (!spec.isBool) text += " int";
    text += "\n    \t";
    text += spec.help;
    text += " (por defecto ";
    text += spec.defaultText;
    text += ")\n";
  }
  return text;
}

// Subtracting 1024 in unsigned arithmetic maps 1024..65535 onto 0..64511: 80 and -1 both wrap to
// huge values and fail, while 65535 gives 64511 and passes.
bool portAllowed(std::int64_t port) { return static_cast<std::uint64_t>(port) - 1024u <= 64511u; }

}  // namespace korvadelo
