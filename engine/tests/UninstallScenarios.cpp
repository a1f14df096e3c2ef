// The uninstaller end to end: an install through the worker, then
// uninstall.exe from the product folder, its second stage from the
// temporary folder and uninsts.exe. Each test runs in a fresh prefix.
#include <gtest/gtest.h>

#include "EngineStrings.h"
#include "InstallRecord.hpp"
#include "InstalledFilesList.hpp"
#include "ScenarioSupport.hpp"
#include "SysUtils.hpp"
#include "i01_0_2__InstallData.hpp"
#include "lib_Method12_ExtractRAR.hpp"
#include "lib_WindowsFileSystem.hpp"

using namespace enginetest;

namespace {

const char* const UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumbrix 2008";

AnsiString Caption() { return Ansi("Удаление Лумбрикса 2008"); }
AnsiString Removed() { return Ansi("Лумбрикс 2008 удален с вашего компьютера."); }

AnsiString TempFolder() {
  char buffer[MAX_PATH] = {};
  GetTempPathA(sizeof(buffer), buffer);
  return buffer;
}

AnsiString ProductFolder() { return InstallSettings->TargetFolder + "\\"; }

void Install(bool usersThings = false) {
  PrepareEngine(DemoPayload());
  if (usersThings) PlaceUsersOwnThings();
  TInstallRun run = RunInstall();
  ASSERT_EQ(run.Status, isSuccess) << "RAR code " << run.RarError;
  ASSERT_TRUE(FileThere(ProductFolder() + "uninstall.exe"));
  ASSERT_TRUE(FileThere(ProductFolder() + "uninsts.exe")) << "the payload lacks the removal program";
}

// Starts the folder's uninstall.exe as the Start-menu shortcut does.
void StartUninstaller(const AnsiString& environmentSeams = "", const AnsiString& folder = ProductFolder()) {
  SetEnvironmentVariableA("UNINSTALL_TEST_SEAMS", environmentSeams.empty() ? nullptr : environmentSeams.c_str());
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof(startup));
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process;
  AnsiString commandLine = "\"" + folder + "uninstall.exe\"";
  ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                             &startup, &process));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  SetEnvironmentVariableA("UNINSTALL_TEST_SEAMS", nullptr);
}

// uninstall.exe's exit code when it has said the product was not removed.
constexpr DWORD NotRemovedExitCode = 2;

// Closes the box and returns the exit code of the process that showed it.
DWORD CloseAndWaitForExit(const TMessageBox& box) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, box.ProcessId);
  CloseMessageBox(box);
  DWORD code = 0xFFFFFFFF;
  if (!process) return code;
  if (WaitForSingleObject(process, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

// Puts the seamed build of the uninstaller in the product's place.
void UseSeamedUninstaller() {
  ASSERT_TRUE(CopyFileA(BuildTreeFile("uninstaller\\uninstall_seamed.exe").c_str(),
                        (ProductFolder() + "uninstall.exe").c_str(), FALSE));
}

// Closes the uninstaller's message box and returns its text; the
// uninstaller must end with the exit code.
AnsiString CloseMessage(DWORD exitCode) {
  TMessageBox box = WaitForMessageBox(Caption());
  EXPECT_NE(box.Window, nullptr) << "no message box";
  EXPECT_EQ(CloseAndWaitForExit(box), exitCode) << box.Text;
  return box.Text;
}

AnsiString UninstallOnce(DWORD exitCode, const AnsiString& folder = ProductFolder()) {
  StartUninstaller("", folder);
  return CloseMessage(exitCode);
}

// The message box that says the product folder could not be removed, shown
// and closed, and the uninstaller ends saying so by its exit code.
void ExpectNotRemovedMessage() {
  EXPECT_EQ(CloseMessage(NotRemovedExitCode), Ansi("Папку Лумбрикса 2008 не удалось удалить с вашего компьютера."));
}

// The uninstaller's folders in the temporary folder and what is beside them.
std::vector<AnsiString> TemporaryCopies() {
  std::vector<AnsiString> copies;
  for (const AnsiString& name : ListTree(TempFolder()))
    if (name.rfind("Lumbrix 2008 uninstall", 0) == 0) copies.push_back(name);
  return copies;
}

// The product is still registered: its entry, its shortcuts and its
// uninstaller stay for another try.
void ExpectStillRegistered() {
  EXPECT_TRUE(FileThere(AddTrailingBackslash(DesktopFolder) + LoadStr(IDS_PRODUCT_SHORTCUT)));
  for (int name : {IDS_PRODUCT_SHORTCUT, IDS_TUTORIAL_SHORTCUT, IDS_UNINSTALL_SHORTCUT})
    EXPECT_TRUE(FileThere(StartMenuProductFolder(false) + "\\" + LoadStr(name)));
  EXPECT_TRUE(RegistryKeyThere(HKEY_LOCAL_MACHINE, "Software\\Kestrum\\Lumbrix 2008"));
  EXPECT_TRUE(RegistryKeyThere(HKEY_LOCAL_MACHINE, UninstallKey));
  EXPECT_TRUE(FileThere(ProductFolder() + "uninstall.exe"));
}

void ExpectShortcutsAndKeysGone(bool othersKey = false) {
  EXPECT_FALSE(FileThere(AddTrailingBackslash(DesktopFolder) + LoadStr(IDS_PRODUCT_SHORTCUT)));
  EXPECT_FALSE(RegistryKeyThere(HKEY_LOCAL_MACHINE, "Software\\Kestrum\\Lumbrix 2008"));
  EXPECT_EQ(RegistryKeyThere(HKEY_LOCAL_MACHINE, "Software\\Kestrum"), othersKey);
  EXPECT_FALSE(RegistryKeyThere(HKEY_LOCAL_MACHINE, UninstallKey));
  // The association stays.
  EXPECT_TRUE(RegistryKeyThere(HKEY_CLASSES_ROOT, ".qzarc"));
  EXPECT_TRUE(RegistryKeyThere(HKEY_CLASSES_ROOT, "Kestrum.Archive\\DefaultIcon"));
}

}  // namespace

TEST(UninstallScenario, BothStagesAndTheRemovalProgramRemoveTheProduct) {
  Install();
  // Files of the user's in the temporary folder under the names the
  // uninstaller gives its copies.
  WriteFile(TempFolder() + "uninstall.exe", "the user's own");
  WriteFile(TempFolder() + "uninsts.exe", "the user's own too");
  TProcessWatch removal("uninsts.exe");
  StartUninstaller();
  TMessageBox box = WaitForMessageBox(Caption());
  ASSERT_NE(box.Window, nullptr) << "no message box";
  EXPECT_EQ(box.Text, Ansi("Лумбрикс 2008 удален с вашего компьютера."));
  // The removal program got both folders quoted, each with its trailing
  // backslash inside the quotes.
  const std::wstring removalLine = removal.Stop();
  const std::wstring expectedFolders = L"\"" + AnsiToWide(ProductFolder()) + L"\" \"" +
                                       AnsiToWide(StartMenuProductFolder(false)) + L"\\\"";
  ASSERT_FALSE(removalLine.empty()) << "uninsts.exe was never seen running";
  ASSERT_GE(removalLine.size(), expectedFolders.size()) << WideToAnsi(removalLine);
  EXPECT_EQ(removalLine.substr(removalLine.size() - expectedFolders.size()), expectedFolders)
      << WideToAnsi(removalLine);
  // Stage 2 runs from the temporary folder with the quoted product folder,
  // whose trailing backslash stays inside the quotes.
  const std::wstring expectedArgument = L"\"" + AnsiToWide(ProductFolder()) + L"\"";
  ASSERT_GE(box.CommandLine.size(), expectedArgument.size()) << WideToAnsi(box.CommandLine);
  EXPECT_EQ(box.CommandLine.substr(box.CommandLine.size() - expectedArgument.size()), expectedArgument)
      << WideToAnsi(box.CommandLine);
  // It runs from a folder of its own in the temporary folder.
  ASSERT_EQ(box.CommandLine.rfind(L"\"" + AnsiToWide(TempFolder()), 0), 0u) << WideToAnsi(box.CommandLine);
  const AnsiString ownFolder = ExtractFilePath(WideToAnsi(box.CommandLine.substr(1, box.CommandLine.find(L'"', 1) - 1)));
  EXPECT_NE(ownFolder, TempFolder());
  EXPECT_EQ(CloseAndWaitForExit(box), 0u);
  // uninsts.exe received the folder intact: it refuses anything that is not
  // a product folder, and it has removed this one.
  EXPECT_TRUE(WaitUntil([] { return !FolderThere(InstallSettings->TargetFolder); }, 60000))
      << "the product folder is still there";
  EXPECT_TRUE(WaitUntil([] { return !FolderThere(StartMenuProductFolder(false)); }, 60000));
  ExpectShortcutsAndKeysGone();
  EXPECT_FALSE(FolderThere(ProgramsFolderOf(false) + "\\Kestrum")) << "the empty maker folder stays";
  // The temporary copies go with their folder once stage 2 has ended; the
  // user's files are as they were.
  WaitUntil([] { return TemporaryCopies().empty(); }, 30000);
  EXPECT_EQ(TemporaryCopies(), std::vector<AnsiString>());
  EXPECT_EQ(ReadFile(TempFolder() + "uninstall.exe"), "the user's own");
  EXPECT_EQ(ReadFile(TempFolder() + "uninsts.exe"), "the user's own too");
}

TEST(UninstallScenario, MissingRemovalProgramIsReportedAsFailure) {
  Install();
  ASSERT_TRUE(DeleteFileA((ProductFolder() + "uninsts.exe").c_str()));
  StartUninstaller();
  ExpectNotRemovedMessage();
  // The product folder is still there, as reported, and so is all that
  // names it.
  ExpectStillRegistered();
  EXPECT_TRUE(FileThere(ProductFolder() + "kv4.exe"));
}

TEST(UninstallScenario, WithoutAdministratorRightsOnlyTheMessageIsShownAsPlainText) {
  Install();
  UseSeamedUninstaller();
  StartUninstaller("noadmin");
  TMessageBox box = WaitForMessageBox(Caption());
  ASSERT_NE(box.Window, nullptr) << "no message box";
  // The text shared with the wizard carries markup; the box shows none of
  // it: the entities are non-breaking spaces, "<br>" a line break.
  const AnsiString indent(4, '\xA0');
  EXPECT_EQ(box.Text, indent + Ansi("Для удаления Лумбрикса войдите в компьютер как пользователь с правами "
                                    "администратора.\n") +
                          indent + Ansi("Если вы не знаете как это сделать, спросите тех, кто помогает вам "
                                        "настраивать компьютер.\n") +
                          indent + Ansi("После этого запустите удаление Лумбрикса еще раз."));
  // Stage 1 itself shows it: nothing was copied or started.
  EXPECT_NE(box.CommandLine.find(AnsiToWide(ProductFolder() + "uninstall.exe")), std::wstring::npos);
  const DWORD shownBy = box.ProcessId;
  CloseMessageBox(box);
  EXPECT_TRUE(WaitForProcessEnd(shownBy, 60000));
  EXPECT_FALSE(FileThere(TempFolder() + "uninsts.exe"));
  EXPECT_TRUE(RegistryKeyThere(HKEY_LOCAL_MACHINE, UninstallKey));
  EXPECT_TRUE(FileThere(ProductFolder() + "kv4.exe"));
  EXPECT_TRUE(FileThere(AddTrailingBackslash(DesktopFolder) + LoadStr(IDS_PRODUCT_SHORTCUT)));
}

TEST(UninstallScenario, UnresolvableProgramsFolderRemovesOnlyTheDesktopShortcut) {
  Install();
  UseSeamedUninstaller();
  StartUninstaller("noprograms");
  TMessageBox box = WaitForMessageBox(Caption());
  ASSERT_NE(box.Window, nullptr) << "no message box";
  EXPECT_EQ(box.Text, Ansi("Лумбрикс 2008 удален с вашего компьютера."));
  CloseMessageBox(box);
  EXPECT_TRUE(WaitUntil([] { return !FolderThere(InstallSettings->TargetFolder); }, 60000));
  // uninsts.exe got the product folder only, so the Start-menu folder and
  // its shortcuts stay.
  EXPECT_TRUE(FileThere(StartMenuProductFolder(false) + "\\" + LoadStr(IDS_PRODUCT_SHORTCUT)));
  ExpectShortcutsAndKeysGone();
}

TEST(UninstallScenario, InAFolderOfTheUsersOnlyTheProductGoes) {
  Install(true);
  // The message comes once the removal program has ended.
  EXPECT_EQ(UninstallOnce(0), Removed());
  // Every file of the product, its list included, is gone; every file and
  // folder of the user's is there, and the folder that holds them stays.
  EXPECT_EQ(ListTree(InstallSettings->TargetFolder), UsersOwnFiles());
  ExpectShortcutsAndKeysGone(true);
  // The Start-menu folder holds the user's own shortcut, and stays.
  EXPECT_EQ(ListTree(StartMenuProductFolder(false)), std::vector<AnsiString>{Ansi("Мой ярлык.lnk")});
  EXPECT_TRUE(RegistryKeyThere(HKEY_LOCAL_MACHINE, "Software\\Kestrum\\Other Product"));
}

TEST(UninstallScenario, StartedInAFolderThatIsNoProductItSaysSoAndCopiesNothing) {
  // The user copied the uninstaller into a folder of their own and ran it.
  TScratchFolder scratch("users");
  const AnsiString folder = scratch / Ansi("Мои документы") + "\\";
  ASSERT_TRUE(ForceDirectories(folder + Ansi("Фото")));
  WriteFile(folder + Ansi("письмо.doc"), "letter");
  WriteFile(folder + Ansi("Фото\\море.jpg"), "sea");
  WriteFile(folder + "kv4.exe", "a program of the user's that happens to share the name");
  ASSERT_TRUE(CopyFileA(BuildTreeFile("uninstaller\\uninstall.exe").c_str(), (folder + "uninstall.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(BuildTreeFile("standins\\uninsts\\uninsts.exe").c_str(), (folder + "uninsts.exe").c_str(), FALSE));
  const std::vector<AnsiString> before = ListTree(folder);
  TProcessWatch removal("uninsts.exe");
  EXPECT_EQ(UninstallOnce(0, folder),
            Ansi("Лумбрикс 2008 не установлен в папке «") + ExcludeTrailingBackslash(folder) + Ansi("»: удалять нечего."));
  EXPECT_EQ(removal.Stop(), L"") << "the first stage says so itself, before any copy";
  EXPECT_EQ(ListTree(folder), before);
  EXPECT_EQ(ReadFile(folder + Ansi("Фото\\море.jpg")), "sea");
  EXPECT_TRUE(TemporaryCopies().empty());
  // Where the product's registration names the folder, its list is missing.
  SetRegistryString(HKEY_LOCAL_MACHINE, "Software\\Kestrum\\Lumbrix 2008", "Lumbrix2008Path", folder);
  EXPECT_EQ(UninstallOnce(NotRemovedExitCode, folder),
            Ansi("Лумбрикс 2008 не удален: нет списка его файлов «") + folder +
                Ansi("uninstall.lst». Без этого списка неизвестно, какие файлы в папке принадлежат Лумбриксу 2008."));
  EXPECT_EQ(ListTree(folder), before);
}

// A program held open, then a damaged list: the runs leave all in place and
// say why; with the file let go and a list with a byte-order mark the product
// goes, no copy is left, and a leftover copy of the uninstaller finds nothing.
TEST(UninstallScenario, AHeldProgramOrADamagedListIsNamedAndLeavesAllThenItAllGoes) {
  Install();
  TScratchFolder scratch("leftover");
  const AnsiString leftover = scratch / "copy\\";
  ASSERT_TRUE(ForceDirectories(leftover));
  ASSERT_TRUE(CopyFileA((ProductFolder() + "uninstall.exe").c_str(), (leftover + "uninstall.exe").c_str(), FALSE));
  const std::vector<AnsiString> before = ListTree(InstallSettings->TargetFolder);
  // Held without leave to delete it, as a running program is.
  HANDLE file = CreateFileA((ProductFolder() + "kv4.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(UninstallOnce(NotRemovedExitCode),
            Ansi("Лумбрикс 2008 не удален: не удается удалить файл «") + ProductFolder() +
                Ansi("kv4.exe» — используется другой программой. Ничего не удалено. Закройте Лумбрикс 2008 и другие "
                     "программы, которые могут использовать его файлы, и запустите удаление еще раз."));
  CloseHandle(file);
  EXPECT_EQ(ListTree(InstallSettings->TargetFolder), before);
  ExpectStillRegistered();
  const AnsiString list = ProductFolder() + installedfiles::FileName;
  const std::string text = ReadFile(list);
  const size_t third = text.find('\n', text.find('\n') + 1) + 1;
  WriteFile(list, text.substr(0, third) + "..\\..\\boot.ini\r\n" + text.substr(third));
  for (int run = 1; run < 10; ++run)
    EXPECT_EQ(UninstallOnce(NotRemovedExitCode), Ansi("Лумбрикс 2008 не удален: список его файлов «") + list +
                                                     Ansi("» поврежден, строка 3: «..\\..\\boot.ini». Ничего не удалено."));
  EXPECT_EQ(ListTree(InstallSettings->TargetFolder), before);
  WriteFile(list, "\xEF\xBB\xBF" + text);
  EXPECT_EQ(UninstallOnce(0), Removed());
  EXPECT_FALSE(FolderThere(InstallSettings->TargetFolder));
  ExpectShortcutsAndKeysGone();
  WaitUntil([] { return TemporaryCopies().empty(); }, 30000);
  EXPECT_EQ(TemporaryCopies(), std::vector<AnsiString>());
  EXPECT_EQ(UninstallOnce(0, leftover), Ansi("Лумбрикс 2008 не установлен в папке «") +
                                            ExcludeTrailingBackslash(leftover) + Ansi("»: удалять нечего."));
  EXPECT_TRUE(TemporaryCopies().empty());
}

TEST(UninstallScenario, ARemovalProgramThatDoesNotEndInTimeIsReportedAsNotRemoved) {
  Install();
  UseSeamedUninstaller();
  // A wait shorter than any removal: the removal program is still at work
  // when the uninstaller stops waiting.
  StartUninstaller("removalwait=1");
  ExpectNotRemovedMessage();
}

TEST(UninstallScenario, AUsersFileUnderAPayloadNameIsBackWithItsContentAfterTheUninstall) {
  PrepareEngine(DemoPayload());
  ASSERT_TRUE(ForceDirectories(InstallSettings->TargetFolder));
  WriteFile(ProductFolder() + "kv4.exe", "the user's own kv4");
  TInstallRun run = RunInstall();
  ASSERT_EQ(run.Status, isSuccess) << run.RarError;
  ASSERT_NE(ReadFile(ProductFolder() + "kv4.exe"), "the user's own kv4");
  // Another product's entry keeps the maker's Start-menu folder.
  const AnsiString menuMaker = ProgramsFolderOf(false) + "\\Kestrum\\";
  WriteFile(menuMaker + "Other Product.lnk", "link");
  EXPECT_EQ(UninstallOnce(0), Removed());
  EXPECT_TRUE(WaitUntil([] { return !FileThere(ProductFolder() + "uninsts.exe"); }, 60000));
  EXPECT_EQ(ListTree(InstallSettings->TargetFolder), std::vector<AnsiString>{"kv4.exe"});
  EXPECT_EQ(ReadFile(ProductFolder() + "kv4.exe"), "the user's own kv4");
  EXPECT_EQ(ListTree(menuMaker), std::vector<AnsiString>{"Other Product.lnk"});
}

TEST(UninstallScenario, AListThatCameWithThePayloadNeverNamesTheUsersFiles) {
  // A payload that brings a list of its own naming a file of the user's.
  TScratchFolder scratch("lists");
  const AnsiString source = scratch / "src";
  ASSERT_TRUE(ForceDirectories(source));
  WriteFile(source + "\\kv4.exe", "product");
  ASSERT_TRUE(CopyFileA(BuildTreeFile("uninstaller\\uninstall.exe").c_str(), (source + "\\uninstall.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(BuildTreeFile("standins\\uninsts\\uninsts.exe").c_str(), (source + "\\uninsts.exe").c_str(), FALSE));
  const std::string header = std::string(installedfiles::Header) + "\r\n";
  WriteFile(source + "\\" + installedfiles::FileName, header + "letter.doc\r\n");
  PackFolder(source, scratch / "lists.z", {"tulbek"});
  PrepareEngine(scratch / "lists.z");
  // A folder of the user's, for which no product is registered.
  ASSERT_TRUE(ForceDirectories(InstallSettings->TargetFolder));
  WriteFile(ProductFolder() + "letter.doc", "letter");
  TInstallRun run = RunInstall();
  ASSERT_EQ(run.Status, isSuccess) << "RAR code " << run.RarError;
  EXPECT_EQ(UninstallOnce(0), Removed());
  EXPECT_EQ(ListTree(InstallSettings->TargetFolder), std::vector<AnsiString>{"letter.doc"});
  EXPECT_EQ(ReadFile(ProductFolder() + "letter.doc"), "letter");
}

// A target as long as the folder page allows, installed twice (the second
// run over the first) and removed: the user's folder is left as it was.
TEST(UninstallScenario, ATargetAtTheLengthLimitInstallsTwiceAndIsRemovedWhole) {
  PrepareEngine(DemoPayload());
  TNameLengths names;
  ASSERT_EQ(GetArchiveNameLengths(DemoPayload(), names, "tulbek"), 0);
  const AnsiString parent = "C:\\" + AnsiString(100, 'a') + "\\" + AnsiString(50, 'b');
  ASSERT_TRUE(ForceDirectories(parent));
  const AnsiString target = parent + "\\" + AnsiString(size_t(LongestTargetFolder(names)) - parent.size() - 1, 'c');
  for (int run = 0; run < 2; ++run) {
    delete InstallSettings;
    InstallSettings = new TInstallData();
    InstallSettings->TargetFolder = target;
    ASSERT_NO_FATAL_FAILURE(Install());
  }
  EXPECT_EQ(UninstallOnce(0), Removed());
  EXPECT_EQ(ListTree(parent), std::vector<AnsiString>{});
}
