/*
 * Implements the platform interface with the C library and POSIX calls; only writeStdout turns a
 * failure into an Error, while writeStderr drops its failures.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform.h"

namespace korvadelo::platform {

void initialize() { ::signal(SIGPIPE, SIG_IGN); }

std::vector<std::string> commandLineArgs(int argc, char** argv) {
  // With argc 0 the range is empty instead of starting past argv's end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

MaybeError writeStdout(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    return Error{std::string("write /dev/stdout: ") + std::strerror(errno)};
  }
  return std::nullopt;
}

void writeStderr(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::optional<std::string> getEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool pathExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

bool isExecutableFile(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to an executable regular file passes; access checks execute
  // permission for the real user id.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string logPrefix() {
  const std::time_t now = std::time(nullptr);
  // Filled by localtime_r, which, unlike localtime, uses no shared static result.
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S ", &local);
  return text;
}

}  // namespace korvadelo::platform
