/*
 * Reads the system's folders into five globals at unit start-up and clears them at shut-down, and
 * offers a path helper, a shortcut writer and shell item-ID-list helpers. Start-up fills the
 * globals in a fixed order: GetSystemDrive reads WindowsFolder and GetProgramFilesPath reads
 * SystemDrivePath, so a query run before start-up sees empty strings there. Item-ID lists are
 * walked as runs of items, each led by its two-byte size and ended by a zero size. Lists this code
 * allocates or receives come from the shell allocator and go back to it. Platform checks choose
 * the wide or the ANSI call.
 */
#include "lib_WindowsFileSystem.hpp"

#include <cstring>
#include <vector>

#include "CodePages.hpp"
#include "ComObj.hpp"
#include "EngineTestSeams.hpp"
#include "Registry.hpp"
#include "SysUtils.hpp"

AnsiString WindowsFolder;
AnsiString SystemDrivePath;
AnsiString ProgramFilesFolder;
AnsiString DesktopFolder;
AnsiString PersonalFolder;

namespace EngineTestSeams {
// When set, GetSpecialFolderPath calls this instead of SHGetSpecialFolderLocation; null means the
// shell's own call is used.
HRESULT(WINAPI* GetSpecialFolderLocationProc)(HWND, int, LPITEMIDLIST*) = nullptr;
}

AnsiString AddTrailingBackslash(const AnsiString& path) {
  if (path.empty()) return path;
  const char* end = path.c_str() + path.size();
  // CharPrevExA steps back one whole character, so the check holds only for a single-byte "\" at
  // the end: for "ab\" last is end-1, but when the final "\" byte is the trail byte of a
  // double-byte character, last is end-2 and a backslash is added.
  const char* last = CharPrevExA(WORD(AnsiCodePage()), path.c_str(), end, 0);
  if (last == end - 1 && *last == '\\') return path;
  return path + "\\";
}

DWORD FileAttributesOf(const WideString& path) {
  if (Win32Platform == VER_PLATFORM_WIN32_NT) return GetFileAttributesW(path.c_str());
  return GetFileAttributesA(WideToAnsi(path).c_str());
}

// ---- Folder queries ---------------------------------------------------------

AnsiString GetSpecialFolderPath(int csidl) {
  IMalloc* malloc = nullptr;
  // Without the allocator the item-ID list could not be freed, so no path is looked up at all.
  if (FAILED(SHGetMalloc(&malloc)) || !malloc) return AnsiString();
  auto locate = EngineTestSeams::GetSpecialFolderLocationProc
                    ? EngineTestSeams::GetSpecialFolderLocationProc
                    : &SHGetSpecialFolderLocation;
  AnsiString result;
  LPITEMIDLIST list = nullptr;
  if (SUCCEEDED(locate(nullptr, csidl, &list)) && list) {
    char buffer[MAX_PATH + 1] = {};
    if (SHGetPathFromIDListA(list, buffer)) result = buffer;
    // The list is freed through the shell allocator whether or not a path was found.
    malloc->Free(list);
  }
  malloc->Release();
  return result;
}

AnsiString GetDesktopFolderPath() { return GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY); }

AnsiString GetPersonalFolderPath() { return GetSpecialFolderPath(CSIDL_PERSONAL); }

AnsiString GetWindowsPath() {
  char buffer[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryA(buffer, sizeof(buffer));
  // The call returns 0 on failure and, when the buffer is too small, the size it needs, which is
  // at least MAX_PATH; both give an empty string.
  if (length == 0 || length >= sizeof(buffer)) return AnsiString();
  return AnsiString(buffer, length);
}

AnsiString GetEnvironmentValue(const AnsiString& name) {
  std::vector<char> buffer(2048);
  DWORD length = GetEnvironmentVariableA(name.c_str(), buffer.data(), DWORD(buffer.size()));
  // A value that does not fit is reported by its needed size; it lies
  // outside what this query handles and counts as absent.
  if (length == 0 || length >= buffer.size()) return AnsiString();
  return AnsiString(buffer.data(), length);
}

AnsiString GetSystemDrive() {
  AnsiString result;
  if (Win32Platform == VER_PLATFORM_WIN32_NT) result = GetEnvironmentValue("SystemDrive");
  // On NT the SystemDrive variable comes first; otherwise, or when it is absent, the drive of the
  // Windows folder is used, e.g. "C:" from "C:\WINDOWS", and "C:" is the last resort.
  if (result.empty()) result = ExtractFileDrive(WindowsFolder);
  if (result.empty()) result = "C:";
  return result;
}

AnsiString GetProgramFilesPath() {
  AnsiString result;
  TRegistry registry;
  try {
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (registry.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion", true))
      result = registry.ReadString("ProgramFilesDir");
    // A missing key or empty value gives the system drive plus "Program Files", e.g. "C:\Program
    // Files".
    if (result.empty()) result = AddTrailingBackslash(SystemDrivePath) + "Program Files";
  } catch (const Exception&) {
    // A registry exception leaves only the bare system drive, e.g. "C:".
    result = SystemDrivePath;
  }
  return result;
}

// ---- Shortcut writer --------------------------------------------------------

void CreateShortcut(const AnsiString& target, const AnsiString& linkFile,
                    const AnsiString& description, const AnsiString& arguments,
                    const AnsiString& iconFile) {
  // Only SetPath and Save have their results checked; failures of the other setters are ignored.
  TComPtr<IUnknown> object = CreateComObject(CLSID_ShellLink);
  TComPtr<IShellLinkA> link = QueryInterfaceChecked<IShellLinkA>(object.Get(), IID_IShellLinkA);
  TComPtr<IPersistFile> file = QueryInterfaceChecked<IPersistFile>(object.Get(), IID_IPersistFile);
  link->SetArguments(arguments.c_str());
  link->SetDescription(description.c_str());
  // A shortcut that points nowhere is no shortcut.
  OleCheck(link->SetPath(target.c_str()));
  if (!iconFile.empty()) link->SetIconLocation(iconFile.c_str(), 0);
  // A shortcut that could not be written is a failed step, not a success.
  OleCheck(file->Save(AnsiToWide(linkFile).c_str(), FALSE));
}

// ---- Item-ID-list helpers ---------------------------------------------------

namespace {

// Item counts may sit at any byte offset, so they are read by copying.
USHORT ItemCount(LPCITEMIDLIST item) {
  USHORT cb;
  std::memcpy(&cb, item, sizeof(cb));
  return cb;
}

bool AttributeSet(IShellFolder* folder, LPCITEMIDLIST item, SFGAOF mask) {
  // The mask goes in as well as out: it tells GetAttributesOf which attributes are asked for.
  SFGAOF attributes = mask;
  // A failed call may leave the mask as it was; it must not read as "set".
  if (FAILED(folder->GetAttributesOf(1, &item, &attributes))) return false;
  return (attributes & mask) != 0;
}

}  // namespace

LPITEMIDLIST AllocZeroedPidl(UINT size) {
  IMalloc* malloc = nullptr;
  if (FAILED(SHGetMalloc(&malloc)) || !malloc) return nullptr;
  // Alloc leaves the memory as it finds it; zeroing means an unfilled list already ends in a
  // terminator.
  void* memory = malloc->Alloc(size);
  if (memory) ZeroMemory(memory, size);
  malloc->Release();
  return static_cast<LPITEMIDLIST>(memory);
}

LPITEMIDLIST NextPidlItem(LPCITEMIDLIST item) {
  auto bytes = reinterpret_cast<const BYTE*>(item);
  // Advances by the item's own size; on the terminator, size 0, it returns the same item, so loops
  // test ItemCount before stepping.
  return reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE*>(bytes + ItemCount(item)));
}

UINT PidlSize(LPCITEMIDLIST list) {
  if (!list) return 0;
  // The size includes the terminator: items of 20 and 14 bytes give 2 + 20 + 14 = 36.
  UINT size = sizeof(USHORT);
  for (LPCITEMIDLIST item = list; ItemCount(item) != 0; item = NextPidlItem(item))
    size += ItemCount(item);
  return size;
}

LPITEMIDLIST LastPidlItem(LPCITEMIDLIST list) {
  if (!list) return nullptr;
  LPCITEMIDLIST last = list;
  // For an empty list, whose first count is zero, the list itself is returned.
  for (LPCITEMIDLIST item = list; ItemCount(item) != 0; item = NextPidlItem(item)) last = item;
  return const_cast<LPITEMIDLIST>(last);
}

LPITEMIDLIST ConcatPidls(LPCITEMIDLIST first, LPCITEMIDLIST second) {
  // The items of both lists, then one terminator, which is always reserved:
  // a nil or empty list contributes no items, never a missing terminator.
  const UINT firstItems = first ? PidlSize(first) - sizeof(USHORT) : 0;
  const UINT secondItems = second ? PidlSize(second) - sizeof(USHORT) : 0;
  // Lists of 36 and 16 bytes give 34 + 14 + 2 = 50 bytes; the last two stay zero from
  // AllocZeroedPidl and form the terminator.
  LPITEMIDLIST result = AllocZeroedPidl(firstItems + secondItems + sizeof(USHORT));
  if (!result) return nullptr;
  auto bytes = reinterpret_cast<BYTE*>(result);
  if (firstItems) std::memcpy(bytes, first, firstItems);
  if (secondItems) std::memcpy(bytes + firstItems, second, secondItems);
  return result;
}

AnsiString GetItemDisplayName(IShellFolder* folder, LPCITEMIDLIST item, bool forParsing) {
  return WideToAnsi(GetItemDisplayNameWide(folder, item, forParsing));
}

WideString GetItemDisplayNameWide(IShellFolder* folder, LPCITEMIDLIST item, bool forParsing) {
  STRRET name;
  ZeroMemory(&name, sizeof(name));
  if (FAILED(folder->GetDisplayNameOf(item, forParsing ? SHGDN_FORPARSING : SHGDN_NORMAL, &name)))
    return WideString();
  switch (name.uType) {
    case STRRET_WSTR: {
      // The wide name was allocated by the shell and is freed once it has been copied.
      WideString result = name.pOleStr ? WideString(name.pOleStr) : WideString();
      IMalloc* malloc = nullptr;
      if (name.pOleStr && SUCCEEDED(SHGetMalloc(&malloc)) && malloc) {
        malloc->Free(name.pOleStr);
        malloc->Release();
      }
      return result;
    }
    case STRRET_OFFSET:
      // The offset counts from the start of the item, where the name sits as ANSI text.
      return AnsiToWide(AnsiString(reinterpret_cast<const char*>(item) + name.uOffset));
    case STRRET_CSTR:
      return AnsiToWide(AnsiString(name.cStr));
    default:
      return WideString();
  }
}

WideString GetPathFromPidl(LPCITEMIDLIST list) {
  // Bound by name: the shell of Windows 9x may lack the wide call, and its
  // file names are all in the ANSI code page anyway.
  using TWidePath = BOOL(WINAPI*)(LPCITEMIDLIST, LPWSTR);
  // The lookup runs once, at the first call, and is kept for the process; if it finds nothing, the
  // ANSI call is used on NT too.
  static const auto widePath =
      Win32Platform == VER_PLATFORM_WIN32_NT
          ? reinterpret_cast<TWidePath>(
                reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("shell32.dll"), "SHGetPathFromIDListW")))
          : nullptr;
  if (widePath) {
    wchar_t path[MAX_PATH + 1] = {};
    return widePath(list, path) ? WideString(path) : WideString();
  }
  char path[MAX_PATH + 1] = {};
  return SHGetPathFromIDListA(list, path) ? AnsiToWide(path) : WideString();
}

bool IsFileSystemItem(IShellFolder* folder, LPCITEMIDLIST item) {
  // Either flag is enough, so an item that only leads to file-system items also counts.
  return AttributeSet(folder, item, SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR);
}

bool HasSubFolders(IShellFolder* folder, LPCITEMIDLIST item) {
  return AttributeSet(folder, item, SFGAO_HASSUBFOLDER);
}

// ---- Unit start-up ----------------------------------------------------------

static void lib_WindowsFileSystem_Initialize() {
  // Each step may read the globals set before it: the system drive falls
  // back on the Windows folder, and Program Files on the system drive.
  WindowsFolder = GetWindowsPath();
  SystemDrivePath = GetSystemDrive();
  ProgramFilesFolder = GetProgramFilesPath();
  DesktopFolder = GetDesktopFolderPath();
  PersonalFolder = GetPersonalFolderPath();
}

static void lib_WindowsFileSystem_Finalize() {
  WindowsFolder.clear();
  SystemDrivePath.clear();
  ProgramFilesFolder.clear();
  DesktopFolder.clear();
  PersonalFolder.clear();
}

const TUnitInfo lib_WindowsFileSystemUnit = {"lib_WindowsFileSystem", &lib_WindowsFileSystem_Initialize, &lib_WindowsFileSystem_Finalize};
