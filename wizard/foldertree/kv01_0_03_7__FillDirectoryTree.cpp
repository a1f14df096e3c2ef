/*
 * Builds and maintains a tree of shell folders. FillDirectoryTree adds a single root item.
 * ExpandFolderItem replaces a placeholder child by listing the folder through the replaceable
 * ListFolders seam, and each accepted child becomes an item via AddFolderItem, which stores the
 * child's absolute item-ID list and adds a placeholder when it has sub-folders. RefreshFolderItem
 * matches a level already listed against a fresh listing: it keeps matched items, adds new ones
 * and deletes the rest. The desktop shell folder is cached in a file-level pointer until the
 * unit's finalization, and levels are ordered by the tree's sort and then by moving special items
 * to the front.
 */
#include "kv01_0_03_7__FillDirectoryTree.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Forms.hpp"
#include "kv01_0_03_0__GalleryInterface.hpp"
#include "lib_WindowsFileSystem.hpp"

namespace foldertree_seams {

// Only folders are asked for; the owner window is the parent for any interface the shell shows
// while listing.
static HRESULT SystemListFolders(IShellFolder* folder, HWND owner, IEnumIDList** list) {
  return folder->EnumObjects(owner, SHCONTF_FOLDERS, list);
}
// The system defaults of the two seams; the tests swap in a counting allocator and a failing
// listing.
static HRESULT SystemAllocator(IMalloc** allocator) { return SHGetMalloc(allocator); }
TListFolders ListFolders = &SystemListFolders;
TGetAllocator GetAllocator = &SystemAllocator;

}  // namespace foldertree_seams

namespace {

// One reference, taken by DesktopShellFolder and dropped only by ReleaseDesktopShellFolder.
IShellFolder* desktop = nullptr;

HWND OwnerWindow() { return Application ? Application->Handle() : nullptr; }

TElFString Wide(const AnsiString& s) { return AnsiToWide(s); }

// Clears the open bit, so an open computer (7) and a closed one (6) both give 6; the negative
// unknown kind is returned unchanged, since -1 & ~1 would make it -2.
int KindOf(TElTreeItem* item) { return item->ImageIndex() < 0 ? item->ImageIndex() : item->ImageIndex() & ~1; }

// The folder of an item: bound from the desktop by its list, the desktop
// itself for an item without one. Raises the OLE exception.
TComPtr<IShellFolder> ItemFolder(TElTreeItem* item) {
  IShellFolder* root = DesktopShellFolder();
  LPITEMIDLIST list = ItemPidl(item);
  if (!list) return TComPtr<IShellFolder>(root);
  TComPtr<IShellFolder> folder;
  OleCheck(root->BindToObject(list, nullptr, IID_IShellFolder, folder.OutVoid()));
  return folder;
}

// Compares the full list with each special location in turn and returns the first kind that
// matches. A location the shell cannot give is skipped, and each location's list is freed at the
// end of its iteration.
int DesktopChildKind(IShellFolder* folder, LPCITEMIDLIST full, IMalloc* allocator) {
  static const struct {
    int Csidl, Kind;
  } specials[] = {{CSIDL_DRIVES, fkComputer}, {CSIDL_NETWORK, fkNetwork}, {CSIDL_PERSONAL, fkPersonal}};
  for (const auto& special : specials) {
    TPidlOwner list(allocator, nullptr);
    if (FAILED(SHGetSpecialFolderLocation(OwnerWindow(), special.Csidl, list.Out())) || !list.Get()) continue;
    // CompareIDs puts the ordering in the code part of its result, and 0 means the same item.
    if (HRESULT_CODE(folder->CompareIDs(0, full, list.Get())) == 0) return special.Kind;
  }
  return fkOther;
}

// Only a three-character "X:\" parsing name is treated as a drive, so "c:\" is checked while "C:"
// or a network name gives fkOther; remote and RAM drives share the fixed kind.
int DriveKind(const TElFString& parsingName) {
  const bool letter = parsingName.size() == 3 && ((parsingName[0] >= L'A' && parsingName[0] <= L'Z') ||
                                                  (parsingName[0] >= L'a' && parsingName[0] <= L'z'));
  if (!letter || parsingName[1] != L':' || parsingName[2] != L'\\') return fkOther;
  switch (GetDriveTypeA(WideToAnsi(parsingName).c_str())) {
    case DRIVE_REMOVABLE: return fkRemovable;
    case DRIVE_CDROM: return fkCdRom;
    case DRIVE_FIXED:
    case DRIVE_REMOTE:
    case DRIVE_RAMDISK: return fkFixed;
    default: return fkOther;
  }
}

// The tree sorts the level with its compare event (the kit's folder order).
void OrderLevel(TElTreeItem* item, int kind) {
  item->SortChildren(false);
  if (kind == fkComputer) OrderDriveItems(item);
  else if (kind == fkDesktop) OrderSpecialItems(item);
}

// The whole list's bytes, used as a hash key; the views point into lists owned by items, so they
// stay valid only while those items live.
std::string_view PidlBytes(LPCITEMIDLIST list) {
  return list ? std::string_view(reinterpret_cast<const char*>(list), PidlSize(list)) : std::string_view();
}

// Lists the folder: each accepted child, given to `use`, freed after it.
// Raises the OLE exception when the listing cannot start.
template <class F>
void ListSubFolders(IShellFolder* folder, IMalloc* allocator, F use) {
  TComPtr<IEnumIDList> list;
  const HRESULT started = foldertree_seams::ListFolders(folder, OwnerWindow(), list.Out());
  // S_FALSE passes OleCheck with no enumerator, which the next line treats as an empty folder.
  OleCheck(started);
  if (!list) return;  // S_FALSE: nothing to list
  for (;;) {
    TPidlOwner child(allocator, nullptr);
    ULONG fetched = 0;
    // Out() frees the previous child first, and the loop stops at the first fetch that does not
    // yield exactly one list.
    if (list->Next(1, child.Out(), &fetched) != S_OK || !fetched || !child.Get()) break;
    // The child is freed when this iteration ends, so `use` must copy it, as ConcatPidls does.
    if (IsFileSystemItem(folder, child.Get())) use(child.Get());
  }
}

}  // namespace

TComPtr<IMalloc> ShellAllocator() {
  TComPtr<IMalloc> allocator;
  // Leaves the pointer empty on failure; a TPidlOwner given a null allocator then frees nothing.
  if (FAILED(foldertree_seams::GetAllocator(allocator.Out()))) allocator.Release();
  return allocator;
}

THourglass::THourglass() : saved_(Screen ? Screen->Cursor() : crDefault) {
  if (Screen) Screen->SetCursor(crHourGlass);
}

THourglass::~THourglass() {
  if (Screen) Screen->SetCursor(saved_);
}

IShellFolder* DesktopShellFolder() {
  // If OleCheck raises, the pointer stays null, and the next call tries again.
  if (!desktop) OleCheck(SHGetDesktopFolder(&desktop));
  return desktop;
}

void ReleaseDesktopShellFolder() {
  if (desktop) desktop->Release();
  desktop = nullptr;
}

LPITEMIDLIST ItemPidl(TElTreeItem* item) {
  TElWideStrings* texts = item ? item->ColumnText() : nullptr;
  if (!texts || texts->Count() == 0) return nullptr;
  // The desktop root stores its text with no object, and a placeholder has no texts, so both give
  // null here.
  return reinterpret_cast<LPITEMIDLIST>(texts->Objects(0));
}

TElFString ItemPath(TElTreeItem* item) {
  LPITEMIDLIST list = ItemPidl(item);
  if (!list) return Wide(DesktopFolder);
  // A folder deeper than the system's limit has no path it can use; Wine
  // cuts such a path to the buffer's length rather than fail.
  TElFString path = GetPathFromPidl(list);
  // A path this long is cleared, so the item is handled like a folder without a path.
  if (path.size() >= MAX_PATH - 1) path.clear();
  return path;
}

DWORD ExactAttributesOf(const TElFString& path) {
  // The "\\?\" form takes the path as it is: the plain one drops the blanks
  // and dots that end its last name, and would look at another folder.
  if (Win32Platform == VER_PLATFORM_WIN32_NT && path.size() >= 3 && path[1] == L':' && path[2] == L'\\')
    return GetFileAttributesW((L"\\\\?\\" + path).c_str());
  // "\\server\share" becomes "\\?\UNC\server\share". Paths already in the "\\?\" or "\\.\" form
  // are left alone, and non-NT systems use the plain call.
  if (Win32Platform == VER_PLATFORM_WIN32_NT && path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' &&
      path[2] != L'?' && path[2] != L'.')
    return GetFileAttributesW((L"\\\\?\\UNC\\" + path.substr(2)).c_str());
  return FileAttributesOf(path);
}

bool IsExistingFolder(const TElFString& path) {
  const DWORD attributes = ExactAttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsPlaceholder(TElTreeItem* item) { return item && item->Text().empty(); }

int CompareFolderTexts(TElTreeItem* item1, TElTreeItem* item2) {
  const TElFString a = item1->Text(), b = item2->Text();
  // CompareStringW gives 1, 2 or 3 for less, equal or greater, so subtracting 2 maps these to -1,
  // 0 or 1. A failure returns 0 and becomes -2, which sorts as less.
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), int(a.size()), b.data(), int(b.size())) - 2;
}

void FillDirectoryTree(TCustomElTree* tree, const AnsiString& path, const TFolderItemHook& itemHook) {
  TElTreeItems* items = tree->Items();
  TElTreeItem* root = items->AddItem(nullptr);
  IShellFolder* shellDesktop = DesktopShellFolder();
  // The desktop root stores no list, so ItemPath gives DesktopFolder for it.
  if (path == DesktopFolder) {
    TComPtr<IMalloc> allocator = ShellAllocator();
    TPidlOwner own(allocator.Get(), nullptr);
    TElFString name;
    if (SUCCEEDED(SHGetSpecialFolderLocation(OwnerWindow(), CSIDL_DESKTOP, own.Out())) && own.Get())
      name = GetItemDisplayNameWide(shellDesktop, own.Get(), false);
    root->SetText(name);
    root->ColumnText()->Add(Wide(DesktopFolder));
    root->SetImageIndex(fkDesktop);
  } else {
    LPITEMIDLIST list = nullptr;
    std::wstring wide = Wide(path);
    ULONG eaten = 0;
    // A path the shell cannot parse leaves the root without a list and, unless it is the storage
    // path, with an empty text.
    if (FAILED(shellDesktop->ParseDisplayName(OwnerWindow(), nullptr, wide.data(), &eaten, &list, nullptr)))
      list = nullptr;
    const bool storage = path == StoragePath();
    root->SetText(storage ? L"\u0425\u0440\u0430\u043D\u0438\u043B\u0438\u0449\u0435"
                          : list ? GetItemDisplayNameWide(shellDesktop, LastPidlItem(list), false) : TElFString());
    root->ColumnText()->AddObject(Wide(path), reinterpret_cast<TObject*>(list));
    root->SetImageIndex(storage ? fkStorage : fkUnknownRoot);
    // The storage root gets its own kind and is not passed to the item hook.
    if (!storage) itemHook(fkUnknownRoot, root);
  }
  root->SetExpanded(true);
}

TElTreeItem* AddFolderItem(TElTreeItems* items, TElTreeItem* parent, int parentKind, const TFolderItemHook& itemHook,
                           LPCITEMIDLIST parentList, LPCITEMIDLIST child, IShellFolder* folder) {
  TElTreeItem* item = items->AddItem(parent);
  item->SetImageIndex(fkUnknownRoot);
  item->SetText(GetItemDisplayNameWide(folder, child, false));
  const TElFString parsingName = GetItemDisplayNameWide(folder, child, true);
  // The item owns the list from here on: its deletion frees it.
  LPITEMIDLIST full = ConcatPidls(parentList, child);
  // The parsing name goes into column 0 with the full list as its object; ItemPidl and ItemPath
  // read it from there.
  item->ColumnText()->AddObject(parsingName, reinterpret_cast<TObject*>(full));
  int kind = fkOther;
  // Only children of the desktop are checked against the special folders, and only children of the
  // computer are checked as drives; every other child is fkOther.
  if (parentKind == fkDesktop && full) {
    TComPtr<IMalloc> allocator = ShellAllocator();
    kind = DesktopChildKind(folder, full, allocator.Get());
  } else if (parentKind == fkComputer) {
    kind = DriveKind(parsingName);
  }
  item->SetImageIndex(kind);
  // The hook receives the parent's kind, after the child's own kind is set.
  itemHook(parentKind, item);
  // An empty placeholder child marks an unlisted level that can be expanded.
  if (HasSubFolders(folder, child)) items->AddItem(item);
  return item;
}

bool ExpandFolderItem(TElTreeItems* items, TElTreeItem* item, const TFolderItemHook& itemHook, bool lookAhead,
                      const TFolderFillHook& fillHook) {
  const TElFString path = ItemPath(item);
  // An empty path, as for a virtual folder or one past the length limit, skips the existence
  // check. A folder gone from disk returns false without any listing.
  if (!path.empty() && !IsExistingFolder(path)) return false;
  bool result = false;
  try {
    TComPtr<IShellFolder> folder = ItemFolder(item);
    const int kind = KindOf(item);
    TComPtr<IMalloc> allocator = ShellAllocator();
    LPITEMIDLIST list = ItemPidl(item);
    ListSubFolders(folder.Get(), allocator.Get(), [&](LPITEMIDLIST child) {
      AddFolderItem(items, item, kind, itemHook, list, child, folder.Get());
    });
    // Ordering and the fill hook run only when the listing completes; an exception keeps the items
    // added so far and returns false.
    OrderLevel(item, kind);
    fillHook(item, kind);
    result = true;
  } catch (const Exception&) {
    result = false;
  }
  // Each child is refreshed once without look-ahead, which lists exactly one level further: Nested
  // gets Inner, while Inner keeps its placeholder.
  if (lookAhead) {
    // A snapshot: a child deleted by a refresh of another is never reached.
    std::vector<TElTreeItem*> children;
    for (int i = 0; i < item->ChildrenCount(); ++i) children.push_back(item->GetChild(i));
    // A child is looked for at its place first, so the walk stays linear
    // while nothing is deleted.
    int place = 0;
    for (TElTreeItem* child : children) {
      // Checks the expected index first; only when the child is not there does it scan the whole
      // level and resume from where it was found.
      bool present = place < item->ChildrenCount() && item->GetChild(place) == child;
      for (int j = 0; j < item->ChildrenCount() && !present; ++j)
        if (item->GetChild(j) == child) {
          present = true;
          place = j;
        }
      if (!present) continue;
      RefreshFolderItem(items, child, itemHook, false, fillHook);
      ++place;
    }
  }
  return result;
}

bool RefreshFolderItem(TElTreeItems* items, TElTreeItem* item, const TFolderItemHook& itemHook, bool lookAhead,
                       const TFolderFillHook& fillHook) {
  TElTreeItem* first = item->GetFirstChild();
  // An unlisted level drops its placeholder and is listed for the first time.
  if (first && IsPlaceholder(first)) {
    first->Delete();
    return ExpandFolderItem(items, item, itemHook, lookAhead, fillHook);
  }
  // A folder that cannot be bound or listed keeps its item: the caller may
  // hold it (the selection event), and a drive without a medium stays.
  try {
    TComPtr<IShellFolder> folder = ItemFolder(item);
    const int kind = KindOf(item);
    TComPtr<IMalloc> allocator = ShellAllocator();
    LPITEMIDLIST list = ItemPidl(item);
    IShellFolder* shellDesktop = DesktopShellFolder();
    // The present children by their lists' bytes; a list the shell gives
    // with other bytes for the same folder is matched by CompareIDs.
    std::vector<TElTreeItem*> present;
    // A multimap, because two children may hold lists with the same bytes; each index can be
    // claimed only once through found.
    std::unordered_multimap<std::string_view, size_t> byBytes;
    for (int i = 0; i < item->ChildrenCount(); ++i) {
      TElTreeItem* child = item->GetChild(i);
      present.push_back(child);
      byBytes.emplace(PidlBytes(ItemPidl(child)), present.size() - 1);
    }
    std::vector<bool> found(present.size(), false);
    bool added = false;
    ListSubFolders(folder.Get(), allocator.Get(), [&](LPITEMIDLIST child) {
      // The concatenated list is used only for matching and is freed when the lambda returns;
      // AddFolderItem builds its own copy.
      TPidlOwner full(allocator.Get(), ConcatPidls(list, child));
      if (!full.Get()) return;
      size_t match = present.size();
      auto range = byBytes.equal_range(PidlBytes(full.Get()));
      for (auto it = range.first; it != range.second && match == present.size(); ++it)
        if (!found[it->second]) match = it->second;
      // A linear CompareIDs pass runs only when no unclaimed byte match exists.
      for (size_t i = 0; i < present.size() && match == present.size(); ++i) {
        LPITEMIDLIST stored = ItemPidl(present[i]);
        if (!found[i] && stored && HRESULT_CODE(shellDesktop->CompareIDs(0, full.Get(), stored)) == 0) match = i;
      }
      if (match < present.size()) {
        found[match] = true;
        // A kept item goes back through the hook with the current kind.
        itemHook(kind, present[match]);
      } else {
        AddFolderItem(items, item, kind, itemHook, list, child, folder.Get());
        added = true;
      }
    });
    // Unmatched children are deleted, and their lists with them. Deletion alone does not change
    // the order of what stays, so sorting is needed only after additions.
    for (size_t i = present.size(); i-- > 0;)
      if (!found[i]) present[i]->Delete();
    if (added) {
      OrderLevel(item, kind);
      fillHook(item, kind);
    }
  } catch (const Exception&) {
    return false;
  }
  return true;
}

void MoveKindToFront(TElTreeItem* parent, int kind) {
  std::vector<TElTreeItem*> moved;
  for (int i = 0; i < parent->ChildrenCount(); ++i) {
    TElTreeItem* child = parent->GetChild(i);
    // Matches both the closed image (kind) and the open one (kind + 1).
    if (child->ImageIndex() == kind || child->ImageIndex() == kind + 1) moved.push_back(child);
  }
  // The matched items keep their relative order and take positions 0, 1, and so on.
  for (size_t i = 0; i < moved.size(); ++i) moved[i]->MoveToPosition(parent, int(i));
}

void OrderSpecialItems(TElTreeItem* parent) {
  // Each call moves its kind in front of the earlier ones, so the final order is computer,
  // personal, then network.
  MoveKindToFront(parent, fkNetwork);
  MoveKindToFront(parent, fkPersonal);
  MoveKindToFront(parent, fkComputer);
}

void MoveDriveToFront(TElTreeItem* parent, const AnsiString& root) {
  for (int i = 0; i < parent->ChildrenCount(); ++i) {
    TElTreeItem* child = parent->GetChild(i);
    TElWideStrings* texts = child->ColumnText();
    if (!texts || texts->Count() == 0) continue;
    TElFString name = texts->Strings(0);
    // Lower-cases the parsing name so that "C:\" matches the root "c:\".
    CharLowerBuffW(name.data(), DWORD(name.size()));
    if (name == Wide(root)) {
      if (i) child->MoveToPosition(parent, 0);
      return;
    }
  }
}

void OrderDriveItems(TElTreeItem* parent) {
  // Letters run from z down to a, and each found drive moves to the front; with C and Z, Z moves
  // first and C then goes before it.
  for (char letter = 'z'; letter >= 'a'; --letter) MoveDriveToFront(parent, AnsiString(1, letter) + ":\\");
}

static void FillDirectoryTree_Initialize() {}
static void FillDirectoryTree_Finalize() {
  // Drops the cached desktop folder and the customize functions when the unit finalizes.
  ReleaseDesktopShellFolder();
  FreeCustomizeFunctions();
}

const TUnitInfo kv01_0_03_7__FillDirectoryTreeUnit = {"kv01_0_03_7__FillDirectoryTree", &FillDirectoryTree_Initialize,
                                                      &FillDirectoryTree_Finalize};
