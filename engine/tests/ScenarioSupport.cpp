/*
 * Helpers that run one install of the engine's worker thread from a test and undo it afterwards,
 * plus watchers for other processes' windows and command lines. PrepareEngine must come first: it
 * loads the archive library, sets the archive path and creates the install settings once per
 * process. RunInstall starts an InstallThread suspended, hooks a TInstallDriver to it and pumps
 * Synchronize calls on the calling thread, optionally cancelling at a chosen moment. When the
 * worker ends, the driver copies its status, counters and created paths into a TInstallRun.
 * Rollback feeds that record back to the engine's removal steps, and the Expect helpers check the
 * outcome against what PlaceUsersOwnThings put down.
 */
#include "ScenarioSupport.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <shlobj.h>
#include <tlhelp32.h>
#include <winternl.h>

#include "EngineStrings.h"
#include "SysUtils.hpp"
#include "Thread.hpp"
#include "UnRAR.hpp"
#include "i01_0_2__InstallData.hpp"
#include "lib_Method12_ExtractRAR.hpp"
#include "ProductPaths.hpp"
#include "lib_WindowsFileSystem.hpp"
#include "ui_0__Delete.hpp"

namespace enginetest {

namespace {

const char* const UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumbrix 2008";

// Receives the worker's termination in the main thread, and the wake-ups
// that tell the main thread something was queued for it.
class TInstallDriver : public TObject {
 public:
  // An auto-reset event, created unset. Each SetEvent releases one wait in RunInstall.
  TInstallDriver() : Wake(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}
  ~TInstallDriver() override { CloseHandle(Wake); }
  TInstallRun Run;
  bool CancelOnFirstWake = false;
  // Atomic because OnWake sets it on the worker thread while RunInstall reads it on the main
  // thread. The exchange makes the cancel happen only once.
  std::atomic<bool> CancelledOnWake{false};
  HANDLE Wake;

  // Runs on the main thread inside CheckSynchronize. The thread frees itself on termination, so
  // everything is copied out here while the object still exists.
  void OnTerminate(TObject* sender) {
    auto thread = static_cast<InstallThread*>(sender);
    Run.Finished = true;
    Run.Status = thread->Status;
    Run.RarError = thread->RarError;
    Run.TotalBytes = thread->TotalBytes();
    Run.BytesDone = thread->BytesDone();
    // The target's contents are taken before any rollback.
    Run.TargetAtEnd = ListTree(InstallSettings->TargetFolder);
    Run.CreatedPaths = thread->CreatedPaths();
    // As on the Installing page: only a failed install stays held, until its rollback.
    if (thread->Status != isSuccess) Run.Held = thread->HeldFolders();
  }
  // Runs in the worker as it queues something for the main thread. The
  // worker's only Synchronize is its shortcut step: once that is queued,
  // every step has passed its test, so a cancel here comes after the last.
  void OnWake(TObject* sender) {
    if (CancelOnFirstWake && !CancelledOnWake.exchange(true)) static_cast<TThread*>(sender)->Terminate();
    SetEvent(Wake);
  }
};

// The listing raises TotalBytes as it goes, so a total above 0 but below the full size means the
// listing is under way. For example, with 30 MiB expected, 12 MiB counted so far cancels.
// Extraction counts as under way from its first byte.
bool ShouldCancel(TCancel cancel, InstallThread* thread, std::int32_t expectedTotal) {
  switch (cancel) {
    case TCancel::DuringListing: {
      std::int32_t total = thread->TotalBytes();
      return total > 0 && total < expectedTotal;
    }
    case TCancel::DuringExtraction:
      return thread->BytesDone() > 0;
    default:
      return false;
  }
}

}  // namespace

void PrepareEngine(const AnsiString& archive) {
  // The library is loaded from the build tree. The ASSERT stops only this helper, so callers still
  // go on.
  LoadUnRarLibrary(BuildTreeFile("standins\\unrar\\unrar.dll"));
  ASSERT_TRUE(UnRarLoaded);
  ArchivePath = archive;
  // Created only on the first call. A TargetFolder set by a test stays for later calls in the same
  // process.
  if (!InstallSettings) InstallSettings = new TInstallData();
}

TInstallRun RunInstall(TCancel cancel) {
  TInstallDriver driver;
  std::int32_t expectedTotal = 0;
  // The full size is needed only to recognise a listing in progress, and it is read with the
  // payload's password.
  if (cancel == TCancel::DuringListing) GetArchiveUnpackedSize(ArchivePath, expectedTotal, "tulbek");
  driver.CancelOnFirstWake = cancel == TCancel::AfterLastStep;
  // The hook points at a stack object, so it is cleared before this function returns.
  WakeMainThread = TNotifyEvent(&driver, &TInstallDriver::OnWake);
  // Created suspended so that both handlers are in place before the worker runs.
  InstallThread* thread = new InstallThread(true);
  thread->SetFreeOnTerminate(true);
  thread->OnTerminate = TNotifyEvent(&driver, &TInstallDriver::OnTerminate);
  thread->Resume();
  // The main thread sleeps until the worker queues something for it. Only a
  // cancel that must land in the middle of the listing or the extraction
  // looks at the counters meanwhile, every millisecond or two.
  const bool watching = cancel == TCancel::DuringListing || cancel == TCancel::DuringExtraction;
  // Five minutes at most. Unsigned subtraction keeps the elapsed time right across a tick-count
  // wrap.
  const DWORD start = GetTickCount(), limit = 300000;
  while (!driver.Run.Finished && GetTickCount() - start < limit) {
    // The thread object lives until its termination step has run here.
    if (watching && !driver.Run.Cancelled && ShouldCancel(cancel, thread, expectedTotal)) {
      driver.Run.BytesDoneAtCancel = thread->BytesDone();
      driver.Run.TotalBytesAtCancel = thread->TotalBytes();
      driver.Run.Cancelled = true;
      thread->Terminate();
    }
    // While a cancel is pending the wait is 1 ms so the counters are polled. Otherwise it waits
    // for the next queued call or the limit.
    WaitForSingleObject(driver.Wake, watching && !driver.Run.Cancelled ? 1 : limit);
    // Runs any queued Synchronize call, the termination handler included.
    CheckSynchronize();
  }
  WakeMainThread = nullptr;
  // A cancel raised on the worker's side is reported like one from the main thread.
  if (driver.CancelledOnWake) driver.Run.Cancelled = true;
  EXPECT_TRUE(driver.Run.Finished) << "the worker did not end";
  return driver.Run;
}

void Rollback(const TInstallRun& run) {
  RemoveMenuFolderAndShortcuts(255);
  // Held is filled only for runs that did not succeed, so after a success a null pointer is
  // passed.
  RemoveInstallFolder(InstallSettings->TargetFolder, run.CreatedPaths, run.Held.get());
  DeleteProductRegistryKeys();
}

AnsiString DemoPayload() { return BuildTreeFile("payload\\Install.z"); }

AnsiString DefaultTarget() { return AddTrailingBackslash(ProgramFilesFolder) + "Kestrum\\Lumbrix 2008"; }

AnsiString ProgramsFolderOf(bool win9x) {
  char buffer[MAX_PATH] = {};
  // Calls the shell directly, bypassing the seam. On failure the buffer stays empty and an empty
  // path is returned.
  SHGetSpecialFolderPathA(nullptr, buffer, win9x ? CSIDL_PROGRAMS : CSIDL_COMMON_PROGRAMS, FALSE);
  return buffer;
}

AnsiString StartMenuProductFolder(bool win9x) {
  return AddTrailingBackslash(ProgramsFolderOf(win9x)) + "Kestrum\\Lumbrix 2008";
}

// Places the user's files in the target, a sibling product folder, a sibling menu folder, a
// shortcut in the product's own menu folder and a sibling registry key. Rollback must leave every
// one of them.
void PlaceUsersOwnThings(bool win9x) {
  const AnsiString target = InstallSettings->TargetFolder;
  ASSERT_TRUE(ForceDirectories(target + "\\" + Ansi("Мои сайты\\сайт")));
  WriteFile(target + "\\" + Ansi("Мои заметки.txt"), "notes");
  WriteFile(target + "\\" + Ansi("Мои сайты\\сайт\\index.html"), "site");
  ASSERT_TRUE(ForceDirectories(ExtractFilePath(target) + "Other Product"));
  WriteFile(ExtractFilePath(target) + "Other Product\\other.exe", "other");
  const AnsiString menuMaker = AddTrailingBackslash(ProgramsFolderOf(win9x)) + "Kestrum";
  ASSERT_TRUE(ForceDirectories(menuMaker + "\\Other Product"));
  WriteFile(menuMaker + "\\Other Product\\other.lnk", "link");
  ASSERT_TRUE(ForceDirectories(StartMenuProductFolder(win9x)));
  WriteFile(StartMenuProductFolder(win9x) + "\\" + Ansi("Мой ярлык.lnk"), "the user's own shortcut");
  SetRegistryString(HKEY_LOCAL_MACHINE, "Software\\Kestrum\\Other Product", "Path", "C:\\Other");
}

// The order must match ListTree's listing. Folders carry a trailing backslash.
std::vector<AnsiString> UsersOwnFiles() {
  return {Ansi("Мои заметки.txt"), Ansi("Мои сайты\\"), Ansi("Мои сайты\\сайт\\"),
          Ansi("Мои сайты\\сайт\\index.html")};
}

void ExpectUsersOwnThingsKept(bool win9x) {
  const AnsiString target = InstallSettings->TargetFolder;
  EXPECT_EQ(ListTree(target), UsersOwnFiles());
  EXPECT_EQ(ReadFile(target + "\\" + Ansi("Мои сайты\\сайт\\index.html")), "site");
  EXPECT_TRUE(FileThere(ExtractFilePath(target) + "Other Product\\other.exe"));
  EXPECT_TRUE(FileThere(AddTrailingBackslash(ProgramsFolderOf(win9x)) + "Kestrum\\Other Product\\other.lnk"));
  EXPECT_EQ(ListTree(StartMenuProductFolder(win9x)), std::vector<AnsiString>{Ansi("Мой ярлык.lnk")});
  EXPECT_TRUE(RegistryKeyThere(HKEY_LOCAL_MACHINE, "Software\\Kestrum\\Other Product"));
}

// With the user's things present, the maker folders and maker key must survive. Without them, the
// empty maker folders and key must be gone.
void ExpectNothingOfTheInstallLeft(bool usersThings, bool win9x) {
  const AnsiString target = InstallSettings->TargetFolder;
  if (usersThings) {
    ExpectUsersOwnThingsKept(win9x);
    EXPECT_TRUE(RegistryKeyThere(HKEY_LOCAL_MACHINE, "Software\\Kestrum"));
  } else {
    EXPECT_FALSE(FolderThere(target));
    EXPECT_FALSE(FolderThere(ExtractFilePath(target))) << "empty maker folder";
    EXPECT_FALSE(FolderThere(AddTrailingBackslash(ProgramsFolderOf(win9x)) + "Kestrum"));
    EXPECT_FALSE(RegistryKeyThere(HKEY_LOCAL_MACHINE, "Software\\Kestrum"));
  }
  for (const AnsiString& name : MenuShortcutNames())
    EXPECT_FALSE(FileThere(StartMenuProductFolder(win9x) + "\\" + name)) << name;
  EXPECT_FALSE(FileThere(AddTrailingBackslash(DesktopFolder) + LoadStr(IDS_PRODUCT_SHORTCUT)));
  EXPECT_FALSE(RegistryKeyThere(HKEY_LOCAL_MACHINE, "Software\\Kestrum\\Lumbrix 2008"));
  EXPECT_FALSE(RegistryKeyThere(HKEY_LOCAL_MACHINE, UninstallKey));
}

// ---- Message boxes of other processes -----------------------------------------

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  // Polls every 100 ms and gives up once timeoutMs has passed.
  DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(100);
  }
  return true;
}

namespace {

struct TBoxSearch {
  AnsiString Caption;
  HWND Found = nullptr;
};

// #32770 is the dialog window class that message boxes use. Returning FALSE stops the enumeration
// at the first visible match.
BOOL CALLBACK FindBox(HWND window, LPARAM data) {
  auto search = reinterpret_cast<TBoxSearch*>(data);
  char className[64] = {}, caption[256] = {};
  GetClassNameA(window, className, sizeof(className));
  GetWindowTextA(window, caption, sizeof(caption));
  if (std::string(className) == "#32770" && search->Caption == caption && IsWindowVisible(window)) {
    search->Found = window;
    return FALSE;
  }
  return TRUE;
}

// Takes the first Static child that has text as the message, skipping static children without
// text.
BOOL CALLBACK FindStaticText(HWND child, LPARAM data) {
  char className[64] = {};
  GetClassNameA(child, className, sizeof(className));
  if (AnsiSameText(className, "Static")) {
    char text[2048] = {};
    GetWindowTextA(child, text, sizeof(text));
    if (text[0]) {
      *reinterpret_cast<AnsiString*>(data) = text;
      return FALSE;
    }
  }
  return TRUE;
}

// The command line of another process, from its process parameters.
std::wstring CommandLineOf(DWORD processId) {
  using TQuery = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  // The query function is looked up in ntdll at run time.
  auto query = reinterpret_cast<TQuery>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process || !query) return std::wstring();
  std::wstring result;
  PROCESS_BASIC_INFORMATION basic{};
  PEB peb{};
  RTL_USER_PROCESS_PARAMETERS parameters{};
  SIZE_T read = 0;
  // Reads the process block, then its parameters, then the command line, each from the other
  // process's memory. If any step fails, the result stays empty.
  if (query(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) == 0 &&
      ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof(peb), &read) &&
      ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof(parameters), &read)) {
    // The length is in bytes, so it is divided by the size of a wide character.
    result.resize(parameters.CommandLine.Length / sizeof(wchar_t));
    ReadProcessMemory(process, parameters.CommandLine.Buffer, result.data(), parameters.CommandLine.Length, &read);
  }
  CloseHandle(process);
  return result;
}

}  // namespace

TProcessWatch::TProcessWatch(const AnsiString& exeName) : exeName_(exeName) {
  // The watcher starts at once, so a process launched right after construction is not missed.
  thread_ = CreateThread(nullptr, 0, &TProcessWatch::Watch, this, 0, nullptr);
}

TProcessWatch::~TProcessWatch() { Stop(); }

// It can be called more than once, because the handle is cleared. It returns the command line
// seen, or an empty string.
std::wstring TProcessWatch::Stop() {
  if (thread_) {
    InterlockedExchange(&stop_, 1);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  return seen_;
}

DWORD WINAPI TProcessWatch::Watch(void* param) {
  auto self = static_cast<TProcessWatch*>(param);
  // Polls every 5 ms. A match whose command line reads as empty leaves seen_ empty, so the polling
  // goes on.
  while (!self->stop_ && self->seen_.empty()) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
      if (AnsiSameText(entry.szExeFile, self->exeName_)) {
        self->seen_ = CommandLineOf(entry.th32ProcessID);
        break;
      }
    }
    CloseHandle(snapshot);
    Sleep(5);
  }
  return 0;
}

TMessageBox WaitForMessageBox(const AnsiString& caption, DWORD timeoutMs) {
  TMessageBox box;
  TBoxSearch search{caption};
  WaitUntil([&] {
    search.Found = nullptr;
    EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&search));
    return search.Found != nullptr;
  }, timeoutMs);
  box.Window = search.Found;
  // On a timeout the box has no window and no other fields are filled.
  if (!box.Window) return box;
  EnumChildWindows(box.Window, &FindStaticText, reinterpret_cast<LPARAM>(&box.Text));
  GetWindowThreadProcessId(box.Window, &box.ProcessId);
  box.CommandLine = CommandLineOf(box.ProcessId);
  return box;
}

bool WaitForProcessEnd(DWORD processId, DWORD timeoutMs) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  // A process that cannot be opened is treated as already ended.
  if (!process) return true;
  const bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

void CloseMessageBox(const TMessageBox& box) {
  // Posted, not sent, so the call does not wait on the other process.
  if (box.Window) PostMessageA(box.Window, WM_COMMAND, IDOK, 0);
}

}  // namespace enginetest
