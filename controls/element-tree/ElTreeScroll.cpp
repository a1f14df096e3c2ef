// Scrolling: the system's scroll messages passed to the view, the tree's parts laid out in its client area, the scroll
// metrics worked out after every update, and the tree's non-client border
// with the corner between the bars.
#include <algorithm>

#include "ElHook.hpp"
#include "ElImgFrm.hpp"
#include "ElTree.hpp"
#include "ElVCLUtils.hpp"

#include <windowsx.h>

namespace {

// Posted once after the window is made: the non-client area is worked out
// again with the bars in place.
constexpr UINT kFrameChangeMessage = 2322;

// Sets the flag for the guard's lifetime and puts back the value it found, not false, so a guard
// nested inside another leaves the outer one's setting in place. While the view's FMovingBars is
// set, its scroll handlers return at once, so bar changes made here do not come back as scroll
// events.
struct TMovingBars {
  bool& flag;
  bool old;
  explicit TMovingBars(bool& f) : flag(f), old(f) { flag = true; }
  ~TMovingBars() { flag = old; }
};

// Rounds up, so a part-shown row counts. Height 100 with 16-pixel lines gives (100 + 15) / 16 = 7
// rows: six full rows and one cut off. A zero or negative height or line height gives 1.
int RowsPerPage(int height, int lineHeight) {
  if (lineHeight <= 0 || height <= 0) return 1;
  return std::max(1, (height + lineHeight - 1) / lineHeight);
}

}  // namespace

// ---------------------------------------------------------------- the bars

void TCustomElTree::WireScrollBars() {
  // Drawing and hint events go to the tree's forwarders, and scroll events go to the view's
  // handlers. Without a view, OnScroll is left as it was, so this must run again once the view
  // exists.
  if (FHScrollBar) {
    FHScrollBar->OnDrawPart = TElScrollDrawPartEvent(this, &TCustomElTree::HorzScrollDrawPart);
    FHScrollBar->OnScrollHintNeeded = TElScrollHintNeededEvent(this, &TCustomElTree::HorzScrollHintNeeded);
    if (FView) FHScrollBar->OnScroll = TElScrollEvent(FView, &TElTreeView::HorzScrollHandler);
  }
  if (FVScrollBar) {
    FVScrollBar->OnDrawPart = TElScrollDrawPartEvent(this, &TCustomElTree::VertScrollDrawPart);
    FVScrollBar->OnScrollHintNeeded = TElScrollHintNeededEvent(this, &TCustomElTree::VertScrollHintNeeded);
    if (FView) FVScrollBar->OnScroll = TElScrollEvent(FView, &TElTreeView::VertScrollHandler);
  }
}

void TCustomElTree::HorzScrollDrawPart(TObject* /*sender*/, TCanvas* canvas, TRect r, TElScrollBarPart part,
                                       bool enabled, bool focused, bool pressed, bool& defaultDraw) {
  // The tree, not the bar, is passed on as the sender.
  OnHorzScrollDrawPart(this, canvas, r, part, enabled, focused, pressed, defaultDraw);
}

void TCustomElTree::VertScrollDrawPart(TObject* /*sender*/, TCanvas* canvas, TRect r, TElScrollBarPart part,
                                       bool enabled, bool focused, bool pressed, bool& defaultDraw) {
  OnVertScrollDrawPart(this, canvas, r, part, enabled, focused, pressed, defaultDraw);
}

void TCustomElTree::HorzScrollHintNeeded(TObject* /*sender*/, int trackPosition, TElFString& hint) {
  OnHorzScrollHintNeeded(this, trackPosition, hint);
}

void TCustomElTree::VertScrollHintNeeded(TObject* /*sender*/, int trackPosition, TElFString& hint) {
  OnVertScrollHintNeeded(this, trackPosition, hint);
  // The user's handler goes first. A default hint is made only when that handler left it empty and
  // a sort column is set.
  if (!hint.empty() || FSortSection == -1 || !FItems) return;
  // The item on the row the thumb stands for, in the sort column.
  TElTreeItem* item = FItems->GetVisibleItem(trackPosition);
  if (!item) return;
  if (FVirtualityLevel != vlNone) {
    // In virtual mode the text is asked for. The main tree column is passed as -1, as the text
    // calls expect.
    DoVirtualTextNeeded(item, FSortSection == FMainTreeColumn ? -1 : FSortSection, hint);
  } else if (FSortSection == FMainTreeColumn) {
    hint = item->GetText();
  } else if (TElWideStrings* texts = item->ColumnText()) {
    // Column texts skip the main column, so sections after it move down one. With main column 0,
    // section 2 reads text 1; with main column 2, section 1 reads text 1.
    const int index = FSortSection > FMainTreeColumn ? FSortSection - 1 : FSortSection;
    if (index >= 0 && index < texts->GetCount()) hint = texts->Get(index);
  }
}

// ---------------------------------------------------------------- layout

TRect TCustomElTree::CornerRect() const { return FCornerRect; }

// The header goes across the top and the horizontal bar along the bottom. The vertical bar runs
// from the top down to the horizontal bar, on the right or the left, and the view takes what is
// left. Bars take room only when custom bars are used. FLayingOut stays set for the rest of the
// method and the guard clears it on every return.
void TCustomElTree::LayOutParts() {
  if (!HandleAllocated() || !FView) return;
  struct LayingOut {
    bool& flag;
    ~LayingOut() { flag = false; }
  } guard{FLayingOut};
  FLayingOut = true;
  const RECT client = ClientRect();
  int left = client.left, right = client.right, bottom = client.bottom;
  TRect view{client.left, client.top, client.right, client.bottom};
  TRect header{0, 0, right, 0};
  if (FShowColumns && FHeader) {
    FHeaderHeight = FHeader->Height();
    header.bottom = FHeaderHeight;
    // Sticky header sections get one pixel more than the client width.
    if (FStickyHeaderSections) ++header.right;
    view.top = FHeaderHeight;
  }
  const bool custom = FUseCustomScrollBars;
  const bool horz = custom && FHorzBarShown && FHScrollBar;
  const bool vert = custom && FVertBarShown && FVScrollBar;
  // Zero height at the bottom edge when no horizontal bar is shown.
  TRect hbar{0, bottom, right, bottom};
  if (horz) {
    const int h = FHScrollBar->Height();
    hbar = TRect{0, bottom - h, right, bottom};
    bottom -= h;
    view.bottom = bottom;
  }
  // Starts at the top, so the vertical bar also runs beside the header, and the header is narrowed
  // with the view.
  TRect vbar{right, 0, right, bottom};
  FCornerRect = TRect{0, 0, 0, 0};
  if (vert) {
    const int w = FVScrollBar->Width();
    // The bar goes on the right when both flags match, both false or both true. Otherwise it goes
    // on the left and the header, view and horizontal bar all move right by its width.
    if (FRightAlignedText == FScrollbarOpposite) {
      vbar = TRect{right - w, 0, right, bottom};
      header.right -= w;
      view.right -= w;
      hbar.right -= w;
    } else {
      vbar = TRect{left, 0, left + w, bottom};
      header.left += w;
      view.left += w;
      hbar.left += w;
    }
    // The corner exists only when both bars show: under the vertical bar, level with the
    // horizontal one.
    if (horz) FCornerRect = TRect{vbar.left, bottom, vbar.right, hbar.bottom};
  }
  if (FHeader) {
    if (FShowColumns)
      FHeader->SetBounds(header.left, header.top, header.right - header.left, header.bottom - header.top);
    FHeader->SetVisible(FShowColumns);
  }
  // Clamped to zero for a client area smaller than the bars.
  FView->SetBounds(view.left, view.top, std::max<int>(0, view.right - view.left),
                   std::max<int>(0, view.bottom - view.top));
  if (FHScrollBar) {
    if (horz) FHScrollBar->SetBounds(hbar.left, hbar.top, hbar.right - hbar.left, hbar.bottom - hbar.top);
    FHScrollBar->SetVisible(horz);
  }
  if (FVScrollBar) {
    if (vert) FVScrollBar->SetBounds(vbar.left, vbar.top, vbar.right - vbar.left, vbar.bottom - vbar.top);
    FVScrollBar->SetVisible(vert);
  }
  // Invalidated without erasing, because Paint fills the corner itself.
  if (FCornerRect.right > FCornerRect.left && FCornerRect.bottom > FCornerRect.top)
    InvalidateRect(Handle(), &FCornerRect, FALSE);
}

// ---------------------------------------------------------------- metrics

bool TCustomElTree::UpdateHorzMetrics() {
  // The content width is the header sections' width with columns shown, else the longest item's
  // width. The method returns true only when the need for the bar flipped and the bar is not
  // forced, which tells the caller the layout must be done again.
  const bool wasNeeded = FHorzNeeded;
  int content;
  if (FShowColumns) {
    content = FHeader ? FHeader->SectionsWidth() : 0;
  } else {
    // A negative width means not yet measured.
    if (FView->FLongestWidth < 0) FView->UpdateLongestWidth();
    content = FView->FLongestWidth;
  }
  content = std::max(0, content);
  const int viewWidth = FView->ClientWidth();
  // The bar is needed only when content reaches the view width plus 2. With a 200-pixel view,
  // content of 201 needs no bar but 202 does.
  FHorzNeeded = content - (viewWidth + 1) >= 1 && !FHideHorzScrollBar;
  if (!FHorzNeeded) {
    content = 0;
    FLeftPosition = 0;
    if (FHeader) FHeader->SetLeftOffset(0);
  }
  const bool forced = FForcedScrollBars == ssHorizontal || FForcedScrollBars == ssBoth;
  const bool changed = FHorzNeeded != wasNeeded && !forced;
  // Keeps the offset within the range the bar is given below.
  FLeftPosition = std::min(FLeftPosition, std::max(0, content));
  SetBarMetrics(FHScrollBar, content, viewWidth + 1, FLeftPosition, FHorzNeeded);
  if (!FUseCustomScrollBars && HandleAllocated()) {
    // A forced bar asks the system to keep showing a bar it cannot scroll, disabled, instead of
    // hiding it.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | (forced ? SIF_DISABLENOSCROLL : 0u), 0,
                    content, static_cast<UINT>(viewWidth + 1), FLeftPosition, 0};
    SetScrollInfo(Handle(), SB_HORZ, &info, TRUE);
  }
  // The header scrolls with the rows.
  if (FHeader && FHeader->LeftOffset() != FLeftPosition) FHeader->SetLeftOffset(FLeftPosition);
  FHorzBarShown = FHorzNeeded || forced;
  return changed;
}

bool TCustomElTree::UpdateVertMetrics() {
  // The range is kept in rows. With multi-line items the maximum is the top row of the last
  // screenful and the page is 1. With fixed heights the maximum is the last row and the page is
  // one less than the rows that fit. At 100 pixels and 16-pixel lines that gives 7 - 1 = 6.
  const bool wasNeeded = FVertNeeded;
  // A zero count may only mean the rows were not counted yet.
  if (FVisibleCount == 0) RecountVisibleRows();
  const bool multi = FMultiLineCount > 0;
  int maximum = multi ? FView->RowsAbove(std::max(0, FVisibleCount - 1)) : FVisibleCount - 1;
  maximum = std::max(0, maximum);
  const int viewHeight = FView->ClientHeight();
  // No bar is needed only when the view is at the top, all rows' heights fit in the view and the
  // on-screen list covers the maximum.
  FVertNeeded = !FHideVertScrollBar &&
                !(FTopIndex < 1 && FView->TotalRowsHeight() <= viewHeight && FView->FVisibleRows->Count() >= maximum);
  int page = multi ? 1 : std::max(1, RowsPerPage(viewHeight, FLineHeight) - 1);
  if (!FVertNeeded) {
    maximum = 0;
    page = 1;
  }
  const bool forced = FForcedScrollBars == ssVertical || FForcedScrollBars == ssBoth;
  SetBarMetrics(FVScrollBar, maximum, page, FTopIndex, FVertNeeded);
  if (!FUseCustomScrollBars && HandleAllocated()) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | (forced ? SIF_DISABLENOSCROLL : 0u), 0,
                    maximum, static_cast<UINT>(page), FTopIndex, 0};
    SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
  }
  FVertBarShown = FVertNeeded || forced;
  return FVertNeeded != wasNeeded && !forced;
}

// Position changes here would otherwise reach the view as scrolls. A bar is enabled only while the
// tree itself is enabled.
void TCustomElTree::SetBarMetrics(TElScrollBar* bar, int maximum, int page, int position, bool enabled) {
  if (!bar || !FView) return;
  TMovingBars moving(FView->FMovingBars);
  bar->SetMin(0);
  bar->SetMax(maximum);
  bar->SetPage(page);
  bar->SetPosition(position);
  bar->SetEnabled(enabled && Enabled());
}

// Each pass updates the horizontal metrics first. The vertical ones are checked only when the
// horizontal need did not flip, since a flip changes the view's width and a new layout must come
// first. There are at most five passes and four layouts.
void TCustomElTree::UpdateScrollBars() {
  if (!FView || IsLoading()) return;
  for (int layouts = 0;; ++layouts) {
    bool changed = UpdateHorzMetrics();
    if (!changed) changed = UpdateVertMetrics();
    // Bars whose needs flip each other settle after a few layouts.
    if (!changed || layouts == 4) break;
    LayOutParts();
  }
  // A forced bar shows without a change of need: the layout follows what
  // is shown.
  const bool custom = FUseCustomScrollBars;
  // One more layout when a bar's visibility no longer matches what should be shown.
  if ((FHScrollBar && FHScrollBar->Visible() != (custom && FHorzBarShown)) ||
      (FVScrollBar && FVScrollBar->Visible() != (custom && FVertBarShown)))
    LayOutParts();
  if (!HandleAllocated()) return;
  // Once per window, and only with custom bars, a posted message asks for the frame to be worked
  // out again after the bars are placed. CreateWnd clears the flag.
  if (!FFirstLayoutDone && FUseCustomScrollBars) {
    FFirstLayoutDone = true;
    PostMessageA(Handle(), kFrameChangeMessage, 0, 0);
  }
  // The system draws its own bars again whenever their scroll information
  // is set.
  if ((FUseCustomScrollBars && FBorderStyle == bsSingle) || FlatSystemBars()) DrawBorderOwnDC();
}

// Layout comes first, because the metrics read the view's client size.
void TCustomElTree::LayOutAndUpdateBars() {
  if (IsLoading()) return;
  LayOutParts();
  UpdateScrollBars();
}

// The case where the tree paints flat bars over the system's own.
bool TCustomElTree::FlatSystemBars() const {
  return FFlat && !FUseCustomScrollBars && FBorderStyle == bsSingle && !IsThemeApplied();
}

// ---------------------------------------------------------------- frame

void TCustomElTree::DrawBorder(HDC dc) {
  // Both rects are made relative to the window's corner, and the client is cut from the clip so
  // only the frame is painted. With system bars the cut also covers the bars, leaving them to the
  // system here.
  if (!HandleAllocated()) return;
  RECT window, client;
  GetWindowRect(Handle(), &window);
  GetClientRect(Handle(), &client);
  MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  OffsetRect(&client, -window.left, -window.top);
  OffsetRect(&window, -window.left, -window.top);
  if (!FUseCustomScrollBars) {
    if (FHorzBarShown) client.bottom += GetSystemMetrics(SM_CYHSCROLL);
    if (FVertBarShown) client.right += GetSystemMetrics(SM_CXVSCROLL);
  }
  const int saved = SaveDC(dc);
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  if (IsThemeApplied() && FBorderStyle == bsSingle) {
    // The themed edit background is drawn over the whole window but clipped to the frame.
    DrawThemedBackground(L"EDIT", dc, 1, 1, window, nullptr);
  } else if (FBorderStyle == bsSingle) {
    const bool active = FHasFocus || FMouseOver;
    TElFlatBorderType type = active ? FActiveBorderType : FInactiveBorderType;
    // Custom bars without the flat look always get a sunken frame, and a raised type is drawn as
    // raised outer.
    if (!FFlat && FUseCustomScrollBars) type = fbtSunken;
    if (type == fbtRaised) type = fbtRaisedOuter;
    const TColor color = active ? FLineBorderActiveColor : FLineBorderInactiveColor;
    DrawFlatFrameEx2(dc, TRect{window.left, window.top, window.right, window.bottom}, color, type, FBorderSides,
                     active);
  }
  RestoreDC(dc, saved);
  // The flat bars are drawn after the clip is restored, over the area the system drew.
  if (!FUseCustomScrollBars && FBorderStyle == bsSingle && !IsThemeApplied()) DrawFlatWindowBars(dc, window);
}

// The window's own bars over the system's drawing, raised while focused or
// hovered unless FlatFocusedScrollbars keeps them flat.
void TCustomElTree::DrawFlatWindowBars(HDC dc, const RECT& window) {
  const TScrollStyle which = FHorzBarShown ? (FVertBarShown ? ssBoth : ssHorizontal)
                                           : (FVertBarShown ? ssVertical : ssNone);
  const bool deep = (FHasFocus || FMouseOver) && !FFlatFocusedScrollbars;
  DrawFlatScrollbars(Handle(), dc, TRect{window.left, window.top, window.right, window.bottom},
                     static_cast<DWORD>(GetWindowLongA(Handle(), GWL_EXSTYLE)),
                     static_cast<DWORD>(GetWindowLongA(Handle(), GWL_STYLE)), deep, false, which);
}

// A window DC reaches the non-client area where the frame lies, and it is released after each
// draw.
void TCustomElTree::DrawBorderOwnDC() {
  if (!HandleAllocated()) return;
  HDC dc = GetWindowDC(Handle());
  DrawBorder(dc);
  ReleaseDC(Handle(), dc);
}

// The frame is redrawn on each paint for the flat, custom or themed looks. With both custom bars
// shown, the corner between them is filled by the theme, by the vertical bar's colour, or by the
// image form's background.
void TCustomElTree::Paint() {
  HDC dc = Canvas()->Handle();
  const bool themed = IsThemeApplied();
  if (((FFlat || FUseCustomScrollBars) && FBorderStyle == bsSingle) || themed) DrawBorderOwnDC();
  if (!(FUseCustomScrollBars && FHorzBarShown && FVertBarShown && FHScrollBar && FVScrollBar)) return;
  TRect corner{FVScrollBar->Left(), FHScrollBar->Top(), FVScrollBar->Left() + FVScrollBar->Width(),
               FHScrollBar->Top() + FHScrollBar->Height()};
  if (themed && DrawThemeBackground) {
    TRect grown = corner;
    // The part is drawn one pixel larger but clipped to the corner, so its edges fall outside.
    InflateRect(&grown, 1, 1);
    DrawThemeBackground(Theme(), dc, 0, 0, &grown, &corner);
  } else if (!FImgForm || ComponentState().Contains(csDesigning)) {
    FillSolidRect(dc, corner, ColorToRGB(FVScrollBar->Color()));
  } else {
    TPoint origin{0, 0};
    TWinControl* real = FImgForm->GetRealControl();
    // The tree's origin is mapped into the real control's coordinates so the image lines up with
    // its surroundings.
    if (real && real->HandleAllocated()) MapWindowPoints(Handle(), real->Handle(), &origin, 1);
    FImgForm->PaintBkgnd(dc, corner, false, origin);
  }
}

// ---------------------------------------------------------------- window

void TCustomElTree::CreateParams(TCreateParams& p) {
  TElXPThemedControl::CreateParams(p);
  const bool single = FBorderStyle == bsSingle;
  if (single) p.Style |= WS_BORDER;
  // The window's own bars exist for the system's scroll messages; with
  // custom bars they take no room (WM_NCCALCSIZE).
  p.Style |= WS_HSCROLL | WS_VSCROLL;
  // With 3D controls a single border becomes the sunken client edge.
  if (Ctl3D() && single) {
    p.Style &= ~WS_BORDER;
    p.ExStyle |= WS_EX_CLIENTEDGE;
  }
  // Without these class styles a resize does not repaint the whole window.
  p.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
  if (FRightAlignedText) p.ExStyle |= WS_EX_RIGHT | WS_EX_RTLREADING;
}

void TCustomElTree::CreateWnd() {
  // A new window works its frame out again once the bars are in place.
  FFirstLayoutDone = false;
  // The hook and the layout both need the window handle, so they come after the base call.
  TElXPThemedControl::CreateWnd();
  AttachFormHook();
  LayOutParts();
  ApplyDragType();
}

// ---------------------------------------------------------------- messages

void TCustomElTree::ScrollMessage(TMessage& m, TScrollBarKind kind) {
  // Codes outside the system's range are ignored. For thumb messages the 32-bit track position is
  // used. For other codes the current position is taken from the custom bar, or from the top row
  // or left offset. The handler's doChange is not used, and the message always answers 0.
  const int request = LOWORD(m.WParam);
  if (request < SB_LINEUP || request > SB_ENDSCROLL || !FView) return;
  TElScrollBar* bar = kind == sbVertical ? FVScrollBar : FHScrollBar;
  int position;
  if (request == SB_THUMBTRACK || request == SB_THUMBPOSITION) {
    // The track position in 32 bits, from the custom bar or the window's
    // own; the message's 16 bits only where neither answers.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    if (FUseCustomScrollBars && bar && bar->HandleAllocated() &&
        SendMessageA(bar->Handle(), SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info)))
      position = info.nTrackPos;
    else if (!FUseCustomScrollBars && HandleAllocated() &&
             GetScrollInfo(Handle(), kind == sbVertical ? SB_VERT : SB_HORZ, &info))
      position = info.nTrackPos;
    else
      position = static_cast<int>(HIWORD(m.WParam));
  } else if (FUseCustomScrollBars && bar) {
    position = bar->Position();
  } else {
    position = kind == sbVertical ? FTopIndex : FLeftPosition;
  }
  // The system's request codes and the bar's scroll codes agree up to
  // the end of a scroll.
  const auto code = static_cast<TElScrollCode>(request == SB_ENDSCROLL ? scEndScroll : request);
  bool doChange = true;
  if (kind == sbVertical)
    FView->VertScrollHandler(bar, code, position, doChange);
  else
    FView->HorzScrollHandler(bar, code, position, doChange);
  m.Result = 0;
}

// Never while the tree is freed: a frame paint delivered then would hang a
// new hook on the form, outliving the tree it calls.
void TCustomElTree::AttachFormHook() {
  // The hook is made once and reused. Its event is set again on each call, and it moves only when
  // the form differed. It is active only while double buffered. WM_NCPAINT calls this on every
  // frame paint.
  if (ComponentState().Contains(csDesigning) || IsDestroying()) return;
  TCustomForm* form = GetParentForm();
  if (!form) return;
  if (!FHook) FHook = new TElHook(this);
  FHook->OnBeforeProcess = TElHookEvent(this, &TCustomElTree::HookBeforeProcess);
  if (FHook->Control() != form) FHook->SetControl(form);
  FHook->SetActive(DoubleBuffered());
}

// The hook leaves the old form at once and watches the new one when the
// tree has a window there; otherwise window creation attaches it.
void TCustomElTree::SetParent(TWinControl* parent) {
  TElXPThemedControl::SetParent(parent);
  // A new parent's form may not be in a move or size loop.
  FInSizeMove = false;
  // Detached only when it watches a form other than the new one.
  if (FHook && FHook->Control() && FHook->Control() != GetParentForm()) FHook->SetControl(nullptr);
  if (Parent() && HandleAllocated()) AttachFormHook();
}

void TCustomElTree::HookBeforeProcess(TObject* /*sender*/, TMessage& m, bool& handled) {
  // Tracks the form's move or size loop and never consumes the message.
  if (m.Msg == WM_ENTERSIZEMOVE)
    FInSizeMove = true;
  else if (m.Msg == WM_EXITSIZEMOVE)
    FInSizeMove = false;
  handled = false;
}

void TCustomElTree::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_VSCROLL: ScrollMessage(m, sbVertical); return;
    case WM_HSCROLL: ScrollMessage(m, sbHorizontal); return;
    // Reports the background as erased, so the system never fills it.
    case WM_ERASEBKGND: m.Result = 1; return;
    case WM_NCCALCSIZE: {
      // With system bars the default calculation applies. With custom bars only the chosen border
      // sides are taken off, so the window's own bars take no room, and answering 0 keeps the rect
      // as set.
      if (!FUseCustomScrollBars) break;
      auto& calc = MessageAs<TWMNCCalcSize>(m);
      RECT* r = calc.Rect();
      if (FBorderStyle == bsSingle) {
        // With 3D controls the sides use the edge width, otherwise the thin border width.
        const int bx = GetSystemMetrics(Ctl3D() ? SM_CXEDGE : SM_CXBORDER);
        const int by = GetSystemMetrics(Ctl3D() ? SM_CYEDGE : SM_CYBORDER);
        if (FBorderSides.Contains(ebsLeft)) r->left += bx;
        if (FBorderSides.Contains(ebsRight)) r->right -= bx;
        if (FBorderSides.Contains(ebsTop)) r->top += by;
        if (FBorderSides.Contains(ebsBottom)) r->bottom -= by;
      }
      m.Result = 0;
      return;
    }
    case WM_NCHITTEST: {
      TElXPThemedControl::Dispatch(m);
      // With custom bars, hits on the hidden system bars are reported as the border, so a click
      // there is not taken as a click on those bars.
      if (FUseCustomScrollBars && (m.Result == HTHSCROLL || m.Result == HTVSCROLL)) m.Result = HTBORDER;
      return;
    }
    case WM_NCPAINT: {
      AttachFormHook();
      if ((FFlat || FUseCustomScrollBars || IsThemeApplied()) && FBorderStyle == bsSingle) {
        // With system bars the default paint draws them first, then the border goes over them.
        // With custom bars the default paint is skipped.
        if (!FUseCustomScrollBars) TElXPThemedControl::Dispatch(m);
        DrawBorderOwnDC();
        m.Result = 0;
        return;
      }
      break;
    }
    case WM_WINDOWPOSCHANGED:
      TElXPThemedControl::Dispatch(m);
      // Background images depend on the window's position, so this window and its children are
      // told it moved.
      Perform(EL_BACKGROUND_MOVED, 0, 0);
      return;
    case EL_BACKGROUND_MOVED: {
      if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
      // Each child control is passed the same message.
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(EL_BACKGROUND_MOVED, m.WParam, m.LParam);
      m.Result = 0;
      return;
    }
    // Answers 1 to EL_OWN_BACKGROUND.
    case EL_OWN_BACKGROUND: m.Result = 1; return;
    case WM_SYSCOLORCHANGE: {
      // The built-in buttons are drawn in system colours.
      RecolourElTreeGlyphs();
      // The bars and header recolour themselves too, and the base class still gets the message.
      TControl* parts[] = {FHScrollBar, FVScrollBar, FHeader};
      for (TControl* part : parts)
        if (part) part->Perform(WM_SYSCOLORCHANGE, m.WParam, m.LParam);
      break;
    }
    case kFrameChangeMessage:
      // The frame-changed move with no size or position change makes the system send WM_NCCALCSIZE
      // again.
      if (HandleAllocated())
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      m.Result = 0;
      return;
    case CM_FONTCHANGED:
      TElXPThemedControl::Dispatch(m);
      FontChanged(this);
      return;
    case WM_MOUSEMOVE:
      // The frame's own area (the corner between the bars) is the view's.
      if (!FView) break;
      // A point on the tree is moved into the view's coordinates. With the view at (0, 20), the
      // tree's (210, 150) becomes (210, 130).
      FView->Perform(WM_MOUSEMOVE, m.WParam,
                     MAKELPARAM(GET_X_LPARAM(m.LParam) - FView->Left(), GET_Y_LPARAM(m.LParam) - FView->Top()));
      return;
    case CM_CTL3DCHANGED:
      // The sunken edge is a window style.
      TElXPThemedControl::Dispatch(m);
      // WS_EX_CLIENTEDGE is set only in CreateParams, so the window is made again.
      if (FBorderStyle == bsSingle && HandleAllocated()) RecreateWnd();
      return;
    case CM_CURSORCHANGED:
      // The rows are the view's: the tree's cursor shows over them.
      TElXPThemedControl::Dispatch(m);
      if (FView) FView->SetCursor(Cursor());
      return;
    case WM_SIZE:
      // The parts are laid out before the metrics, which read the view's new size.
      TElXPThemedControl::Dispatch(m);
      LayOutParts();
      UpdateScrollBars();
      if (FFlat || FUseCustomScrollBars || IsThemeApplied()) DrawBorderOwnDC();
      return;
    case WM_SETFOCUS: {
      const auto from = reinterpret_cast<HWND>(m.WParam);
      TElXPThemedControl::Dispatch(m);
      // Nothing moves while the view has no window or the tree is being destroyed.
      if (!FView || !FView->HandleAllocated() || IsDestroying()) return;
      // Shift+Tab from the view lands here: the focus goes on backwards.
      if (from == FView->Handle())
        FocusPreviousControl();
      else if (FView->CanFocus() && IsWindowVisible(FView->Handle()))
        FView->SetFocus();
      return;
    }
    case CM_ENTER:
    // After the state change, these messages also reach the base class.
    case CM_EXIT:
      FocusChanged(m.Msg == CM_ENTER);
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      MouseOverChanged(m.Msg == CM_MOUSEENTER);
      break;
    case CM_ENABLEDCHANGED:
      TElXPThemedControl::Dispatch(m);
      // A bar is enabled only while the tree is enabled and the bar is needed.
      if (FHScrollBar) FHScrollBar->SetEnabled(Enabled() && FHorzNeeded);
      if (FVScrollBar) FVScrollBar->SetEnabled(Enabled() && FVertNeeded);
      return;
    case WM_ENABLE:
      TElXPThemedControl::Dispatch(m);
      // The frame is redrawn for the looks this tree paints itself.
      if (FFlat || FUseCustomScrollBars || IsThemeApplied()) RedrawFrame();
      return;
    default: break;
  }
  TElXPThemedControl::Dispatch(m);
}
