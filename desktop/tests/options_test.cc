/*
 * Checks the command-line parser, the port range check and the usage text against tables of cases.
 * Each parsing row gives the arguments and the expected outcome, then either the verify,
 * serve-only and port values for a success or the exact message for an error. Together the tables
 * show that parsing and range checking are separate steps. parseOptions accepts any port that fits
 * an int64, such as -5 or 99999999. portAllowed is what limits a port to 1024 through 65535.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace korvadelo {
namespace {

// One row of the parse table. verify, serveOnly and port are compared only when outcome is kOk,
// and error only when it is kError, so the other fields of a row are never read.
struct OptionCase {
  std::vector<std::string> args;
  ParseOutcome outcome;
  bool verify;
  bool serveOnly;
  std::int64_t port;
  std::string error;
};

TEST(ParseOptions, AcceptsTheUsualSingleDashForms) {
  // Rows worth noting: a later option overrides an earlier one, so -verify followed by -verify=0
  // gives false. A help flag wins even over a later undefined option. A boolean option never takes
  // the next word as its value, so in -verify false the word false is unexpected. -- ends the
  // options, so only arguments after it are rejected.
  const OptionCase cases[] = {
      {{}, ParseOutcome::kOk, false, false, 43171, ""},
      {{"-verify"}, ParseOutcome::kOk, true, false, 43171, ""},
      {{"--verify"}, ParseOutcome::kOk, true, false, 43171, ""},
      {{"-verify=true"}, ParseOutcome::kOk, true, false, 43171, ""},
      {{"-verify=false"}, ParseOutcome::kOk, false, false, 43171, ""},
      {{"-verify", "-verify=0"}, ParseOutcome::kOk, false, false, 43171, ""},
      {{"-serve-only", "--verify=T"}, ParseOutcome::kOk, true, true, 43171, ""},
      {{"-port", "1024"}, ParseOutcome::kOk, false, false, 1024, ""},
      {{"-port=65535"}, ParseOutcome::kOk, false, false, 65535, ""},
      {{"--port", "-5"}, ParseOutcome::kOk, false, false, -5, ""},
      {{"-port=99999999"}, ParseOutcome::kOk, false, false, 99999999, ""},
      {{"-port", "8080", "--"}, ParseOutcome::kOk, false, false, 8080, ""},
      {{"-h"}, ParseOutcome::kHelp, false, false, 43171, ""},
      {{"--help"}, ParseOutcome::kHelp, false, false, 43171, ""},
      {{"-verify", "-help", "-bogus"}, ParseOutcome::kHelp, false, false, 43171, ""},
      {{"-bogus"}, ParseOutcome::kError, false, false, 0, "opción no definida: -bogus"},
      {{"-port"}, ParseOutcome::kError, false, false, 0, "la opción necesita un valor: -port"},
      {{"-port", "abc"},
       ParseOutcome::kError,
       false,
       false,
       0,
       "valor no válido «abc» para la opción -port"},
      {{"-port=12x"},
       ParseOutcome::kError,
       false,
       false,
       0,
       "valor no válido «12x» para la opción -port"},
      {{"-port=99999999999999999999"},
       ParseOutcome::kError,
       false,
       false,
       0,
       "valor no válido «99999999999999999999» para la opción -port"},
      {{"-verify=maybe"},
       ParseOutcome::kError,
       false,
       false,
       0,
       "valor booleano no válido «maybe» para -verify"},
      {{"---verify"},
       ParseOutcome::kError,
       false,
       false,
       0,
       "sintaxis de opción no válida: ---verify"},
      {{"-=x"}, ParseOutcome::kError, false, false, 0, "sintaxis de opción no válida: -=x"},
      {{"-verify", "false"}, ParseOutcome::kError, false, false, 0, "argumento no esperado: false"},
      {{"-"}, ParseOutcome::kError, false, false, 0, "argumento no esperado: -"},
      {{"--", "x"}, ParseOutcome::kError, false, false, 0, "argumento no esperado: x"},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    // Labels any failure with the arguments joined by spaces, for example "-port 1024 ".
    SCOPED_TRACE(label);
    const ParseResult r = parseOptions(c.args);
    // ASSERT_EQ leaves the whole test on a wrong outcome, so the field checks below never read a
    // result of the other kind.
    ASSERT_EQ(r.outcome, c.outcome);
    if (c.outcome == ParseOutcome::kOk) {
      EXPECT_EQ(r.options.verify, c.verify);
      EXPECT_EQ(r.options.serveOnly, c.serveOnly);
      EXPECT_EQ(r.options.port, c.port);
    }
    if (c.outcome == ParseOutcome::kError) {
      EXPECT_EQ(r.error, c.error);
    }
  }
}

TEST(PortAllowed, OnlyRegisteredAndDynamicPorts) {
  // The allowed range is 1024 to 65535 inclusive. Both edges are tested from each side (1023/1024
  // and 65535/65536), along with zero, negatives and the int64 extremes.
  const std::pair<std::int64_t, bool> cases[] = {
      {1023, false},  {1024, true},       {43171, true},      {65535, true},
      {65536, false}, {0, false},         {-5, false},        {-1, false},
      {80, false},    {INT64_MIN, false}, {INT64_MAX, false},
  };
  for (const auto& [port, allowed] : cases) EXPECT_EQ(portAllowed(port), allowed) << port;
}

TEST(UsageText, ListsEveryOptionWithHelpAndDefault) {
  const std::string usage = usageText();
  // Only checks that each piece appears somewhere in the text, not its order or layout. 43171 is
  // the default port that the parse table expects when -port is absent.
  for (const char* part : {"-verify", "Verifica el paquete sin abrir ventanas", "-serve-only",
                           "Sirve el paquete local para comprobación", "-port",
                           "Puerto local persistente del editor", "43171"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace korvadelo
