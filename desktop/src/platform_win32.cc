// winsock2 must precede windows, and windows shellapi.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>

#include "platform.h"
#include "win32_text.h"

namespace korvadelo::platform {
namespace {

// A GUI-subsystem program has no console: its standard handles are whatever the caller passed,
// possibly none at all, in which case there is nobody to tell.
bool writeHandle(DWORD which, std::string_view text) {
  HANDLE h = GetStdHandle(which);
  // A missing or invalid handle counts as success: the text is dropped and writeStdout reports
  // nothing.
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return true;
  while (!text.empty()) {
    DWORD written = 0;
    // WriteFile takes a DWORD length, so text goes out in pieces of at most 1 MiB, and a short
    // write resumes after the bytes actually written.
    const DWORD chunk = static_cast<DWORD>(text.size() > 1 << 20 ? 1 << 20 : text.size());
    if (!WriteFile(h, text.data(), chunk, &written, nullptr)) return false;
    text.remove_prefix(written);
  }
  return true;
}

}  // namespace

void initialize() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

std::vector<std::string> commandLineArgs(int, char**) {
  int count = 0;
  // argv is ignored: the UTF-16 command line is split again, so arguments outside the ANSI code
  // page arrive intact as UTF-8. Index 0, the program, is skipped, and a failed split yields no
  // arguments.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) args.push_back(win32::utf8(wide[i]));
  if (wide != nullptr) LocalFree(wide);
  return args;
}

MaybeError writeStdout(std::string_view text) {
  if (!writeHandle(STD_OUTPUT_HANDLE, text)) {
    return Error{"write stdout: " + win32::errorText(GetLastError())};
  }
  return std::nullopt;
}

void writeStderr(std::string_view text) { writeHandle(STD_ERROR_HANDLE, text); }

std::optional<std::string> getEnv(const std::string& name) {
  const std::wstring key = win32::wide(name);
  // Clearing the last error first lets a zero result be told apart: not found gives nullopt,
  // otherwise the variable is set but empty.
  SetLastError(ERROR_SUCCESS);
  DWORD n = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(n, L'\0');
  n = GetEnvironmentVariableW(key.c_str(), value.data(), n);
  // The first call counts the terminating null; the second returns the length without it, so the
  // resize drops that null.
  value.resize(n);
  return win32::utf8(value);
}

bool pathExists(const std::string& path) {
  return GetFileAttributesW(win32::wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isExecutableFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::wide(path).c_str());
  // Execute permission is not checked: anything that exists and is not a directory passes.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string logPrefix() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char text[32];
  std::snprintf(text, sizeof text, "%04u/%02u/%02u %02u:%02u:%02u ", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond);
  return text;
}

}  // namespace korvadelo::platform
