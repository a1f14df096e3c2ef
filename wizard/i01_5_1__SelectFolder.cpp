#include "i01_5_1__SelectFolder.hpp"

#include <windows.h>

#include <string>
#include <vector>

#include "CodePages.hpp"
#include "InstalledFilesList.hpp"
#include "Streaming.hpp"
#include "WizardPictures.hpp"
#include "WizardStrings.h"
#include "WizardTestSeams.hpp"
#include "WizardTexts.hpp"
#include "i01_0_2__InstallData.hpp"
#include "i01_6__InstallRunning.hpp"
#include "i01__MainWorkbench.hpp"
#include "kv01_0_03_10__CommonHandler.hpp"
#include "kv01_0_03_7__FillDirectoryTree.hpp"
#include "lib_Method12_ExtractRAR.hpp"
#include "lib_WindowsFileSystem.hpp"

namespace {

bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool IsDriveForm(const TElFString& s) { return s.size() >= 3 && IsLetter(s[0]) && s[1] == L':' && s[2] == L'\\'; }

// "C:\..." or "\\server\share..." with a server and a share name; the
// device namespaces "\\?\" and "\\.\" are not folders to install into.
bool IsAbsoluteFolder(const TElFString& s) {
  if (IsDriveForm(s)) return true;
  if (s.size() < 2 || s[0] != L'\\' || s[1] != L'\\') return false;
  const size_t serverEnd = s.find(L'\\', 2);
  if (serverEnd == TElFString::npos || serverEnd == 2) return false;
  const TElFString server = s.substr(2, serverEnd - 2);
  if (server == L"?" || server == L".") return false;
  const size_t shareEnd = s.find(L'\\', serverEnd + 1);
  const size_t shareLength = (shareEnd == TElFString::npos ? s.size() : shareEnd) - serverEnd - 1;
  return shareLength > 0;
}

// Where the folder names begin: after "C:\", or after "\\server\share\".
size_t NamesStart(const TElFString& s) {
  if (IsDriveForm(s)) return 3;
  const size_t shareEnd = s.find(L'\\', s.find(L'\\', 2) + 1);
  return shareEnd == TElFString::npos ? s.size() : shareEnd + 1;
}

// Characters no name may hold; ":" only as the drive's.
bool HasForbiddenCharacter(const TElFString& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const wchar_t c = s[i];
    if (c < 0x20 || (c == L':' && !(i == 1 && IsDriveForm(s)))) return true;
    if (c == L'/' || c == L'*' || c == L'?' || c == L'"' || c == L'<' || c == L'>' || c == L'|') return true;
  }
  return false;
}

std::string Utf8(const TElFString& s) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The ends of the folder names after the root, in their order.
std::vector<size_t> NameEnds(const TElFString& s) {
  std::vector<size_t> ends;
  const size_t start = NamesStart(s);
  for (size_t i = start + 1; i <= s.size(); ++i)
    if ((i == s.size() || s[i] == L'\\') && s[i - 1] != L'\\') ends.push_back(i);
  return ends;
}

// "X:" names the drive's current folder, never a fixed place: taken for
// the drive's root.
bool IsBareDrive(const TElFString& s) { return s.size() == 2 && IsLetter(s[0]) && s[1] == L':'; }

// The root the folder lies on, as typed: "C:\" or "\\server\share".
TElFString RootOf(const TElFString& s) {
  const size_t start = NamesStart(s);
  return s.substr(0, start > 3 && s[start - 1] == L'\\' ? start - 1 : start);
}

// Whether the drive or share is there: its type, the volume of a drive
// letter (a drive without its medium has none) and the root's attributes.
// Nothing below the root is touched, so that nothing is made or woken.
bool RootIsThere(const TElFString& root) {
  if (WizardTestSeams::RootQueryProc) return WizardTestSeams::RootQueryProc(root);
  const TElFString folder = root.back() == L'\\' ? root : root + L"\\";
  const UINT type = GetDriveTypeW(folder.c_str());
  if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) return false;
  if (IsDriveForm(folder) &&
      !GetVolumeInformationW(folder.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0))
    return false;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// One look at a root, on a thread of its own: shared by the page and the
// thread, freed by whichever lets go last.
struct TRootQuery {
  explicit TRootQuery(const TElFString& root) : Root(root) {}
  TElFString Root;
  bool There = false;
  LONG Holders = 2;
  static void LetGo(TRootQuery* query) {
    if (InterlockedDecrement(&query->Holders) == 0) delete query;
  }
};

DWORD WINAPI QueryRoot(void* parameter) {
  auto* query = static_cast<TRootQuery*>(parameter);
  // A drive without its medium fails at once instead of asking for a disk.
  using TSetThreadErrorMode = BOOL(WINAPI*)(DWORD, DWORD*);
  const auto setMode = reinterpret_cast<TSetThreadErrorMode>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetThreadErrorMode")));
  if (setMode) setMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, nullptr);
  query->There = RootIsThere(query->Root);
  TRootQuery::LetGo(query);
  return 0;
}

// A server that does not answer holds the system's calls for half a minute
// and more: the page waits this long, then takes the share for absent. The
// look goes on alone and ends by itself.
const DWORD RootAnswerMs = 3000;

bool RootAnswers(const TElFString& root) {
  auto* query = new TRootQuery(root);
  // Where threads have no error mode of their own (before Windows 7) the
  // process's serves while the page waits.
  const UINT oldMode = SetErrorMode(0);
  SetErrorMode(oldMode | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, &QueryRoot, query, 0, &id);
  bool there = false;
  if (!thread) {
    TRootQuery::LetGo(query);
    there = RootIsThere(root);
  } else {
    if (WaitForSingleObject(thread, RootAnswerMs) == WAIT_OBJECT_0) there = query->There;
    CloseHandle(thread);
  }
  SetErrorMode(oldMode);
  TRootQuery::LetGo(query);
  return there;
}

// The outermost part of the path that exists and is a link, junction or
// mount point: the install would write through it to another place.
TElFString FirstLinkOnTheWay(const TElFString& typed, const std::vector<size_t>& ends) {
  for (size_t end : ends) {
    const TElFString path = typed.substr(0, end);
    const DWORD attributes = FileAttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) break;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return path;
  }
  return TElFString();
}

TTargetFolderCheck Refused(int messageId, const TElFString& detail = TElFString()) {
  TTargetFolderCheck result;
  result.MessageId = messageId;
  result.Detail = detail;
  return result;
}

}  // namespace

TTargetFolderCheck CheckTargetFolder(const TElFString& typed, const TNameLengths& names) {
  if (IsBareDrive(typed)) return Refused(IDS_TARGET_DRIVE_ROOT, typed);
  if (!IsAbsoluteFolder(typed)) return Refused(IDS_TARGET_NOT_ABSOLUTE);
  if (HasForbiddenCharacter(typed)) return Refused(IDS_TARGET_BAD_CHARACTERS);
  const std::vector<size_t> ends = NameEnds(typed);
  // The product's files would lie in the root itself, which the removal
  // refuses to take away.
  if (ends.empty()) return Refused(IDS_TARGET_DRIVE_ROOT, RootOf(typed));
  for (size_t end : ends) {
    const size_t begin = typed.rfind(L'\\', end - 1) + 1;
    const TElFString name = typed.substr(begin, end - begin);
    // Windows drops them from a path's last name only: the folder made and
    // the paths listed, registered and removed would differ.
    if (name.back() == L' ' || name.back() == L'.') return Refused(IDS_TARGET_NAME_TRAILING, name);
    if (installedfiles::IsDeviceName(Utf8(name))) return Refused(IDS_TARGET_DEVICE_NAME, name);
  }
  AnsiString folder;
  if (!ToCodePageExactly(AnsiCodePage(), typed, folder) || !TargetFolderFitsOemCodePage(folder))
    return Refused(IDS_TARGET_NAME_UNSUPPORTED);
  // Counted as the install makes its paths below it.
  const std::int32_t longest = LongestTargetFolder(names);
  if (PathLength(typed.substr(0, ends.back())) > longest) return Refused(IDS_TARGET_TOO_LONG, std::to_wstring(longest));
  // Before anything below the root is looked at: the drive or share is
  // there and answers.
  if (!RootAnswers(RootOf(typed))) return Refused(IDS_TARGET_ROOT_MISSING, RootOf(typed));
  // The nearest part of the path that exists must be a folder.
  for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
    const TElFString path = typed.substr(0, *end);
    const DWORD attributes = FileAttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Refused(IDS_TARGET_IS_FILE, path);
    break;
  }
  const TElFString link = FirstLinkOnTheWay(typed, ends);
  if (!link.empty()) return Refused(IDS_TARGET_IS_LINK, link);
  TTargetFolderCheck result;
  result.Folder = folder;
  return result;
}

// ---- The page ------------------------------------------------------------------------

namespace WizardTestSeams {
bool (*RootQueryProc)(const TElFString& root) = nullptr;
}

namespace {

// The product's own folder name, put after the folder chosen in the tree.
const wchar_t* const kProductFolderName = L"Lumbrix 2008";

void TellUser(int messageId, const TElFString& detail) {
  ShowWizardMessage(FillText(LoadText(messageId), {detail}), MB_OK | MB_ICONWARNING);
}

}  // namespace

// Form files carry no pictures: the tree's and the edit's come from the
// program's resources.
void TStep5_SelectFolderPanel::DoCreate() {
  LoadSkinBitmap(storage_folder_edit->Background(), "EDIT_BG_TILE");
  // The tree gave up the form's tiled background at loading, for want of
  // the picture: it takes it again with the picture.
  LoadSkinBitmap(storage_tree->Background(), "TREE_BG_TILE");
  storage_tree->SetBackgroundType(bgtTileBitmap);
  LoadSkinBitmap(storage_tree->PlusPicture(), "TREE_PLUS");
  LoadSkinBitmap(storage_tree->MinusPicture(), "TREE_MINUS");
  TBasePanel::DoCreate();
}

void TStep5_SelectFolderPanel::InitPage() {
  TBasePanel::InitPage();
  forward_button->OnClick = TNotifyEvent(this, &TStep5_SelectFolderPanel::ForwardClick);
}

void TStep5_SelectFolderPanel::BuildFolderTree() {
  // The edit measures its text area from its window: without one it would
  // scroll the first folder put in out of sight to show the caret.
  storage_folder_edit->HandleNeeded();
  handler_ = new TCommonHandler(this);
  handler_->AddTree(storage_tree, nullptr);
  FillDirectoryTree(storage_tree, DesktopFolder, nullptr);
  handler_->OnFolderSelected = TFolderPathEvent(this, &TStep5_SelectFolderPanel::FolderSelected);
  // The levels on the way to the target are filled and its folder, or the
  // nearest one that exists, is selected; the edit then shows the target
  // itself, which is what forward would install into.
  handler_->SelectPath("", InstallSettings->TargetFolder);
  ShowFolder(AnsiToWide(InstallSettings->TargetFolder));
}

void TStep5_SelectFolderPanel::FolderSelected(const TElFString& path) {
  // The folder as the shell names it: one the ANSI code page cannot hold
  // shows its own name, and forward says why it cannot be the target.
  TElFString text;
  if (!path.empty()) text = path + (path.back() == L'\\' ? L"" : L"\\") + kProductFolderName;
  ShowFolder(text);
}

void TStep5_SelectFolderPanel::ShowFolder(const TElFString& text) {
  storage_folder_edit->SetText(text);
  storage_folder_edit->SetSelStart(int(text.size()));
}

void TStep5_SelectFolderPanel::ForwardClick(TObject*) {
  // Held through the message box too: a click it serves is not taken.
  const TPageChange change(this);
  if (!change) return;
  if (!namesListed_) {
    // An archive that cannot be listed fails the install with its own
    // message; the check then counts the list of installed files only.
    GetArchiveNameLengths(ArchivePath, names_, PayloadPassword);
    namesListed_ = true;
  }
  const TTargetFolderCheck check = CheckTargetFolder(storage_folder_edit->Text(), names_);
  if (check.MessageId != 0) {
    TellUser(check.MessageId, check.Detail);
    return;
  }
  InstallSettings->TargetFolder = check.Folder;
  ShowInstallRunningPage();
  Release();
}

TStep5_SelectFolderPanel* ShowSelectFolderPage() {
  return OpenPage<TStep5_SelectFolderPanel>(THostUpdate::Update,
                                            [](TStep5_SelectFolderPanel* page) { page->BuildFolderTree(); });
}

void RegisterSelectFolderPanel() {
  using P = TStep5_SelectFolderPanel;
  Publish<P, TBasePanel>()
      .Field("Shape1", &P::Shape1)
      .Field("Shape2", &P::Shape2)
      .Field("create_text_label", &P::create_text_label)
      .Field("storage_folder_edit", &P::storage_folder_edit)
      .Field("storage_tree", &P::storage_tree);
}
