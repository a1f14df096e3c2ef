// uninsts.exe: its command-line rule, the removal of exactly what the list of
// installed files names, its refusals, and the program itself started as the
// uninstaller starts it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "InstalledFilesList.hpp"
#include "ListRemoval.hpp"
#include "WinApi.hpp"

using namespace uninsts;
namespace fs = std::filesystem;

namespace {

// Gives each test its own folder under the temp path, made on construction and deleted with
// everything in it on destruction. The name joins the process id, the tick count and a counter, so
// neither tests run in parallel processes nor two folders made in the same tick share a folder.
class TempFolder {
 public:
  TempFolder() {
    // Shared by every TempFolder in the process; the atomic increment gives each one a distinct
    // suffix even within one tick.
    static std::atomic<unsigned> counter{0};
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = fs::path(temp) / (L"uninsts-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(counter++));
    fs::create_directories(path_);
  }
  // Attributes are set to normal before remove_all, so read-only, hidden or system entries a
  // failed test leaves behind are cleared first. The error_code overloads keep the destructor from
  // throwing when the folder is already gone.
  ~TempFolder() {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Creates any missing parent folders, then writes the content in binary so no CR is added to line
// ends. Attributes are set only when nonzero, and only after writing, because the file must exist
// first. Calling it again on a file made read-only would fail to write.
void Touch(const fs::path& path, const std::string& content = "x", DWORD attributes = 0) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  if (attributes) SetFileAttributesW(path.c_str(), attributes);
}

// Converts in two passes: with length -1 the first call counts the terminator too, so pop_back
// drops it. For L"глава.txt", n is 10 bytes for the five Cyrillic letters, plus 4 for ".txt", plus
// 1, giving 15; the result has 14.
std::string Utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  out.pop_back();
  return out;
}

// Each name goes to UTF-8 and installedfiles::Format builds the text, written in binary under
// installedfiles::FileName in the product folder. In these tests, a name ending in a backslash
// names a folder and "a|b" names a file with its moved-aside original.
void WriteList(const fs::path& product, const std::vector<std::wstring>& names) {
  std::vector<std::string> utf8;
  for (const auto& name : names) utf8.push_back(Utf8(name));
  std::ofstream(product / installedfiles::FileName, std::ios::binary) << installedfiles::Format(utf8);
}

// A product folder as the install leaves it, with awkward attributes and
// Cyrillic names, and its list.
const std::vector<std::wstring> ProductNames = {
    L"kv4.exe",          L"uninstall.exe",           L"Storage\\",          L"Storage\\Tutorial\\",
    L"Storage\\Tutorial\\index.htm", L"Справка\\", L"Справка\\глава.txt", L"readonly-folder\\",
    L"readonly-folder\\file.bin",    L"empty\\",   L"empty\\nested\\"};

// Builds on disk exactly what ProductNames lists: each listed folder and file exists, and the list
// itself is written last. The default name has Cyrillic letters and a space, which the
// command-line tests must carry through quoting.
fs::path MakeProduct(const fs::path& root, const wchar_t* name = L"Лумбрикс 2008") {
  const fs::path product = root / name;
  Touch(product / L"kv4.exe");
  Touch(product / L"uninstall.exe");
  Touch(product / L"Storage" / L"Tutorial" / L"index.htm", "<html>", FILE_ATTRIBUTE_READONLY);
  Touch(product / L"Справка" / L"глава.txt", "text", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  Touch(product / L"readonly-folder" / L"file.bin", "bin", FILE_ATTRIBUTE_READONLY);
  // The folder gets its read-only attribute only after its file is written, so the removal must
  // clear it on a folder as well as on files.
  SetFileAttributesW((product / L"readonly-folder").c_str(), FILE_ATTRIBUTE_READONLY);
  // Both folders are listed and neither holds a file, so nested must go before empty for the
  // product folder to end up gone.
  fs::create_directories(product / L"empty" / L"nested");
  WriteList(product, ProductNames);
  return product;
}

// The user's own things beside the product's: a file in the product folder,
// one in a product sub-folder, and a folder of their own.
void AddUsersFiles(const fs::path& product) {
  // None of these names is in ProductNames. The file in Storage keeps that listed folder, and "Мои
  // сайты" is unlisted, so it stays whole.
  Touch(product / L"Мои заметки.txt", "notes");
  Touch(product / L"Storage" / L"мой шаблон.htm", "template");
  Touch(product / L"Мои сайты" / L"сайт" / L"index.html", "site");
}

// Converts to the ANSI code page for CreateProcessA in the same two passes. resize(n - 1) drops
// the terminator the count included.
std::string Ansi(const fs::path& path) {
  const std::wstring w = path.wstring();
  const int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

// Starts uninsts.exe with the given argument text and returns its exit code.
DWORD RunUninsts(const std::string& arguments) {
  // UNINSTS_EXE is quoted because its path may hold blanks. The arguments are appended as given,
  // so callers quote each one themselves.
  std::string commandLine = std::string("\"") + UNINSTS_EXE + "\" " + arguments;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // When the process cannot start, 0xFFFFFFFF is returned, so the caller's comparison with an
  // expected exit code fails instead of passing.
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return 0xFFFFFFFF;
  // Waits at most 60 seconds. A process still running then reports STILL_ACTIVE (259) as its code.
  // If GetExitCodeProcess itself fails, the code stays 0xFFFFFFFF.
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

// Produces "C:\...\folder\" with the backslash right before the closing quote. SplitCommandLine
// takes no escapes, so it keeps C:\...\folder\; a splitter that read \" as an escaped quote would
// join the arguments.
std::string Quoted(const fs::path& folder) { return "\"" + Ansi(folder) + "\\\""; }

// What is under the folder, relative to it and sorted.
std::vector<fs::path> TreeOf(const fs::path& folder) {
  // Folders are listed as well as files. The paths are made relative and sorted, so two listings
  // compare entry by entry whatever the enumeration order. Without an error_code the iterator
  // throws if the folder is missing.
  std::vector<fs::path> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    tree.push_back(fs::relative(entry.path(), folder));
  std::sort(tree.begin(), tree.end());
  return tree;
}

}  // namespace

// The cases traced: in the second, a, then a quote turns quoting on for "b c", a quote turns it
// off, then d, giving "ab cd"; tabs separate like blanks. In the fourth, each backslash is kept
// and the quote after it only toggles, giving \x y\. Blanks alone give an empty vector, not one
// empty argument.
TEST(CommandLine, QuotesToggleAndBackslashesStayAsTheyAre) {
  EXPECT_EQ(SplitCommandLine("uninsts.exe \"C:\\Program Files\\Kestrum\\Lumbrix 2008\\\" \"C:\\Menu\\Lumbrix\\\""),
            (std::vector<std::string>{"uninsts.exe", "C:\\Program Files\\Kestrum\\Lumbrix 2008\\", "C:\\Menu\\Lumbrix\\"}));
  EXPECT_EQ(SplitCommandLine("  a\"b c\"d\t\te  "), (std::vector<std::string>{"ab cd", "e"}));
  EXPECT_EQ(SplitCommandLine("p \"unterminated quote"), (std::vector<std::string>{"p", "unterminated quote"}));
  EXPECT_EQ(SplitCommandLine("p \\\"x y\\\""), (std::vector<std::string>{"p", "\\x y\\"}));
  EXPECT_TRUE(SplitCommandLine("   ").empty());
}

// The trailing backslash on the product path is accepted. The product folder itself goes, because
// every entry in it was listed or is the list and uninstall.exe, while the temp folder above it is
// left.
TEST(Removal, TheListedProductGoesWithReadOnlyHiddenAndNestedContents) {
  TempFolder temp;
  const fs::path product = MakeProduct(temp.Path());
  EXPECT_EQ(RemoveProduct(product.wstring() + L"\\", L""), Outcome::Removed);
  EXPECT_FALSE(fs::exists(product));
  EXPECT_TRUE(fs::exists(temp.Path()));
}

// Storage is listed, yet it stays because the user's template is in it; Storage\Tutorial, which
// holds only listed files, goes. The file's content is checked too, showing it was left in place
// rather than rewritten.
TEST(Removal, TheUsersFilesStayWithTheFoldersThatHoldThem) {
  TempFolder temp;
  const fs::path product = MakeProduct(temp.Path());
  AddUsersFiles(product);
  EXPECT_EQ(RemoveProduct(product.wstring(), L""), Outcome::Removed);
  EXPECT_EQ(TreeOf(product), (std::vector<fs::path>{L"Storage", L"Storage\\мой шаблон.htm", L"Мои заметки.txt",
                                                   L"Мои сайты", L"Мои сайты\\сайт", L"Мои сайты\\сайт\\index.html"}));
  std::ifstream kept(product / L"Storage" / L"мой шаблон.htm", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "template");
}

// Only kv4.exe and Storage\index.htm exist as listed. After the product's index.htm is deleted,
// the backup is renamed to its name, keeping the backup's content and read-only attribute. For
// gone.txt neither name exists, and an entry that is not there counts as gone, so the outcome is
// still Removed.
TEST(Removal, AUsersFileMovedAsideGoesBackInPlaceOfTheProductsCopy) {
  TempFolder temp;
  const fs::path product = temp.Path() / L"Lumbrix 2008";
  Touch(product / L"kv4.exe", "the product's");
  Touch(product / L"Storage" / L"index.htm", "the product's page");
  Touch(product / L"Storage" / L"index.htm.lumbrix-original", "the user's page", FILE_ATTRIBUTE_READONLY);
  // The user has removed the other backup, and its installed copy.
  WriteList(product, {L"kv4.exe", L"Storage\\", L"Storage\\index.htm|Storage\\index.htm.lumbrix-original",
                      L"gone.txt|gone.txt.lumbrix-original"});
  EXPECT_EQ(RemoveProduct(product.wstring(), L""), Outcome::Removed);
  std::ifstream restored(product / L"Storage" / L"index.htm", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(restored), {}), "the user's page");
  EXPECT_EQ(GetFileAttributesW((product / L"Storage" / L"index.htm").c_str()) & FILE_ATTRIBUTE_READONLY,
            DWORD{FILE_ATTRIBUTE_READONLY});
  EXPECT_FALSE(fs::exists(product / L"Storage" / L"index.htm.lumbrix-original"));
  EXPECT_FALSE(fs::exists(product / L"kv4.exe"));
}

// The product folder stays too, since Storage, which was never listed, is still in it.
TEST(Removal, AFolderThatWasThereBeforeTheInstallStaysEvenEmpty) {
  // The list names only what the install created: "Storage" was the
  // user's, so it stays though the product's file in it goes.
  TempFolder temp;
  const fs::path product = temp.Path() / L"product";
  Touch(product / L"Storage" / L"index.htm");
  Touch(product / L"kv4.exe");
  WriteList(product, {L"kv4.exe", L"Storage\\index.htm"});
  EXPECT_EQ(RemoveProduct(product.wstring(), L""), Outcome::Removed);
  EXPECT_TRUE(fs::is_directory(product / L"Storage"));
  EXPECT_TRUE(fs::is_empty(product / L"Storage"));
  EXPECT_FALSE(fs::exists(product / installedfiles::FileName));
}

TEST(Removal, AListThatIsNotOneRemovesNothingAndNamesItsFirstBadLine) {
  TempFolder temp;
  const fs::path folder = temp.Path() / L"Документы";
  Touch(folder / L"письмо.txt");
  Touch(folder / L"uninstall.exe");
  Touch(folder / L"kv4.exe");
  const fs::path menu = temp.Path() / L"Menu";
  fs::create_directories(menu);
  TReport report;
  EXPECT_EQ(RemoveProduct(folder.wstring(), menu.wstring(), &report), Outcome::NoList);
  const std::string header = std::string(installedfiles::Header) + "\r\n";
  const std::pair<std::string, std::uint32_t> lists[] = {
      {"kv4.exe\r\nuninstall.exe\r\n", 1},                    // another file's first line
      {header + "kv4.exe\r\n..\\..\\important.txt\r\n", 3},  // out of the folder
      {header + "\r\nkv4.exe\r\n\xEF\xF0\xE8\r\n", 4},          // not UTF-8, after an empty line
      {header + "C:\\Windows\\win.ini\n", 2},
      {header + "\\\\server\\share\\x\n", 2},
      {header + "kv4.exe\nCON\n", 3}};
  for (const auto& [text, line] : lists) {
    Touch(folder / installedfiles::FileName, text);
    EXPECT_EQ(RemoveProduct(folder.wstring(), menu.wstring(), &report), Outcome::DamagedList) << text;
    EXPECT_EQ(report.Where, line) << text;
  }
  for (const wchar_t* name : {L"письмо.txt", L"uninstall.exe", L"kv4.exe"}) EXPECT_TRUE(fs::exists(folder / name));
  // Nothing was removed, so the Start-menu folder is left even though it is empty.
  EXPECT_TRUE(fs::exists(menu)) << "the Start-menu folder waits for a product that was removed";
  // The byte-order mark a text editor writes is no damage.
  Touch(folder / installedfiles::FileName, "\xEF\xBB\xBF" + header + "kv4.exe\r\n");
  EXPECT_EQ(RemoveProduct(folder.wstring(), menu.wstring()), Outcome::Removed);
  EXPECT_FALSE(fs::exists(folder / L"kv4.exe"));
}

TEST(Removal, RootsAndRelativePathsAreRefused) {
  for (const wchar_t* path : {L"C:\\", L"C:", L"C:/", L"Z:\\", L"\\\\server\\share\\", L"\\\\server\\share", L".",
                              L"relative\\folder", L"", L"\\\\?\\C:\\"}) {
    EXPECT_EQ(RemoveProduct(path, L""), Outcome::BadArguments) << fs::path(path).string();
  }
  TempFolder temp;
  const fs::path product = MakeProduct(temp.Path());
  EXPECT_EQ(RemoveProduct(product.wstring(), L"C:\\"), Outcome::BadArguments);
  EXPECT_TRUE(fs::exists(product / L"kv4.exe")) << "a bad Start-menu folder stops it all";
}

// Only the named Start-menu folder goes, not the Kestrum folder above it. The second product can
// be made at the same path because the first one was removed whole.
TEST(Removal, TheStartMenuFolderGoesOnlyWhenEmpty) {
  TempFolder temp;
  const fs::path menu = temp.Path() / L"Kestrum" / L"Lumbrix 2008";
  fs::create_directories(menu);
  EXPECT_EQ(RemoveProduct(MakeProduct(temp.Path()).wstring(), menu.wstring()), Outcome::Removed);
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_TRUE(fs::exists(temp.Path() / L"Kestrum"));
  // A shortcut of the user's own keeps it.
  Touch(menu / L"Мой ярлык.lnk");
  EXPECT_EQ(RemoveProduct(MakeProduct(temp.Path()).wstring(), menu.wstring()), Outcome::Removed);
  EXPECT_TRUE(fs::exists(menu / L"Мой ярлык.lnk"));
}

// The handle shares nothing, so uninstall.exe cannot be deleted until the thread closes it after
// 500 ms. A Removed outcome means the removal retried instead of stopping. The join comes before
// the checks so the handle is surely closed.
TEST(Removal, AFileInUseForAMomentIsRetried) {
  TempFolder temp;
  const fs::path product = MakeProduct(temp.Path());
  HANDLE held = CreateFileW((product / L"uninstall.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread release([held] {
    Sleep(500);
    CloseHandle(held);
  });
  EXPECT_EQ(RemoveProduct(product.wstring(), L""), Outcome::Removed);
  release.join();
  EXPECT_FALSE(fs::exists(product));
}

// A process started from the product's kv4.exe keeps its image file in use. glava.txt is held with
// read sharing only, without delete sharing. Where here is the zero-based list index: kv4.exe is
// entry 0 of ProductNames, and "Справка\глава.txt" is entry 6, after uninstall.exe, Storage\,
// Storage\Tutorial\, its index.htm and "Справка\". While both are in use, the earlier entry is
// named.
TEST(Removal, AFileInUseOrARunningProgramRemovesNothingAndIsNamed) {
  TempFolder temp;
  const fs::path product = MakeProduct(temp.Path());
  // A running program: a copy of this one, waiting for this test to end.
  ASSERT_TRUE(CopyFileW(fs::path(UNINSTS_EXE).c_str(), (product / L"kv4.exe").c_str(), FALSE));
  std::wstring line = L"\"" + (product / L"kv4.exe").wstring() + L"\" /after " + std::to_wstring(GetCurrentProcessId());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION running{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &running));
  HANDLE held = CreateFileW((product / L"Справка" / L"глава.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::vector<fs::path> before = TreeOf(product);
  TReport report;
  EXPECT_EQ(RemoveProduct(product.wstring(), L"", &report), Outcome::Blocked);
  EXPECT_EQ(report.Why, Reason::InUse);
  EXPECT_EQ(report.Where, 0u) << "kv4.exe, the list's first name";
  TerminateProcess(running.hProcess, 0);
  WaitForSingleObject(running.hProcess, 60000);
  CloseHandle(running.hThread);
  CloseHandle(running.hProcess);
  EXPECT_EQ(RemoveProduct(product.wstring(), L"", &report), Outcome::Blocked);
  EXPECT_EQ(report.Where, 6u) << "the held file";
  // The check clears attributes while it tries each entry; a blocked run must leave both the tree
  // and the read-only attribute on index.htm as they were.
  EXPECT_EQ(TreeOf(product), before) << "nothing went, attributes were put back";
  EXPECT_EQ(GetFileAttributesW((product / L"Storage" / L"Tutorial" / L"index.htm").c_str()) & FILE_ATTRIBUTE_READONLY,
            DWORD{FILE_ATTRIBUTE_READONLY});
  CloseHandle(held);
  EXPECT_EQ(RemoveProduct(product.wstring(), L""), Outcome::Removed);
  EXPECT_FALSE(fs::exists(product));
}

// The name is listed as a file, without a trailing backslash, but is now a folder, so it is left
// alone with its contents while the outcome is still Removed.
TEST(Removal, AListedNameThatIsAFolderNowIsNotDeleted) {
  TempFolder temp;
  const fs::path product = temp.Path() / L"product";
  Touch(product / L"kv4.exe" / L"user.txt");  // a folder of the user's by that name
  WriteList(product, {L"kv4.exe"});
  EXPECT_EQ(RemoveProduct(product.wstring(), L""), Outcome::Removed);
  EXPECT_TRUE(fs::exists(product / L"kv4.exe" / L"user.txt"));
}

namespace {

// True for any reparse point, so a junction counts as a link as well as a symbolic link.
bool IsLink(const fs::path& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The host's program with the given arguments (UTF-8 host names; a wide
// command line carries them unchanged). Wine does not wait for a host
// program through its process handle: the caller waits for its effect.
bool StartHostProgram(const std::wstring& commandLine) {
  // Copied because CreateProcessW needs a writable command-line buffer. Both handles are closed at
  // once, so the result tells only whether the program started.
  std::wstring line = commandLine;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

std::wstring HostName(const fs::path& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  // The function is looked up at run time. Where kernel32 lacks it, unixName is null and an empty
  // name is returned, which TDirectoryLink takes as failure.
  auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  const char* utf8 = unixName ? unixName(path.c_str()) : nullptr;
  if (!utf8) return {};
  std::wstring out(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), static_cast<int>(out.size()));
  out.pop_back();
  return out;
}

// A directory link by the system's call; where that is a stub (Wine), a
// host symbolic link made by the host's ln, which Wine shows as a link. It
// goes again with the object (Wine's own calls would follow it).
class TDirectoryLink {
 public:
  // CreateSymbolicLinkW is also looked up at run time, with flag 1 asking for a directory link.
  // Success also needs IsLink, because a stub may report success without making one. Otherwise the
  // host's ln is started, and since its process cannot be waited on, the constructor polls up to
  // 1200 times 50 ms, 60 seconds, for the link to appear.
  TDirectoryLink(const fs::path& link, const fs::path& target) : link_(link) {
    using CreateLink = BOOLEAN(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
    auto create = reinterpret_cast<CreateLink>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkW")));
    constexpr DWORD kDirectoryLink = 1;
    if (create && create(link.c_str(), target.c_str(), kDirectoryLink) && IsLink(link)) {
      made_ = true;
      return;
    }
    host_ = HostName(link);
    const std::wstring from = HostName(target);
    if (host_.empty() || from.empty() || !StartHostProgram(L"Z:\\bin\\ln -s \"" + from + L"\" \"" + host_ + L"\""))
      return;
    for (int i = 0; i < 1200 && !IsLink(link); ++i) Sleep(50);
    made_ = IsLink(link);
  }
  // A link made by the system call goes with RemoveDirectoryW, which removes the link and not the
  // target's files. A host link goes with rm -f, polled for up to 60 seconds until its name no
  // longer resolves.
  ~TDirectoryLink() {
    if (!made_) return;
    if (host_.empty()) {
      RemoveDirectoryW(link_.c_str());
    } else if (StartHostProgram(L"Z:\\bin\\rm -f \"" + host_ + L"\"")) {
      for (int i = 0; i < 1200 && GetFileAttributesW(link_.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
    }
  }
  bool Made() const { return made_; }

 private:
  fs::path link_;
  // Empty when the system call made the link; otherwise the host name the destructor passes to rm.
  std::wstring host_;
  // Stays false when both ways fail; the destructor then does nothing and the test skips.
  bool made_ = false;
};

}  // namespace

// A missing file yields an empty string, so a deleted user file fails the comparison.
std::string Content(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Removal, AListedFolderReplacedByALinkIsNeverEnteredAndTheListStays) {
  TempFolder temp;
  // ASCII names: the host's ln gets them through Wine's command line.
  const fs::path product = temp.Path() / L"Lumbrix 2008";
  const fs::path outside = temp.Path() / L"user data";
  Touch(outside / L"index.htm", "the user's own page");
  Touch(product / L"kv4.exe");
  Touch(product / L"uninstall.exe");
  WriteList(product, {L"kv4.exe", L"uninstall.exe", L"Storage\\", L"Storage\\index.htm"});
  TDirectoryLink link(product / L"Storage", outside);
  if (!link.Made()) GTEST_SKIP() << "no way to make a directory link here";
  // Confirms the link really leads to the user's page before the removal is tried through it.
  ASSERT_TRUE(fs::exists(product / L"Storage" / L"index.htm"));
  // What lies under the link could not be looked at: nothing is removed.
  EXPECT_EQ(RemoveProduct(product.wstring(), L""), Outcome::Blocked);
  EXPECT_EQ(Content(outside / L"index.htm"), "the user's own page");
  EXPECT_TRUE(fs::exists(product / L"kv4.exe"));
  EXPECT_TRUE(IsLink(product / L"Storage")) << "the link is the user's; it stays";
  EXPECT_TRUE(fs::exists(product / installedfiles::FileName));
  EXPECT_TRUE(fs::exists(product / L"uninstall.exe")) << "the uninstaller stays for another try";
}

// The staged link is made beforehand, outside the product folder. Holding a.txt without sharing
// makes the removal wait on it while the thread tries to move Storage away. The move must fail
// while the removal holds the folder open without delete sharing; linked then stays false by
// short-circuit. Only after that is a.txt released, so the removal can finish.
TEST(Removal, AFolderIsHeldWhileItsEntriesGoSoItCannotBeSwappedForALink) {
  TempFolder temp;
  const fs::path product = temp.Path() / L"Lumbrix 2008";
  const fs::path outside = temp.Path() / L"user data";
  Touch(outside / L"a.txt", "user a");
  Touch(outside / L"b.txt", "user b");
  Touch(product / L"Storage" / L"a.txt");
  Touch(product / L"Storage" / L"b.txt");
  WriteList(product, {L"Storage\\", L"Storage\\a.txt", L"Storage\\b.txt"});
  // The removal waits for a.txt; meanwhile the folder is moved away and a
  // link to the user's folder put in its place, if the system lets it.
  const fs::path staged = temp.Path() / L"staged";
  TDirectoryLink link(staged, outside);
  if (!link.Made()) GTEST_SKIP() << "no way to make a directory link here";
  HANDLE held = CreateFileW((product / L"Storage" / L"a.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  bool moved = false, linked = false;
  std::thread swapper([&] {
    Sleep(500);
    moved = MoveFileW((product / L"Storage").c_str(), (product / L"moved").c_str()) != 0;
    linked = moved && MoveFileW(staged.c_str(), (product / L"Storage").c_str()) != 0;
    CloseHandle(held);
  });
  const Outcome outcome = RemoveProduct(product.wstring(), L"");
  swapper.join();
  EXPECT_EQ(Content(outside / L"a.txt"), "user a");
  EXPECT_EQ(Content(outside / L"b.txt"), "user b");
  EXPECT_FALSE(moved) << "the folder was not held";
  EXPECT_FALSE(linked);
  EXPECT_EQ(outcome, Outcome::Removed);
  EXPECT_FALSE(fs::exists(product));
}

// Each argument ends in a backslash before its closing quote, as Quoted makes it. Exit code 0 is
// expected for the full removal, while the user's notes stay.
TEST(Program, RemovesTheListedProductAndTheEmptyStartMenuFolder) {
  TempFolder temp;
  const fs::path product = MakeProduct(temp.Path());
  AddUsersFiles(product);
  const fs::path menu = temp.Path() / L"Kestrum" / L"Lumbrix 2008";
  fs::create_directories(menu);
  EXPECT_EQ(RunUninsts(Quoted(product) + " " + Quoted(menu)), 0u);
  EXPECT_FALSE(fs::exists(product / L"kv4.exe"));
  EXPECT_TRUE(fs::exists(product / L"Мои заметки.txt"));
  EXPECT_FALSE(fs::exists(menu));
}

// A folder without a list gives the NoList code and keeps its file. Both no arguments and a
// relative folder give BadArguments.
TEST(Program, ExitCodesSayWhatBecameOfTheProduct) {
  TempFolder temp;
  const fs::path folder = temp.Path() / L"Документы";
  Touch(folder / L"письмо.txt");
  EXPECT_EQ(RunUninsts(Quoted(folder)), DWORD(Outcome::NoList));
  EXPECT_TRUE(fs::exists(folder / L"письмо.txt"));
  EXPECT_EQ(RunUninsts(""), DWORD(Outcome::BadArguments));
  EXPECT_EQ(RunUninsts("\"relative\\\""), DWORD(Outcome::BadArguments));
  const fs::path product = MakeProduct(temp.Path());
  EXPECT_EQ(RunUninsts(Quoted(product)), 0u);
  EXPECT_FALSE(fs::exists(product));
}
