// Persistent objects and components.
#include "Classes.hpp"

#include <algorithm>

#include "Consts.hpp"

// Only ASCII letters, digits and "_" count, and an empty string fails; "_a1" passes, while "1a"
// and "a-b" fail.
bool IsValidIdent(const std::string& s) {
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (s.empty() || !alpha(s[0])) return false;
  return std::all_of(s.begin() + 1, s.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

// ---------------------------------------------------------------------------
// TPersistent.

void TPersistent::Assign(TPersistent* source) {
  // A nil source goes straight to AssignError, which names "nil"; any other source gets to decide
  // through its AssignTo, whose base version raises with the source named.
  if (source)
    source->AssignTo(this);
  else
    AssignError(nullptr);
}

// The base AssignTo always raises, so an assignment that neither class knows ends in
// EConvertError.
void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* source) {
  std::string sourceName = source ? source->ClassName() : "nil";
  throw EConvertError(Consts::AssignError, {sourceName, ClassName()});
}

void TPersistent::DefineProperties(TFiler*) {}

// ---------------------------------------------------------------------------
// TComponent.

TComponent::TComponent(TComponent* owner) {
  // The owner hears opInsert while only the TComponent part of this object is built; name_ is
  // still empty, so the duplicate-name check cannot throw here.
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // A bare delete skipped BeforeDestruction; the teardown is idempotent.
  Destroying();
  TearDown();
}

void TComponent::BeforeDestruction() {
  Destroying();
  TearDown();
}

void TComponent::Destroying() {
  // The guard stops repeated marking, and the recursion marks the whole owned tree before anything
  // in it is freed.
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::TearDown() {
  // The flag makes teardown run once, whichever of BeforeDestruction or the destructor comes
  // first; Watch reads it to treat this object as already gone.
  if (tornDown_) return;
  tornDown_ = true;
  // Everyone holding a reference hears of the removal while this object is
  // still whole; each Notification unregisters itself from the list.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    other->Notification(this, opRemove);
    // A receiver that did not call the inherited Notification stays listed.
    if (!freeNotifies_.empty() && freeNotifies_.back() == other) {
      freeNotifies_.pop_back();
      other->RemoveNotification(this);
    }
  }
  // Owned components go before this one leaves its owner's list, and the owner then hears opRemove
  // through RemoveComponent.
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(const std::string& name) {
  if (name_ == name) return;
  if (!name.empty() && !IsValidIdent(name)) throw EComponentError(Consts::InvalidName, {name});
  // An unowned component validates itself with a nil component, which the base ValidateRename
  // accepts without a search.
  if (owner_)
    owner_->ValidateRename(this, name_, name);
  else
    ValidateRename(nullptr, name_, name);
  name_ = name;
}

void TComponent::ValidateRename(TComponent* component, const std::string& curName,
                                const std::string& newName) {
  // A change of case only, such as "Button1" to "BUTTON1", skips the search, which would otherwise
  // find the component itself.
  if (component && !SameText(curName, newName) && component->owner_ == this && FindComponent(newName))
    throw EComponentError(Consts::DuplicateName, {newName});
}

TComponent* TComponent::Components(int index) const {
  // TList::Error does not return, so the index below is always in range.
  if (index < 0 || index >= ComponentCount()) TList::Error(Consts::ListIndexError, index);
  return components_[index];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  const auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  // The component leaves its old owner first, so if the duplicate check below throws, it is left
  // with no owner.
  if (component->owner_) component->owner_->RemoveComponent(component);
  // A name already taken here would make FindComponent ambiguous.
  if (!component->name_.empty() && FindComponent(component->name_))
    throw EComponentError(Consts::DuplicateName, {component->name_});
  // owner_ is nil at this point, so the base check passes; only an overriding ValidateRename can
  // object here.
  ValidateRename(component, std::string(), component->name_);
  Insert(component);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  // Notification runs before Remove, so the component being removed is still in the list and hears
  // of its own removal.
  Notification(component, opRemove);
  Remove(component);
}

void TComponent::Insert(TComponent* component) {
  components_.push_back(component);
  component->owner_ = this;
}

void TComponent::Remove(TComponent* component) {
  auto it = std::find(components_.begin(), components_.end(), component);
  if (it != components_.end()) components_.erase(it);
  component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  // Last first, each taken out of the list before it goes; the owner hears
  // of it only when the component asked for free notification.
  while (!components_.empty()) {
    TComponent* c = components_.back();
    if (c->state_.Contains(csFreeNotification))
      RemoveComponent(c);
    else
      Remove(c);
    // Remove has already cleared the child's owner_, so its teardown does not reach back into this
    // list.
    c->Free();
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component) return;
  // Siblings of one owner register nothing, because they already hear of each other through the
  // owner's Notification; the recursive call registers the reverse direction, and the find check
  // ends that recursion.
  if (!owner_ || component->owner_ != owner_) {
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
      freeNotifies_.push_back(component);
      component->FreeNotification(this);
    }
  }
  // The flag is set even when nothing was registered, so DestroyComponents tells the owner of this
  // component's removal.
  state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  RemoveNotification(component);
  component->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* component) {
  auto it = std::find(freeNotifies_.begin(), freeNotifies_.end(), component);
  if (it != freeNotifies_.end()) freeNotifies_.erase(it);
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::Notification(TComponent* component, TOperation operation) {
  // Dropping both registrations here is what shrinks freeNotifies_ during TearDown's loop.
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // Owned components hear of their siblings' arrival and removal.
  int i = ComponentCount() - 1;
  while (i >= 0) {
    components_[i]->Notification(component, operation);
    --i;
    // A handler may remove several components; with 5 components, at i = 4, if three are removed,
    // i drops to 3 and is clamped to 1.
    if (i >= ComponentCount()) i = ComponentCount() - 1;
  }
}

void TComponent::SetComponentStateItem(TComponentStateItem item, bool on) {
  // The library never runs components in design mode.
  if (item == csDesigning) return;
  if (on)
    state_.Include(item);
  else
    state_.Exclude(item);
}

// ---------------------------------------------------------------------------
// TComponentWatch.

TComponentWatch::TComponentWatch(TComponent* component) : TComponent(nullptr) { Watch(component); }

// Registered without marking the component csFreeNotification: a watch is
// passing, and a marked component has its owner told of its removal.
void TComponentWatch::Watch(TComponent* component) {
  // A component past teardown is stored as nil, so Component() reads nil from the start.
  if (component && component->tornDown_) component = nullptr;
  // Nil entries keep their slot, so the indexes match the list passed in.
  components_.push_back(component);
  if (!component || std::find(freeNotifies_.begin(), freeNotifies_.end(), component) != freeNotifies_.end()) return;
  freeNotifies_.push_back(component);
  // Both lists are filled directly, so the component's TearDown notifies this watch and
  // RemoveFreeNotification clears both sides.
  component->freeNotifies_.push_back(this);
}

TComponentWatch::~TComponentWatch() {
  for (TComponent* component : components_)
    if (component) component->RemoveFreeNotification(this);
}

void TComponentWatch::Notification(TComponent* component, TOperation operation) {
  // The inherited call drops the registration; every slot that held the component, duplicates
  // included, then reads nil.
  TComponent::Notification(component, operation);
  if (operation == opRemove)
    std::replace(components_.begin(), components_.end(), component, static_cast<TComponent*>(nullptr));
}
