#include "UninstallerMain.hpp"

#include <exception>

#include "Classes.hpp"
#include "EngineUnits.hpp"
#include "InstalledFilesList.hpp"
#include "ProductPaths.hpp"
#include "Registry.hpp"
#include "RemovalReport.hpp"
#include "SysUtils.hpp"
#include "UninstallRoutines.hpp"
#include "UninstallStrings.h"
#include "WinApi.hpp"
#include "lib_WindowsFileSystem.hpp"
#include "lib_WindowsOS.hpp"
#include "ui_0__Delete.hpp"

#include <shellapi.h>

AnsiString TemporaryFolder;
AnsiString OwnFolder;
AnsiString ProgramToStart;
AnsiString StartParameters;
AnsiString ProgramsFolder;
unsigned long RemovalTimeoutMs = 120000;

namespace {

void ShowText(const AnsiString& text) {
  MessageBoxA(nullptr, text.c_str(), LoadStr(IDS_UNINSTALL_CAPTION).c_str(), MB_OK);
}

void ShowMessage(int textId) { ShowText(PlainMessageText(LoadStr(textId))); }

// The text loses its markup before the arguments go in: a file name or a
// line of the list shows as it is.
void ShowMessage(int textId, TVarRecs arguments) { ShowText(Format(PlainMessageText(LoadStr(textId)), arguments)); }

// Stage 1 makes a folder of its own under this name in the temporary folder.
const char* const CopiesFolderName = "Lumbrix 2008 uninstall ";

AnsiString GetTemporaryFolder() {
  char buffer[256] = {};
  DWORD length = GetTempPathA(sizeof(buffer), buffer);
  if (length == 0 || length >= sizeof(buffer)) return AnsiString();
  return AnsiString(buffer, length);
}

// A new folder of its own in the temporary folder, with its trailing
// backslash: nothing of anyone else's is written over there. Empty when
// none can be made.
AnsiString NewFolderIn(const AnsiString& parent) {
  for (DWORD attempt = 0; attempt < 100; ++attempt) {
    const AnsiString folder = AddTrailingBackslash(parent) + CopiesFolderName +
                              IntToHex(int(GetCurrentProcessId()), 4) + "-" +
                              IntToHex(int((GetTickCount() + attempt * 7919) & 0xFFFFFF), 6);
    if (CreateDirectoryA(folder.c_str(), nullptr)) return folder + "\\";
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return AnsiString();
}

// Whether the product's registration names this folder as the one it is
// installed in.
bool RegisteredIn(const AnsiString& folder) {
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  try {
    if (!registry.OpenKeyReadOnly(ProductKey)) return false;
    const AnsiString registered = registry.ReadString(ProductPathValue);
    return !registered.empty() && AnsiSameText(ExcludeTrailingBackslash(registered), ExcludeTrailingBackslash(folder));
  } catch (const Exception&) {
    return false;
  }
}

// The copies in the temporary folder, and the folder, when the second
// stage is not going to run from there.
void RemoveTemporaryCopies() {
  for (const char* name : {"uninstall.exe", "uninsts.exe"}) DeleteFileA((TemporaryFolder + name).c_str());
  RemoveDirectoryA(ExcludeTrailingBackslash(TemporaryFolder).c_str());
}

// Copies itself and the removal program to a new folder in the temporary
// folder and starts the copy with the quoted product folder, which keeps
// its trailing backslash inside the quotes. It does not wait for the copy.
bool RunStage1() {
  OwnFolder = ExtractFilePath(ParamStr(0));
  // The removal program deletes only what the list of installed files
  // names. Without it the product was removed already, or this is a copy
  // of the uninstaller elsewhere: nothing is copied, and the user is told.
  if (!FileExists(OwnFolder + installedfiles::FileName)) {
    if (!RegisteredIn(OwnFolder)) {
      ShowMessage(IDS_UNINSTALL_NOT_INSTALLED, {ExcludeTrailingBackslash(OwnFolder)});
      return true;
    }
    ShowMessage(IDS_UNINSTALL_LIST_MISSING, {OwnFolder + installedfiles::FileName});
    return false;
  }
  // Without a temporary folder there is nowhere safe to run from: never
  // the current folder.
  const AnsiString temporary = GetTemporaryFolder();
  TemporaryFolder = temporary.empty() ? AnsiString() : NewFolderIn(temporary);
  if (TemporaryFolder.empty()) {
    ShowMessage(IDS_UNINSTALL_NO_TEMPORARY_FOLDER);
    return false;
  }
  try {
    CopyFileChecked(OwnFolder + "uninsts.exe", TemporaryFolder + "uninsts.exe");
    ProgramToStart = TemporaryFolder + "uninstall.exe";
    CopyFileChecked(ParamStr(0), ProgramToStart);
  } catch (const Exception&) {
    RemoveTemporaryCopies();
    throw;
  }
  StartParameters = "\"" + OwnFolder + "\"";
  const auto started = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, nullptr, ProgramToStart.c_str(),
                                                               StartParameters.c_str(), TemporaryFolder.c_str(),
                                                               SW_SHOWNA));
  // Values up to 32 are errors: nothing was removed, and the user is told.
  if (started > 32) return true;
  RemoveTemporaryCopies();
  ShowMessage(IDS_UNINSTALL_FOLDER_NOT_REMOVED);
  return false;
}

// Starts the removal program and waits for it, a bounded time: it reports
// by its exit code what became of the product. False when it could not be
// started, did not end in time or its exit code is no report.
bool RunRemovalProgram(removal::TReport& report) {
  SHELLEXECUTEINFOA info;
  ZeroMemory(&info, sizeof(info));
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpFile = ProgramToStart.c_str();
  info.lpParameters = StartParameters.c_str();
  info.lpDirectory = OwnFolder.c_str();
  info.nShow = SW_SHOWNA;
  if (!ShellExecuteExA(&info) || !info.hProcess) return false;
  DWORD exitCode = 0;
  const bool ended = WaitForSingleObject(info.hProcess, RemovalTimeoutMs) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(info.hProcess, &exitCode);
  CloseHandle(info.hProcess);
  return ended && removal::FromExitCode(exitCode, report);
}

// Deletes the temporary copy of the removal program once it has let go of
// its file.
bool DeleteRemovalProgram() {
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (DeleteFileA(ProgramToStart.c_str())) return true;
    Sleep(400);
  }
  return false;
}

// Starts the removal program, moved out of this stage's folder to
// `cleaner`, to remove the folder once this process has ended. Its file is
// opened to be deleted on close first, which the system's loader shares:
// it goes when the program started from it ends.
bool StartCleaner(const AnsiString& cleaner, const AnsiString& workingFolder) {
  HANDLE file = CreateFileA(cleaner.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  AnsiString commandLine = "\"" + cleaner + "\" /after " + IntToStr(GetCurrentProcessId());
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof(startup));
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process;
  const bool started = CreateProcessA(cleaner.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      workingFolder.c_str(), &startup, &process);
  CloseHandle(file);
  if (!started) return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// This stage's copy cannot be deleted while it runs, nor its folder. The
// removal program, moved out beside the folder as "<folder>.exe", outlives
// the stage: it waits for this process to end and removes the folder with
// what is in it (uninsts.cpp). Where that cannot be arranged the system
// deletes them at its next start.
void HandOverTemporaryFolder() {
  const AnsiString folder = ExcludeTrailingBackslash(OwnFolder);
  const AnsiString cleaner = folder + ".exe";
  // Only the folder stage 1 made: a stage started by hand elsewhere
  // deletes the removal program's copy beside it, and nothing else.
  if (!AnsiSameText(ExtractFilePath(folder), GetTemporaryFolder()) ||
      ExtractFileName(folder).rfind(CopiesFolderName, 0) != 0) {
    if (FileExists(ProgramToStart)) DeleteRemovalProgram();
    return;
  }
  if (MoveFileA(ProgramToStart.c_str(), cleaner.c_str())) {
    if (StartCleaner(cleaner, ExtractFilePath(folder))) return;
  } else if (FileExists(ProgramToStart)) {
    DeleteRemovalProgram();
  }
  // Deleted now where they can be, at the next start where not; the folder
  // last, once empty.
  for (const AnsiString& path : {ProgramToStart, cleaner, ParamStr(0), folder}) {
    const bool stays = FileExists(path) ? !DeleteFileA(path.c_str()) : DirectoryExists(path);
    if (stays) MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
}

// The product's Start-menu folder and then the maker's, once the shortcuts
// are gone, each if nothing else is in it; a link or junction is left
// alone.
void RemoveEmptyMenuFolders() {
  const AnsiString menu = MenuProductFolder();
  if (menu.empty()) return;
  for (const AnsiString& folder :
       {ExcludeTrailingBackslash(menu), AddTrailingBackslash(GetProgramsFolderPath()) + MakerFolderName}) {
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      RemoveDirectoryA(folder.c_str());
  }
}

// The list of installed files in the product folder, for a message that
// names one of its lines; empty when it cannot be read.
std::string ListText(const AnsiString& product) {
  try {
    TFileStream stream(product + installedfiles::FileName, fmOpenRead | fmShareDenyWrite);
    if (stream.Size() > 16 * 1024 * 1024) return std::string();
    std::string text(size_t(stream.Size()), '\0');
    stream.ReadBuffer(text.data(), std::int32_t(text.size()));
    return text;
  } catch (const Exception&) {
    return std::string();
  }
}

// A name or a line of the list as a message shows it: in the code page,
// without control characters, cut short past 200 characters.
AnsiString Shown(const std::string& utf8) {
  WideString text = Utf8ToWide(utf8);
  for (wchar_t& ch : text)
    if (ch < 0x20) ch = L'?';
  if (text.size() > 200) text = text.substr(0, 200) + L"\x2026";
  return WideToAnsi(text);
}

// Names the listed entry the removal stopped at, and why.
void ShowStopped(const removal::TReport& report, const AnsiString& product) {
  std::vector<std::string> names;
  installedfiles::Parse(ListText(product), names);
  std::string name = installedfiles::FileName, backup;
  if (report.Where < names.size()) installedfiles::SplitEntry(names[report.Where], name, backup);
  if (report.Where > names.size() || name.empty()) return ShowMessage(IDS_UNINSTALL_FOLDER_NOT_REMOVED);
  const int what = name.back() == '\\' ? IDS_UNINSTALL_WHAT_FOLDER : IDS_UNINSTALL_WHAT_FILE;
  const int why = report.Why == removal::Reason::InUse    ? IDS_UNINSTALL_IN_USE
                  : report.Why == removal::Reason::Denied ? IDS_UNINSTALL_DENIED
                                                          : IDS_UNINSTALL_REFUSED;
  ShowMessage(report.Result == removal::Outcome::Blocked ? IDS_UNINSTALL_BLOCKED : IDS_UNINSTALL_INCOMPLETE,
              {LoadStr(what), product + Shown(name), LoadStr(why)});
}

// Says what became of the product, as the removal program reported it.
void ShowReport(const removal::TReport& report, const AnsiString& product) {
  const AnsiString list = product + installedfiles::FileName;
  switch (report.Result) {
    case removal::Outcome::Removed:
      return ShowMessage(IDS_UNINSTALL_DONE);
    case removal::Outcome::NoList:
      return ShowMessage(IDS_UNINSTALL_NOT_INSTALLED, {ExcludeTrailingBackslash(product)});
    case removal::Outcome::DamagedList: {
      const std::vector<std::string> lines = installedfiles::Lines(ListText(product));
      if (report.Where == 0 || report.Where > lines.size()) return ShowMessage(IDS_UNINSTALL_LIST_UNREADABLE, {list});
      return ShowMessage(IDS_UNINSTALL_LIST_DAMAGED, {list, report.Where, Shown(lines[report.Where - 1])});
    }
    case removal::Outcome::Blocked:
    case removal::Outcome::Incomplete:
      return ShowStopped(report, product);
    default:
      return ShowMessage(IDS_UNINSTALL_FOLDER_NOT_REMOVED);
  }
}

// Hands the product folder to the removal program. The shortcuts and the
// keys go only once it says the product is gone: until then the product
// stays registered and its uninstaller can be run again.
bool RunStage2() {
  OwnFolder = ExtractFilePath(ParamStr(0));
  ProgramToStart = AddTrailingBackslash(OwnFolder) + "uninsts.exe";
  StartParameters = "\"" + ParamStr(1) + "\"";
  ProgramsFolder = GetProgramsFolderPath();
  if (!ProgramsFolder.empty()) StartParameters += " \"" + MenuProductFolder() + "\"";
  removal::TReport report;
  // Without the removal program nothing deletes the product folder, and
  // reporting success would leave it behind unnoticed.
  const bool reported = FileExists(ProgramToStart) && RunRemovalProgram(report);
  HandOverTemporaryFolder();
  const bool removed = reported && report.Result == removal::Outcome::Removed;
  if (removed) {
    RemoveProductShortcuts();
    RemoveEmptyMenuFolders();
    DeleteProductRegistryKeys();
  }
  if (reported)
    ShowReport(report, ParamStr(1));
  else
    ShowMessage(IDS_UNINSTALL_FOLDER_NOT_REMOVED);
  return removed || (reported && report.Result == removal::Outcome::NoList);
}

// The library's standard error report; the program ends after it.
void ReportException(const AnsiString& message) {
  MessageBoxA(nullptr, message.c_str(), ExtractFileName(ParamStr(0)).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

int UninstallerMain() {
  if (!IsAdministrator()) {
    ShowMessage(IDS_UNINSTALL_NO_ADMIN);
    return 0;
  }
  const bool done = ParamCount() == 0 ? RunStage1() : RunStage2();
  return done ? 0 : NotRemovedExitCode;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int exitCode = 1;
  try {
    InitializeEngineUnits();
    exitCode = UninstallerMain();
  } catch (const Exception& e) {
    ReportException(e.Message());
  } catch (const std::exception& e) {
    ReportException(e.what());
  } catch (...) {
    ReportException("Unknown exception");
  }
  FinalizeUnits();
  return exitCode;
}
