// TCustomForm: top-level windows read from their form resources, focus
// tracking, closing and release.
#include "Forms.hpp"

#include <algorithm>

#include "WinApi.hpp"
#include "Streaming.hpp"

namespace {
// Window styles indexed by the TFormBorderStyle value, so their order must follow the enum. For
// example, bsNone (0) gets only WS_POPUP and bsSizeable (2) gets a caption with a sizing frame.
const DWORD kBorderStyles[] = {WS_POPUP, WS_CAPTION | WS_BORDER, WS_CAPTION | WS_THICKFRAME,
                               DS_MODALFRAME | WS_CAPTION | WS_DLGFRAME, WS_CAPTION | WS_BORDER,
                               WS_CAPTION | WS_THICKFRAME};
// Extended styles indexed the same way as kBorderStyles. bsDialog adds the modal frame, and both
// tool-window styles add WS_EX_TOOLWINDOW.
const DWORD kBorderExStyles[] = {0, 0, 0, WS_EX_DLGMODALFRAME, WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW};
}  // namespace

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) { InitForm(); }

TCustomForm::TCustomForm(TComponent* owner, int) : TWinControl(owner) { InitForm(); }

// Both constructors run this, so every form constructed while Screen exists is added to Screen's
// form list.
void TCustomForm::InitForm() {
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  // Forms start hidden. Visible becomes true only if the form resource or the program sets it, and
  // AfterConstruction relies on that.
  visible_ = false;
  parentColor_ = false;
  parentFont_ = false;
  parentShowHint_ = false;
  color_ = clBtnFace;
  left_ = 0;
  top_ = 0;
  width_ = 320;
  height_ = 240;
  if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  if (Screen) Screen->RemoveForm(this);
}

void TCustomForm::BeforeDestruction() {
  // The application hears of the form before OnDestroy runs.
  if (Application) Application->FormDestroying(this);
  // An exception from OnDestroy is reported and swallowed, so destruction always goes on to the
  // base class.
  try {
    OnDestroy(this);
  } catch (...) {
    HandleCallbackException(this);
  }
  if (Screen) Screen->RemoveForm(this);
  TWinControl::BeforeDestruction();
}

void TCustomForm::ReadFormResource() {
  if (resourceRead_) return;
  // The flag is set before reading, so a nested call made while the resources are read returns at
  // once.
  resourceRead_ = true;
  InitInheritedComponent(this, ClassOf<TForm>());
}

// A form stored as visible shows once it is read and created.
void TCustomForm::AfterConstruction() {
  ReadFormResource();
  // DoCreate (OnCreate) may free the form. The watch then yields null and the showing step is
  // skipped.
  TComponentWatch self(this);
  DoCreate();
  // Only top-level forms show here; a parented form's showing follows its parent.
  if (self.Component() && visible_ && !parent_) UpdateShowing();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  // Border style and icons turn into window styles only in CreateParams, so the window has to be
  // rebuilt.
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons v) {
  if (borderIcons_ == v) return;
  borderIcons_ = v;
  RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle v) {
  if (formStyle_ == v) return;
  formStyle_ = v;
  // Stay-on-top only changes the z-order, with no recreation. Every style other than fsStayOnTop
  // drops the form to HWND_NOTOPMOST.
  if (handle_)
    SetWindowPos(handle_, v == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetWindowState(TWindowState v) {
  // The state is stored even while hidden, and UpdateShowing uses it for the next show.
  windowState_ = v;
  if (handle_ && visible_)
    ShowWindow(handle_, v == wsMinimized ? SW_MINIMIZE : v == wsMaximized ? SW_MAXIMIZE : SW_RESTORE);
}

void TCustomForm::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.WindowClass.style = CS_DBLCLKS;
  if (parent_) return;  // a form docked into another control is a child window
  // The child bits the base class set are removed. WS_VISIBLE is cleared so the window appears
  // only through UpdateShowing's ShowWindow.
  p.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP | WS_VISIBLE);
  p.ExStyle &= ~WS_EX_CONTROLPARENT;
  p.Style |= WS_CLIPCHILDREN | kBorderStyles[borderStyle_];
  p.ExStyle |= kBorderExStyles[borderStyle_];
  // bsNone gets no system menu even with biSystemMenu set. Minimize and maximize boxes exist only
  // for bsSingle and bsSizeable, never for dialogs or tool windows.
  if (borderStyle_ != bsNone) {
    if (borderIcons_.Contains(biSystemMenu)) p.Style |= WS_SYSMENU;
    if (borderStyle_ == bsSingle || borderStyle_ == bsSizeable) {
      if (borderIcons_.Contains(biMinimize)) p.Style |= WS_MINIMIZEBOX;
      if (borderIcons_.Contains(biMaximize)) p.Style |= WS_MAXIMIZEBOX;
    }
  }
  if (formStyle_ == fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
  // The owner window is parentWindow_ if set, otherwise the application's window, otherwise none.
  p.WndParent = parentWindow_ ? parentWindow_ : (Application ? Application->Handle() : nullptr);
}

void TCustomForm::CreateWnd() {
  TComponentWatch self(this);
  TWinControl::CreateWnd();
  if (!self.Component()) return;
  // A client size recorded while loading is applied now that the real frame exists. For example, a
  // pending width of 400 with height -1 becomes SetClientSize(400, current client height).
  if (loadClientWidth_ >= 0 || loadClientHeight_ >= 0) {
    int w = loadClientWidth_, h = loadClientHeight_;
    // The fields are reset first, so ClientRect stops overriding with them and the SetClientSize
    // below takes the SetBounds path.
    loadClientWidth_ = loadClientHeight_ = -1;
    SetClientSize(w >= 0 ? w : ClientWidth(), h >= 0 ? h : ClientHeight());
  }
}

// The frame around the client area as the window would have it.
RECT TCustomForm::FrameInsets() const {
  if (handle_) {
    RECT w, c;
    GetWindowRect(handle_, &w);
    GetClientRect(handle_, &c);
    POINT o{0, 0};
    ::ClientToScreen(handle_, &o);
    // With a window, the insets are measured. Example: window left 100 with client origin at
    // screen x 108 gives a left inset of 8.
    return RECT{o.x - w.left, o.y - w.top, w.right - (o.x + c.right), w.bottom - (o.y + c.bottom)};
  }
  TCreateParams p;
  const_cast<TCustomForm*>(this)->CreateParamsNoHandle(p);
  RECT r{0, 0, 0, 0};
  // Without a window, the frame comes from the styles alone. An r of {-8,-31,8,8} gives insets
  // {8,31,8,8}, and then borderWidth_ is added on every side.
  AdjustWindowRectEx(&r, p.Style, FALSE, p.ExStyle);
  RECT insets{-r.left, -r.top, r.right, r.bottom};
  insets.left += borderWidth_;
  insets.top += borderWidth_;
  insets.right += borderWidth_;
  insets.bottom += borderWidth_;
  return insets;
}

// The styles of CreateParams without creating the owner window on the way.
void TCustomForm::CreateParamsNoHandle(TCreateParams& p) {
  // Only the border-table styles are used here. No system menu, box or topmost bits are added, and
  // WndParent is not looked up.
  p = TCreateParams{};
  if (parent_) {
    p.Style = WS_CHILD;
    return;
  }
  p.Style = kBorderStyles[borderStyle_];
  p.ExStyle = kBorderExStyles[borderStyle_];
}

RECT TCustomForm::ClientRect() const {
  if (handle_) return TWinControl::ClientRect();
  RECT in = FrameInsets();
  // Client size is the bounds minus the insets, clamped at zero. Example: width 320 with insets 8
  // and 8 gives 304.
  RECT r{0, 0, std::max<LONG>(0, width_ - in.left - in.right), std::max<LONG>(0, height_ - in.top - in.bottom)};
  // Pending load sizes win, so a client size read back while loading equals what was set.
  if (loadClientWidth_ >= 0) r.right = loadClientWidth_;
  if (loadClientHeight_ >= 0) r.bottom = loadClientHeight_;
  return r;
}

void TCustomForm::SetClientSize(int width, int height) {
  // While loading without a window, the request is only recorded. A dimension equal to the
  // computed one leaves no pending value.
  if (ComponentState().Contains(csLoading) && !handle_) {
    // The border style may still change while the form is read.
    RECT cur = ClientRect();
    if (width != cur.right) loadClientWidth_ = width;
    if (height != cur.bottom) loadClientHeight_ = height;
    return;
  }
  RECT in = FrameInsets();
  // The outer size is the client size plus the insets, and the position is kept. Example: client
  // 304x200 with insets {8,31,8,8} gives 320x239.
  SetBounds(left_, top_, width + in.left + in.right, height + in.top + in.bottom);
}

POINT TCustomForm::ClientOrigin() const {
  if (handle_ || parent_) return TWinControl::ClientOrigin();
  RECT in = FrameInsets();
  // A top-level form without a window places its client origin at its bounds plus the frame's left
  // and top insets.
  return POINT{left_ + in.left, top_ + in.top};
}

void TCustomForm::Loaded() {
  // At the end of loading, the pending size becomes width_/height_ under the final border style. A
  // dimension still at -1 keeps the client size computed from the current bounds.
  if (loadClientWidth_ >= 0 || loadClientHeight_ >= 0) {
    int w = loadClientWidth_, h = loadClientHeight_;
    loadClientWidth_ = loadClientHeight_ = -1;
    RECT in = FrameInsets();
    RECT cur = ClientRect();
    width_ = (w >= 0 ? w : cur.right) + in.left + in.right;
    height_ = (h >= 0 ? h : cur.bottom) + in.top + in.bottom;
  }
  TWinControl::Loaded();
}

// ---------------------------------------------------------------------------
// Showing

void TCustomForm::Show() {
  TComponentWatch self(this);
  SetVisible(true);
  // OnShow during SetVisible may free the form.
  if (self.Component()) BringToFront();
}

void TCustomForm::ApplyPosition() {
  // Positioning happens only on the first show, so later shows keep wherever the form was moved.
  if (positioned_) return;
  positioned_ = true;
  int x = left_, y = top_;
  TCustomForm* center = nullptr;
  switch (position_) {
    case poScreenCenter:
      // Example: screen width 1920 and form width 320 give x = 800.
      x = (Screen->Width() - width_) / 2;
      y = (Screen->Height() - height_) / 2;
      break;
    case poDesktopCenter:
      // The virtual desktop spans every monitor, and its left or top may be negative.
      x = Screen->DesktopLeft() + (Screen->DesktopWidth() - width_) / 2;
      y = Screen->DesktopTop() + (Screen->DesktopHeight() - height_) / 2;
      break;
    case poMainFormCenter:
    case poOwnerFormCenter:
      center = Application ? Application->MainForm() : nullptr;
      // poOwnerFormCenter uses the owner when it is a form, otherwise the main form. With neither,
      // the form is centred on the screen.
      if (position_ == poOwnerFormCenter && dynamic_cast<TCustomForm*>(Owner()))
        center = static_cast<TCustomForm*>(Owner());
      // Centring over itself changes nothing, so a placement the program
      // made (a negative Left on a narrow screen, say) stands.
      if (center && center != this) {
        x = center->left_ + (center->width_ - width_) / 2;
        y = center->top_ + (center->height_ - height_) / 2;
      } else if (!center) {
        x = (Screen->Width() - width_) / 2;
        y = (Screen->Height() - height_) / 2;
      }
      break;
    default: break;
  }
  // SetBounds runs only when the position changed. poDesigned and the poDefault styles keep
  // left_/top_.
  if (x != left_ || y != top_) SetBounds(x, y, width_, height_);
}

void TCustomForm::UpdateShowing() {
  // Top-level forms never show while loading; AfterConstruction shows them after the read.
  if (ComponentState().Contains(csLoading) && !parent_) return;
  if (parent_) {
    TWinControl::UpdateShowing();
    return;
  }
  // OnShow and OnHide, and the activation that showing brings, may free
  // the form.
  TComponentWatch self(this);
  if (visible_) {
    // The window and its position come before OnShow, and OnShow runs before the window appears on
    // screen.
    HandleNeeded();
    if (!self.Component()) return;
    ApplyPosition();
    if (!self.Component()) return;
    DoShow();
    if (!self.Component()) return;
    int cmd = windowState_ == wsMinimized ? SW_SHOWMINIMIZED : windowState_ == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    ShowWindow(handle_, cmd);
    if (!self.Component()) return;
    if (Application && Application->MainForm() == this) Application->MainFormShown();
    // Focus goes back to the control that was active before the form was hidden or first set while
    // loading.
    if (activeControl_ && activeControl_->CanFocus() && activeControl_->HandleAllocated())
      ::SetFocus(activeControl_->Handle());
  } else if (handle_) {
    // OnHide runs while the window is still on screen.
    DoHide();
    if (self.Component()) ShowWindow(handle_, SW_HIDE);
  }
}

void TCustomForm::SetFocus() {
  if (!handle_ || !visible_ || !enabled_)
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::SetFocus(handle_);
}

// ---------------------------------------------------------------------------
// Focus tracking

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == activeControl_) return;
  // A non-null control must lie inside the form. Null clears the active control.
  if (control && !ContainsControl(control))
    throw EInvalidOperation("Invalid active control");
  activeControl_ = control;
  // Focus moves only on a shown form. Otherwise the control is just stored and focused by
  // UpdateShowing, WMActivate or WM_SETFOCUS.
  if (control && handle_ && visible_ && control->CanFocus()) control->SetFocus();
}

// Unlike SetActiveControl, this makes no containment check and never throws.
void TCustomForm::FocusControl(TWinControl* control) {
  activeControl_ = control;
  // This tests the real window's visibility, not visible_.
  if (!handle_ || !IsWindowVisible(handle_)) return;
  if (control && control->CanFocus()) ::SetFocus(control->Handle());
}

// OnExit and OnEnter may free the form or the controls left and entered.
bool TCustomForm::SetFocusedControl(TWinControl* control) {
  if (focusedControl_ == control) return true;
  // Focus on the form itself leaves the active control unchanged.
  if (control != this) activeControl_ = control;
  TWinControl* old = focusedControl_;
  // This is set before any message is sent, so a handler that moves the focus changes it and the
  // checks below return false.
  focusedControl_ = control;
  TComponentWatch self(this);
  // Exit from the old control up to the first one that contains the new.
  TWinControl* c = old;
  // The walk climbs from the old control until it reaches the form or the first ancestor holding
  // the new control. The parent is watched before CM_EXIT because the handler may free c.
  while (c && c != this && !c->ContainsControl(control)) {
    TComponentWatch next(c->Parent());
    c->Perform(CM_EXIT, 0, 0);
    if (!self.Component() || focusedControl_ != control) return false;
    c = static_cast<TWinControl*>(next.Component());
  }
  // Enter from below that common ancestor down to the new control.
  std::vector<TWinControl*> chain;
  // Example: form > panel > edit with the old focus outside the panel. The exits climb to the
  // form, the chain is [edit, panel], and the backward loop enters the panel first, then the edit.
  for (TWinControl* e = control; e && e != c && e != this; e = e->Parent()) chain.push_back(e);
  TComponentWatch watch(chain);
  for (size_t i = chain.size(); i-- > 0;) {
    if (auto* entered = static_cast<TWinControl*>(watch.Component(i))) entered->Perform(CM_ENTER, 0, 0);
    if (!self.Component() || focusedControl_ != control) return false;
  }
  return true;
}

void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
  // When a control holding the focus is removed, focus falls back to its parent. If that parent is
  // the form, the last line clears it.
  if (removing && control->ContainsControl(focusedControl_)) focusedControl_ = control->Parent();
  if (control->ContainsControl(activeControl_)) activeControl_ = nullptr;
  if (focusedControl_ == this) focusedControl_ = nullptr;
}

void TCustomForm::SendCancelMode(TControl* sender) {
  if (!Active()) return;
  TControl* capture = GetCaptureControl();
  // Only the active form's capture control hears this, and not when it is the sender itself. The
  // sender travels in LParam.
  if (capture && capture != sender) capture->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
}

// ---------------------------------------------------------------------------
// Closing and release

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  // The answer starts at true, and OnCloseQuery may veto by setting it to false.
  OnCloseQuery(this, canClose);
  return canClose;
}

// A form freed by OnCloseQuery or OnClose is closed already.
void TCustomForm::Close() {
  TComponentWatch self(this);
  if (!CloseQuery() || !self.Component()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone || !self.Component()) return;
  // Closing the main form ends the application whatever action OnClose chose, unless that action
  // is caNone.
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  // caFree ends in Release, so the form is freed later rather than inside this call.
  if (action == caHide) Hide();
  else if (action == caMinimize) SetWindowState(wsMinimized);
  else Release();
}

void TCustomForm::Release() {
  // Without an Application nothing is queued and the form stays.
  if (Application) Application->QueueRelease(this);
}

void TCustomForm::CMRelease(TMessage&) { Free(); }

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::WMActivate(TMessage& m) {
  // WA_ACTIVE and WA_CLICKACTIVE both count as active.
  bool nowActive = LOWORD(m.WParam) != WA_INACTIVE;
  DefaultHandler(m);
  // Default handling runs first. A message repeating the current state changes nothing.
  if (nowActive == active_) return;
  active_ = nowActive;
  // The focus moved, the controls told and OnActivate may all free the form.
  TComponentWatch self(this);
  if (active_) {
    // Activation makes this Screen's active form; deactivation leaves that unchanged.
    if (Screen) Screen->activeForm_ = this;
    if (activeControl_ && activeControl_->HandleAllocated() && activeControl_->CanFocus())
      ::SetFocus(activeControl_->Handle());
    if (self.Component()) Perform(CM_ACTIVATE, 0, 0);
    if (self.Component()) Activate();
  } else {
    // CM_DEACTIVATE goes through Dispatch to PassOnToControls.
    Perform(CM_DEACTIVATE, 0, 0);
    if (self.Component()) Deactivate();
  }
}

namespace {
// Every control of a form hears of the form's activation, at every depth. A
// form docked inside passes it on to its own controls itself. A handler may
// free any control, or the form: those are passed over.
void PassOnToControls(TWinControl* parent, UINT msg) {
  // The controls are copied first, so handlers that add or free controls do not disturb the walk.
  std::vector<TControl*> controls;
  for (int i = 0; i < parent->ControlCount(); ++i) controls.push_back(parent->Controls(i));
  TComponentWatch watch(controls);
  for (size_t i = 0; i < controls.size(); ++i) {
    if (auto* c = static_cast<TControl*>(watch.Component(i))) c->Perform(msg, 0, 0);
    auto* win = dynamic_cast<TWinControl*>(watch.Component(i));
    // Docked forms are skipped here; they pass the message on to their own controls.
    if (win && !dynamic_cast<TCustomForm*>(win)) PassOnToControls(win, msg);
  }
}
}  // namespace

// The key of Alt+key on a secondary form is a menu key of the main form: the
// application hands it there.
void TCustomForm::CMAppSysCommand(TMessage& m) {
  m.Result = 0;
  // LParam carries a pointer to the original message, whose WParam and LParam are forwarded.
  const auto* command = reinterpret_cast<const TMessage*>(m.LParam);
  if (!command || !Application) return;
  // Any mouse capture in the form is cancelled before the key leaves it.
  SendCancelMode(nullptr);
  m.Result = SendMessageA(Application->Handle(), CM_APPSYSCOMMAND, command->WParam, command->LParam);
}

void TCustomForm::WMGetMinMaxInfo(TMessage& m) {
  // Windows fills the limits first, and a constraint of 0 keeps Windows' value.
  DefaultHandler(m);
  auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
  if (constraints_->MinWidth() > 0) info->ptMinTrackSize.x = constraints_->MinWidth();
  if (constraints_->MinHeight() > 0) info->ptMinTrackSize.y = constraints_->MinHeight();
  if (constraints_->MaxWidth() > 0) info->ptMaxTrackSize.x = constraints_->MaxWidth();
  if (constraints_->MaxHeight() > 0) info->ptMaxTrackSize.y = constraints_->MaxHeight();
}

void TCustomForm::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_CLOSE: WMClose(m); return;
    case WM_ACTIVATE: WMActivate(m); return;
    case WM_GETMINMAXINFO: WMGetMinMaxInfo(m); return;
    case CM_RELEASE: CMRelease(m); return;
    case CM_ACTIVATE:
    // The activation messages from WMActivate are spread to the controls.
    case CM_DEACTIVATE: PassOnToControls(this, m.Msg); return;
    case CM_APPSYSCOMMAND: CMAppSysCommand(m); return;
    case WM_SETFOCUS:
      // The form itself got the focus: pass it on to its active control.
      DefaultHandler(m);
      // The check against this keeps the form from refocusing itself.
      if (activeControl_ && activeControl_ != this && activeControl_->HandleAllocated() &&
          activeControl_->CanFocus())
        ::SetFocus(activeControl_->Handle());
      return;
    default: TWinControl::Dispatch(m);
  }
}
