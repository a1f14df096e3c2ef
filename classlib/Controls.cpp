// TControl: bounds, layout rules, properties and the message routing shared
// by windowed and graphic controls.
#include "Controls.hpp"

#include <algorithm>

#include "ControlsDrag.hpp"
#include "Forms.hpp"
#include "Menus.hpp"

// Set to g_mouse by the constructor of g_mouseInit during this file's static initialization.
// WndProc still allows for nullptr: it then starts drags immediately with a threshold of -1.
TMouse* Mouse = nullptr;
namespace {
TMouse g_mouse;
// Its only job is to point Mouse at g_mouse before main runs. g_mouse is defined first, so it is
// built before this runs.
struct MouseInit {
  MouseInit() { Mouse = &g_mouse; }
} g_mouseInit;

// The graphic control holding the capture through its parent's window.
TControl* g_captureControl = nullptr;
}  // namespace

// Tables of edge flags indexed by a small enum value. An entry of 0 adds no flag to the combined
// edge style.
const UINT BevelInnerStyles[4] = {0, BDR_SUNKENINNER, BDR_RAISEDINNER, 0};
const UINT BevelOuterStyles[4] = {0, BDR_SUNKENOUTER, BDR_RAISEDOUTER, 0};
const UINT BevelKindStyles[4] = {0, 0, BF_SOFT, BF_FLAT};
// Index 0 yields BF_MONO; index 1 adds no flag.
const UINT Ctl3DStyles[2] = {BF_MONO, 0};

// Reads the MK_* flags that mouse messages carry in wParam. Those flags hold no Alt bit, so Alt is
// read with GetKeyState, whose negative result means the key is down. For example, keys = MK_SHIFT
// | MK_LBUTTON gives {ssShift, ssLeft}, plus ssAlt if Alt is held.
TShiftState KeysToShiftState(Word keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// For keyboard messages. Alt comes from bit 29 of the key data (0x20000000), the context code
// Windows sets while Alt is held. Shift and Ctrl come from the current key state.
TShiftState KeyDataToShiftState(LPARAM keyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (keyData & 0x20000000) s.Include(ssAlt);
  return s;
}

// Builds the whole state from GetKeyState, mouse buttons included, for callers that have no
// message to read it from.
TShiftState KeyboardStateToShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
  return s;
}

// ---------------------------------------------------------------------------
// Constraints

void TSizeConstraints::SetMaxHeight(int v) { maxHeight_ = v; if (v > 0 && v < minHeight_) minHeight_ = v; Change(); }
// A maximum of 0 means no limit, so only a positive maximum pulls the minimum down. With min 50,
// setting max 30 makes min 30; setting max 0 leaves min 50.
void TSizeConstraints::SetMaxWidth(int v) { maxWidth_ = v; if (v > 0 && v < minWidth_) minWidth_ = v; Change(); }
// Raises the maximum to the new minimum unless the maximum is 0 (unlimited), keeping min <= max.
// The other setters follow the same rule.
void TSizeConstraints::SetMinHeight(int v) { minHeight_ = v; if (maxHeight_ > 0 && v > maxHeight_) maxHeight_ = v; Change(); }
void TSizeConstraints::SetMinWidth(int v) { minWidth_ = v; if (maxWidth_ > 0 && v > maxWidth_) maxWidth_ = v; Change(); }

// Copies all four limits without the setters' min/max reconciliation, then calls Change once, so
// the control is re-bounded a single time.
void TSizeConstraints::Assign(TPersistent* source) {
  if (auto* src = dynamic_cast<TSizeConstraints*>(source)) {
    minHeight_ = src->minHeight_;
    maxHeight_ = src->maxHeight_;
    minWidth_ = src->minWidth_;
    maxWidth_ = src->maxWidth_;
    Change();
    return;
  }
  TPersistent::Assign(source);
}

// The control's resize handlers may free it, and these constraints with it.
void TSizeConstraints::Change() {
  // While the control is loading, its bounds are not reapplied.
  if (control_ && !control_->ComponentState().Contains(csLoading)) {
    TComponentWatch control(control_);
    // Passing the current bounds back through SetBounds makes ApplyConstraints clamp them to the
    // new limits.
    control_->SetBounds(control_->Left(), control_->Top(), control_->Width(), control_->Height());
    if (!control.Component()) return;
  }
  OnChange(this);
}

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* owner)
    : TComponent(owner),
      constraints_(std::make_unique<TSizeConstraints>(this)),
      color_(clWindow),
      font_(std::make_unique<TFont>()),
      controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks} {
  // By default WindowProc routes to WndProc. Perform goes through WindowProc, so anything that
  // replaces it sees every message sent this way.
  WindowProc = TWndMethod(this, &TControl::WndProc);
  // Any change to the font, made by the program or by code, goes through FontChanged, which stops
  // the control from following its parent's font.
  font_->OnChange = TNotifyEvent(this, &TControl::FontChanged);
}

// Clearing g_captureControl keeps GetCaptureControl from returning a dangling pointer.
TControl::~TControl() {
  if (g_captureControl == this) g_captureControl = nullptr;
  if (parent_) parent_->RemoveControl(this);
}

// Detaches the control, in turn, from the drag loop, the mouse capture, the application, its popup
// menu's free notification and its action, all before the destructors run.
void TControl::BeforeDestruction() {
  TComponent::BeforeDestruction();
  TDragLoop::ControlDestroying(this);
  if (g_captureControl == this) SetCaptureControl(nullptr);
  if (Application) Application->ControlDestroying(this);
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = nullptr;
  SetAction(nullptr);
}

// Leaving the old parent realigns it, which may run handlers that free the
// control.
void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // Only direct self-parenting is refused here.
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  TComponentWatch self(this);
  if (parent_) parent_->RemoveControl(this);
  // The parent realignment triggered by RemoveControl may have freed the control, so the watch is
  // checked before inserting and again before recording anchors.
  if (parent && self.Component()) {
    parent->InsertControl(this);
    if (self.Component()) UpdateAnchorRules();
  }
}

TCustomForm* TControl::GetParentForm() const {
  // Only the topmost ancestor is tested, so a form lower in the chain is never returned.
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// The form's outermost windowed ancestor need not be a form: GetParentForm
// answers nullptr then, as the library does.

void TControl::ApplyConstraints(int& width, int& height) const {
  // A limit of 0 means none. ConstrainedResize may change the four limits before they are used.
  // The maximum is applied before the minimum, so the minimum wins a conflict: width 500 with max
  // 400 and min 450 becomes 400, then 450.
  int minW = constraints_->MinWidth(), minH = constraints_->MinHeight();
  int maxW = constraints_->MaxWidth(), maxH = constraints_->MaxHeight();
  // ConstrainedResize is not const, hence the cast.
  const_cast<TControl*>(this)->ConstrainedResize(minW, minH, maxW, maxH);
  if (maxW > 0 && width > maxW) width = maxW;
  if (minW > 0 && width < minW) width = minW;
  if (maxH > 0 && height > maxH) height = maxH;
  if (minH > 0 && height < minH) height = minH;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Clamping comes first, so the no-change test compares the size that would really be set. Even
  // an unchanged call refreshes the anchor reference.
  ApplyConstraints(width, height);
  if (left == left_ && top == top_ && width == width_ && height == height_) {
    if (!anchorMove_) UpdateAnchorRules();
    return;
  }
  // Must be computed before the fields are overwritten.
  bool resized = width != width_ || height != height_;
  if (parent_ && parent_->HandleAllocated() && Visible()) {
    RECT old = BoundsRect();
    // The old area on the parent is repainted so nothing is left where the control was. The
    // background is erased unless the control is csOpaque.
    InvalidateRect(parent_->Handle(), &old, !controlStyle_.Contains(csOpaque));
  }
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // The old rectangle was invalidated above; this invalidates the new one.
  Invalidate();
  // Unless anchorMove_ is set, the new bounds become the reference that the anchor rules work
  // from.
  if (!anchorMove_) UpdateAnchorRules();
  // Realigning the parent resizes the siblings, whose handlers may free this.
  TComponentWatch self(this);
  RequestAlign();
  // Resize fires only when the size changed, not for a pure move, and not while loading.
  if (self.Component() && resized && !ComponentState().Contains(csLoading)) Resize();
}

// Sets the fields directly: no constraints, invalidation, realignment or Resize. {10, 20, 110, 70}
// gives left 10, top 20, width 100, height 50.
void TControl::UpdateBoundsRect(const RECT& r) {
  left_ = r.left;
  top_ = r.top;
  width_ = r.right - r.left;
  height_ = r.bottom - r.top;
}

// Here the client area is the whole control, so SetClientSize below adds no border.
RECT TControl::ClientRect() const { return RECT{0, 0, width_, height_}; }

void TControl::SetClientSize(int width, int height) {
  RECT r = ClientRect();
  // The frame is the size minus the client size. With width_ 120 and a client width of 100, the
  // frame is 20, and a client width of 200 asks for a width of 220.
  SetBounds(left_, top_, width_ - (r.right - r.left) + width, height_ - (r.bottom - r.top) + height);
}

POINT TControl::ClientOrigin() const {
  // Coordinates are relative to the parent, so a control without one has no origin; ClientToScreen
  // and ScreenToClient throw through here as well.
  if (!parent_) throw EInvalidOperation(Format("Control '%s' has no parent window", {Name()}));
  // Adds this control's offset to the parent's origin: a parent origin of (100, 200) with left_ 10
  // and top_ 5 gives (110, 205).
  POINT p = parent_->ClientOrigin();
  p.x += left_;
  p.y += top_;
  return p;
}

POINT TControl::ClientToScreen(POINT p) const {
  POINT o = ClientOrigin();
  return POINT{p.x + o.x, p.y + o.y};
}

POINT TControl::ScreenToClient(POINT p) const {
  POINT o = ClientOrigin();
  return POINT{p.x - o.x, p.y - o.y};
}

void TControl::SetAlign(TAlign value) {
  if (align_ == value) return;
  TAlign old = align_;
  align_ = value;
  // Each edge alignment anchors to the edge it hugs and to the two sides it stretches between.
  // alTop, for example, gets left, top and right. Any other alignment gets all four anchors,
  // alNone and alCustom only left and top.
  anchors_ = (value == alNone || value == alCustom) ? TAnchors{akLeft, akTop}
           : value == alTop ? TAnchors{akLeft, akTop, akRight}
           : value == alBottom ? TAnchors{akLeft, akRight, akBottom}
           : value == alLeft ? TAnchors{akLeft, akTop, akBottom}
           : value == alRight ? TAnchors{akRight, akTop, akBottom}
           : TAnchors{akLeft, akTop, akRight, akBottom};
  if (old != alNone || value != alNone) RequestAlign();
}

void TControl::SetAnchors(TAnchors value) {
  anchors_ = value;
  UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
  // Records the bounds and the parent's adjusted client size as the reference for anchoring.
  // Without a parent, anchorsValid_ is false and the old parent size stays as it was.
  anchorBounds_ = BoundsRect();
  if (parent_) {
    RECT r = parent_->ClientRect();
    parent_->AdjustClientRect(r);
    anchorParentSize_ = SIZE{r.right - r.left, r.bottom - r.top};
  }
  anchorsValid_ = parent_ != nullptr;
}

void TControl::RequestAlign() {
  // Only aligned controls, or controls whose parent sizes itself to its children, make the parent
  // realign.
  if (parent_ && (align_ != alNone || parent_->AutoSize())) parent_->Realign();
}

void TControl::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  // Turning AutoSize off keeps the current size.
  if (value) AdjustSize();
}

// The base accepts the current size unchanged, so DoAutoSize then just reapplies the constraints.
bool TControl::CanAutoSize(int& /*newWidth*/, int& /*newHeight*/) { return true; }

void TControl::AdjustSize() { DoAutoSize(); }

void TControl::DoAutoSize() {
  // autoSizing_ stops re-entry, since SetBounds can realign the parent, which may size this
  // control again.
  if (!autoSize_ || autoSizing_ || ComponentState().Contains(csLoading)) return;
  int w = width_, h = height_;
  if (!CanAutoSize(w, h)) return;
  autoSizing_ = true;
  TComponentWatch self(this);
  // The flag is reset on both paths, but only if the control still exists.
  try {
    SetBounds(left_, top_, w, h);
  } catch (...) {
    if (self.Component()) autoSizing_ = false;
    throw;
  }
  if (self.Component()) autoSizing_ = false;
}

// Properties read from a stream skipped their parent-following messages (csReading), so the
// parent's values are copied here directly.
void TControl::Loaded() {
  TComponent::Loaded();
  UpdateAnchorRules();
  if (parent_) {
    if (parentColor_) color_ = parent_->Color();
    if (parentFont_) {
      // Detaching OnChange keeps Assign from firing FontChanged, which would clear parentFont_
      // again.
      font_->OnChange = nullptr;
      font_->Assign(parent_->Font());
      font_->OnChange = TNotifyEvent(this, &TControl::FontChanged);
    }
    if (parentShowHint_) showHint_ = parent_->ShowHint();
    if (parentBiDiMode_) biDiMode_ = parent_->BiDiMode();
  }
  // Runs last, so the automatic size sees the inherited font and other properties.
  AdjustSize();
}

void TControl::SetVisible(bool value) {
  if (visible_ == value) return;
  VisibleChanging();
  // Must come before visible_ is cleared: Invalidate does nothing for a hidden control. When
  // showing, CMVisibleChanged invalidates after the flag is set.
  if (!value) Invalidate();
  visible_ = value;
  // Showing or hiding a form fires its events; hiding moves the focus.
  TComponentWatch self(this);
  Perform(CM_VISIBLECHANGED, value ? 1 : 0, 0);
  if (self.Component()) RequestAlign();
}

void TControl::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor value) {
  // Even an unchanged color detaches the control from its parent's color.
  if (color_ == value) {
    parentColor_ = false;
    return;
  }
  color_ = value;
  parentColor_ = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool value) {
  if (parentColor_ == value) return;
  parentColor_ = value;
  // Turning the flag on pulls the parent's color at once, except while reading, when Loaded does
  // it instead.
  if (parent_ && value && !ComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::FontChanged(TObject*) {
  parentFont_ = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value) {
  if (parentFont_ == value) return;
  parentFont_ = value;
  if (parent_ && value && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor value) {
  if (cursor_ == value) return;
  cursor_ = value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool value) {
  // Goes ahead with an unchanged value if the hint setting was inherited, so an explicit set
  // always detaches it from the parent.
  if (showHint_ == value && !parentShowHint_) return;
  showHint_ = value;
  parentShowHint_ = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool value) {
  if (parentShowHint_ == value) return;
  parentShowHint_ = value;
  if (parent_ && value && !ComponentState().Contains(csReading)) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* value) {
  // The menu's free notification tells the control when the menu is destroyed. The old menu's
  // registration is removed first; setting the same menu removes and re-adds it.
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = value;
  if (value) value->FreeNotification(this);
}

std::string TControl::GetText() const { return text_; }

void TControl::SetText(const std::string& value) {
  // Compares through GetText, so unchanged text sends no CM_TEXTCHANGED.
  if (GetText() == value) return;
  text_ = value;
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetName(const std::string& name) {
  // A caption that still equals the old name follows the new one.
  bool follow = controlStyle_.Contains(csSetCaption) && !ComponentState().Contains(csLoading) &&
                Name() == GetText() && (Owner() == nullptr || !Owner()->ComponentState().Contains(csLoading));
  // follow is decided before the rename, and the caption is checked again after it, in case
  // renaming changed it. Name "Button1" with caption "Button1", renamed to "OK", gives caption
  // "OK"; a caption of "Save" is left alone.
  std::string old = Name();
  TComponent::SetName(name);
  if (follow && old == GetText()) SetText(name);
}

// Delivers the message synchronously and returns whatever the handlers left in m.Result.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m;
  m.Msg = msg;
  m.WParam = wParam;
  m.LParam = lParam;
  if (WindowProc)
    WindowProc(m);
  else
    WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& m) {
  // Mouse messages are rewritten and screened here, before Dispatch.
  if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST) {
    // Without csDoubleClicks a quick second press is an ordinary press.
    if (!controlStyle_.Contains(csDoubleClicks)) {
      if (m.Msg == WM_LBUTTONDBLCLK) m.Msg = WM_LBUTTONDOWN;
      else if (m.Msg == WM_RBUTTONDBLCLK) m.Msg = WM_RBUTTONDOWN;
      else if (m.Msg == WM_MBUTTONDBLCLK) m.Msg = WM_MBUTTONDOWN;
    }
    // The application's hint logic sees each move first. It may free the control, and the message
    // then goes no further.
    if (m.Msg == WM_MOUSEMOVE && Application) {
      TComponentWatch self(this);
      Application->HintMouseMessage(this, m);
      if (!self.Component()) return;
    }
    // A drag waiting for its threshold takes the move that passes it.
    if (TDragLoop::PendingMouse(this, m)) return;
    // In automatic drag mode a left press starts a drag instead of being dispatched: no capture
    // and no OnMouseDown follow.
    if ((m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) && dragMode_ == dmAutomatic) {
      controlState_.Include(csLButtonDown);
      TDragLoop::NotePress(this, ClientToScreen(MessageAs<TWMMouse>(m).Pos()));
      BeginDrag(!Mouse || Mouse->DragImmediate(), Mouse ? Mouse->DragThreshold() : -1);
      return;
    }
    // csLButtonDown lets WMCancelMode send a matching button-up when the capture ends early.
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) controlState_.Include(csLButtonDown);
    if (m.Msg == WM_LBUTTONUP) controlState_.Exclude(csLButtonDown);
  }
  Dispatch(m);
}

void TControl::Dispatch(TMessage& m) {
  // Each known message goes to its handler. Any other message ends in DefaultHandler.
  switch (m.Msg) {
    case WM_MOUSEMOVE: WMMouseMove(MessageAs<TWMMouse>(m)); return;
    case WM_LBUTTONDOWN: WMButtonDown(MessageAs<TWMMouse>(m), mbLeft, false); return;
    case WM_LBUTTONDBLCLK: WMButtonDown(MessageAs<TWMMouse>(m), mbLeft, true); return;
    case WM_RBUTTONDOWN: WMButtonDown(MessageAs<TWMMouse>(m), mbRight, false); return;
    case WM_RBUTTONDBLCLK: WMButtonDown(MessageAs<TWMMouse>(m), mbRight, true); return;
    case WM_MBUTTONDOWN: WMButtonDown(MessageAs<TWMMouse>(m), mbMiddle, false); return;
    case WM_MBUTTONDBLCLK: WMButtonDown(MessageAs<TWMMouse>(m), mbMiddle, true); return;
    case WM_LBUTTONUP: WMButtonUp(MessageAs<TWMMouse>(m), mbLeft); return;
    case WM_RBUTTONUP: WMButtonUp(MessageAs<TWMMouse>(m), mbRight); return;
    case WM_MBUTTONUP: WMButtonUp(MessageAs<TWMMouse>(m), mbMiddle); return;
    case WM_CANCELMODE:
    case CM_CANCELMODE: WMCancelMode(m); return;
    case WM_CONTEXTMENU: WMContextMenu(MessageAs<TWMContextMenu>(m)); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(m); return;
    case CM_FONTCHANGED: CMFontChanged(m); return;
    case CM_COLORCHANGED: CMColorChanged(m); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(m); return;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(m); return;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(m); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(m); return;
    case CM_HITTEST: CMHitTest(m); return;
    case CM_CURSORCHANGED: CMCursorChanged(m); return;
    case CM_DRAG: CMDrag(m); return;
    // Only a repaint is needed when the control's own text direction changes.
    case CM_BIDIMODECHANGED: Invalidate(); return;
    case CM_PARENTBIDIMODECHANGED: CMParentBiDiModeChanged(m); return;
    case CM_MOUSEWHEEL:
      // The wheel is passed up to the parent. Without one, m.Result is left as it was.
      if (parent_) m.Result = parent_->Perform(CM_MOUSEWHEEL, m.WParam, m.LParam);
      return;
    default: DefaultHandler(m);
  }
}

// Answers the standard text messages from text_, for a control with no window of its own.
void TControl::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    case WM_GETTEXTLENGTH: m.Result = static_cast<LRESULT>(GetText().size()); break;
    case WM_GETTEXT: {
      std::string t = GetText();
      // WParam is the buffer size including the terminator, so at most n-1 characters are copied.
      // Text "Hello" with n = 4 writes "Hel" and returns 3; n = 0 writes nothing.
      auto n = static_cast<size_t>(m.WParam);
      if (n == 0) { m.Result = 0; break; }
      size_t c = std::min(n - 1, t.size());
      std::memcpy(reinterpret_cast<char*>(m.LParam), t.data(), c);
      reinterpret_cast<char*>(m.LParam)[c] = 0;
      m.Result = static_cast<LRESULT>(c);
      break;
    }
    case WM_SETTEXT:
      // Sets text_ directly, so no CM_TEXTCHANGED is sent. A null pointer gives empty text.
      text_ = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
      m.Result = 1;
      break;
    default: break;
  }
}

void TControl::WMMouseMove(TWMMouse& m) {
  MouseMove(KeysToShiftState(static_cast<Word>(m.Keys())), m.XPos(), m.YPos());
}

// Ending another control's mouse mode, the window's default handling (a
// system control's notifications), taking the capture and the double click
// may all run handlers that free the control.
void TControl::WMButtonDown(TWMMouse& m, TMouseButton button, bool dbl) {
  TComponentWatch self(this);
  SendCancelMode(this);
  if (!self.Component()) return;
  DefaultHandler(m);
  if (!self.Component()) return;
  // Left presses are recorded for the drag loop in screen coordinates.
  if (button == mbLeft) TDragLoop::NotePress(this, ClientToScreen(m.Pos()));
  // With the capture, the release reaches this control even if the mouse has left it.
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (!self.Component()) return;
  if (button == mbLeft && controlStyle_.Contains(csClickEvents)) {
    // A double click fires DblClick without setting csClicked, so its button-up fires no Click.
    if (dbl) DblClick();
    else controlState_.Include(csClicked);
  }
  if (!self.Component()) return;
  TShiftState shift = KeysToShiftState(static_cast<Word>(m.Keys()));
  if (dbl) shift.Include(ssDouble);
  MouseDown(button, shift, m.XPos(), m.YPos());
}

// A click (OnClick, or the action it runs) may free the control: no
// OnMouseUp follows then.
void TControl::WMButtonUp(TWMMouse& m, TMouseButton button) {
  TComponentWatch self(this);
  DefaultHandler(m);
  if (!self.Component()) return;
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (!self.Component()) return;
  // csClicked is cleared whether or not the release lands inside the client rectangle, so
  // releasing outside the control cancels the click.
  if (button == mbLeft && controlState_.Contains(csClicked)) {
    controlState_.Exclude(csClicked);
    RECT r = ClientRect();
    POINT p = m.Pos();
    if (PtInRect(&r, p)) Click();
    if (!self.Component()) return;
  }
  MouseUp(button, KeysToShiftState(static_cast<Word>(m.Keys())), m.XPos(), m.YPos());
}

// The system's cancel mode (a message box coming up, say) also ends a drag.
void TControl::WMCancelMode(TMessage& m) {
  TComponentWatch self(this);
  // Only the system's WM_CANCELMODE cancels a drag and reaches DefaultHandler; the library's
  // CM_CANCELMODE only ends the capture.
  if (m.Msg == WM_CANCELMODE) CancelDrag();
  if (!self.Component()) return;
  if (MouseCapture()) {
    SetMouseCapture(false);
    // The synthetic button-up runs WMButtonUp, which clears csClicked. Its packed 0xFFFF point is
    // not inside a client rect of ordinary size, so no Click fires.
    if (controlState_.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, MAKELPARAM(0xFFFF, 0xFFFF));
    if (!self.Component()) return;
  } else {
    controlState_.Exclude(csLButtonDown);
  }
  if (m.Msg == WM_CANCELMODE) DefaultHandler(m);
}

void TControl::WMContextMenu(TWMContextMenu& m) {
  // A nonzero Result means the menu request was already handled.
  if (m.Result != 0) return;
  POINT pt{m.XPos(), m.YPos()};
  POINT local = pt;
  // (-1, -1) means the menu was asked for from the keyboard, not at a mouse point. DoContextPopup
  // then gets (-1, -1) unchanged, and the menu opens at the control's client origin.
  if (pt.x != -1 || pt.y != -1) local = ScreenToClient(pt);
  bool handled = false;
  TComponentWatch self(this);
  DoContextPopup(local, handled);
  m.Result = handled ? 1 : 0;
  if (handled || !self.Component()) return;
  TPopupMenu* menu = popupMenu_;
  if (menu && menu->AutoPopup()) {
    menu->SetPopupComponent(this);
    if (pt.x == -1 && pt.y == -1) pt = ClientToScreen(POINT{0, 0});
    menu->Popup(pt.x, pt.y);
    m.Result = 1;
    return;
  }
  DefaultHandler(m);
}

void TControl::DoContextPopup(POINT pos, bool& handled) { OnContextPopup(this, pos, handled); }

// The base handles no wheel movement, leaving it to the wheel-down and wheel-up events.
bool TControl::DoMouseWheel(TShiftState, int, POINT) { return false; }

bool TControl::DoMouseWheelDown(TShiftState shift, POINT mousePos) {
  bool handled = false;
  OnMouseWheelDown(this, shift, mousePos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, POINT mousePos) {
  bool handled = false;
  OnMouseWheelUp(this, shift, mousePos, handled);
  return handled;
}

void TControl::BeginDrag(bool immediate, int threshold) { TDragLoop::Begin(this, immediate, threshold); }

void TControl::EndDrag(bool drop) {
  if (Dragging()) TDragLoop::End(drop);
}

bool TControl::Dragging() const { return TDragLoop::IsDragging(this); }

void TControl::DoStartDrag(TDragObject*& dragObject) { OnStartDrag(this, dragObject); }

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  // Without an OnDragOver handler every drop is refused. With one, acceptance starts as true and
  // the handler may withdraw it.
  accept = false;
  if (!OnDragOver) return;
  accept = true;
  OnDragOver(this, source, x, y, state, accept);
}

void TControl::DragDrop(TObject* source, int x, int y) { OnDragDrop(this, source, x, y); }

void TControl::DoEndDrag(TObject* target, int x, int y) { OnEndDrag(this, target, x, y); }

// OnStartDock may supply a dock drag object; without one the drag loop
// makes its own.
void TControl::DoStartDock(TDragObject*& dragObject) {
  TDragDockObject* dock = nullptr;
  OnStartDock(this, dock);
  dragObject = dock;
}

void TControl::DoEndDock(TObject* target, int x, int y) { OnEndDock(this, target, x, y); }

// Enter, leave and move ask DragOver, whose answer is the message's; a drop
// goes to DragDrop. The handlers see the dragged control for a control's
// drag object, else the object, and the point in this control's client
// coordinates.
void TControl::CMDrag(TMessage& m) {
  auto& drag = MessageAs<TCMDrag>(m);
  TDragRec* rec = drag.DragRec();
  // A drag message without a record is ignored.
  if (!rec) return;
  TObject* source = rec->Source;
  if (auto* own = dynamic_cast<TDragControlObject*>(rec->Source); own && own->Control()) source = own->Control();
  // ScreenToClient throws for a control without a parent.
  POINT p = ScreenToClient(rec->Pos);
  switch (drag.DragMessage()) {
    case dmDragEnter: case dmDragLeave: case dmDragMove: {
      bool accept = false;
      DragOver(source, p.x, p.y, static_cast<TDragState>(drag.DragMessage()), accept);
      m.Result = accept ? 1 : 0;
      break;
    }
    case dmDragDrop: DragDrop(source, p.x, p.y); break;
    default: break;
  }
}

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }

// The setters fire handlers that may free the control.
void TControl::CMParentFontChanged(TMessage&) {
  // Does nothing unless the control is following its parent's font.
  if (!parentFont_ || !parent_) return;
  TComponentWatch self(this);
  font_->Assign(parent_->Font());
  if (self.Component()) parentFont_ = true;  // Assign fired FontChanged, which cleared it
}

void TControl::CMParentColorChanged(TMessage&) {
  if (!parentColor_ || !parent_) return;
  TComponentWatch self(this);
  SetColor(parent_->Color());
  // SetColor cleared parentColor_, so it is restored, as for the font.
  if (self.Component()) parentColor_ = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (!parentShowHint_ || !parent_) return;
  TComponentWatch self(this);
  SetShowHint(parent_->ShowHint());
  // SetShowHint cleared the flag, so it is restored here.
  if (self.Component()) parentShowHint_ = true;
}

void TControl::CMVisibleChanged(TMessage&) { Invalidate(); }

void TControl::CMHitTest(TMessage& m) { m.Result = HTCLIENT; }

// A new cursor shows at once when the mouse is over the control: the window
// under the mouse is asked to choose its cursor again.
void TControl::CMCursorChanged(TMessage&) {
  // While the screen shows a cursor other than crDefault, that cursor is shown in place of the
  // control's, so nothing is refreshed.
  if (!Screen || Screen->Cursor() != crDefault) return;
  POINT p;
  // Disabled controls are not found here (allowDisabled is false), so their cursor change waits
  // for the next mouse move.
  if (!GetCursorPos(&p) || FindDragTarget(p, false) != this) return;
  auto* win = dynamic_cast<TWinControl*>(this);
  // A graphic control has no window, so its parent's window is asked instead.
  TWinControl* owner = win ? win : parent_;
  if (!owner || !owner->HandleAllocated()) return;
  HWND wnd = owner->Handle();
  SendMessageA(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

bool TControl::HitTest(int x, int y) const {
  // Goes through Perform, so a handler of CM_HITTEST can rule points out. The base answers
  // HTCLIENT, which is nonzero, so every point hits.
  return const_cast<TControl*>(this)->Perform(CM_HITTEST, 0, MAKELPARAM(x, y)) != 0;
}

bool TControl::IsControlAt(POINT p) const {
  // p is in client coordinates. Points outside the size are rejected before the hit test is asked.
  return p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_ && HitTest(p.x, p.y);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  OnMouseUp(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) { OnMouseMove(this, shift, x, y); }
// A linked action runs, unless the control has an OnClick of its own (not
// the action's).
void TControl::Click() {
  TBasicAction* action = Action();
  // The action runs when OnClick is empty or is the action's own OnExecute. Otherwise OnClick runs
  // in place of the action.
  if (action && (!OnClick || OnClick == action->OnExecute)) {
    actionLink_->Execute();
    return;
  }
  OnClick(this);
}
void TControl::DblClick() { OnDblClick(this); }
void TControl::Resize() { OnResize(this); }

void TControl::Invalidate() {
  // The control paints on its parent's window, so the area is invalidated there. Nothing happens
  // without a parent window or while hidden.
  if (!parent_ || !parent_->HandleAllocated() || !visible_) return;
  RECT r = BoundsRect();
  InvalidateRect(parent_->Handle(), &r, !controlStyle_.Contains(csOpaque));
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  // Invalidates, then makes the parent paint at once instead of waiting for the next paint
  // message.
  if (!parent_ || !parent_->HandleAllocated() || !visible_) return;
  Invalidate();
  parent_->Update();
}

// Visible only if every ancestor is showing too.
bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetZOrder(bool topMost) {
  if (!parent_) return;
  // topMost moves the control to the end of the parent's controls_, otherwise to the front. A
  // control missing from the list is left alone.
  auto& list = parent_->controls_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  if (topMost) list.push_back(this);
  else list.insert(list.begin(), this);
  Invalidate();
  RequestAlign();
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool value) {
  if (MouseCapture() == value) return;
  SetCaptureControl(value ? this : nullptr);
}

void TControl::SendCancelMode(TControl* sender) {
  TCustomForm* form = GetParentForm();
  if (form) form->SendCancelMode(sender);
}

// ---------------------------------------------------------------------------
// Capture and hit testing

TControl* GetCaptureControl() {
  // The window holding the capture is mapped to its control. A window this program's controls do
  // not own gives nullptr.
  HWND wnd = GetCapture();
  TWinControl* win = TWinControl::FindControl(wnd);
  if (!win) return nullptr;
  // The recorded graphic control is answered only while its parent's window holds the capture;
  // otherwise the capture belongs to the windowed control itself.
  if (g_captureControl && g_captureControl->Parent() == win) return g_captureControl;
  return win;
}

void SetCaptureControl(TControl* control) {
  // Any existing capture is released first, so a null control just ends the capture.
  ReleaseCapture();
  g_captureControl = nullptr;
  if (!control) return;
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    // A windowed control without a handle gets no capture.
    if (win->HandleAllocated()) SetCapture(win->Handle());
    return;
  }
  TWinControl* parent = control->Parent();
  if (!parent || !parent->HandleAllocated()) return;
  // A graphic control captures through its parent's window, and g_captureControl records which
  // child holds it.
  g_captureControl = control;
  SetCapture(parent->Handle());
}

TControl* FindControl(HWND wnd) { return TWinControl::FindControl(wnd); }

TControl* FindVCLWindow(POINT pos) {
  // Walks up from the window under the point to the first window that belongs to a library
  // control.
  HWND wnd = WindowFromPoint(pos);
  while (wnd) {
    if (TWinControl* c = TWinControl::FindControl(wnd)) return c;
    wnd = GetParent(wnd);
  }
  return nullptr;
}

TControl* FindDragTarget(POINT pos, bool allowDisabled) {
  TWinControl* win = dynamic_cast<TWinControl*>(FindVCLWindow(pos));
  if (!win) return nullptr;
  TControl* result = win;
  POINT local = win->ScreenToClient(pos);
  // Then goes into that window's child controls; allowDisabled decides whether disabled ones may
  // be found.
  if (TControl* child = win->ControlAtPos(local, allowDisabled)) result = child;
  return result;
}

// ---------------------------------------------------------------------------
// Mouse

void TMouse::SetCapture(HWND wnd) {
  // A null window releases the capture.
  if (wnd) ::SetCapture(wnd);
  else ReleaseCapture();
}

POINT TMouse::CursorPos() const {
  // Stays (0, 0) if GetCursorPos fails.
  POINT p{0, 0};
  GetCursorPos(&p);
  return p;
}

void TMouse::SetCursorPos(POINT p) { ::SetCursorPos(p.x, p.y); }

int TMouse::WheelScrollLines() const {
  UINT lines = 3;
  // Falls back to 3 lines if the system setting cannot be read.
  if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
  return static_cast<int>(lines);
}
