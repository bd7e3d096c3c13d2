/*
 * Covers how the launcher picks a browser and its arguments on Windows and Linux.
 * windowsBrowserCommand and linuxBrowserCommand take the start URL plus two injected callbacks, an
 * environment lookup and a path test. The tests script the environment and the installed files
 * through these callbacks and record what was asked. Windows cases fix the order of roots and
 * programs and the profile folder under LOCALAPPDATA. Linux cases fix the PATH walk and the choice
 * of data home. Both report the same error when no browser is found.
 */
#include "browser_search.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace korvadelo {
namespace {

const std::string kStart = "http://127.0.0.1:43171/";
const std::string kEdge = "Microsoft\\Edge\\Application\\msedge.exe";
const std::string kChrome = "Google\\Chrome\\Application\\chrome.exe";

// One Windows scenario: env answers the lookup, and installed holds the paths the path test
// accepts.
struct WindowsCase {
  const char* label;
  std::map<std::string, std::string> env;
  std::set<std::string> installed;
  std::string chosen;  // empty: no browser
};

TEST(WindowsBrowserSearch, TriesRootsBeforePrograms) {
  const std::map<std::string, std::string> allRoots = {
      {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
      {"ProgramFiles", "C:\\Program Files"},
      {"LOCALAPPDATA", "C:\\Users\\Ana\\AppData\\Local"}};
  // Roots are the outer loop and programs the inner one, with kEdge before kChrome. In the
  // empty-root case an empty ProgramFiles(x86) is skipped rather than yielding a bare backslash
  // path, an unset ProgramFiles is passed over, and a root ending in a backslash gets no second
  // one.
  const WindowsCase cases[] = {
      {"edge in the 32-bit folder",
       allRoots,
       {"C:\\Program Files (x86)\\" + kEdge},
       "C:\\Program Files (x86)\\" + kEdge},
      {"edge before chrome under one root",
       allRoots,
       {"C:\\Program Files\\" + kChrome, "C:\\Program Files\\" + kEdge},
       "C:\\Program Files\\" + kEdge},
      {"chrome in an earlier root wins over edge in a later one",
       allRoots,
       {"C:\\Program Files (x86)\\" + kChrome, "C:\\Users\\Ana\\AppData\\Local\\" + kEdge},
       "C:\\Program Files (x86)\\" + kChrome},
      {"per-user installation",
       allRoots,
       {"C:\\Users\\Ana\\AppData\\Local\\" + kChrome},
       "C:\\Users\\Ana\\AppData\\Local\\" + kChrome},
      {"empty and unset roots are skipped",
       {{"ProgramFiles(x86)", ""}, {"LOCALAPPDATA", "D:\\Local\\"}},
       {"\\" + kEdge, "D:\\Local\\" + kEdge},
       "D:\\Local\\" + kEdge},
      {"nothing installed", allRoots, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> asked;
    std::vector<std::string> probed;
    // Records every variable name asked for, so the loop below can bound how often each root is
    // read.
    const EnvLookup env = [&](const std::string& name) -> std::optional<std::string> {
      asked.push_back(name);
      auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    // Records every probed path, so the point where the search stops is visible.
    const PathTest exists = [&](const std::string& path) {
      probed.push_back(path);
      return c.installed.count(path) != 0;
    };
    auto command = windowsBrowserCommand(kStart, env, exists);
    if (c.chosen.empty()) {
      ASSERT_FALSE(command.ok());
      EXPECT_EQ(command.error().message,
                "se necesita Microsoft Edge o Google Chrome para el motor WebGL 2");
      continue;
    }
    ASSERT_TRUE(command.ok());
    EXPECT_EQ(command.value().program, c.chosen);
    EXPECT_EQ(probed.back(), c.chosen);  // nothing after the first hit is looked at
    for (const auto& name : {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"}) {
      EXPECT_LE(std::count(asked.begin(), asked.end(), name), 2) << name;
    }
  }
}

TEST(WindowsBrowserSearch, ProbesInTheFixedOrder) {
  std::vector<std::string> probed;
  // With all roots set and nothing installed, every probe is made: six paths, each root joined to
  // the program path with one backslash.
  windowsBrowserCommand(
      kStart,
      [](const std::string& name) -> std::optional<std::string> {
        if (name == "ProgramFiles(x86)") return "A:";
        if (name == "ProgramFiles") return "B:";
        if (name == "LOCALAPPDATA") return "C:";
        return std::nullopt;
      },
      [&](const std::string& path) {
        probed.push_back(path);
        return false;
      });
  const std::vector<std::string> expected = {"A:\\" + kEdge,   "A:\\" + kChrome, "B:\\" + kEdge,
                                             "B:\\" + kChrome, "C:\\" + kEdge,   "C:\\" + kChrome};
  EXPECT_EQ(probed, expected);
}

TEST(WindowsBrowserSearch, PassesTheFiveArgumentsWithTheLocalProfile) {
  // The path test accepts anything and only LOCALAPPDATA is set, so the first probe under it wins.
  // The profile folder is built under the same value, and spaces and accented letters stay inside
  // one argument with no added quoting.
  auto command = windowsBrowserCommand(
      kStart,
      [](const std::string& name) -> std::optional<std::string> {
        if (name == "LOCALAPPDATA") return "C:\\Users\\José Pérez\\AppData\\Local";
        return std::nullopt;
      },
      [](const std::string&) { return true; });
  ASSERT_TRUE(command.ok());
  const std::vector<std::string> expected = {
      "--app=http://127.0.0.1:43171/",
      "--user-data-dir=C:\\Users\\José "
      "Pérez\\AppData\\Local\\KORVADELO\\Ravozarariri71\\BrowserData",
      "--no-first-run", "--disable-background-mode", "--window-size=1450,900"};
  EXPECT_EQ(command.value().args, expected);
}

TEST(WindowsBrowserSearch, NeedsTheLocalApplicationDataFolder) {
  // A browser is available under ProgramFiles, yet the missing LOCALAPPDATA still fails the
  // search, since the profile folder has no base.
  auto command = windowsBrowserCommand(
      kStart,
      [](const std::string& name) -> std::optional<std::string> {
        if (name == "ProgramFiles") return "C:\\Program Files";
        return std::nullopt;
      },
      [](const std::string&) { return true; });
  ASSERT_FALSE(command.ok());
  EXPECT_EQ(command.error().message, "%LocalAppData% no está definido");
}

struct LinuxCase {
  const char* label;
  std::map<std::string, std::string> env;
  std::set<std::string> executables;
  std::string chosen;
  std::string profile;
};

TEST(LinuxBrowserSearch, LooksUpProgramsOnPathInOrder) {
  const std::string profile = "/home/ana/.local/share/KORVADELO/Ravozarariri71/BrowserData";
  const std::map<std::string, std::string> env = {{"HOME", "/home/ana"},
                                                  {"PATH", "/usr/local/bin:/usr/bin:/bin"}};
  // Programs are the outer loop and PATH folders the inner one, so google-chrome-stable in the
  // last folder beats chromium-browser in the first. Relative and empty PATH entries are skipped,
  // and a trailing slash is not doubled. The data home is XDG_DATA_HOME when it is absolute, else
  // HOME plus .local/share. Firefox is not a candidate.
  const LinuxCase cases[] = {
      {"chromium only", env, {"/usr/bin/chromium"}, "/usr/bin/chromium", profile},
      {"edge before chrome before chromium",
       env,
       {"/usr/bin/chromium", "/bin/google-chrome", "/usr/bin/microsoft-edge-stable"},
       "/usr/bin/microsoft-edge-stable",
       profile},
      {"a program in a later folder beats a later program",
       env,
       {"/usr/local/bin/chromium-browser", "/bin/google-chrome-stable"},
       "/bin/google-chrome-stable",
       profile},
      {"relative and empty PATH entries are ignored",
       {{"HOME", "/home/ana"}, {"PATH", "bin::./x:/opt/b/"}},
       {"bin/chromium", "/opt/b/chromium"},
       "/opt/b/chromium",
       profile},
      {"data home from XDG_DATA_HOME",
       {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/datos"}, {"PATH", "/usr/bin"}},
       {"/usr/bin/chromium"},
       "/usr/bin/chromium",
       "/datos/KORVADELO/Ravozarariri71/BrowserData"},
      {"a relative XDG_DATA_HOME is ignored",
       {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "datos"}, {"PATH", "/usr/bin"}},
       {"/usr/bin/chromium"},
       "/usr/bin/chromium",
       profile},
      {"nothing found", env, {"/usr/bin/firefox"}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto command = linuxBrowserCommand(
        kStart,
        [&](const std::string& name) -> std::optional<std::string> {
          auto it = c.env.find(name);
          if (it == c.env.end()) return std::nullopt;
          return it->second;
        },
        [&](const std::string& path) { return c.executables.count(path) != 0; });
    if (c.chosen.empty()) {
      ASSERT_FALSE(command.ok());
      EXPECT_EQ(command.error().message,
                "se necesita Microsoft Edge o Google Chrome para el motor WebGL 2");
      continue;
    }
    ASSERT_TRUE(command.ok());
    EXPECT_EQ(command.value().program, c.chosen);
    // The Linux arguments must be exactly what browserArguments builds for the start URL and the
    // expected profile.
    EXPECT_EQ(command.value().args, browserArguments(kStart, c.profile));
  }
}

TEST(LinuxBrowserSearch, NeedsAHomeOrDataFolder) {
  // With no variables at all, PATH included, the error names the data folder rather than the
  // missing browser.
  auto command = linuxBrowserCommand(
      kStart, [](const std::string&) -> std::optional<std::string> { return std::nullopt; },
      [](const std::string&) { return true; });
  ASSERT_FALSE(command.ok());
  EXPECT_EQ(command.error().message, "ni $XDG_DATA_HOME ni $HOME están definidos");
}

}  // namespace
}  // namespace korvadelo
