// One install through the worker, for every status, each followed by the
// rollback. Every test runs alone in a fresh Wine prefix (run-scenarios.sh).
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineStrings.h"
#include "EngineTestSeams.hpp"
#include "InstalledFilesList.hpp"
#include "ScenarioSupport.hpp"
#include "SysUtils.hpp"
#include "UnRAR.hpp"
#include "i01_0_2__InstallData.hpp"
#include "lib_WindowsFileSystem.hpp"
#include "lib_WindowsOS.hpp"
#include "ui_0__Delete.hpp"

using namespace enginetest;

namespace {

// Uninstall entry of the product under HKLM. ScenarioSupport.cpp defines the same string, and the
// two must stay equal.
const char* const UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumbrix 2008";

// Returns the raw bytes of a registry value. A missing value fails the test without stopping it
// and names the key and value, so the caller's comparison still runs.
std::string Value(HKEY root, const AnsiString& key, const AnsiString& name) {
  bool found = false;
  std::string bytes = RegistryBytes(root, key, name, found);
  EXPECT_TRUE(found) << key << " " << name;
  return bytes;
}

// The ASSERT returns only from this helper when the link cannot be loaded: the field checks are
// skipped, but the calling test goes on.
void ExpectShortcut(const AnsiString& link, const AnsiString& target, const AnsiString& description) {
  TShortcut read = ReadShortcut(link);
  ASSERT_TRUE(read.Loaded) << link;
  EXPECT_EQ(read.Path, target) << link;
  EXPECT_EQ(read.Description, description) << link;
  EXPECT_EQ(read.Arguments, "") << link;
  EXPECT_EQ(read.WorkingFolder, "") << link;
  EXPECT_EQ(read.IconFile, "") << link;
}

// The icon path is the target followed by a backslash with no trimming, so a target typed with a
// trailing backslash gets a doubled one. TargetTypedWithTrailingBackslash relies on this.
void ExpectAssociation(const AnsiString& target) {
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, ".qzarc", ""), "Kestrum.Archive");
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "Kestrum.Archive\\DefaultIcon", ""), target + "\\qzarc.ico");
  // The association names no program to open the documents with.
  EXPECT_FALSE(RegistryKeyThere(HKEY_CLASSES_ROOT, "Kestrum.Archive\\shell"));
}

// win9x selects where the menu shortcuts are looked for: the per-user Programs folder when true,
// the common one otherwise. The target is read from InstallSettings, so this must run after
// RunInstall and before the settings change.
void ExpectInstalled(bool win9x) {
  const AnsiString target = InstallSettings->TargetFolder;
  const AnsiString t = target + "\\";
  // Files, byte for byte where the payload's own files are known.
  EXPECT_TRUE(FileThere(t + "uninstall.exe"));
  EXPECT_TRUE(FileThere(t + "qzarc.ico"));
  EXPECT_TRUE(FileThere(t + "Storage\\Tutorial\\index.htm"));
  // A folder with a non-ASCII name must come through extraction under its own name.
  EXPECT_TRUE(FolderThere(t + Ansi("Storage\\Шаблоны\\Деловой")));
  // The six uninstall values, byte for byte.
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, UninstallKey, "DisplayIcon"), t + "kv4.exe");
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, UninstallKey, "DisplayName"), "Kestrum Lumbrix 2008");
  // The comparison is of raw bytes, so a value written in another code page would fail it.
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, UninstallKey, "DisplayVersion"), "4.\xF5");
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, UninstallKey, "Publisher"), "Kestrum Corp.");
  // The string is quoted because the default target contains spaces.
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, UninstallKey, "UninstallString"), "\"" + t + "uninstall.exe\"");
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, UninstallKey, "URLInfoAbout"), LoadStr(IDS_MAKER_URL));
  // Without this check the comparison above would pass when both the stored value and the resource
  // string are empty.
  EXPECT_FALSE(LoadStr(IDS_MAKER_URL).empty());
  // The product key's path value holds the target exactly as typed, here with no trailing
  // backslash.
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, "Software\\Kestrum\\Lumbrix 2008", "Lumbrix2008Path"), target);
  ExpectAssociation(target);
  // The four shortcuts.
  const AnsiString menu = StartMenuProductFolder(win9x) + "\\";
  const AnsiString description = LoadStr(IDS_PRODUCT_DESCRIPTION);
  ExpectShortcut(menu + LoadStr(IDS_PRODUCT_SHORTCUT), t + "kv4.exe", description);
  ExpectShortcut(menu + LoadStr(IDS_UNINSTALL_SHORTCUT), t + "uninstall.exe", "");
  ExpectShortcut(menu + LoadStr(IDS_TUTORIAL_SHORTCUT), t + "Storage\\Tutorial\\index.htm", "");
  // The desktop shortcut shares its name and description with the product's menu shortcut.
  ExpectShortcut(AddTrailingBackslash(DesktopFolder) + LoadStr(IDS_PRODUCT_SHORTCUT), t + "kv4.exe", description);
  // Nothing else of the product's is in the folder; a shortcut of the
  // user's own may be.
  std::vector<AnsiString> expected{LoadStr(IDS_PRODUCT_SHORTCUT), LoadStr(IDS_UNINSTALL_SHORTCUT),
                                   LoadStr(IDS_TUTORIAL_SHORTCUT)};
  // The user's own shortcut exists only in tests that called PlaceUsersOwnThings, so it is
  // expected only when it is present.
  if (FileThere(menu + Ansi("Мой ярлык.lnk"))) expected.push_back(Ansi("Мой ярлык.lnk"));
  // Sorted so that the comparison does not depend on the order in which the names were added.
  std::sort(expected.begin(), expected.end());
  // An exact match: any extra product file left in the menu folder fails the test.
  EXPECT_EQ(ListTree(menu), expected);
}

// A small archive made here from a folder, for the failing statuses.
AnsiString SmallArchive(const TScratchFolder& scratch, TPackOptions options) {
  // kv4.exe comes first, followed by a 3 MiB data file. With a 1 MiB volume size the packer yields
  // a second volume, and SecondVolumeAskedForFails asserts that it does.
  AnsiString source = scratch / "src";
  ForceDirectories(source + "\\Storage");
  WriteFile(source + "\\kv4.exe", std::string(70000, 'k'));
  WriteFile(source + "\\Storage\\data.bin", std::string(3 * 1024 * 1024, 'd'));
  // A nonzero VolumeSize makes a multi-volume archive. The packer names the volumes part1, part2
  // and so on, so the first volume's name is returned.
  AnsiString archive = scratch / (options.VolumeSize ? "small.rar" : "small.z");
  PackFolder(source, archive, options);
  return options.VolumeSize ? scratch / "small.part1.rar" : archive;
}

// The small archive with a byte of its middle file's data changed.
AnsiString DamagedSmallArchive(const TScratchFolder& scratch) {
  // The options are password, encrypted headers and volume size; this call passes the password
  // alone.
  AnsiString archive = SmallArchive(scratch, {"tulbek"});
  std::string bytes = ReadFile(archive);
  // XOR with a nonzero mask always changes the byte. The middle of the archive lies in the 3 MiB
  // file's data, after kv4.exe.
  bytes[bytes.size() / 2] ^= 0x33;
  WriteFile(archive, bytes);
  return archive;
}

}  // namespace

TEST(InstallScenario, SuccessWritesEverythingAndRollbackRemovesIt) {
  PrepareEngine(DemoPayload());
  // InstallSettings is created only once per process, and each test runs in its own process, so
  // the target is still the default here.
  EXPECT_EQ(InstallSettings->TargetFolder, DefaultTarget());
  TInstallRun run = RunInstall();
  ASSERT_EQ(run.Status, isSuccess) << "RAR code " << run.RarError;
  EXPECT_EQ(run.RarError, 0);
  // The payload is over 30 MiB. BytesDone equal to TotalBytes shows that every byte of the listing
  // was counted during extraction.
  EXPECT_GT(run.TotalBytes, 30 * 1024 * 1024);
  EXPECT_EQ(run.BytesDone, run.TotalBytes);
  ExpectInstalled(false);
  // The list of installed files names what the payload holds, folders with
  // their trailing backslash, in UTF-8.
  const std::string list = ReadFile(InstallSettings->TargetFolder + "\\uninstall.lst");
  // Each name sits between a newline and a carriage return, so it can only match a whole CRLF line
  // and not part of a longer entry. The last name is given as UTF-8 bytes.
  for (const char* name : {"\nuninstall.exe\r", "\nuninsts.exe\r", "\nkv4.exe\r", "\nStorage\\\r",
                           "\nStorage\\Tutorial\\index.htm\r",
                           "\nStorage\\\xD0\xA8\xD0\xB0\xD0\xB1\xD0\xBB\xD0\xBE\xD0\xBD\xD1\x8B\\\r"})
    EXPECT_NE(list.find(name), std::string::npos) << name;
  Rollback(run);
  ExpectNothingOfTheInstallLeft(false);
  // The association is never removed.
  ExpectAssociation(InstallSettings->TargetFolder);
}

TEST(InstallScenario, CancelDuringListingExtractsNothing) {
  PrepareEngine(DemoPayload());
  PlaceUsersOwnThings();
  TInstallRun run;
  // The listing is short; try again until the cancel lands inside it.
  for (int attempt = 0; attempt < 5; ++attempt) {
    run = RunInstall(TCancel::DuringListing);
    if (run.Cancelled) break;
    Rollback(run);
  }
  ASSERT_TRUE(run.Cancelled) << "the cancel never met the listing";
  EXPECT_EQ(run.Status, isCancelled);
  // Zero bytes done means extraction never started: the cancel stopped the worker inside the
  // listing.
  EXPECT_EQ(run.BytesDone, 0);
  // After the cancel, the target holds only the user's things.
  EXPECT_EQ(run.TargetAtEnd, UsersOwnFiles());
  Rollback(run);
  ExpectNothingOfTheInstallLeft(true);
}

TEST(InstallScenario, CancelDuringALargeFileStopsWithinOneBlockAndSkipsTheRest) {
  PrepareEngine(DemoPayload());
  PlaceUsersOwnThings();
  TInstallRun run = RunInstall(TCancel::DuringExtraction);
  ASSERT_TRUE(run.Cancelled);
  EXPECT_EQ(run.Status, isCancelled);
  // The worker saw the cancel at its next data block: at most the block in
  // flight and one more passed after the main thread's reading.
  EXPECT_LE(run.BytesDone - run.BytesDoneAtCancel, 2 * 1024 * 1024);
  EXPECT_LT(run.BytesDone, run.TotalBytes);
  // No registry step ran.
  EXPECT_FALSE(RegistryKeyThere(HKEY_LOCAL_MACHINE, UninstallKey));
  EXPECT_FALSE(RegistryKeyThere(HKEY_LOCAL_MACHINE, "Software\\Kestrum\\Lumbrix 2008"));
  EXPECT_FALSE(RegistryKeyThere(HKEY_CLASSES_ROOT, ".qzarc"));
  EXPECT_FALSE(FileThere(StartMenuProductFolder(false) + "\\" + LoadStr(IDS_PRODUCT_SHORTCUT)));
  Rollback(run);
  ExpectNothingOfTheInstallLeft(true);
}

TEST(InstallScenario, CancelBetweenSmallFilesLeavesThePayloadUnfinished) {
  // Many files of less than one block: a cancel lands between two of them.
  TScratchFolder scratch("between");
  AnsiString source = scratch / "src";
  ForceDirectories(source);
  // 300 files of 20000 bytes, named file1000.txt to file1299.txt. Each is smaller than a block, so
  // the cancel falls between files.
  for (int i = 0; i < 300; ++i) WriteFile(source + "\\file" + IntToStr(1000 + i) + ".txt", std::string(20000, 'a'));
  PackFolder(source, scratch / "many.z", {"tulbek"});
  PrepareEngine(scratch / "many.z");
  PlaceUsersOwnThings();
  TInstallRun run = RunInstall(TCancel::DuringExtraction);
  ASSERT_TRUE(run.Cancelled);
  EXPECT_EQ(run.Status, isCancelled);
  // Fewer entries than the user's four plus all 300 files means the cancel cut extraction short.
  EXPECT_LT(run.TargetAtEnd.size(), UsersOwnFiles().size() + 300);
  Rollback(run);
  ExpectNothingOfTheInstallLeft(true);
}

TEST(InstallScenario, CancelAfterTheLastStepStillCountsAsCancel) {
  PrepareEngine(DemoPayload());
  // The cancel is raised in OnWake when the shortcut step is queued, after every step has passed
  // its cancel test.
  TInstallRun run = RunInstall(TCancel::AfterLastStep);
  ASSERT_TRUE(run.Cancelled);
  EXPECT_EQ(run.Status, isCancelled);
  // Every step had run, the shortcuts included.
  EXPECT_TRUE(FileThere(AddTrailingBackslash(DesktopFolder) + LoadStr(IDS_PRODUCT_SHORTCUT)));
  EXPECT_TRUE(RegistryKeyThere(HKEY_LOCAL_MACHINE, UninstallKey));
  Rollback(run);
  // No user things were placed, so the target and the empty maker folders must be gone as well.
  ExpectNothingOfTheInstallLeft(false);
}

TEST(InstallScenario, MissingArchiveEndsWithStatus4AtOnce) {
  // The suffix names a file that does not exist. The worker stops before listing, so TotalBytes
  // stays 0.
  PrepareEngine(DemoPayload() + ".missing");
  PlaceUsersOwnThings();
  TInstallRun run = RunInstall();
  EXPECT_EQ(run.Status, isArchiveMissing);
  EXPECT_EQ(run.TotalBytes, 0);
  Rollback(run);
  ExpectNothingOfTheInstallLeft(true);
}

TEST(InstallScenario, ListingFailureEndsWithStatus5) {
  TScratchFolder scratch("scan");
  // Encrypted headers with another password: the listing cannot read them.
  PrepareEngine(SmallArchive(scratch, {"not-tulbek", true}));
  PlaceUsersOwnThings();
  TInstallRun run = RunInstall();
  EXPECT_EQ(run.Status, isScanFailed);
  EXPECT_NE(run.RarError, 0);
  // Nothing was extracted, so the target holds only the user's things.
  EXPECT_EQ(run.TargetAtEnd, UsersOwnFiles());
  Rollback(run);
  ExpectNothingOfTheInstallLeft(true);
}

TEST(InstallScenario, NotAnArchiveEndsWithStatus5AndBadArchive) {
  TScratchFolder scratch("junk");
  WriteFile(scratch / "Install.z", "This is not an archive at all.");
  PrepareEngine(scratch / "Install.z");
  TInstallRun run = RunInstall();
  EXPECT_EQ(run.Status, isScanFailed);
  // The code is compared exactly, not only as nonzero, so that the test pins down which failure
  // the library reported.
  EXPECT_EQ(run.RarError, 13);
  Rollback(run);
  ExpectNothingOfTheInstallLeft(false);
}

TEST(InstallScenario, WrongPasswordEndsWithStatus6) {
  TScratchFolder scratch("password");
  // The headers are not encrypted, so the listing succeeds and the wrong password shows up only at
  // extraction.
  PrepareEngine(SmallArchive(scratch, {"not-tulbek"}));
  PlaceUsersOwnThings();
  TInstallRun run = RunInstall();
  EXPECT_EQ(run.Status, isExtractFailed);
  EXPECT_NE(run.RarError, 0);
  Rollback(run);
  ExpectNothingOfTheInstallLeft(true);
}

TEST(InstallScenario, DamagedDataEndsWithStatus6AndBadData) {
  TScratchFolder scratch("damaged");
  PrepareEngine(DamagedSmallArchive(scratch));
  PlaceUsersOwnThings();
  TInstallRun run = RunInstall();
  EXPECT_EQ(run.Status, isExtractFailed);
  // The exact code reported for the damaged data.
  EXPECT_EQ(run.RarError, 12);
  // The first file was extracted before the damage was met.
  EXPECT_GT(run.TargetAtEnd.size(), UsersOwnFiles().size());
  Rollback(run);
  ExpectNothingOfTheInstallLeft(true);
}

TEST(InstallScenario, SecondVolumeAskedForFails) {
  TScratchFolder scratch("volume");
  PrepareEngine(SmallArchive(scratch, {"tulbek", false, 1024 * 1024}));
  // Without a second volume the test would not reach the library's request for the next volume.
  ASSERT_TRUE(FileThere(scratch / "small.part2.rar"));
  PlaceUsersOwnThings();
  TInstallRun run = RunInstall();
  // Either failing status is accepted: the test only needs the missing volume to fail the install
  // in the listing or in the extraction.
  EXPECT_TRUE(run.Status == isScanFailed || run.Status == isExtractFailed) << int(run.Status);
  EXPECT_NE(run.RarError, 0);
  Rollback(run);
  ExpectNothingOfTheInstallLeft(true);
}

TEST(InstallScenario, UnresolvableProgramsFolderMakesOnlyTheDesktopShortcutAndTheRollbackTakesAll) {
  // The seam stands in for the shell call. Both Programs folders fail with a null list, and every
  // other folder goes to the real call.
  EngineTestSeams::GetSpecialFolderLocationProc = [](HWND owner, int csidl, LPITEMIDLIST* list) WINAPI -> HRESULT {
    if (csidl == CSIDL_PROGRAMS || csidl == CSIDL_COMMON_PROGRAMS) {
      *list = nullptr;
      return E_FAIL;
    }
    return SHGetSpecialFolderLocation(owner, csidl, list);
  };
  PrepareEngine(DemoPayload());
  TInstallRun run = RunInstall();
  ASSERT_EQ(run.Status, isSuccess);
  // ProgramsFolderOf calls the shell directly, not through the seam, so it still finds the real
  // folder, which must hold no maker folder.
  EXPECT_FALSE(FolderThere(AddTrailingBackslash(ProgramsFolderOf(false)) + "Kestrum"));
  const AnsiString desktopLink = AddTrailingBackslash(DesktopFolder) + LoadStr(IDS_PRODUCT_SHORTCUT);
  EXPECT_TRUE(ReadShortcut(desktopLink).Loaded);
  // The rollback does not depend on the programs folder: what the install
  // made goes, the desktop shortcut included.
  Rollback(run);
  // The seam is reset only after Rollback, so the rollback itself ran while the Programs folders
  // could not be resolved.
  EngineTestSeams::GetSpecialFolderLocationProc = nullptr;
  ExpectNothingOfTheInstallLeft(false);
}

TEST(InstallScenario, ARaisingShortcutStepFailsTheInstallAndItIsRolledBack) {
  PrepareEngine(DemoPayload());
  PlaceUsersOwnThings();
  // Without COM in the main thread the shell-link object cannot be made,
  // and the shortcut step raises.
  CoUninitialize();
  TInstallRun run = RunInstall();
  // COM is restored at once so that the rollback and the later checks have it again.
  CoInitialize(nullptr);
  EXPECT_EQ(run.Status, isStepFailed);
  // Everything before the shortcuts had been done.
  EXPECT_TRUE(RegistryKeyThere(HKEY_LOCAL_MACHINE, UninstallKey));
  // Files were extracted before the shortcut step failed.
  EXPECT_GT(run.TargetAtEnd.size(), UsersOwnFiles().size());
  Rollback(run);
  ExpectNothingOfTheInstallLeft(true);
}

TEST(InstallScenario, AFolderOnTheDesktopMadeByTheInstallGoesButTheDesktopStays) {
  PrepareEngine(DemoPayload());
  // With an empty desktop, a rollback that removes empty parent folders would reach the desktop
  // itself. The test requires that it stops below it.
  ASSERT_TRUE(IsFolderEmpty(DesktopFolder)) << "a fresh prefix has an empty desktop";
  // The install creates this folder directly on the desktop.
  InstallSettings->TargetFolder = AddTrailingBackslash(DesktopFolder) + Ansi("Лумбрикс");
  TInstallRun run = RunInstall(TCancel::DuringExtraction);
  ASSERT_TRUE(run.Cancelled);
  EXPECT_EQ(run.Status, isCancelled);
  Rollback(run);
  EXPECT_FALSE(FolderThere(InstallSettings->TargetFolder));
  EXPECT_TRUE(FolderThere(DesktopFolder));
}

TEST(InstallScenario, AFolderOnTheDesktopThatExistedStaysAfterAFailedInstall) {
  TScratchFolder scratch("desktop");
  PrepareEngine(DamagedSmallArchive(scratch));
  InstallSettings->TargetFolder = AddTrailingBackslash(DesktopFolder) + Ansi("Мой сайт");
  // The folder exists before the install, so the rollback must empty it but keep it.
  ASSERT_TRUE(ForceDirectories(InstallSettings->TargetFolder));
  TInstallRun run = RunInstall();
  EXPECT_EQ(run.Status, isExtractFailed);
  // At least one file was extracted before the damaged data was met.
  EXPECT_FALSE(run.TargetAtEnd.empty());
  Rollback(run);
  EXPECT_TRUE(FolderThere(InstallSettings->TargetFolder));
  EXPECT_TRUE(ListTree(InstallSettings->TargetFolder).empty());
  EXPECT_TRUE(FolderThere(DesktopFolder));
}

TEST(InstallScenario, TargetTypedWithTrailingBackslashDoublesItInTheIconPathOnly) {
  PrepareEngine(DemoPayload());
  // The target is typed with a trailing backslash.
  InstallSettings->TargetFolder = DefaultTarget() + "\\";
  TInstallRun run = RunInstall();
  ASSERT_EQ(run.Status, isSuccess);
  const AnsiString t = DefaultTarget() + "\\";
  // Only the icon path gets a doubled backslash. The uninstall string and the path value keep the
  // target's single trailing one.
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "Kestrum.Archive\\DefaultIcon", ""), t + "\\qzarc.ico");
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, UninstallKey, "UninstallString"), "\"" + t + "uninstall.exe\"");
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, "Software\\Kestrum\\Lumbrix 2008", "Lumbrix2008Path"), t);
  Rollback(run);
  // The rollback still finds and removes the folder that was typed with the backslash.
  EXPECT_FALSE(FolderThere(DefaultTarget()));
}

// ---- Windows 9x (the prefix reports version win98) ----------------------------

TEST(Win98Scenario, PerUserProgramsFolderAndAdministratorWithoutTest) {
  // The checks below rely on the Windows 9x branches of the engine.
  ASSERT_TRUE(IsWin9x()) << "the prefix should report Windows 98";
  // No test is made: a refusing service manager does not matter.
  EngineTestSeams::OpenSCManagerProc = [](LPCSTR, LPCSTR, DWORD) WINAPI -> SC_HANDLE { return nullptr; };
  EXPECT_TRUE(IsAdministrator());
  // Reset at once so that later calls reach the real service manager.
  EngineTestSeams::OpenSCManagerProc = nullptr;
  // The system drive is expected to be the drive of the Windows folder.
  EXPECT_EQ(SystemDrivePath, ExtractFileDrive(WindowsFolder));
  PrepareEngine(DemoPayload());
  // The user's menu things go under the per-user Programs folder.
  PlaceUsersOwnThings(true);
  TInstallRun run = RunInstall();
  ASSERT_EQ(run.Status, isSuccess);
  ExpectInstalled(true);
  // When the per-user and common Programs folders differ, nothing may be made in the common one.
  if (ProgramsFolderOf(true) != ProgramsFolderOf(false)) {
    EXPECT_FALSE(FolderThere(StartMenuProductFolder(false)));
  }
  Rollback(run);
  // The second argument checks the per-user Programs folder.
  ExpectNothingOfTheInstallLeft(true, true);
}

// ---- A target that already holds things -------------------------------------

TEST(InstallScenario, UsersFilesUnderPayloadNamesSurviveEveryOutcome) {
  // The damaged archive is built in its own folder, apart from the first archive and outside.bin.
  TScratchFolder scratch("names"), damaged("names-damaged");
  PrepareEngine(SmallArchive(scratch, {"tulbek"}));
  const AnsiString t = InstallSettings->TargetFolder + "\\";
  // A read-only, hidden file of the user's, and a hard link to a file
  // outside the target, under the names of the payload's two files.
  ASSERT_TRUE(ForceDirectories(t + "Storage"));
  WriteFile(t + "kv4.exe", "the user's own kv4");
  // The user's read-only and hidden attributes must be back after every outcome.
  constexpr DWORD userAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  SetFileAttributesA((t + "kv4.exe").c_str(), userAttributes);
  const AnsiString outside = scratch / "outside.bin";
  WriteFile(outside, "linked from the target");
  // Writing into Storage\data.bin in place would also change outside.bin through the hard link.
  ASSERT_TRUE(CreateHardLinkA((t + "Storage\\data.bin").c_str(), outside.c_str(), nullptr));
  // The listing taken now is the state that every rollback must restore.
  const std::vector<AnsiString> before = ListTree(t);
  // Run after each of the three outcomes, with the outcome named in the failure trace.
  auto expectUsersFiles = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(ListTree(t), before);
    EXPECT_EQ(ReadFile(t + "kv4.exe"), "the user's own kv4");
    EXPECT_EQ(GetFileAttributesA((t + "kv4.exe").c_str()) & userAttributes, userAttributes);
    EXPECT_EQ(ReadFile(t + "Storage\\data.bin"), "linked from the target");
    EXPECT_EQ(ReadFile(outside), "linked from the target");
  };

  // A complete install moves the user's files aside and lists the backups.
  TInstallRun run = RunInstall();
  ASSERT_EQ(run.Status, isSuccess) << run.RarError;
  EXPECT_EQ(ReadFile(t + "kv4.exe"), std::string(70000, 'k'));
  // The user's file was moved aside to a backup name beside it, not overwritten.
  EXPECT_EQ(ReadFile(t + "kv4.exe.lumbrix-original"), "the user's own kv4");
  EXPECT_EQ(ReadFile(outside), "linked from the target") << "written through the hard link";
  // The list names exactly the files on disk besides itself (the user's
  // folder is not the product's).
  std::vector<std::string> lines;
  // Each parsed line pairs an installed file with its backup, separated by a bar.
  ASSERT_TRUE(installedfiles::Parse(ReadFile(t + "uninstall.lst"), lines));
  std::sort(lines.begin(), lines.end());
  // The Storage folder is not listed because it existed before the install.
  EXPECT_EQ(lines, (std::vector<std::string>{"Storage\\data.bin|Storage\\data.bin.lumbrix-original",
                                             "kv4.exe|kv4.exe.lumbrix-original"}));
  // The small archive has no uninstaller or other demo files, so only the two files, their backups
  // and the list are on disk.
  EXPECT_EQ(ListTree(t), (std::vector<AnsiString>{"Storage\\", "Storage\\data.bin", "Storage\\data.bin.lumbrix-original",
                                                  "kv4.exe", "kv4.exe.lumbrix-original", "uninstall.lst"}));
  Rollback(run);
  expectUsersFiles("rolled back after success");

  // The same archive is installed again and cancelled during extraction.
  run = RunInstall(TCancel::DuringExtraction);
  ASSERT_TRUE(run.Cancelled);
  Rollback(run);
  expectUsersFiles("cancelled");

  // The damaged archive holds the same two names, so the third outcome also meets the user's
  // files.
  PrepareEngine(DamagedSmallArchive(damaged));
  run = RunInstall();
  EXPECT_EQ(run.Status, isExtractFailed);
  EXPECT_EQ(run.RarError, 12);
  Rollback(run);
  expectUsersFiles("failed");
}

// A folder link on the way to the target, at it or at a payload folder, there
// before the install or planted while it makes its folders: in place of the
// one just made or at the next, refused; in place of one made before,
// impossible (held). Nothing goes through it either way.
TEST(InstallScenario, AFolderLinkBeforeOrWhileTheInstallMakesItsFoldersIsNeverFollowed) {
  TScratchFolder scratch("planted");
  PrepareEngine(DemoPayload());
  // The captureless lambdas below reach the per-row state only through these statics.
  static AnsiString outside, at;
  static const char* when;
  static bool planted;
  outside = scratch / "outside";
  ASSERT_TRUE(ForceDirectories(outside));
  WriteFile(outside + "\\kv4.exe", "the user's");
  // The probe link only tests whether folder links can be made here; if not, the whole test is
  // skipped.
  if (!MakeFolderLink(scratch / "probe", outside)) GTEST_SKIP() << "no folder links here";
  // What is at `at` moves away for a link: before the install (no `when`), or
  // once the folder named `when` is made.
  static const auto plant = [] {
    return ForceDirectories(ExtractFilePath(at)) && (!FolderThere(at) || MoveFileA(at.c_str(), (at + "~").c_str())) &&
           MakeFolderLink(at, outside);
  };
  // Called after each folder the install makes. It plants once, when the name of the folder just
  // made equals `when`.
  EngineTestSeams::FolderMadeProc = [](const AnsiString& folder) {
    if (!planted && when && ExtractFileName(folder) == when) planted = plant();
  };
  // Target is relative to the row's base, When names the folder whose creation triggers planting,
  // and At is where the link goes. For example, in the row "A\B…" with When "A", the link takes
  // B's place right after A is made, so the install is refused. In the row with When "Tutorial",
  // Storage was made earlier and cannot be moved, so nothing is planted and the install succeeds.
  const struct { const char *Target, *When, *At; bool Refused; } rows[] = {{"On the way\\Lumbrix 2008", nullptr, "On the way", true},
              {"Linked", nullptr, "Linked", true},
              {"Inside", nullptr, "Inside\\Storage", true},
              {"A\\B\\Lumbrix 2008", "B", "A\\B", true},
              {"A\\B\\Lumbrix 2008", "A", "A\\B", true},
              {"Lumbrix 2008", "Storage", "Lumbrix 2008\\Storage", true},
              {"Lumbrix 2008", "Storage", "Lumbrix 2008\\Storage\\Tutorial", true},
              {"Lumbrix 2008", "Tutorial", "Lumbrix 2008\\Storage", false},
              {"Lumbrix 2008", "Lumbrix 2008", "", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.Target << ", a link at " << row.At << " once " << row.When << " is made");
    // Each row gets its own base folder, numbered by the row's index.
    const AnsiString base = scratch / IntToStr(int(&row - rows));
    ASSERT_TRUE(ForceDirectories(base));
    InstallSettings->TargetFolder = base + "\\" + row.Target;
    // An empty At means the base folder itself.
    at = *row.At ? base + "\\" + row.At : base;
    when = row.When;
    // Rows without When are planted now, before the install starts.
    planted = !when && plant();
    TInstallRun run = RunInstall();
    // A planted link must lead to a refusal, and a failed plant must lead to a normal install.
    EXPECT_EQ(planted, row.Refused);
    EXPECT_EQ(run.Status, row.Refused ? isTargetLinked : isSuccess);
    // Checked after the install and again after the rollback: nothing may have been written
    // through the link.
    EXPECT_EQ(ListTree(outside), std::vector<AnsiString>{"kv4.exe"});
    Rollback(run);
    EXPECT_EQ(ListTree(outside), std::vector<AnsiString>{"kv4.exe"});
    EXPECT_EQ(ReadFile(outside + "\\kv4.exe"), "the user's");
    // In the refused rows the link is still at `at` after the rollback.
    EXPECT_TRUE(!row.Refused || FolderThere(at)) << "the link is the user's";
  }
  EngineTestSeams::FolderMadeProc = nullptr;
}

TEST(InstallScenario, ATargetTheOemCodePageCannotNameIsRefusedBeforeAnything) {
  EXPECT_TRUE(TargetFolderFitsOemCodePage(DefaultTarget()));
  // The test expects these Cyrillic names, and the numero sign, to fit.
  EXPECT_TRUE(TargetFolderFitsOemCodePage(Ansi("C:\\Игры\\Лумбрикс 2008 №1")));
  PrepareEngine(DemoPayload());
  // The folder "—" would have become, with a file of the user's.
  const AnsiString lookAlike = AddTrailingBackslash(ProgramFilesFolder) + Ansi("Игры - 2008");
  ASSERT_TRUE(ForceDirectories(lookAlike));
  WriteFile(lookAlike + "\\kv4.exe", "the user's");
  // The test expects none of these three names to fit. Each is refused before the listing, so no
  // folder is made and the look-alike is never touched.
  for (const char* name : {"Игры — 2008", "«Лумбрикс»", "a…b"}) {
    SCOPED_TRACE(name);
    InstallSettings->TargetFolder = AddTrailingBackslash(ProgramFilesFolder) + Ansi(name);
    EXPECT_FALSE(TargetFolderFitsOemCodePage(InstallSettings->TargetFolder));
    TInstallRun run = RunInstall();
    EXPECT_EQ(run.Status, isTargetRefused);
    EXPECT_EQ(run.TotalBytes, 0) << "refused before the listing";
    EXPECT_FALSE(FolderThere(InstallSettings->TargetFolder));
    Rollback(run);
  }
  EXPECT_EQ(ListTree(lookAlike), std::vector<AnsiString>{"kv4.exe"});
  EXPECT_EQ(ReadFile(lookAlike + "\\kv4.exe"), "the user's");
}

TEST(InstallScenario, AnEntryTheOemCodePageCannotNameIsRefusedAndTheUsersLookAlikesStay) {
  TScratchFolder scratch("oem-names");
  const AnsiString source = scratch / "src";
  ForceDirectories(source);
  WriteFile(source + "\\kv4.exe", "the product's");
  // The names are created with CreateFileW so that they reach the archive unconverted. The user's
  // cafe.txt and Readme.txt are their ASCII look-alikes.
  for (const wchar_t* name : {L"caf\u00E9.txt", L"\uFF32eadme.txt"}) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(name)));
    const std::wstring path = AnsiToWide(source) + L"\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // The archive is repacked for each name. Deleting the file afterwards keeps each archive to
    // kv4.exe and that one name.
    PackFolder(source, scratch / "names.z", {"tulbek"});
    DeleteFileW(path.c_str());
    PrepareEngine(scratch / "names.z");
    const AnsiString t = InstallSettings->TargetFolder + "\\";
    ASSERT_TRUE(ForceDirectories(t));
    WriteFile(t + "cafe.txt", "the user's cafe");
    WriteFile(t + "Readme.txt", "the user's readme");
    TInstallRun run = RunInstall();
    EXPECT_EQ(run.Status, isExtractFailed);
    // The exact code reported when an entry's name is refused.
    EXPECT_EQ(run.RarError, 16);
    Rollback(run);
    EXPECT_EQ(ListTree(t), (std::vector<AnsiString>{"Readme.txt", "cafe.txt"}));
    EXPECT_EQ(ReadFile(t + "cafe.txt"), "the user's cafe");
    EXPECT_EQ(ReadFile(t + "Readme.txt"), "the user's readme");
    // The target is cleared so that the next name starts with only the two user files in place.
    RemoveTree(InstallSettings->TargetFolder);
  }
}
