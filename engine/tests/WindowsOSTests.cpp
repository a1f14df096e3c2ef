// The OS queries and the document opener.
#include <gtest/gtest.h>

#include <vector>

#include "EngineTestSeams.hpp"
#include "EngineTestSupport.hpp"
#include "SysUtils.hpp"
#include "lib_ShellExecute.hpp"
#include "lib_WindowsFileSystem.hpp"
#include "lib_WindowsOS.hpp"

using namespace enginetest;

TEST(WindowsOS, VersionRecordHoldsTheSystemsOwnAnswer) {
  OSVERSIONINFOA system;
  ZeroMemory(&system, sizeof(system));
  system.dwOSVersionInfoSize = sizeof(system);
  ASSERT_TRUE(GetVersionExA(&system));
  EXPECT_EQ(OSVersionInfo.dwOSVersionInfoSize, 148u);
  EXPECT_EQ(OSVersionInfo.dwMajorVersion, system.dwMajorVersion);
  EXPECT_EQ(OSVersionInfo.dwMinorVersion, system.dwMinorVersion);
  EXPECT_EQ(OSVersionInfo.dwBuildNumber, system.dwBuildNumber);
  EXPECT_EQ(OSVersionInfo.dwPlatformId, system.dwPlatformId);
  EXPECT_STREQ(OSVersionInfo.szCSDVersion, system.szCSDVersion);
  EXPECT_EQ(IsWin9x(), system.dwPlatformId < VER_PLATFORM_WIN32_NT);
}

TEST(WindowsOS, AdministratorIsWhoOpensTheServiceManagerWithFullAccess) {
  EXPECT_TRUE(IsAdministrator());
  static DWORD askedAccess = 0;
  EngineTestSeams::OpenSCManagerProc = [](LPCSTR machine, LPCSTR database, DWORD access) WINAPI -> SC_HANDLE {
    askedAccess = access;
    EXPECT_EQ(machine, nullptr);
    EXPECT_EQ(database, nullptr);
    return nullptr;
  };
  bool refused = IsAdministrator();
  EngineTestSeams::OpenSCManagerProc = nullptr;
  EXPECT_FALSE(refused);
  EXPECT_EQ(askedAccess, 0xE0000000u);
}

namespace {

// The handles this process holds, found by asking for each possible handle's
// flags. The system's list of every handle would give them in one call, but
// Wine 8.0's server crashes on that list while a program started from outside
// Wine connects to it (scripts/wine-env.sh); GetProcessHandleCount is not kept
// by every system.
int OwnHandleCount() {
  int count = 0;
  DWORD flags;
  for (UINT_PTR value = 4; value < 0x8000; value += 4)
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  return count;
}

}  // namespace

TEST(ShellOpen, ClosesTheProcessHandleItAsksFor) {
  // Every ShellOpen of a program leaves the handle count where it was.
  ShellOpen(WindowsFolder + "\\system32\\cmd.exe", "/c exit 0");
  Sleep(300);
  int before = OwnHandleCount();
  for (int i = 0; i < 5; ++i) ShellOpen(WindowsFolder + "\\system32\\cmd.exe", "/c exit 0");
  Sleep(500);
  int after = OwnHandleCount();
  EXPECT_LT(after, before + 3) << before << " -> " << after;
}

TEST(ShellOpen, OpensADocumentWithItsParameters) {
  TScratchFolder scratch("open");
  // cmd writes the file named in its parameters, which shows the program
  // was started with them.
  AnsiString marker = scratch / "opened.txt";
  ShellOpen(WindowsFolder + "\\system32\\cmd.exe", "/c echo opened>\"" + marker + "\"");
  EXPECT_TRUE(WaitForFile(marker, 60000));
}
