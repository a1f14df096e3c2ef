// Properties and messages of single controls: parent font and colour, the
// label's sizing and drawing, the memo's reflected notifications, frames,
// constraints, z-order, system colour forwarding, cursors and message boxes.
#include <gtest/gtest.h>

#include "ControlsTestSupport.hpp"
#include "Dialogs.hpp"

namespace {

class WidgetTest : public ::testing::Test {
 protected:
  // Each test gets a fresh 300 by 200 form with no border, so its client area matches the paint
  // target used below.
  void SetUp() override {
    form = new TForm(Application, 0);
    form->SetBorderStyle(bsNone);
    form->SetBounds(50, 50, 300, 200);
    form->SetColor(clBtnFace);
  }
  // The controls the tests create name the form as their owner and are not freed one by one.
  void TearDown() override { form->Free(); }
  // Renders the form into a memory bitmap through WM_PAINT with a DC.
  COLORREF PixelAfterPaint(int x, int y) {
    TPaintTarget target(300, 200);
    // The background is erased first, so pixels that no control covers show the form's colour.
    form->Perform(WM_ERASEBKGND, target.AsWParam(), 0);
    form->Perform(WM_PAINT, target.AsWParam(), 0);
    // The point is in form client coordinates, and the result is an RGB value.
    return GetPixel(target.Get(), x, y);
  }
  TForm* form = nullptr;
};

TEST_F(WidgetTest, ParentFontColourAndShowHintFollowTheParent) {
  auto* label = new TLabel(form);
  label->SetParent(form);
  // A negative GDI height gives the character height.
  form->Font()->SetHeight(-20);
  form->SetColor(clRed);
  form->SetShowHint(true);
  EXPECT_EQ(label->Font()->Height(), -20);
  EXPECT_EQ(label->Color(), clRed);
  EXPECT_TRUE(label->ShowHint());
  EXPECT_TRUE(label->ParentFont());
  // A font of its own stops following.
  label->Font()->SetHeight(-9);
  // Setting a font of the label's own turns `ParentFont` off by itself.
  EXPECT_FALSE(label->ParentFont());
  form->Font()->SetHeight(-30);
  EXPECT_EQ(label->Font()->Height(), -9);
  // Turning it back on takes the parent's current font, -30 and not the earlier -20.
  label->SetParentFont(true);
  EXPECT_EQ(label->Font()->Height(), -30);
}

TEST_F(WidgetTest, LabelSizesItselfToItsTextAndKeepsItsAlignmentEdge) {
  auto* label = new TLabel(form);
  label->SetParent(form);
  // Autosize is on, so the 200 by 50 given here shrinks to fit the text.
  label->SetBounds(100, 10, 200, 50);
  label->SetCaption("Some text");
  int w = label->Width();
  EXPECT_GT(w, 10);
  EXPECT_LT(w, 200);
  EXPECT_GT(label->Height(), 5);
  EXPECT_LT(label->Height(), 50);
  label->SetCaption("Some text, longer");
  EXPECT_GT(label->Width(), w);
  // Right-aligned, and so right to left when left-aligned: the right edge
  // stays where it was.
  for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
    label->SetBiDiMode(mode);
    // In right-to-left mode left-justify is mirrored, so both passes test a label that grows and
    // shrinks from its right edge.
    label->SetAlignment(mode == bdLeftToRight ? taRightJustify : taLeftJustify);
    label->SetCaption("Some text, longer");
    int right = label->Left() + label->Width();
    label->SetCaption("x");
    EXPECT_EQ(label->Left() + label->Width(), right) << mode;
  }
  // Off: the bounds stay as set.
  label->SetAutoSize(false);
  label->SetBounds(0, 0, 150, 40);
  label->SetCaption("Some text again");
  EXPECT_EQ(label->Width(), 150);
  EXPECT_EQ(label->Height(), 40);
}

TEST_F(WidgetTest, OpaqueLabelFillsItsColourTransparentOneLetsTheParentShow) {
  auto* label = new TLabel(form);
  label->SetParent(form);
  // With autosize on, the empty caption would shrink the label away from the sampled point.
  label->SetAutoSize(false);
  label->SetBounds(10, 10, 100, 40);
  label->SetCaption("");
  label->SetColor(clBlue);
  form->Show();
  // The point 50,30 lies inside the label's 10..110 by 10..50 rectangle.
  EXPECT_EQ(PixelAfterPaint(50, 30), RGB(0, 0, 255));
  label->SetTransparent(true);
  EXPECT_FALSE(label->ControlStyle().Contains(csOpaque));
  // `clBtnFace` is a system colour, so it is turned into RGB before it is compared with
  // `GetPixel`.
  EXPECT_EQ(PixelAfterPaint(50, 30), static_cast<COLORREF>(ColorToRGB(clBtnFace)));
}

TEST_F(WidgetTest, LaterSiblingsPaintOverEarlierOnesUntilSentToBack) {
  auto* under = new TShape(form);
  under->SetParent(form);
  under->SetBounds(10, 10, 80, 80);
  under->Brush()->SetColor(clRed);
  auto* over = new TShape(form);
  over->SetParent(form);
  over->SetBounds(50, 50, 80, 80);
  over->Brush()->SetColor(clBlue);
  form->Show();
  // The point 70,70 lies in both shapes: under covers 10..90 and over covers 50..130.
  EXPECT_EQ(PixelAfterPaint(70, 70), RGB(0, 0, 255));
  over->SendToBack();
  EXPECT_EQ(PixelAfterPaint(70, 70), RGB(255, 0, 0));
  EXPECT_EQ(form->ControlAtPos(POINT{70, 70}, false), under);
  over->BringToFront();
  EXPECT_EQ(form->ControlAtPos(POINT{70, 70}, false), over);
}

TEST_F(WidgetTest, MemoKeepsItsLinesWithoutAWindowAndTakesTypedTextBack) {
  auto* memo = new TMemo(form);
  memo->Lines()->Add("one");
  memo->Lines()->Add("two");
  // The lines are joined with CRLF and no separator follows the last line.
  EXPECT_EQ(memo->Text(), "one\r\ntwo");
  EXPECT_FALSE(memo->HandleAllocated());
  memo->SetParent(form);
  form->Show();
  ASSERT_TRUE(memo->HandleAllocated());
  int changes = 0;
  struct Counter {
    int* n;
    void Changed(TObject*) { ++*n; }
  } counter{&changes};
  memo->OnChange = TNotifyEvent(&counter, &Counter::Changed);
  // Typing: the edit's EN_CHANGE reaches the form as WM_COMMAND and comes
  // back to the memo as CN_COMMAND. (Setting a multi-line edit's text sends
  // no EN_CHANGE.)
  SetWindowTextA(memo->Handle(), "typed\r\ntext");
  // The caret is placed at 11, the length of "typed\r\ntext" (5 + 2 + 4), so the typed x lands at
  // the end of the second line.
  SendMessageA(memo->Handle(), EM_SETSEL, 11, 11);
  SendMessageA(memo->Handle(), WM_CHAR, 'x', 0);
  // Exactly one change: the earlier `SetWindowTextA` sent none, and the typed character sent one.
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(memo->Lines()->Count(), 2);
  EXPECT_EQ(memo->Lines()->Strings(1), "textx");
}

TEST_F(WidgetTest, BorderWidthAndBevelsShrinkTheClientArea) {
  auto* box = new TGreenControl(form);
  box->SetParent(form);
  box->SetBounds(10, 10, 100, 80);
  box->SetBorderWidth(5);
  // A border of 5 on each side: 100 - 2 * 5 = 90.
  EXPECT_EQ(box->ClientWidth(), 90);
  box->SetBevelKind(bkFlat);
  box->SetBevelEdges({beLeft, beTop});
  // Inner and outer bevel one pixel each, on two edges.
  EXPECT_EQ(box->ClientWidth(), 88);
  // Each bevelled edge takes 2 pixels: 90 - 2 = 88 wide, and 80 - 10 - 2 = 68 high.
  EXPECT_EQ(box->ClientHeight(), 68);
  form->Show();
  RECT r;
  GetClientRect(box->Handle(), &r);
  // The window's own client rectangle agrees with the control's figures.
  EXPECT_EQ(r.right, 88);
  EXPECT_EQ(r.bottom, 68);
  // An aligned child fills the smaller client area.
  auto* inner = new TShape(form);
  inner->SetParent(box);
  inner->SetAlign(alClient);
  EXPECT_EQ(inner->Width(), 88);
  EXPECT_EQ(inner->Height(), 68);
}

TEST_F(WidgetTest, ConstraintsLimitTheSize) {
  auto* c = new TShape(form);
  c->SetParent(form);
  c->Constraints()->SetMinWidth(20);
  c->Constraints()->SetMaxHeight(50);
  c->SetBounds(0, 0, 5, 500);
  // The minimum raises the width from 5 to 20, and the maximum caps the height of 500 at 50.
  EXPECT_EQ(c->Width(), 20);
  EXPECT_EQ(c->Height(), 50);
}

// A control that counts WM_SYSCOLORCHANGE and CM_SYSCOLORCHANGE.
template <class Base>
class TColorWatch : public Base {
 public:
  explicit TColorWatch(TComponent* owner) : Base(owner) {}
  int Sys = 0;
  // It counts the message, then passes it on, so the base handling still runs.
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_SYSCOLORCHANGE || m.Msg == CM_SYSCOLORCHANGE) ++Sys;
    Base::Dispatch(m);
  }
};

TEST_F(WidgetTest, SystemColourChangeReachesEveryChild) {
  auto* outer = new TColorWatch<TGreenControl>(form);
  outer->SetParent(form);
  auto* inner = new TColorWatch<TGreenControl>(form);
  inner->SetParent(outer);
  auto* graphic = new TColorWatch<TShape>(form);
  graphic->SetParent(outer);
  form->Show();
  // Windows sends it to the top-level window only.
  SendMessageA(form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  // A count of one for each control means each got one of the two kinds, not both. The shape has
  // no window, so it can only receive what the library forwards.
  EXPECT_EQ(outer->Sys, 1);
  EXPECT_EQ(inner->Sys, 1);
  EXPECT_EQ(graphic->Sys, 1);
}

TEST_F(WidgetTest, UnknownMessagesPassThroughAndBroadcastStopsAtAnAnswer) {
  auto* a = new TGreenControl(form);
  a->SetParent(form);
  form->Show();
  // A number no handler knows reaches the window's own procedure.
  EXPECT_EQ(a->Perform(7413, 1, 2), 0);
  EXPECT_EQ(a->Perform(WM_GETDLGCODE, 0, 0), 0);
  struct Answer {
    int calls = 0;
    TWndMethod old;
    // Answers `CM_BUTTONPRESSED` with a nonzero result and hands every other message to the saved
    // procedure.
    void Proc(TMessage& m) {
      if (m.Msg == CM_BUTTONPRESSED) {
        ++calls;
        m.Result = 1;
        return;
      }
      old(m);
    }
  };
  auto* s1 = new TShape(form);
  auto* s2 = new TShape(form);
  s1->SetParent(form);
  s2->SetParent(form);
  Answer first, second;
  first.old = s1->WindowProc;
  second.old = s2->WindowProc;
  s1->WindowProc = TWndMethod(&first, &Answer::Proc);
  s2->WindowProc = TWndMethod(&second, &Answer::Proc);
  TMessage m;
  m.Msg = CM_BUTTONPRESSED;
  // `s1` was parented first and is asked first. Its answer of 1 ends the broadcast, so `s2` is
  // never asked.
  form->Broadcast(m);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 0);
  // The procedures are restored before `first` and `second` go out of scope, because the form,
  // freed in `TearDown`, would still call into them.
  s1->WindowProc = first.old;
  s2->WindowProc = second.old;
}

TEST_F(WidgetTest, DoubleBufferedControlPaintsThroughAMemoryBitmap) {
  auto* box = new TGreenControl(form);
  box->SetParent(form);
  box->SetDoubleBuffered(true);
  form->Show();
  // Showing the form has already painted, so the counter is reset to count only the `Repaint`.
  box->Paints = 0;
  box->Repaint();
  EXPECT_EQ(box->Paints, 1);
  HDC dc = GetDC(box->Handle());
  // Reading the window's own DC shows the buffered picture was copied to the screen.
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 255, 0));
  ReleaseDC(box->Handle(), dc);
}

TEST(Screen, CursorTableHasTheStandardAndRegisteredCursors) {
  EXPECT_NE(Screen->Cursors(crHandPoint), nullptr);
  EXPECT_NE(Screen->Cursors(crIBeam), Screen->Cursors(crArrow));
  // An index with no cursor registered yields the default cursor.
  EXPECT_EQ(Screen->Cursors(1458), Screen->Cursors(crDefault));
  HCURSOR own = LoadCursorA(nullptr, IDC_CROSS);
  Screen->SetCursors(1458, own);
  EXPECT_EQ(Screen->Cursors(1458), own);
  EXPECT_GT(Screen->Width(), 0);
  EXPECT_GT(Screen->PixelsPerInch(), 0);
}

TEST(Screen, FormsListFollowsCreationAndDestruction) {
  int before = Screen->FormCount();
  auto* f = new TForm(Application, 0);
  EXPECT_EQ(Screen->FormCount(), before + 1);
  // A new form is added at the end of the list.
  EXPECT_EQ(Screen->Forms(before), f);
  f->Free();
  EXPECT_EQ(Screen->FormCount(), before);
}

TEST(Dialogs, ButtonSetsMapToTheMessageBoxKinds) {
  // The dialog type picks the icon flag and the button set picks the `MB_` button group; the two
  // are ORed together.
  EXPECT_EQ(MessageDlgFlags(mtConfirmation, {mbYes, mbNo}), unsigned(MB_ICONQUESTION | MB_YESNO));
  EXPECT_EQ(MessageDlgFlags(mtError, {mbOK}), unsigned(MB_ICONERROR | MB_OK));
  EXPECT_EQ(MessageDlgFlags(mtWarning, {mbOK, mbCancel}), unsigned(MB_ICONWARNING | MB_OKCANCEL));
  EXPECT_EQ(MessageDlgFlags(mtInformation, {mbAbort, mbRetry, mbIgnore}),
            unsigned(MB_ICONINFORMATION | MB_ABORTRETRYIGNORE));
}

}  // namespace
