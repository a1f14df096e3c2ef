// Handlers that free the control that fired them, its parent, its form or the
// action, at each place the library fires an event. While a scene runs, freed
// blocks are kept, their words made distinct addresses no program may read.
#include <gtest/gtest.h>
#include <malloc.h>
#include "ControlsTestSupport.hpp"
#include "Menus.hpp"
#include "StdCtrlsCombo.hpp"

// Holds the blocks freed while `open` is set; `buried` counts the used slots of `graves`, and once
// all 8192 are used, later blocks go straight to `free`.
static struct { bool open; void* graves[8192]; std::size_t buried; } g_quarantine;
// Every delete in the program comes here. While the quarantine is open, a block is kept, not
// freed, so a later read through a dangling pointer finds the pattern and not reused memory.
void operator delete(void* p) noexcept {
  auto& q = g_quarantine;
  // A null pointer, a closed quarantine or a full table each fall back to the CRT `free`.
  if (!p || !q.open || q.buried == std::size(q.graves)) return free(p);
  auto* words = static_cast<std::uintptr_t*>(q.graves[q.buried++] = p);
  // `_msize` gives the block's heap size, and dividing rounds down, so a few trailing bytes may
  // stay as they were. Word i gets the pattern plus i times 0x100, so word 0 and word 1 differ by
  // 0x100.
  for (std::size_t i = 0; i < _msize(p) / sizeof *words; ++i)
    words[i] = static_cast<std::uintptr_t>(0xDDDDDDDDDDDD00DDull) + i * 0x100;
}
// The sized form forwards to the unsized one, so sized deletes are kept in the same way.
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }

namespace {
// Fires an event when painted and on one library message (which it takes).
struct TProbe : TCustomControl {
  using TCustomControl::TCustomControl;
  // `Dispatch` compares each message with this, and `Trigger` sets it.
  UINT trigger = 0;
  TNotifyEvent OnPaint, OnMessage;
  void Paint() override { OnPaint(this); }
  // A matching message fires `OnMessage` and is not passed on, so the library's own handling of it
  // is replaced by the handler.
  void Dispatch(TMessage& m) override { m.Msg == trigger ? OnMessage(this) : TCustomControl::Dispatch(m); }
};
// A shown form with a panel holding a probe, a combo box and an action in a
// list; Arm binds any event to a handler that frees the victim once.
struct TScene : TObject {
  // The form owns every component of the scene, the action list added below included.
  TForm* form = new TForm(Application, 0);
  TProbe* panel = new TProbe(form);
  TProbe* probe = new TProbe(form);
  TComboBox* combo = new TComboBox(form);
  TAction* action = new TAction(form);
  TComponentWatch left{form};
  TComponent* victim;
  // `which` picks the victim by index: 0 the probe, 1 the panel, 2 the form, 3 the action.
  explicit TScene(int which) : victim(std::vector<TComponent*>{probe, panel, form, action}[which]) {
    // The probe's bounds are relative to the panel, so it sits at 20,20 within the form's client
    // area.
    panel->SetBounds(0, 10, 200, 50), probe->SetBounds(10, 10, 100, 50), combo->SetBounds(210, 10, 80, 50);
    panel->SetParent(form), probe->SetParent(panel), combo->SetParent(form), probe->SetHint("tip");
    action->SetActionList(new TActionList(form));
    // The form starts at screen point 100,100, so the mouse check runs at a point outside it
    // before any row moves the mouse inside.
    form->SetBounds(100, 100, 300, 200), form->Show(), Application->CheckMouseControl({0, 0});
  }
  ~TScene() {
    // When the victim was the form, `Strike` has already freed it, so the watch is asked before
    // the form is freed here.
    if (left.Component()) form->Free();
    Application->OnHint = nullptr, Application->CancelHint(), ReleaseCapture();
    // The quarantine is closed first, so deletes from now on, including those of the scene's
    // members after this body, go straight to `free`. Then every kept block is released.
    for (g_quarantine.open = false; g_quarantine.buried > 0;) free(g_quarantine.graves[--g_quarantine.buried]);
  }
  // Takes and ignores whatever arguments the event passes. `exchange` empties `victim` before
  // `Free`, so a second firing frees nothing, and an empty `victim` is how the test tells that the
  // handler ran.
  template <class... A> void Strike(A...) { if (TComponent* gone = std::exchange(victim, nullptr)) gone->Free(); }
  // The event's own argument types pick the matching `Strike` instantiation, so one handler fits
  // any event signature.
  template <class... A> void Arm(TEvent<A...>& event) { event = TEvent<A...>(this, &TScene::Strike<A...>); }
  void Trigger(UINT msg) { probe->trigger = msg, Arm(probe->OnMessage); }
  // The default position is client point 5,5, inside the probe.
  void Send(UINT msg, WPARAM wp, LPARAM lp = MAKELPARAM(5, 5)) { probe->Perform(msg, wp, lp); }
  void Click() { Send(WM_LBUTTONDOWN, MK_LBUTTON), Send(WM_LBUTTONUP, 0); }
  POINT Inside() { return probe->ClientToScreen(POINT{5, 5}); }
};
// The variadic body lets commas and semicolons of a row pass through unchanged, so a row may
// declare locals before its calls.
#define ROW(name, ...) {name, [](TScene& s) { __VA_ARGS__; }}
// Each row arms one event, then does what fires it. The test runs each row once per victim.
const std::pair<const char*, void (*)(TScene&)> kRows[] = {
  ROW("notches", s.Arm(s.probe->OnMouseWheelDown), s.Send(WM_MOUSEWHEEL, MAKEWPARAM(0, -240))),
  ROW("parent's notches", s.Arm(s.panel->OnMouseWheelDown), s.Send(WM_MOUSEWHEEL, MAKEWPARAM(0, -240))),
  ROW("click", s.Arm(s.probe->OnClick), s.Click()),
  ROW("click's action", s.probe->SetAction(s.action), s.Arm(s.action->OnExecute), s.Click()),
  ROW("double click", s.Arm(s.probe->OnDblClick), s.Send(WM_LBUTTONDBLCLK, MK_LBUTTON)),
  ROW("cancel mode", s.Send(WM_LBUTTONDOWN, MK_LBUTTON), s.Arm(s.probe->OnMouseUp), s.Send(WM_CANCELMODE, 0)),
  ROW("context popup", s.Arm(s.probe->OnContextPopup), s.Send(WM_CONTEXTMENU, 0, -1)),
  ROW("key down", s.Arm(s.probe->OnKeyDown), s.Send(WM_KEYDOWN, 'A', 0)),
  ROW("key up", s.Arm(s.probe->OnKeyUp), s.Send(WM_KEYUP, 'A', 0)),
  ROW("key press", s.Arm(s.probe->OnKeyPress), s.Send(WM_CHAR, 'a', 0)),
  ROW("key preview", s.form->SetKeyPreview(true), s.Arm(s.form->OnKeyDown), s.Send(WM_KEYDOWN, 'A', 0)),
  ROW("shortcut", s.action->SetShortCut('A'), s.Arm(s.action->OnUpdate), s.Send(WM_KEYDOWN, 'A', 0)),
  ROW("exit", s.form->SetFocusedControl(s.probe), s.Arm(s.probe->OnExit), s.form->SetFocusedControl(s.combo)),
  ROW("show", s.form->Hide(), s.Arm(s.form->OnShow), s.form->Show()),
  ROW("hide", s.Arm(s.form->OnHide), s.form->Hide()),
  ROW("close", s.Arm(s.form->OnClose), s.form->Close()),
  ROW("deactivation", s.form->Perform(WM_ACTIVATE, 1, 0), s.Trigger(CM_DEACTIVATE), s.form->Perform(WM_ACTIVATE, 0, 0)),
  ROW("action's change", s.probe->SetAction(s.action), s.panel->SetAction(s.action), s.Trigger(CM_TEXTCHANGED),
      s.action->SetCaption("x")),
  ROW("align", s.panel->SetAlign(alClient), s.probe->SetAlign(alTop), s.Arm(s.probe->OnResize), s.form->SetWidth(99)),
  ROW("parent font", s.probe->SetParent(nullptr), s.panel->Font()->SetColor(clRed), s.Trigger(CM_FONTCHANGED),
      s.probe->SetParent(s.panel)),
  ROW("old parent's realign", s.panel->SetAlign(alLeft), s.combo->SetAlign(alClient), s.Arm(s.combo->OnResize),
      s.panel->SetParent(s.combo)),
  ROW("new window", s.Arm(s.probe->OnResize), s.probe->RecreateWnd()),
  ROW("constraints", s.Arm(s.probe->OnResize), s.probe->Constraints()->SetMinWidth(150)),
  ROW("paint", s.Arm(s.probe->OnPaint), s.form->PaintTo(TPaintTarget(300, 200).Get(), 0, 0)),
  ROW("mouse enter", s.Trigger(CM_MOUSEENTER), Application->CheckMouseControl(s.Inside())),
  ROW("hint show", s.probe->SetShowHint(true), s.Trigger(CM_HINTSHOW), Application->ActivateHint(s.Inside())),
  ROW("hint", Application->SetHint(""), s.Arm(Application->OnHint), s.Send(WM_MOUSEMOVE, 0)),
  ROW("broadcast", s.Trigger(CM_SYSCOLORCHANGE), s.form->Perform(CM_SYSCOLORCHANGE, 0, 0)),
  ROW("combo choice", s.Arm(s.combo->OnClick), s.combo->Perform(CN_COMMAND, CBN_SELCHANGE << 16, 0)),
  ROW("combo item", TPaintTarget dc(8, 8); DRAWITEMSTRUCT item{ODT_COMBOBOX, 0, ~0u, 0, 0, nullptr, dc.Get(), {}, 0};
      s.Arm(s.combo->OnDrawItem), s.combo->Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item))),
  // The form alone, or the menu would wait for a choice.
  ROW("popup", auto* m = new TPopupMenu(s.form); s.victim = s.form, s.Arm(m->OnPopup), m->Popup(0, 0)),
};

TEST(HostileHandlers, CodeAfterEachEventGoesOnOnlyWithWhatIsStillThere) {
  for (const auto& [event, run] : kRows)
    for (int which = 0; which < 4; ++which) {
      // Opened before the scene is built, so blocks freed while the form is being created and
      // shown are kept too.
      g_quarantine.open = true;
      TScene scene(which);
      run(scene);
      // The popup row sets its own victim, so this check holds there even though `which` varies.
      EXPECT_EQ(scene.victim, nullptr) << event << ": the handler never ran";
    }
}

}  // namespace
