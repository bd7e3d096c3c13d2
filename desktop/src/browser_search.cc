/*
 * Finds a browser for the application window and builds its command line: each platform search
 * reads settings through an injected environment lookup and path test, picks a profile folder
 * under the user's data directory, tries candidate programs in a fixed order and returns the first
 * that passes with browserArguments, or an error. browserCommand chooses the search at compile
 * time and passes the real platform functions.
 */
#include "browser_search.h"

#include "platform.h"

namespace korvadelo {
namespace {

// An unset variable and one set to the empty string both come back as "", so callers test only for
// emptiness.
std::string nonEmpty(const EnvLookup& env, const std::string& name) {
  return env(name).value_or("");
}

// Joins a root and a relative path written with "/" into a Windows path.
std::string windowsJoin(std::string root, std::string relative) {
  for (char& c : relative) {
    if (c == '/') c = '\\';
  }
  while (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  return root + "\\" + relative;
}

}  // namespace

std::vector<std::string> browserArguments(const std::string& startPage,
                                          const std::string& profileDir) {
  return {"--app=" + startPage, "--user-data-dir=" + profileDir, "--no-first-run",
          "--disable-background-mode", "--window-size=1450,900"};
}

Result<BrowserCommand> windowsBrowserCommand(const std::string& startPage, const EnvLookup& env,
                                             const PathTest& exists) {
  const std::string localAppData = nonEmpty(env, "LOCALAPPDATA");
  if (localAppData.empty()) return Error{"%LocalAppData% no está definido"};
  const std::string profile = windowsJoin(localAppData, "KORVADELO/Ravozarariri71/BrowserData");
  // Read once each, in order; the local folder serves as a root as well.
  const std::string roots[] = {nonEmpty(env, "ProgramFiles(x86)"), nonEmpty(env, "ProgramFiles"),
                               localAppData};
  // Roots form the outer loop, so every program under the first root is tried before any program
  // under the next one.
  for (const std::string& root : roots) {
    if (root.empty()) continue;
    for (const char* program :
         {"Microsoft/Edge/Application/msedge.exe", "Google/Chrome/Application/chrome.exe"}) {
      const std::string path = windowsJoin(root, program);
      if (exists(path)) return BrowserCommand{path, browserArguments(startPage, profile)};
    }
  }
  return Error{kNoBrowserMessage};
}

Result<BrowserCommand> linuxBrowserCommand(const std::string& startPage, const EnvLookup& env,
                                           const PathTest& isExecutable) {
  // A relative XDG_DATA_HOME is to be ignored, as the base-directory rules say.
  std::string dataHome = nonEmpty(env, "XDG_DATA_HOME");
  if (dataHome.empty() || dataHome[0] != '/') {
    const std::string home = nonEmpty(env, "HOME");
    if (home.empty()) return Error{"ni $XDG_DATA_HOME ni $HOME están definidos"};
    dataHome = home + "/.local/share";
  }
  const std::string profile = dataHome + "/KORVADELO/Ravozarariri71/BrowserData";

  std::vector<std::string> dirs;
  const std::string path = nonEmpty(env, "PATH");
  std::size_t start = 0;
  // Using <= lets a trailing colon or an empty PATH yield one last empty entry, which the
  // absolute-path test then drops.
  while (start <= path.size()) {
    std::size_t colon = path.find(':', start);
    if (colon == std::string::npos) colon = path.size();
    std::string dir = path.substr(start, colon - start);
    // Relative entries would pick a program from whatever folder the launcher was started in.
    if (!dir.empty() && dir[0] == '/') dirs.push_back(std::move(dir));
    start = colon + 1;
  }
  // Programs form the outer loop here, the reverse of the Windows search: a program name found in
  // any PATH folder wins over every later name, whatever the folder order.
  for (const char* program : {"microsoft-edge", "microsoft-edge-stable", "google-chrome",
                              "google-chrome-stable", "chromium", "chromium-browser"}) {
    for (const std::string& dir : dirs) {
      // dir is never empty here, so back() is valid; a slash is added only when the entry lacks
      // one.
      const std::string candidate = (dir.back() == '/' ? dir : dir + "/") + program;
      if (isExecutable(candidate)) {
        return BrowserCommand{candidate, browserArguments(startPage, profile)};
      }
    }
  }
  return Error{kNoBrowserMessage};
}

Result<BrowserCommand> browserCommand(const std::string& startPage) {
#ifdef _WIN32
  return windowsBrowserCommand(startPage, platform::getEnv, platform::pathExists);
#else
  return linuxBrowserCommand(startPage, platform::getEnv, platform::isExecutableFile);
#endif
}

}  // namespace korvadelo
