// Measuring cells: the room the main cell's indent, check box, images and
// text take, another column's text, and the automatic column widths built
// on them. Texts are measured through TElTreeTextMeasurer, so that the
// arithmetic can be checked against a measurer with known answers.
#include <algorithm>
#include <memory>
#include <type_traits>

#include "ElTree.hpp"
#include "ElVCLUtils.hpp"
#include "GraphicsScoped.hpp"

namespace {

// Measures with the system's text measurement in a memory device context
// like the screen's, made once: a scan of every shown row measures each.
class TSystemTextMeasurer final : public TElTreeTextMeasurer {
 public:
  // The memory DC is created on first use and kept for the measurer's lifetime. EOutOfResources is
  // thrown when it cannot be made. DT_CALCRECT makes the call measure without drawing, and the
  // result is the width and height of the computed rectangle.
  TPoint TextExtent(const TElFString& text, TFont* font, UINT flags) override {
    if (!dc_) dc_.reset(CreateCompatibleDC(nullptr));
    if (!dc_) throw EOutOfResources("Out of system resources");
    HGDIOBJ old = SelectObject(dc_.get(), font->Handle());
    TRect r{0, 0, 0, 0};
    DrawWideText(dc_.get(), text.c_str(), static_cast<int>(text.size()), flags | DT_CALCRECT, r);
    SelectObject(dc_.get(), old);
    return TPoint{r.right - r.left, r.bottom - r.top};
  }

 private:
  struct DeleteDc {
    void operator()(HDC dc) const { DeleteDC(dc); }
  };
  // The unique_ptr owns the HDC and releases it with DeleteDC.
  std::unique_ptr<std::remove_pointer_t<HDC>, DeleteDc> dc_;
};

// A single shared measurer serves every tree that has no FTextMeasurer of its own.
TSystemTextMeasurer g_systemMeasurer;

// Case-insensitive prefix test: each leading character is lowered and compared with the lowercase
// tag. For example, "<HTML><b>x" matches, and a text shorter than the tag never matches.
bool StartsWithHtmlTag(const TElFString& text) {
  static const TElFString kTag = L"<html>";
  if (text.size() < kTag.size()) return false;
  for (size_t i = 0; i < kTag.size(); ++i)
    if (towlower(text[i]) != kTag[i]) return false;
  return true;
}

}  // namespace

// A measurer set on the tree overrides the system measurer.
TElTreeTextMeasurer* TCustomElTree::TextMeasurer() const {
  return FTextMeasurer ? FTextMeasurer : &g_systemMeasurer;
}

// The style a column's cell is drawn with, or nil when the item has none.
TElCellStyle* TCustomElTree::CellStyle(TElTreeItem* item, int column) {
  // With vlTextAndStyles, the view's one scratch style is refilled by the handler on every call
  // and returned. Each call therefore overwrites what the previous one returned.
  if (FVirtualityLevel == vlTextAndStyles && FView && FView->FScratchStyle) {
    DoVirtualStyleNeeded(item, column, FView->FScratchStyle);
    return FView->FScratchStyle;
  }
  if (!item->UseStyles()) return nullptr;
  TElHeaderSection* section = FHeader ? FHeader->Sections()->GetSectionByIndex(column) : nullptr;
  // The main column, and sections marked UseMainStyle, use the item's main style.
  if (column == FMainTreeColumn || (section && section->UseMainStyle())) return item->MainStyle();
  const int index = column > FMainTreeColumn ? column - 1 : column;
  // Styles are stored without the main column, like the column texts. A missing index falls back
  // to the main style.
  return index >= 0 && index < item->StylesCount() ? item->GetStyle(index) : item->MainStyle();
}

TElFString TCustomElTree::CellText(TElTreeItem* item, int column) {
  // A negative column, such as -1, is treated as the main column.
  if (column == FMainTreeColumn || column < 0) return item->GetText();
  const int index = column > FMainTreeColumn ? column - 1 : column;
  // Only vlTextAndStyles asks the handler here. Lower virtuality levels read the stored column
  // texts.
  if (FVirtualityLevel == vlTextAndStyles) {
    TElFString text;
    DoVirtualTextNeeded(item, column, text);
    return text;
  }
  TElWideStrings* texts = item->ColumnText();
  // An absent text list or an index out of range gives an empty text.
  return texts && index >= 0 && index < texts->Count() ? texts->Get(index) : TElFString();
}

// Checked in this order: a style marked owner-draw, then the column's header style when
// FOwnerDrawByColumn is set, and otherwise whether the cell text equals FOwnerDrawMask.
bool TCustomElTree::IsOwnerDrawnCell(TElTreeItem* item, int column, TElCellStyle* style) {
  if (style && style->Style() == ElhsOwnerDraw) return true;
  if (FOwnerDrawByColumn) {
    TElHeaderSection* section = FHeader ? FHeader->Sections()->GetSectionByIndex(column) : nullptr;
    return section && section->Style() == ElhsOwnerDraw;
  }
  return CellText(item, column) == FOwnerDrawMask;
}

// The text's extent in the cell's font, with the flags the painter uses.
TPoint TCustomElTree::MeasureCellText(TElTreeItem* item, const TElFString& text, TElCellStyle* style,
                                      TElHTMLData* html) {
  // HTML text that begins with the tag uses the size already laid out in the HTML data instead of
  // being measured.
  if (html && item->IsHTML() && StartsWithHtmlTag(text)) return TPoint{html->TextWidth, html->TextHeight};
  UINT flags = DT_NOPREFIX | DT_VCENTER;
  if (!item->Multiline()) flags |= DT_SINGLELINE;
  if (FRightAlignedText) flags |= DT_RTLREADING;
  if (!style || !item->UseStyles()) return TextMeasurer()->TextExtent(text, Font(), flags);
  // The style's font is the tree's font with the style's name (when non-empty) and size (when
  // non-zero) applied. The style's font styles are always applied.
  TFont font;
  font.Assign(Font());
  if (!style->FontName().empty()) font.SetName(style->FontName());
  if (style->FontSize() != 0) font.SetSize(style->FontSize());
  font.SetStyle(style->FontStyles());
  return TextMeasurer()->TextExtent(text, &font, flags);
}

// Returns the width of the item's two images and their gaps, or 0 when images are hidden. A
// focused, selected, highlighted, or expanded-with-children item uses its state image index. Index
// -1 asks the picture handler. An image counts when its index is within the list, or when empty
// images are shown. An image gets a gap of FItemIndent/3 when a check box or an earlier image is
// also shown. For example, two 16-pixel images with a check box and indent 15 give 16+5+16+5 = 42.
int TCustomElTree::MeasureImages(TElTreeItem* item, bool checkBox) {
  if (!FShowImages) return 0;
  const bool stateful = item->Focused() || item->Selected() || item->ImageHighlighted() ||
                        (item->Expanded() && item->HasChildren());
  int width = 0;
  bool second = false;
  if (FImages2) {
    int index = stateful ? item->StateImageIndex2() : item->ImageIndex2();
    if (index == -1) DoGetPicture2(item, index);
    if ((index >= 0 && index < FImages2->Count()) || FShowEmptyImages2) {
      width += FImages2->Width() + (checkBox ? FItemIndent / 3 : 0);
      second = true;
    }
  }
  if (FImages) {
    int index = stateful ? item->StateImageIndex() : item->ImageIndex();
    if (index == -1) DoGetPicture(item, index);
    if ((index >= 0 && index < FImages->Count()) || FShowEmptyImages)
      width += FImages->Width() + (second || checkBox ? FItemIndent / 3 : 0);
  }
  return width;
}

void TCustomElTree::MeasureCell(TElTreeItem* item, int columnNum, TPoint& size) {
  // A null item measures as zero width and one line high.
  size = TPoint{0, FLineHeight};
  if (!item) return;
  // For example, with indent 17, pad is (17/5)*3 = 9.
  const int pad = (FItemIndent / 5) * 3;
  const bool mainColumn = columnNum == -1 || columnNum == FMainTreeColumn;
  const int column = mainColumn ? FMainTreeColumn : columnNum;
  TElCellStyle* style = CellStyle(item, column);
  if (mainColumn) {
    // The main cell's width adds up the root indent, the level indent, the check box, the images,
    // pad, the content, and the column border. For example, with indent 17, level 2, root lines
    // shown, no check box or images, 40-pixel text and columns with no vertical lines:
    // 17+34+9+40+2 = 102.
    int width = (FShowRoot && FShowLines) || (FShowButtons && FShowRootButtons) ? FItemIndent : FItemIndent / 5;
    width += item->Level() * FItemIndent;
    const bool checkBox = FShowCheckboxes && item->ShowCheckBox();
    // Custom check boxes take a sixth of the radio-button glyph's width.
    if (checkBox) width += FCustomCheckboxes ? RadioButtonGlyph()->Width() / 6 : FCheckBoxSize;
    width += MeasureImages(item, checkBox) + pad;
    if (IsOwnerDrawnCell(item, column, style)) {
      TPoint part{0, 0};
      DoMeasureItemPart(item, column, part);
      width += part.x;
    } else if (style && item->UseStyles() && style->Style() == ElhsPictureOnly) {
      width += (style->Picture() ? style->Picture()->Width() : 0) + 3;
    } else {
      const TPoint text = MeasureCellText(item, item->GetText(), style, item->HTMLData());
      width += text.x;
      size.y = std::max<LONG>(size.y, text.y + 1);
    }
    // With columns shown, 4 pixels are added when vertical lines are drawn and 2 otherwise.
    if (FShowColumns) width += FVerticalLines ? 4 : 2;
    size.x = width;
    return;
  }
  TElHeaderSection* section = FHeader ? FHeader->Sections()->GetSectionByIndex(column) : nullptr;
  if (IsOwnerDrawnCell(item, column, style)) {
    TPoint part{0, 0};
    DoMeasureItemPart(item, column, part);
    // Owner-drawn cells take the handler's size plus pad, and are never shorter than a line.
    size = TPoint{part.x + pad, std::max<int>(FLineHeight, part.y)};
  } else if (style && style->Control()) {
    // A cell holding a control is measured as the full section width, or 0 with no section.
    size = TPoint{section ? section->Width() : 0, FLineHeight};
  } else if (style && style->Style() == ElhsPictureOnly) {
    // Picture-only cells get the picture's own size with no pad, or zero without a picture.
    size = style->Picture() ? TPoint{style->Picture()->Width(), style->Picture()->Height()} : TPoint{0, 0};
  } else {
    // Password sections are measured by their mask, not by their real text.
    const TElFString text = section && section->Password() ? TElFString(L"******") : CellText(item, column);
    const int index = column > FMainTreeColumn ? column - 1 : column;
    const TPoint extent = MeasureCellText(item, text, style, item->ColumnHTMLData(index));
    size = TPoint{pad + extent.x + 2, std::max<int>(FLineHeight, extent.y + 1)};
  }
}

// ---------------------------------------------------------------- column widths

int TCustomElTree::WidestCell(int column) {
  // The tree is held while every row is measured, because measuring runs handlers. With no rows
  // the result is 0.
  TElTreeHoldScope hold(this);
  int widest = 0;
  ForEachRow([&](TElTreeItem* item, int, int) {
    TPoint size{0, 0};
    MeasureCell(item, column, size);
    widest = std::max<int>(widest, size.x);
    return true;
  });
  return widest;
}

void TCustomElTree::AutoSizeColumn(TElHeaderSection* section) {
  if (!section || !FHeader) return;
  // While the tree is updating, the fit is deferred by raising FAutoSizePending and flagging an
  // update.
  if (IsUpdating()) {
    FAutoSizePending = true;
    FlagUpdate();
    return;
  }
  FitColumn(section);
}

// The header's measure of the section or its widest cell: both run
// handlers, which may delete the section.
void TCustomElTree::FitColumn(TElHeaderSection* section) {
  TElHeader::TSectionWatch watch(FHeader, section);
  const int column = section->Index();
  // The width becomes the larger of the header's measure and the widest cell. When a handler
  // deleted the section partway, nothing is set.
  const int measured = FHeader->MeasureSection(section).Width;
  const int widest = watch.Section() ? WidestCell(column) : 0;
  if (watch.Section()) section->SetWidth(std::max(measured, widest));
}

void TCustomElTree::AutoSizeAllColumns() {
  // FAutoSizing blocks re-entry, for example from a width change that triggers another auto-size.
  // The Reset guard clears the flag on every way out, exceptions included.
  if (!FHeader || FAutoSizing) return;
  FAutoSizing = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{FAutoSizing};
  TElHeaderSections* sections = FHeader->Sections();
  // Count() is read again on each pass.
  for (int i = 0; i < sections->Count(); ++i) {
    TElHeaderSection* section = (*sections)[i];
    if (section->AutoSize()) FitColumn(section);
  }
}
