// A tree item's own state: links read back, navigation, texts, state bits,
// flags with the tree's counters, check boxes, looks, heights, HTML texts,
// styles and repainting. Structure changes are in ElTreeItemStructure.cpp.
#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "ElTree.hpp"

namespace {

const TElFString kHTMLPrefix = L"<html>";

// Only a text whose opening characters equal the prefix exactly, case included, counts as HTML; a
// text shorter than the prefix never does.
bool StartsWithHTML(const TElFString& text) { return text.compare(0, kHTMLPrefix.size(), kHTMLPrefix) == 0; }

// The state word's bits in the order of the tree's state set.
Byte DeriveState(Word state) {
  // Each known flag maps to one fixed bit, and any other bit of the state word is dropped. For
  // example, a word with the focused and bold flags gives 0x01 | 0x10 = 0x11.
  Byte derived = 0;
  if (state & kStateFocused) derived |= 0x01;
  if (state & kStateSelected) derived |= 0x02;
  if (state & kStateImageHighlighted) derived |= 0x04;
  if (state & kStateExpanded) derived |= 0x08;
  if (state & kStateBold) derived |= 0x10;
  if (state & kStateItalic) derived |= 0x20;
  if (state & kStateUnderlined) derived |= 0x40;
  if (state & kStateStrikeOut) derived |= 0x80;
  return derived;
}

}  // namespace

// ---------------------------------------------------------------- life

TElTreeItem::TElTreeItem(TCustomElTree* owner) : FOwner(owner) {}

// Only multi-select trees keep the selected list up to date (see SetSelected), so only then is the
// item taken out of it.
TElTreeItem::~TElTreeItem() {
  if (GetSelected() && FOwner && FOwner->FMultiSelect && FOwner->FSelectedItems)
    FOwner->FSelectedItems->Remove(this);
  // The children themselves went through deletion first.
  delete FChildren;
  // The pointer is cleared so that the calls below, which may read the children, find no list.
  FChildren = nullptr;
  // The item is no longer linked, so switching HTML off leaves the tree's
  // counters alone.
  FreeMainHTML();
  FreeColumnHTML();
  FreeSortValue();
  FreeStaticData();
}

// Gives the item stored texts. Column text edits come back through OnColumnTextChange. The main
// style starts from the tree's font. The owning pointer is released into the raw FStaticData,
// which FreeStaticData deletes.
void TElTreeItem::CreateStaticData() {
  auto data = std::make_unique<TElTreeItemStaticData>();
  data->ColumnText = std::make_unique<TElWideStringList>();
  data->ColumnText->OnChange = TNotifyEvent(this, &TElTreeItem::OnColumnTextChange);
  data->MainStyle = std::make_unique<TElCellStyle>(this);
  TElCellStyle* style = data->MainStyle.get();
  if (FOwner) {
    style->FFontSize = FOwner->Font()->Size();
    style->FFontStyles = FOwner->Font()->Style();
    style->FFontName = FOwner->Font()->Name();
  }
  style->FUseTreeLook = true;
  FStaticData = data.release();
}

void TElTreeItem::FreeStaticData() {
  if (!FStaticData) return;
  // The column list's change handler is detached first, so no change notice from the list reaches
  // OnColumnTextChange while the data is being freed.
  if (FStaticData->ColumnText) FStaticData->ColumnText->OnChange = nullptr;
  delete FStaticData;
  FStaticData = nullptr;
}

TElTreeItemStaticData::TElTreeItemStaticData() = default;
TElTreeItemStaticData::~TElTreeItemStaticData() = default;

// ---------------------------------------------------------------- links

TElTreeItem* TElTreeItem::Parent() const { return FParent == FRoot ? nullptr : FParent; }

// The result counts the ancestors below the root. A top-level item gives 0, its child gives 1, and
// the root gives -1.
int TElTreeItem::Level() const {
  if (IsRoot()) return -1;
  int level = 0;
  for (TElTreeItem* p = FParent; p && p != FRoot; p = p->FParent) ++level;
  return level;
}

// For a top-level item the parent is the root, so this is the position among the top-level items.
// An unlinked item gives -1.
int TElTreeItem::Index() const { return FParent && FParent->FChildren ? FParent->FChildren->IndexOf(const_cast<TElTreeItem*>(this)) : -1; }

// The hint is trusted only if the slot it names still holds this item. For example, with hint 5
// and slot 5 holding this item, no search runs. Otherwise a linear search runs and its result
// becomes the new hint; a failed search stores -1, so the next call searches again.
int TElTreeItem::AbsoluteIndex() const {
  if (IsRoot() || !FOwner || !FParent) return -1;
  TElList* all = FOwner->FAllItems.get();
  if (FIndexHint >= 0 && FIndexHint < all->Count() && all->FastGet(FIndexHint) == this) return FIndexHint;
  FIndexHint = all->IndexOf(const_cast<TElTreeItem*>(this));
  return FIndexHint;
}

int TElTreeItem::VisIndex() const { return FList ? FList->GetVisibleIndex(const_cast<TElTreeItem*>(this)) : -1; }

// Follows last children down to a leaf. This is the last item of the subtree in depth order, or
// the item itself when it has no children.
TElTreeItem* TElTreeItem::LastDescendant() const {
  const TElTreeItem* item = this;
  while (item->FChildren && item->FChildren->Count() > 0)
    item = static_cast<TElTreeItem*>(item->FChildren->Last());
  return const_cast<TElTreeItem*>(item);
}

// Only the ancestors are checked, not the item's own expanded bit, so a top-level item is always
// fully expanded.
bool TElTreeItem::FullyExpanded() const {
  for (TElTreeItem* p = FParent; p && p != FRoot; p = p->FParent)
    if (!p->GetExpanded()) return false;
  return true;
}

// Unlike FullyExpanded, the item's own hidden flag counts here too.
bool TElTreeItem::FullyVisible() const {
  for (const TElTreeItem* p = this; p && p != FRoot; p = p->FParent)
    if (p->Hidden()) return false;
  return true;
}

// An item counts as its own descendant. The walk stops before the root, so only the root itself
// matches the root.
bool TElTreeItem::IsDescendantOf(TElTreeItem* item) const {
  if (!item) return false;
  if (item == this) return true;
  for (TElTreeItem* p = FParent; p && p != FRoot; p = p->FParent)
    if (p == item) return true;
  return false;
}

// ---------------------------------------------------------------- navigation

TElTreeItem* TElTreeItem::GetFirstChild() const { return HasChildren() ? static_cast<TElTreeItem*>(FChildren->First()) : nullptr; }

TElTreeItem* TElTreeItem::GetLastChild() const { return HasChildren() ? static_cast<TElTreeItem*>(FChildren->Last()) : nullptr; }

// Out-of-range indexes, including any index on an item without children, give null.
TElTreeItem* TElTreeItem::GetChild(int index) const {
  if (index < 0 || index >= ChildrenCount()) return nullptr;
  return static_cast<TElTreeItem*>(FChildren->FastGet(index));
}

// A child not found among the children gives null. So does the last child, because GetChild
// rejects index + 1.
TElTreeItem* TElTreeItem::GetNextChild(TElTreeItem* child) const {
  if (!FChildren || !child) return nullptr;
  int index = FChildren->IndexOf(child);
  return index < 0 ? nullptr : GetChild(index + 1);
}

TElTreeItem* TElTreeItem::GetPrevChild(TElTreeItem* child) const {
  if (!FChildren || !child) return nullptr;
  int index = FChildren->IndexOf(child);
  return index <= 0 ? nullptr : GetChild(index - 1);
}

TElTreeItem* TElTreeItem::GetNextSibling() const {
  return FParent ? FParent->GetNextChild(const_cast<TElTreeItem*>(this)) : nullptr;
}

TElTreeItem* TElTreeItem::GetPrevSibling() const {
  return FParent ? FParent->GetPrevChild(const_cast<TElTreeItem*>(this)) : nullptr;
}

// Without filtered visibility the hidden flag is ignored and the first child is returned as it is.
TElTreeItem* TElTreeItem::GetFirstVisibleChild() const {
  if (!FOwner || !FOwner->FilteredVisibility()) return GetFirstChild();
  for (int i = 0; i < ChildrenCount(); ++i)
    if (!GetChild(i)->Hidden()) return GetChild(i);
  return nullptr;
}

// Climbs through Parent(), which turns null at the root's children. The root itself has no
// top-level item and gives null.
TElTreeItem* TElTreeItem::GetTopLevelItem() const {
  const TElTreeItem* item = this;
  while (item->Parent()) item = item->Parent();
  return item->IsRoot() ? nullptr : const_cast<TElTreeItem*>(item);
}

bool TElTreeItem::HasVisibleChildren() const {
  if (!FOwner || !FOwner->FilteredVisibility()) return HasChildren();
  return GetFirstVisibleChild() != nullptr;
}

// Steps back one slot in the flat list. An item at slot 0, or one that isn't found (-1), has no
// previous item.
TElTreeItem* TElTreeItem::GetPrev() {
  int index = AbsoluteIndex();
  return index > 0 ? FList->GetItem(index - 1) : nullptr;
}

TElTreeItem* TElTreeItem::GetNext() {
  if (!FList) return nullptr;
  return FList->GetItem(AbsoluteIndex() + 1);
}

// ---------------------------------------------------------------- tree effects

bool TElTreeItem::TreeUpdating() const { return FOwner && FOwner->IsUpdating(); }

// A change of the row's look: while the rows are on the screen without
// columns, the view works its rows out again.
void TElTreeItem::ResetTopRowWhenShown() {
  // Needs an owner with a view. Rows are only affected while the tree shows no columns and every
  // ancestor is expanded.
  if (FOwner->ShowColumns() || !FullyExpanded()) return;
  // Inside the caller's own update only the cached top row goes; outside
  // one the rows are worked out now.
  if (FOwner->UpdateCount() > 1)
    FOwner->FView->ClearTopRowCache();
  else
    FOwner->FView->RecomputeRows();
}

void TElTreeItem::UpdateItem() { UpdateItemCell(-1); }

// Outside an update the view paints what changed now, which runs the paint
// handlers: nothing of the item is read after that.
void TElTreeItem::UpdateItemCell(int sectionIndex) {
  // A section index of -1 stands for the whole row.
  if (!FOwner || Deleting() || !FOwner->FView) return;
  TCustomElTree* tree = FOwner;
  TElTreeView* view = tree->FView;
  // A hidden item under filtering has no row to invalidate, but the view is still updated or
  // flagged below.
  if (!(tree->FilteredVisibility() && Hidden())) view->InvalidateItem(this, sectionIndex);
  if (!tree->IsUpdating())
    view->UpdateView();
  else
    view->FlagRepaint();
}

// ---------------------------------------------------------------- texts

TElFString TElTreeItem::GetText() {
  // An item without static data is virtual: its text is asked from the tree's handler on every
  // call and is never stored.
  if (FStaticData) return FStaticData->Text;
  TElFString text;
  if (FOwner) FOwner->DoVirtualTextNeeded(this, -1, text);
  return text;
}

TElFString TElTreeItem::GetHint() {
  if (FStaticData) return FStaticData->Hint;
  TElFString hint;
  if (FOwner) FOwner->DoVirtualHintNeeded(this, hint);
  return hint;
}

void TElTreeItem::SetHint(const TElFString& value) {
  // A virtual item has nowhere to keep a hint, so the value is dropped.
  if (FStaticData) FStaticData->Hint = value;
}

TElWideStrings* TElTreeItem::ColumnText() const { return ColumnTextList(); }

TElWideStringList* TElTreeItem::ColumnTextList() const {
  return FStaticData ? FStaticData->ColumnText.get() : nullptr;
}

void TElTreeItem::SetText(const TElFString& value) {
  // A virtual or unowned item stores no text and is only repainted; UpdateItem itself does nothing
  // without an owner.
  if (!FStaticData || !FOwner) return UpdateItem();
  FStaticData->Text = value;
  // The handler may delete the item (an edit that left it empty).
  TElTreeView::TItemWatch self(FOwner->FView, this);
  FOwner->DoItemChange(this, icmText);
  if (!self.Item()) return;
  // The repaint is flagged inside the update, whose end may delete the item.
  TElTreeUpdateScope scope(FOwner);
  if (!FOwner->ShowColumns() && FullyExpanded()) {
    ResetTopRowWhenShown();
    FOwner->FView->FlagRepaint();
    FOwner->FlagRemeasure();
  }
  // TextChangeSort counts this function's own update scope when it looks at the update depth.
  TextChangeSort();
  if (!self.Item()) return;
  FOwner->FlagColumnWidths();
  // 0xFFFF marks the height as not measured yet, so the next GetHeight measures again. HTML is
  // rendered first, and returns early if the item was deleted while rendering.
  if ((Multiline() && FOwner->AdjustMultilineHeight()) || IsHTML()) {
    if (IsHTML() && !PrepareMainHTML()) return;
    FHeightCache = 0xFFFF;
    FOwner->FView->FlagFull();
  }
  UpdateItem();
}

// Under the adding sort modes a changed text puts the item among its
// siblings again: at once outside an update, at the end of it inside one.
void TElTreeItem::TextChangeSort() {
  // Only the adding sort modes re-sort on a text edit, and only when sorting by the main tree
  // column or by no section (-1). UpdateCount() > 1 means an update outside SetText's own scope;
  // then, or while a sort runs, the sort is left to FResortPending.
  TSortModes mode = FOwner->SortMode();
  if (mode != smAdd && mode != smAddClick) return;
  int section = FOwner->SortSection();
  if (section != FOwner->MainTreeColumn() && section != -1) return;
  if (!FParent) return;
  if (FOwner->UpdateCount() > 1 || FOwner->SortingDepth() > 0) {
    FOwner->FResortPending = true;
    return;
  }
  SortSiblings();
}

// OnSortBegin may delete the item or its parent.
void TElTreeItem::SortSiblings() {
  // Sorts the parent's direct children only. DoSortEnd runs even when the handlers deleted the
  // parent, so begin and end stay paired.
  TCustomElTree* tree = FOwner;
  TElTreeView::TItemWatch parent(tree->FView, FParent);
  tree->DoSortBegin();
  if (parent.Item()) parent.Item()->SortChildren(false);
  tree->DoSortEnd();
}

// Runs for any edit of the column text list while the item is not being deleted. It has no update
// scope of its own at the sort check, so any open update (IsUpdating) defers the sort.
void TElTreeItem::OnColumnTextChange(TObject* /*sender*/) {
  if (!FOwner || Deleting()) return;
  TElTreeView::TItemWatch self(FOwner->FView, this);
  FOwner->DoItemChange(this, icmColumnText);
  if (!self.Item()) return;
  TSortModes mode = FOwner->SortMode();
  int section = FOwner->SortSection();
  // The sort section must be -1 or a real header section. For example, with 4 sections a sort
  // section of 4 or above does not trigger a re-sort.
  if ((mode == smAdd || mode == smAddClick) && section >= -1 && section < FOwner->HeaderSectionCount() && FParent) {
    if (FOwner->IsUpdating() || FOwner->SortingDepth() > 0) {
      FOwner->FResortPending = true;
    } else {
      SortSiblings();
      if (!self.Item()) return;
    }
  }
  FOwner->FlagColumnWidths();
  if ((Multiline() && FOwner->AdjustMultilineHeight()) || IsHTML()) {
    // The height is reset here before the HTML is prepared; a deleted item then returns at once.
    FHeightCache = 0xFFFF;
    if (IsHTML() && !PrepareColumnHTML()) return;
    TElTreeUpdateScope scope(FOwner);
    FOwner->FView->FlagFull();
  }
  // The end of the update may have run handlers that deleted the item.
  if (self.Item()) UpdateItem();
}

// ---------------------------------------------------------------- state

void TElTreeItem::SetStateWord(Word value) {
  // Every write of the state word goes through here, so the derived byte always matches FState.
  FState = value;
  FDerivedState = DeriveState(value);
}

// Focus is handed to the tree rather than kept as a bit. Unfocusing changes the tree only if this
// item holds the focus.
void TElTreeItem::SetState(int index, bool value) {
  if (!FOwner) return;
  Word bit = 0;
  switch (index) {
    case siFocused:
      if (value)
        FOwner->SetFocusedItem(this);
      else if (FOwner->GetFocusedItem() == this)
        FOwner->SetFocusedItem(nullptr);
      return;
    case siImageHighlighted: case siUnderlined: case siBold: case siItalic: case siStrikeOut:
      // The code takes each of these indexes to be the bit position of its flag in the state word.
      bit = static_cast<Word>(1u << index);
      break;
    default:
      // Selection and expansion have operations of their own.
      return;
  }
  Word state = value ? (FState | bit) : (FState & ~bit);
  if (state == FState) return;
  SetStateWord(state);
  // Bold and italic change the text's measure, so row layout is redone at once, or only the cached
  // top row is dropped during an update.
  if ((index == siBold || index == siItalic) && !FOwner->ShowColumns() && FullyExpanded()) {
    if (!FOwner->IsUpdating())
      FOwner->FView->RecomputeRows();
    else
      FOwner->FView->ClearTopRowCache();
  }
  TElTreeView::TItemWatch self(FOwner->FView, this);
  FOwner->DoItemChange(this, icmState);
  if (self.Item()) UpdateItem();
}

void TElTreeItem::SetSelected(bool value) {
  TCustomElTree* tree = FOwner;
  // Selection is tracked here only in multi-select trees that have a selected list. In any other
  // case, or when the value is unchanged, the item is only repainted.
  if (!tree || IsRoot() || !tree->MultiSelect() || !tree->FSelectedItems || value == GetSelected()) {
    UpdateItem();
    return;
  }
  TElList* list = tree->FSelectedItems.get();
  if (value) {
    // The level is compared with the first selected item. An item on another level is refused
    // silently, without a repaint.
    if (tree->KeepSelectionWithinLevel() && list->Count() > 0) {
      auto* first = static_cast<TElTreeItem*>(list->First());
      if (first != this && first->Level() != Level()) return;
    }
    tree->FSelChange = true;
    SetStateWord(FState | kStateSelected);
    list->Add(this);
  } else {
    tree->FSelChange = true;
    SetStateWord(FState & ~kStateSelected);
    // The latest selected goes first when a frame shrinks.
    const int last = list->Count() - 1;
    if (last >= 0 && list->FastGet(last) == this)
      list->Delete(last);
    else
      list->Remove(this);
    // The view's own pointer to a selected item is cleared, so it never names an item that is no
    // longer selected.
    if (tree->FView && tree->FView->FSelected == this) tree->FView->FSelected = nullptr;
  }
  // Repainted first: the handler may delete the item. A paint now runs the
  // paint's handlers, which may delete it too.
  TElTreeView::TItemWatch self(tree->FView, this);
  UpdateItem();
  if (self.Item()) tree->DoItemSelectedChange(this);
}

void TElTreeItem::SetExpanded(bool value) {
  // The scope gathers the view flags that Expand or Collapse raise and applies them once, when it
  // closes.
  if (value == GetExpanded() || !FOwner) return;
  TElTreeUpdateScope scope(FOwner);
  if (value)
    Expand(false);
  else
    Collapse(false);
}

// The handlers may delete or rebuild the item and its children (a tree
// filled as it opens): each step goes on only with what is still there.
void TElTreeItem::Expand(bool recursive) {
  if (!FOwner) return;
  TElTreeView::TItemWatch self(FOwner->FView, this);
  // The root raises no expanding or expand events. For any other item, the expanding handler can
  // veto through canProcess.
  if (!IsRoot()) {
    bool canProcess = true;
    FOwner->DoItemExpanding(this, canProcess);
    if (!canProcess || !self.Item()) return;
  }
  {
    TElTreeUpdateScope scope(FOwner);
    FOwner->FView->FlagVertical();
    FOwner->FView->FlagRowList();
    SetStateWord(FState | kStateExpanded);
    // ForEachChild returns false when this item itself was deleted during a child's expansion; the
    // rest is then skipped.
    if (recursive && !ForEachChild([](TElTreeItem* child) { child->Expand(true); })) return;
    if (!FOwner->ShowColumns() && FullyExpanded()) FOwner->FView->ClearTopRowCache();
    FOwner->FView->FlagRepaint();
    FOwner->FlagRemeasure();
  }
  // The expand handler runs after the scope closes, so the view is already updated when it sees
  // the item.
  if (!IsRoot() && self.Item()) FOwner->DoItemExpand(this);
}

// Over the children the item has now: one that the handlers of an earlier
// step deleted is skipped, so that the others are all reached.
bool TElTreeItem::ForEachChild(void (*step)(TElTreeItem*)) {
  // The children are copied first, because the step's handlers may add, remove or reorder the real
  // list while the loop runs.
  if (!HasChildren()) return true;
  TElTreeView::TItemWatch self(FOwner->FView, this);
  std::vector<TElTreeItem*> children(static_cast<size_t>(ChildrenCount()));
  for (size_t i = 0; i < children.size(); ++i) children[i] = GetChild(static_cast<int>(i));
  TLiveItems live(FOwner);
  for (TElTreeItem* child : children) {
    if (!live.Alive(child)) continue;
    step(child);
    if (!self.Item()) return false;
  }
  return true;
}

void TElTreeItem::Collapse(bool recursive) {
  if (!FOwner) return;
  TElTreeView::TItemWatch self(FOwner->FView, this);
  if (!IsRoot()) {
    bool canProcess = true;
    FOwner->DoItemCollapsing(this, canProcess);
    if (!canProcess || !self.Item()) return;
  }
  {
    TElTreeUpdateScope scope(FOwner);
    FOwner->FView->FlagVertical();
    FOwner->FView->FlagRowList();
    SetStateWord(FState & ~kStateExpanded);
    // Focus leaves the subtree before any child collapses, so the handlers never see focus inside
    // a closed branch.
    MoveFocusOutOfCollapsed();
    if (!self.Item()) return;
    if (recursive && !ForEachChild([](TElTreeItem* child) { child->Collapse(true); })) return;
    if (FOwner->DeselectChildrenOnCollapse()) {
      // Read again after every deselection, whose handler may change the
      // subtree.
      TElList* all = FOwner->FAllItems.get();
      // The descendants sit right after the item in the flat list, and both the item's position
      // and FDescendants are read again on each turn. For example, an item at slot 10 with 3
      // descendants deselects slots 11, 12 and 13.
      for (int k = 0; self.Item() && k < FDescendants; ++k) {
        const int at = AbsoluteIndex() + 1 + k;
        if (at < all->Count()) static_cast<TElTreeItem*>(all->FastGet(at))->SetSelected(false);
      }
      if (!self.Item()) return;
    }
    if (!FOwner->ShowColumns() && FullyExpanded()) FOwner->FView->ClearTopRowCache();
    FOwner->FView->FlagRepaint();
    FOwner->FlagRemeasure();
  }
  if (!IsRoot() && self.Item()) FOwner->DoItemCollapse(this);
}

// A focus inside the collapsed subtree comes up to this item.
void TElTreeItem::MoveFocusOutOfCollapsed() {
  TCustomElTree* tree = FOwner;
  TElTreeItem* focused = tree->GetFocusedItem();
  // Applies only when the tree moves focus on collapse. With zero or several selected items, focus
  // simply moves here.
  if (!focused || focused == this || !focused->IsDescendantOf(this) || !tree->MoveFocusOnCollapse()) return;
  if (tree->SelectedCount() != 1) {
    tree->SetFocusedItem(this);
    return;
  }
  TElTreeView::TItemWatch self(tree->FView, this), former(tree->FView, focused);
  const bool autoExpand = tree->FAutoExpand;
  // FAutoExpand is off during the focus change and restored afterwards, also when the change
  // throws.
  tree->FAutoExpand = false;
  try {
    tree->SetFocusedItem(this);
  } catch (...) {
    tree->FAutoExpand = autoExpand;
    throw;
  }
  tree->FAutoExpand = autoExpand;
  // The former focused item is deselected only if both items survived and the focus really landed
  // here.
  if (self.Item() && former.Item() && tree->GetFocusedItem() == this) former.Item()->SetSelected(false);
}

void TElTreeItem::ExpandAllParents(bool value) {
  if (!value || !FOwner) return;
  TElTreeView* view = FOwner->FView;
  TElTreeUpdateScope scope(FOwner);
  TElTreeView::TItemWatch self(view, this);
  // The walk climbs every ancestor, the root included, and ends at the root's null parent.
  for (TElTreeItem* p = FParent; p;) {
    if (p->GetExpanded()) {
      p = p->FParent;
      continue;
    }
    TElTreeView::TItemWatch parent(view, p);
    p->Expand(false);
    if (!self.Item()) return;
    // A parent its handlers deleted (after moving this item elsewhere):
    // the walk starts again from this item.
    p = parent.Item() ? parent.Item()->FParent : FParent;
  }
  FOwner->FView->FlagFull();
}

void TElTreeItem::MakeVisible() {
  if (FOwner) FOwner->EnsureVisible(this);
}

// ---------------------------------------------------------------- check box

void TElTreeItem::SetCheckBoxState(TElCheckBoxState value) {
  // States beyond ecbGrayed are refused. With columns shown, only the main tree column's cell is
  // repainted.
  if (value > ecbGrayed || value == FCheckBoxState) return;
  FCheckBoxState = value;
  if (ShowCheckBox() && FOwner && FOwner->ShowCheckboxes()) {
    if (FOwner->ShowColumns())
      UpdateItemCell(FOwner->MainTreeColumn());
    else
      UpdateItem();
  }
}

void TElTreeItem::SetCheckBoxType(TElCheckBoxType value) {
  // Types beyond the radio button are refused. The repaint happens only if the box is drawn for
  // this item.
  if (value > ectRadioButton || value == FCheckBoxType) return;
  FCheckBoxType = value;
  if (ShowCheckBox()) UpdateItem();
}

// A repaint outside an update paints now, which runs the paint's handlers:
// the item is watched across each.
void TElTreeItem::SetChecked(bool value) {
  // The watch exists only when there is a view. Without one, gone() stays false.
  std::optional<TElTreeView::TItemWatch> self;
  if (FOwner && FOwner->FView) self.emplace(FOwner->FView, this);
  const auto gone = [&self] { return self && !self->Item(); };
  Byte state = value ? ecbChecked : ecbUnchecked;
  if (state != FCheckBoxState) SetCheckBoxState(static_cast<TElCheckBoxState>(state));
  if (gone() || !value || FCheckBoxType != ectRadioButton || !FParent) return;
  // A checked radio button unchecks the radio buttons beside it; check
  // boxes among them keep their state.
  for (int i = 0; !gone() && i < FParent->ChildrenCount(); ++i) {
    TElTreeItem* sibling = FParent->GetChild(i);
    if (sibling != this && sibling->FCheckBoxType == ectRadioButton && sibling->FCheckBoxState != ecbUnchecked)
      sibling->SetCheckBoxState(ecbUnchecked);
  }
}

// ---------------------------------------------------------------- flags

int TElTreeItem::MultiLineContribution() const { return UsesDefaultHeight() ? 0 : 1; }

bool TElTreeItem::UsesDefaultHeight() const {
  // An unowned item is treated as if the tree adjusted multiline heights.
  bool adjust = !FOwner || FOwner->AdjustMultilineHeight();
  return TreeLineHeight() && !IsHTML() && !(Multiline() && adjust);
}

void TElTreeItem::ChangeFlags(Cardinal mask, bool value) { StoreFlags(value ? (FFlags | mask) : (FFlags & ~mask)); }

void TElTreeItem::SetFlagsWord(Cardinal flags) {
  // The transient and HTML bits keep their current values. HTML can only be switched through
  // SetIsHTML, which also prepares or frees the rendered data.
  const Cardinal keep = ifTransient | ifIsHTML;
  StoreFlags((flags & ~keep) | (FFlags & keep));
}

// The one place a linked item's flags change: its share of the tree's
// counters moves with them.
void TElTreeItem::StoreFlags(Cardinal flags) {
  // The contributions are taken before and after the write, and only the difference goes to the
  // tree. For example, if only the hidden contribution goes from 0 to 1, the tree gets (0, +1).
  if (flags == FFlags) return;
  // An unlinked item holds no share of the tree's counters, so the flags are just stored.
  if (!Linked() || !FOwner) {
    FFlags = flags;
    return;
  }
  const int multiLine = MultiLineContribution();
  const int hidden = HiddenContribution();
  FFlags = flags;
  FOwner->ChangeCounters(MultiLineContribution() - multiLine, HiddenContribution() - hidden);
}

void TElTreeItem::SetLookFlag(Cardinal bit, bool value) {
  if (HasFlag(bit) == value) return;
  ChangeFlags(bit, value);
  UpdateItem();
}

void TElTreeItem::SetCheckBoxFlag(Cardinal bit, bool value) {
  if (HasFlag(bit) == value) return;
  ChangeFlags(bit, value);
  if (FOwner && FOwner->ShowCheckboxes()) UpdateItem();
}

void TElTreeItem::SetShowCheckBox(bool value) {
  if (ShowCheckBox() == value) return;
  ChangeFlags(ifShowCheckBox, value);
  if (!FOwner || !FOwner->ShowCheckboxes()) return;
  ColumnWidthsChanged();
}

void TElTreeItem::SetUseStyles(bool value) {
  if (UseStyles() == value) return;
  ChangeFlags(ifUseStyles, value);
  if (FOwner) ColumnWidthsChanged();
}

void TElTreeItem::SetHidden(bool value) {
  if (Hidden() == value) return;
  ChangeFlags(ifHidden, value);
  if (!FOwner) return;
  // Without filtered visibility, hidden items keep their rows, so a repaint is enough.
  if (!FOwner->FilteredVisibility()) return UpdateItem();
  TElTreeUpdateScope scope(FOwner);
  FOwner->FView->FlagFull();
  FOwner->FView->FlagRowList();
  FOwner->FlagRemeasure();
  UpdateItem();
}

void TElTreeItem::SetMultiline(bool value) {
  if (Multiline() == value) return;
  if (!FOwner) {
    ChangeFlags(ifMultiline, value);
    return;
  }
  TElTreeUpdateScope scope(FOwner);
  ChangeFlags(ifMultiline, value);
  // The line height rule depends on the multiline flag, so the height is measured again.
  FHeightCache = 0xFFFF;
  if (!FOwner->ShowColumns() && FullyExpanded()) FOwner->FView->ClearTopRowCache();
  FOwner->FView->FlagFull();
  FOwner->FlagRemeasure();
}

void TElTreeItem::SetTreeLineHeight(bool value) {
  if (TreeLineHeight() == value) return;
  if (!FOwner) {
    ChangeFlags(ifTreeLineHeight, value);
    return;
  }
  TElTreeUpdateScope scope(FOwner);
  ChangeFlags(ifTreeLineHeight, value);
  FHeightCache = 0xFFFF;
  FOwner->FView->FlagFull();
  FOwner->FlagRemeasure();
}

void TElTreeItem::SetIsHTML(bool value) {
  if (IsHTML() == value) return;
  // The flag is stored first so that the counters, which read IsHTML through UsesDefaultHeight,
  // see the new value.
  ChangeFlags(ifIsHTML, value);
  FHeightCache = 0xFFFF;
  if (value) {
    ChangeFlags(ifHTMLPrepared, true);
    // False means the item was deleted while its HTML was rendered, so nothing more of it may be
    // touched.
    if (!PrepareHTML()) return;
  } else {
    FreeMainHTML();
    FreeColumnHTML();
  }
  // While the tree is being destroyed, no view flags are raised.
  if (!FOwner || FOwner->IsDestroying()) return;
  TElTreeUpdateScope scope(FOwner);
  if (!FOwner->ShowColumns() && FullyExpanded()) FOwner->FView->ClearTopRowCache();
  FOwner->FView->FlagFull();
  FOwner->FlagRemeasure();
}

// ---------------------------------------------------------------- looks

void TCustomElTree::FlagColumnWidthsFor(TElTreeItem* item) {
  FlagColumnWidths();
  // Without columns, a width change of an item on shown rows also drops the cached top row.
  if (!FShowColumns && item->FullyExpanded() && FView) FView->ClearTopRowCache();
}

// The image indexes share one rule: the columns or the content width follow
// a change while the tree shows images.
void TElTreeItem::SetImageField(std::int32_t& field, int value) {
  // Shared by the four image index setters: the field is a reference to one of the item's members.
  if (field == value) return;
  if (!FOwner) {
    field = value;
    return;
  }
  TElTreeUpdateScope scope(FOwner);
  field = value;
  if (FOwner->ShowImages()) FOwner->FlagColumnWidthsFor(this);
  UpdateItem();
}

void TElTreeItem::SetImageIndex(int value) { SetImageField(FImageIndex, value); }
void TElTreeItem::SetStateImageIndex(int value) { SetImageField(FStateImageIndex, value); }
void TElTreeItem::SetImageIndex2(int value) { SetImageField(FImageIndex2, value); }
void TElTreeItem::SetStateImageIndex2(int value) { SetImageField(FStateImageIndex2, value); }

void TElTreeItem::SetOverlayIndex(std::int8_t value) {
  if (FOverlayIndex == value) return;
  FOverlayIndex = value;
  UpdateItem();
}

void TElTreeItem::SetOverlayIndex2(std::int8_t value) {
  if (FOverlayIndex2 == value) return;
  FOverlayIndex2 = value;
  UpdateItem();
}

void TElTreeItem::SetColor(TColor value) {
  // Under parent colors the item's own color isn't drawn, so there is nothing to repaint.
  if (FColor == value) return;
  FColor = value;
  if (!ParentColors()) UpdateItem();
}

void TElTreeItem::SetBkColor(TColor value) {
  if (FBkColor == value) return;
  FBkColor = value;
  if (!ParentColors() && UseBkColor()) UpdateItem();
}

void TElTreeItem::SetRowBkColor(TColor value) {
  if (FRowBkColor == value) return;
  FRowBkColor = value;
  if (!ParentColors() && UseBkColor()) UpdateItem();
}

void TElTreeItem::SetLineThroughColor(TColor value) {
  if (FLineThroughColor == value) return;
  FLineThroughColor = value;
  if (LineThroughRow()) UpdateItem();
}

void TElTreeItem::SetBorderColor(TColor value) {
  if (FBorderColor == value) return;
  FBorderColor = value;
  if (FBorderStyle == ibsLine) UpdateItem();
}

void TElTreeItem::SetBorderStyle(TElItemBorderStyle value) {
  // Styles beyond ibsLine are refused.
  if (value > ibsLine || FBorderStyle == value) return;
  FBorderStyle = value;
  UpdateItem();
}

void TElTreeItem::SetIndent(int value) {
  if (FIndent == value) return;
  FIndent = value;
  if (FOwner) ColumnWidthsChanged();
}

// The repaint is flagged inside the update, whose end may run handlers that
// delete the item.
void TElTreeItem::ColumnWidthsChanged() {
  TElTreeUpdateScope scope(FOwner);
  FOwner->FlagColumnWidths();
  UpdateItem();
}

// ---------------------------------------------------------------- heights

int TElTreeItem::KnownHeight() const {
  // Returns -1 when the item must be measured. The checks run in order: the tree's line height,
  // then a non-zero own height for single-line plain text, then the cached measure. For example,
  // an own height of 30 on a single-line plain item without the line-height flag gives 30.
  if (!FOwner) return 0;
  const bool adjusted = Multiline() && FOwner->AdjustMultilineHeight();
  if (TreeLineHeight() && !IsHTML() && !adjusted) return FOwner->LineHeight();
  if (FOwnHeight != 0 && !Multiline() && !IsHTML()) return FOwnHeight;
  return FHeightCache != 0xFFFF ? FHeightCache : -1;
}

int TElTreeItem::GetHeight() {
  const int known = KnownHeight();
  if (known >= 0) return known;
  // The owner is non-null here, because KnownHeight returns 0 without one.
  int height = 0;
  TPoint size{0, 0};
  const int sections = FOwner->ShowColumns() ? FOwner->HeaderSectionCount() : 0;
  // With columns the tallest cell wins. For example, cells measuring 16, 34 and 20 give 34.
  if (sections > 0) {
    for (int i = 0; i < sections; ++i) {
      size = TPoint{0, 0};
      FOwner->MeasureCell(this, i, size);
      if (size.y > height) height = size.y;
    }
  } else {
    FOwner->MeasureCell(this, -1, size);
    height = size.y;
  }
  // 0xFFFF marks a height not measured yet.
  if (height < 0) height = 0;
  // The value is capped below the marker, so a measured 70000 is stored and returned as 65534.
  if (height > 0xFFFE) height = 0xFFFE;
  FHeightCache = static_cast<Word>(height);
  return height;
}

// An own height of 0 means none; KnownHeight ignores 0.
void TElTreeItem::SetOwnHeight(Word value) {
  if (FOwnHeight == value) return;
  FOwnHeight = value;
  if (!FOwner) return;
  TElTreeUpdateScope scope(FOwner);
  FOwner->FView->FlagFull();
  FOwner->FlagRemeasure();
}

int TElTreeItem::SubTreeHeight() {
  // The root has no parent but still sums its subtree.
  if (!GetExpanded() || !FOwner || (!FParent && !IsRoot())) return 0;
  // Over the subtree's run of the flat list, stepping over the subtrees of
  // collapsed items and, while the tree filters, of hidden ones: no nesting
  // however deep the subtree, and a sum that stops at the largest int.
  const bool filtered = FOwner->FilteredVisibility();
  TElList* all = FOwner->FAllItems.get();
  TElTreeHoldScope hold(FOwner);
  // For the root, the run starts at slot 0 and spans its descendants.
  const int first = IsRoot() ? 0 : AbsoluteIndex() + 1;
  const int end = std::min(first + FDescendants, all->Count());
  Int64 height = 0;
  for (int i = first; i < end;) {
    auto* item = static_cast<TElTreeItem*>(all->FastGet(i));
    if (filtered && item->Hidden()) {
      // A hidden item hides its whole subtree. For example, an item at slot 4 with 2 descendants
      // moves the scan on to slot 7.
      i += item->FDescendants + 1;
      continue;
    }
    height += item->GetHeight();
    // A collapsed item adds its own height, and its descendants are stepped over.
    i += item->GetExpanded() ? 1 : item->FDescendants + 1;
  }
  return static_cast<int>(std::min<Int64>(height, INT_MAX));
}

int TElTreeItem::GetWidth() {
  if (!FOwner) return 0;
  TPoint size{0, 0};
  FOwner->MeasureCell(this, -1, size);
  return size.x;
}

// ---------------------------------------------------------------- HTML

TElHTMLData* TElTreeItem::RenderHTML(const TElFString& text) {
  // Null means the text is drawn as plain text. That happens when there is no renderer, while the
  // tree loads, or when the text lacks the HTML prefix.
  if (!FOwner || !FOwner->FView || !FOwner->FView->Render()) return nullptr;
  if (FOwner->IsLoading() || !StartsWithHTML(text)) return nullptr;
  TElHTMLRender* render = FOwner->FView->Render();
  TElHTMLData* data = render->CreateData();
  TFont* font = FOwner->Font();
  data->DefaultStyle = font->Style();
  data->DefaultFont = font->Name();
  data->DefaultHeight = font->Height();
  data->Charset = font->Charset();
  data->DefaultColor = FOwner->TextColor();
  data->LinkColor = FOwner->LinkColor();
  data->LinkStyle = FOwner->LinkStyle();
  // The data is destroyed if preparation throws, so a failed render leaks nothing before the
  // exception goes on.
  try {
    render->PrepareToData(text, 0, data, false);
  } catch (...) {
    render->DestroyData(data);
    throw;
  }
  return data;
}

// Data goes back through the renderer when there is one, and is freed directly otherwise.
void TElTreeItem::DestroyHTMLData(TElHTMLData* data) {
  if (!data) return;
  if (FOwner && FOwner->FView && FOwner->FView->Render())
    FOwner->FView->Render()->DestroyData(data);
  else
    data->Free();
}

// Hooked to the column array's OnDelete in PrepareColumnHTML.
void TElTreeItem::ColumnHTMLDataDeleted(TObject* /*sender*/, void* item) {
  DestroyHTMLData(static_cast<TElHTMLData*>(static_cast<TObject*>(item)));
}

void TElTreeItem::FreeMainHTML() {
  // The member is cleared before the data is destroyed, so it never points at freed data.
  TElHTMLData* data = FHTMLData;
  FHTMLData = nullptr;
  DestroyHTMLData(data);
}

void TElTreeItem::FreeColumnHTML() { FColumnHTMLData.reset(); }

// Returns false only when the item was deleted during rendering. With no view, the old data is
// freed and nothing is rendered.
bool TElTreeItem::PrepareMainHTML() {
  FreeMainHTML();
  TElTreeView* view = FOwner ? FOwner->FView : nullptr;
  if (!view) return true;
  TElTreeView::TItemWatch self(view, this);
  {
    TElTreeHoldScope hold(FOwner);
    FHTMLData = RenderHTML(GetText());
  }
  return self.Item() != nullptr;
}

bool TElTreeItem::PrepareColumnHTML() {
  if (!FColumnHTMLData) {
    FColumnHTMLData = std::make_unique<TElArray>();
    FColumnHTMLData->OnDelete = TElListDeleteEvent(this, &TElTreeItem::ColumnHTMLDataDeleted);
  }
  // Previous column data goes first. Columns whose text isn't HTML are left without an entry.
  FColumnHTMLData->Clear();
  TElWideStringList* columns = ColumnTextList();
  TElTreeView* view = FOwner ? FOwner->FView : nullptr;
  if (!columns || !view) return true;
  TElTreeView::TItemWatch self(view, this);
  {
    TElTreeHoldScope hold(FOwner);
    for (int i = 0; i < columns->Count(); ++i)
      if (TElHTMLData* data = RenderHTML(columns->Get(i)))
        FColumnHTMLData->Put(i, static_cast<TObject*>(data));
  }
  return self.Item() != nullptr;
}

// The column texts are not rendered if the item was deleted while rendering its main text.
bool TElTreeItem::PrepareHTML() { return PrepareMainHTML() && PrepareColumnHTML(); }

void TElTreeItem::ReRenderAllHTMLTexts() {
  // The repaint happens only if the item survived rendering.
  if (IsHTML() && PrepareHTML()) UpdateItem();
}

TElHTMLData* TElTreeItem::ColumnHTMLData(int index) const {
  if (!FColumnHTMLData || index < 0) return nullptr;
  return static_cast<TElHTMLData*>(static_cast<TObject*>(FColumnHTMLData->Get(index)));
}

// ---------------------------------------------------------------- styles

TElCellStyle* TElTreeItem::MainStyle() const { return FStaticData ? FStaticData->MainStyle.get() : nullptr; }

int TElTreeItem::StylesCount() const {
  return FStaticData && FStaticData->Styles ? FStaticData->Styles->Count() : 0;
}

TElCellStyle* TElTreeItem::GetStyle(int index) const {
  if (index < 0 || index >= StylesCount()) return nullptr;
  return static_cast<TElCellStyle*>(static_cast<TObject*>(FStaticData->Styles->FastGet(index)));
}

// A virtual item has no style store and gets null. The new style takes the tree's font first, then
// copies the main style over it when there is one.
TElCellStyle* TElTreeItem::AddStyle() {
  if (!FStaticData) return nullptr;
  auto style = std::make_unique<TElCellStyle>(this);
  if (FOwner) {
    style->FFontSize = FOwner->Font()->Size();
    style->FFontStyles = FOwner->Font()->Style();
    style->FFontName = FOwner->Font()->Name();
  }
  style->FUseTreeLook = true;
  if (FStaticData->MainStyle) style->Assign(FStaticData->MainStyle.get());
  return AppendStyle(std::move(style));
}

// Requires static data. The list is made on the first style and frees its objects.
TElCellStyle* TElTreeItem::AppendStyle(std::unique_ptr<TElCellStyle> style) {
  if (!FStaticData->Styles) {
    FStaticData->Styles = std::make_unique<TElList>();
    FStaticData->Styles->SetAutoClearObjects(true);
  }
  FStaticData->Styles->Add(static_cast<TObject*>(style.get()));
  // Ownership is released only after Add, so an Add that throws still frees the style.
  return style.release();
}

void TElTreeItem::RemoveStyle(TElCellStyle* style) {
  if (!FStaticData || !FStaticData->Styles || !style) return;
  int index = FStaticData->Styles->IndexOf(static_cast<TObject*>(style));
  if (index < 0) return;
  // The list owns its styles: the removed one is freed.
  FStaticData->Styles->Delete(index);
  // An empty list is dropped, so StylesCount and GetStyle see no list at all.
  if (FStaticData->Styles->Count() == 0) FStaticData->Styles.reset();
}

// ---------------------------------------------------------------- structure

void TElTreeItem::Delete() {
  // An item not in a list is left as it is.
  if (FList) FList->DeleteItem(this);
}

void TElTreeItem::SortChildren(bool recursive) {
  if (FOwner) FOwner->SortItemChildren(this, recursive);
}
