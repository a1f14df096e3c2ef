/*
 * A scroll bar drawn by its own code, which keeps its numbers (range, position, page, button and
 * thumb sizes, direction) in a geometry object. Mouse, wheel, keyboard and scroll-info messages
 * become proposed positions. Each input asks the geometry for a step and offers it to OnScroll,
 * which may change or veto it; only then do SetPosition and OnChange run. A timer repeats held
 * button and track presses. A press takes the mouse capture and gives it back afterwards to
 * whoever held it before. While loading, setters store only raw values, and Loaded repairs them
 * and applies the system sizes.
 */
#include "ElScrollBar.hpp"

#include "ElTmSchema.hpp"
#include "ElTools.hpp"
#include "ElVCLUtils.hpp"
#include "Streaming.hpp"

// Both scroll-info handlers compare cbSize with this size, so a caller must pass the full record;
// a shorter one is not applied.
static_assert(sizeof(SCROLLINFO) == 28, "the scroll-info records the bar accepts");

TCustomElScrollBar::TCustomElScrollBar(TComponent* owner) : TElXPThemedControl(owner) {
  // No csCaptureMouse: the bar takes the capture itself, and only for a
  // press that starts something. No csDoubleClicks: a quick second click is
  // a second press.
  controlStyle_ = TControlStyle{csFramed};
  imgFormChangeLink_ = std::make_unique<TImgFormChangeLink>();
  imgFormChangeLink_->OnChange = TNotifyEvent(this, &TCustomElScrollBar::ImageFormChanged);
  // The timer is owned by the bar as a component and starts stopped; presses switch it on.
  timer_ = new TTimer(this);
  timer_->SetEnabled(false);
  timer_->OnTimer = TNotifyEvent(this, &TCustomElScrollBar::RepeatTimer);
  // The button size starts at the system's horizontal arrow width, and the bar starts 121 wide and
  // as high as a system horizontal scroll bar.
  geometry_.Metrics = TElScrollMetrics::System();
  geometry_.ButtonSize = geometry_.Metrics.HorzArrow;
  SetBounds(Left(), Top(), 121, GetSystemMetrics(SM_CYHSCROLL));
  SetTabStop(true);
  SetCtl3D(false);
  SetParentColor(false);
  SetColor(clBtnFace);
  // Every WM_PAINT goes through a memory bitmap.
  doubleBuffered_ = true;
  // Run after SetBounds, so the geometry starts with the client size just set.
  SyncGeometry();
  // Paired with ReleasePattern in the destructor.
  CreatePatternIfNone();
}

// The timer is an owned component, gone with the others before this runs;
// its own destruction stopped it.
TCustomElScrollBar::~TCustomElScrollBar() {
  // Detaching from the image form stops its change link from calling back into a bar that is going
  // away.
  SetImageForm(nullptr);
  ReleasePattern();
}

// Stops the timer and drops the pointer before owned components are destroyed, so an EndPress
// reached when the capture ends during destruction finds no timer to touch.
void TCustomElScrollBar::BeforeDestruction() {
  if (timer_) timer_->SetEnabled(false);
  timer_ = nullptr;
  TElXPThemedControl::BeforeDestruction();
}

// Only the bar's own state counts; ApplySystemMetrics checks the owner as well.
bool TCustomElScrollBar::Loading() const { return ComponentState().Contains(csLoading); }

// The geometry follows the client size (on every resize, the window's
// creation and loading) and the system's scroll-bar sizes (on every change
// of the system settings); nothing else has to refresh it.
void TCustomElScrollBar::SyncGeometry() {
  RECT r = ClientRect();
  geometry_.ClientWidth = r.right - r.left;
  geometry_.ClientHeight = r.bottom - r.top;
  geometry_.Metrics = TElScrollMetrics::System();
}

void TCustomElScrollBar::RepaintNow() {
  // Only marks the window for repainting; painting follows with the next WM_PAINT.
  if (!Loading() && HandleAllocated()) Invalidate();
}

void TCustomElScrollBar::GeometryChanged() {
  // Skipped while loading or without a window, since Loaded and CreateWnd recompute the thumb
  // offset anyway.
  if (Loading() || !HandleAllocated()) return;
  geometry_.UpdateThumbOffset();
  Invalidate();
}

void TCustomElScrollBar::InvalidateTrack() {
  if (!HandleAllocated()) return;
  // The area the thumb travels in, as the callers use it. It is invalidated without erasing, and
  // an empty rectangle invalidates nothing.
  RECT r = geometry_.PartRect(spNone);
  if (r.right > r.left) InvalidateRect(Handle(), &r, FALSE);
}

// ---------------------------------------------------------------- properties

void TCustomElScrollBar::SetKind(TScrollBarKind value) {
  if (geometry_.Kind == value) return;
  geometry_.Kind = value;
  // Button length and thickness come from different metrics for each direction, so they are read
  // again for the new kind.
  if (geometry_.UseSystemMetrics) ApplySystemMetrics();
  if (!Loading()) SetBounds(Left(), Top(), Width(), Height());
  GeometryChanged();
}

void TCustomElScrollBar::SetPosition(int value) {
  if (value == geometry_.Position) return;
  // While loading, the raw value is stored with no checks; Loaded's RepairLoaded settles it
  // against the loaded range.
  if (Loading()) {
    geometry_.Position = value;
    return;
  }
  // The geometry reports whether the position changed and whether the buttons changed as well.
  TElPositionChange change = geometry_.SetPosition(value);
  geometry_.UpdateThumbOffset();
  if (HandleAllocated() && change.Changed) {
    // When only the thumb moved, or NoDisableButtons is set, just the track is invalidated and
    // painted at once with Update; otherwise the whole bar repaints.
    if (noDisableButtons_ || !change.ButtonsChanged) {
      InvalidateTrack();
      Update();
    } else {
      Invalidate();
    }
  }
  // Owners hear of every change, with the value that was asked for; this
  // call cannot veto.
  int requested = value;
  bool doChange = true;
  TriggerScrollEvent(scPosition, requested, doChange);
}

void TCustomElScrollBar::SetMax(int value) {
  if (value == geometry_.Max) return;
  if (Loading()) {
    geometry_.Max = value;
    return;
  }
  geometry_.SetMaxRepaired(value);
  GeometryChanged();
  // A position beyond the new end is pulled in through SetPosition, so OnScroll hears of it:
  // position 90 with Max set to 50 becomes 50.
  if (geometry_.Position > geometry_.Max) SetPosition(geometry_.Max);
}

void TCustomElScrollBar::SetMin(int value) {
  if (value == geometry_.Min) return;
  if (Loading()) {
    geometry_.Min = value;
    return;
  }
  geometry_.SetMinRepaired(value);
  GeometryChanged();
  // A position below the new start is pulled up the same way: position 5 with Min set to 10
  // becomes 10.
  if (geometry_.Position < geometry_.Min) SetPosition(geometry_.Min);
}

void TCustomElScrollBar::SetPage(int value) {
  // Negative pages are ignored; a page of 0 is accepted.
  if (value == geometry_.Page || value < 0) return;
  geometry_.Page = value;
  // The thumb's length, and so its place, follow the page.
  GeometryChanged();
}

void TCustomElScrollBar::SetButtonSize(int value) {
  if (value == geometry_.ButtonSize || value <= 0) return;
  // With a window, a size at which two buttons would not fit the bar's length is refused: a length
  // of 30 allows at most 15.
  if (HandleAllocated() && geometry_.Length() < 2 * value) return;
  geometry_.ButtonSize = value;
  GeometryChanged();
}

void TCustomElScrollBar::SetThumbSize(int value) {
  if (value == geometry_.ThumbSize || value <= 0) return;
  geometry_.ThumbSize = value;
  GeometryChanged();
}

void TCustomElScrollBar::SetMinThumbSize(int value) {
  if (value == geometry_.MinThumbSize || value <= 0) return;
  geometry_.MinThumbSize = value;
  // Only the auto thumb mode needs the thumb placed again; in the other mode a repaint is enough.
  if (geometry_.ThumbMode == etmAuto)
    GeometryChanged();
  else
    RepaintNow();
}

void TCustomElScrollBar::SetThumbMode(TElScrollThumbMode value) {
  if (geometry_.ThumbMode == value) return;
  geometry_.ThumbMode = value;
  // Switching to the fixed mode with system metrics on takes the system's thumb length.
  if (value == etmFixed && geometry_.UseSystemMetrics) geometry_.ThumbSize = geometry_.SystemThumbLength();
  GeometryChanged();
}

void TCustomElScrollBar::SetUseSystemMetrics(bool value) {
  if (geometry_.UseSystemMetrics == value) return;
  geometry_.UseSystemMetrics = value;
  if (value) ApplySystemMetrics();
  GeometryChanged();
}

// The system's button length and thickness: the theme's arrow button when
// themed, else the system metrics. Not while the bar or its owner loads, so
// that stored sizes apply first.
void TCustomElScrollBar::ApplySystemMetrics() {
  if (Loading() || (Owner() && Owner()->ComponentState().Contains(csLoading))) return;
  const bool vertical = geometry_.Kind == sbVertical;
  if (ThemesAvailable && IsThemeApplied()) {
    SIZE size{};
    HDC dc = GetDC(Handle());
    // The left-arrow button's true size in its normal state: a vertical bar takes its button
    // length from cy and its width from cx, a horizontal bar its button length from cx and its
    // height from cy.
    HRESULT hr = GetThemePartSize(Theme(), dc, SBP_ARROWBTN, ABS_LEFTNORMAL, nullptr, TS_TRUE, &size);
    ReleaseDC(Handle(), dc);
    // A failed call or a zero size falls through to the plain system metrics below.
    if (SUCCEEDED(hr) && size.cx > 0 && size.cy > 0) {
      geometry_.ButtonSize = vertical ? size.cy : size.cx;
      if (vertical)
        SetWidth(size.cx);
      else
        SetHeight(size.cy);
      return;
    }
  }
  if (vertical) {
    geometry_.ButtonSize = GetSystemMetrics(SM_CYVSCROLL);
    SetWidth(GetSystemMetrics(SM_CYHSCROLL));
  } else {
    geometry_.ButtonSize = GetSystemMetrics(SM_CXHSCROLL);
    SetHeight(GetSystemMetrics(SM_CXVSCROLL));
  }
}

void TCustomElScrollBar::SetSecondaryButtons(bool value) {
  if (geometry_.SecondaryButtons == value) return;
  geometry_.SecondaryButtons = value;
  GeometryChanged();
}

void TCustomElScrollBar::SetSecondBtnKind(TElSecButtonsKind value) { SetLook(geometry_.SecondBtnKind, value); }

void TCustomElScrollBar::SetShowLeftArrows(bool value) {
  if (geometry_.ShowLeftArrows == value) return;
  geometry_.ShowLeftArrows = value;
  GeometryChanged();
}

void TCustomElScrollBar::SetShowRightArrows(bool value) {
  if (geometry_.ShowRightArrows == value) return;
  geometry_.ShowRightArrows = value;
  GeometryChanged();
}

void TCustomElScrollBar::SetAltDisablingArrows(bool value) { SetLook(geometry_.AltDisablingArrows, value); }

void TCustomElScrollBar::SetImageForm(TElImageForm* value) {
  // Repaints only when FollowImageForm returns true.
  if (FollowImageForm(this, imageForm_, value, imgFormChangeLink_.get())) RepaintNow();
}

void TCustomElScrollBar::ImageFormChanged(TObject*) { RepaintNow(); }

void TCustomElScrollBar::Notification(TComponent* component, TOperation operation) {
  TElXPThemedControl::Notification(component, operation);
  // A destroyed image form is dropped through the setter, which also releases the change link.
  if (operation == opRemove && component && component == imageForm_) SetImageForm(nullptr);
}

// The wide hint is kept as given; the base control gets the packed form that HintShow answers.
void TCustomElScrollBar::SetHint(const TElFString& value) {
  hint_ = value;
  TControl::SetHint(PackWideHint(value));
}

void TCustomElScrollBar::HintShow(THintInfo& info) { AnswerPackedHint(info, hint_, TControl::Hint()); }

void TCustomElScrollBar::UpdateTrackHint(int position) {
  // While a hint is showing for the same position, nothing is rebuilt, so a drag within one
  // position does not flicker.
  if (hintWindow_ && position == hintPosition_) return;
  hintPosition_ = position;
  TElFString text;
  // OnScrollHintNeeded supplies the text for the position.
  TriggerScrollHintNeededEvent(position, text);
  if (text.empty()) {
    // Nothing to say: no empty box.
    FreeTrackHint();
    return;
  }
  // The window is created on first use and lives until FreeTrackHint, which EndPress calls when a
  // thumb drag ends.
  if (!hintWindow_) hintWindow_.reset(new TElHintWindow(nullptr));
  TElHintWindow* window = hintWindow_.get();
  window->Font()->Assign(Font());
  window->Font()->SetColor(clInfoText);
  window->SetIsHTML(isHTML_);
  window->SetColor(clInfoBk);
  window->SetBiDiMode(BiDiMode());
  // The whole desktop across all monitors: its right edge limits the hint's width, and the
  // placement keeps the hint inside it.
  const TRect desktop{Screen->DesktopLeft(), Screen->DesktopTop(), Screen->DesktopLeft() + Screen->DesktopWidth(),
                      Screen->DesktopTop() + Screen->DesktopHeight()};
  const TRect size = window->CalcHintRectW(desktop.right, text);
  const TRect place = PlaceTrackHint(geometry_.Kind, geometry_.ThumbOffset, ClientOrigin(),
                                     SIZE{size.right - size.left, size.bottom - size.top}, desktop);
  window->ActivateHintW(place, text);
}

void TCustomElScrollBar::FreeTrackHint() { hintWindow_.reset(); }

void TCustomElScrollBar::SetDrawFrames(bool value) {
  if (drawFrames_ == value) return;
  drawFrames_ = value;
  // Turning frames off also turns arrow frames off; turning them back on does not restore arrow
  // frames.
  if (!value) drawArrowFrames_ = false;
  RepaintNow();
}

// ---------------------------------------------------------------- events

void TCustomElScrollBar::TriggerChangeEvent() { OnChange(this); }

void TCustomElScrollBar::TriggerScrollEvent(TElScrollCode code, int& scrollPos, bool& doChange) {
  // doChange is reset before each call, so a caller sees a veto only when the handler clears it;
  // the handler may also change scrollPos.
  doChange = true;
  OnScroll(this, code, scrollPos, doChange);
}

void TCustomElScrollBar::TriggerScrollHintNeededEvent(int trackPosition, TElFString& hint) {
  OnScrollHintNeeded(this, trackPosition, hint);
}

void TCustomElScrollBar::TriggerHitTestEvent(int x, int y, TElScrollBarPart& part, bool& defaultTest) {
  // The handler may answer the part itself by clearing defaultTest.
  defaultTest = true;
  OnHitTest(this, x, y, part, defaultTest);
}

TElScrollBarPart TCustomElScrollBar::ScrollHitTest(int x, int y) {
  TElScrollBarPart part = spNone;
  bool defaultTest = true;
  TriggerHitTestEvent(x, y, part, defaultTest);
  // part starts as spNone, so a handler that clears defaultTest without setting a part gets
  // spNone.
  return defaultTest ? geometry_.HitTest(x, y) : part;
}

// ---------------------------------------------------------------- life

void TCustomElScrollBar::Loaded() {
  // The base Loaded clears csLoading, so the setters' loading guards no longer block the steps
  // below. ApplySystemMetrics still skips while the owner is loading.
  TElXPThemedControl::Loaded();
  SyncGeometry();
  // Values stored raw during loading are made consistent before the thumb offset is computed from
  // them.
  geometry_.RepairLoaded();
  if (geometry_.UseSystemMetrics) ApplySystemMetrics();
  geometry_.UpdateThumbOffset();
  RepaintNow();
}

void TCustomElScrollBar::CreateWnd() {
  TElXPThemedControl::CreateWnd();
  // Client size is reliable only once the window exists, so the geometry and thumb offset are
  // refreshed here.
  SyncGeometry();
  geometry_.UpdateThumbOffset();
}

void TCustomElScrollBar::Resize() {
  TElXPThemedControl::Resize();
  // The client size is recorded even without a window; the thumb offset and repaint wait for one.
  SyncGeometry();
  if (!HandleAllocated()) return;
  geometry_.UpdateThumbOffset();
  Invalidate();
}

// The theme class the bar's parts are drawn from.
void TCustomElScrollBar::GetThemedClassName(TElFString& name) { name = L"SCROLLBAR"; }

// ---------------------------------------------------------------- messages

void TCustomElScrollBar::Dispatch(TMessage& m) {
  switch (m.Msg) {
    // The base handler runs first for mouse messages, then the bar's own press, release and move
    // handling.
    case WM_LBUTTONDOWN: {
      TElXPThemedControl::Dispatch(m);
      const TWMMouse& mouse = MessageAs<TWMMouse>(m);
      MousePress(mouse.XPos(), mouse.YPos());
      return;
    }
    case WM_LBUTTONUP:
      TElXPThemedControl::Dispatch(m);
      MouseRelease();
      return;
    case WM_MOUSEMOVE: {
      TElXPThemedControl::Dispatch(m);
      const TWMMouse& mouse = MessageAs<TWMMouse>(m);
      MouseMoved(mouse.XPos(), mouse.YPos());
      return;
    }
    // The base handler is not called: Wheel runs the class library's wheel handling itself.
    case WM_MOUSEWHEEL: Wheel(MessageAs<TWMMouseWheel>(m)); return;
    case WM_CAPTURECHANGED:
      TElXPThemedControl::Dispatch(m);
      // LParam holds the window that now has the capture.
      CaptureChanged(reinterpret_cast<HWND>(m.LParam));
      return;
    case CM_MOUSEENTER:
      TElXPThemedControl::Dispatch(m);
      MouseEnter();
      return;
    case CM_MOUSELEAVE:
      TElXPThemedControl::Dispatch(m);
      MouseLeave();
      return;
    case CM_ENTER:
    case CM_EXIT:
      TElXPThemedControl::Dispatch(m);
      FocusChanged();
      return;
    // Background erasing is skipped: the buffered paint covers the whole client area.
    case WM_ERASEBKGND: m.Result = 1; return;
    case WM_SYSCOLORCHANGE:
      TElXPThemedControl::Dispatch(m);
      // The pattern is rebuilt from the new system colours before the repaint.
      RebuildPattern();
      RepaintNow();
      return;
    case WM_SETTINGCHANGE:
      TElXPThemedControl::Dispatch(m);
      // The system's scroll-bar sizes may have changed, so the metrics are read again and the
      // thumb placed again.
      SyncGeometry();
      GeometryChanged();
      return;
    case CM_COLORCHANGED:
      TElXPThemedControl::Dispatch(m);
      // The pattern depends on the control's colour only when the background is blended.
      if (blendBackground_) RebuildPattern();
      RepaintNow();
      return;
    case WM_WINDOWPOSCHANGED:
      TElXPThemedControl::Dispatch(m);
      SyncGeometry();
      // Sent to itself, so the repaint and the Broadcast to child controls run through the same
      // path as a move reported by a parent.
      Perform(EL_BACKGROUND_MOVED, 0, 0);
      return;
    case EL_BACKGROUND_MOVED:
      RepaintNow();
      Broadcast(m);
      return;
    case SBM_SETSCROLLINFO: SetScrollInfoMessage(m); return;
    case SBM_GETSCROLLINFO: GetScrollInfoMessage(m); return;
    case CM_HINTSHOW:
      TElXPThemedControl::Dispatch(m);
      if (m.LParam) HintShow(*reinterpret_cast<THintInfo*>(m.LParam));
      return;
    case WM_GETDLGCODE:
      TElXPThemedControl::Dispatch(m);
      // Replaces the base answer, so dialog navigation leaves the arrow keys to KeyDown.
      m.Result = DLGC_WANTARROWS;
      return;
    default: TElXPThemedControl::Dispatch(m);
  }
}

void TCustomElScrollBar::SetScrollInfoMessage(TMessage& m) {
  // WParam is the redraw flag, and the result is the position after the update. Neither OnScroll
  // nor OnChange runs here.
  const auto* info = reinterpret_cast<const SCROLLINFO*>(m.LParam);
  if (info && info->cbSize >= sizeof(SCROLLINFO)) {
    geometry_.ApplyScrollInfo(*info);
    geometry_.UpdateThumbOffset();
    if (m.WParam) RepaintNow();
  }
  m.Result = geometry_.Position;
}

void TCustomElScrollBar::GetScrollInfoMessage(TMessage& m) {
  auto* info = reinterpret_cast<SCROLLINFO*>(m.LParam);
  if (!info || info->cbSize < sizeof(SCROLLINFO)) {
    m.Result = 0;
    return;
  }
  Geometry().FillScrollInfo(*info);
  // A nonzero result reports success; a short or missing record returns 0 and is left unfilled.
  m.Result = -1;
}

// ---------------------------------------------------------------- mouse

void TCustomElScrollBar::MousePress(int x, int y) {
  pointer_ = POINT{x, y};
  pressedPart_ = ScrollHitTest(x, y);
  if (tracking_) {
    // A press already runs; it goes on with the new part.
    RepaintNow();
    return;
  }
  hotPart_ = pressedPart_;
  TElScrollBarGeometry& g = geometry_;
  // The geometry says whether a press on this part starts tracking, and gives the scroll code and
  // proposed position for the first step.
  const TElPressStep step = g.PressStep(pressedPart_);
  tracking_ = step.Tracks;
  if (pressedPart_ == spThumb && tracking_) {
    dragOrigin_ = g.Along(x, y);
    // The press's distance from the thumb's start, so the thumb stays under the same spot of the
    // pointer: a press at 70 on a thumb at 60 gives 10.
    grabOffset_ = dragOrigin_ - g.ThumbOffset;
    if (showTrackHint_) UpdateTrackHint(g.Position);
  }
  // With NoDisableButtons set, a press on any part other than the thumb and empty space starts a
  // press even when the geometry proposes no tracking.
  const bool forced = noDisableButtons_ && pressedPart_ != spThumb && pressedPart_ != spNone;
  if (tracking_ || forced) {
    tracking_ = true;
    HWND capture = GetCapture();
    // The window holding the capture is remembered so GiveCaptureBack can return it; our own
    // handle is not remembered.
    previousCapture_ = capture != Handle() ? capture : nullptr;
    SetCapture(Handle());
    if (pressedPart_ == spThumb) {
      InvalidateTrack();
    } else {
      if (timer_) {
        // The first repeat waits the keyboard delay; RepeatTimer then switches to the keyboard
        // repeat speed.
        timer_->SetInterval(static_cast<Cardinal>(GetKeyboardRepeatTime(SPI_GETKEYBOARDDELAY)));
        timer_->SetEnabled(true);
      }
      int proposal = step.Proposal;
      bool doChange = true;
      // The first step happens at once on the press. OnChange follows only if OnScroll did not
      // veto it.
      TriggerScrollEvent(step.Code, proposal, doChange);
      if (doChange) {
        SetPosition(proposal);
        TriggerChangeEvent();
      }
    }
  } else {
    // A press that starts nothing leaves no part pressed.
    pressedPart_ = spNone;
  }
  RepaintNow();
}

void TCustomElScrollBar::RepeatTimer(TObject*) {
  // The timer stops itself once the press has ended.
  if (!tracking_) {
    timer_->SetEnabled(false);
    return;
  }
  timer_->SetInterval(static_cast<Cardinal>(GetKeyboardRepeatTime(SPI_GETKEYBOARDSPEED)));
  const TElScrollBarPart under = ScrollHitTest(pointer_.x, pointer_.y);
  // The step depends on both the pressed part and the part now under the pointer; with no step,
  // this tick does nothing and the timer keeps running.
  std::optional<TElScrollStep> step = geometry_.RepeatStep(pressedPart_, under);
  if (!step) return;
  int proposal = step->Proposal;
  bool doChange = true;
  TriggerScrollEvent(step->Code, proposal, doChange);
  // Repeats tell only OnScroll; OnChange comes once the press ends in EndPress.
  if (doChange) SetPosition(proposal);
}

void TCustomElScrollBar::MouseMoved(int x, int y) {
  pointer_ = POINT{x, y};
  if (tracking_ && pressedPart_ == spThumb) {
    DragTo(geometry_.Along(x, y));
    return;
  }
  const TElScrollBarPart part = ScrollHitTest(x, y);
  // Nothing repaints while the pointer stays on the same part.
  if (part == hotPart_) return;
  // A held button repeats only while the pointer stays on it.
  if (tracking_ && timer_) timer_->SetEnabled(part == pressedPart_);
  hotPart_ = part;
  RepaintNow();
}

void TCustomElScrollBar::DragTo(int along) {
  TElScrollBarGeometry& g = geometry_;
  const int old = g.ThumbOffset;
  // Only the thumb moves during a drag; the position itself is set when EndPress ends the drag.
  g.ThumbOffset = g.DraggedThumbOffset(along, dragOrigin_, grabOffset_);
  const int position = g.TrackPosition();
  // Snapping back is a move like any other: the parent and OnScroll hear
  // the press position again.
  if (notifyParent_ && Parent() && Parent()->HandleAllocated()) {
    const UINT msg = g.Kind == sbVertical ? WM_VSCROLL : WM_HSCROLL;
    // Only the low 16 bits of the position fit the message: a position of 70000 arrives as 4464.
    SendMessageA(Parent()->Handle(), msg, MAKEWPARAM(SB_THUMBPOSITION, LOWORD(position)),
                 reinterpret_cast<LPARAM>(Handle()));
  }
  int tracked = position;
  bool doChange = true;
  // OnScroll may adjust or veto a track step, but its answer is not used here.
  TriggerScrollEvent(scTrack, tracked, doChange);
  if (geometry_.ThumbOffset != old) InvalidateTrack();
  if (showTrackHint_) UpdateTrackHint(position);
}

void TCustomElScrollBar::MouseRelease() {
  // Without a press, the capture is still handed back in case it was taken.
  if (tracking_)
    EndPress();
  else
    GiveCaptureBack();
}

// Lets code end a press as a mouse release would.
void TCustomElScrollBar::StopScrolling() { MouseRelease(); }

void TCustomElScrollBar::GiveCaptureBack() {
  // The flag tells CaptureChanged, which the capture calls below set off, that this change is the
  // bar's own and must not end the press again.
  releasingCapture_ = true;
  // The earlier holder may have been destroyed in the meantime, so it gets the capture back only
  // while it still exists.
  if (previousCapture_ && IsWindow(previousCapture_))
    SetCapture(previousCapture_);
  else if (HandleAllocated() && GetCapture() == Handle())
    ReleaseCapture();
  previousCapture_ = nullptr;
  releasingCapture_ = false;
}

void TCustomElScrollBar::EndPress() {
  // Also reached while the bar is going (its capture ends), the timer gone.
  if (timer_) timer_->SetEnabled(false);
  GiveCaptureBack();
  tracking_ = false;
  const bool thumb = pressedPart_ == spThumb;
  if (thumb) FreeTrackHint();
  // A thumb drag answers with the position the thumb's place maps to, under scPosition; other
  // presses answer with the current position under scEndScroll.
  int answer = thumb ? geometry_.TrackPosition() : geometry_.Position;
  bool doChange = true;
  TriggerScrollEvent(thumb ? scPosition : scEndScroll, answer, doChange);
  if (doChange) {
    SetPosition(answer);
    TriggerChangeEvent();
  }
  // Snaps the thumb to the final position, so a vetoed drag puts the thumb back where the position
  // says.
  geometry_.UpdateThumbOffset();
  pressedPart_ = spNone;
  RepaintNow();
}

// Another window took the mouse (a dialog, a drag): the press ends as if
// released, so that no repeat runs on unattended.
void TCustomElScrollBar::CaptureChanged(HWND newCapture) {
  // Ends the press only when tracking, not during the bar's own capture handover, and when the
  // capture went to another window or the bar has no window.
  if (tracking_ && !releasingCapture_ && (!HandleAllocated() || newCapture != Handle())) EndPress();
}

void TCustomElScrollBar::Wheel(TWMMouseWheel& m) {
  // The class library's wheel handling first: a handler of the bar or its
  // parent that takes the turn leaves the bar where it is, so that an owner
  // never scrolls twice for one turn.
  const TShiftState shift = KeysToShiftState(static_cast<Word>(m.Keys()));
  const POINT at{m.XPos(), m.YPos()};
  bool handled = DoMouseWheel(shift, m.WheelDelta(), at);
  if (!handled) OnMouseWheel(this, shift, m.WheelDelta(), at, handled);
  if (!handled && Parent()) handled = Parent()->Perform(CM_MOUSEWHEEL, m.WParam, m.LParam) != 0;
  m.Result = 1;
  if (handled) return;
  // Three lines a notch, unless the system setting can be read.
  UINT lines = 3;
  if (IsWinNTUp || IsWin98Up) SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // The geometry turns the wheel distance and lines setting into a step count and scroll code; no
  // steps ends the handling.
  const TElWheelTurn turn = geometry_.WheelTurn(m.WheelDelta(), lines);
  if (turn.Count == 0) return;
  // The turn ends early at a veto, and once a step moved nothing (the
  // position is pinned at an end): a fast wheel's many steps then stop
  // there.
  for (int i = 0; i < turn.Count; ++i) {
    int proposal = geometry_.WheelProposal(turn);
    bool doChange = true;
    TriggerScrollEvent(turn.Code, proposal, doChange);
    if (!doChange) break;
    const int before = geometry_.Position;
    SetPosition(proposal);
    if (geometry_.Position == before) break;
  }
  int answer = geometry_.Position;
  bool doChange = true;
  // A final scEndScroll follows the steps, and its handler may still move the resulting position.
  TriggerScrollEvent(scEndScroll, answer, doChange);
  if (doChange) SetPosition(answer);
}

void TCustomElScrollBar::MouseEnter() {
  mouseInside_ = true;
  // Repaints only when the look depends on hovering: a flat bar that is not active-flat, or a
  // themed bar.
  if ((flat_ && !activeFlat_) || IsThemeApplied()) RepaintNow();
}

void TCustomElScrollBar::MouseLeave() {
  mouseInside_ = false;
  // A hot part at or before spSecondFirst in the part order still has to be repainted when the
  // pointer leaves.
  const bool buttonHot = hotPart_ != spNone && hotPart_ <= spSecondFirst;
  if ((!flat_ || activeFlat_) && !IsThemeApplied() && !buttonHot) {
    hotPart_ = spNone;
    return;
  }
  RepaintNow();
  hotPart_ = spNone;
}

void TCustomElScrollBar::FocusChanged() {
  // Only a flat bar that is not active-flat, or a themed bar, changes look with focus.
  if ((flat_ && !activeFlat_) || IsThemeApplied()) RepaintNow();
}

// ---------------------------------------------------------------- keys

void TCustomElScrollBar::KeyDown(Word& key, TShiftState shift) {
  // Any of Shift, Ctrl or Alt hands the key to the base class untouched.
  if (shift.Contains(ssShift) || shift.Contains(ssCtrl) || shift.Contains(ssAlt)) {
    TElXPThemedControl::KeyDown(key, shift);
    return;
  }
  std::optional<TElScrollStep> step = geometry_.KeyStep(key);
  if (!step) {
    // Tab, Enter, Escape and the rest go on, so that focus moves as usual.
    TElXPThemedControl::KeyDown(key, shift);
    return;
  }
  int proposal = step->Proposal;
  bool doChange = true;
  TriggerScrollEvent(step->Code, proposal, doChange);
  // OnChange runs only when the accepted position differs from the current one.
  if (doChange && proposal != geometry_.Position) {
    SetPosition(proposal);
    TriggerChangeEvent();
  }
  // The key is consumed even when the step was vetoed or moved nothing.
  key = 0;
}

// ---------------------------------------------------------------- unit

namespace {

void PublishScrollBar() {
  using B = TElScrollBar;
  using C = TCustomElScrollBar;
  // Hint is published on the custom class so descendants share the wide-hint setter. Defaults
  // given below are not stored on a form.
  Publish<C, TCustomControl>().Property("Hint", &C::Hint, &C::SetHint);
  Publish<B, C>()
      .Property("AltDisablingArrows", &C::AltDisablingArrows, &C::SetAltDisablingArrows, false)
      .Property("ArrowColor", &C::ArrowColor, &C::SetArrowColor, clBtnText).Idents(&ColorIdents)
      .Property("ArrowHotTrackColor", &C::ArrowHotTrackColor, &C::SetArrowHotTrackColor, clHighlight)
      .Idents(&ColorIdents)
      .Property("Kind", &C::Kind, &C::SetKind, sbHorizontal)
      .Property("Position", &C::Position, &C::SetPosition, 0)
      .Property("Max", &C::Max, &C::SetMax, 100)
      .Property("Min", &C::Min, &C::SetMin, 0)
      .Property("Flat", &C::Flat, &C::SetFlat, true)
      // A form never stores True, so a loaded bar keeps the False it starts with.
      .Property("ActiveFlat", &C::ActiveFlat, &C::SetActiveFlat, true)
      .Property("BlendBackground", &C::BlendBackground, &C::SetBlendBackground, true)
      .Property("SystemBkColor", &C::SystemBkColor, &C::SetSystemBkColor, true)
      .Property("ButtonSize", &C::ButtonSize, &C::SetButtonSize)
      .Property("ChangeColorsOnScroll", &C::ChangeColorsOnScroll, &C::SetChangeColorsOnScroll, true)
      .Property("DrawFrames", &C::DrawFrames, &C::SetDrawFrames, true)
      .Property("DrawArrowFrames", &C::DrawArrowFrames, &C::SetDrawArrowFrames, true)
      .Property("DrawBars", &C::DrawBars, &C::SetDrawBars, true)
      .Property("BarOffset", &C::BarOffset, &C::SetBarOffset, Cardinal(2))
      .Property("BarColor", &C::BarColor, &C::SetBarColor, clBtnShadow).Idents(&ColorIdents)
      .Property("ImageForm", &C::ImageForm, &C::SetImageForm)
      .Property("IsHTML", &C::IsHTML, &C::SetIsHTML, false)
      .Property("MinThumbSize", &C::MinThumbSize, &C::SetMinThumbSize, 4)
      .Property("NoDisableButtons", &C::NoDisableButtons, &C::SetNoDisableButtons, false)
      .Property("NoSunkenThumb", &C::NoSunkenThumb, &C::SetNoSunkenThumb, false)
      .Property("Page", &C::Page, &C::SetPage, 14)
      .Property("SecondaryButtons", &C::SecondaryButtons, &C::SetSecondaryButtons, false)
      .Property("SecondBtnKind", &C::SecondBtnKind, &C::SetSecondBtnKind, sbkOpposite)
      .Property("ShowLeftArrows", &C::ShowLeftArrows, &C::SetShowLeftArrows, true)
      .Property("ShowRightArrows", &C::ShowRightArrows, &C::SetShowRightArrows, true)
      .Property("ShowTrackHint", &C::ShowTrackHint, &C::SetShowTrackHint, false)
      .Property("Step", &C::Step, &C::SetStep, 1)
      .Property("ThinFrames", &C::ThinFrames, &C::SetThinFrames, false)
      .Property("ThumbMode", &C::ThumbMode, &C::SetThumbMode, etmAuto)
      .Property("ThumbSize", &C::ThumbSize, &C::SetThumbSize)
      .Property("UseSystemMetrics", &C::UseSystemMetrics, &C::SetUseSystemMetrics, true)
      .Property("UseXPThemes", &C::UseXPThemes, &C::SetUseXPThemes, true)
      .Property("OnHitTest", EventGetter(&C::OnHitTest), EventSetter(&C::OnHitTest))
      .Property("OnChange", EventGetter(&C::OnChange), EventSetter(&C::OnChange))
      .Property("OnScroll", EventGetter(&C::OnScroll), EventSetter(&C::OnScroll))
      .Property("OnScrollHintNeeded", EventGetter(&C::OnScrollHintNeeded), EventSetter(&C::OnScrollHintNeeded))
      .Property("OnDrawPart", EventGetter(&C::OnDrawPart), EventSetter(&C::OnDrawPart));
}

// Sub-objects of the edit and the tree, set in place from their forms.
void PublishStyles() {
  using S = TElScrollBarStyles;
  Publish<S, TPersistent>()
      .Property("ActiveFlat", &S::ActiveFlat, &S::SetActiveFlat, false)
      .Property("BlendBackground", &S::BlendBackground, &S::SetBlendBackground, true)
      .Property("Color", &S::Color, &S::SetColor, clBtnFace).Idents(&ColorIdents)
      .Property("Flat", &S::Flat, &S::SetFlat, true)
      .Property("MinThumbSize", &S::MinThumbSize, &S::SetMinThumbSize, 4)
      .Property("NoDisableButtons", &S::NoDisableButtons, &S::SetNoDisableButtons, false)
      .Property("NoSunkenThumb", &S::NoSunkenThumb, &S::SetNoSunkenThumb, false)
      .Property("OwnerDraw", &S::OwnerDraw, &S::SetOwnerDraw, false)
      .Property("SecondaryButtons", &S::SecondaryButtons, &S::SetSecondaryButtons, false)
      .Property("SecondBtnKind", &S::SecondBtnKind, &S::SetSecondBtnKind, sbkOpposite)
      .Property("ShowLeftArrows", &S::ShowLeftArrows, &S::SetShowLeftArrows, true)
      .Property("ShowRightArrows", &S::ShowRightArrows, &S::SetShowRightArrows, true)
      .Property("ShowTrackHint", &S::ShowTrackHint, &S::SetShowTrackHint)
      .Property("ThumbMode", &S::ThumbMode, &S::SetThumbMode, etmAuto)
      .Property("ThumbSize", &S::ThumbSize, &S::SetThumbSize, 0)
      .Property("Width", &S::Width, &S::SetWidth)
      .Property("ButtonSize", &S::ButtonSize, &S::SetButtonSize)
      .Property("UseSystemMetrics", &S::UseSystemMetrics, &S::SetUseSystemMetrics, true)
      .Property("ArrowColor", &S::ArrowColor, &S::SetArrowColor, clBtnText).Idents(&ColorIdents)
      .Property("ArrowHotTrackColor", &S::ArrowHotTrackColor, &S::SetArrowHotTrackColor, clHighlight)
      .Idents(&ColorIdents)
      .Property("OnChange", EventGetter(&S::OnChange), EventSetter(&S::OnChange))
      .Property("DrawFrames", &S::DrawFrames, &S::SetDrawFrames, true)
      .Property("DrawArrowFrames", &S::DrawArrowFrames, &S::SetDrawArrowFrames, true)
      .Property("DrawBars", &S::DrawBars, &S::SetDrawBars, true)
      .Property("BarOffset", &S::BarOffset, &S::SetBarOffset, Cardinal(2))
      .Property("BarColor", &S::BarColor, &S::SetBarColor, clBtnShadow).Idents(&ColorIdents)
      .Property("ThinFrames", &S::ThinFrames, &S::SetThinFrames, false)
      .Property("HintColor", &S::HintColor, &S::SetHintColor, clInfoBk).Idents(&ColorIdents)
      .Property("HintTextColor", &S::HintTextColor, &S::SetHintTextColor, clInfoText).Idents(&ColorIdents)
      .Property("SystemBkColor", &S::SystemBkColor, &S::SetSystemBkColor, true)
      .Property("ImageForm", &S::ImageForm, &S::SetImageForm)
      .Property("UseXPThemes", &S::UseXPThemes, &S::SetUseXPThemes, true);
}

void InitElScrollBar() {
  // Enum names are registered before publishing, so properties of these types stream by name.
  RegisterEnumNames<TElSecButtonsKind>({"sbkOpposite", "sbkPage", "sbkCustom"});
  RegisterEnumNames<TElScrollThumbMode>({"etmFixed", "etmAuto"});
  PublishScrollBar();
  // Another class of the same name already registered leaves the styles
  // unregistered; the bars work all the same.
  try {
    PublishStyles();
  } catch (Exception&) {
  }
}

}  // namespace

// Unit record with an init function and no finalization.
const TUnitInfo ElScrollBarUnit = {"ElScrollBar", &InitElScrollBar, nullptr};
