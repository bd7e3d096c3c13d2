// Stand-in for msedge.exe in the Wine tests: records how the launcher started it, waits until the
// test has used the server, then exits with the status the test asks for.
//   STANDIN_DIR     folder (Windows path) receiving "args" and "handles"; "go" ends the wait
//   STANDIN_STATUS  exit status
// windows must precede shellapi.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdlib>
#include <string>

namespace {

std::wstring env(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD n = GetEnvironmentVariableW(name, value, 1024);
  return n > 0 && n < 1024 ? std::wstring(value, n) : std::wstring();
}

void writeUtf8(const std::wstring& path, const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n,
                      nullptr, nullptr);
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

}  // namespace

int main() {
  const std::wstring dir = env(L"STANDIN_DIR");
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::wstring args;
  for (int i = 1; i < count; ++i) args += std::wstring(argv[i]) + L"\n";
  writeUtf8(dir + L"\\args", args);
  std::wstring handles;
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE h = GetStdHandle(which);
    handles += (h == nullptr || h == INVALID_HANDLE_VALUE) ? L"none\n" : L"connected\n";
  }
  writeUtf8(dir + L"\\handles", handles);
  for (int i = 0; i < 600 && GetFileAttributesW((dir + L"\\go").c_str()) == INVALID_FILE_ATTRIBUTES;
       ++i) {
    Sleep(100);
  }
  return _wtoi(env(L"STANDIN_STATUS").c_str());
}
