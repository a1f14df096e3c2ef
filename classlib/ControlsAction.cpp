// A control's action, its reading order, and actions' shortcuts in a form.
#include "Controls.hpp"

#include "Forms.hpp"
#include "Menus.hpp"

void TControlActionLink::Change() { client_->ActionChange(Action(), false); }

void TControl::SetAction(TBasicAction* value) {
  TBasicAction* old = Action();
  if (value == old) return;
  if (old) old->RemoveFreeNotification(this);
  if (!value) {
    actionLink_.reset();
    controlStyle_.Exclude(csActionClient);
    return;
  }
  if (!actionLink_) actionLink_ = std::make_unique<TControlActionLink>(this);
  actionLink_->SetAction(value);
  controlStyle_.Include(csActionClient);
  value->FreeNotification(this);
  ActionChange(value, value->ComponentState().Contains(csLoading));
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (actionLink_ && component == actionLink_->Action()) SetAction(nullptr);
  if (component == popupMenu_) popupMenu_ = nullptr;
}

// Setting a property may run the program's handlers (a resize, a text
// change), which may free the control or the action: the values are taken
// first, and each step runs only while the control is still there.
void TControl::ActionChange(TObject* sender, bool checkDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  const std::string caption = action->Caption();
  const std::string hint = action->Hint();
  const bool enabled = action->Enabled();
  const bool visible = action->Visible();
  TComponentWatch self(this);
  if (!checkDefaults || Caption().empty() || Caption() == Name()) SetCaption(caption);
  if (!self.Component()) return;
  if (!checkDefaults || Enabled()) SetEnabled(enabled);
  if (!self.Component()) return;
  if (!checkDefaults || Hint().empty()) SetHint(hint);
  if (!checkDefaults || Visible()) SetVisible(visible);
}

void TControl::SetBiDiMode(TBiDiMode value) {
  parentBiDiMode_ = false;
  if (biDiMode_ == value) return;
  biDiMode_ = value;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool value) {
  if (parentBiDiMode_ == value) return;
  parentBiDiMode_ = value;
  if (parent_ && value && !ComponentState().Contains(csReading)) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

void TControl::CMParentBiDiModeChanged(TMessage&) {
  if (!parentBiDiMode_ || !parent_) return;
  TComponentWatch self(this);
  SetBiDiMode(parent_->BiDiMode());
  if (self.Component()) parentBiDiMode_ = true;
}

UINT TControl::DrawTextBiDiModeFlags(UINT flags) const {
  if (UseRightToLeftAlignment()) {
    if ((flags & DT_RIGHT) == DT_RIGHT)
      flags &= ~static_cast<UINT>(DT_RIGHT);
    else if ((flags & DT_CENTER) != DT_CENTER)
      flags |= DT_RIGHT;
  }
  if (UseRightToLeftReading()) flags |= DT_RTLREADING;
  return flags;
}

// The shortcut goes to the action lists the form owns, in their order.
bool TCustomForm::IsShortCut(TShortCut shortCut) {
  std::vector<TCustomActionList*> lists;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* list = dynamic_cast<TCustomActionList*>(Components(i))) lists.push_back(list);
  TComponentWatch watch(lists);
  for (size_t i = 0; i < watch.Count(); ++i) {
    auto* list = static_cast<TCustomActionList*>(watch.Component(i));
    if (list && list->IsShortCut(shortCut)) return true;
  }
  return false;
}
