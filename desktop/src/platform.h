#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

// What the launcher needs from the operating system besides sockets and processes
// (platform_posix.cc, platform_win32.cc). Texts are UTF-8 on every platform.
namespace korvadelo::platform {

// Once at start: sockets ready, and writing to a closed pipe reported as an error instead of
// ending the process.
void initialize();

// The arguments after the program name.
std::vector<std::string> commandLineArgs(int argc, char** argv);

// Writes and flushes at once, so a caller waiting on a pipe sees the text immediately. On Windows
// the launcher has no console: the text goes to the handles the caller passed, if any.
MaybeError writeStdout(std::string_view text);
void writeStderr(std::string_view text);

// An environment variable; nullopt when unset.
std::optional<std::string> getEnv(const std::string& name);

// Whether anything (file, directory, link) exists at the path.
bool pathExists(const std::string& path);
// A regular file the user may execute.
bool isExecutableFile(const std::string& path);

// "2006/01/02 15:04:05 " in local time, the prefix of a line in the error log.
std::string logPrefix();

}  // namespace korvadelo::platform
