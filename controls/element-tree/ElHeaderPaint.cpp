// Painting of the header: every section through a memory bitmap, the strip
// right of the sections, and the image of a dragged section.
#include <algorithm>

#include "ElHeader.hpp"
#include "ElTmSchema.hpp"
#include "ElTools.hpp"
#include "ElVCLUtils.hpp"
#include "GraphicsScoped.hpp"

// Holds what one section's painting needs, filled once by PaintSection and read by the frame,
// button, sort-mark and content steps. For a drag image Pressed is forced on and Hot off.
struct TCustomElHeader::TSectionPaint {
  TElHeaderSection* Section = nullptr;
  bool Pressed = false;
  bool Hot = false;
  bool Themed = false;
  bool DragImage = false;
  TColor Color = clBtnFace;
};

namespace {

// The colour of a dragged section's image: its own at three quarters of the
// lightness. The image's pixels of this colour are what shows through.
TColor DragImageColor(TColor color) {
  // The lightness sits in bits 8 to 15 of the HLS value. For example, lightness 200 becomes 150,
  // while the hue and saturation bits are kept by masking out only 0xFF00.
  const TColor hls = RGBtoHLS(ColorToRGB(color));
  const int lightness = std::min(((hls >> 8) & 0xFF) * 3 / 4, 252);
  return HLStoRGB((hls & ~0xFF00) | (lightness << 8));
}

// Takes the rectangle by value so that a temporary can be passed and the caller's rectangle is
// left as it was.
void Edge(HDC dc, TRect r, UINT edge, UINT flags) { DrawEdge(dc, &r, edge, flags); }

// A glyph bitmap drawn without its background: the colour of its
// bottom-left pixel.
void DrawGlyph(HDC dc, TBitmap* glyph, int x, int y, int height) {
  // Only the top `height` rows of the glyph are drawn. For example, height 6 on an 8-row glyph
  // draws rows 0 to 5.
  if (!glyph || height <= 0) return;
  const TColor transparent = glyph->Canvas()->Pixels(0, glyph->Height() - 1);
  DrawTransparentBitmapEx(dc, glyph, x, y, TRect{0, 0, glyph->Width(), std::min(height, glyph->Height())},
                          transparent);
}

}  // namespace

// A section looks pressed while the button holds it with clicks allowed (pressedSection_ is set
// only then), or while it is being dragged.
bool TCustomElHeader::SectionPressed(const TElHeaderSection* section) const {
  return (pressing_ && pressedSection_ == section) || dragSection_ == section;
}

// painting_ makes a nested call return at once. If the clip rectangle misses the client area,
// nothing is drawn.
void TCustomElHeader::Paint() {
  if (painting_ || ComponentState().Contains(csDestroying)) return;
  painting_ = true;
  try {
    const TRect client = ClientRect();
    TRect clip = Canvas()->ClipRect();
    if (!IntersectRect(&clip, &clip, &client)) {
      painting_ = false;
      return;
    }
    // Drawing goes to a bitmap the size of the client area; only the clipped part is copied to the
    // screen at the end, so the header does not flicker.
    TBitmap buffer;
    buffer.SetPixelFormat(pf24bit);
    buffer.SetSize(client.right, client.bottom);
    TCanvas* canvas = buffer.Canvas();
    canvas->Font()->Assign(Font());
    TElHeaderSections* sections = Sections();
    // The handlers of the sections' pictures and owner drawing may delete
    // sections.
    TSectionWatch fixed(this, layout_.LeftFixedSection());
    PaintStrip(canvas, clip);
    // Each section is clipped to its own part of the update region. The
    // clip region is reset rather than restored with RestoreDC, which would
    // also put back fonts and pens the canvas has replaced meanwhile.
    auto paintOne = [&](TElHeaderSection* s) {
      TRect r = layout_.SectionClientRect(s), area;
      if (!IntersectRect(&area, &r, &clip)) return;
      const HDC dc = canvas->Handle();
      IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
      PaintSection(canvas, s, false, r);
      SelectClipRgn(dc, nullptr);
    };
    // The left-fixed section is painted after all the others, so that scrolled sections sliding
    // under it are covered.
    for (int i = 0; i < sections->Count(); ++i) {
      TElHeaderSection* s = sections->GetSectionAt(i);
      if (s != fixed.Section() && s->Visible()) paintOne(s);
    }
    if (fixed.Section() && fixed.Section()->Visible()) paintOne(fixed.Section());
    // The dragged section's image is painted over everything, at dragRect_, which DragTo moves
    // with the pointer.
    PaintDragImage(canvas);
    BitBlt(Canvas()->Handle(), clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, canvas->Handle(),
           clip.left, clip.top, SRCCOPY);
  } catch (...) {
    painting_ = false;
    throw;
  }
  painting_ = false;
}

void TCustomElHeader::PaintBackground(TCanvas* canvas, const TRect& rect, TColor color) {
  // With an image form outside design time, its background is painted shifted by the difference
  // between the two client origins, so that the picture lines up across controls. Without one, the
  // colour is filled solid.
  if (imageForm_ && !imageForm_->ComponentState().Contains(csDesigning)) {
    if (TWinControl* real = imageForm_->GetRealControl()) {
      const POINT own = ClientOrigin(), base = real->ClientOrigin();
      imageForm_->PaintBkgnd(canvas->Handle(), rect, true, TPoint{own.x - base.x, own.y - base.y});
      return;
    }
  }
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(color);
  canvas->FillRect(rect);
}

// Right of the sections: an empty header item when themed, else the
// header's colour in a raised frame.
void TCustomElHeader::PaintStrip(TCanvas* canvas, const TRect& clip) {
  // The strip starts where the sections end on screen. For example, sections ending at 300 with
  // LeftOffset 50 give a strip from 250. It is pushed right of a visible left-fixed section and
  // never starts left of 0.
  int left = layout_.SectionsWidth() - layout_.LeftOffset();
  if (TElHeaderSection* fixed = layout_.LeftFixedSection(); fixed && fixed->Visible())
    left = std::max(left, static_cast<int>(layout_.SectionClientRect(fixed).right));
  TRect strip{std::max(left, 0), 0, ClientWidth(), ClientHeight()}, area;
  if (!IntersectRect(&area, &strip, &clip)) return;
  const HDC dc = canvas->Handle();
  if (ThemesAvailable && IsThemeApplied()) {
    // The clip area limits themed drawing to what needs repainting.
    DrawThemeBackground(Theme(), dc, HP_HEADERITEM, HIS_NORMAL, &strip, &area);
    return;
  }
  PaintBackground(canvas, strip, Color());
  Edge(dc, strip, BDR_RAISEDINNER, BF_RECT);
}

// Each step narrows r for the next. For a section spanning 0..100 with buttons and a sort mark: 4
// pixels of right margin leave 96, the buttons take 8 (88), the sort mark 12 (76), and the 5-pixel
// left margin leaves 5..76 for the content. A pressed frame first shifts r by one pixel.
void TCustomElHeader::PaintSection(TCanvas* canvas, TElHeaderSection* section, bool asDragImage, const TRect& rect) {
  TSectionPaint p;
  p.Section = section;
  p.DragImage = asDragImage;
  p.Pressed = asDragImage || SectionPressed(section);
  p.Hot = !asDragImage && section == hotSection_;
  p.Themed = ThemesAvailable && IsThemeApplied();
  p.Color = section->ParentColor() ? Color() : section->Color();
  if (asDragImage) p.Color = DragImageColor(p.Color);
  canvas->Font()->Assign(Font());
  TRect r = rect;
  PaintFrame(canvas, p, r);
  r.right -= 4;
  PaintButtons(canvas, p, r);
  PaintSortMark(canvas, p, r);
  r.left += 5;
  if (r.right > r.left) PaintContent(canvas, p, r);
}

void TCustomElHeader::PaintFrame(TCanvas* canvas, const TSectionPaint& p, TRect& rect) {
  const HDC dc = canvas->Handle();
  if (p.Themed) {
    // A themed frame draws only the theme part and leaves rect unchanged.
    const int state = p.Pressed ? HIS_PRESSED : p.Hot ? HIS_HOT : HIS_NORMAL;
    DrawThemeBackground(Theme(), dc, HP_HEADERITEM, state, &rect, nullptr);
    return;
  }
  if (p.DragImage) {
    // The drag image is filled with the plain drag colour rather than the form background, so that
    // its pixels match dragColor_ and show through.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(p.Color);
    canvas->FillRect(rect);
  } else {
    PaintBackground(canvas, rect, p.Color);
  }
  const bool flat = Flat();
  if (p.Pressed) {
    if (flat) {
      Edge(dc, rect, BDR_SUNKENOUTER, BF_RECT);
    } else {
      Edge(dc, rect, BDR_SUNKENINNER, BF_LEFT | BF_TOP);
      Edge(dc, rect, BDR_SUNKENOUTER, BF_RIGHT | BF_BOTTOM);
    }
    // Moves the content one pixel right and down, so a pressed section looks pushed in.
    OffsetRect(&rect, 1, 1);
    return;
  }
  if (flat) {
    Edge(dc, rect, BDR_RAISEDINNER, BF_RECT);
    return;
  }
  Edge(dc, rect, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
  Edge(dc, rect, BDR_RAISEDINNER, BF_LEFT | BF_TOP);
  // A second inner edge, one pixel in, doubles the right and bottom border of a raised, non-flat
  // section.
  Edge(dc, TRect{rect.left, rect.top, rect.right - 1, rect.bottom - 1}, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM);
}

// The expand sign at the top right, and below it the lookup or filter
// button; they take 8 pixels of the right edge.
void TCustomElHeader::PaintButtons(TCanvas* canvas, const TSectionPaint& p, TRect& rect) {
  const TElHeaderSection* s = p.Section;
  // Buttons need more than 7 pixels of width. ButtonAt's 14-pixel limit applies to the whole
  // section.
  if (!(s->Expandable() || s->LookupEnabled() || s->FilterEnabled()) || rect.right - rect.left <= 7) return;
  const HDC dc = canvas->Handle();
  // x is the right edge after the 4-pixel margin. The arrow fills x-6..x-1 and rows y+2..y+9; the
  // lookup or filter mark goes below, from y+10 down to y+14 or the bottom, whichever is higher.
  const int x = rect.right, y = rect.top;
  if (s->Expandable())
    DrawArrow(canvas, s->Expanded() ? eadLeft : eadRight, TRect{x - 6, y + 2, x - 1, y + 9}, true, clBtnText);
  if (s->LookupEnabled()) {
    // The row count shrinks on a low header. For example, a bottom at y+12 leaves 3 rows.
    DrawGlyph(dc, ElHeaderBitmaps().Point, x - 6, y + 10, std::min(y + 14, static_cast<int>(rect.bottom)) - (y + 10) + 1);
  } else if (s->FilterEnabled()) {
    const TColor color = s->FilterIsActive() ? activeFilterColor_ : filterColor_;
    canvas->Pen()->SetColor(color);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    const int tip = std::min(y + 14, static_cast<int>(rect.bottom));
    // A downward triangle, coloured activeFilterColor_ while the section's filter is active.
    canvas->Polygon({TPoint{x - 6, y + 10}, TPoint{x - 2, y + 10}, TPoint{x - 4, tip}});
  }
  rect.right -= 8;
}

void TCustomElHeader::PaintSortMark(TCanvas* canvas, const TSectionPaint& p, TRect& rect) {
  const TElHeaderSection* s = p.Section;
  if (s->SortMode() == hsmNone || !s->ShowSortMark()) return;
  // The mark needs 13 pixels and takes 12 of them.
  if (rect.right - rect.left < 13) return;
  // invertSortArrows_ swaps the ascending and descending glyphs.
  const bool ascending = (s->SortMode() == hsmAscend) != invertSortArrows_;
  TBitmap* glyph = ascending ? ElHeaderBitmaps().Ascending : ElHeaderBitmaps().Descending;
  // The 6-row glyph is centred vertically. For example, a rectangle 20 high puts its top at
  // rect.top + 7.
  DrawGlyph(canvas->Handle(), glyph, rect.right - 9, rect.top + (rect.bottom - rect.top - 6) / 2, 6);
  rect.right -= 12;
}

void TCustomElHeader::PaintImage(TCanvas* canvas, int index, int x, const TRect& rect) {
  // The image is centred vertically and drawn greyed while the control is disabled.
  images_->Draw(canvas, x, rect.top + (rect.bottom - rect.top - images_->Height()) / 2, index, Enabled());
}

void TCustomElHeader::PaintContent(TCanvas* canvas, const TSectionPaint& p, TRect& rect) {
  TElHeaderSection* s = p.Section;
  // Without an image list the section shows no picture. An index of -1 asks the picture handler
  // for one.
  int image = -1;
  if (images_) {
    image = s->ImageIndex();
    // The picture's handler may delete the section.
    TSectionWatch watch(this, s);
    if (image == -1) DoPictureNeeded(s, image);
    if (!watch.Section()) return;
  }
  const int imageWidth = image >= 0 ? images_->Width() : 0;
  switch (s->Style()) {
    case ElhsOwnerDraw:
      // The owner draws the content. Pressed is passed only for a real press, never for the drag
      // image. The picture then goes at the right edge.
      DoSectionDraw(canvas, s, rect, p.Pressed && !p.DragImage);
      if (image >= 0) PaintImage(canvas, image, rect.right - imageWidth, rect);
      return;
    case ElhsPictureOnly:
      if (image >= 0) PaintImage(canvas, image, rect.left + (rect.right - rect.left - imageWidth) / 2, rect);
      return;
    case ElhsText: break;
  }
  if (image >= 0 && s->PictureAlign() == hsaLeft) {
    PaintImage(canvas, image, rect.left, rect);
    // A left picture takes its width plus a 3-pixel gap from the text area.
    rect.left += imageWidth + 3;
  }
  const int textWidth = rect.right > rect.left ? PaintText(canvas, p, rect) : 0;
  if (image >= 0 && s->PictureAlign() == hsaRight) {
    const int x = rect.left + textWidth + 3;
    // A right picture follows the text after 3 pixels and is skipped when it would not fit.
    if (x + imageWidth <= rect.right) PaintImage(canvas, image, x, rect);
  }
}

// Returns the width the text takes, at most the area's width, so PaintContent can place a right
// picture after it.
int TCustomElHeader::PaintText(TCanvas* canvas, const TSectionPaint& p, const TRect& rect) {
  const TElHeaderSection* s = p.Section;
  const TElFString& text = s->Text();
  if (text.empty()) return 0;
  // Hot tracking without a theme shows as underlined text in the highlight colour.
  const bool hot = p.Hot && !p.Themed;
  const TColor color = hot ? clHighlight : s->ParentColor() ? Font()->Color() : s->FontColor();
  const int areaHeight = rect.bottom - rect.top;
  // Captions starting with "<html>" (any case) go through the HTML renderer, which wraps to the
  // area width only when WrapCaptions is set.
  if (text.size() >= 6 && WideSameText(text.substr(0, 6), L"<html>")) {
    SetUpRender();
    render_->Data()->DefaultColor = color;
    render_->PrepareText(text, WrapCaptions() ? rect.right - rect.left : 0, WrapCaptions());
    const int textHeight = render_->Data()->TextHeight;
    TRect r = rect;
    if (s->TextLayout() == tlCenter) r.top += std::max(0, (areaHeight - textHeight) / 2);
    if (s->TextLayout() == tlBottom) r.top = std::max(r.top, r.bottom - textHeight);
    canvas->Brush()->SetStyle(bsClear);
    render_->DrawText(canvas, TPoint{0, 0}, clNone, r);
    return std::min(render_->Data()->TextWidth, static_cast<int>(rect.right - rect.left));
  }
  TElSAlignment alignment = s->Alignment();
  // Right-to-left text mirrors left and right alignment, keeps centring, and sets right-to-left
  // reading.
  if (rightAlignedText_ && alignment != hsaCenter) alignment = alignment == hsaLeft ? hsaRight : hsaLeft;
  UINT flags = DT_NOPREFIX | (alignment == hsaLeft ? DT_LEFT : alignment == hsaRight ? DT_RIGHT : DT_CENTER);
  if (rightAlignedText_) flags |= DT_RTLREADING;
  // Wrapped captions break at words. Otherwise text without line breaks is kept to one line and
  // cut with an ellipsis.
  if (WrapCaptions())
    flags |= DT_WORDBREAK;
  else if (text.find_first_of(L"\r\n") == TElFString::npos)
    flags |= DT_SINGLELINE | DT_END_ELLIPSIS;
  canvas->Font()->Assign(Font());
  canvas->Font()->SetColor(color);
  if (hot) canvas->Font()->SetStyle(canvas->Font()->Style() + TFontStyles{fsUnderline});
  canvas->RequiredState({csHandleValid, csFontValid});
  const HDC dc = canvas->Handle();
  TRect measured = rect;
  // The measuring pass gives the text height for vertical placement. For example, an area 20 high
  // with text 14 high centres the text at top + 3.
  DrawWideText(dc, text.c_str(), static_cast<int>(text.size()), (flags & ~DT_END_ELLIPSIS) | DT_CALCRECT, measured);
  const int textHeight = measured.bottom - measured.top;
  TRect r = rect;
  if (s->TextLayout() == tlCenter) r.top += (areaHeight - textHeight) / 2;
  if (s->TextLayout() == tlBottom) r.top = r.bottom - textHeight;
  // A transparent background keeps the frame and background under the text. The old mode is put
  // back afterwards.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(color)));
  DrawWideText(dc, text.c_str(), static_cast<int>(text.size()), flags, r);
  SetBkMode(dc, oldMode);
  return std::min(static_cast<int>(measured.right - measured.left), static_cast<int>(rect.right - rect.left));
}

// ---------------------------------------------------------------- drag image

void TCustomElHeader::BuildDragImage() {
  const TRect r = layout_.SectionClientRect(dragSection_);
  // The image is one section wide and the client height, never smaller than 1 by 1. It is painted
  // in the pressed, drag-image form.
  const int width = std::max(static_cast<int>(r.right - r.left), 1), height = std::max(ClientHeight(), 1);
  dragImage_ = std::make_unique<TBitmap>();
  dragImage_->SetPixelFormat(pf24bit);
  dragImage_->SetSize(width, height);
  PaintSection(dragImage_->Canvas(), dragSection_, true, TRect{0, 0, width, height});
  // dragColor_ is computed as PaintSection computed the image's fill, so exactly the filled pixels
  // become transparent.
  const TColor own = dragSection_->ParentColor() ? Color() : dragSection_->Color();
  dragColor_ = DragImageColor(own);
}

// The image follows the pointer over the strip as painted; on Windows NT its
// pixels of the drag colour let the strip show through.
void TCustomElHeader::PaintDragImage(TCanvas* canvas) {
  if (!dragSection_ || !dragImage_) return;
  const HDC dc = canvas->Handle();
  // Elsewhere the image is copied opaque.
  if (IsWinNT)
    DrawTransparentBitmapEx(dc, dragImage_.get(), dragRect_.left, dragRect_.top,
                            TRect{0, 0, dragImage_->Width(), dragImage_->Height()}, dragColor_);
  else
    BitBlt(dc, dragRect_.left, dragRect_.top, dragImage_->Width(), dragImage_->Height(), dragImage_->Canvas()->Handle(),
           0, 0, SRCCOPY);
}
