// Mouse presses, releases and double clicks of the tree view: the selection
// decisions (clearing, ranges from the anchor, Ctrl toggles, the decision a
// press on a selected item defers to the release, right-click selection),
// expand buttons, check boxes, cell controls and edit requests. The
// decisions are operations of their own, callable without a window; the
// message handlers hit-test and route to them. Handlers run on the way may
// delete items and cell controls: see TItemWatch for how this goes on.
#include <algorithm>
#include <optional>

#include "ElTree.hpp"
#include "ExtCtrls.hpp"
#include "Menus.hpp"

namespace {

void StopTimer(TTimer* timer) {
  // A null timer is tolerated.
  if (timer) timer->SetEnabled(false);
}

// Any part other than the indent or empty space counts as on the row.
bool OnRowPart(TSTItemPart part) { return part != HitIndent && part != HitNowhere; }

}  // namespace

// ---------------------------------------------------------------- watches

TElTreeView::TItemWatch::TItemWatch(TElTreeView* view, TElTreeItem* item) : FView(view), FItem(item) {
  // The view keeps the address of this watch's FItem, not the item itself. Whatever walks
  // FItemWatches can therefore change what Item() later returns.
  FView->FItemWatches.push_back(&FItem);
}

TElTreeView::TItemWatch::~TItemWatch() {
  // Watches end in the reverse order of their start, as a rule.
  auto& watches = FView->FItemWatches;
  // The search runs from the back, so the newest registration of this pointer is erased.
  // Converting the reverse iterator with base() - 1 gives its forward position.
  watches.erase(std::find(watches.rbegin(), watches.rend(), &FItem).base() - 1);
}

// Runs the walk while the tree is held and watches its result. Item() is read only after the hold
// ends, so the returned pointer reflects anything that happened when the hold was released.
TElTreeItem* TElTreeView::HeldFind(const std::function<TElTreeItem*()>& walk) {
  TItemWatch found(this, nullptr);
  {
    TElTreeHoldScope hold(FOwner);
    found.Watch(walk());
  }
  return found.Item();
}

// Clears the view's references to a control that is going away, so later checks see null.
void TElTreeView::ForgetCellControl(TElCellControl* control) {
  if (!control) return;
  if (FActiveCellControl == control) FActiveCellControl = nullptr;
  if (FReleasedCellControl == control) FReleasedCellControl = nullptr;
}

// FReleasedCellControl is set before the release handler runs. If the handler frees the control
// and ForgetCellControl clears it, the control is not activated and the call returns false.
// Activation happens only when the control was the one pressed and is still active.
bool TElTreeView::ReleaseCellControl(TElCellControl* control, TMouseButton button, TShiftState shift, TPoint at) {
  const bool active = control == FActiveCellControl;
  FReleasedCellControl = control;
  control->TriggerMouseUp(button, shift, at.x, at.y);
  // A handler of the release may free the control with its row.
  if (active && FActiveCellControl == control && FReleasedCellControl) control->Activate();
  const bool alive = FReleasedCellControl != nullptr;
  FReleasedCellControl = nullptr;
  return alive;
}

// ---------------------------------------------------------------- selection

void TElTreeView::FireSelectionChange() {
  TCustomElTree* t = FOwner;
  // FSelChange makes the event fire at most once for each change recorded.
  if (!t->FSelChange) return;
  t->FSelChange = false;
  t->DoAfterSelectionChange();
}

// Returns false for a null or already-focused item. In multi-select, a successful move also
// toggles the new focus, provided the item still exists and still has the focus.
bool TElTreeView::FocusByClick(TItemWatch& watch) {
  TElTreeItem* item = watch.Item();
  if (!item || item == FFocused) return false;
  const bool moved = FOwner->SetFocusedItem(item);
  // Single selection follows the focus by itself.
  if (moved && FOwner->FMultiSelect && watch.Item() && FFocused == item) ToggleSelection(item);
  return moved;
}

// Acts only in multi-select with smUsual. A plain click clears the whole selection, and Ctrl alone
// clears nothing. Shift selects the range from the anchor (FSelected) to the clicked item.
void TElTreeView::ClearForClick(TItemWatch& watch, TShiftState shift, bool rangeEndsUnselected) {
  TCustomElTree* t = FOwner;
  if (!t->FMultiSelect || t->FSelMode != smUsual) return;
  if (!shift.Contains(ssCtrl) && !shift.Contains(ssShift)) {
    t->DeselectAll();
    return;
  }
  if (!shift.Contains(ssShift)) return;
  // Clearing forgets the anchor: it is kept aside and selected again.
  TItemWatch anchor(this, FSelected);
  t->DeselectAll();
  if (TElTreeItem* a = anchor.Item()) {
    a->SetSelected(true);
    if (anchor.Item()) FSelected = anchor.Item();
  }
  if (watch.Item()) t->SelectRange2(anchor.Item(), watch.Item(), false);
  // The focusing that follows toggles the item, which selects it again.
  if (rangeEndsUnselected && watch.Item() && watch.Item() != FFocused) watch.Item()->SetSelected(false);
}

// The press first clears as needed, then focuses a new item. A press on the focused item toggles
// it instead, unless it is the only selected item and FAlwaysKeepSelection holds. A plain or
// single-select click then makes the item the new range anchor.
void TElTreeView::SelectPressedItem(TItemWatch& watch, TShiftState shift, int selectedCount) {
  TCustomElTree* t = FOwner;
  const bool multi = t->FMultiSelect;
  const bool ctrl = shift.Contains(ssCtrl);
  const bool plain = !ctrl && !shift.Contains(ssShift);
  ClearForClick(watch, shift, true);
  TElTreeItem* item = watch.Item();
  if (!item) return;
  if (item != FFocused) {
    FocusByClick(watch);
  } else if (!item->Selected() || !t->FAlwaysKeepSelection || selectedCount > 1) {
    ToggleSelection(item);
  }
  item = watch.Item();
  if (!item || item != FFocused) return;
  if (plain || !multi) {
    if (multi) FSelected = item;
  } else if (ctrl && selectedCount <= 1 && t->FSelectedItems && t->FSelectedItems->Count() == 0) {
    // Ctrl does not leave the focused item alone unselected.
    ToggleSelection(item);
  }
}

void TElTreeView::PressSelect(TElTreeItem* pressed, TSTItemPart part, TShiftState shift) {
  TCustomElTree* t = FOwner;
  const bool multi = t->FMultiSelect;
  TItemWatch watch(this, pressed);
  {
    // The update scope exists only in multi-select. It batches the repaint of many selection
    // changes.
    std::optional<TElTreeUpdateScope> scope;
    if (multi) scope.emplace(t);
    if (pressed && (OnRowPart(part) || t->FRowSelect)) {
      // The count of selected items is taken before anything changes. SelectPressedItem uses it to
      // decide toggles.
      const int count = multi ? (t->FSelectedItems ? t->FSelectedItems->Count() : 0) : (FSelected ? 1 : 0);
      if (!multi || !pressed->Selected() || shift.Contains(ssCtrl)) {
        SelectPressedItem(watch, shift, count);
      } else {
        // A selected item: the release decides, so that a drag takes the
        // whole selection along.
        FPendingSelect = true;
        FPendingItem = pressed;
        FPendingShift = shift;
        // It stays selected until then (the focus alone moves, no toggle
        // off and on); smSimple takes it out as a Ctrl click would.
        if (t->FSelMode == smUsual)
          t->SetFocusedItem(pressed);
        else
          FocusByClick(watch);
      }
    } else if (!pressed) {
      // An empty-space press drops the focus unless FAlwaysKeepFocus is set. In multi-select it
      // also clears the selection unless FAlwaysKeepSelection is set.
      if (!t->FAlwaysKeepFocus) t->SetFocusedItem(nullptr);
      if (multi && !t->FAlwaysKeepSelection) t->DeselectAll();
    }
  }
  FireSelectionChange();
}

void TElTreeView::ApplyPendingSelection() {
  // The pending flag and item are cleared first, so the decision is applied only once. It is
  // dropped when the item is gone or an editor has opened.
  FPendingSelect = false;
  TItemWatch watch(this, FPendingItem);
  FPendingItem = nullptr;
  if (!watch.Item() || FActiveEditor) return;
  TCustomElTree* t = FOwner;
  const bool multi = t->FMultiSelect;
  const bool plain = !FPendingShift.Contains(ssCtrl) && !FPendingShift.Contains(ssShift);
  {
    std::optional<TElTreeUpdateScope> scope;
    if (multi) scope.emplace(t);
    // Read before ClearForClick, which may deselect the focused item.
    const bool focusedWasSelected = FFocused && FFocused->Selected();
    ClearForClick(watch, FPendingShift, false);
    TElTreeItem* item = watch.Item();
    if (item && item != FFocused) {
      FocusByClick(watch);
    } else if (item && t->FSelMode == smUsual && !item->Selected() &&
               (!focusedWasSelected || t->FAlwaysKeepSelection)) {
      ToggleSelection(item);
    }
    item = watch.Item();
    // After a plain click the item becomes the anchor for later Shift ranges.
    if (item && item == FFocused && multi && plain) FSelected = item;
  }
  FireSelectionChange();
}

void TElTreeView::RightPressSelect(TElTreeItem* pressed, TSTItemPart part, TShiftState shift) {
  TCustomElTree* t = FOwner;
  if (!t->FRightClickSelect) return;
  const bool multi = t->FMultiSelect;
  TItemWatch watch(this, pressed);
  {
    std::optional<TElTreeUpdateScope> scope;
    if (multi) scope.emplace(t);
    const int count = multi ? (t->FSelectedItems ? t->FSelectedItems->Count() : 0) : (FSelected ? 1 : 0);
    // Right-clicking a selected item keeps the selection and moves only the focus. In multi-select
    // it re-selects the item if focusing took it out.
    if (pressed && pressed->Selected()) {
      // The context of a selected item is the whole selection.
      if (pressed != FFocused) t->SetFocusedItem(pressed);
      if (TElTreeItem* item = watch.Item(); item && multi && !item->Selected()) item->SetSelected(true);
    } else if (!multi || (count < 2 && t->FSelMode == smUsual) || t->FSelMode == smSimple) {
      if (pressed && (OnRowPart(part) || t->FRowSelect)) {
        ClearForClick(watch, shift, true);
        if (TElTreeItem* item = watch.Item(); item && item != FFocused)
          FocusByClick(watch);
        else if (item && !item->Selected())
          ToggleSelection(item);
        const bool plain = !shift.Contains(ssCtrl) && !shift.Contains(ssShift);
        if (TElTreeItem* item = watch.Item(); item && item == FFocused && multi && plain) FSelected = item;
      } else if (!pressed && !t->FAlwaysKeepFocus) {
        t->SetFocusedItem(nullptr);
      }
    }
  }
  FireSelectionChange();
}

// ---------------------------------------------------------------- parts of a row

void TElTreeView::ClickCheckBox(TElTreeItem* item) {
  if (!item) return;
  TItemWatch watch(this, item);
  switch (item->CheckBoxType()) {
    case ect3SCheckBox: {
      static constexpr TElCheckBoxState kNext[] = {ecbGrayed, ecbUnchecked, ecbChecked};
      // The next state is looked up by the current one. A state past ecbGrayed in the enum is
      // looked up as ecbUnchecked.
      item->SetCheckBoxState(kNext[item->CheckBoxState() <= ecbGrayed ? item->CheckBoxState() : ecbUnchecked]);
      break;
    }
    // A radio button can only be turned on by a click.
    case ectRadioButton: item->SetChecked(true); break;
    default: item->SetChecked(!item->Checked()); break;
  }
  // Each event is sent only while the item survives. The first handler may delete it before the
  // second.
  if (watch.Item()) FOwner->DoItemChecked(item);
  if (watch.Item()) FOwner->DoItemChange(item, icmCheckState);
}

void TElTreeView::ToggleExpansion(TElTreeItem* item) {
  if (!item) return;
  if (item->Expanded()) {
    // A collapse is not watched and needs no scrolling.
    item->Collapse(false);
    return;
  }
  TItemWatch watch(this, item);
  item->Expand(false);
  if (watch.Item()) ScrollChildrenIntoView(item);
}

// Scrolls down so the newly expanded children fit below the item, without ever scrolling the item
// itself off the top. For example, with 20-pixel rows, the item at index 2 (bottom 60), a
// 100-pixel subtree and a 120-pixel view: dropping row 0 gives 140, dropping row 1 gives 120,
// which fits, so the top index moves by 2.
void TElTreeView::ScrollChildrenIntoView(TElTreeItem* item) {
  TCustomElTree* t = FOwner;
  if (!item || t->IsUpdating() || !item->Expanded() || !item->FullyExpanded() || !item->FullyVisible()) return;
  // Measuring runs handlers: the tree is held while the rows are counted.
  TElTreeHoldScope hold(t);
  FillVisibleRows(t->FTopIndex);
  const int at = FVisibleRows->IndexOf(item);
  if (at < 0) return;
  const int below = item->SubTreeHeight();
  int bottom = 0;
  for (int i = 0; i <= at; ++i) bottom += static_cast<TElTreeItem*>(FVisibleRows->FastGet(i))->Height();
  // The top row moves down one row at a time, never past the item.
  int skipped = 0;
  while (skipped < at && bottom + below > ViewHeight())
    bottom -= static_cast<TElTreeItem*>(FVisibleRows->FastGet(skipped++))->Height();
  if (skipped > 0) t->SetTopIndex(t->FTopIndex + skipped);
}

TElCellControl* TElTreeView::ClickableCellControl(int x, int y, TPoint& cellPoint) {
  TElCellControl* control = CellControlAt(x, y, cellPoint);
  // Disabled controls are ignored, as if no control were there.
  return control && control->Enabled() ? control : nullptr;
}

// ---------------------------------------------------------------- presses

void TElTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The press of a double click only reaches the base class. The WM_*DBLCLK handling does the
  // work.
  if (shift.Contains(ssDouble)) {
    TCustomControl::MouseDown(button, shift, x, y);
    return;
  }
  TCustomElTree* t = FOwner;
  t->FSelChange = false;
  TSTItemPart part = HitNowhere;
  int column = -1;
  TElTreeItem* item = GetItemAt(x, y, part, column);
  // Empty space counts as no item when columns are shown or rows are not selected whole.
  if (part == HitNowhere && (t->FShowColumns || !t->FRowSelect)) item = nullptr;
  // PressOnItem returns false only to keep the press from the base class.
  if (PressOnItem(item, part, column, button, shift, x, y)) TCustomControl::MouseDown(button, shift, x, y);
}

bool TElTreeView::PressOnItem(TElTreeItem* pressed, TSTItemPart part, int column, TMouseButton button,
                              TShiftState shift, int x, int y) {
  TCustomElTree* t = FOwner;
  // Presses on disabled items do nothing here but still reach the base class.
  if (pressed && !pressed->Enabled() && !t->FIgnoreEnabled) return true;
  // A right press on an expand button acts as a press on the text, selecting instead of toggling.
  if (part == HitButton && (button == mbRight || shift.Contains(ssRight))) part = HitText;
  TItemWatch watch(this, pressed);
  if (pressed && part == HitButton) {
    TElTreeItem* focused = FFocused;
    const bool collapsing = pressed->Expanded();
    ToggleExpansion(pressed);
    // The focus moved up out of the collapsed subtree (MoveFocusOnCollapse).
    if (collapsing && FFocused != focused) t->DoAfterSelectionChange();
    return true;
  }
  if (pressed && part == HitCell && pressed->UseStyles()) {
    TPoint p;
    if (TElCellControl* control = ClickableCellControl(x, y, p)) {
      FActiveCellControl = control;
      control->TriggerMouseDown(button, shift, p.x, p.y);
      // The control goes with its item when a handler deletes it.
      if (FActiveCellControl == control && !control->PassClicks()) return true;
    }
    TElHeaderSection* section = t->FHeader ? t->FHeader->Sections()->GetSectionByIndex(column) : nullptr;
    // A column with ClickSelect off stops the press, and the base class does not get it either.
    if (section && !section->ClickSelect()) return false;
    if (!watch.Item()) return true;
  }
  // Check-box presses do not select. The box is toggled on release in MouseUp.
  if ((button == mbLeft || shift.Contains(ssLeft)) && part != HitCheckBox)
    PressSelect(watch.Item(), part, shift);
  else if (button == mbRight)
    RightPressSelect(watch.Item(), part, shift);
  return true;
}

void TElTreeView::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (button != mbLeft) return;
  TSTItemPart part = HitNowhere;
  int column = -1;
  TElTreeItem* item = GetItemAt(x, y, part, column);
  // Only left releases are handled below.
  if (item && !item->Enabled() && !FOwner->FIgnoreEnabled) {
    // The decision belonged to this gesture: no later release applies it.
    FPendingSelect = false;
    return;
  }
  // The check box changes on release, and only when it is active.
  if (item && part == HitCheckBox && item->CheckBoxActive()) ClickCheckBox(item);
  if (FPendingSelect) ApplyPendingSelection();
}

// ---------------------------------------------------------------- releases

bool TElTreeView::LeftClick(int x, int y, TShiftState shift) {
  // Returns whether the release message goes on to the base class.
  TCustomElTree* t = FOwner;
  StopTimer(FEditTimer);
  HideLineHint();
  FButtonDown = false;
  if (FFrameSelecting) {
    FrameEnd();
    FDragStarted = false;
    return false;
  }
  TSTItemPart part = HitNowhere;
  int column = -1;
  TElTreeItem* item = GetItemAt(x, y, part, column);
  if (item && !item->Enabled() && !t->FIgnoreEnabled) return false;
  // A release at the press point with no drag counts as a click. A second click on the same item,
  // or any click in quick-edit mode, asks for an edit unless editing is bound to the double click.
  if (x == FPressX && y == FPressY && OnRowPart(part) && part != HitButton && !FDragStarted) {
    if ((part == HitText || part == HitCell) && (item == FLastClickedItem || t->FQuickEditMode) &&
        item->InplaceEditable() && t->FDoInplaceEdit && (FClickedOnce || t->FQuickEditMode) &&
        t->FDblClickMode != dcmEdit)
      RequestEdit(item, column, false);
    FClickedOnce = true;
    FLastClickedItem = item;
    FClickSection = column;
  }
  if (!item) FLastClickedItem = nullptr;
  FDragStarted = false;
  TItemWatch watch(this, item);
  // A click on an HTML link fires DoLinkClick with the link's target.
  if (TElFString href; item && item->IsHTML() && LinkAt(x, y, href)) t->DoLinkClick(href);
  // An OnLinkClick handler may have deleted the row's item and its control.
  if (item && !watch.Item()) {
    FActiveCellControl = nullptr;
    return true;
  }
  TPoint p;
  TElCellControl* control = ClickableCellControl(x, y, p);
  if (control) ReleaseCellControl(control, mbLeft, shift, p);
  // A control pressed but released elsewhere is told so with coordinates -1, -1.
  if (FActiveCellControl && FActiveCellControl != control) FActiveCellControl->TriggerMouseUp(mbLeft, shift, -1, -1);
  FActiveCellControl = nullptr;
  return true;
}

// Returns false when a control took the click, so the base class does not process it.
bool TElTreeView::RightClick(int x, int y, TShiftState shift) {
  StopTimer(FEditTimer);
  HideLineHint();
  TSTItemPart part = HitNowhere;
  int column = -1;
  TElTreeItem* item = GetItemAt(x, y, part, column);
  if (item && !item->Enabled() && !FOwner->FIgnoreEnabled) return false;
  TPoint p;
  TElCellControl* control = ClickableCellControl(x, y, p);
  const bool alive = control && ReleaseCellControl(control, mbRight, shift, p);
  if (FActiveCellControl && FActiveCellControl != control) FActiveCellControl->TriggerMouseUp(mbRight, shift, -1, -1);
  FActiveCellControl = nullptr;
  if (!control) return true;
  // A control its handlers freed took the click and has no menu to show.
  TPopupMenu* menu = alive ? control->PopupMenu() : nullptr;
  if (menu && menu->AutoPopup()) {
    // Any capture and clicked state is released before the menu runs its own loop.
    ReleaseKeptClick();
    menu->SetPopupComponent(FOwner);
    const POINT at = ClientToScreen(POINT{x, y});
    menu->Popup(at.x, at.y);
  }
  return false;
}

bool TElTreeView::LeftDoubleClick(int x, int y, TShiftState /*shift*/) {
  TCustomElTree* t = FOwner;
  StopTimer(FEditTimer);
  TSTItemPart part = HitNowhere;
  int column = -1;
  TElTreeItem* item = GetItemAt(x, y, part, column);
  if (item && !item->Enabled() && !t->FIgnoreEnabled) return false;
  TItemWatch watch(this, item);
  // A double click on the text or a cell edits when double-click mode is dcmEdit. In dcmExpand
  // mode it expands or collapses.
  if (item && t->FDblClickMode == dcmEdit && t->FDoInplaceEdit && item->InplaceEditable() &&
      (part == HitText || part == HitCell) && (item == FLastClickedItem || t->FQuickEditMode)) {
    RequestEdit(item, column, true);
  } else if (item && t->FDblClickMode == dcmExpand &&
             (part == HitText || (part != HitCheckBox && t->FFullRowSelect))) {
    ToggleExpansion(item);
  }
  // Double clicks on buttons and check boxes, or taken by a cell control, are not passed to the
  // base class.
  bool answer = part != HitButton && part != HitCheckBox;
  if (part == HitCell && watch.Item()) {
    TPoint p;
    if (TElCellControl* control = ClickableCellControl(x, y, p)) {
      control->TriggerDblClick();
      answer = false;
    }
  }
  FClickedOnce = false;
  FLastClickedItem = nullptr;
  FClickSection = -2;
  // Setting FDragStarted keeps the release after a double click from counting as a click.
  // Resetting FClickedOnce and FLastClickedItem stops it from starting an edit.
  FDragStarted = true;
  return answer;
}

bool TElTreeView::RightDoubleClick(int x, int y, TShiftState /*shift*/) {
  TPoint p;
  TElCellControl* control = ClickableCellControl(x, y, p);
  if (!control) return true;
  control->TriggerDblClick();
  return false;
}

// Clears mouse capture and the clicked state, so the base class generates no click of its own.
void TElTreeView::ReleaseKeptClick() {
  if (MouseCapture()) SetMouseCapture(false);
  SetControlState(ControlState() - TControlState{csClicked, csLButtonDown});
}

// ---------------------------------------------------------------- messages

bool TElTreeView::DispatchMouseButton(TMessage& m) {
  // Returns true for the four button messages it handles, and false for everything else.
  const bool designing = ComponentState().Contains(csDesigning);
  switch (m.Msg) {
    case WM_LBUTTONDOWN: {
      TWMMouse& mouse = MessageAs<TWMMouse>(m);
      StopTimer(FEditTimer);
      HideLineHint();
      FDragStarted = false;
      // A decision a kept release left behind is not this press's.
      FPendingSelect = false;
      // The tree takes focus on a press only at run time.
      if (!designing && CanFocus()) SetFocus();
      FPressX = mouse.XPos();
      FPressY = mouse.YPos();
      FButtonDown = true;
      TCustomControl::Dispatch(m);
      return true;
    }
    case WM_RBUTTONDOWN:
      StopTimer(FEditTimer);
      HideLineHint();
      if (FFrameSelecting) FrameEnd();
      // A right press also focuses a tree with no parent form.
      if (!designing && (CanFocus() || !GetParentForm())) SetFocus();
      TCustomControl::Dispatch(m);
      return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
      TWMMouse& mouse = MessageAs<TWMMouse>(m);
      const TShiftState shift = KeysToShiftState(static_cast<Word>(mouse.Keys()));
      const int x = mouse.XPos(), y = mouse.YPos();
      bool passOn = true;
      switch (m.Msg) {
        case WM_LBUTTONUP: passOn = LeftClick(x, y, shift); break;
        case WM_RBUTTONUP: passOn = RightClick(x, y, shift); break;
        case WM_LBUTTONDBLCLK: passOn = LeftDoubleClick(x, y, shift); break;
        default: passOn = RightDoubleClick(x, y, shift); break;
      }
      // A release the tree consumed still has its capture and clicked state released.
      if (passOn)
        TCustomControl::Dispatch(m);
      else if (m.Msg == WM_LBUTTONUP || m.Msg == WM_RBUTTONUP)
        ReleaseKeptClick();  // the tree never keeps the mouse after a release
      return true;
    }
    default: return false;
  }
}
