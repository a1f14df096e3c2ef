// Actions, their links and action lists.
#include "ActnList.hpp"

#include <algorithm>

#include "Consts.hpp"

namespace {

// Moves the item from its holder's list to the new holder's.
template <class Holder, class Item>
void MoveToHolder(Item* item, Holder*& holder, Holder* value, std::vector<Item*> Holder::*list) {
  if (value == holder) return;
  if (holder) {
    auto& items = holder->*list;
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
  }
  holder = value;
  if (value) (value->*list).push_back(item);
}

}  // namespace

// ---------------------------------------------------------------------------
// TBasicActionLink

TBasicActionLink::~TBasicActionLink() { SetAction(nullptr); }

void TBasicActionLink::SetAction(TBasicAction* value) { MoveToHolder(this, action_, value, &TBasicAction::clients_); }

bool TBasicActionLink::Execute() { return action_ && action_->Execute(); }

bool TBasicActionLink::Update() { return action_ && action_->Update(); }

// ---------------------------------------------------------------------------
// TBasicAction

// A bare delete skips BeforeDestruction: the links are let go here too.
TBasicAction::~TBasicAction() { DetachClients(); }

// The links let go of the action first; the clients then hear of its
// removal and drop their links.
void TBasicAction::BeforeDestruction() {
  DetachClients();
  TComponent::BeforeDestruction();
}

void TBasicAction::DetachClients() {
  while (!clients_.empty()) clients_.back()->SetAction(nullptr);
}

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

// A client may drop its link, free another client or free the action while
// it follows the change: each link is told only while it still follows the
// action, and none once the action is gone.
void TBasicAction::Change() {
  TComponentWatch self(this);
  const std::vector<TBasicActionLink*> links = clients_;
  for (TBasicActionLink* link : links) {
    if (!self.Component()) return;
    if (std::find(clients_.begin(), clients_.end(), link) != clients_.end()) link->Change();
  }
}

// ---------------------------------------------------------------------------
// TCustomAction

TCustomAction::~TCustomAction() { SetActionList(nullptr); }

void TCustomAction::BeforeDestruction() {
  SetActionList(nullptr);
  TBasicAction::BeforeDestruction();
}

template <class T>
void TCustomAction::SetField(T& field, const T& value) {
  if (field == value) return;
  field = value;
  Change();
}

void TCustomAction::SetCaption(const std::string& value) { SetField(caption_, value); }
void TCustomAction::SetChecked(bool value) { SetField(checked_, value); }
void TCustomAction::SetEnabled(bool value) { SetField(enabled_, value); }
void TCustomAction::SetHint(const std::string& value) { SetField(hint_, value); }
void TCustomAction::SetShortCut(TShortCut value) { SetField(shortCut_, value); }
void TCustomAction::SetVisible(bool value) { SetField(visible_, value); }

void TCustomAction::SetActionList(TCustomActionList* list) {
  MoveToHolder<TCustomActionList, TCustomAction>(this, actionList_, list, &TCustomActionList::actions_);
}

// OnUpdate may free the action or disable it.
bool TCustomAction::Execute() {
  TComponentWatch self(this);
  Update();
  if (!self.Component() || !enabled_) return false;
  return TBasicAction::Execute();
}

// ---------------------------------------------------------------------------
// TCustomActionList

TCustomActionList::~TCustomActionList() { FreeActions(); }

void TCustomActionList::BeforeDestruction() {
  FreeActions();
  TComponent::BeforeDestruction();
}

// Each action takes itself off the list as it goes.
void TCustomActionList::FreeActions() {
  while (!actions_.empty()) {
    TCustomAction* action = actions_.back();
    action->SetActionList(nullptr);
    action->Free();
  }
}

TCustomAction* TCustomActionList::Actions(int index) const {
  if (index < 0 || index >= ActionCount()) TList::Error(Consts::ListIndexError, index);
  return actions_[static_cast<size_t>(index)];
}

// The first action with the shortcut takes the key, whether or not it runs.
bool TCustomActionList::IsShortCut(TShortCut shortCut) {
  if (shortCut == 0) return false;
  for (TCustomAction* action : actions_)
    if (action->ShortCut() == shortCut) return action->Execute();
  return false;
}
