/*
 * Drives another process's installer wizard from a test. FindHost locates the visible TMainPanel
 * host, and ReadPage sorts the windows docked in its front holder into a TPageWindows by class and
 * position. Classify turns that reading into a TPage. TWizard keeps the latest reading in windows_
 * and page_, together with the afterInstall_ flag, so Current() or WaitFor() must run before the
 * Click methods, which post mouse messages to the windows found. TProcess starts and ends the
 * program. Further helpers read and set text, post keys, find and close message boxes, and capture
 * a window's screen area into a 24-bit bitmap file.
 */
#include "WizardDriver.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

namespace wizdrive {

namespace {

// The buffer starts zeroed, so a failed call yields an empty name; longer class names are cut to
// 63 characters.
std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof(name));
  return name;
}

// A child's rectangle in its parent's client coordinates.
RECT RectInParent(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  // The RECT's two corners are mapped as a pair of POINTs from screen coordinates into the
  // parent's client area.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Direct children in z-order, the top one first.
std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> out;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) out.push_back(child);
  return out;
}

// Searches direct children only, in z-order, and returns the first exact class match or null.
HWND ChildOfClass(HWND parent, const char* className) {
  for (HWND child : Children(parent))
    if (ClassOf(child) == className) return child;
  return nullptr;
}

// EnumChildWindows callback: it appends each descendant at any depth to the vector passed through
// data and returns TRUE to keep going.
BOOL CALLBACK CollectDescendant(HWND window, LPARAM data) {
  reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
  return TRUE;
}

// A hidden window counts as done. A visible one is done when its update region is empty; FALSE
// leaves that region unerased.
bool NothingToPaint(HWND window) {
  if (!IsWindowVisible(window)) return true;
  return !GetUpdateRect(window, nullptr, FALSE);
}

}  // namespace

// Values outside the enum fall through to "?", which ParsePage never accepts.
const char* PageName(TPage page) {
  switch (page) {
    case TPage::None: return "None";
    case TPage::Welcome: return "Welcome";
    case TPage::Licence: return "Licence";
    case TPage::Ready: return "Ready";
    case TPage::Folder: return "Folder";
    case TPage::Installing: return "Installing";
    case TPage::Finish: return "Finish";
    case TPage::Error: return "Error";
  }
  return "?";
}

// The comparison ignores case, so "finish" gives TPage::Finish. On false, page is left unchanged.
bool ParsePage(const std::string& name, TPage& page) {
  for (TPage p : {TPage::None, TPage::Welcome, TPage::Licence, TPage::Ready, TPage::Folder, TPage::Installing,
                  TPage::Finish, TPage::Error}) {
    if (lstrcmpiA(name.c_str(), PageName(p)) == 0) {
      page = p;
      return true;
    }
  }
  return false;
}

// With processId 0, a visible TMainPanel from any process is accepted; otherwise the first visible
// one owned by that process is returned.
HWND FindHost(DWORD processId) {
  // By class first: a search that asks about every top-level window would
  // load the server that the watched program needs for its own start.
  for (HWND window = FindWindowExA(nullptr, nullptr, "TMainPanel", nullptr); window;
       window = FindWindowExA(nullptr, window, "TMainPanel", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if ((!processId || owner == processId) && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

bool ReadPage(HWND host, TPageWindows& page) {
  // The reset means a failed read leaves no windows from an earlier reading, only Host.
  page = TPageWindows();
  page.Host = host;
  if (!host || !IsWindow(host)) return false;
  // While a page hands over to the next, two holders are docked: the new
  // one has been brought to the front.
  for (HWND child : Children(host)) {
    if (ClassOf(child) == "TSBCImage" && IsWindowVisible(child)) {
      page.Holder = child;
      break;
    }
  }
  // Without a visible holder there is no page to read, and every other field stays null.
  if (!page.Holder) return false;
  RECT holder{};
  GetClientRect(page.Holder, &holder);
  for (HWND child : Children(page.Holder)) {
    const std::string name = ClassOf(child);
    const RECT r = RectInParent(child);
    // A bar touching the holder's top edge becomes TopBar, and one reaching its client bottom
    // becomes BottomBar; a bar in between is ignored.
    if (name == "TSBTripleCImage") {
      if (r.top <= 0) page.TopBar = child;
      else if (r.bottom >= holder.bottom) page.BottomBar = child;
    } else if (name == "TSBImgBtn") {
      page.Close = child;
    } else if (name == "TSBCImage" && r.bottom - r.top <= 24 && r.right - r.left >= 200) {
      // The borders are tall and narrow; the progress track is flat and wide.
      page.Track = child;
      // A 300 by 16 child qualifies as the track and a 20 by 300 one does not. Bar is the track's
      // first TSBTripleCImage child, or null.
      page.Bar = ChildOfClass(child, "TSBTripleCImage");
    }
  }
  // The licence edit is taken from any depth, but the tree and folder edit only as direct children
  // of the holder. If several match, the last one enumerated wins.
  std::vector<HWND> all;
  EnumChildWindows(page.Holder, &CollectDescendant, reinterpret_cast<LPARAM>(&all));
  for (HWND window : all) {
    const std::string name = ClassOf(window);
    if (name == "TSBScrollbaredElEdit") page.LicenceEdit = window;
    else if (name == "TElTree" && GetParent(window) == page.Holder) page.FolderTree = window;
    else if (name == "TElEdit" && GetParent(window) == page.Holder) page.FolderEdit = window;
  }
  if (page.FolderTree) page.FolderView = ChildOfClass(page.FolderTree, "TElTreeView");
  if (page.BottomBar) {
    page.Forward = ChildOfClass(page.BottomBar, "TSBImgBtn");
    // The forward button may exist but be hidden, and Classify and ClickForward both rely on this
    // flag.
    page.ForwardVisible = page.Forward && IsWindowVisible(page.Forward);
    // The bottom bar's sizable button is "Не согласен" beside the licence,
    // else "Выбрать папку".
    if (HWND sizable = ChildOfClass(page.BottomBar, "TSBHorzSizableImgBtn"))
      (page.LicenceEdit ? page.Disagree : page.SelectFolder) = sizable;
  }
  return true;
}

// Order matters because the checks run from most to least specific. A reading with a licence edit
// is Licence even when forward is hidden. A plain page with forward visible is Finish once
// afterInstall is set, and Welcome before that.
TPage Classify(const TPageWindows& page, bool afterInstall) {
  if (!page.Holder) return TPage::None;
  if (page.LicenceEdit) return TPage::Licence;
  if (page.FolderTree && page.FolderEdit) return TPage::Folder;
  if (page.SelectFolder) return TPage::Ready;
  if (page.Track) return TPage::Installing;
  if (!page.ForwardVisible) return TPage::Error;
  return afterInstall ? TPage::Finish : TPage::Welcome;
}

bool Painted(const TPageWindows& page, DWORD timeoutMs) {
  if (!page.Host || !IsWindowVisible(page.Host) || !page.Holder) return false;
  if (!NothingToPaint(page.Host)) return false;
  std::vector<HWND> all;
  EnumChildWindows(page.Host, &CollectDescendant, reinterpret_cast<LPARAM>(&all));
  // A single visible descendant with pending paint makes the whole page count as unpainted.
  for (HWND window : all)
    if (!NothingToPaint(window)) return false;
  // The update region is emptied when a paint begins. The thread answers a
  // sent message only between messages, so an answer means that paint ended.
  DWORD_PTR result = 0;
  // Returns false when the wizard's thread does not answer within timeoutMs.
  return SendMessageTimeoutA(page.Host, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

int WindowWidth(HWND window) {
  RECT r{};
  // Returns -1 for a null window or a failed query.
  if (!window || !GetWindowRect(window, &r)) return -1;
  return r.right - r.left;
}

bool PostClick(HWND button, TClick click) {
  if (!button || !IsWindow(button) || !IsWindowVisible(button)) return false;
  RECT r{};
  GetClientRect(button, &r);
  // Clicks land at the client centre; for an 80 by 24 button that is (40, 12).
  const LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
  PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
  // A double click is sent as down, up, double-click, up, in that order.
  if (click == TClick::Double) {
    PostMessageA(button, WM_LBUTTONUP, 0, at);
    PostMessageA(button, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  }
  return PostMessageA(button, WM_LBUTTONUP, 0, at) != 0;
}

// ---- TProcess ---------------------------------------------------------------------

TProcess::~TProcess() {
  // Kill waits for the process to end before the handle is closed.
  Kill();
  if (process_) CloseHandle(process_);
}

bool TProcess::Start(const std::wstring& commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into its command-line buffer, so it gets a writable, terminated copy.
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return false;
  // Only the process handle is kept, and the destructor closes it.
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  id_ = info.dwProcessId;
  return true;
}

bool TProcess::WaitForEnd(DWORD timeoutMs) {
  // A TProcess with no process counts as already ended.
  return !process_ || WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
}

bool TProcess::Running() { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

// Returns STILL_ACTIVE when there is no process, and also while it runs.
DWORD TProcess::ExitCode() {
  DWORD code = STILL_ACTIVE;
  if (process_) GetExitCodeProcess(process_, &code);
  return code;
}

void TProcess::Kill() {
  if (Running()) {
    // Exit code 255; the wait afterwards is capped at 10 seconds.
    TerminateProcess(process_, 255);
    WaitForSingleObject(process_, 10000);
  }
}

// ---- TWizard ----------------------------------------------------------------------

TPage TWizard::Current() {
  // The host is found again on every call, so a replaced host window is picked up.
  if (!ReadPage(FindHost(processId_), windows_)) {
    page_ = TPage::None;
    return page_;
  }
  page_ = Classify(windows_, afterInstall_);
  // Once Installing has been seen, a later page with only a visible forward button classifies as
  // Finish, not Welcome.
  if (page_ == TPage::Installing) afterInstall_ = true;
  return page_;
}

namespace {

// Every field is compared, so any changed, added or lost window counts as a different page.
bool SameWindows(const TPageWindows& a, const TPageWindows& b) {
  return a.Host == b.Host && a.Holder == b.Holder && a.TopBar == b.TopBar && a.BottomBar == b.BottomBar &&
         a.Forward == b.Forward && a.Close == b.Close && a.LicenceEdit == b.LicenceEdit &&
         a.Disagree == b.Disagree && a.SelectFolder == b.SelectFolder && a.FolderTree == b.FolderTree &&
         a.FolderView == b.FolderView && a.FolderEdit == b.FolderEdit && a.Track == b.Track && a.Bar == b.Bar &&
         a.ForwardVisible == b.ForwardVisible;
}

}  // namespace

bool TWizard::WaitFor(TPage page, DWORD timeoutMs) {
  HANDLE process = nullptr;
  // The handle is opened only to test whether the process has ended. It stays null when processId_
  // is 0 or opening fails.
  if (processId_) process = OpenProcess(SYNCHRONIZE, FALSE, processId_);
  // A page docked into the shown host gets its windows one by one, and the
  // wizard's thread may answer a sent message in between: the page counts
  // as shown once two readings some time apart find the same windows, each
  // painted.
  TPageWindows seen;
  DWORD seenAt = 0;
  bool have = false;
  const bool shown = WaitUntil([&] {
    if (Current() == page && Painted(windows_)) {
      // If the first matching reading comes at tick T, the wait succeeds at a later reading at
      // T+30 or after that finds the same windows. Any difference restarts the 30 ms from the new
      // reading.
      if (have && SameWindows(seen, windows_) && GetTickCount() - seenAt >= 30) return true;
      if (!have || !SameWindows(seen, windows_)) {
        seen = windows_;
        seenAt = GetTickCount();
        have = true;
      }
      return false;
    }
    // A wrong page or pending paint discards the stored reading, so stability must be proved
    // again.
    have = false;
    // A process that has ended shows nothing more.
    if (process && WaitForSingleObject(process, 0) == WAIT_OBJECT_0) timeoutMs = 0;
    return false;
  }, timeoutMs);
  if (process) CloseHandle(process);
  return shown;
}

bool TWizard::WaitForHostGone(DWORD timeoutMs) {
  return WaitUntil([&] { return FindHost(processId_) == nullptr; }, timeoutMs);
}

bool TWizard::ClickForward(TClick click) {
  // This is decided from the page read before the click, because the click is what moves the
  // wizard on to installation.
  const bool startsInstall = page_ == TPage::Ready || page_ == TPage::Folder;
  if (!windows_.ForwardVisible || !PostClick(windows_.Forward, click)) return false;
  if (startsInstall) afterInstall_ = true;
  return true;
}

bool TWizard::ClickClose() { return PostClick(windows_.Close); }

bool TWizard::ClickDisagree() { return PostClick(windows_.Disagree); }

bool TWizard::ClickSelectFolder(TClick click) { return PostClick(windows_.SelectFolder, click); }

bool TWizard::CloseHost() { return windows_.Host && PostMessageA(windows_.Host, WM_CLOSE, 0, 0); }

bool TWizard::CloseApplicationWindow(bool sysCommand) {
  // The application window is taken to be the host's owner; without one, nothing is posted.
  HWND application = windows_.Host ? GetWindow(windows_.Host, GW_OWNER) : nullptr;
  if (!application) return false;
  return sysCommand ? PostMessageA(application, WM_SYSCOMMAND, SC_CLOSE, 0) != 0
                    : PostMessageA(application, WM_CLOSE, 0, 0) != 0;
}

// ---- Edits, keys and message boxes -----------------------------------------------

namespace {

// The message box's text control (its id in the dialog template).
constexpr int kMessageTextId = 0xFFFF;
constexpr UINT kSendTimeoutMs = 5000;

struct TBoxSearch {
  DWORD ProcessId;
  HWND Found;
};

BOOL CALLBACK FindBox(HWND window, LPARAM data) {
  auto search = reinterpret_cast<TBoxSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (search->ProcessId && owner != search->ProcessId) return TRUE;
  // Windows of other processes (when an id is given) are skipped, as are hidden ones, those of
  // another class, and those without the text control. Returning FALSE stops at the first match.
  if (!IsWindowVisible(window) || ClassOf(window) != "#32770" || !GetDlgItem(window, kMessageTextId)) return TRUE;
  search->Found = window;
  return FALSE;
}

}  // namespace

// Returns the first visible descendant of that class at any depth, in enumeration order; hidden
// matches are skipped.
HWND FindDescendant(HWND parent, const char* className) {
  if (!parent) return nullptr;
  std::vector<HWND> all;
  EnumChildWindows(parent, &CollectDescendant, reinterpret_cast<LPARAM>(&all));
  for (HWND window : all)
    if (IsWindowVisible(window) && ClassOf(window) == className) return window;
  return nullptr;
}

bool ReadText(HWND window, std::wstring& text) {
  text.clear();
  if (!IsWindow(window)) return false;
  // The text may change between asking its length and reading it: a buffer
  // left with room to spare held all of it.
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length)) return false;
  for (size_t size = size_t(length) + 64;; size *= 2) {
    std::wstring buffer(size, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer.data()),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied))
      return false;
    // If copied+1 is less than size, the text was not cut short. For a length of 10 the buffer is
    // 74; copying 73 would double it to 148 and read again. Past about a million characters,
    // whatever was copied is accepted.
    if (size_t(copied) + 1 < size || size > (size_t(1) << 20)) {
      text.assign(buffer.data(), std::min(size_t(copied), size - 1));
      return true;
    }
  }
}

bool SetText(HWND window, const std::wstring& text) {
  DWORD_PTR result = 0;
  // Success needs both an answer within the timeout and a nonzero WM_SETTEXT result.
  return IsWindow(window) && SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                                                 SMTO_ABORTIFHUNG, kSendTimeoutMs, &result) &&
         result;
}

HWND FocusOf(HWND host) {
  if (!host) return nullptr;
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  // This is the focus of the host's GUI thread, which may be any window of that thread. It is null
  // if nothing has focus or the call fails.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(host, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

bool PostKeys(HWND window, const std::vector<WORD>& keys) {
  if (!IsWindow(window)) return false;
  for (WORD key : keys) {
    // lParam holds a repeat count of 1 and the scan code in bits 16 to 23. The key-up also sets
    // bit 30 (previously down) and bit 31 (being released).
    const LPARAM scan = LPARAM(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    // Stops at the first failed post; keys posted before it stay queued.
    if (!PostMessageW(window, WM_KEYDOWN, key, scan | 1)) return false;
    if (!PostMessageW(window, WM_KEYUP, key, scan | 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31))) return false;
  }
  return true;
}

bool PostKeysUntilText(HWND target, HWND edit, const std::vector<WORD>& keys, const std::wstring& wanted,
                       int rounds, std::wstring& last, void (*shown)(const std::wstring&)) {
  if (!ReadText(edit, last)) return false;
  // With rounds 3, the keys are posted at most three times. If the text already equals wanted,
  // nothing is posted and true is returned.
  for (int round = 0; last != wanted; ++round) {
    if (round == rounds || !PostKeys(target, keys)) return false;
    const std::wstring before = last;
    // A failed read also ends the wait and counts as a change; the IsWindow check below then
    // decides.
    const bool changed = WaitUntil([&] { return !ReadText(edit, last) || last != before; }, 60000, 20);
    if (!IsWindow(edit)) return false;
    // The callback sees the text after each round, including the last one before a failure.
    if (shown) shown(last);
    // The keys moved nothing: the end of the rows, or no answer to them.
    if (!changed) return false;
  }
  return true;
}

WORD KeyByName(const std::string& name) {
  static const struct {
    const char* Name;
    WORD Key;
  } named[] = {{"up", VK_UP},         {"down", VK_DOWN},     {"left", VK_LEFT},     {"right", VK_RIGHT},
               {"home", VK_HOME},     {"end", VK_END},       {"pgup", VK_PRIOR},    {"pgdn", VK_NEXT},
               {"enter", VK_RETURN},  {"tab", VK_TAB},       {"space", VK_SPACE},   {"escape", VK_ESCAPE},
               {"backspace", VK_BACK}, {"delete", VK_DELETE}};
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const auto& n : named)
    if (lower == n.Name) return n.Key;
  // "f10" gives VK_F10, "f01" is rejected because to_string(1) is not "01", and "f13" is out of
  // range.
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
    const int n = std::atoi(lower.c_str() + 1);
    if (n >= 1 && n <= 12 && std::to_string(n) == lower.substr(1)) return WORD(VK_F1 + n - 1);
  }
  // Single letters and digits map to their uppercase character, which equals the virtual-key code
  // for A to Z and 0 to 9.
  if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0])))
    return WORD(std::toupper(static_cast<unsigned char>(lower[0])));
  // 0 means the name was not recognised.
  return 0;
}

HWND FindMessageBox(DWORD processId) {
  TBoxSearch search{processId, nullptr};
  EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

bool ReadMessageBox(HWND box, std::wstring& text) {
  HWND control = IsWindow(box) ? GetDlgItem(box, kMessageTextId) : nullptr;
  return control && ReadText(control, text);
}

bool CloseMessageBox(HWND box) {
  if (!IsWindow(box)) return false;
  // OK is tried before Cancel, and only the first visible one is clicked, through a WM_COMMAND
  // sent to the box.
  for (int id : {IDOK, IDCANCEL}) {
    HWND button = GetDlgItem(box, id);
    if (button && IsWindowVisible(button))
      return PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button)) != 0;
  }
  return false;
}

// ---- Screenshots -------------------------------------------------------------------

size_t TShot::Colours(size_t limit) const {
  // Alpha is masked off. Counting stops at limit, so a ten-colour shot with limit 5 gives 5.
  std::set<DWORD> seen;
  for (DWORD pixel : Pixels) {
    seen.insert(pixel & 0xFFFFFF);
    if (seen.size() >= limit) break;
  }
  return seen.size();
}

bool TakeShot(HWND window, TShot& shot) {
  RECT r{};
  if (!GetWindowRect(window, &r) || r.right <= r.left || r.bottom <= r.top) return false;
  shot.Width = r.right - r.left;
  shot.Height = r.bottom - r.top;
  // size_t arithmetic keeps Width*Height from overflowing int before the allocation.
  shot.Pixels.assign(size_t(shot.Width) * shot.Height, 0);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = shot.Width;
  // A negative height makes the DIB top-down, so its rows match the top-first order of Pixels.
  info.bmiHeader.biHeight = -shot.Height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Copies from the screen at the window's rectangle, so anything covering the window appears in
    // the shot.
    ok = BitBlt(memory, 0, 0, shot.Width, shot.Height, screen, r.left, r.top, SRCCOPY) != 0;
    // Pending GDI drawing must finish before the section's bits are read.
    GdiFlush();
    if (ok) std::memcpy(shot.Pixels.data(), bits, shot.Pixels.size() * sizeof(DWORD));
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

bool SaveShot(const TShot& shot, const std::wstring& path) {
  // Rows are padded to 4 bytes: a width of 5 needs 15 bytes and takes 16.
  const int rowBytes = (shot.Width * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = shot.Width;
  // A positive height stores rows bottom-up, which is why row y is written at Height-1-y.
  header.biHeight = shot.Height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = DWORD(rowBytes) * shot.Height;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(header);
  file.bfSize = file.bfOffBits + header.biSizeImage;
  std::vector<BYTE> data(header.biSizeImage, 0);
  for (int y = 0; y < shot.Height; ++y) {
    BYTE* row = data.data() + size_t(shot.Height - 1 - y) * rowBytes;
    for (int x = 0; x < shot.Width; ++x) {
      const DWORD pixel = shot.Pixels[size_t(y) * shot.Width + x];
      // Bytes are written blue, green, red, taken from the lowest three bytes of each pixel.
      row[x * 3] = BYTE(pixel);
      row[x * 3 + 1] = BYTE(pixel >> 8);
      row[x * 3 + 2] = BYTE(pixel >> 16);
    }
  }
  // Any existing file at path is overwritten.
  HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = ::WriteFile(out, &file, sizeof(file), &written, nullptr) &&
            ::WriteFile(out, &header, sizeof(header), &written, nullptr) &&
            ::WriteFile(out, data.data(), DWORD(data.size()), &written, nullptr);
  CloseHandle(out);
  return ok;
}

}  // namespace wizdrive
