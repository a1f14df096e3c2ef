// The tree's invariants, checked from scratch: the answer names the first
// rule that does not hold.
#include <set>
#include <utility>
#include <vector>

#include "ElTree.hpp"

namespace {

// Gives "nil" for a null item; otherwise the item's quoted text and its absolute index. The text
// is empty when the item keeps no static data, as items of a virtual tree do.
std::string Describe(TElTreeItem* item) {
  if (!item) return "nil";
  return "item \"" + WideToAnsi(item->HasStaticData() ? item->Text() : TElFString()) + "\" at " +
         std::to_string(item->AbsoluteIndex());
}

}  // namespace

// Returns an empty string when every rule holds; otherwise it returns a description of the first
// rule that fails. The structure is checked first, then the counters, the selection and the view's
// references, so later checks can rely on the walk's results in seen.
std::string TElTreeInvariants::Check(TCustomElTree* tree) {
  if (!tree || !tree->FItems || !tree->FView) return "the tree has no items or no view";
  TElTreeItems* items = tree->FItems;
  TElTreeItem* root = items->FRoot;
  TElList* all = tree->FAllItems.get();
  if (tree->FUpdateCount < 0) return "the update counter is below zero";
  // The hidden root must point to itself as root, have no parent and belong to this tree's item
  // list.
  if (!root || root->FRoot != root || root->FParent || root->FList != items) return "the hidden root is not linked as the root";
  if (!(root->FState & kStateExpanded)) return "the hidden root is not expanded";

  // The children lists walked depth first must give FAllItems, entry by
  // entry, with every link in place.
  std::vector<std::pair<TElTreeItem*, int>> stack{{root, 0}};
  // Runs parallel to stack: each entry is the FAllItems position at which that node's run of
  // descendants began. The root's entry is -1 because the root itself is not in FAllItems.
  std::vector<int> descendantsOf;  // recounted on the way back up
  std::vector<int> runStart{-1};
  int pos = 0;
  int multiLine = 0, hidden = 0;
  std::set<TElTreeItem*> seen;
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    // An allocated children list must not be empty. A node without children keeps no list.
    if (node->FChildren && node->FChildren->Count() == 0) return Describe(node) + " keeps an empty children list";
    if (next >= node->ChildrenCount()) {
      // Descendants are the entries written since the node's own position. For example, a node at
      // position 3 whose subtree fills positions 4 and 5 leaves pos at 6, so the count is 6 - 3 -
      // 1 = 2. For the root this gives the whole length of FAllItems.
      const int count = pos - runStart.back() - 1;
      if (node->FDescendants != count)
        return Describe(node) + " counts " + std::to_string(node->FDescendants) + " descendants, has " +
               std::to_string(count);
      stack.pop_back();
      runStart.pop_back();
      continue;
    }
    // next is a reference into the stack's top entry, so the increment moves that node on to its
    // next child.
    TElTreeItem* child = node->GetChild(next++);
    if (pos >= all->Count()) return "FAllItems is shorter than the children lists";
    if (all->FastGet(pos) != child) return "FAllItems differs from the depth-first walk at " + std::to_string(pos);
    // seen doubles as the set of every item in the tree, which the selection and view checks below
    // rely on.
    if (!seen.insert(child).second) return Describe(child) + " occurs twice";
    if (child->FParent != node) return Describe(child) + " names another parent";
    if (child->FRoot != root || child->FList != items || child->FOwner != tree) return Describe(child) + " names another tree";
    // Static data must be present exactly when the tree is not virtual.
    if ((child->FStaticData != nullptr) != (tree->FVirtualityLevel == vlNone))
      return Describe(child) + " keeps its texts against the tree's virtuality";
    multiLine += child->MultiLineContribution();
    hidden += child->HiddenContribution();
    if (child->Deleting()) return Describe(child) + " is still marked as being deleted";
    // The child's run starts at its own position, so it is pushed before pos advances.
    runStart.push_back(pos);
    ++pos;
    stack.emplace_back(child, 0);
  }
  // Every child was matched against FAllItems in order, so any entries left over belong to no
  // node.
  if (pos != all->Count()) return "FAllItems is longer than the children lists";

  // Derived state, counters and the selection.
  std::set<TElTreeItem*> selectedBits;
  int focusedBits = 0;
  // A detached scratch item: SetStateWord recomputes the derived state from a state word, and the
  // result is compared with what each item holds.
  TElTreeItem probe(nullptr);
  for (int i = 0; i < all->Count(); ++i) {
    auto* item = static_cast<TElTreeItem*>(all->FastGet(i));
    probe.SetStateWord(item->FState);
    if (probe.FDerivedState != item->FDerivedState) return Describe(item) + " has a derived state out of step";
    if (item->FState & kStateSelected) selectedBits.insert(item);
    if (item->FState & kStateFocused) ++focusedBits;
  }
  if (multiLine != tree->FMultiLineCount)
    return "the variable-height count is " + std::to_string(tree->FMultiLineCount) + ", a recount gives " +
           std::to_string(multiLine);
  if (hidden != tree->FHiddenCount)
    return "the hidden count is " + std::to_string(tree->FHiddenCount) + ", a recount gives " + std::to_string(hidden);
  // The visible count is only compared outside an update, when it is expected to be current.
  if (!tree->IsUpdating() && tree->FVisibleCount != tree->CountVisibleRows())
    return "the visible count is " + std::to_string(tree->FVisibleCount) + ", a recount gives " +
           std::to_string(tree->CountVisibleRows());

  // A multi-select list must be free of duplicates, hold only items of this tree and match exactly
  // the items whose selected bit is set.
  if (tree->FMultiSelect) {
    if (!tree->FSelectedItems) return "a multi-select tree has no selection list";
    std::set<TElTreeItem*> listed;
    for (int i = 0; i < tree->FSelectedItems->Count(); ++i) {
      auto* item = static_cast<TElTreeItem*>(tree->FSelectedItems->Get(i));
      if (!listed.insert(item).second) return Describe(item) + " is listed as selected twice";
      if (!seen.count(item)) return "the selection list holds an item that is not in the tree";
    }
    if (listed != selectedBits) return "the selection list and the selected bits differ";
  } else {
    // A single selection is the anchor alone.
    for (TElTreeItem* item : selectedBits)
      if (item != tree->FView->FSelected) return Describe(item) + " is selected beside the anchor";
  }

  TElTreeView* view = tree->FView;
  TElTreeItem* focused = view->FFocused;
  if (focused && !seen.count(focused)) return "the focused item is not in the tree";
  // With a focused item, exactly one item has the focused bit and it must be that item. Without
  // one, no item may carry the bit.
  if (focusedBits != (focused ? 1 : 0) || (focused && !(focused->FState & kStateFocused)))
    return std::to_string(focusedBits) + " items have the focused bit, the focused item is " + Describe(focused);
  // Each pointer the view or tree keeps to an item must be null or point to an item still in the
  // tree.
  const std::pair<const char*, TElTreeItem*> refs[] = {
      {"selected", view->FSelected},        {"hot", view->FTrackItem},          {"drop", view->FDropTrg},
      {"hint", view->FHintItem},            {"shown hint", view->FShowHintItem}, {"pending", view->FPendingItem},
      {"clicked", view->FLastClickedItem},  {"frame start", view->FFrameStartItem},
      {"frame end", view->FFrameEndItem},   {"edited", view->FEditingItem},     {"edit pending", view->FEditPendingItem},
      {"top", view->FTopItem},              {"delayed", tree->FDelayedItem}};
  for (const auto& [name, ref] : refs)
    if (ref && !seen.count(ref)) return std::string("the view's ") + name + " item is not in the tree";
  for (int i = 0; i < view->FVisibleRows->Count(); ++i)
    if (!seen.count(static_cast<TElTreeItem*>(view->FVisibleRows->Get(i))))
      return "a row on screen is not an item of the tree";
  return std::string();
}
