// Line hints: the hint window that shows a cell's whole text (or the item's
// hint) when the pointer rests on it, and the messages that hide it; the
// wheel and the background picture's size, which go through the same window
// procedure.
#include <algorithm>
#include <optional>

#include "ElTree.hpp"
#include "ExtCtrls.hpp"

#include <windowsx.h>

namespace {

// The part of a hint before the first "|".
TElFString ShortHint(const TElFString& hint) {
  // Only the text before the first bar is the short hint. For example, "Open|Opens the file" gives
  // "Open". A hint with no bar is returned whole.
  const size_t bar = hint.find(L'|');
  return bar == TElFString::npos ? hint : hint.substr(0, bar);
}

// The range is inclusive, so it covers every client-area mouse message from WM_MOUSEFIRST to
// WM_MOUSELAST. Non-client messages such as WM_NCMOUSEMOVE are outside it and are tested
// separately.
bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }

bool IsKeyMessage(UINT msg) { return msg >= WM_KEYFIRST && msg <= WM_KEYLAST; }

}  // namespace

// Returns the row under a client point and reports the column section under x through `section`. A
// point outside the client area gives nullptr. When columns are hidden or there is no header, the
// row comes back with `section` left null. Scrolled sections are shifted left by FLeftPosition,
// while the left fixed section stays put. For example, with FLeftPosition 50, a section at Left
// 100 and Right 200 covers x 50 to 149.
TElTreeItem* TElTreeView::LineHintItemAt(int x, int y, TElHeaderSection*& section) {
  section = nullptr;
  if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight()) return nullptr;
  TElTreeItem* found = GetItemAtY(y);
  TCustomElTree* t = FOwner;
  if (!found || !t->FShowColumns || !t->FHeader) return found;
  TElHeaderSection* fixed = t->FHeader->LeftFixedSection();
  TElHeaderSections* sections = t->FHeader->Sections();
  for (int p = 0; p < sections->Count(); ++p) {
    TElHeaderSection* s = sections->GetSectionAt(p);
    if (!s->Visible()) continue;
    const int shift = s == fixed ? 0 : t->FLeftPosition;
    // Once the fixed section matches, the loop stops and that section wins. Otherwise the last
    // visible section containing x is kept.
    if (x >= s->Left() - shift && x < s->Right() - shift) {
      section = s;
      if (s == fixed) break;
    }
  }
  // Beyond the last section there is no cell.
  return section ? found : nullptr;
}

// When FHintType is not shtMainText, a non-empty short hint wins. Under shtHintOnly the short hint
// is returned even when empty. Otherwise the cell's text is collected, and FLineHintType chooses
// among the main text, the cell text, or the cell text falling back to the main text when empty.
TElFString TElTreeView::GetLineHintText(TElTreeItem* item, TElHeaderSection* section) {
  TCustomElTree* t = FOwner;
  if (t->FHintType != shtMainText) {
    TElFString hint = ShortHint(item->GetHint());
    if (t->FHintType == shtHintOnly || !hint.empty()) return hint;
  }
  const TElFString main = item->GetText();
  TElFString cell = main;
  if (section && section->Index() != t->FMainTreeColumn) {
    cell.clear();
    const int column = section->Index();
    // The virtual-text handler may delete the section. The watch lets Password() be read only
    // while the section still exists.
    TElHeader::TSectionWatch watch(t->FHeader, section);
    if (t->FVirtualityLevel != vlNone) {
      t->DoVirtualTextNeeded(item, column, cell);
    } else if (TElWideStrings* texts = item->ColumnText()) {
      // Column texts are stored without the main column. For example, with main column 1, column 3
      // maps to index 2 and column 0 stays index 0.
      const int index = column > t->FMainTreeColumn ? column - 1 : column;
      if (index >= 0 && index < texts->GetCount()) cell = texts->Get(index);
    }
    if (watch.Section() && section->Password()) cell = L"******";
  }
  switch (t->FLineHintType) {
    case lhtMainTextOnly: return main;
    case lhtCellTextOnly: return cell;
    default: return cell.empty() ? main : cell;
  }
}

// For the main column of an HTML item, the width already laid out in HTMLData is used. Other text
// is measured on the screen DC in the tree's font as a single unprefixed line, and the previous
// font is selected back before the DC is released.
int TElTreeView::LineHintTextWidth(TElTreeItem* item, const TElFString& text, bool mainColumn) {
  if (mainColumn && item->IsHTML() && item->HTMLData()) return item->HTMLData()->TextWidth;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FOwner->Font()->Handle());
  TRect r{0, 0, 0, 0};
  DrawWideText(dc, text.c_str(), static_cast<int>(text.size()), DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX, r);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return r.right - r.left;
}

// Returns true when the text does not fit or is scrolled partly out of the client area. For the
// main column, the item's text span is compared with the measured width and its scrolled edges
// with 0 and ClientWidth. Other columns lose a gap of FItemIndent/3 on each side. For example,
// with indent 17 the gap is 5, so a 100-pixel section holds 90 pixels of text.
bool TElTreeView::LineHintTextCut(TElTreeItem* item, TElHeaderSection* section, const TElFString& text) {
  TCustomElTree* t = FOwner;
  const int left = t->FLeftPosition;
  const int gap = t->FItemIndent / 3;
  const int width = ClientWidth();
  if (!section || section->Index() == t->FMainTreeColumn) {
    const int textWidth = LineHintTextWidth(item, text, true);
    return item->TextRight() - item->TextLeft() < textWidth || item->TextLeft() - left < 0 ||
           item->TextRight() - left > width;
  }
  const int textWidth = LineHintTextWidth(item, text, false);
  return section->Width() - 2 * gap < textWidth || section->Right() - left - gap > width ||
         section->Left() - left + gap < 0;
}

// Disabling before re-enabling restarts the countdown, so each new pointer position delays the
// hint again. The delay is the application's HintShortPause, or 1000 ms when that is absent or not
// positive.
void TElTreeView::ArmLineHint(int x, int y) {
  FHintX = x;
  FHintY = y;
  if (!FHintTimer) FHintTimer = new TTimer(this);
  FHintTimer->SetEnabled(false);
  FHintTimer->SetInterval(Application && Application->HintShortPause() > 0 ? Application->HintShortPause() : 1000);
  FHintTimer->OnTimer = TNotifyEvent(this, &TElTreeView::LineHintTimer);
  FHintTimer->SetEnabled(true);
}

// One timer serves both purposes. With no hint open it is the show delay; with a hint open
// (FHintItem set) it is the hide timeout.
void TElTreeView::LineHintTimer(TObject* /*sender*/) {
  if (FHintTimer) FHintTimer->SetEnabled(false);
  if (FHintItem) {
    // The timer that hides an open hint.
    HideLineHint();
    return;
  }
  ShowLineHint(FHintX, FHintY);
}

// The hint's handlers (the virtual texts and hints, OnShowLineHint) find
// the tree held; a section they delete takes the hint with it.
void TElTreeView::ShowLineHint(int x, int y) {
  // No hint is shown while an in-place editor is open or a frame selection is under way.
  if (FActiveEditor || FFrameSelecting) return;
  TElTreeHoldScope hold(FOwner);
  TElHeaderSection* section = nullptr;
  TElTreeItem* item = LineHintItemAt(x, y, section);
  if (!item) return;
  std::optional<TElHeader::TSectionWatch> watch;
  if (section) watch.emplace(FOwner->FHeader, section);
  const TElFString text = GetLineHintText(item, section);
  // Records whether the text came from the item's hint rather than a cell. In shmLong mode a hint
  // text is shown even when nothing is cut.
  const bool hintText = FOwner->FHintType == shtHintOnly ||
                        (FOwner->FHintType == shtHintOrText && !ShortHint(item->GetHint()).empty());
  // Nothing is shown when there is no text, or when the text handlers deleted the section.
  if (text.empty() || (section && !watch->Section())) return;
  // In shmLong mode, cell text is only shown when it is truncated or scrolled out of view.
  if (FOwner->FLineHintMode == shmLong && !hintText && !LineHintTextCut(item, section, text)) return;
  OpenLineHint(item, section, text);
}

void TElTreeView::OpenLineHint(TElTreeItem* item, TElHeaderSection* section, TElFString text) {
  TCustomElTree* t = FOwner;
  if (!FHintWnd) FHintWnd = new TElHintWindow(this);
  FHintWnd->Font()->Assign(t->Font());
  const bool system = t->FUseSystemHintColors;
  FHintWnd->SetColor(system ? clInfoBk : t->FLineHintColor);
  FHintWnd->Font()->SetColor(system ? clInfoText : t->FTextColor);
  FHintWnd->SetIsHTML(item->IsHTML());
  FHintWnd->SetBiDiMode(t->BiDiMode());

  // At the text's left edge on the item's row; measuring the rows may run
  // handlers that delete the section.
  std::optional<TElHeader::TSectionWatch> watch;
  if (section) watch.emplace(t->FHeader, section);
  // The row's top comes from the item's position among the visible rows. Computing it may run
  // handlers, hence the section check right after.
  const int rowTop = GetRowRect(FVisibleRows->IndexOf(item)).top;
  if (section && !watch->Section()) return;
  int x;
  // Main-column hints start at the item's text. Other columns start at the section's scrolled left
  // edge, or its unscrolled left edge for the fixed section, plus FItemIndent/5.
  if (!section || section->Index() == t->FMainTreeColumn)
    x = item->TextLeft() - t->FLeftPosition;
  else
    x = section->Left() - (section == t->FHeader->LeftFixedSection() ? 0 : t->FLeftPosition) + t->FItemIndent / 5;
  POINT origin{x, rowTop};
  if (HandleAllocated()) ::ClientToScreen(Handle(), &origin);
  bool show = true;
  // DoShowHint can cancel the hint by clearing `show`; an empty text also stops it.
  t->DoShowHint(item, section, text, FHintWnd, TPoint{FHintX, FHintY}, show);
  if (!show || text.empty()) return;
  TRect r = FHintWnd->CalcHintRectW(10000, text);
  // The measured rectangle is moved so that its top-left corner lands on the screen origin
  // computed above.
  OffsetRect(&r, origin.x - r.left, origin.y - r.top);
  FHintWnd->ActivateHintW(r, text);
  // FHintItem marks an open hint. WndProc, LineHintHiddenBy and LineHintTimer all test it.
  FHintItem = item;
  if (!t->FHideHintOnTimer) return;
  int timeout = t->FLineHintTimeout;
  // The hide delay falls back from FLineHintTimeout, to the application's HintHidePause, and then
  // to 1000 ms.
  if (timeout <= 0) timeout = Application ? Application->HintHidePause() : 0;
  if (timeout <= 0) timeout = 1000;
  if (!FHintTimer) FHintTimer = new TTimer(this);
  FHintTimer->SetEnabled(false);
  FHintTimer->SetInterval(timeout);
  FHintTimer->OnTimer = TNotifyEvent(this, &TElTreeView::LineHintTimer);
  FHintTimer->SetEnabled(true);
}

// The timer is freed rather than disabled, so the next ArmLineHint or OpenLineHint creates a fresh
// one. The hint window is only hidden and kept for reuse.
void TElTreeView::HideLineHint() {
  FHintItem = nullptr;
  if (FHintTimer) {
    FHintTimer->Free();
    FHintTimer = nullptr;
  }
  if (FHintWnd && FHintWnd->HandleAllocated()) ShowWindow(FHintWnd->Handle(), SW_HIDE);
}

// Decides whether a message closes the hint or cancels a pending one. Without FHideHintOnMove,
// only non-client moves, and activation changes while a hint is open, count. With it, any mouse
// message that leaves the hinted row counts, as does any mouse message at all while no hint is
// open yet. Keys, commands, activation and application keys also count.
bool TElTreeView::LineHintHiddenBy(const TMessage& m) {
  const UINT msg = m.Msg;
  if (!FOwner->FHideHintOnMove) {
    if (msg == WM_NCMOUSEMOVE) return true;
    return FHintItem && (msg == CM_ACTIVATE || msg == CM_DEACTIVATE);
  }
  if (IsMouseMessage(msg) || msg == WM_NCMOUSEMOVE) {
    // WM_NCMOUSEMOVE carries screen coordinates and is converted to client coordinates. Client
    // mouse messages are taken as they come.
    POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
    if (msg == WM_NCMOUSEMOVE && HandleAllocated()) ::ScreenToClient(Handle(), &p);
    TElHeaderSection* section = nullptr;
    return !FHintItem || LineHintItemAt(p.x, p.y, section) != FHintItem;
  }
  return IsKeyMessage(msg) || msg == WM_COMMAND || msg == CM_ACTIVATE || msg == CM_DEACTIVATE ||
         msg == CM_APPKEYDOWN || msg == CM_APPSYSCOMMAND;
}

void TElTreeView::MouseWheelScroll(int wheelDelta) {
  UINT lines = 3;
  // Three lines per notch is used when the system setting cannot be read.
  if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
  WheelScroll(wheelDelta, lines);
}

// The view's wheel events are the tree's (DoMouseWheel, OnMouseWheel, then
// OnMouseWheelDown or OnMouseWheelUp a notch at a time); a turn that no
// handler takes scrolls the rows.
void TElTreeView::WheelMessage(TMessage& m) {
  const auto& wheel = MessageAs<TWMMouseWheel>(m);
  const TShiftState shift = KeysToShiftState(static_cast<Word>(wheel.Keys()));
  const int delta = wheel.WheelDelta();
  const POINT screen{wheel.XPos(), wheel.YPos()};
  // The handle is taken before any handler runs. IsWindow(wnd) afterwards tells whether a handler
  // destroyed the view.
  const HWND wnd = Handle();
  // A handler that freed the tree took the view's window with it: the
  // turn ends there.
  bool handled = DoMouseWheel(shift, delta, screen);
  if (!handled) OnMouseWheel(this, shift, delta, screen, handled);
  if (!handled && IsWindow(wnd)) handled = DoMouseWheelNotches(shift, delta, screen);
  // A result of 1 tells the sender that the wheel turn was taken.
  m.Result = handled ? 1 : 0;
  if (handled || !IsWindow(wnd)) return;
  POINT p = screen;
  ::ScreenToClient(wnd, &p);
  // During a frame selection the wheel extends the frame at the pointer instead of scrolling.
  if (FFrameSelecting)
    FrameWheel(delta, p.x, p.y);
  else
    MouseWheelScroll(delta);
  // What is under the pointer now: hot item, hints, the frame's corner.
  Perform(WM_MOUSEMOVE, static_cast<WPARAM>(wheel.Keys()), MAKELPARAM(p.x, p.y));
}

void TElTreeView::WndProc(TMessage& m) {
  // The hint check runs before the message is processed, and only while a hint is open or its
  // timer runs. This way a press or key closes the hint before it acts.
  if ((FHintItem || (FHintTimer && FHintTimer->Enabled())) && LineHintHiddenBy(m)) HideLineHint();
  // Wheel messages are handled entirely here and never reach the base class.
  if (m.Msg == WM_MOUSEWHEEL) {
    WheelMessage(m);
    return;
  }
  TCustomControl::WndProc(m);
  // The prepared background picture has the client's size.
  if (m.Msg == WM_SIZE && FOwner->FBackgroundType != bgtColorFill && FOwner->FBackgroundType != bgtCenterBitmap)
    UpdateBackgroundBitmap();
}
