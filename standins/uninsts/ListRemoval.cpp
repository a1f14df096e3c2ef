#include "ListRemoval.hpp"

#include <algorithm>
#include <cwctype>
#include <map>

#include "HandleAttributes.hpp"
#include "InstalledFilesList.hpp"
#include "WinApi.hpp"

namespace uninsts {

namespace {

// The list's name in the product folder; it is ASCII.
std::wstring ListName() {
  const std::string name = installedfiles::FileName;
  return std::wstring(name.begin(), name.end());
}
// A list is a few hundred kilobytes at most; anything far larger is not one.
constexpr DWORD MaxListSize = 16 * 1024 * 1024;

// A file the product just closed may still be open for a moment (the
// uninstaller's first stage has just ended).
constexpr int kAttempts = 10;
constexpr DWORD kRetryDelayMs = 200;

bool IsGoneError(DWORD e) { return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND; }

Reason ReasonOf(DWORD e) {
  if (e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION) return Reason::InUse;
  return e == ERROR_ACCESS_DENIED ? Reason::Denied : Reason::Refused;
}

// Runs the call until it succeeds, fails for good, or the entry turns out
// to be gone; a file held by someone else for a moment is waited for.
template <typename Op>
bool Retried(Op op) {
  for (int i = 0; i < kAttempts; ++i) {
    if (op()) return true;
    const DWORD e = GetLastError();
    if (e != ERROR_SHARING_VIOLATION && e != ERROR_ACCESS_DENIED && e != ERROR_LOCK_VIOLATION) return false;
    Sleep(kRetryDelayMs);
  }
  return false;
}

// Entry points of Windows Vista and later, bound at run time so that the
// program still starts where they are missing; it then works by name
// inside the folders it holds.
struct TBasicInfo {  // FILE_BASIC_INFO
  LARGE_INTEGER CreationTime, LastAccessTime, LastWriteTime, ChangeTime;
  DWORD FileAttributes;
};
struct TDispositionInfo {  // FILE_DISPOSITION_INFO
  BOOLEAN DeleteFile;
};
constexpr int kFileBasicInfo = 0;
constexpr int kFileDispositionInfo = 4;
constexpr DWORD kVolumeNameDos = 0;
static_assert(sizeof(TBasicInfo) == 40, "FILE_BASIC_INFO layout");
static_assert(sizeof(TDispositionInfo) == 1, "FILE_DISPOSITION_INFO layout");

struct THandleCalls {
  using SetInformation = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
  using FinalPath = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  SetInformation SetInfo = nullptr;
  FinalPath GetFinalPath = nullptr;
  THandleCalls() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return;
    SetInfo = reinterpret_cast<SetInformation>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetFileInformationByHandle")));
    GetFinalPath = reinterpret_cast<FinalPath>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetFinalPathNameByHandleW")));
  }
};
const THandleCalls& Calls() {
  static const THandleCalls calls;
  return calls;
}

// The path the system resolved the handle to; empty when it cannot say.
std::wstring FinalPathOf(HANDLE handle) {
  if (!Calls().GetFinalPath) return {};
  wchar_t buffer[1024];
  DWORD n = Calls().GetFinalPath(handle, buffer, 1024, kVolumeNameDos);
  if (n == 0) return {};
  if (n < 1024) return std::wstring(buffer, n);
  std::wstring large(n, L'\0');
  n = Calls().GetFinalPath(handle, large.data(), static_cast<DWORD>(large.size()), kVolumeNameDos);
  large.resize(n < large.size() ? n : 0);
  return large;
}

bool SamePath(std::wstring a, std::wstring b) {
  if (a.size() != b.size()) return false;
  CharUpperBuffW(a.data(), static_cast<DWORD>(a.size()));
  CharUpperBuffW(b.data(), static_cast<DWORD>(b.size()));
  return a == b;
}

class THandle {
 public:
  THandle() = default;
  explicit THandle(HANDLE h) : h_(h) {}
  ~THandle() { Close(); }
  THandle(THandle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
  THandle& operator=(THandle&& other) noexcept {
    if (this != &other) {
      Close();
      h_ = other.h_;
      other.h_ = INVALID_HANDLE_VALUE;
    }
    return *this;
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return h_; }
  void Close() {
    if (Valid()) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

// Opens the entry itself, never what a link or junction there points at.
THandle OpenEntry(const std::wstring& path, DWORD access, DWORD share) {
  return THandle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Only absolute paths: a relative one would resolve against the working
// folder, which is the temporary folder when the uninstaller starts us.
bool IsAbsolute(const std::wstring& p) {
  const bool drive = p.size() >= 3 && iswalpha(p[0]) && p[1] == L':' && (p[2] == L'\\' || p[2] == L'/');
  return drive || (p.size() >= 2 && p[0] == L'\\' && p[1] == L'\\');
}

// "C:", "\\server\share" and the like: nothing of a product is a root.
bool IsRoot(const std::wstring& full) {
  if (full.size() <= 2) return true;
  if (full.compare(0, 2, L"\\\\") != 0) return false;
  size_t separators = 0;
  for (size_t i = 2; i < full.size(); ++i) separators += full[i] == L'\\' || full[i] == L'/';
  return separators <= 1 || full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0;
}

// The absolute folder without a trailing backslash; empty when it is not
// usable (relative, a root, too long).
std::wstring UsableFolder(const std::wstring& path) {
  if (!IsAbsolute(path)) return {};
  wchar_t buffer[4096];
  const DWORD n = GetFullPathNameW(path.c_str(), 4096, buffer, nullptr);
  if (n == 0 || n >= 4096) return {};
  std::wstring full(buffer, n);
  while (!full.empty() && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return IsRoot(full) ? std::wstring() : full;
}

bool FromUtf8(const std::string& text, std::wstring& out) {
  if (text.empty()) return false;
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0);
  if (n <= 0) return false;
  out.assign(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(), n);
  return true;
}

std::wstring ParentOf(const std::wstring& relative) {
  const size_t slash = relative.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : relative.substr(0, slash);
}

size_t Depth(const std::wstring& name) { return static_cast<size_t>(std::count(name.begin(), name.end(), L'\\')); }

// What became of one listed entry.
enum class TResult { Gone, Stays, Refused };

// The product folder and the folders of it that the removal works in, each
// held open without delete sharing while their entries go, so that none of
// them can be renamed, replaced or turned into a link meanwhile. Every
// entry is opened as itself (a link is never followed) and, where the
// system can say, is checked to be where its name puts it.
class TProductTree {
 public:
  explicit TProductTree(std::wstring product) : product_(std::move(product)) {}

  // False when the product folder is not a real folder.
  bool Open() {
    THandle handle = HoldFolder(product_);
    if (!handle.Valid()) return false;
    final_ = FinalPathOf(handle.Get());
    if (Calls().GetFinalPath && final_.empty()) return false;
    held_.emplace(std::wstring(), THeld{std::move(handle), 0});
    return true;
  }

  // Gone: there is no list; Refused: it cannot be read whole.
  TResult ReadList(std::string& text) {
    THandle file = OpenEntry(PathOf(ListName()), GENERIC_READ, FILE_SHARE_READ);
    if (!file.Valid()) return IsGoneError(GetLastError()) ? TResult::Gone : TResult::Refused;
    if (!Checked(file.Get(), ListName(), false)) return TResult::Refused;
    const DWORD size = GetFileSize(file.Get(), nullptr);
    if (size == INVALID_FILE_SIZE || size > MaxListSize) return TResult::Refused;
    text.resize(size);
    DWORD read = 0;
    const bool whole = (size == 0 || ReadFile(file.Get(), text.data(), size, &read, nullptr)) && read == size;
    return whole ? TResult::Stays : TResult::Refused;
  }

  // Whether the listed entry could be deleted now, without deleting it:
  // Refused, with the reason, when it could not. A file is also marked for
  // deletion and unmarked again, which a running program's file refuses
  // though it opens for deletion; a folder can only be opened, and it is
  // checked before anything under it is held.
  TResult Check(const std::wstring& relative, bool folder) {
    TResult result = ReachFolder(ParentOf(relative));
    THandle handle;
    DWORD a = 0;
    if (result != TResult::Stays || !OpenListed(relative, folder, handle, a, result)) return result;
    if (folder || !Calls().SetInfo) return TResult::Stays;
    const std::wstring path = PathOf(relative);
    const DWORD cleared = Deletable(a);
    if (cleared != a && !SetAttributes(handle.Get(), path, cleared)) return Refuse(ReasonOf(GetLastError()));
    TDispositionInfo mark{TRUE}, unmark{FALSE};
    const bool marked =
        Retried([&] { return Calls().SetInfo(handle.Get(), kFileDispositionInfo, &mark, sizeof mark) != 0; });
    const DWORD error = GetLastError();
    if (marked) Calls().SetInfo(handle.Get(), kFileDispositionInfo, &unmark, sizeof unmark);
    if (cleared != a) SetAttributes(handle.Get(), path, a);
    // It opened for deletion, so a denial now is the system's refusal to
    // delete a program that runs.
    if (!marked) return Refuse(error == ERROR_ACCESS_DENIED ? Reason::InUse : ReasonOf(error));
    return TResult::Stays;
  }

  // The same for the user's file that goes back in place of a listed one,
  // which must lie beside it.
  TResult CheckBackup(const std::wstring& relative, const std::wstring& backup) {
    if (ParentOf(backup) != ParentOf(relative)) return Refuse(Reason::Refused);
    const TResult parent = ReachFolder(ParentOf(backup));
    if (parent != TResult::Stays) return parent;
    THandle handle;
    if (!Retried([&] {
          handle = OpenEntry(PathOf(backup), DELETE | FILE_READ_ATTRIBUTES, kShareAll);
          return handle.Valid();
        }))
      return IsGoneError(GetLastError()) ? TResult::Gone : Refuse(ReasonOf(GetLastError()));
    return Checked(handle.Get(), backup, false) ? TResult::Stays : Refuse(Reason::Refused);
  }

  // Why the last entry refused was.
  Reason Refusal() const { return refusal_; }

  // Deletes a listed file. A folder by that name now is the user's and
  // stays; what cannot be reached safely is refused.
  TResult DeleteFile(const std::wstring& relative) {
    const TResult parent = ReachFolder(ParentOf(relative));
    if (parent != TResult::Stays) return parent;
    return DeleteEntry(relative, false);
  }

  // Renames the user's file that the install moved aside back under its
  // name, which the product's copy has left. Gone: there was nothing to put
  // back; Stays: it is back. The backup must lie beside the name.
  TResult Restore(const std::wstring& relative, const std::wstring& backup) {
    const TResult backupThere = CheckBackup(relative, backup);
    if (backupThere != TResult::Stays) return backupThere;
    // By name, inside the held folder; never over anything there now.
    const std::wstring from = PathOf(backup), to = PathOf(relative);
    return Retried([&] { return MoveFileExW(from.c_str(), to.c_str(), 0) != 0; }) ? TResult::Stays
                                                                                     : Refuse(ReasonOf(GetLastError()));
  }

  // Removes a listed folder if it is empty; one that holds anything stays.
  TResult RemoveFolder(const std::wstring& relative) {
    const TResult parent = ReachFolder(ParentOf(relative));
    if (parent != TResult::Stays) return parent;
    Release(relative);
    return DeleteEntry(relative, true);
  }

  // Lets go of every folder and removes the product folder if it is empty.
  void Finish() {
    Release(std::wstring());
    THandle handle = OpenEntry(product_, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (!handle.Valid()) return;
    const DWORD a = AttributesOf(handle.Get());
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY) || IsLink(a)) return;
    if (!final_.empty() && !SamePath(FinalPathOf(handle.Get()), final_)) return;
    Delete(std::move(handle), product_, true);
  }

 private:
  struct THeld {
    THandle Handle;
    DWORD Error;  // why it could not be held; 0 when it is
  };
  static constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

  TResult Refuse(Reason why) {
    refusal_ = why;
    return TResult::Refused;
  }

  static DWORD Deletable(DWORD attributes) {
    return attributes & ~DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
  }

  std::wstring PathOf(const std::wstring& relative) const {
    return relative.empty() ? product_ : product_ + L"\\" + relative;
  }

  // A real folder opened for listing, shared for reading and writing only.
  static THandle HoldFolder(const std::wstring& path) {
    THandle handle;
    Retried([&] {
      handle = OpenEntry(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE);
      return handle.Valid();
    });
    if (!handle.Valid()) return handle;
    const DWORD a = AttributesOf(handle.Get());
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY) || IsLink(a)) {
      handle.Close();
      // Nothing can be under a plain file; under a link it is not ours to say.
      SetLastError(a != INVALID_FILE_ATTRIBUTES && !IsLink(a) ? ERROR_PATH_NOT_FOUND : ERROR_DIRECTORY);
    }
    return handle;
  }

  // Whether the handle is the entry the name says: not a link, and under
  // the held product folder by the path the system resolved.
  bool Checked(HANDLE handle, const std::wstring& relative, bool folder) const {
    const DWORD a = AttributesOf(handle);
    if (a == INVALID_FILE_ATTRIBUTES || IsLink(a) || ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) return false;
    return final_.empty() || SamePath(FinalPathOf(handle), final_ + L"\\" + relative);
  }

  // Holds the folder and every folder above it. Stays: held; Gone: it is
  // not there, nor anything under it; Refused: it cannot be held safely.
  TResult ReachFolder(const std::wstring& relative) {
    auto found = held_.find(relative);
    if (found == held_.end()) {
      if (!relative.empty()) {
        const TResult parent = ReachFolder(ParentOf(relative));
        if (parent != TResult::Stays) return parent;
      }
      THandle handle = HoldFolder(PathOf(relative));
      DWORD error = handle.Valid() ? 0 : GetLastError();
      if (handle.Valid() && !Checked(handle.Get(), relative, true)) {
        error = ERROR_DIRECTORY;
        handle.Close();
      }
      found = held_.emplace(relative, THeld{std::move(handle), error}).first;
    }
    if (found->second.Handle.Valid()) return TResult::Stays;
    return IsGoneError(found->second.Error) ? TResult::Gone : Refuse(ReasonOf(found->second.Error));
  }

  // Closes the held folder and those under it, before it goes itself.
  void Release(const std::wstring& relative) {
    const std::wstring prefix = relative + L"\\";
    for (auto it = held_.begin(); it != held_.end();) {
      if (relative.empty() || it->first == relative || it->first.compare(0, prefix.size(), prefix) == 0)
        it = held_.erase(it);
      else
        ++it;
    }
  }

  // Opens a listed entry for deletion, as itself. True with the handle and
  // its attributes when it is there to go; otherwise false, with what
  // became of it: Gone (not there, or a folder where a file was listed),
  // Stays (a file where a folder was: not the product's) or Refused.
  bool OpenListed(const std::wstring& relative, bool folder, THandle& handle, DWORD& a, TResult& result) {
    const DWORD access = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
    if (!Retried([&] {
          handle = OpenEntry(PathOf(relative), access, kShareAll);
          return handle.Valid();
        })) {
      const DWORD error = GetLastError();
      result = IsGoneError(error) ? TResult::Gone : Refuse(ReasonOf(error));
      return false;
    }
    a = AttributesOf(handle.Get());
    if (a == INVALID_FILE_ATTRIBUTES || IsLink(a))
      result = Refuse(Reason::Refused);
    else if (((a & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder)
      result = folder ? TResult::Stays : TResult::Gone;
    else if (!Checked(handle.Get(), relative, folder))
      result = Refuse(Reason::Refused);
    else
      return true;
    return false;
  }

  TResult DeleteEntry(const std::wstring& relative, bool folder) {
    const std::wstring path = PathOf(relative);
    THandle handle;
    DWORD a = 0;
    TResult result = TResult::Refused;
    if (!OpenListed(relative, folder, handle, a, result)) return result;
    const DWORD cleared = Deletable(a);
    const bool clear = cleared != a;
    if (clear && !SetAttributes(handle.Get(), path, cleared)) return Refuse(ReasonOf(GetLastError()));
    if (Delete(std::move(handle), path, folder)) return TResult::Gone;
    const DWORD error = GetLastError();
    if (clear) {
      // Put back as it was, whatever kept it.
      THandle again = OpenEntry(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll);
      if (again.Valid() && Checked(again.Get(), relative, folder)) SetAttributes(again.Get(), path, a);
    }
    if (folder && error == ERROR_DIR_NOT_EMPTY) return TResult::Stays;
    return Refuse(error == ERROR_ACCESS_DENIED ? Reason::InUse : ReasonOf(error));
  }

  static bool SetAttributes(HANDLE handle, const std::wstring& path, DWORD attributes) {
    attributes &= ~DWORD(FILE_ATTRIBUTE_DIRECTORY);
    if (!attributes) attributes = FILE_ATTRIBUTE_NORMAL;
    if (!Calls().SetInfo) return SetFileAttributesW(path.c_str(), attributes) != 0;
    TBasicInfo info{};  // times of zero stay as they are
    info.FileAttributes = attributes;
    return Calls().SetInfo(handle, kFileBasicInfo, &info, sizeof info) != 0;
  }

  // Deletes the opened entry through its handle where the system allows,
  // else by its name, which the held folders keep where it was.
  static bool Delete(THandle handle, const std::wstring& path, bool folder) {
    if (Calls().SetInfo) {
      TDispositionInfo disposition{TRUE};
      return Calls().SetInfo(handle.Get(), kFileDispositionInfo, &disposition, sizeof disposition) != 0;
    }
    handle.Close();
    return (folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str())) != 0;
  }

  std::wstring product_;
  std::wstring final_;  // the product folder as the system resolves it; empty where it cannot say
  std::map<std::wstring, THeld> held_;
  Reason refusal_ = Reason::Refused;
};

// The list's names; false, with the line at fault (from 1), when any line
// is not a safe name.
bool ListedNames(const std::string& text, std::vector<std::wstring>& names, size_t& badLine) {
  std::vector<std::string> lines;
  if (!installedfiles::Parse(text, lines, &badLine)) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::wstring name;
    if (!FromUtf8(lines[i], name)) {
      // The names are the text's non-empty lines after the first.
      const std::vector<std::string> all = installedfiles::Lines(text);
      for (size_t line = 1, index = 0; line < all.size(); ++line)
        if (!all[line].empty() && index++ == i) badLine = line + 1;
      return false;
    }
    names.push_back(name);
  }
  return true;
}

// The removal's own files.
bool GoesLast(const std::wstring& name) {
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, name.c_str(), -1, L"uninstall.exe", -1) == CSTR_EQUAL ||
         CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, name.c_str(), -1, L"uninsts.exe", -1) == CSTR_EQUAL;
}

// Removes a real folder when it holds nothing; a link or junction is left,
// and so is a folder with anything in it.
void RemoveIfEmpty(const std::wstring& folder) {
  THandle handle = OpenEntry(folder, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (!handle.Valid()) return;
  const DWORD a = AttributesOf(handle.Get());
  handle.Close();
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !IsLink(a)) RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::vector<std::string> SplitCommandLine(const char* p) {
  std::vector<std::string> out;
  if (!p) return out;
  for (;;) {
    while (*p && static_cast<unsigned char>(*p) <= ' ') ++p;
    if (!*p) break;
    std::string arg;
    bool quoted = false;
    for (; *p && (quoted || static_cast<unsigned char>(*p) > ' '); ++p) {
      if (*p == '"')
        quoted = !quoted;
      else
        arg += *p;
    }
    out.push_back(arg);
  }
  return out;
}

namespace {

// One line of the list, with its index among the list's names.
struct TEntry {
  std::wstring Name, Backup;  // Backup: the user's file that goes back in its place
  std::uint32_t Index;
  bool Folder, Last;
};

std::vector<TEntry> Entries(const std::vector<std::wstring>& names) {
  std::vector<TEntry> entries;
  for (const auto& line : names) {
    const size_t bar = line.find(L'|');
    const std::wstring name = line.substr(0, bar);
    const bool folder = name.back() == L'\\';
    entries.push_back({folder ? name.substr(0, name.size() - 1) : name,
                       bar == std::wstring::npos ? std::wstring() : line.substr(bar + 1),
                       static_cast<std::uint32_t>(entries.size()), folder, !folder && GoesLast(name)});
  }
  // Folders outermost first, so that each is checked before anything under
  // it is held; their removal walks them backwards.
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    return a.Folder != b.Folder ? a.Folder : a.Folder && Depth(a.Name) < Depth(b.Name);
  });
  return entries;
}

TReport Remove(const std::wstring& productFolder, const std::wstring& menuFolder) {
  const std::wstring product = UsableFolder(productFolder);
  const std::wstring menu = menuFolder.empty() ? std::wstring() : UsableFolder(menuFolder);
  if (product.empty() || (!menuFolder.empty() && menu.empty())) return {Outcome::BadArguments};
  TProductTree tree(product);
  std::string text;
  if (!tree.Open()) return {Outcome::NoList};
  const TResult list = tree.ReadList(text);
  if (list != TResult::Stays) return {list == TResult::Gone ? Outcome::NoList : Outcome::DamagedList};
  std::vector<std::wstring> names;
  size_t badLine = 0;
  if (!ListedNames(text, names, badLine))
    return {Outcome::DamagedList, Reason::None, static_cast<std::uint32_t>(badLine)};
  const std::vector<TEntry> entries = Entries(names);
  const auto listIndex = static_cast<std::uint32_t>(names.size());

  // Nothing goes unless everything can: an entry in use or denied stops
  // the removal before it starts.
  for (const TEntry& entry : entries) {
    if (tree.Check(entry.Name, entry.Folder) == TResult::Refused ||
        (!entry.Backup.empty() && tree.CheckBackup(entry.Name, entry.Backup) == TResult::Refused))
      return {Outcome::Blocked, tree.Refusal(), entry.Index};
  }
  if (tree.Check(ListName(), false) == TResult::Refused) return {Outcome::Blocked, tree.Refusal(), listIndex};

  // "name|backup": the user's file that the install moved aside for the
  // product's goes back once the product's copy has gone.
  auto removeFile = [&tree](const TEntry& entry) {
    const TResult result = tree.DeleteFile(entry.Name);
    if (entry.Backup.empty() || result != TResult::Gone) return result;
    return tree.Restore(entry.Name, entry.Backup);
  };
  // The removal's own files go last, and the list after them: while
  // anything else is left, the user can run the uninstaller again.
  for (const TEntry& entry : entries)
    if (!entry.Folder && !entry.Last && removeFile(entry) == TResult::Refused)
      return {Outcome::Incomplete, tree.Refusal(), entry.Index};
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->Folder && tree.RemoveFolder(it->Name) == TResult::Refused)
      return {Outcome::Incomplete, tree.Refusal(), it->Index};
  for (const TEntry& entry : entries)
    if (entry.Last && removeFile(entry) == TResult::Refused)
      return {Outcome::Incomplete, tree.Refusal(), entry.Index};
  if (tree.DeleteFile(ListName()) == TResult::Refused)
    return {Outcome::Incomplete, tree.Refusal(), listIndex};
  tree.Finish();
  if (!menu.empty()) RemoveIfEmpty(menu);
  return {Outcome::Removed};
}

}  // namespace

Outcome RemoveProduct(const std::wstring& productFolder, const std::wstring& menuFolder, TReport* report) {
  const TReport result = Remove(productFolder, menuFolder);
  if (report) *report = result;
  return result.Result;
}

}  // namespace uninsts
