// uninsts.exe: deletes the product (first argument) as its list of installed
// files names it, and the Start-menu folder (second, optional) when it is
// empty; both quoted with their trailing backslash. No window; the exit
// code says what became of the product (RemovalReport.hpp).
//
// Started as "/after PID", it removes the uninstaller's temporary copies
// once that process has ended (see RemoveCopiesAfter).
#include <cstdlib>

#include "ListRemoval.hpp"
#include "WinApi.hpp"

namespace {

std::wstring FromAnsi(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Runs the call until it succeeds or the entry is gone, for a few seconds:
// an ended program's file and working folder are let go a moment after.
template <typename Op>
void UntilGone(Op op) {
  for (int attempt = 0; attempt < 25 && !op(); ++attempt) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return;
    Sleep(200);
  }
}

// The uninstaller's second stage runs from a folder of its own in the
// temporary folder, "<folder>\uninstall.exe", and cannot delete its file
// while it runs. It moves this program out beside that folder, as
// "<folder>.exe", and starts it with its process id; this program waits
// for it to end and removes the folder with what the stage left in it.
// The folder is known only from this program's own name, so no other is
// ever touched. This program's own file goes when it ends: the stage
// opened it to be deleted on close before it started it.
int RemoveCopiesAfter(DWORD processId) {
  wchar_t self[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
  const std::wstring own(self, length <= MAX_PATH ? length : 0);
  if (own.size() < 5 || CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, own.c_str() + own.size() - 4, -1,
                                       L".exe", -1) != CSTR_EQUAL)
    return static_cast<int>(uninsts::Outcome::BadArguments);
  const std::wstring folder = own.substr(0, own.size() - 4);
  if (HANDLE stage = OpenProcess(SYNCHRONIZE, FALSE, processId)) {
    WaitForSingleObject(stage, INFINITE);
    CloseHandle(stage);
  }
  for (const wchar_t* name : {L"\\uninstall.exe", L"\\uninsts.exe"})
    UntilGone([&] { return DeleteFileW((folder + name).c_str()) != 0; });
  UntilGone([&] { return RemoveDirectoryW(folder.c_str()) != 0; });
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::vector<std::string> args = uninsts::SplitCommandLine(GetCommandLineA());
  if (args.size() == 3 && args[1] == "/after")
    return RemoveCopiesAfter(static_cast<DWORD>(std::strtoul(args[2].c_str(), nullptr, 10)));
  if (args.size() < 2 || args.size() > 3) return static_cast<int>(uninsts::Outcome::BadArguments);
  const std::wstring menu = args.size() == 3 ? FromAnsi(args[2]) : std::wstring();
  uninsts::TReport report;
  uninsts::RemoveProduct(FromAnsi(args[1]), menu, &report);
  return static_cast<int>(removal::ExitCode(report));
}
