// The frame's line height, its scrolling entry points in tree coordinates
// and the operations that expand, collapse or bring items into view.
#include <algorithm>
#include <cstdlib>

#include "ElTree.hpp"

// ---------------------------------------------------------------- line height

namespace {

// A missing or empty bitmap contributes no height.
int GlyphHeight(const TBitmap* glyph) { return glyph && !glyph->Empty() ? glyph->Height() : 0; }

}  // namespace

// Takes the largest of the image heights (when images are shown), the indent, the font height with
// padding and the check-box sizes, then adds 2 for bar style or 1 for horizontal lines. For
// example, with images of 16, an indent of 16 and a font height of -13, the font gives 13 + 4 =
// 17, and horizontal lines make it 18.
int TCustomElTree::DefineLineHeight() {
  int height = 0;
  if (FShowImages) {
    height = FImages ? FImages->Height() : 0;
    if (FImages2) height = std::max(height, FImages2->Height());
  }
  height = std::max(height, FItemIndent);
  // A negative font height is a character height, without the leading.
  const int fontHeight = Font()->Height();
  height = std::max(height, std::abs(fontHeight) + (fontHeight < 0 ? 4 : 2));
  if (FShowCheckboxes) {
    if (FCustomCheckboxes)
      height = std::max({height, GlyphHeight(FCheckBoxGlyph), GlyphHeight(FRadioButtonGlyph)});
    else
      height = std::max(height, FItemIndent - 2);
  }
  if (FBarStyle)
    height += 2;
  else if (FHorizontalLines)
    height += 1;
  return height;
}

// Does nothing when the clamped height is unchanged. Otherwise it sets the new height inside an
// update scope, resets each item's height cache to 0xFFFF, flags the view for a full repaint and
// flags a remeasure.
void TCustomElTree::ApplyLineHeight(int height) {
  // The rule's height too: a huge font or image list gives no huge row.
  height = std::clamp(height, kMinLineHeight, kMaxLineHeight);
  if (height == FLineHeight) return;
  TElTreeUpdateScope scope(this);
  FLineHeight = height;
  // A measured row starts from the line height: every cached height goes.
  for (int i = 0; i < FAllItems->Count(); ++i) {
    auto* item = static_cast<TElTreeItem*>(FAllItems->FastGet(i));
    item->FHeightCache = 0xFFFF;
  }
  if (FView) FView->FlagFull();
  FlagRemeasure();
}

// ---------------------------------------------------------------- scrolling

void TCustomElTree::SetTopIndex(int index) {
  if (FView) FView->SetTopIndex(index);
}

void TCustomElTree::SetLeftPosition(int pixels) {
  if (FView) FView->SetLeftPosition(pixels);
}

// The last filled row's index. For example, with FTopIndex 10 and 5 rows filled it gives 14; it
// gives 0 when no rows are filled.
int TCustomElTree::BottomIndex() const {
  const int rows = FView ? FView->FVisibleRows->Count() : 0;
  return rows > 0 ? FTopIndex + rows - 1 : 0;
}

TElTreeItem* TCustomElTree::GetTopItem() {
  if (!FView || FView->FVisibleRows->Count() == 0) return nullptr;
  return static_cast<TElTreeItem*>(FView->FVisibleRows->FastGet(0));
}

// Throws on null. An item with no visible row index (VisIndex below zero) leaves the scroll
// position unchanged.
void TCustomElTree::SetTopItem(TElTreeItem* item) {
  if (!item) throw EElTreeError(LoadStr(SElTreeItemNotSpecified));
  const int row = item->VisIndex();
  if (row >= 0) SetTopIndex(row);
}

// The view gives the rectangle in its own coordinates, and a non-empty one is shifted down by the
// view's top into tree coordinates.
void TCustomElTree::GetItemRect(int rowIndex, TRect& r) {
  r = FView ? FView->GetRowRect(rowIndex) : TRect{0, 0, 0, 0};
  if (FView && !IsRectEmpty(&r)) OffsetRect(&r, 0, FView->Top());
}

TElTreeItem* TCustomElTree::GetItemAtY(int y) { return FView ? FView->GetItemAtY(y - FView->Top()) : nullptr; }

// The outputs are reset first, so a tree without a view reports HitNowhere and column -1.
TElTreeItem* TCustomElTree::GetItemAt(int x, int y, TSTItemPart& itemPart, int& hitColumn) {
  itemPart = HitNowhere;
  hitColumn = -1;
  if (!FView) return nullptr;
  return FView->GetItemAt(x - FView->Left(), y - FView->Top(), itemPart, hitColumn);
}

// Only rows currently filled on screen count, not rows that merely could be scrolled to.
bool TCustomElTree::IsInView(TElTreeItem* item) {
  return item && FView && FView->FVisibleRows->IndexOf(item) >= 0;
}

// ---------------------------------------------------------------- into view

void TCustomElTree::EnsureVisible(TElTreeItem* item) { ScrollItemIntoView(item, false); }

void TCustomElTree::EnsureVisibleBottom(TElTreeItem* item) { ScrollItemIntoView(item, true); }

// Does nothing during an update, for items of another tree and for the hidden root.
void TCustomElTree::ScrollItemIntoView(TElTreeItem* item, bool atBottom) {
  if (!item || !FView || IsUpdating() || item->FOwner != this || item->IsRoot()) return;
  // Measuring the rows and the expand handlers may delete the item (see
  // TItemWatch).
  TElTreeView::TItemWatch watch(FView, item);
  // Fills the rows from the current top first, so an item already on screen causes no scroll.
  FView->FillVisibleRows(FTopIndex);
  if (!watch.Item() || IsInView(item)) return;
  TElTreeUpdateScope scope(this);
  if (!item->FullyExpanded()) item->ExpandAllParents(true);
  if (!watch.Item()) return;
  // VisIndex needs the visible rows recounted after the parents expanded.
  if (FView->FRecountPending) RecountVisibleRows();
  const int row = item->VisIndex();
  // For the bottom, the top index comes from RowsAbove(row); otherwise the item's row becomes the
  // top.
  if (row >= 0) FView->SetTopIndex(atBottom ? FView->RowsAbove(row) : row);
}

// Calls Expand(true) on each of the root's children, all inside one update scope; FullCollapse
// below does the same with Collapse(true).
void TCustomElTree::FullExpand() {
  TElTreeUpdateScope scope(this);
  if (TElTreeItem* root = GetRoot()) root->ForEachChild([](TElTreeItem* item) { item->Expand(true); });
}

void TCustomElTree::FullCollapse() {
  TElTreeUpdateScope scope(this);
  if (TElTreeItem* root = GetRoot()) root->ForEachChild([](TElTreeItem* item) { item->Collapse(true); });
}

// ---------------------------------------------------------------- pictures

namespace {

// Creates the bitmap on first access and wires its change handler only then. The field keeps the
// bitmap, so later calls return the same one.
TBitmap* MadeOnFirstRead(TBitmap*& picture, const TNotifyEvent& onChange) {
  if (!picture) {
    picture = new TBitmap;
    picture->OnChange = onChange;
  }
  return picture;
}

}  // namespace

TBitmap* TCustomElTree::PlusPicture() { return MadeOnFirstRead(FPlusPicture, PictureChangedEvent()); }
TBitmap* TCustomElTree::MinusPicture() { return MadeOnFirstRead(FMinusPicture, PictureChangedEvent()); }
TBitmap* TCustomElTree::LeafPicture() { return MadeOnFirstRead(FLeafPicture, PictureChangedEvent()); }
TBitmap* TCustomElTree::CheckBoxGlyph() { return MadeOnFirstRead(FCheckBoxGlyph, PictureChangedEvent()); }
TBitmap* TCustomElTree::RadioButtonGlyph() { return MadeOnFirstRead(FRadioButtonGlyph, PictureChangedEvent()); }

TNotifyEvent TCustomElTree::PictureChangedEvent() { return TNotifyEvent(this, &TCustomElTree::PictureChanged); }

// A custom button or check-box picture in use changes the rows' look and
// may change their height.
void TCustomElTree::PictureChanged(TObject* sender) {
  // Changes to check-box or radio glyphs matter only while custom check boxes are on, and changes
  // to the other pictures only while custom plus/minus buttons are on.
  const bool glyph = sender == FCheckBoxGlyph || sender == FRadioButtonGlyph;
  if (glyph ? !FCustomCheckboxes : !FCustomPlusMinus) return;
  TElTreeUpdateScope scope(this);
  LayoutChanged();
}
