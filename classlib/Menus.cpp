// Pop-up menus.
#include "Menus.hpp"

#include <algorithm>

#include "Forms.hpp"

TShortCut ShortCut(Word key, TShiftState shift) {
  // A key code with any bit set above the low byte has no shortcut and gives 0. Otherwise the
  // modifier bits are ORed onto the key, so Ctrl+A is 'A' | scCtrl.
  if (key & 0xFF00) return 0;
  TShortCut result = key;
  if (shift.Contains(ssShift)) result |= scShift;
  if (shift.Contains(ssCtrl)) result |= scCtrl;
  if (shift.Contains(ssAlt)) result |= scAlt;
  return result;
}

TMenuItem::~TMenuItem() {
  // Taking the item out of its parent's list keeps the parent from holding a freed pointer.
  // Clearing the children's parent_ means a child freed later does not call Remove on this freed
  // item. The children themselves are not freed here.
  if (parent_) parent_->Remove(this);
  for (TMenuItem* item : items_) item->parent_ = nullptr;
}

void TMenuItem::Add(TMenuItem* item) {
  // An item sits in one parent's list at a time, so adding it to a new parent first takes it out
  // of the old one.
  if (item->parent_) item->parent_->Remove(item);
  item->parent_ = this;
  items_.push_back(item);
}

void TMenuItem::Remove(TMenuItem* item) {
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  item->parent_ = nullptr;
}

// Command ids are positions in `commands` plus one.
HMENU TMenuItem::BuildMenu(std::vector<TMenuItem*>& commands) const {
  HMENU menu = CreatePopupMenu();
  for (TMenuItem* item : items_) {
    UINT flags = MF_STRING | (item->enabled_ ? 0 : MF_GRAYED) | (item->checked_ ? MF_CHECKED : 0);
    // A "-" caption becomes a separator, and its Enabled and Checked are ignored. An item with
    // children becomes a submenu built by the same walk, so leaves are numbered depth-first across
    // the whole tree.
    if (item->caption_ == "-") {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!item->items_.empty()) {
      AppendMenuA(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(item->BuildMenu(commands)),
                  item->caption_.c_str());
    } else {
      commands.push_back(item);
      // The id is the size after the push, so the first leaf gets 1 and the third gets 3. Id 0
      // stays free for "nothing chosen".
      AppendMenuA(menu, flags, commands.size(), item->caption_.c_str());
    }
  }
  return menu;
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)) {}

TPopupMenu::~TPopupMenu() = default;

// OnPopup may free the menu; while the menu shows, the program's other
// handlers may free it or its items: a chosen item gone runs nothing.
void TPopupMenu::Popup(int x, int y) {
  TComponentWatch self(this);
  DoPopup(this);
  if (!self.Component()) return;
  std::vector<TMenuItem*> commands;
  HMENU menu = items_->BuildMenu(commands);
  // The watch makes a chosen item that was freed while the menu showed read as nullptr.
  TComponentWatch watch(commands);
  HWND owner = Application->Handle();
  // Making the owner the foreground window and posting WM_NULL afterwards is the usual
  // TrackPopupMenu pairing that lets the menu close on a click outside it.
  SetForegroundWindow(owner);
  UINT cmd = static_cast<UINT>(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, 0, owner, nullptr));
  // DestroyMenu also frees the submenus. The chosen id is already in hand, so the handle is no
  // longer needed.
  DestroyMenu(menu);
  PostMessageA(owner, WM_NULL, 0, 0);
  // TrackPopupMenu returns 0 when the menu is dismissed without a choice.
  if (cmd > 0 && cmd <= commands.size())
    if (auto* item = static_cast<TMenuItem*>(watch.Component(cmd - 1))) item->Click();
}
