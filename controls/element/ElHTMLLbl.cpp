/*
 * A label that shows its UTF-16 caption either as plain text, drawn by the base label with
 * wide-character calls, or, when IsHTML is set, as markup laid out and drawn by a renderer it
 * owns. Changes to the caption, font, link colour and style, word wrap and size all end in
 * Refresh. Refresh copies the font defaults and link look into the renderer, lays the caption out
 * at the current width and repaints. With auto-size on and no wrap, the bounds then follow the
 * rendered size. The base label's 8-bit text and the wide caption are kept in step in both
 * directions. Mouse moves, clicks and context-menu messages ask the renderer for a link under the
 * pointer, then switch the cursor, raise OnLinkClick or show the link menu.
 */
#include "ElHTMLLbl.hpp"

#include "ElTools.hpp"
#include "ElVCLUtils.hpp"
#include "Forms.hpp"
#include "Streaming.hpp"

// Places a text block of textWidth by textHeight inside the client area: vertically by layout,
// horizontally by alignment. Left alignment keeps the full client width from 0 to clientWidth.
// Example: client 100 wide and text 40 wide, centred, give left (100-40)/2 = 30 and right 70;
// right-justified gives 60 to 100.
TRect HTMLLabelTextRect(int clientWidth, int clientHeight, int textWidth, int textHeight, TTextLayout layout,
                        TAlignment alignment) {
  TRect r{0, 0, clientWidth, clientHeight};
  // Centred layout leaves the vertical placement to CenterRects. Bottom layout keeps one spare
  // pixel: a client 30 high and text 20 high give top 30-20-1 = 9.
  if (layout == tlCenter)
    CenterRects(clientWidth, clientWidth, textHeight, clientHeight, r);
  else if (layout == tlBottom)
    r.top = r.bottom - textHeight - 1;
  if (alignment == taRightJustify) {
    r.right = clientWidth;
    r.left = clientWidth - textWidth;
  } else if (alignment == taCenter) {
    r.left = (clientWidth - textWidth) / 2;
    r.right = r.left + textWidth;
  }
  return r;
}

// The renderer lives as long as the label. Its image requests go through RenderImageNeeded, so
// handlers get the label as sender.
TElHTMLLabel::TElHTMLLabel(TComponent* owner)
    : TCustomLabel(owner), render_(std::make_unique<TElHTMLRender>()) {
  render_->OnImageNeeded = TElHTMLImageNeededEvent(this, &TElHTMLLabel::RenderImageNeeded);
}

// The renderer's handler is cleared before the renderer is destroyed with the label.
TElHTMLLabel::~TElHTMLLabel() { render_->OnImageNeeded = nullptr; }

// True while this label or its owner is loading or reading from a stream; a null owner counts as
// not loading.
bool TElHTMLLabel::Loading() const {
  auto loading = [](const TComponent* c) {
    return c && (c->ComponentState().Contains(csLoading) || c->ComponentState().Contains(csReading));
  };
  return loading(this) || loading(Owner());
}

// ---- properties

void TElHTMLLabel::SetCaption(const TElFString& value) {
  // An unchanged caption does nothing. Otherwise the base label's 8-bit text is kept in step; when
  // that form is already equal, SetText would announce nothing, so CM_TEXTCHANGED is sent here so
  // that Dispatch still lays the text out again.
  if (caption_ == value) return;
  caption_ = value;
  std::string ansi = WideToAnsi(value);
  // Two UTF-16 captions may share their 8-bit form.
  if (GetText() == ansi)
    Perform(CM_TEXTCHANGED, 0, 0);
  else
    SetText(ansi);
}

// The wide hint is kept as given; the base control gets a packed form, which HintShow later
// answers through AnswerPackedHint.
void TElHTMLLabel::SetHint(const TElFString& value) {
  hint_ = value;
  TControl::SetHint(PackWideHint(value));
}

// labelCursor_ is the cursor used away from links. If the pointer is over a link right now, the
// control keeps the URL cursor, and the new value applies once the pointer leaves the link.
void TElHTMLLabel::SetCursor(TCursor value) {
  if (labelCursor_ == value) return;
  labelCursor_ = value;
  TElFString href;
  POINT p;
  GetCursorPos(&p);
  TControl::SetCursor(LinkAt(ScreenToClient(p), href) ? crURLCursor : value);
}

// Turning HTML on lays the caption out before the repaint. Turning it off only repaints; the
// plain-text paint then runs.
void TElHTMLLabel::SetIsHTML(bool value) {
  if (isHTML_ == value) return;
  isHTML_ = value;
  if (value) Prepare();
  Invalidate();
}

void TElHTMLLabel::SetWordWrap(bool value) {
  if (GetWordWrap() == value) return;
  TCustomLabel::SetWordWrap(value);
  Refresh();
}

// Unlike the other setters, every assignment refreshes, even with an equal colour; Refresh does
// nothing for a plain-text label.
void TElHTMLLabel::SetLinkColor(TColor value) {
  linkColor_ = value;
  Refresh();
}

void TElHTMLLabel::SetLinkStyle(TFontStyles value) {
  if (linkStyle_ == value) return;
  linkStyle_ = value;
  Refresh();
}

// The free notification makes Notification clear the pointer when the menu is destroyed; the old
// menu's request is withdrawn first.
void TElHTMLLabel::SetLinkPopupMenu(TPopupMenu* value) {
  if (linkPopupMenu_ == value) return;
  if (linkPopupMenu_) linkPopupMenu_->RemoveFreeNotification(this);
  linkPopupMenu_ = value;
  if (value) value->FreeNotification(this);
}

void TElHTMLLabel::SetAutoSize(bool value) {
  if (AutoSize() == value) return;
  // The base setter stores the flag first, so the AdjustBounds reached through Refresh and Prepare
  // already sees AutoSize on.
  TCustomLabel::SetAutoSize(value);
  Refresh();
  if (value && isHTML_) {
    // Off and on again, so that the bounds follow the rendered size.
    TCustomLabel::SetAutoSize(false);
    TCustomLabel::SetAutoSize(true);
  }
}

// This does not loop: with word wrap on, the Prepare run by Refresh skips AdjustBounds, and with
// it off this Refresh does not run.
void TElHTMLLabel::SetBounds(int left, int top, int width, int height) {
  TCustomLabel::SetBounds(left, top, width, height);
  // A wrapped text wraps again at the new width.
  if (GetWordWrap()) Refresh();
}

void TElHTMLLabel::SetName(const std::string& name) {
  // The caption follows a rename only when the style asks for it, nothing is loading, and the
  // caption still equals the old name. A caption that was edited stays. The test must run before
  // the base call changes Name().
  bool follow = ControlStyle().Contains(csSetCaption) && !Loading() && caption_ == AnsiToWide(Name());
  TCustomLabel::SetName(name);
  if (follow) SetCaption(AnsiToWide(name));
}

void TElHTMLLabel::Notification(TComponent* component, TOperation operation) {
  TCustomLabel::Notification(component, operation);
  if (operation == opRemove && component && component == linkPopupMenu_) linkPopupMenu_ = nullptr;
}

// ---- rendering

void TElHTMLLabel::Prepare() {
  // The font defaults and link look are copied before every layout, so markup without its own font
  // settings is drawn in the label's current font.
  TElHTMLData* data = render_->Data();
  data->DefaultFont = Font()->Name();
  data->Charset = Font()->Charset();
  data->DefaultColor = Font()->Color();
  data->DefaultStyle = Font()->Style();
  data->DefaultHeight = Font()->Height();
  data->LinkColor = linkColor_;
  data->LinkStyle = linkStyle_;
  render_->PrepareText(caption_, Width(), GetWordWrap());
  // Only unwrapped text resizes the label; wrapped text is laid out to the label's current width
  // and leaves the bounds alone.
  if (!GetWordWrap() && AutoSize()) AdjustBounds();
}

void TElHTMLLabel::Refresh() {
  if (!isHTML_) return;
  Prepare();
  Invalidate();
}

void TElHTMLLabel::Loaded() {
  TCustomLabel::Loaded();
  // AdjustBounds does nothing while loading, so this is the first layout in which the bounds can
  // follow the rendered text.
  Refresh();
}

void TElHTMLLabel::AdjustBounds() {
  if (!isHTML_) {
    TCustomLabel::AdjustBounds();
    return;
  }
  if (Loading() || !AutoSize()) return;
  // Keeps the position and takes the renderer's measured text width and height as the new size.
  SetBounds(Left(), Top(), render_->Data()->TextWidth, render_->Data()->TextHeight);
}

TRect TElHTMLLabel::TextRect() const {
  return HTMLLabelTextRect(ClientWidth(), ClientHeight(), render_->Data()->TextWidth, render_->Data()->TextHeight,
                           Layout(), Alignment());
}

// The point is moved into the text block's coordinates first: a point at client (50, 10), with the
// text placed at left 30 and top 0, is tested at (20, 10).
bool TElHTMLLabel::LinkAt(POINT clientPoint, TElFString& href) const {
  if (!isHTML_) return false;
  TRect r = TextRect();
  return render_->IsCursorOverLink(TPoint{0, 0}, TPoint{clientPoint.x - r.left, clientPoint.y - r.top}, href, r);
}

void TElHTMLLabel::Paint() {
  if (!isHTML_) {
    TCustomLabel::Paint();
    return;
  }
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  // A transparent label leaves the parent's pixels. Otherwise the client area is filled with the
  // label's colour, and the brush is then cleared so the renderer's text gets no background boxes.
  if (!Transparent()) {
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(ClientRect());
  }
  canvas->Brush()->SetStyle(bsClear);
  render_->DrawText(canvas, TPoint{0, 0}, clNone, TextRect());
}

// The caption as UTF-16; a disabled label is embossed.
void TElHTMLLabel::DoDrawText(RECT& rect, UINT flags) {
  TElFString text = caption_;
  // When only measuring (DT_CALCRECT), an empty caption, or a lone '&' that would vanish as an
  // accelerator prefix, is measured as one space, so an auto-sized label keeps one line's height.
  if ((flags & DT_CALCRECT) && (text.empty() || (ShowAccelChar() && text == L"&"))) text = L" ";
  if (!ShowAccelChar()) flags |= DT_NOPREFIX;
  flags = DrawTextBiDiModeFlags(flags);
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  canvas->RequiredState({csHandleValid, csFontValid});
  HDC dc = canvas->Handle();
  // The old background mode is put back after drawing.
  int oldMode = SetBkMode(dc, TRANSPARENT);
  const int length = static_cast<int>(text.size());
  // A disabled label draws once in the highlight colour one pixel down and right, then moves the
  // rectangle back; the shared draw below then uses the shadow colour.
  if (!Enabled()) {
    OffsetRect(&rect, 1, 1);
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(clBtnHighlight)));
    DrawWideText(dc, text.c_str(), length, flags, rect);
    OffsetRect(&rect, -1, -1);
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(clBtnShadow)));
  } else {
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(Font()->Color())));
  }
  DrawWideText(dc, text.c_str(), length, flags, rect);
  SetBkMode(dc, oldMode);
}

// ---- input

void TElHTMLLabel::TriggerLinkClickEvent(const TElFString& href) { OnLinkClick(this, href); }

// The pointer is read from the screen because Click carries no coordinates. A click on a link
// raises only OnLinkClick; the base click and OnClick run only away from links.
void TElHTMLLabel::Click() {
  TElFString href;
  POINT p;
  GetCursorPos(&p);
  if (LinkAt(ScreenToClient(p), href)) {
    TriggerLinkClickEvent(href);
    return;
  }
  TCustomLabel::Click();
}

void TElHTMLLabel::MouseMove(TShiftState shift, int x, int y) {
  // Plain-text labels leave the cursor as set.
  if (isHTML_) {
    TElFString href;
    TControl::SetCursor(LinkAt(POINT{x, y}, href) ? crURLCursor : labelCursor_);
  }
  TCustomLabel::MouseMove(shift, x, y);
}

// Over a link with a link menu: the context-popup event first, then the
// link menu instead of the label's own.
bool TElHTMLLabel::LinkContextMenu(TWMContextMenu& m) {
  // A message already answered, a plain-text label or a label without a link menu gets false, and
  // Dispatch then passes the message to the base label's ordinary popup handling.
  if (m.Result != 0 || !isHTML_ || !linkPopupMenu_) return false;
  POINT screen{m.XPos(), m.YPos()};
  POINT p = ScreenToClient(screen);
  TElFString href;
  TRect client = ClientRect();
  if (!render_->IsCursorOverLink(TPoint{0, 0}, TPoint{p.x, p.y}, href, client)) return false;
  bool handled = false;
  DoContextPopup(p, handled);
  if (!handled && linkPopupMenu_->AutoPopup()) {
    SendCancelMode(nullptr);
    linkPopupMenu_->SetPopupComponent(this);
    // A context menu opened from the keyboard arrives with -1 coordinates, so the menu is placed
    // at the label's top-left corner instead.
    if (screen.x < 0) screen = ClientToScreen(POINT{0, 0});
    linkPopupMenu_->Popup(screen.x, screen.y);
  }
  // Result 1 marks the message as handled even when the handler or AutoPopup kept the menu from
  // showing.
  m.Result = 1;
  return true;
}

// The application's hint string becomes the packed UTF-16 hint: the short
// part when the string is still the class library's short hint, the whole
// hint when a handler changed it.
void TElHTMLLabel::HintShow(THintInfo& info) { AnswerPackedHint(info, hint_, TControl::Hint()); }

// The 8-bit text changed: a caption set through the class library's own
// text follows into the UTF-16 one.
void TElHTMLLabel::TextChanged() {
  // Compared in 8-bit form: after SetCaption the two already match, so a wide caption holding
  // characters the 8-bit text cannot hold survives. Only text changed directly through the base
  // label replaces it.
  if (WideToAnsi(caption_) != GetText()) caption_ = AnsiToWide(GetText());
}

void TElHTMLLabel::Dispatch(TMessage& m) {
  switch (m.Msg) {
    // HTML labels skip the base handler and lay the text out again; plain-text labels let the base
    // label react.
    case CM_TEXTCHANGED:
      TextChanged();
      if (isHTML_)
        Refresh();
      else
        TCustomLabel::Dispatch(m);
      return;
    // The base handler runs first, so the new font is in place before Refresh copies it into the
    // renderer.
    case CM_FONTCHANGED:
      TCustomLabel::Dispatch(m);
      Refresh();
      return;
    // Leaving the label drops any URL cursor shown over a link.
    case CM_MOUSELEAVE:
      TControl::SetCursor(labelCursor_);
      TCustomLabel::Dispatch(m);
      return;
    // The base handler fills in the hint info first, then HintShow replaces the text with the wide
    // hint.
    case CM_HINTSHOW:
      TCustomLabel::Dispatch(m);
      HintShow(*reinterpret_cast<THintInfo*>(m.LParam));
      return;
    case WM_CONTEXTMENU:
      if (!LinkContextMenu(MessageAs<TWMContextMenu>(m))) TCustomLabel::Dispatch(m);
      return;
    default: TCustomLabel::Dispatch(m);
  }
}

// Passes the renderer's request on with the label as sender; a handler may fill image.
void TElHTMLLabel::RenderImageNeeded(TObject*, const TElFString& src, TBitmap*& image) {
  OnImageNeeded(this, src, image);
}

// ---- unit

namespace {
// Registers the label's published properties on top of the base label's. Cursor reuses the
// identifier table of TControl's Cursor property, so cursor values stream by name. Defaults such
// as WordWrap's false are not stored.
void InitElHTMLLbl() {
  using L = TElHTMLLabel;
  // Cursor names as the class library's controls read them.
  const TIdentMapper* cursorNames = ClassInfoOfClass(ClassOf<TControl>())->FindProperty("Cursor")->Idents;
  Publish<L, TCustomLabel>()
      .Add(ControlProperties({"BiDiMode", "DragKind", "ParentBiDiMode", "OnEndDock", "OnStartDock"}))
      .Property("Caption", &L::Caption, &L::SetCaption)
      .Property("Hint", &L::Hint, &L::SetHint)
      .Property("Cursor", &L::Cursor, &L::SetCursor).Idents(cursorNames)
      .Property("IsHTML", &L::IsHTML, &L::SetIsHTML)
      .Property("WordWrap", &L::GetWordWrap, &L::SetWordWrap, false)
      .Property("LinkColor", &L::LinkColor, &L::SetLinkColor, TColor(0xFF0000)).Idents(&ColorIdents)
      .Property("LinkPopupMenu", &L::LinkPopupMenu, &L::SetLinkPopupMenu)
      .Property("LinkStyle", &L::LinkStyle, &L::SetLinkStyle)
      .Property("OnLinkClick", [](L* l) { return l->OnLinkClick; },
                [](L* l, const TElHTMLLinkClickEvent& e) { l->OnLinkClick = e; })
      .Property("OnImageNeeded", [](L* l) { return l->OnImageNeeded; },
                [](L* l, const TElHTMLImageNeededEvent& e) { l->OnImageNeeded = e; });
}
}  // namespace

// Unit record with an init function and no finalization.
const TUnitInfo ElHTMLLblUnit = {"ElHTMLLbl", &InitElHTMLLbl, nullptr};
