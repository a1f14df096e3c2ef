// The view's painting: the rows with their cells, the lines of the
// hierarchy, the expand buttons, check boxes, images and texts, the grid
// lines, the background and the drag image. Every painter works on the
// canvas it is given, so a paint pass can go into a memory bitmap.
#include <algorithm>
#include <cwctype>

#include "ElExtBkgnd.hpp"
#include "ElImgFrm.hpp"
#include "ElTree.hpp"
#include "ElVCLUtils.hpp"

#include <commctrl.h>

namespace {

// Theme parts and states of the tree-view glyph and the button class.
constexpr int kThemeTreeGlyph = 2, kThemeGlyphClosed = 1, kThemeGlyphOpened = 2;
constexpr int kThemeRadioButton = 2, kThemeCheckBox = 3;

TElTreeItem* RowItem(TElList* rows, int index) {
  return static_cast<TElTreeItem*>(static_cast<TObject*>(rows->FastGet(index)));
}

// Compares the first six characters of the text with "<html>" without regard to case, so
// "<HTML><b>x" counts and " <html>" does not; a text shorter than six characters is never HTML.
bool IsHtmlText(const TElFString& text) {
  static const wchar_t kTag[] = L"<html>";
  if (text.size() < 6) return false;
  for (size_t i = 0; i < 6; ++i)
    if (std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(kTag[i])) return false;
  return true;
}

// Siblings that show: with filtering on, hidden ones do not count.
TElTreeItem* NextShownSibling(TElTreeItem* item, bool filtered) {
  // Walks forward through the later siblings and returns the first one that shows. Without
  // filtering this is simply the next sibling; with filtering, hidden ones are stepped over. Null
  // means no later sibling shows.
  for (TElTreeItem* s = item->GetNextSibling(); s; s = s->GetNextSibling())
    if (!filtered || !s->Hidden()) return s;
  return nullptr;
}

// Mirrors NextShownSibling backwards; DrawLines uses it only to decide whether a top-level item's
// line reaches up to the row above.
TElTreeItem* PrevShownSibling(TElTreeItem* item, bool filtered) {
  for (TElTreeItem* s = item->GetPrevSibling(); s; s = s->GetPrevSibling())
    if (!filtered || !s->Hidden()) return s;
  return nullptr;
}

// A horizontal or vertical line from (x1, y1) up to, not including,
// (x2, y2). Dotted lines set every second pixel chosen by the parity of
// x xor y, so that the pieces drawn in neighbouring rows join into one line.
void TreeLine(HDC dc, int x1, int y1, int x2, int y2, TColor color, bool dotted) {
  // The colour is turned into an RGB value once, so system colours resolve before either branch
  // draws.
  const COLORREF rgb = static_cast<COLORREF>(ColorToRGB(color));
  if (!dotted) {
    // A solid line uses a one-pixel pen made for this call. The DC's previous pen is selected back
    // before the pen is deleted, so the caller's pen survives. LineTo leaves out the end point.
    HPEN pen = CreatePen(PS_SOLID, 1, rgb);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
    return;
  }
  // Dotted horizontal line: the ends are ordered with min and max, so direction does not matter
  // and equal ends draw nothing. Example: y1 = 4 and x from 3 to 8 sets x = 4 and 6; at y = 5 the
  // odd x values would be set. The checkerboard therefore continues across rows of any height.
  if (y1 == y2) {
    for (int x = std::min(x1, x2); x < std::max(x1, x2); ++x)
      if (((x ^ y1) & 1) == 0) SetPixelV(dc, x, y1, rgb);
  } else {
    // Any line whose y values differ is drawn as a vertical line at x1, with pixels chosen by the
    // same parity as the horizontal case.
    for (int y = std::min(y1, y2); y < std::max(y1, y2); ++y)
      if (((x1 ^ y) & 1) == 0) SetPixelV(dc, x1, y, rgb);
  }
}

// The width a cell's text takes in the canvas's font, two pixels of margin
// included: the laid-out width of HTML, else the drawn text's.
int TextWidth(TCanvas* canvas, TElTreeItem* item, const TElFString& text, const TElHTMLData* html) {
  // HTML text comes with its laid-out width, so nothing is measured.
  if (html) return html->TextWidth + 2;
  TRect m{0, 0, 0, 0};
  // The canvas must have a valid handle and the font selected before the raw DC is used for
  // measuring.
  canvas->RequiredState(TCanvasStates{csHandleValid, csFontValid});
  // DT_CALCRECT starts from an empty rectangle. DT_WORDBREAK is not set, so a multi-line text
  // breaks only at its own line breaks and the result is the widest line.
  DrawWideText(canvas->Handle(), text.c_str(), static_cast<int>(text.size()),
               DT_CALCRECT | DT_NOPREFIX | (item->Multiline() ? 0 : DT_SINGLELINE), m);
  return m.right - m.left + 2;
}

void FillColour(HDC dc, const TRect& r, TColor color) {
  // An empty or inverted rectangle returns before any brush is created.
  if (r.right <= r.left || r.bottom <= r.top) return;
  // One brush is made per fill and deleted straight after, so nothing stays selected into the DC.
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(color)));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Draws a bitmap into Box at (x, y), clipped to Box, with or without its
// transparent colour.
void DrawGlyph(HDC dc, TBitmap* glyph, int x, int y, const TRect& sourceRect, const TRect& box, bool transparent,
               TColor transparentColor) {
  // The clip to Box is undone by RestoreDC, so later drawing on the same DC is not clipped.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
  if (transparent) {
    DrawTransparentBitmapEx(dc, glyph, x, y, sourceRect, transparentColor);
  } else {
    // The opaque path selects the glyph into a temporary memory DC, copies only sourceRect, and
    // then restores and deletes that DC.
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, glyph->Handle());
    BitBlt(dc, x, y, sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top, src, sourceRect.left,
           sourceRect.top, SRCCOPY);
    SelectObject(src, old);
    DeleteDC(src);
  }
  RestoreDC(dc, saved);
}

// With right-aligned text, left and right are swapped and centre stays as it is. For example,
// hsaRight becomes DT_LEFT. Any value other than centre or right is treated as left.
UINT AlignmentFlags(TElSAlignment alignment, bool rightAlignedText) {
  switch (alignment) {
    case hsaCenter: return DT_CENTER;
    case hsaRight: return rightAlignedText ? DT_LEFT : DT_RIGHT;
    default: return rightAlignedText ? DT_RIGHT : DT_LEFT;
  }
}

}  // namespace

// The colours a cell takes, decided before it is filled.
struct TElTreeView::TCellLook {
  // When false, the cell keeps whatever background was already painted under it.
  bool fill = false;     // a background colour was decided
  // Only meaningful when fill is set.
  TColor back = clNone;
  TColor text = clNone;  // clNone: the item's own or the tree's colour
  // Set when selection colours were applied. DrawMainCell then keeps those colours over hot
  // tracking and over the item's own background.
  bool selected = false;
  // A cell style in effect: its text flags, and its background behind the
  // text (clNone: none).
  const TElCellStyle* style = nullptr;
  TColor textBack = clNone;
};

// ---------------------------------------------------------------- geometry

TRect TElTreeView::PaintRowRect(TElList* rows, int row, int top) {
  // Spans the whole client width from the running top the caller passes, down by the item's own
  // height. Rows may differ in height, so the caller must add the heights up in order.
  TElTreeItem* item = RowItem(rows, row);
  return TRect{0, top, ClientWidth(), top + item->GetHeight()};
}

// Adds each visible row's own height in list order; an empty list gives 0.
int TElTreeView::TotalRowsHeight() {
  TElTreeHoldScope hold(FOwner);
  int total = 0;
  for (int i = 0; i < FVisibleRows->Count(); ++i) total += RowItem(FVisibleRows.get(), i)->GetHeight();
  return total;
}

// Takes the largest GetWidth over the rows ForEachRow visits, starting from 0, so no rows gives 0.
// DrawRows uses the result as the cell's right edge when no header is shown.
void TElTreeView::UpdateLongestWidth() {
  TElTreeHoldScope hold(FOwner);
  int longest = 0;
  FOwner->ForEachRow([&longest](TElTreeItem* item, int, int) {
    longest = std::max(longest, item->GetWidth());
    return true;
  });
  FLongestWidth = longest;
}

// ---------------------------------------------------------------- background

void TElTreeView::UpdateBackgroundBitmap() {
  TCustomElTree* t = FOwner;
  const TElBkGndType type = t->FBackgroundType;
  if (type == bgtColorFill || type == bgtCenterBitmap) {
    FBackgroundBitmap = std::make_unique<TBitmap>();
    return;
  }
  // Negative client sizes are clamped to zero. At zero size the method returns early and keeps the
  // bitmap it had.
  const TRect client{0, 0, std::max<int>(0, ClientWidth()), std::max<int>(0, ClientHeight())};
  if (client.right == 0 || client.bottom == 0) return;
  FBackgroundBitmap->SetSize(client.right, client.bottom);
  HDC dc = FBackgroundBitmap->Canvas()->Handle();
  // Gradients are rendered with the tree's start colour, end colour and step count; every other
  // type goes through DrawBackground at origin 0,0, which lines up with the straight copy in
  // PaintBackground.
  if (type == bgtHorzGradient || type == bgtVertGradient) {
    GradientFillRect(dc, client, t->FGradientStartColor, type == bgtVertGradient, t->FGradientSteps,
                     t->FGradientEndColor);
  } else {
    DrawBackground(dc, client, type, t->FBackground, t->FBkColor, TPoint{0, 0}, client);
  }
}

void TElTreeView::PaintBackground(TCanvas* canvas, const TRect& r) {
  TCustomElTree* t = FOwner;
  HDC dc = canvas->Handle();
  // The image form takes over the background except at design time. The origin is this view's
  // (0,0) mapped into the real control's coordinates, so the form's picture lines up across
  // controls. If either handle is missing, the origin stays at 0,0.
  if (t->FImgForm && !t->ComponentState().Contains(csDesigning)) {
    TPoint origin{0, 0};
    TWinControl* real = t->FImgForm->GetRealControl();
    if (real && real->HandleAllocated() && HandleAllocated()) MapWindowPoints(Handle(), real->Handle(), &origin, 1);
    t->FImgForm->PaintBkgnd(dc, r, false, origin);
    return;
  }
  const TRect client{0, 0, ClientWidth(), ClientHeight()};
  // A centred bitmap is drawn straight into the given rectangle on every paint, which is why no
  // cached bitmap is kept for it.
  if (t->FBackgroundType == bgtCenterBitmap) {
    DrawBackground(dc, r, bgtCenterBitmap, t->FBackground, t->FBkColor, TPoint{0, 0}, client);
  } else if (t->FBackgroundType != bgtColorFill && !FBackgroundBitmap->Empty()) {
    FillColour(dc, r, t->FBkColor);
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, FBackgroundBitmap->Canvas()->Handle(), r.left,
           r.top, SRCCOPY);
  } else {
    // A colour fill, or a background type whose cached bitmap is still empty, is painted with the
    // plain background colour.
    FillColour(dc, r, t->FBkColor);
  }
}

void TElTreeView::Paint() {
  // The deletion count is taken before painting so that deletions requested by handlers during the
  // pass can be detected afterwards.
  const unsigned deletions = FDeletions;
  {
    // The guard clears FPainting when the block ends, even if a handler raises. It is constructed
    // before the flag is set.
    struct PaintingFlag {
      bool& flag;
      ~PaintingFlag() { flag = false; }
    } painting{FPainting};
    FPainting = true;
    TElTreeHoldScope hold(FOwner);
    TCanvas* canvas = Canvas();
    // During a size-move the cells fill their own backgrounds.
    if (!FOwner->FInSizeMove) PaintBackground(canvas, canvas->ClipRect());
    // Rows are drawn at the tree's current horizontal scroll position, and the frame is painted
    // over them afterwards.
    DrawRows(canvas, FOwner->FLeftPosition, FVisibleRows.get());
    PaintFrame(canvas);
  }
  // The deletions the paint's handlers asked for were done at its end: the
  // rows they changed are painted next.
  if (FDeletions != deletions) Invalidate();
}

// ---------------------------------------------------------------- the pass

void TElTreeView::DrawRows(TCanvas* canvas, int origin, TElList* rows) {
  TCustomElTree* t = FOwner;
  TElHeader* header = t->FShowColumns ? t->FHeader : nullptr;
  // An out-of-range main tree column is reset to 0 on the owner itself. For example, column 5 with
  // three sections becomes 0 before any cell is drawn.
  if (t->FMainTreeColumn < 0 || t->FMainTreeColumn >= t->HeaderSectionCount()) t->FMainTreeColumn = 0;
  // The pass works at Origin; the scroll position and the header's offset
  // come back whatever a handler raises.
  struct Restore {
    TCustomElTree* tree;
    TElHeader* header;
    int left;
    // Puts back both the tree's scroll position and the header's offset on every exit from the
    // pass. Drag images and memory-bitmap passes can therefore draw at another origin without
    // leaving it behind.
    ~Restore() {
      tree->FLeftPosition = left;
      if (header) header->SetLeftOffset(left);
    }
  } restore{t, header, t->FLeftPosition};
  // Every cell and line below reads FLeftPosition, so the requested origin takes effect for the
  // whole pass.
  t->FLeftPosition = origin;
  if (header) header->SetLeftOffset(origin);

  HDC dc = canvas->Handle();
  const TRect clip = canvas->ClipRect();
  const int width = ClientWidth();
  const int sectionsWidth = header ? header->SectionsWidth() : 0;
  // The running top of the next row, in client coordinates; it ends up as the bottom of the last
  // row.
  int top = 0;
  for (int i = 0; i < rows->Count(); ++i) {
    TElTreeItem* item = RowItem(rows, i);
    TRect rowRect = PaintRowRect(rows, i, top);
    top = rowRect.bottom;
    // With horizontal grid lines, the row gives up its last pixel. DrawGridLines draws the line at
    // top - 1, so the cells never paint over it.
    const bool gridBelow = t->FHorizontalLines && !t->FBarStyle && item->BorderStyle() == ibsNone;
    if (gridBelow) --rowRect.bottom;
    // A row outside the clip is skipped, but top has already moved past it, so the rows after it
    // still land in the right place.
    if (rowRect.bottom <= clip.top || rowRect.top >= clip.bottom) continue;
    TRect cell = rowRect;
    // With a header, the cell ends where the sections end, in view coordinates. Otherwise it ends
    // at the longest row or the client width plus origin, whichever is larger, minus origin.
    // Example: longest 300, width 200, origin 50 gives max(300, 250) - 50 = 250, and cell.left =
    // -50.
    cell.right = header ? sectionsWidth - origin : std::max(FLongestWidth, width + origin) - origin;
    cell.left = -origin;
    // Rows that do not use styles get the tree's font and text colour back, since an earlier row's
    // cells may have changed the canvas.
    if (!item->UseStyles()) {
      canvas->SetFont(t->Font());
      canvas->Font()->SetColor(t->FTextColor);
      canvas->Pen()->SetColor(t->FTextColor);
    }
    // Reset for every row because DrawRow overrides it for selected rows and drop targets.
    t->FCurrentTextColor = t->FTextColor;
    const bool framed = t->FBarStyle || item->BorderStyle() != ibsNone;
    // Bar style and bordered items are shrunk by one pixel on each side so that the edge drawn
    // afterwards lies outside what the cells painted.
    if (framed) {
      InflateRect(&rowRect, -1, -1);
      InflateRect(&cell, -1, -1);
    }
    DrawRow(canvas, item, i, cell, rowRect);
    if (!framed) continue;
    InflateRect(&rowRect, 1, 1);
    // With a header, the frame ends at the sections' right edge rather than at the client edge.
    if (header) rowRect.right = sectionsWidth - origin;
    switch (item->BorderStyle()) {
      // In bar style, an item with no border of its own still gets an edge: sunken when selected,
      // raised otherwise.
      case ibsNone: DrawEdge(dc, &rowRect, item->Selected() ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT); break;
      case ibsRaised: DrawEdge(dc, &rowRect, BDR_RAISEDINNER, BF_RECT); break;
      case ibsFlat: DrawEdge(dc, &rowRect, BDR_SUNKENOUTER, BF_RECT | BF_FLAT); break;
      case ibsSunken: DrawEdge(dc, &rowRect, BDR_SUNKENOUTER, BF_RECT); break;
      case ibsLine: {
        // The frame takes the item's border colour, whatever brush the
        // canvas holds.
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(item->BorderColor())));
        FrameRect(dc, &rowRect, brush);
        DeleteObject(brush);
        break;
      }
    }
  }

  // Below the rows and right of the sections.
  if (t->FBackgroundType == bgtColorFill && !t->FImgForm) {
    const TRect below{0, top, width + 1, ClientHeight() + 1};
    if (t->FInSizeMove) FillColour(dc, below, t->FBkColor);
    if (header) FillColour(dc, TRect{sectionsWidth - origin, 0, width + 1, ClientHeight() + 1}, t->FBkColor);
  }
  // Grid lines are drawn after all the rows so that no cell covers them. Bar style draws them only
  // when its vertical lines are on.
  if (!t->FBarStyle || t->FBarStyleVerticalLines) DrawGridLines(canvas, top);
}

void TElTreeView::DrawGridLines(TCanvas* canvas, int rowsBottom) {
  TCustomElTree* t = FOwner;
  TElHeader* header = t->FShowColumns ? t->FHeader : nullptr;
  HDC dc = canvas->Handle();
  const int origin = t->FLeftPosition;
  const int height = ClientHeight();
  // Each horizontal line sits on the last pixel of its row, the pixel DrawRows left free. The loop
  // stops once the rows pass the client's bottom.
  if (t->FHorizontalLines && !t->FBarStyle) {
    const int right = header ? header->SectionsWidth() - origin : ClientWidth();
    int top = 0;
    for (int i = 0; i < FVisibleRows->Count() && top < height; ++i) {
      TElTreeItem* item = RowItem(FVisibleRows.get(), i);
      top += item->GetHeight();
      if (item->GridLineBelow() && top - 1 < height) TreeLine(dc, 0, top - 1, right, top - 1, t->FHorzDivLinesColor, false);
    }
  }
  // Long vertical lines are drawn only below the last row, down to the client's bottom. If the
  // rows fill the client, nothing is left to draw.
  if (!(t->FVerticalLines && header && t->FVerticalLinesLong) || rowsBottom >= height) return;
  TElHeaderSection* fixed = header->LeftFixedSection();
  // The fixed section does not scroll. The right edge used is its unscrolled edge, or 0 when it is
  // missing or hidden.
  const int fixedRight = fixed && fixed->Visible() ? fixed->Right() : 0;
  TElHeaderSections* sections = header->Sections();
  for (int p = 0; p < sections->Count(); ++p) {
    TElHeaderSection* s = sections->GetSectionAt(p);
    if (!s->Visible() || s->Width() <= 0) continue;
    int x = s->Right() - 1;
    // A scrolled section's line that would fall left of the fixed section's right edge would lie
    // under the fixed section, so it is skipped. The fixed section's own line is not shifted by
    // the origin.
    if (s != fixed) {
      x -= origin;
      if (fixed && x < fixedRight) continue;
    }
    TreeLine(dc, x, rowsBottom, x, height, t->FVertDivLinesColor, false);
  }
}

// ---------------------------------------------------------------- a row

void TElTreeView::DrawRow(TCanvas* canvas, TElTreeItem* item, int row, TRect cell, TRect rowRect) {
  TCustomElTree* t = FOwner;
  // These three flags carry the row-wide colour decisions to DecideCellLook for every cell of this
  // row. They are reset first so nothing carries over from the previous row.
  FRowBackgroundSet = false;
  FRowColourFromItem = false;
  FRowTextSet = false;
  // The item's own row colour applies only when it does not take its parent's colours.
  if (!item->ParentColors() && item->UseBkColor()) {
    FRowBackgroundSet = FRowColourFromItem = true;
    t->FCurrentRowColor = item->RowBkColor();
  }
  // Selection with row select overrides the item's colour. The focused colours are used whenever
  // the view has focus or selections are not hidden.
  if (item->Selected() && t->FRowSelect && !t->FBarStyle && item->BorderStyle() == ibsNone) {
    const bool focused = FHasFocus || !t->FHideSelection;
    t->FCurrentRowColor = focused ? t->FFocusedSelectColor : t->FHideSelectColor;
    t->FCurrentTextColor = focused ? t->FFocusedSelectTextColor : t->FHideSelectTextColor;
    FRowBackgroundSet = FRowTextSet = true;
    FRowColourFromItem = false;
  } else if (t->FStripedItems) {
    t->FCurrentRowColor = ((t->FTopIndex + row) % 2 == 0) ? t->FStripedEvenColor : t->FStripedOddColor;
    FRowBackgroundSet = true;
    FRowColourFromItem = false;
  }
  // A drop target's colours override both selection and stripes, but only under row select;
  // otherwise DecideCellLook applies them per cell.
  if (item == FDropTrg && t->FRowSelect) {
    if (t->FDragTrgDrawMode == ColorRect) {
      t->FCurrentRowColor = FDropAcc ? t->FDragRectAcceptColor : t->FDragRectDenyColor;
      t->FCurrentTextColor = clBtnText;
      FRowBackgroundSet = FRowTextSet = true;
    } else if (t->FDragTrgDrawMode == SelColorRect) {
      t->FCurrentRowColor = clHighlight;
      t->FCurrentTextColor = clHighlightText;
      FRowBackgroundSet = FRowTextSet = true;
    }
  }

  TElHeader* header = t->FShowColumns ? t->FHeader : nullptr;
  // Without a header, the whole row is one main cell.
  if (!header) {
    DrawMainCell(canvas, item, cell, rowRect);
  } else {
    HDC dc = canvas->Handle();
    const int origin = t->FLeftPosition;
    TElHeaderSection* fixedSection = header->LeftFixedSection();
    // A hidden fixed section is treated as no fixed section at all.
    if (fixedSection && !fixedSection->Visible()) fixedSection = nullptr;
    // The cells' handlers may delete sections, the fixed one among them.
    TElHeader::TSectionWatch fixed(header, fixedSection);
    // What lies under the fixed section before the scrolled cells pass
    // under it comes back before the fixed cell is drawn.
    TBitmap saved;
    TRect fixedRect{};
    // The pixels under the fixed section's row strip are copied away before the scrolled cells are
    // drawn. Its rectangle uses unscrolled coordinates, and the bitmap is at least 1×1.
    if (fixedSection) {
      fixedRect = TRect{fixedSection->Left(), rowRect.top, fixedSection->Right(), rowRect.bottom};
      saved.SetSize(std::max<int>(1, fixedRect.right - fixedRect.left), std::max<int>(1, fixedRect.bottom - fixedRect.top));
      BitBlt(saved.Canvas()->Handle(), 0, 0, fixedRect.right - fixedRect.left, fixedRect.bottom - fixedRect.top, dc,
             fixedRect.left, fixedRect.top, SRCCOPY);
    }
    TElHeaderSections* sections = header->Sections();
    // A section's cell takes the row's vertical extent from cell and its horizontal extent from
    // the section. Scrolled sections are moved by the origin. The main tree column gets the tree
    // parts; any other column gets column text.
    auto drawSection = [&](TElHeaderSection* s, bool isFixed) {
      TRect r{s->Left(), cell.top, s->Right(), cell.bottom};
      if (!isFixed) OffsetRect(&r, -origin, 0);
      if (s->Index() == t->FMainTreeColumn)
        DrawMainCell(canvas, item, r, rowRect);
      else
        DrawColumnCell(canvas, item, s, r);
    };
    // Scrolled sections are drawn first and may spill under the fixed section. Their pixels there
    // are then covered by the saved copy and the fixed cell.
    for (int p = 0; p < sections->Count(); ++p) {
      TElHeaderSection* s = sections->GetSectionAt(p);
      if (!s->Visible() || s == fixedSection) continue;
      drawSection(s, false);
    }
    // The fixed section is read again through the watch before the saved strip is put back and the
    // fixed cell is drawn.
    if (fixed.Section()) {
      BitBlt(dc, fixedRect.left, fixedRect.top, fixedRect.right - fixedRect.left, fixedRect.bottom - fixedRect.top,
             saved.Canvas()->Handle(), 0, 0, SRCCOPY);
      drawSection(fixed.Section(), true);
    }
  }

  HDC dc = canvas->Handle();
  if (item->LineThroughRow()) {
    // The strike line sits one pixel below the row's middle. It runs from two pixels before the
    // text to the sections' end with a header, or to the text's end without one.
    const int y = (rowRect.top + rowRect.bottom) / 2 + 1;
    const int left = item->TextLeft() - t->FLeftPosition - 2;
    const int right = header ? header->SectionsWidth() - t->FLeftPosition : item->TextRight() - t->FLeftPosition;
    TColor color = item->LineThroughColor();
    // On a row-selected item, the line takes the selection text colour so it stays visible on the
    // selection fill.
    if (item->Selected() && t->FRowSelect && !t->FBarStyle && item->BorderStyle() == ibsNone)
      color = (FHasFocus || !t->FHideSelection) ? t->FFocusedSelectTextColor : t->FHideSelectTextColor;
    TreeLine(dc, left, y, right, y, color, false);
  }

  TRect focusRect = rowRect;
  // Without row select, the focus rectangle hugs the text, one pixel inside on each side. A
  // separate select column that exists moves it onto that section instead.
  if (!t->FRowSelect) {
    focusRect.left = item->TextLeft() - t->FLeftPosition + 1;
    focusRect.right = item->TextRight() - t->FLeftPosition - 1;
    if (header && t->FSelectColumn >= 0 && t->FSelectColumn != t->FMainTreeColumn) {
      if (TElHeaderSection* s = header->Sections()->GetSectionByIndex(t->FSelectColumn)) {
        focusRect.left = s->Left() - t->FLeftPosition;
        focusRect.right = s->Right() - t->FLeftPosition;
      }
    }
  }
  // The focus rectangle is drawn when the view or the tree has focus, or when it is not hidden on
  // losing focus. The post-draw handler runs before it is drawn.
  bool drawFocusRect = FHasFocus || t->Focused() || !t->FHideFocusRect;
  t->DoItemPostDraw(canvas, item, rowRect, drawFocusRect);
  if (item->Focused() && drawFocusRect && t->FDrawFocusRect && focusRect.right > focusRect.left) {
    // DrawFocusRect's dotted pattern depends on the DC's text and background colours. They are set
    // to the tree's colours so the rectangle looks the same whatever the cells left selected.
    canvas->Brush()->SetColor(t->FBkColor);
    canvas->Font()->SetColor(t->FTextColor);
    SetBkColor(dc, static_cast<COLORREF>(ColorToRGB(t->FBkColor)));
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(t->FTextColor)));
    DrawFocusRect(dc, &focusRect);
  }
  // The drop mark is drawn last so it lies over the cells, grid and focus rectangle.
  DrawDropMark(canvas, item, rowRect);
}

void TElTreeView::DrawDropMark(TCanvas* canvas, TElTreeItem* item, const TRect& rowRect) {
  TCustomElTree* t = FOwner;
  // Only the drop target gets a mark. The two fill modes were already handled as cell colours, so
  // here only the frame and line modes draw. The colour lines use the accept or deny colour, while
  // the selection lines use the highlight colour.
  if (item != FDropTrg) return;
  HDC dc = canvas->Handle();
  const TColor dragColor = FDropAcc ? t->FDragRectAcceptColor : t->FDragRectDenyColor;
  switch (t->FDragTrgDrawMode) {
    case ColorFrame: {
      HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(dragColor)));
      FrameRect(dc, &rowRect, brush);
      DeleteObject(brush);
      break;
    }
    case dtdUpColorLine: TreeLine(dc, rowRect.left, rowRect.top, rowRect.right, rowRect.top, dragColor, false); break;
    case dtdDownColorLine:
      // A lower line goes on the row's last pixel, since the row rectangle's bottom is exclusive.
      TreeLine(dc, rowRect.left, rowRect.bottom - 1, rowRect.right, rowRect.bottom - 1, dragColor, false);
      break;
    case dtdUpSelColorLine:
      TreeLine(dc, rowRect.left, rowRect.top, rowRect.right, rowRect.top, clHighlight, false);
      break;
    case dtdDownSelColorLine:
      TreeLine(dc, rowRect.left, rowRect.bottom - 1, rowRect.right, rowRect.bottom - 1, clHighlight, false);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- cells

void TElTreeView::DecideCellLook(TElTreeItem* item, TElCellStyle* style, bool selectColumn, TCellLook& look) {
  // The decisions are applied in order, and each later one wins: row colours, then the cell style,
  // then selection, then the drop target, then the size-move fill.
  TCustomElTree* t = FOwner;
  // A style counts only for items that use styles and only when it does not ask for the tree's own
  // look.
  const bool styleLook = style && item->UseStyles() && !style->UseTreeLook();
  if (FRowBackgroundSet) {
    look.fill = true;
    look.back = t->FCurrentRowColor;
    if (FRowTextSet) look.text = t->FCurrentTextColor;
  } else if (styleLook && style->UseBkColor()) {
    look.fill = true;
    look.back = style->CellBkColor();
  }
  if (styleLook && !FRowTextSet) look.text = style->TextColor();
  if (styleLook) {
    look.style = style;
    // The style's two backgrounds go together, as the item's do.
    if (style->UseBkColor() && !FRowBackgroundSet) look.textBack = style->TextBkColor();
  }
  // The main cell passes selectColumn as true, so a selected item's main cell always takes
  // selection colours outside bar style. A column cell takes them only under row select or when it
  // is the select column. The text background is dropped so the selection fill shows behind the
  // text.
  if (item->Selected() && (selectColumn || t->FRowSelect) && !t->FBarStyle) {
    const bool focused = FHasFocus || !t->FHideSelection;
    look.textBack = clNone;
    look.fill = look.selected = true;
    look.back = focused ? t->FFocusedSelectColor : t->FHideSelectColor;
    look.text = focused ? t->FFocusedSelectTextColor : t->FHideSelectTextColor;
  }
  // The drop target's fill modes take over here as well, and they too clear the text background.
  if (item == FDropTrg && (selectColumn || t->FRowSelect)) {
    if (t->FDragTrgDrawMode == ColorRect) {
      look.fill = true;
      look.back = FDropAcc ? t->FDragRectAcceptColor : t->FDragRectDenyColor;
      look.text = clBtnText;
      look.textBack = clNone;
    } else if (t->FDragTrgDrawMode == SelColorRect) {
      look.fill = true;
      look.back = clHighlight;
      look.text = clHighlightText;
      look.textBack = clNone;
    }
  }
  const bool plainFill = t->FBackgroundType == bgtColorFill && !t->FImgForm;
  // During a size-move Paint draws no background, so a cell that decided no colour is filled with
  // the tree's colour. Otherwise it would show stale pixels.
  if (t->FInSizeMove && plainFill && !look.fill) {
    look.fill = true;
    look.back = t->FBkColor;
  }
}

namespace {

constexpr UINT kEllipses = DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS;
// What a cell style's text flags decide; the alignment across is the
// section's, and prefixes are never processed.
constexpr UINT kStyleTextFlags = DT_SINGLELINE | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK | DT_EXPANDTABS | kEllipses;

}  // namespace

UINT TElTreeView::TextFlagsOf(TElTreeItem* item, const TElCellStyle* style) const {
  // A style's flags are masked, so alignment across and prefix handling always come from
  // elsewhere.
  if (style) return static_cast<UINT>(style->TextFlags()) & kStyleTextFlags;
  // Without a style, text is centred unless its row is taller than a line.
  const bool tall = (item->Multiline() || item->IsHTML()) && item->GetHeight() > FOwner->FLineHeight;
  return tall ? 0u : static_cast<UINT>(DT_VCENTER);
}

int TElTreeView::VerticalTextOffset(UINT flags, int room) {
  // The room is the free height left over; text taller than the cell stays at the top. Example:
  // room 9 with DT_VCENTER gives 4, and with DT_BOTTOM it gives 9.
  if (room <= 0) return 0;
  if (flags & DT_BOTTOM) return room;
  return (flags & DT_VCENTER) ? room / 2 : 0;
}

TElCellStyle* TElTreeView::MainCellStyle(TElTreeItem* item) {
  if (!item->UseStyles()) return nullptr;
  // In virtual mode, the handler fills the one scratch style with column -1 for the main cell.
  // Every virtual request reuses that object, so the result stays valid only until the next cell
  // asks.
  if (FOwner->FVirtualityLevel == vlNone || !FScratchStyle) return item->MainStyle();
  FOwner->DoVirtualStyleNeeded(item, -1, FScratchStyle);
  return FScratchStyle;
}

const TElCellStyle* TElTreeView::MainTextStyle(TElTreeItem* item) {
  // Returns the main cell style only when it brings its own look instead of the tree's.
  const TElCellStyle* style = MainCellStyle(item);
  return style && !style->UseTreeLook() ? style : nullptr;
}

void TElTreeView::DrawCellText(TCanvas* canvas, TElTreeItem* item, const TElFString& text, TElHTMLData* html,
                               TRect r, UINT align, TColor color, const TCellLook& look) {
  // An empty rectangle draws nothing, not even the text background.
  if (r.right <= r.left || r.bottom <= r.top) return;
  HDC dc = canvas->Handle();
  if (look.textBack != clNone) FillColour(dc, r, look.textBack);
  const UINT styleFlags = TextFlagsOf(item, look.style);
  // HTML is drawn by the renderer, moved down by the vertical alignment against its laid-out
  // height. The renderer's data is cleared again so it does not keep pointing at this item's data.
  if (html && item->IsHTML()) {
    FRender->SetData(html);
    TRect area = r;
    area.top += VerticalTextOffset(styleFlags, r.bottom - r.top - html->TextHeight);
    FRender->DrawTextEx(canvas, TPoint{0, 0}, clNone, clNone, clNone, clNone, color, true, area);
    FRender->SetData(nullptr);
    return;
  }
  // With a style, the style's flags decide. Without one, a single-line item gets one line, an end
  // ellipsis and TextFlagsOf's vertical centring.
  UINT flags = DT_NOPREFIX | align;
  if (look.style)
    flags |= styleFlags;
  else if (!item->Multiline())
    flags |= DT_SINGLELINE | DT_END_ELLIPSIS | styleFlags;
  // Only the line breaks in a multi-line item's text start new lines.
  if (item->Multiline()) flags &= ~(DT_SINGLELINE | kEllipses);
  // Example: a 40-pixel rectangle holding two 16-pixel lines gives room 8, so a centred text
  // starts 4 pixels lower. The flags are then dropped so the system does not apply them again.
  if (!(flags & DT_SINGLELINE) && (flags & (DT_VCENTER | DT_BOTTOM))) {
    // The system aligns single lines only: the lines are measured and moved.
    TRect extent = r;
    DrawWideText(dc, text.c_str(), static_cast<int>(text.size()), (flags & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT,
                 extent);
    r.top += VerticalTextOffset(flags, r.bottom - r.top - (extent.bottom - extent.top));
    flags &= ~(DT_VCENTER | DT_BOTTOM);
  }
  canvas->Font()->SetColor(color);
  // A clear brush and the TRANSPARENT mode keep the text from painting over the fill already made.
  // The brush is set back to solid afterwards.
  canvas->Brush()->SetStyle(bsClear);
  canvas->RequiredState(TCanvasStates{csHandleValid, csFontValid, csBrushValid});
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(color)));
  DrawWideText(dc, text.c_str(), static_cast<int>(text.size()), flags, r);
  canvas->Brush()->SetStyle(bsSolid);
}

void TElTreeView::DrawColumnCell(TCanvas* canvas, TElTreeItem* item, TElHeaderSection* section, TRect cell) {
  TCustomElTree* t = FOwner;
  HDC dc = canvas->Handle();
  // What the section says is read first: the handlers of the virtual text
  // and style may delete it.
  const int column = section->Index();
  // Every section property used after the handlers is copied first, so nothing is read from a
  // section that may be gone.
  const bool password = section->Password(), mainStyle = section->UseMainStyle();
  const bool ownerDrawn = section->Style() == ElhsOwnerDraw;
  const UINT align = AlignmentFlags(section->Alignment(), t->FRightAlignedText);
  // Column texts leave out the main tree column, so columns after it shift down by one. Example:
  // with main column 1, column 2 reads text 1 and column 0 reads text 0.
  const int textIndex = column > t->FMainTreeColumn ? column - 1 : column;
  TElFString text;
  if (t->FVirtualityLevel != vlNone) {
    t->DoVirtualTextNeeded(item, column, text);
  } else if (TElWideStrings* texts = item->ColumnText()) {
    // An index outside the item's texts leaves the text empty.
    if (textIndex >= 0 && textIndex < texts->GetCount()) text = texts->Get(textIndex);
  }
  // A password column always shows the same fixed mask, whatever the text or its length.
  if (password) text = L"******";
  TElCellStyle* style = nullptr;
  // Virtual mode asks the handler to fill the scratch style for this column. Otherwise the
  // section's flag chooses the main style or the column's own, and a missing column style falls
  // back to the main one.
  if (t->FVirtualityLevel != vlNone && FScratchStyle) {
    t->DoVirtualStyleNeeded(item, column, FScratchStyle);
    style = FScratchStyle;
  } else if (item->UseStyles()) {
    style = mainStyle ? item->MainStyle() : item->GetStyle(textIndex);
    if (!style) style = item->MainStyle();
  }
  const bool selectColumn = t->FSelectColumn == column;
  TCellLook look;
  DecideCellLook(item, style, selectColumn, look);
  TRect fill = cell;
  // With vertical lines on, the fill stops one pixel short so the line at the cell's right edge is
  // not covered.
  if (t->FVerticalLines) --fill.right;
  if (look.fill) FillColour(dc, fill, look.back);

  // A cell is owner-drawn in three cases: its section is owner-drawn when that is decided by
  // column, its text equals the owner-draw mask when not, or its style says so.
  const bool ownerDraw = (t->FOwnerDrawByColumn && ownerDrawn) ||
                         (!t->FOwnerDrawByColumn && text == t->FOwnerDrawMask) ||
                         (style && item->UseStyles() && style->Style() == ElhsOwnerDraw);
  if (ownerDraw) {
    TRect r = cell;
    InflateRect(&r, -1, -1);
    if (t->FVerticalLines) --r.right;
    t->DoItemDraw(item, canvas, r, column);
  } else if (style && item->UseStyles() && style->Style() == ElhsPictureOnly && style->Picture()) {
    TBitmap* picture = style->Picture();
    // A picture-only style centres the picture in the cell and clips it to the cell.
    const int x = (cell.left + cell.right - picture->Width()) / 2;
    const int y = (cell.top + cell.bottom - picture->Height()) / 2;
    DrawGlyph(dc, picture, x, y, TRect{0, 0, picture->Width(), picture->Height()}, cell, picture->Transparent(),
              picture->TransparentColor());
  } else if (style && item->UseStyles() && style->Control()) {
    TRect r = cell;
    // A style's control paints itself inset by its own border width on every side.
    InflateRect(&r, -style->Control()->BorderWidth(), -style->Control()->BorderWidth());
    style->Control()->Paint(canvas, r);
  } else if (!text.empty()) {
    if (style && item->UseStyles() && !style->UseTreeLook()) {
      canvas->Font()->SetName(style->FontName().empty() ? t->Font()->Name() : style->FontName());
      if (style->FontSize() > 0) canvas->Font()->SetSize(style->FontSize());
      canvas->Font()->SetStyle(style->FontStyles());
    } else {
      canvas->SetFont(t->Font());
    }
    // The hovered row's column text is underlined only when tracking, underlining and row hot
    // tracking are all on.
    if (item == FTrackItem && t->FTracking && t->FUnderlineTracked && t->FRowHotTrack)
      canvas->Font()->SetStyle(canvas->Font()->Style() + TFontStyles{fsUnderline});
    TElHTMLData* html = item->IsHTML() && IsHtmlText(text) ? item->ColumnHTMLData(textIndex) : nullptr;
    const int width = TextWidth(canvas, item, text, html);
    const int ii = t->FItemIndent;
    TRect r = cell;
    // Example: item indent 15, cell.left 100, text width 40. Left alignment gives a rectangle from
    // 103 to 145. Right alignment keeps a 3-pixel inset from the right edge. Centring places width
    // + 3 in the middle, clamped to the cell.
    if (align == DT_CENTER) {
      r.left = std::max(cell.left, (cell.left + cell.right - width - 3) / 2);
      r.right = std::min(cell.right, r.left + width + 3);
    } else if (align == DT_RIGHT) {
      r.right = cell.right - ii / 5;
      r.left = std::max(cell.left, r.right - width);
    } else {
      r.left = cell.left + ii / 5;
      r.right = std::min(cell.left + ii / 3 + width, cell.right);
    }
    // A decided text colour wins. Otherwise the item uses the row's current colour when it takes
    // its parent's colours, or its own colour when it does not.
    TColor color = look.text != clNone ? look.text : (item->ParentColors() ? t->FCurrentTextColor : item->Color());
    DrawCellText(canvas, item, text, html, r, html ? 0 : align, color, look);
  }
  // The column's divider is drawn in bar style only when bar style asks for vertical lines.
  // Otherwise it is drawn for items without a border, or with one when bar-style lines are on.
  const bool verticalLine =
      t->FVerticalLines && (t->FBarStyle ? t->FBarStyleVerticalLines
                                         : (item->BorderStyle() == ibsNone || t->FBarStyleVerticalLines));
  if (verticalLine) TreeLine(dc, cell.right - 1, cell.top, cell.right - 1, cell.bottom + 1, t->FVertDivLinesColor, false);
}

void TElTreeView::DrawMainCell(TCanvas* canvas, TElTreeItem* item, TRect cell, TRect rowRect) {
  TCustomElTree* t = FOwner;
  HDC dc = canvas->Handle();
  const int origin = t->FLeftPosition;
  const int ii = t->FItemIndent;
  TElHeader* header = t->FShowColumns ? t->FHeader : nullptr;
  // The section is the main tree column's; it is null without a header or when no section has that
  // index.
  TElHeaderSection* section = header ? header->Sections()->GetSectionByIndex(t->FMainTreeColumn) : nullptr;
  // Read before the handlers (pictures, virtual style and text), which may
  // delete the section.
  const bool sectionOwnerDrawn = section && section->Style() == ElhsOwnerDraw;
  const bool verticalLine = header && t->FVerticalLines &&
                            (t->FBarStyle ? t->FBarStyleVerticalLines
                                          : (item->BorderStyle() == ibsNone || t->FBarStyleVerticalLines));
  // The uncut rectangle is kept for the divider line, while the cell itself gives up that last
  // pixel.
  TRect full = cell;
  if (verticalLine) --cell.right;
  // Worked out left to right and drawn mirrored when the tree is.
  struct MirrorScope {
    bool& flag;
    ~MirrorScope() { flag = false; }
  } mirrorScope{FMirror};
  // Every part below is laid out left to right and mapped through the mirroring helpers when the
  // tree is right-aligned. FMirrorSum holds the cell's left + right for them. MirrorScope clears
  // FMirror on every exit.
  FMirror = t->FRightAlignedTree;
  FMirrorSum = cell.left + cell.right;
  TElCellStyle* style = MainCellStyle(item);
  TCellLook look;
  DecideCellLook(item, style, true, look);
  if (look.fill) FillColour(dc, cell, look.back);

  // Indent, lines, button, check box and images, left to right.
  const bool rootColumn = (t->FShowRoot && t->FShowLines) || (t->FShowButtons && t->FShowRootButtons);
  TRect rest = cell;
  // The part spans are cleared before any painter records new ones, so a part that is not drawn
  // this time is not hit-tested.
  item->ClearPartSpans();
  rest.left += item->Indent() + (rootColumn ? ii : ii / 5);
  const int level = item->Level();
  // DrawLines moves the left edge by (level - 1) indents itself; the else branch makes the same
  // move without drawing anything.
  if (t->FShowLines && !item->NoTreeLines())
    DrawLines(canvas, item, rowRect, rest);
  else
    rest.left += (level - 1) * ii;
  TElTreeItem* topLevel = item->GetTopLevelItem();
  // If the item's top-level ancestor has no button, the root column is taken back for every row
  // under it.
  if (rootColumn && topLevel && topLevel->NoButton()) rest.left -= ii;
  if (t->FShowButtons && !item->NoButton() && (level > 0 || t->FShowRootButtons) &&
      (item->HasVisibleChildren() || item->AlwaysButton() || t->FShowLeafButton))
    DrawButton(canvas, item, rowRect, rest);
  // The button's indent is always skipped, drawn or not, so texts at one level line up.
  rest.left += ii;
  if (t->FShowCheckboxes) DrawCheckBox(canvas, item, rowRect, rest);
  // The image flags are cleared here and set again by DrawImages for each list it lays out.
  item->SetImageDrawn(false);
  item->SetImage2Drawn(false);
  if (t->FShowImages) DrawImages(canvas, item, rowRect, rest);

  // Plain means no tree parts at all. The text span then starts at the gap before the text, so a
  // click there still counts as on the text.
  const bool plain = !t->FShowButtons && !t->FShowLines && !t->FShowImages && !t->FShowCheckboxes;
  const TElFString text = item->GetText();
  const bool ownerDraw = (t->FOwnerDrawByColumn && sectionOwnerDrawn) ||
                         (!t->FOwnerDrawByColumn && text == t->FOwnerDrawMask) ||
                         (style && style->Style() == ElhsOwnerDraw);
  if (ownerDraw) {
    TRect r = rest;
    r.left += ii / 3;
    if (r.right > r.left) {
      const TRect span = MirrorRect(TRect{plain ? rest.left : r.left, r.top, r.right, r.bottom});
      // Spans are stored with the origin added, which makes them independent of the scroll
      // position.
      item->SetTextSpan(span.left + origin, span.right + origin);
      t->DoItemDraw(item, canvas, MirrorRect(r), t->FMainTreeColumn);
    } else {
      // With no room left, a zero-width span at the left edge is recorded so nothing stale
      // remains.
      item->SetTextSpan(MirrorX(rest.left, 0) + origin, MirrorX(rest.left, 0) + origin);
    }
  } else {
    const int gapLeft = rest.left;
    rest.left += ii / 3;
    // A picture-only style puts the picture where the text would go, centred in the row's height
    // and clipped to the cell. Its span covers the picture's width, capped at the cell's right
    // edge.
    if (style && style->Style() == ElhsPictureOnly && style->Picture()) {
      TBitmap* picture = style->Picture();
      const int y = (rowRect.top + rowRect.bottom - picture->Height()) / 2;
      DrawGlyph(dc, picture, MirrorX(rest.left, picture->Width()), y, TRect{0, 0, picture->Width(), picture->Height()},
                cell, picture->Transparent(), picture->TransparentColor());
      const TRect span = MirrorRect(TRect{rest.left, 0, std::min(rest.left + picture->Width(), rest.right), 0});
      item->SetTextSpan(span.left + origin, span.right + origin);
    } else {
      TFont* font = canvas->Font();
      font->Assign(t->Font());
      // An item with its own style gets exactly its bold, italic, underline and strike-out.
      // Otherwise the tree's font style stays.
      if (!item->ParentStyle()) {
        TFontStyles styles;
        if (item->Bold()) styles.Include(fsBold);
        if (item->Italic()) styles.Include(fsItalic);
        if (item->Underlined()) styles.Include(fsUnderline);
        if (item->StrikeOut()) styles.Include(fsStrikeOut);
        font->SetStyle(styles);
      }
      const bool hot = item == FTrackItem && t->FTracking;
      if (hot && t->FUnderlineTracked) font->SetStyle(font->Style() + TFontStyles{fsUnderline});
      TElHTMLData* html = item->IsHTML() && IsHtmlText(text) ? item->HTMLData() : nullptr;
      const int width = TextWidth(canvas, item, text, html);
      // The text rectangle starts one pixel before the left edge and is three pixels wider than
      // the text, capped at the cell's end.
      TRect r{rest.left - 1, cell.top, std::min(rest.left + width + 3, rest.right), cell.bottom};
      if (r.right <= r.left) {
        item->SetTextSpan(MirrorX(rest.left, 0) + origin, MirrorX(rest.left, 0) + origin);
      } else {
        // The colour starts as the tree's or the item's own. Hot tracking changes it unless the
        // item is selected. A decided colour wins when there is a selection, a row text colour or
        // a cell fill.
        TColor color = item->ParentColors() ? t->FTextColor : item->Color();
        if (hot && !look.selected) color = t->FTrackColor;
        if (look.text != clNone && (look.selected || FRowTextSet || look.fill)) color = look.text;
        const TRect drawn = MirrorRect(r);
        // The item's own background goes only behind its text, never behind the selection.
        if (!item->ParentColors() && item->UseBkColor() && !look.selected) FillColour(dc, drawn, item->BkColor());
        // The rectangle loses one pixel on the side where the text starts: the right when
        // mirrored, the left otherwise.
        const TRect textRect =
            FMirror ? TRect{drawn.left, r.top, drawn.right - 1, r.bottom} : TRect{r.left + 1, r.top, r.right, r.bottom};
        DrawCellText(canvas, item, text, html, textRect, FMirror ? DT_RIGHT : DT_LEFT, color, look);
        // The gap before the text belongs to it when nothing else is drawn.
        const TRect span = MirrorRect(TRect{plain ? gapLeft : r.left - 1, 0, r.right + 1, 0});
        item->SetTextSpan(span.left + origin, span.right + origin);
      }
    }
  }
  if (verticalLine) TreeLine(dc, full.right - 1, full.top, full.right - 1, full.bottom + 1, t->FVertDivLinesColor, false);
}

// ---------------------------------------------------------------- painters

void TElTreeView::RecordPartSpan(TElTreeItem* item, TSTItemPart part, int left, int right) {
  // Empty spans are not recorded. A recorded span is mirrored first and then stored with the
  // origin added, like the text span.
  if (right <= left) return;
  const TRect span = MirrorRect(TRect{left, 0, right, 0});
  item->SetPartSpan(part, span.left + FOwner->FLeftPosition, span.right + FOwner->FLeftPosition);
}

void TElTreeView::DrawLines(TCanvas* canvas, TElTreeItem* item, const TRect& rowRect, TRect& cell) {
  TCustomElTree* t = FOwner;
  HDC dc = canvas->Handle();
  const int ii = t->FItemIndent;
  const bool filtered = t->FFilteredVisibility;
  const bool dotted = t->FLinesStyle == psDot;
  const TColor color = t->FLinesColor;
  const int level = item->Level();
  // Level L's column starts (L - 1) indents after the cell's left edge:
  // the top level's column lies in the root indent before it.
  auto columnLeft = [&](int l) { return cell.left + (l - 1) * ii; };
  // The horizontal stub is drawn at the row's middle, using integer division.
  const int mid = (rowRect.top + rowRect.bottom) / 2;
  const int saved = SaveDC(dc);
  const TRect clip = cell;
  const TRect clipped = MirrorRect(TRect{clip.left - ii, clip.top, clip.right, clip.bottom});
  IntersectClipRect(dc, clipped.left, clipped.top, clipped.right, clipped.bottom);
  // Vertical lines are mirrored as one-pixel-wide objects, so they keep their place within the
  // column.
  auto vertical = [&](int x, int top, int bottom) { TreeLine(dc, MirrorX(x, 1), top, MirrorX(x, 1), bottom, color, dotted); };
  auto stub = [&](int x1, int x2, int y) {
    const TRect span = MirrorRect(TRect{x1, y, x2, y});
    TreeLine(dc, span.left, y, span.right, y, color, dotted);
  };

  // The ancestors' lines that pass through this row.
  std::vector<TElTreeItem*> chain;
  // The chain runs from the parent up to the top level. Each ancestor owns one column to the left
  // of this item's.
  for (TElTreeItem* p = item->Parent(); p; p = p->Parent()) chain.push_back(p);
  for (TElTreeItem* a : chain) {
    const int l = a->Level();
    if (l == 0 && !t->FShowRoot) continue;
    // An ancestor's line passes through this row only when a later sibling of that ancestor still
    // shows below it.
    if (!NextShownSibling(a, filtered)) continue;
    const int x = columnLeft(l) + ii / 2;
    vertical(x, rowRect.top, rowRect.bottom);
  }
  const int x = columnLeft(level) + ii / 2;
  const int stubRight = columnLeft(level) + ii;
  const bool hasNext = NextShownSibling(item, filtered) != nullptr;
  // A top-level item gets lines only with ShowRoot. Its line reaches up only when an earlier shown
  // sibling exists, and down only when a later one does.
  if (level == 0) {
    if (t->FShowRoot) {
      stub(x, stubRight, mid);
      if (PrevShownSibling(item, filtered)) vertical(x, rowRect.top, mid);
      if (hasNext) vertical(x, mid, rowRect.bottom);
    }
  } else {
    // A nested item's line always reaches up, because above it lies either its parent or an
    // earlier sibling.
    vertical(x, rowRect.top, mid);
    stub(x, stubRight, mid);
    if (hasNext) vertical(x, mid, rowRect.bottom);
  }
  RestoreDC(dc, saved);
  // The cell is moved past the lines' columns. A level-0 item moves it back by one indent, since
  // its column lies before the cell.
  cell.left += (level - 1) * ii;
}

void TElTreeView::DrawButton(TCanvas* canvas, TElTreeItem* item, const TRect& rowRect, TRect& cell) {
  TCustomElTree* t = FOwner;
  const int ii = t->FItemIndent;
  if (cell.right <= cell.left) return;
  // The span is recorded before any glyph is chosen, so the button is hit-tested even when no
  // glyph turns out to be drawn.
  RecordPartSpan(item, HitButton, cell.left, std::min<int>(cell.left + ii, cell.right));
  HDC dc = canvas->Handle();
  const TRect box = MirrorRect(TRect{cell.left, rowRect.top, cell.left + ii, rowRect.bottom});
  // An item always showing a button counts as having children. Only such items can show the opened
  // glyph.
  const bool children = item->HasVisibleChildren() || item->AlwaysButton();
  const bool expanded = item->Expanded();
  const TRect clipBox =
      MirrorRect(TRect{cell.left, rowRect.top, std::min<int>(cell.left + ii, cell.right), rowRect.bottom});
  // The theme path is taken only when the theme functions were found. The glyph is centred in the
  // indent and clipped to the button's box.
  if (t->IsThemeApplied() && GetThemePartSize && DrawThemeBackground) {
    // If the size query fails, the glyph is drawn at 9×9.
    SIZE size{9, 9};
    const int state = expanded && children ? kThemeGlyphOpened : kThemeGlyphClosed;
    GetThemePartSize(t->Theme(), dc, kThemeTreeGlyph, state, nullptr, TS_TRUE, &size);
    const int x = box.left + (ii - size.cx) / 2, y = (box.top + box.bottom - size.cy) / 2;
    const RECT r{x, y, x + size.cx, y + size.cy};
    DrawThemeBackground(t->Theme(), dc, kThemeTreeGlyph, state, &r, &clipBox);
    return;
  }
  TBitmap* glyph;
  TColor transparentColor;
  if (t->FCustomPlusMinus) {
    glyph = !children ? t->FLeafPicture : (expanded ? t->FMinusPicture : t->FPlusPicture);
    if (!glyph || glyph->Empty()) return;
    // A custom glyph's transparent colour is its bottom-left pixel; a built-in one's is the pixel
    // one in from that corner.
    transparentColor = glyph->Canvas()->Pixels(0, glyph->Height() - 1);
  } else {
    glyph = ElTreeBuiltInGlyph(!children ? TElTreeGlyph::Leaf : (expanded ? TElTreeGlyph::Minus : TElTreeGlyph::Plus));
    if (!glyph || glyph->Empty()) return;
    transparentColor = glyph->Canvas()->Pixels(1, glyph->Height() - 2);
  }
  // Custom glyphs are all placed by the plus picture's size, so leaf, plus and minus sit at one
  // spot even if their sizes differ.
  const TBitmap* sizing = t->FCustomPlusMinus && t->FPlusPicture && !t->FPlusPicture->Empty() ? t->FPlusPicture : glyph;
  const int x = box.left + (ii - sizing->Width()) / 2;
  const int y = (box.top + box.bottom - sizing->Height()) / 2;
  DrawGlyph(dc, glyph, x, y, TRect{0, 0, glyph->Width(), glyph->Height()}, clipBox, t->FPlusMinusTransparent,
            transparentColor);
}

void TElTreeView::DrawCheckBox(TCanvas* canvas, TElTreeItem* item, const TRect& rowRect, TRect& cell) {
  TCustomElTree* t = FOwner;
  // An item without a check box draws nothing, records no span and leaves the cell as it is.
  if (!item->ShowCheckBox()) return;
  HDC dc = canvas->Handle();
  const bool radio = item->CheckBoxType() == ectRadioButton;
  const TElCheckBoxState state = item->CheckBoxState();
  const bool enabled = item->CheckBoxActive();
  const int saved = SaveDC(dc);
  const TRect clip = MirrorRect(cell);
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  int width;
  if (t->FCustomCheckboxes) {
    TBitmap* glyph = radio ? t->FRadioButtonGlyph : t->FCheckBoxGlyph;
    // A custom glyph is a strip of six equal frames. An empty or missing glyph gives width 0, so
    // nothing is drawn and no space is taken.
    width = glyph && !glyph->Empty() ? glyph->Width() / 6 : 0;
    if (width > 0) {
      // Frames go in pairs of enabled and disabled: unchecked 0, checked 2, grayed 4. Example:
      // checked and disabled gives index 3, cut from 3 × width to 4 × width.
      const int index = (state == ecbChecked ? 2 : state == ecbGrayed ? 4 : 0) + (enabled ? 0 : 1);
      const int y = (rowRect.top + rowRect.bottom - glyph->Height()) / 2;
      DrawTransparentBitmapEx(dc, glyph, MirrorX(cell.left, width), y,
                              TRect{index * width, 0, (index + 1) * width, glyph->Height()}, glyph->TransparentColor());
    }
  } else if (t->IsThemeApplied() && ThemesAvailable) {
    TElThemeHandle theme;
    // The BUTTON theme is opened for this call. If opening fails, the box keeps the 13×13 size and
    // nothing is drawn.
    theme.Open(t->HandleAllocated() ? t->Handle() : nullptr, L"BUTTON");
    const int part = radio ? kThemeRadioButton : kThemeCheckBox;
    // Example: checked gives state 5, and checked and disabled gives 8.
    const int stateId = (state == ecbChecked ? 5 : state == ecbGrayed ? 9 : 1) + (enabled ? 0 : 3);
    SIZE size{13, 13};
    if (theme) GetThemePartSize(theme.Get(), dc, part, stateId, nullptr, TS_TRUE, &size);
    width = size.cx;
    const int y = (rowRect.top + rowRect.bottom - size.cy) / 2;
    const int x = MirrorX(cell.left, size.cx);
    const RECT r{x, y, x + size.cx, y + size.cy};
    if (theme) DrawThemeBackground(theme.Get(), dc, part, stateId, &r, nullptr);
  } else {
    width = t->FCheckBoxSize;
    const int y = (rowRect.top + rowRect.bottom - width) / 2;
    const int x = MirrorX(cell.left, width);
    RECT r{x, y, x + width, y + width};
    UINT flags = radio ? DFCS_BUTTONRADIO : item->CheckBoxType() == ect3SCheckBox ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK;
    if (state == ecbChecked) flags |= DFCS_CHECKED;
    // A grayed box is drawn as a checked three-state box, whatever its type.
    if (state == ecbGrayed) flags |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (!enabled) flags |= DFCS_INACTIVE;
    DrawFrameControl(dc, &r, DFC_BUTTON, flags);
  }
  RestoreDC(dc, saved);
  // The cell is moved past the box's width even when the box was clipped or not drawn.
  RecordPartSpan(item, HitCheckBox, cell.left, std::min<int>(cell.left + width, cell.right));
  cell.left += width;
}

void TElTreeView::DrawImages(TCanvas* canvas, TElTreeItem* item, const TRect& rowRect, TRect& cell) {
  TCustomElTree* t = FOwner;
  HDC dc = canvas->Handle();
  // The gap is put before an image only when something was drawn before it in this cell, either
  // the check box or the other image.
  const int gap = t->FItemIndent / 3;
  bool preceded = t->FShowCheckboxes && item->ShowCheckBox();
  // Focused, selected or expanded items show their state image index instead of the normal one.
  const bool stateImage = item->Focused() || item->Selected() || item->Expanded();
  const bool drawSelected =
      t->FChangeStateImage && (item->Selected() || (item->Focused() && t->FRowSelect));
  auto one = [&](TImageList* list, int stateIndex, int index, int overlay, bool showEmpty, bool second) {
    if (!list) return;
    int i = stateImage ? stateIndex : index;
    // An index of -1 is handed to the picture handler, and the value afterwards is checked against
    // the list.
    if (i == -1) {
      if (second)
        t->DoGetPicture2(item, i);
      else
        t->DoGetPicture(item, i);
    }
    const bool valid = i >= 0 && i < list->Count();
    // An invalid index takes no space unless empty images are shown. In that case the space and
    // span are kept but nothing is drawn.
    if (!valid && !showEmpty) return;
    if (preceded) cell.left += gap;
    if (valid && cell.left < cell.right) {
      const int y = (rowRect.top + rowRect.bottom - list->Height()) / 2;
      const int saved = SaveDC(dc);
      const TRect clip = MirrorRect(cell);
      IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
      UINT style = ILD_TRANSPARENT | (drawSelected ? ILD_SELECTED : 0);
      // Overlay indexes 0 to 3 are accepted and passed to the image list as overlays 1 to 4; other
      // values are ignored.
      if (overlay >= 0 && overlay < 4) style |= INDEXTOOVERLAYMASK(overlay + 1);
      ImageList_DrawEx(list->Handle(), i, dc, MirrorX(cell.left, list->Width()), y, 0, 0, CLR_NONE, CLR_DEFAULT,
                       style);
      RestoreDC(dc, saved);
    }
    RecordPartSpan(item, second ? HitImage2 : HitImage, cell.left, std::min<int>(cell.left + list->Width(), cell.right));
    cell.left += list->Width();
    preceded = true;
    if (second)
      item->SetImage2Drawn(true);
    else
      item->SetImageDrawn(true);
  };
  // The second list is laid out before the first, so its image sits nearer the tree lines.
  one(t->FImages2, item->StateImageIndex2(), item->ImageIndex2(), item->OverlayIndex2(), t->FShowEmptyImages2, true);
  one(t->FImages, item->StateImageIndex(), item->ImageIndex(), item->OverlayIndex(), t->FShowEmptyImages, false);
}

// ---------------------------------------------------------------- drag image

void TElTreeView::BuildDragImages() {
  TCustomElTree* t = FOwner;
  // Any earlier drag image list is freed first, so every exit below leaves either a fresh list or
  // none.
  if (FDragImages) {
    FDragImages->Free();
    FDragImages = nullptr;
  }
  if (t->FDragImageMode == dimNever) return;
  // Finds the first and last selected visible rows and counts the selected ones.
  int first = -1, last = -1, count = 0;
  for (int i = 0; i < FVisibleRows->Count(); ++i) {
    if (!RowItem(FVisibleRows.get(), i)->Selected()) continue;
    if (first < 0) first = i;
    last = i;
    ++count;
  }
  // No selection gives no image. One-item mode also gives none when more than one item is
  // selected.
  if (count == 0 || (t->FDragImageMode == dimOne && count != 1)) return;
  int top = 0;
  for (int i = 0; i < first; ++i) top += RowItem(FVisibleRows.get(), i)->GetHeight();
  int height = 0;
  // The height spans from the first to the last selected row, including unselected rows between
  // them. Those rows stay as background in the image.
  for (int i = first; i <= last; ++i) height += RowItem(FVisibleRows.get(), i)->GetHeight();
  TElHeader* header = t->FShowColumns ? t->FHeader : nullptr;
  TElHeaderSection* main = header ? header->Sections()->GetSectionByIndex(t->FMainTreeColumn) : nullptr;
  // The image is as wide as the main tree column's section, or the client without one.
  const int width = main ? main->Width() : ClientWidth();
  if (width <= 0 || height <= 0) return;
  // Set only when an image is actually built; the early returns keep the previous value.
  FDragImageTop = top;

  TBitmap image;
  image.SetSize(width, height);
  TCanvas* canvas = image.Canvas();
  HDC dc = canvas->Handle();
  FillColour(dc, TRect{0, 0, width, height}, t->FBkColor);
  const int ii = t->FItemIndent;
  const bool rootColumn = (t->FShowRoot && t->FShowLines) || (t->FShowButtons && t->FShowRootButtons);
  int y = 0;
  for (int i = first; i <= last; ++i) {
    TElTreeItem* item = RowItem(FVisibleRows.get(), i);
    const int h = item->GetHeight();
    const TRect row{0, y, width, y + h};
    y += h;
    if (!item->Selected()) continue;
    // The text starts after the root column and one indent per level. The item's own indent is not
    // added here, unlike in the view.
    int x = (rootColumn ? ii : ii / 5) + item->Level() * ii;
    const TElFString text = item->GetText();
    // Only the owner-draw mask leads to owner drawing here; section and style owner drawing are
    // not consulted.
    if (!t->FOwnerDrawByColumn && text == t->FOwnerDrawMask) {
      t->DoItemDraw(item, canvas, TRect{x, row.top, width, row.bottom}, t->FMainTreeColumn);
      continue;
    }
    if (t->FShowImages && t->FImages) {
      // Unlike the view, expansion does not pick the state image here, and the second image list
      // is not drawn.
      int index = item->Selected() || item->Focused() ? item->StateImageIndex() : item->ImageIndex();
      if (index == -1) t->DoGetPicture(item, index);
      if (index >= 0 && index < t->FImages->Count()) {
        ImageList_Draw(t->FImages->Handle(), index, dc, x, (row.top + row.bottom - t->FImages->Height()) / 2,
                       ILD_TRANSPARENT);
        x += t->FImages->Width();
      }
    }
    x += ii / 3;
    canvas->SetFont(t->Font());
    TFontStyles styles;
    if (item->Bold()) styles.Include(fsBold);
    if (item->Italic()) styles.Include(fsItalic);
    if (item->Underlined()) styles.Include(fsUnderline);
    if (item->StrikeOut()) styles.Include(fsStrikeOut);
    canvas->Font()->SetStyle(styles);
    TElHTMLData* html = item->IsHTML() && IsHtmlText(text) ? item->HTMLData() : nullptr;
    const UINT align = t->FRightAlignedText ? DT_RIGHT | DT_RTLREADING : DT_LEFT;
    // An empty look means no fill, no style and no text background, so only the text itself lands
    // on the image.
    DrawCellText(canvas, item, text, html, TRect{x, row.top, width, row.bottom}, align,
                 item->ParentColors() ? t->FTextColor : item->Color(), TCellLook{});
  }
  FDragImages = new TDragImageList(this, width, height);
  // Pixels in the tree's background colour become the transparent part of the drag image.
  FDragImages->AddMasked(&image, t->FBkColor);
}
