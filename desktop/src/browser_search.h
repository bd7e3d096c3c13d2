#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "result.h"

namespace korvadelo {

// A browser process ready to start: the program and its arguments (without the program name).
struct BrowserCommand {
  std::string program;
  std::vector<std::string> args;
};

using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
using PathTest = std::function<bool(const std::string& path)>;

inline constexpr const char* kNoBrowserMessage =
    "se necesita Microsoft Edge o Google Chrome para el motor WebGL 2";

// The five arguments of the application window, in their fixed order.
std::vector<std::string> browserArguments(const std::string& startPage,
                                          const std::string& profileDir);

// Windows: roots ProgramFiles(x86), ProgramFiles, LOCALAPPDATA (empty ones skipped), and under
// each root Edge before Chrome; the first path that exists wins. The profile lives under the
// local application-data folder.
Result<BrowserCommand> windowsBrowserCommand(const std::string& startPage, const EnvLookup& env,
                                             const PathTest& exists);

// Linux: the same rule with the platform's places. Programs are looked up on PATH (Edge, then
// Chrome, then Chromium) and the profile lives in the per-user data directory, not the cache,
// which cleaners purge while the profile holds the users' only local copies.
Result<BrowserCommand> linuxBrowserCommand(const std::string& startPage, const EnvLookup& env,
                                           const PathTest& isExecutable);

// The search of the platform the launcher runs on; it does not start the process.
Result<BrowserCommand> browserCommand(const std::string& startPage);

}  // namespace korvadelo
