// The view's keys: moving the focus with the selection rules of single and
// multiple selection, expanding and collapsing from the keyboard, and the
// scroll that brings the focused row back into view. Nothing here needs a
// window: HandleKey is what KeyDown does after OnKeyDown.
//
// Handlers run inside these actions (OnChanging, OnItemFocused, the
// selection events) may delete items: see TItemWatch.
#include <algorithm>
#include <optional>

#include "ElTree.hpp"

// Nil is never usable, so a call such as Usable(focused->Parent()) also covers a missing parent.
// With FIgnoreEnabled set, disabled items count as usable too.
bool TElTreeView::Usable(TElTreeItem* item) const { return item && (FOwner->FIgnoreEnabled || item->Enabled()); }

namespace {

// Dereferences the item, so every caller checks Usable first. An item with no visible children
// still counts when it always shows a button.
bool Expandable(TElTreeItem* item) { return item->HasVisibleChildren() || item->AlwaysButton(); }

}  // namespace

int TElTreeView::RowOf(TElTreeItem* item) {
  if (!item || item->IsRoot()) return -1;
  // The pending recount runs first so that FTopIndex, the row list and VisIndex agree.
  if (FRecountPending) FOwner->RecountVisibleRows();
  // Rows on screen answer from the top row; others are counted.
  if (FTopItem && FVisibleRows->Count() > 0 && FVisibleRows->FastGet(0) == FTopItem) {
    const int index = FVisibleRows->IndexOf(item);
    if (index >= 0) return FOwner->FTopIndex + index;
  }
  return item->VisIndex();
}

// ---------------------------------------------------------------- targets

// Measuring the rows runs handlers: the tree is held, and the answer is nil
// when the deletions that waited took it.
TElTreeItem* TElTreeView::GetNextItem(Word key, int& row, bool& wasSelected) {
  return HeldFind([&] { return NextItemFor(key, row, wasSelected); });
}

// Fills row with the target's row, or -1 when there is no target. wasSelected ends as the
// selection state of the returned item.
TElTreeItem* TElTreeView::NextItemFor(Word key, int& row, bool& wasSelected) {
  row = -1;
  wasSelected = false;
  TCustomElTree* t = FOwner;
  if (FRecountPending) t->RecountVisibleRows();
  TElTreeItem* focused = FFocused;
  const int focusedRow = RowOf(focused);
  // Without multi-line rows every row has the same height, so a page is a row count. Otherwise the
  // page comes from RowsBelow and RowsAbove.
  const bool fixed = t->FMultiLineCount == 0;
  TElTreeItem* found = nullptr;
  auto firstUsable = [&]() {
    int at = 0;
    for (TElTreeItem* item = ItemOfRow(0); item; item = RowAfter(item), ++at)
      if (Usable(item)) {
        row = at;
        return item;
      }
    return static_cast<TElTreeItem*>(nullptr);
  };
  switch (key) {
    case VK_UP:
    case VK_DOWN: {
      // With no focused row, Up and Down land on the first usable row from the top.
      if (focusedRow < 0) {
        found = firstUsable();
        break;
      }
      const bool down = key == VK_DOWN;
      int at = focusedRow;
      for (TElTreeItem* item = down ? RowAfter(focused) : RowBefore(focused); item;
           item = down ? RowAfter(item) : RowBefore(item)) {
        // The row number advances for disabled rows as well, so it stays the true row of the item
        // reached.
        at += down ? 1 : -1;
        if (Usable(item)) {
          found = item;
          row = at;
          break;
        }
      }
      break;
    }
    case VK_NEXT:
    case VK_PRIOR: {
      // Page keys do nothing without a focused row.
      if (focusedRow < 0) break;
      const bool down = key == VK_NEXT;
      int page;
      if (fixed)
        page = RowsThatFit() - 1;
      else
        page = down ? RowsBelow(t->FTopIndex) - t->FTopIndex : focusedRow - RowsAbove(focusedRow);
      // Enabled items are counted from the focused one on; the last one
      // within the page is the answer.
      found = focused;
      row = focusedRow;
      int count = 0;
      int at = focusedRow;
      // The focused item counts as the first of the page when usable. With page 3 and rows 5
      // (focused) to 8 usable, rows 5, 6 and 7 give counts 1 to 3, row 8 gives 4 and stops the
      // walk, so the answer is row 7.
      for (TElTreeItem* item = focused; item; item = down ? RowAfter(item) : RowBefore(item), at += down ? 1 : -1) {
        if (!Usable(item)) continue;
        if (++count > page) break;
        found = item;
        row = at;
      }
      break;
    }
    case VK_HOME:
      if (!focused) break;
      found = firstUsable();
      if (!found) {
        found = focused;
        // Home with a focus but no usable row keeps the focus and reports the top index as its
        // row.
        row = t->FTopIndex;
      }
      break;
    case VK_END: {
      if (!focused) break;
      // End walks upward from the last visible row to the last usable one, and falls back to the
      // focused item.
      int at = t->FVisibleCount - 1;
      for (TElTreeItem* item = ItemOfRow(at); item; item = RowBefore(item), --at)
        if (Usable(item)) {
          found = item;
          row = at;
          break;
        }
      if (!found) {
        found = focused;
        row = focusedRow;
      }
      break;
    }
    default: break;
  }
  wasSelected = found && found->Selected();
  return found;
}

// ---------------------------------------------------------------- moving

void TElTreeView::NavigateTo(Word key, TElTreeItem*& target, int& row, TShiftState shift) {
  TCustomElTree* t = FOwner;
  const bool multi = t->FMultiSelect;
  const bool usual = t->FSelMode == smUsual;
  const bool ctrl = shift.Contains(ssCtrl);
  const bool withShift = shift.Contains(ssShift);
  // Toggling applies to Ctrl in the usual mode and to any move in the other modes. The previously
  // focused item's state is remembered and put back after the move.
  const bool toggling = multi && ((ctrl && usual) || !usual);
  // Before the move: what the clearing and the focus change may alter.
  const bool hadAnchor = FSelected != nullptr;
  TItemWatch remembered(this, toggling ? FFocused : nullptr);
  TItemWatch anchor(this, multi && withShift ? FSelected : nullptr);
  TItemWatch savedAnchor(this, FSelected);
  const bool rememberedSelected = remembered.Item() && remembered.Item()->Selected();
  const bool anchorSelected = anchor.Item() && anchor.Item()->Selected();
  TItemWatch given(this, target);
  // A plain move in the usual mode clears the selection first, so wasSelected is read only after
  // that.
  if (multi && usual && !ctrl) t->DeselectAll();
  bool wasSelected = given.Item() && given.Item()->Selected();
  TElTreeItem* sought = given.Item();
  // Left and Right arrive with their target already chosen; every other key computes it here.
  if (key != VK_LEFT && key != VK_RIGHT) sought = GetNextItem(key, row, wasSelected);
  TItemWatch to(this, sought);

  if (to.Item()) {
    // The target is flipped against its state before the move, but not when it is the remembered
    // item or when Shift extends a range.
    if (toggling && !withShift && to.Item() != remembered.Item()) to.Item()->SetSelected(!wasSelected);
    if (to.Item() && to.Item() == FFocused) {
      if (multi) {
        to.Item()->SetSelected(true);
        if (!FSelected) FSelected = savedAnchor.Item();
      }
    } else if (to.Item()) {
      t->SetFocusedItemEx(to.Item(), false, true);
      // SetFocusedItemEx may move FSelected; the anchor is restored so that a later Shift range
      // still starts where it did.
      if (multi) FSelected = savedAnchor.Item();
    }
  }
  // The remembered states come back after the focus moved; the range from
  // the anchor ends at the target and takes it in.
  if (toggling && remembered.Item()) remembered.Item()->SetSelected(rememberedSelected);
  // A range is made only if the focus really reached the target.
  if (multi && withShift && to.Item() && FFocused == to.Item()) {
    // An anchor a handler deleted meanwhile starts no range.
    if (anchor.Item() || !hadAnchor) t->SelectRangeEx2(anchor.Item(), to.Item(), false, false);
    if (anchor.Item()) anchor.Item()->SetSelected(anchorSelected);
    if (!anchor.Item() && hadAnchor && to.Item()) to.Item()->SetSelected(true);
  }
  // A plain move makes the new focus the anchor, and in the usual mode selects it.
  if (multi && !ctrl && !withShift && FFocused) {
    FSelected = FFocused;
    if (usual) FFocused->SetSelected(true);
  }
  target = to.Item();
}

void TElTreeView::ScrollAfterMove(Word key, TElTreeItem* target, int row) {
  TCustomElTree* t = FOwner;
  // No scroll happens while the focused item is still in view.
  if (!FFocused || !target || t->IsInView(FFocused)) return;
  const bool fixed = t->FMultiLineCount == 0;
  const int fit = RowsThatFit();
  int top = t->FTopIndex;
  switch (key) {
    case VK_UP:
    case VK_LEFT: top = row; break;
    // With fixed rows the target becomes the second row from the bottom: with 10 rows fitting and
    // row 25, top is 17.
    case VK_DOWN: top = fixed ? row - fit + 2 : RowsAbove(row); break;
    case VK_RIGHT: t->EnsureVisible(ItemOfRow(row)); return;
    case VK_PRIOR: top = fixed ? top - fit + 1 : RowsAbove(top); break;
    case VK_NEXT: top = fixed ? top + fit - 1 : RowsBelow(top); break;
    case VK_HOME: top = 0; break;
    case VK_END: top = t->FVisibleCount - 1; break;
    default: return;
  }
  // Row-based keys with an unknown row (-1) leave the top as it is. Page, Home and End do not
  // depend on the row.
  if (row < 0 && key != VK_PRIOR && key != VK_NEXT && key != VK_HOME && key != VK_END) return;
  SetTopIndex(top);
  RecomputeRows();
}

// ---------------------------------------------------------------- keys

void TElTreeView::KeyDown(Word& key, TShiftState shift) {
  // The base call runs OnKeyDown, which may set key to 0 and so consume it.
  TCustomControl::KeyDown(key, shift);
  // With the standard events switched off only the handler sees the key.
  if (key != 0 && !controlStyle_.Contains(csNoStdEvents)) HandleKey(key, shift);
}

void TElTreeView::HandleKey(Word key, TShiftState shift) {
  // Keys are ignored while a frame selection is in progress.
  if (FFrameSelecting) return;
  TCustomElTree* t = FOwner;
  t->FSelChange = false;
  // Shift wins over Ctrl, so Shift+Ctrl acts as Shift alone.
  if (shift.Contains(ssShift)) shift.Exclude(ssCtrl);
  const bool ctrl = shift.Contains(ssCtrl);
  const bool withShift = shift.Contains(ssShift);
  TElTreeItem* focused = FFocused;
  TElTreeItem* target = nullptr;
  // Work that needs the rows of the finished update, on items a handler
  // may delete meanwhile.
  std::optional<TItemWatch> ensure;
  std::optional<TItemWatch> children;
  std::optional<TItemWatch> moved;
  Word moveKey = 0;
  int row = -1;
  bool notify = true;
  {
    std::optional<TElTreeUpdateScope> scope;
    // In multi-select, all key work runs in one update scope. The scrolling below waits until the
    // scope closes so that it sees the finished rows.
    if (t->FMultiSelect) scope.emplace(t);
    // Shift with '8' expands the whole subtree, as VK_MULTIPLY does below.
    if (key == '8' && withShift) {
      if (Usable(focused) && Expandable(focused)) focused->Expand(true);
    } else {
      Word dir = key;
      // In a right-aligned tree the arrows swap, so they follow the drawn direction.
      if (t->FRightAlignedTree && (key == VK_LEFT || key == VK_RIGHT)) dir = key == VK_LEFT ? VK_RIGHT : VK_LEFT;
      switch (dir) {
        case VK_BACK:
          if (focused && Usable(focused->Parent())) {
            TElTreeItem* parent = focused->Parent();
            ensure.emplace(this, parent);
            t->SetFocusedItemEx(parent, false, true);
          }
          break;
        case VK_SPACE:
          if (t->FMultiSelect && Usable(focused)) {
            TItemWatch item(this, focused);
            if (t->FSelMode == smUsual && !ctrl && !withShift) t->DeselectAll();
            // The deselection's handlers may have deleted the item.
            if (item.Item() && (t->FSelMode == smSimple || (t->FSelMode == smUsual && !ctrl && !withShift)))
              FSelected = item.Item();
            if (item.Item()) item.Item()->SetSelected(!item.Item()->Selected());
            // The event is raised here and FSelChange is cleared, so the check at the end does not
            // raise it a second time.
            t->FSelChange = false;
            t->DoAfterSelectionChange();
          }
          break;
        case VK_LEFT:
          // Movement keys switch off the final after-selection event.
          notify = false;
          if (!focused) break;
          if (focused->Expanded() && Usable(focused)) {
            focused->Collapse(false);
          } else if (TElTreeItem* parent = focused->Parent()) {
            moveKey = VK_LEFT;
            target = parent;
            // The parent's row is computed now, while the rows still match the focused item.
            row = RowOf(parent);
          }
          break;
        case VK_RIGHT:
          notify = false;
          if (!focused) break;
          if (!focused->Expanded() && Usable(focused) && Expandable(focused)) {
            children.emplace(this, focused);
            focused->Expand(false);
          } else if (TElTreeItem* child = focused->Expanded() ? focused->GetFirstVisibleChild() : nullptr) {
            moveKey = VK_RIGHT;
            target = child;
            const int at = RowOf(focused);
            // The first visible child of an expanded item sits one row below it. The rows are
            // flagged for recount because the expansion may have changed them.
            row = at < 0 ? -1 : at + 1;
            FlagRows();
          }
          break;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
          notify = false;
          moveKey = dir;
          break;
        case VK_MULTIPLY:
          if (Usable(focused) && Expandable(focused)) {
            children.emplace(this, focused);
            focused->Expand(true);
          }
          break;
        case VK_ADD:
          // Ctrl with the keypad plus sizes all columns instead of expanding.
          if (ctrl) {
            t->AutoSizeAllColumns();
          } else if (Usable(focused) && !focused->Expanded() && Expandable(focused)) {
            children.emplace(this, focused);
            focused->Expand(false);
          }
          break;
        case VK_SUBTRACT:
          if (Usable(focused) && focused->Expanded()) focused->Collapse(false);
          break;
        case VK_DIVIDE:
          if (Usable(focused)) focused->Collapse(true);
          break;
        default: break;
      }
    }
    if (moveKey != 0) {
      NavigateTo(moveKey, target, row, shift);
      // The moved target is watched past the end of the scope, whose closing may run handlers that
      // delete it.
      moved.emplace(this, target);
    }
  }
  // A watch that has become nil skips its scroll.
  if (moved) ScrollAfterMove(moveKey, moved->Item(), row);
  if (ensure && ensure->Item()) t->EnsureVisible(ensure->Item());
  if (children && children->Item()) ScrollChildrenIntoView(children->Item());
  if (notify && t->FSelChange) {
    t->FSelChange = false;
    t->DoAfterSelectionChange();
  }
}
