// Folder globals, the path helper, the item-ID-list helpers and the
// shortcut writer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineTestSeams.hpp"
#include "EngineTestSupport.hpp"
#include "SysUtils.hpp"
#include "lib_Files.hpp"
#include "FormatText.hpp"
#include "lib_WindowsFileSystem.hpp"

using namespace enginetest;

// AddTrailingBackslash leaves an empty path empty and adds a backslash only when the path does not
// already end in one. So "C:" becomes "C:\" and "C:\" stays as it is.
TEST(PathHelpers, TrailingBackslashIsAddedOnceAndNeverToAnEmptyPath) {
  EXPECT_EQ(AddTrailingBackslash(""), "");
  EXPECT_EQ(AddTrailingBackslash("C:"), "C:\\");
  EXPECT_EQ(AddTrailingBackslash("C:\\"), "C:\\");
  EXPECT_EQ(AddTrailingBackslash("C:\\Program Files\\Kestrum\\"), "C:\\Program Files\\Kestrum\\");
  EXPECT_EQ(AddTrailingBackslash("C:\\Program Files"), "C:\\Program Files\\");
  // An empty folder makes appended names bare names.
  EXPECT_EQ(AddTrailingBackslash("") + "a.lnk", "a.lnk");
  // In a double-byte code page (932) the last character of "C:\表" is the
  // two bytes 0x95 0x5C: the folder gets its backslash.
  EngineTestSeams::AnsiCodePage = 932;
  // A byte-by-byte look at the last byte alone would see 0x5C, take it for a backslash, and add
  // nothing. The expected result needs the whole two-byte character read as one.
  EXPECT_EQ(AddTrailingBackslash("C:\\\x95\x5C"), "C:\\\x95\x5C\\");
  EXPECT_EQ(AddTrailingBackslash("C:\\\x95\x5C\\"), "C:\\\x95\x5C\\");
  // Only the final character decides. The earlier pair 0x95 0x5C and the real backslash after it
  // change nothing, so one backslash is appended at the end.
  EXPECT_EQ(AddTrailingBackslash("C:\\a\x95\x5C\\\x95\x5C"), "C:\\a\x95\x5C\\\x95\x5C\\");
  // The seam is reset so that later tests run under the default code page. The checks above are
  // EXPECTs, which do not return early, so this reset is always reached.
  EngineTestSeams::AnsiCodePage = 0;
}

// The delimiter stays in the result. With a drive and no backslash, the folder is the bare "C:".
// With no delimiter at all, it is empty.
TEST(PathHelpers, FileFolderEndsAtTheLastBackslashOrColon) {
  EXPECT_EQ(ExtractFileFolder("C:\\dir\\sub\\install.exe"), "C:\\dir\\sub\\");
  EXPECT_EQ(ExtractFileFolder("C:install.exe"), "C:");
  EXPECT_EQ(ExtractFileFolder("install.exe"), "");
  EXPECT_EQ(ExtractFileFolder("C:\\dir\\"), "C:\\dir\\");
}

TEST(PathHelpers, FormatTextFillsTheFolderIntoTheText) {
  EXPECT_EQ(FormatText(Ansi("Папка: %s."), {AnsiString("C:\\Program Files")}), Ansi("Папка: C:\\Program Files."));
  // The argument list takes strings and integers alike. Each %s or %d is filled in the order the
  // arguments appear.
  EXPECT_EQ(FormatText("%d-%d", {1, 24}), "1-24");
}

// Each folder global must match a fresh query, made either through the engine's own query function
// or directly through the shell.
TEST(FolderGlobals, HoldWhatTheQueriesAnswer) {
  ASSERT_FALSE(WindowsFolder.empty());
  EXPECT_EQ(WindowsFolder, GetWindowsPath());
  // "C:" form: a drive and a colon, no backslash.
  ASSERT_EQ(SystemDrivePath.size(), 2u);
  EXPECT_EQ(SystemDrivePath[1], ':');
  EXPECT_EQ(SystemDrivePath, GetSystemDrive());
  char desktop[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));
  EXPECT_EQ(DesktopFolder, desktop);
  char personal[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, personal, CSIDL_PERSONAL, FALSE));
  // Wine's item-ID-list path of Documents may carry a trailing backslash.
  EXPECT_EQ(ExcludeTrailingBackslash(PersonalFolder), ExcludeTrailingBackslash(personal));
}

// The fixture saves the user's ProgramFilesDir value before each test. TearDown then writes it
// back, or deletes it if there was none, so no test leaves registry state behind.
class ProgramFilesValue : public ::testing::Test {
 protected:
  static constexpr const char* Key = "Software\\Microsoft\\Windows\\CurrentVersion";
  // RegistryBytes reports through hadValue_ whether the value existed. That flag decides between
  // restoring and deleting in TearDown.
  void SetUp() override { saved_ = RegistryBytes(HKEY_CURRENT_USER, Key, "ProgramFilesDir", hadValue_); }
  void TearDown() override {
    if (hadValue_)
      SetRegistryString(HKEY_CURRENT_USER, Key, "ProgramFilesDir", saved_);
    else
      DeleteRegistryValue(HKEY_CURRENT_USER, Key, "ProgramFilesDir");
  }
  bool hadValue_ = false;
  std::string saved_;
};

// With no user value, the result is built from the system drive. For example, "C:" gives
// "C:\Program Files".
TEST_F(ProgramFilesValue, WithoutTheUserValueIsTheSystemDrivesProgramFiles) {
  DeleteRegistryValue(HKEY_CURRENT_USER, Key, "ProgramFilesDir");
  EXPECT_EQ(GetProgramFilesPath(), SystemDrivePath + "\\Program Files");
}

TEST_F(ProgramFilesValue, TheUnitStartSetsEachGlobalBeforeTheOnesThatReadIt) {
  // Without the environment value and the registry value, the system drive
  // comes from the Windows folder and Program Files from the system drive.
  // Stale values stand in the globals: a query that ran before the one it
  // depends on would read them.
  char savedDrive[64] = {};
  // The variable is saved so it can be put back afterwards. A zero return means it was not set,
  // and then it is removed again instead of restored.
  const bool hadDrive = GetEnvironmentVariableA("SystemDrive", savedDrive, sizeof(savedDrive)) != 0;
  SetEnvironmentVariableA("SystemDrive", nullptr);
  DeleteRegistryValue(HKEY_CURRENT_USER, Key, "ProgramFilesDir");
  const AnsiString windows = GetWindowsPath();
  WindowsFolder = "Q:\\Stale";
  SystemDrivePath = "R:";
  // The unit start runs with both sources missing and stale globals in place. Any query that read
  // a global before the start had refreshed it would carry "Q:" or "R:" into the results captured
  // next.
  lib_WindowsFileSystemUnit.Initialization();
  const AnsiString drive = SystemDrivePath, programFiles = ProgramFilesFolder;
  SetEnvironmentVariableA("SystemDrive", hadDrive ? savedDrive : nullptr);
  // The variable is restored and the start is run again, so the globals hold real values for every
  // later test. The captured results are checked only after that.
  lib_WindowsFileSystemUnit.Initialization();
  // The expected drive comes from the Windows folder. For example, "C:\Windows" gives "C:", and
  // then "C:\Program Files".
  EXPECT_EQ(drive, ExtractFileDrive(windows));
  EXPECT_EQ(programFiles, ExtractFileDrive(windows) + "\\Program Files");
}

TEST_F(ProgramFilesValue, TheUserValueWinsWhenPresent) {
  const AnsiString value = Ansi("D:\\Программы");
  SetRegistryString(HKEY_CURRENT_USER, Key, "ProgramFilesDir", value);
  EXPECT_EQ(GetProgramFilesPath(), value);
}

TEST(FolderQueries, UnknownEnvironmentValueAndFolderAreEmpty) {
  EXPECT_EQ(GetEnvironmentValue("ENGINE_TEST_NO_SUCH_VARIABLE"), "");
  SetEnvironmentVariableA("ENGINE_TEST_VARIABLE", Ansi("значение").c_str());
  EXPECT_EQ(GetEnvironmentValue("ENGINE_TEST_VARIABLE"), Ansi("значение"));
  // A value that does not fit the query's buffer counts as absent.
  SetEnvironmentVariableA("ENGINE_TEST_VARIABLE", std::string(3000, 'x').c_str());
  // 3000 characters exceed what the query reads, so the value is reported as absent rather than
  // cut short.
  EXPECT_EQ(GetEnvironmentValue("ENGINE_TEST_VARIABLE"), "");
  SetEnvironmentVariableA("ENGINE_TEST_VARIABLE", nullptr);
  // 0x7F is a folder id for which the test expects no folder, so the path comes back empty.
  EXPECT_EQ(GetSpecialFolderPath(0x7F), "");
}

TEST(FolderQueries, UnresolvableDesktopGivesBareShortcutNames) {
  // The seam stands in for the shell call. It fails and hands back a null list, so the path helper
  // has nothing to resolve.
  EngineTestSeams::GetSpecialFolderLocationProc = [](HWND, int, LPITEMIDLIST* list) WINAPI -> HRESULT {
    *list = nullptr;
    return E_FAIL;
  };
  AnsiString desktop = GetDesktopFolderPath();
  // The seam is cleared before the checks. Because of that, the final call below goes to the real
  // shell and must find the desktop again.
  EngineTestSeams::GetSpecialFolderLocationProc = nullptr;
  EXPECT_EQ(desktop, "");
  EXPECT_EQ(AddTrailingBackslash(desktop) + "x.lnk", "x.lnk");
  EXPECT_FALSE(GetDesktopFolderPath().empty());
}

// ---- Item-ID lists ----------------------------------------------------------

namespace {

// Builds an item-ID list from item payloads; each item gets its 2-byte count.
std::vector<BYTE> MakeList(const std::vector<std::string>& items) {
  std::vector<BYTE> bytes;
  for (const auto& item : items) {
    // The count covers the two count bytes as well as the payload. So "abc" becomes 05 00 'a' 'b'
    // 'c', written low byte first.
    USHORT cb = USHORT(item.size() + 2);
    bytes.push_back(BYTE(cb & 0xFF));
    bytes.push_back(BYTE(cb >> 8));
    bytes.insert(bytes.end(), item.begin(), item.end());
  }
  // Two zero bytes end every list, which is why an empty list is exactly two bytes.
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

// The pointer aims into the vector's storage. The vector must outlive it and must not grow while
// the pointer is in use.
LPITEMIDLIST AsList(std::vector<BYTE>& bytes) { return reinterpret_cast<LPITEMIDLIST>(bytes.data()); }

// The results of ConcatPidls and AllocZeroedPidl are freed through the shell allocator that
// SHGetMalloc returns.
void FreeList(LPITEMIDLIST list) {
  IMalloc* malloc = nullptr;
  SHGetMalloc(&malloc);
  malloc->Free(list);
  malloc->Release();
}

}  // namespace

TEST(PidlHelpers, SizeCountsItemsAndTheTerminator) {
  EXPECT_EQ(PidlSize(nullptr), 0u);
  auto empty = MakeList({});
  EXPECT_EQ(PidlSize(AsList(empty)), 2u);
  auto list = MakeList({"abc", "de", "f"});
  // For {"abc","de","f"}, the size is 5 + 4 + 3 + 2 terminator bytes = 14, which is the vector's
  // whole length.
  EXPECT_EQ(PidlSize(AsList(list)), list.size());
}

TEST(PidlHelpers, NextAndLastWalkTheItems) {
  auto list = MakeList({"abc", "de", "f"});
  LPITEMIDLIST first = AsList(list);
  LPITEMIDLIST second = NextPidlItem(first);
  // The second item starts after the first item's 5 bytes: a 2-byte count plus "abc".
  EXPECT_EQ(reinterpret_cast<BYTE*>(second) - list.data(), 5);
  // The last item starts at 5 + 4 = 9, which is the item holding "f" and not the terminator.
  EXPECT_EQ(reinterpret_cast<BYTE*>(LastPidlItem(first)) - list.data(), 9);
  EXPECT_EQ(LastPidlItem(nullptr), nullptr);
  auto empty = MakeList({});
  // A list with no items has its terminator as its own last item.
  EXPECT_EQ(LastPidlItem(AsList(empty)), AsList(empty));
}

TEST(PidlHelpers, ConcatenationJoinsItemsAndKeepsOneTerminator) {
  auto first = MakeList({"abc", "de"});
  auto second = MakeList({"xyz"});
  LPITEMIDLIST joined = ConcatPidls(AsList(first), AsList(second));
  ASSERT_NE(joined, nullptr);
  auto expected = MakeList({"abc", "de", "xyz"});
  ASSERT_EQ(PidlSize(joined), expected.size());
  EXPECT_EQ(std::memcmp(joined, expected.data(), expected.size()), 0);
  FreeList(joined);

  LPITEMIDLIST copy = ConcatPidls(nullptr, AsList(second));
  ASSERT_NE(copy, nullptr);
  // A nil first list still yields new memory. It must differ from the second list, so freeing it
  // never frees the test's own vector.
  EXPECT_NE(copy, AsList(second));
  EXPECT_EQ(std::memcmp(copy, second.data(), second.size()), 0);
  FreeList(copy);
}

TEST(PidlHelpers, ConcatenationAlwaysAllocatesTheTerminator) {
  auto list = MakeList({"abc", "de"});
  auto empty = MakeList({});
  // Every combination with a nil or empty list: the result is the other
  // list whole, in memory that holds its terminator too.
  const struct {
    LPCITEMIDLIST first, second;
    const std::vector<BYTE>* expected;
  } cases[] = {{AsList(list), nullptr, &list},        {AsList(list), AsList(empty), &list},
               {nullptr, AsList(list), &list},        {AsList(empty), AsList(list), &list},
               {nullptr, nullptr, &empty},            {AsList(empty), AsList(empty), &empty},
               {AsList(empty), nullptr, &empty}};
  IMalloc* malloc = nullptr;
  ASSERT_HRESULT_SUCCEEDED(SHGetMalloc(&malloc));
  for (const auto& c : cases) {
    LPITEMIDLIST joined = ConcatPidls(c.first, c.second);
    ASSERT_NE(joined, nullptr);
    // GetSize shows that the allocation itself holds every byte, terminator included, and not only
    // that the bytes compare equal.
    EXPECT_GE(malloc->GetSize(joined), c.expected->size());
    EXPECT_EQ(PidlSize(joined), c.expected->size());
    EXPECT_EQ(std::memcmp(joined, c.expected->data(), c.expected->size()), 0);
    FreeList(joined);
  }
  malloc->Release();
}

TEST(PidlHelpers, ZeroedAllocationIsZero) {
  LPITEMIDLIST list = AllocZeroedPidl(64);
  ASSERT_NE(list, nullptr);
  auto bytes = reinterpret_cast<const BYTE*>(list);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(bytes[i], 0) << i;
  FreeList(list);
}

namespace {

// A shell folder that answers display names and attributes as a test
// scripts them.
class TScriptedFolder : public IShellFolder {
 public:
  // Name is copied whole into each GetDisplayNameOf answer, so a test sets its kind and contents
  // beforehand.
  STRRET Name{};
  HRESULT AttributesResult = S_OK;
  SFGAOF AttributesOut = 0;
  // When this is set, GetAttributesOf leaves the caller's in/out mask as it arrived. This imitates
  // a failing call that writes nothing.
  bool LeaveMaskUnchanged = false;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the stack, so reference counts are neither kept nor able to destroy it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, PIDLIST_RELATIVE*, ULONG*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumObjects(HWND, SHCONTF, IEnumIDList**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM, PCUIDLIST_RELATIVE, PCUIDLIST_RELATIVE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT, PCUITEMID_CHILD_ARRAY, SFGAOF* inOut) override {
    if (!LeaveMaskUnchanged) *inOut = AttributesOut;
    return AttributesResult;
  }
  HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*, void**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD, SHGDNF flags, STRRET* name) override {
    LastFlags = flags;
    *name = Name;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF, PITEMID_CHILD*) override {
    return E_NOTIMPL;
  }
  // LastFlags records the flags of the most recent display-name request, so a test can check which
  // kind of name was asked for.
  SHGDNF LastFlags = 0;
};

}  // namespace

TEST(PidlHelpers, DisplayNameIsReadFromEveryStrretKind) {
  TScriptedFolder folder;
  auto item = MakeList({"..Name inside"});
  LPITEMIDLIST list = AsList(item);

  folder.Name.uType = STRRET_CSTR;
  std::strcpy(folder.Name.cStr, Ansi("Мои документы").c_str());
  EXPECT_EQ(GetItemDisplayName(&folder, list, false), Ansi("Мои документы"));
  EXPECT_EQ(folder.LastFlags, SHGDNF(SHGDN_NORMAL));

  folder.Name.uType = STRRET_OFFSET;
  // Offset 4 skips the item's 2-byte count and the two dots, leaving "Name inside" from byte 4
  // onward.
  folder.Name.uOffset = 4;
  EXPECT_EQ(GetItemDisplayName(&folder, list, true), "Name inside");
  EXPECT_EQ(folder.LastFlags, SHGDNF(SHGDN_FORPARSING));

  folder.Name.uType = STRRET_WSTR;
  const wchar_t* wide = L"Рабочий стол";
  // A wide STRRET string is allocated with the task allocator, as that kind's convention requires.
  folder.Name.pOleStr = static_cast<LPWSTR>(CoTaskMemAlloc((wcslen(wide) + 1) * sizeof(wchar_t)));
  wcscpy(folder.Name.pOleStr, wide);
  EXPECT_EQ(GetItemDisplayName(&folder, list, false), Ansi("Рабочий стол"));

  // 7 is none of the three STRRET kinds, so the name reads as empty.
  folder.Name.uType = 7;
  EXPECT_EQ(GetItemDisplayName(&folder, list, false), "");
}

TEST(PidlHelpers, AttributeTestsAnswerFalseWhenTheCallFails) {
  TScriptedFolder folder;
  auto item = MakeList({"x"});
  PCUITEMID_CHILD child = AsList(item);

  folder.AttributesOut = SFGAO_FILESYSTEM;
  EXPECT_TRUE(IsFileSystemItem(&folder, child));
  // An ancestor of file-system items counts as a file-system item as well.
  folder.AttributesOut = SFGAO_FILESYSANCESTOR;
  EXPECT_TRUE(IsFileSystemItem(&folder, child));
  // A folder bit on its own, without either file-system bit, does not make a file-system item.
  folder.AttributesOut = SFGAO_FOLDER;
  EXPECT_FALSE(IsFileSystemItem(&folder, child));
  folder.AttributesOut = SFGAO_HASSUBFOLDER;
  EXPECT_TRUE(HasSubFolders(&folder, child));
  folder.AttributesOut = 0;
  EXPECT_FALSE(HasSubFolders(&folder, child));

  // A failing call that leaves the in/out mask as it was must not read as
  // every asked-for bit being set.
  folder.LeaveMaskUnchanged = true;
  folder.AttributesResult = E_FAIL;
  // The mask still holds the asked-for bits, so only the failure result can make these answers
  // false.
  EXPECT_FALSE(IsFileSystemItem(&folder, child));
  EXPECT_FALSE(HasSubFolders(&folder, child));
}

TEST(PidlHelpers, RealFolderItemsOfTheDesktop) {
  IShellFolder* desktop = nullptr;
  ASSERT_HRESULT_SUCCEEDED(SHGetDesktopFolder(&desktop));
  std::wstring path = AnsiToWide(WindowsFolder);
  LPITEMIDLIST list = nullptr;
  ASSERT_HRESULT_SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, path.data(), nullptr, &list, nullptr));
  // The comparison ignores case because the parsing name may differ in case from the stored
  // Windows folder.
  EXPECT_TRUE(AnsiSameText(GetItemDisplayName(desktop, list, true), WindowsFolder));
  EXPECT_TRUE(IsFileSystemItem(desktop, list));
  EXPECT_TRUE(HasSubFolders(desktop, list));
  // The last item of a full list is the folder's own item.
  EXPECT_GT(PidlSize(list), PidlSize(LastPidlItem(list)));
  FreeList(list);
  desktop->Release();
}

// ---- Shortcut writer ----------------------------------------------------------

TEST(ShortcutWriter, WritesTargetDescriptionAndNothingElse) {
  TScratchFolder folder("links");
  // Cyrillic folder and link names check that the shortcut writer keeps ANSI names through to the
  // stored target.
  const AnsiString target = folder / Ansi("Лумбрикс\\kv4.exe");
  CreateDirectoryA((folder / Ansi("Лумбрикс")).c_str(), nullptr);
  WriteFile(target, "MZ");
  const AnsiString link = folder / Ansi("Лумбрикс 2008.lnk");
  // Empty arguments and an empty icon must leave those fields unset. The checks below also expect
  // an empty working folder.
  CreateShortcut(target, link, Ansi("Лумбрикс 2008 - конструктор сайтов"), "", "");
  TShortcut read = ReadShortcut(link);
  ASSERT_TRUE(read.Loaded);
  EXPECT_EQ(read.Path, target);
  EXPECT_EQ(read.Description, Ansi("Лумбрикс 2008 - конструктор сайтов"));
  EXPECT_EQ(read.Arguments, "");
  EXPECT_EQ(read.WorkingFolder, "");
  EXPECT_EQ(read.IconFile, "");

  const AnsiString withIcon = folder / "icon.lnk";
  // The arguments, quotes included, must read back exactly as written.
  CreateShortcut(target, withIcon, "", "/x \"y\"", folder / "qzarc.ico");
  read = ReadShortcut(withIcon);
  ASSERT_TRUE(read.Loaded);
  EXPECT_EQ(read.Arguments, "/x \"y\"");
  EXPECT_EQ(read.IconFile, folder / "qzarc.ico");
}
