// The image buttons' behaviour through their messages: the look's state
// machine and its fallbacks, clicks, toggle groups, the click log, and the
// placement of icon and caption.
#include <gtest/gtest.h>

#include <utility>

#include "Menus.hpp"
#include "SBCImage.hpp"
#include "SBImgBtn.hpp"
#include "SBLog.hpp"
#include "SBSizableImgBtn.hpp"
#include "SkinTestSupport.hpp"

using namespace skintest;

namespace {

// Packs x into the low word and y into the high word, the way mouse messages carry their position.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// Every button made by Button is owned by and parented to the host form, and its OnClick counts
// into `clicks` through Clicked.
class ButtonTest : public ::testing::Test {
 protected:
  // A 24 by 24 button with a different solid colour for the normal, hover (PicUp) and pressed
  // (PicDown) looks, so State can be checked against pictures that exist; withUp false leaves out
  // the hover picture.
  TSBImgBtn* Button(const char* name, bool withUp = true) {
    auto* button = new TSBImgBtn(host.get());
    button->SetName(name);
    button->SetCaption("");
    button->SetParent(host.get());
    button->SetBounds(10, 10, 24, 24);
    button->SetPic(SolidPicture(24, 24, 'g').get());
    if (withUp) button->SetPicUp(SolidPicture(24, 24, 'y').get());
    button->SetPicDown(SolidPicture(24, 24, 'b').get());
    button->OnClick = TNotifyEvent(this, &ButtonTest::Clicked);
    return button;
  }
  void Clicked(TObject*) { ++clicks; }
  static void Enter(TControl* c) { c->Perform(CM_MOUSEENTER, 0, 0); }
  static void Leave(TControl* c) { c->Perform(CM_MOUSELEAVE, 0, 0); }
  // (5, 5) is inside the 24-pixel button; Release takes another x so a test can let go outside it.
  static void Press(TControl* c) { c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5)); }
  static void Release(TControl* c, int x = 5) { c->Perform(WM_LBUTTONUP, 0, At(x, 5)); }
  // Enters first, so the press lands on a hovered button as a real mouse would.
  static void Click(TControl* c) {
    Enter(c);
    Press(c);
    Release(c);
  }

  HostForm host;
  int clicks = 0;
};

// Normal, hover, pressed, then hover again on release inside, with exactly one click counted;
// leaving returns to normal.
TEST_F(ButtonTest, PushButtonLooks) {
  TSBImgBtn* b = Button("forward_button");
  Enter(b);
  EXPECT_EQ(b->State(), bsHover);
  Press(b);
  EXPECT_EQ(b->State(), bsPressed);
  Release(b);
  EXPECT_EQ(b->State(), bsHover);
  EXPECT_EQ(clicks, 1);
  Leave(b);
  EXPECT_EQ(b->State(), bsNormal);
}

// Held and dragged out, the button shows normal; dragged back in it shows pressed again. Let go at
// x = 200, past its 24-pixel width, it counts no click and is no longer pressed.
TEST_F(ButtonTest, ReenteringWhileHeldShowsPressedAgainAndReleaseOutsideDoesNotClick) {
  TSBImgBtn* b = Button("b");
  Enter(b);
  Press(b);
  Leave(b);
  EXPECT_EQ(b->State(), bsNormal);
  Enter(b);
  EXPECT_EQ(b->State(), bsPressed);
  Leave(b);
  Release(b, 200);
  EXPECT_EQ(b->State(), bsNormal);
  EXPECT_FALSE(b->Pressed());
  EXPECT_EQ(clicks, 0);
}

// Without a hover picture, entering keeps bsNormal while pressing still shows bsPressed; a button
// with no pictures at all stays normal even when pressed.
TEST_F(ButtonTest, AMissingHoverPictureKeepsTheNormalLook) {
  TSBImgBtn* b = Button("b", false);
  Enter(b);
  EXPECT_EQ(b->State(), bsNormal);
  Press(b);
  EXPECT_EQ(b->State(), bsPressed);
  auto* bare = new TSBImgBtn(host.get());
  bare->SetParent(host.get());
  Enter(bare);
  Press(bare);
  EXPECT_EQ(bare->State(), bsNormal);
}

// The double-click message counts as a second press, so with its release the count reaches 2.
TEST_F(ButtonTest, ADoubleClickFiresOnClickTwice) {
  TSBImgBtn* b = Button("b");
  Click(b);
  b->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, At(5, 5));
  Release(b);
  EXPECT_EQ(clicks, 2);
}

// With GroupIndex 0 SetDown(true) is ignored; in group 3 it holds and the look turns pressed.
TEST_F(ButtonTest, DownNeedsAGroup) {
  TSBImgBtn* b = Button("b");
  b->SetDown(true);
  EXPECT_FALSE(b->Down());
  b->SetGroupIndex(3);
  b->SetDown(true);
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(b->State(), bsPressed);
}

// a and b share group 1 and `other` is down in group 2. A down button keeps the pressed look after
// the mouse leaves, and clicking b raises a and returns it to normal.
TEST_F(ButtonTest, AGroupKeepsOneButtonDown) {
  TSBImgBtn* a = Button("a");
  TSBImgBtn* b = Button("b");
  TSBImgBtn* other = Button("other");
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  other->SetGroupIndex(2);
  other->SetDown(true);
  Click(a);
  EXPECT_TRUE(a->Down());
  Leave(a);
  EXPECT_EQ(a->State(), bsPressed);  // a down button looks pressed outside
  // Without AllowAllUp a click on the down button leaves it down.
  Click(a);
  EXPECT_TRUE(a->Down());
  Leave(a);
  Click(b);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(a->State(), bsNormal);
  EXPECT_TRUE(other->Down());  // another group
}

// AllowAllUp is one value for the whole group: set on b, it reads true on a. The last setter
// before the click is a, so b's release depends on a's setting.
TEST_F(ButtonTest, AllowAllUpIsSharedByTheGroupAndLetsTheDownButtonGoUp) {
  TSBImgBtn* a = Button("a");
  TSBImgBtn* b = Button("b");
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  b->SetAllowAllUp(true);
  EXPECT_TRUE(a->AllowAllUp());
  a->SetAllowAllUp(false);
  b->SetDown(true);
  a->SetAllowAllUp(true);
  // Pressing b again, now with AllowAllUp from a, lets it up.
  Click(b);
  EXPECT_FALSE(b->Down());
  // A setter tells the whole group.
  b->SetAllowAllUp(false);
  EXPECT_FALSE(a->AllowAllUp());
}

// CM_BUTTONPRESSED is a window message: any program can send it, with any
// number for a sender.
TEST_F(ButtonTest, OnlyASiblingOfTheSameGroupCountsAsTheSenderOfAPress) {
  TSBImgBtn* a = Button("a");
  TSBImgBtn* b = Button("b");
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  a->SetDown(true);
  auto* elsewhere = new TSBCImage(host.get());
  elsewhere->SetParent(host.get());
  auto* stranger = new TSBImgBtn(host.get());
  stranger->SetParent(elsewhere);
  stranger->SetGroupIndex(1);
  stranger->SetAllowAllUp(true);
  stranger->SetDown(true);
  // Null, a plain number, a group-1 button under another parent that allows all up, and a itself:
  // none of them raises a or passes on its AllowAllUp.
  const LPARAM senders[] = {0, 0x12345678, reinterpret_cast<LPARAM>(static_cast<TObject*>(stranger)),
                            reinterpret_cast<LPARAM>(static_cast<TObject*>(a))};
  // The message's wParam carries the group index, 1 here, and lParam the sender.
  for (LPARAM sender : senders) SendMessageA(a->Handle(), CM_BUTTONPRESSED, 1, sender);
  EXPECT_TRUE(a->Down());
  EXPECT_FALSE(a->AllowAllUp()) << "a button of another parent is no partner";
  // Buttons outside any group never take part.
  TSBImgBtn* plain = Button("plain");
  TSBImgBtn* loose = Button("loose");
  loose->SetAllowAllUp(true);
  SendMessageA(plain->Handle(), CM_BUTTONPRESSED, 0, reinterpret_cast<LPARAM>(static_cast<TObject*>(loose)));
  EXPECT_FALSE(plain->AllowAllUp());
  // The real partner still releases it.
  b->SetDown(true);
  EXPECT_FALSE(a->Down());
}

// A left click and a right-button press each add one line; the newest reads the owner's name, a
// dot and the button's name.
TEST_F(ButtonTest, EveryPressLogsOwnerAndName) {
  TSBImgBtn* b = Button("forward_button");
  const int before = ClickLog()->Count();
  Click(b);
  b->Perform(WM_RBUTTONDOWN, MK_RBUTTON, At(3, 3));
  ASSERT_EQ(ClickLog()->Count(), before + 2);
  EXPECT_EQ(ClickLog()->Strings(ClickLog()->Count() - 1), "page.forward_button");
}

// ---------------------------------------------------------------- actions

struct ActionLog {
  // Each call is recorded as "execute" or "update" followed by the sender's name, so tests compare
  // the order of calls.
  std::vector<std::string> lines;
  bool enable = true;
  TComponent* freeOnUpdate = nullptr;
  void Execute(TObject* sender) { lines.push_back("execute " + static_cast<TComponent*>(sender)->Name()); }
  // Sets the action's Enabled from `enable`; std::exchange clears freeOnUpdate before Free, so the
  // component is freed only once.
  void Update(TObject* sender) {
    auto* action = static_cast<TCustomAction*>(sender);
    lines.push_back("update " + action->Name());
    action->SetEnabled(enable);
    if (freeOnUpdate) std::exchange(freeOnUpdate, nullptr)->Free();
  }
};

TEST_F(ButtonTest, AnActionGivesItsButtonCaptionStateAndClickUntilEitherGoes) {
  ActionLog log;
  auto* list = new TActionList(host.get());
  auto NewAction = [&](const char* name) {
    auto* action = new TAction(host.get());
    action->SetName(name);
    action->SetActionList(list);
    action->SetCaption(std::string("Caption of ") + name);
    action->SetHint("Short|Long");
    action->OnExecute = TNotifyEvent(&log, &ActionLog::Execute);
    action->OnUpdate = TNotifyEvent(&log, &ActionLog::Update);
    return action;
  };
  TAction* next = NewAction("next_action");
  TSBImgBtn* b = Button("forward_button");
  // Linking the action copies its caption and hint into the button at once.
  b->SetAction(next);
  EXPECT_EQ(b->Caption(), "Caption of next_action");
  EXPECT_EQ(b->Hint(), "Short|Long");
  // Every change of the action shows on the button.
  next->SetCaption("Next");
  next->SetEnabled(false);
  next->SetVisible(false);
  EXPECT_EQ(b->Caption(), "Next");
  EXPECT_FALSE(b->Enabled());
  EXPECT_FALSE(b->Visible());
  next->SetVisible(true);
  next->SetEnabled(true);
  EXPECT_TRUE(b->Visible());
  EXPECT_TRUE(b->Enabled());

  // The button's own OnClick wins; without it the click runs the action,
  // and so does the action's shortcut pressed anywhere in the form.
  Click(b);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(log.lines.empty());
  // With OnClick cleared, the click runs the action, and every execution is preceded by an update,
  // giving the pairs expected below.
  b->OnClick = nullptr;
  Click(b);
  // F5 without shift keys; the key sent to the button reaches the action and adds the second
  // update and execute pair.
  next->SetShortCut(ShortCut(VK_F5, TShiftState{}));
  b->Perform(WM_KEYDOWN, VK_F5, 0);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"update next_action", "execute next_action", "update next_action",
                                                 "execute next_action"}));

  // When idle, the application brings the actions of shown forms up to
  // date; an update may free another action, which is then left alone.
  TAction* other = NewAction("other_action");
  TSBImgBtn* second = Button("second_button");
  second->SetAction(other);
  host->Show();
  log.lines.clear();
  log.enable = false;
  // Updating next frees other before its own turn, so the log holds one line, and second stays
  // enabled because nothing disabled it.
  log.freeOnUpdate = other;
  Application->DoIdle();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"update next_action"}));
  EXPECT_FALSE(b->Enabled()) << "disabled by OnUpdate";
  EXPECT_EQ(second->Action(), nullptr) << "the action freed first let go of its button";
  EXPECT_TRUE(second->Enabled());
  log.lines.clear();
  log.enable = true;
  // With enable back to true, the next idle pass enables b again.
  Application->DoIdle();
  EXPECT_TRUE(b->Enabled());

  // A button freed first leaves its action; an action freed first, its button.
  b->Free();
  // After b is freed, next has no clients, and changing its caption reaches no button.
  EXPECT_EQ(next->ClientCount(), 0);
  next->SetCaption("nobody follows");
  TAction* last = NewAction("last_action");
  second->SetAction(last);
  EXPECT_EQ(last->ClientCount(), 1);
  // Freeing the list frees last; second loses its action but keeps the caption it had copied.
  list->Free();
  EXPECT_EQ(second->Action(), nullptr) << "the list freed its actions";
  EXPECT_EQ(second->Caption(), "Caption of last_action");
  log.lines.clear();
  Click(second);
  Application->DoIdle();
  // Clicks and idle passes without an action produce no calls.
  EXPECT_TRUE(log.lines.empty());
}

// Cleared first, so lines from earlier tests do not count. 301 lines against a limit of 300 drop
// "press 1", leaving "press 2" at index 0 and "press 301" at 299.
TEST(ClickLogLimit, KeepsTheLatestThreeHundredOldestFirst) {
  ClickLog()->Clear();
  for (int i = 1; i <= 301; ++i) AddLogLine("press " + std::to_string(i));
  EXPECT_EQ(ClickLog()->Count(), 300);
  EXPECT_EQ(ClickLog()->Strings(0), "press 2");
  EXPECT_EQ(ClickLog()->Strings(299), "press 301");
}

// Caption and icon placement, measured on rendered pixels.
class PlacementTest : public ButtonTest {
 protected:
  // A 60 by 20 button with white looks and a black "WW" caption, so only the text is dark; `count`
  // gives each one its own name.
  TSBImgBtn* Captioned(TAlignment alignment, int offset) {
    TSBImgBtn* b = Button(("captioned" + std::to_string(++count)).c_str());
    b->SetBounds(0, 0, 60, 20);
    b->SetPic(SolidPicture(60, 20, '.').get());
    b->SetPicUp(SolidPicture(60, 20, '.').get());
    b->SetPicDown(SolidPicture(60, 20, '.').get());
    b->Font()->SetColor(clBlack);
    b->SetCaption("WW");
    b->SetAlignment(alignment);
    b->SetTextOffset(offset);
    return b;
  }
  // Renders the control at its own size and returns its first and last dark columns.
  static std::pair<int, int> Columns(TControl* c) {
    Surface surface(c->Width(), c->Height());
    surface.Paint(c);
    return surface.DarkColumns();
  }
  int count = 0;
};

// Raising the offset from 2 to 7 moves the caption's last dark column 5 to the left, and hovering
// moves it one more; reference at least 50 places the text near the right edge of the 60-pixel
// width.
TEST_F(PlacementTest, ARightAlignedCaptionEndsTextOffsetFromTheEdgeOneMoreWhenHovered) {
  // Measured against an offset of 2, so that no glyph overhang is clipped.
  const int reference = Columns(Captioned(taRightJustify, 2)).second;
  TSBImgBtn* b = Captioned(taRightJustify, 7);
  EXPECT_EQ(Columns(b).second, reference - 5);
  Enter(b);
  EXPECT_EQ(Columns(b).second, reference - 6);
  EXPECT_GE(reference, 50);
}

// The 4 by 4 black icon sits 3 pixels from the right and 2 from the bottom: 30 - 3 - 4 = 23 gives
// columns 23 to 26, and 20 - 2 - 4 = 14 its top row, so row 13 stays white. Pressed, both shift by
// one, to columns 24 to 27 and top row 15.
TEST_F(PlacementTest, ThePressedIconMovesOnePixelRightAndDown) {
  TSBImgBtn* b = Button("b");
  b->SetBounds(0, 0, 30, 20);
  auto white = SolidPicture(30, 20, '.');
  b->SetPic(white.get());
  b->SetPicUp(white.get());
  b->SetPicDown(white.get());
  b->SetPicIcon(SolidPicture(4, 4, 'k').get());
  b->SetPicIconAlignment(taRightJustify);
  b->SetPicIconLayout(tlBottom);
  b->SetPicIconH(3);
  b->SetPicIconV(2);
  Surface normal(30, 20);
  normal.Paint(b);
  EXPECT_EQ(normal.DarkColumns(), std::make_pair(23, 26));
  EXPECT_EQ(normal.Pixel(23, 14), MapColor('k'));
  EXPECT_EQ(normal.Pixel(23, 13), MapColor('.'));
  Enter(b);
  Press(b);
  Surface pressed(30, 20);
  pressed.Paint(b);
  EXPECT_EQ(pressed.DarkColumns(), std::make_pair(24, 27));
  EXPECT_EQ(pressed.Pixel(24, 15), MapColor('k'));
  EXPECT_EQ(pressed.Pixel(24, 14), MapColor('.'));
}

// An 80 by 20 button drawn from 4-pixel left, tile and right parts; hoverRightCap false leaves the
// hover right part unset.
class SizableTest : public PlacementTest {
 protected:
  // The hover look in the colour given; text is measured on white looks.
  TSBHorzSizableImgBtn* Sizable(bool hoverRightCap, char hoverColor = 'y') {
    auto* b = new TSBHorzSizableImgBtn(host.get());
    b->SetParent(host.get());
    b->SetBounds(0, 0, 80, 20);
    b->SetPicLeft(SolidPicture(4, 20, '.').get());
    b->SetPicTile(SolidPicture(4, 20, '.').get());
    b->SetPicRight(SolidPicture(4, 20, '.').get());
    b->SetPicLeftUp(SolidPicture(4, 20, hoverColor).get());
    b->SetPicTileUp(SolidPicture(4, 20, hoverColor).get());
    if (hoverRightCap) b->SetPicRightUp(SolidPicture(4, 20, hoverColor).get());
    b->Font()->SetColor(clBlack);
    return b;
  }
};

// The hover look is used only when all three of its parts are set.
TEST_F(SizableTest, AHoverLookMissingOnePartIsNotUsed) {
  TSBHorzSizableImgBtn* partial = Sizable(false);
  Enter(partial);
  EXPECT_EQ(partial->State(), bsNormal);
  TSBHorzSizableImgBtn* whole = Sizable(true);
  Enter(whole);
  EXPECT_EQ(whole->State(), bsHover);
}

// A left margin of 10 does nothing until TextUseMargins is on; then the first dark column moves 10
// to the right, and hovering takes it back one, to reference + 9.
TEST_F(SizableTest, TextMarginsMoveTheCaption) {
  // Measured against an offset of 2, so that no glyph overhang is clipped.
  TSBHorzSizableImgBtn* plain = Sizable(true, '.');
  plain->SetCaption("WW");
  plain->SetAlignment(taLeftJustify);
  plain->SetTextOffset(2);
  const int reference = Columns(plain).first;
  TSBHorzSizableImgBtn* b = Sizable(true, '.');
  b->SetCaption("WW");
  b->SetAlignment(taLeftJustify);
  b->SetTextOffset(2);
  b->SetTextLeftMargin(10);
  EXPECT_EQ(Columns(b).first, reference);  // margins are off
  b->SetTextUseMargins(true);
  EXPECT_EQ(Columns(b).first, reference + 10);
  Enter(b);
  EXPECT_EQ(Columns(b).first, reference + 9);
}

}  // namespace
