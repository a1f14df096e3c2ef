// Actions: a command with its caption, enabled state, hint, visibility and
// shortcut, which controls follow through an action link and run when
// clicked, and the action list that groups actions in a form. Free of
// <windows.h>.
#pragma once

#include <string>
#include <vector>

#include "Classes.hpp"

class TBasicAction;
class TCustomActionList;

// A key with its modifiers, as a menu shows it: the virtual-key code in the
// low byte, scShift, scCtrl and scAlt above.
using TShortCut = Word;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// What ties a client (a control) to an action: the action tells its links
// when it changes, and a link is taken off its action when either side goes.
class TBasicActionLink : public TObject {
 public:
  TBasicActionLink() = default;
  ~TBasicActionLink() override;
  TBasicActionLink(const TBasicActionLink&) = delete;
  TBasicActionLink& operator=(const TBasicActionLink&) = delete;

  TBasicAction* Action() const { return action_; }
  void SetAction(TBasicAction* value);
  // The action's Execute and Update; false without an action.
  bool Execute();
  bool Update();

 protected:
  friend class TBasicAction;
  // One of the action's properties changed.
  virtual void Change() {}

 private:
  TBasicAction* action_ = nullptr;
};

// A command that runs OnExecute and is brought up to date by OnUpdate.
class TBasicAction : public TComponent {
 public:
  explicit TBasicAction(TComponent* owner) : TComponent(owner) {}
  ~TBasicAction() override;
  void BeforeDestruction() override;

  // Runs OnExecute; false when there is none.
  virtual bool Execute();
  // Runs OnUpdate; false when there is none.
  virtual bool Update();
  // The links that follow the action.
  int ClientCount() const { return static_cast<int>(clients_.size()); }

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

 protected:
  // Tells every link that follows the action that it changed.
  void Change();

 private:
  friend class TBasicActionLink;
  void DetachClients();
  std::vector<TBasicActionLink*> clients_;
};

// An action with the properties its clients show.
class TCustomAction : public TBasicAction {
 public:
  explicit TCustomAction(TComponent* owner) : TBasicAction(owner) {}
  ~TCustomAction() override;
  void BeforeDestruction() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& value);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);

  // The list the action belongs to; the list holds it in its order.
  TCustomActionList* ActionList() const { return actionList_; }
  void SetActionList(TCustomActionList* list);

  // Brought up to date first; a disabled action does not run.
  bool Execute() override;

 private:
  template <class T>
  void SetField(T& field, const T& value);

  std::string caption_;
  bool checked_ = false;
  bool enabled_ = true;
  std::string hint_;
  TShortCut shortCut_ = 0;
  bool visible_ = true;
  TCustomActionList* actionList_ = nullptr;
};

class TAction : public TCustomAction {
 public:
  explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};

// The actions of a form, in order. A form file nests them in the list; the
// list frees the actions it still holds when it goes.
class TCustomActionList : public TComponent {
 public:
  explicit TCustomActionList(TComponent* owner) : TComponent(owner) {}
  ~TCustomActionList() override;
  void BeforeDestruction() override;

  int ActionCount() const { return static_cast<int>(actions_.size()); }
  TCustomAction* Actions(int index) const;
  // Runs the first action with the shortcut; true when it ran.
  bool IsShortCut(TShortCut shortCut);

 private:
  friend class TCustomAction;
  void FreeActions();
  std::vector<TCustomAction*> actions_;
};

class TActionList : public TCustomActionList {
 public:
  explicit TActionList(TComponent* owner) : TCustomActionList(owner) {}
};
