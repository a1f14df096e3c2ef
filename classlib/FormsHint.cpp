// Hints: the application's hint timing, CM_HINTSHOW and the standard hint
// window.
#include "Forms.hpp"
#include "GraphicsScoped.hpp"

namespace {

// The hint text a control shows: its own, else its nearest parent's.
std::string EffectiveHint(TControl* control) {
  // Walks from the control up through its parents and returns the first non-empty hint, or an
  // empty string when no control on the chain has one.
  for (TControl* c = control; c; c = c->Parent())
    if (!c->Hint().empty()) return c->Hint();
  return "";
}

// The text the standard hint window draws: up to the first NUL byte.
std::string VisibleHintText(const std::string& hint) {
  // Anything after a NUL byte is kept in the stored hint but never drawn or measured.
  size_t nul = hint.find('\0');
  return nul == std::string::npos ? hint : hint.substr(0, nul);
}
}  // namespace

// The short hint is the text before the first '|', so "Open|Opens a file" gives "Open"; a hint
// with no bar, or whose bar comes after a NUL, is returned whole.
std::string GetShortHint(const std::string& hint) {
  size_t nul = hint.find('\0');
  size_t bar = hint.find('|');
  if (bar == std::string::npos || (nul != std::string::npos && bar > nul)) return hint;
  return hint.substr(0, bar);
}

// Same split as GetShortHint but keeps the part after the bar: "Open|Opens a file" gives "Opens a
// file", and a hint with no bar comes back unchanged.
std::string GetLongHint(const std::string& hint) {
  size_t nul = hint.find('\0');
  size_t bar = hint.find('|');
  if (bar == std::string::npos || (nul != std::string::npos && bar > nul)) return hint;
  return hint.substr(bar + 1);
}

// ---------------------------------------------------------------------------
// THintWindow

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  color_ = clInfoBk;
  parentColor_ = false;
  parentFont_ = false;
  visible_ = false;
  if (Screen) font_->Assign(Screen->HintFont());
}

void THintWindow::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  // The style is replaced, not added to: a bordered popup that stays above other windows and has
  // no task bar button.
  p.Style = WS_POPUP | WS_BORDER;
  p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  p.WindowClass.style |= CS_SAVEBITS;
  // Owned by the application's window, so the hint goes with the program's forms rather than
  // standing alone.
  p.WndParent = Application ? Application->Handle() : nullptr;
}

// DT_CALCRECT only measures: the text wraps at maxWidth and the height grows to fit; the extra
// data argument is not used.
RECT THintWindow::CalcHintRect(int maxWidth, const std::string& hint, void*) {
  std::string text = VisibleHintText(hint);
  RECT r{0, 0, maxWidth, 0};
  ScopedWindowDC dc(nullptr);
  HGDIOBJ old = SelectObject(dc.Get(), font_->Handle());
  DrawTextA(dc.Get(), text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc.Get(), old);
  // Leaves room for the 2-pixel text inset that Paint applies.
  r.right += 6;
  r.bottom += 2;
  return r;
}

void THintWindow::ActivateHint(RECT rect, const std::string& hint) {
  text_ = hint;
  // Keep the whole window on the screen.
  int sw = Screen ? Screen->Width() : GetSystemMetrics(SM_CXSCREEN);
  int sh = Screen ? Screen->Height() : GetSystemMetrics(SM_CYSCREEN);
  // Two pixels are added for the border, then the window is pushed back onto the screen. With sw
  // 1024, x 1000 and w 100, x becomes 924; the left and top clamps run last, so a window larger
  // than the screen starts at 0.
  int w = rect.right - rect.left + 2, h = rect.bottom - rect.top + 2;
  int x = rect.left, y = rect.top;
  if (x + w > sw) x = sw - w;
  if (y + h > sh) y = sh - h;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  // The window text and position need a real handle, which may not exist before the first hint.
  HandleNeeded();
  SetWindowTextA(handle_, VisibleHintText(hint).c_str());
  SetWindowPos(handle_, HWND_TOPMOST, x, y, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  UpdateBounds();
  visible_ = true;
  Invalidate();
  Update();
}

// Only hides the window; the handle survives so the next hint reuses it.
void THintWindow::ReleaseHandle() {
  visible_ = false;
  if (handle_) ShowWindow(handle_, SW_HIDE);
}

void THintWindow::Paint() {
  RECT r = ClientRect();
  Canvas()->Brush()->SetColor(color_);
  Canvas()->FillRect(r);
  r.left += 2;
  r.top += 2;
  Canvas()->Font()->SetColor(clInfoText);
  std::string text = VisibleHintText(text_);
  HDC dc = Canvas()->Handle();
  // The font and brush must be selected into the DC before DrawTextA; a transparent background
  // keeps the fill colour behind the text.
  Canvas()->RequiredState({csHandleValid, csFontValid, csBrushValid});
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

void THintWindow::Dispatch(TMessage& m) {
  // Mouse input passes through the hint to the window beneath, so the hint never takes clicks or
  // moves the hover target.
  if (m.Msg == WM_NCHITTEST) {
    m.Result = HTTRANSPARENT;
    return;
  }
  TCustomControl::Dispatch(m);
}

// Key presses, clicks, the wheel, focus loss and application switches all count as reasons to take
// a shown hint away.
bool THintWindow::IsHintMsg(const MSG& msg) const {
  switch (msg.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_LBUTTONDOWN: case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_ACTIVATEAPP:
    case WM_KILLFOCUS: case WM_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// The application's side

void TApplication::SetShowHint(bool v) {
  if (showHint_ == v) return;
  showHint_ = v;
  // Turning hints off also removes a hint that is already shown or pending.
  if (!v) CancelHint();
}

void TApplication::SetHint(const std::string& v) {
  if (hint_ == v) return;
  hint_ = v;
  // OnHint fires only when the text really changes, not on every mouse move.
  OnHint(this);
}

void TApplication::StartHintTimer(int pause) {
  StopHintTimer();
  // A pause of zero or less becomes 1 ms, so the hint still arrives through WM_TIMER rather than
  // at once.
  SetTimer(Handle(), kHintTimer, static_cast<UINT>(pause > 0 ? pause : 1), nullptr);
  hintTimerRunning_ = true;
}

void TApplication::StopHintTimer() {
  if (hintTimerRunning_ && handle_) KillTimer(handle_, kHintTimer);
  hintTimerRunning_ = false;
}

// Called for every mouse move a control sees: a new control under the mouse
// starts the pause; leaving the cursor rectangle of a shown hint hides it.
// OnHint may free the control under the mouse.
void TApplication::HintMouseMessage(TControl* control, TMessage& m) {
  // The casts keep negative coordinates, which occur while the mouse is captured outside the
  // window: a LOWORD of 0xFFFF gives -1.
  POINT p{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
  POINT screen = control->ClientToScreen(p);
  TControl* target = FindDragTarget(screen, true);
  TComponentWatch watch(target);
  SetHint(target ? GetLongHint(EffectiveHint(target)) : std::string());
  // SetHint runs OnHint, which may free the target; the watch then yields null, and no freed
  // pointer is used.
  target = static_cast<TControl*>(watch.Component());
  if (hintActive_) {
    // Staying inside the shown hint's cursor rectangle of the same control keeps it; any other
    // move hides it and starts the shorter pause for the next one.
    if (target == hintControl_ && PtInRect(&hintCursorRect_, screen)) return;
    HideHint();
    hintControl_ = target;
    if (target && showHint_) StartHintTimer(hintShortPause_);
    return;
  }
  if (target == hintControl_) return;
  hintControl_ = target;
  StopHintTimer();
  if (target && showHint_ && target->ShowHint() && !EffectiveHint(target).empty())
    StartHintTimer(hintPause_);
}

void TApplication::HintTimerExpired() {
  StopHintTimer();
  if (!hintControl_) return;
  POINT p;
  GetCursorPos(&p);
  // The mouse left the control during the pause, so nothing is shown.
  if (FindDragTarget(p, true) != hintControl_) {
    hintControl_ = nullptr;
    return;
  }
  ShowHintWindow();
}

bool TApplication::ShowHintWindow() {
  TControl* control = hintControl_;
  if (!control || !showHint_ || !control->ShowHint()) return false;
  POINT cursor;
  GetCursorPos(&cursor);
  THintInfo info;
  info.HintControl = control;
  info.HintWindowClass = HintWindowClass;
  // Places the hint below the cursor: half the cursor height plus 4 pixels.
  info.HintPos = POINT{cursor.x, cursor.y + GetSystemMetrics(SM_CYCURSOR) / 2 + 4};
  info.HintMaxWidth = Screen ? Screen->Width() : 640;
  info.HintColor = hintColor_;
  RECT cr = control->ClientRect();
  info.CursorRect = cr;
  info.CursorPos = control->ScreenToClient(cursor);
  info.HideTimeout = hintHidePause_;
  info.HintStr = GetShortHint(EffectiveHint(control));
  // The control's own handling and OnShowHint may free it: no hint then.
  TComponentWatch watch(control);
  // A zero answer to CM_HINTSHOW lets the hint show; the control may also edit info before
  // OnShowHint sees it.
  bool canShow = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
  if (canShow && watch.Component()) OnShowHint(info.HintStr, canShow, info);
  if (!canShow || info.HintStr.empty() || !watch.Component()) return false;
  // The hint window is recreated only when the requested class differs from the current one.
  if (!hintWindow_ || (info.HintWindowClass && !hintWindow_->InheritsFrom(info.HintWindowClass))) {
    if (hintWindow_) hintWindow_->Free();
    TClass cls = info.HintWindowClass ? info.HintWindowClass : ClassOf<THintWindow>();
    TComponent* c = cls->CreateComponent ? cls->CreateComponent(this) : nullptr;
    hintWindow_ = dynamic_cast<THintWindow*>(c);
    if (!hintWindow_) {
      if (c) c->Free();
      hintWindow_ = new THintWindow(this);
    }
  }
  hintWindow_->SetColor(info.HintColor);
  // The hint reads in the order of the control it belongs to.
  hintWindow_->SetBiDiMode(control->BiDiMode());
  RECT r = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  // CalcHintRect measures from the origin, so the rectangle is moved to the hint position.
  OffsetRect(&r, info.HintPos.x, info.HintPos.y);
  hintWindow_->ActivateHintData(r, info.HintStr, info.HintData);
  // The cursor rectangle is kept in screen coordinates, which HintMouseMessage compares against.
  POINT o = control->ClientToScreen(POINT{info.CursorRect.left, info.CursorRect.top});
  hintCursorRect_ = RECT{o.x, o.y, o.x + info.CursorRect.right - info.CursorRect.left,
                         o.y + info.CursorRect.bottom - info.CursorRect.top};
  hintActive_ = true;
  // A timeout of zero or less leaves the hint shown until something hides it.
  if (info.HideTimeout > 0) {
    SetTimer(Handle(), kHideTimer, static_cast<UINT>(info.HideTimeout), nullptr);
    hideTimerRunning_ = true;
  }
  return true;
}

void TApplication::ActivateHint(POINT cursorPos) {
  hintControl_ = FindDragTarget(cursorPos, true);
  HideHint();
  if (hintControl_) ShowHintWindow();
}

void TApplication::HideHint() {
  if (hideTimerRunning_ && handle_) KillTimer(handle_, kHideTimer);
  hideTimerRunning_ = false;
  if (hintWindow_) hintWindow_->ReleaseHandle();
  hintActive_ = false;
}

void TApplication::CancelHint() {
  StopHintTimer();
  HideHint();
  hintControl_ = nullptr;
}

bool TApplication::IsHintMsg(const MSG& msg) {
  // Always answers false: the message is still translated and dispatched after the hint is
  // cancelled.
  if (hintActive_ && hintWindow_ && hintWindow_->IsHintMsg(msg)) CancelHint();
  return false;
}
