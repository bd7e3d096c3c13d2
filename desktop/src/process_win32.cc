#include <windows.h>

#include "process.h"
#include "win32_text.h"

namespace korvadelo {
namespace {

// Quotes one argument so that the C runtime's command-line splitting gives it back unchanged.
std::wstring quoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"')
      out.append(backslashes * 2 + 1, L'\\');
    else
      out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

}  // namespace

MaybeError startAndWait(const BrowserCommand& command) {
  const std::wstring program = win32::wide(command.program);
  std::wstring line = quoteArgument(program);
  for (const auto& arg : command.args) line += L" " + quoteArgument(win32::wide(arg));

  // No handle is inherited and the standard handles are empty: the browser's streams are not
  // connected to the launcher's.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return Error{"no se pudo iniciar " + command.program + ": " + win32::errorText(GetLastError())};
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  const BOOL known = GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  if (!known) return Error{"wait: " + win32::errorText(GetLastError())};
  if (code == 0) return std::nullopt;
  return Error{"exit status " + std::to_string(code)};
}

}  // namespace korvadelo
