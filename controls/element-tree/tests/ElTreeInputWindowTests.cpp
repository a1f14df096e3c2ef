// The view's keys, edit start, hints, focus and paint through its window:
// real WM_KEYDOWN and button messages, CM_HINTSHOW's packed hint, and
// paints read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../../element/tests/ElWindowTestSupport.hpp"
#include "ElTree.hpp"
#include "ElTreeInplace.hpp"
#include "ExtCtrls.hpp"
#include "Forms.hpp"

namespace {

// Builds a tree on the form with three items: the root Program Files, its child Common Files, and
// the root Windows. HandleNeeded runs before the items are added, so every test can send messages
// straight to the view's window.
class TreeInputWindow : public eltest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    tree = TObject::Create<TElTree>(Owner());
    tree->SetUseXPThemes(false);
    tree->SetBounds(0, 0, 200, 120);
    tree->SetParent(Form());
    tree->HandleNeeded();
    program = Add(nullptr, L"Program Files");
    inner = Add(program, L"Common Files");
    last = Add(nullptr, L"Windows");
  }
  TElTreeItem* Add(TElTreeItem* parent, const wchar_t* text) {
    return tree->Items()->AddLastChild(parent, TElFString(text));
  }
  HWND ViewWnd() { return tree->View()->Handle(); }
  // SendMessageW is synchronous, so the view's handler has finished by the time this returns; x
  // and y are packed into lParam as in a real mouse message.
  LRESULT Send(UINT msg, WPARAM w, int x = 0, int y = 0) { return SendMessageW(ViewWnd(), msg, w, MAKELPARAM(x, y)); }

  TElTree* tree = nullptr;
  TElTreeItem* program = nullptr;
  TElTreeItem* inner = nullptr;
  TElTreeItem* last = nullptr;
};

TEST_F(TreeInputWindow, KeysSentToTheViewWindowMoveTheFocusAndExpand) {
  tree->View()->SetFocus();
  ASSERT_EQ(GetFocus(), ViewWnd());
  // The view has to claim arrow keys in WM_GETDLGCODE, otherwise they would not reach it as
  // WM_KEYDOWN.
  EXPECT_EQ(Send(WM_GETDLGCODE, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
  // With nothing focused, VK_DOWN focuses Program Files. The first VK_RIGHT expands it and the
  // second moves to its child, so the shown rows are Program Files, Common Files, Windows.
  for (Word key : {VK_DOWN, VK_RIGHT, VK_RIGHT}) Send(WM_KEYDOWN, key);
  EXPECT_EQ(tree->ItemFocused(), inner);
  EXPECT_TRUE(inner->Selected() && !program->Selected());
  EXPECT_EQ(tree->View()->VisibleRows()->IndexOf(last), 2);
  // End goes to Windows, Home returns to Program Files, and Left collapses it, which leaves two
  // shown rows.
  for (Word key : {VK_END, VK_HOME, VK_LEFT}) Send(WM_KEYDOWN, key);
  EXPECT_EQ(tree->ItemFocused(), program);
  EXPECT_FALSE(program->Expanded());
  EXPECT_EQ(tree->View()->VisibleRows()->IndexOf(last), 1);
  // A change of rows outside an update is painted at once.
  ValidateRect(ViewWnd(), nullptr);
  program->Expand(false);
  RECT dirty{};
  EXPECT_FALSE(GetUpdateRect(ViewWnd(), &dirty, FALSE));
}

// With the view's standard events switched off only the handlers see keys:
// no move, no expansion, no incremental search.
TEST_F(TreeInputWindow, KeysWithTheStandardEventsOffReachOnlyTheHandlers) {
  // Counts how often each handler runs; deriving from TObject lets the event types bind its
  // methods.
  struct Keys : TObject {
    int downs = 0, presses = 0;
    void Down(TObject*, Word&, TShiftState) { ++downs; }
    void Press(TObject*, char&) { ++presses; }
  } keys;
  tree->OnKeyDown = TKeyEvent(&keys, &Keys::Down);
  tree->OnKeyPress = TKeyPressEvent(&keys, &Keys::Press);
  tree->SetIncrementalSearch(true);
  TControlStyle style = tree->View()->ControlStyle();
  style.Include(csNoStdEvents);
  tree->View()->SetControlStyle(style);
  tree->View()->SetFocus();
  for (Word key : {VK_DOWN, VK_RIGHT, VK_END}) Send(WM_KEYDOWN, key);
  Send(WM_CHAR, 'P');
  EXPECT_EQ(keys.downs, 3);
  EXPECT_EQ(keys.presses, 1);
  // With standard handling on, VK_DOWN would have focused Program Files.
  EXPECT_EQ(tree->ItemFocused(), nullptr);
  EXPECT_FALSE(program->Expanded());
  // With incremental search on, the 'P' would otherwise have been added to the search text.
  EXPECT_EQ(tree->View()->SearchText(), "");
  // Switched on again, the same keys move the focus.
  style.Exclude(csNoStdEvents);
  tree->View()->SetControlStyle(style);
  Send(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(tree->ItemFocused(), program);
}

// The item's own hint whole, else the tree's cut at its "|".
TEST_F(TreeInputWindow, TheHintRequestPacksTheItemsHintElseTheTreesShortOne) {
  program->SetHint(L"Файл|подробно");
  tree->SetHint(L"Дерево|длинная подсказка");
  // Puts the cursor 2 pixels into the given row and pre-fills HintStr with the tree's short hint.
  // A result of zero lets the hint show.
  auto ask = [&](int row, std::string& hint) {
    THintInfo info;
    info.CursorPos = POINT{20, row * tree->LineHeight() + 2};
    info.HintStr = GetShortHint(tree->TControl::Hint());
    const LRESULT result = tree->View()->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    hint = info.HintStr;
    return result;
  };
  std::string hint;
  // Row 0 is Program Files, which has its own hint, so that hint is packed whole, including the
  // part after "|".
  EXPECT_EQ(ask(0, hint), 0);
  EXPECT_EQ(hint, PackWideHint(L"Файл|подробно"));
  EXPECT_EQ(tree->View()->ShowHintItem(), program);
  // Row 1 is Common Files, which has no hint of its own, so only the tree's part before "|" is
  // used.
  EXPECT_EQ(ask(1, hint), 0);
  EXPECT_EQ(hint, PackWideHint(L"Дерево"));
  // Row 9 lies below the three rows: no item is hit, yet the tree's hint still shows.
  EXPECT_EQ(ask(9, hint), 0);
  EXPECT_EQ(tree->View()->ShowHintItem(), nullptr);
  EXPECT_EQ(hint, PackWideHint(L"Дерево"));
  tree->SetHint(L"");
  // An empty tree hint gives a nonzero result and an empty string, so no hint is shown.
  EXPECT_NE(ask(1, hint), 0);
  EXPECT_EQ(hint, "");
}

// The view's client area as the screen shows it after a full repaint.
std::vector<COLORREF> Repainted(HWND wnd) {
  RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  RECT r;
  GetClientRect(wnd, &r);
  std::vector<COLORREF> pixels;
  HDC dc = GetDC(wnd);
  // Samples every second pixel in each direction, a quarter of the client area.
  for (int y = 0; y < r.bottom; y += 2)
    for (int x = 0; x < r.right; x += 2) pixels.push_back(GetPixel(dc, x, y));
  // Marks the screen, so that the next shot shows only what was painted.
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  ReleaseDC(wnd, dc);
  return pixels;
}

TEST_F(TreeInputWindow, APaintDuringAnUpdateDrawsNothingAndBothPaintPathsShowTheSameRows) {
  program->Expand(false);
  tree->SetBkColor(clWhite);
  // A 100 x 60 memory DC filled with magenta; passing it as WM_PAINT's wParam makes the view paint
  // into it.
  eltest::MemoryDC given(100, 60, RGB(255, 0, 255));
  tree->SetUpdating(true);
  tree->View()->Perform(WM_PAINT, reinterpret_cast<WPARAM>(given.Get()), 0);
  // The paint was skipped during the update, so the marker colour is still there.
  EXPECT_EQ(given.Pixel(90, 50), RGB(255, 0, 255));
  tree->SetUpdating(false);
  tree->View()->Perform(WM_PAINT, reinterpret_cast<WPARAM>(given.Get()), 0);
  EXPECT_EQ(given.Pixel(90, 50), RGB(255, 255, 255));

  tree->SetDoubleBuffered(false);
  const std::vector<COLORREF> direct = Repainted(ViewWnd());
  tree->SetDoubleBuffered(true);
  const std::vector<COLORREF> buffered = Repainted(ViewWnd());
  // Any magenta left in one shot but not the other would make the two vectors differ.
  EXPECT_TRUE(direct == buffered);
  // Counts pixels that are neither background nor marker, that is, text, lines and buttons.
  const auto inked = std::count_if(buffered.begin(), buffered.end(), [](COLORREF c) {
    return c != RGB(255, 255, 255) && c != RGB(255, 0, 255);
  });
  EXPECT_GT(inked, 20);
}

TEST_F(TreeInputWindow, LosingTheFocusEndsAFrameAndForgetsTheHintItem) {
  tree->SetMultiSelect(true);
  // Four more roots, so a drag from row 0 down to row 3 crosses several rows.
  for (int i = 0; i < 4; ++i) Add(nullptr, L"item");
  TElTreeView* view = tree->View();
  view->SetFocus();
  THintInfo info;
  info.CursorPos = POINT{20, 2};
  view->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_NE(view->ShowHintItem(), nullptr);
  const int row = tree->LineHeight();
  // A press in row 0, then a move to row 3 with the button held, starts a frame selection. The
  // real cursor is moved to the same point first.
  for (POINT p : {POINT{30, 2}, POINT{40, 3 * row}}) {
    POINT screen = p;
    ClientToScreen(ViewWnd(), &screen);
    SetCursorPos(screen.x, screen.y);
    Send(p.y == 2 ? WM_LBUTTONDOWN : WM_MOUSEMOVE, MK_LBUTTON, p.x, p.y);
  }
  ASSERT_TRUE(view->FrameSelecting());
  ASSERT_EQ(GetCapture(), ViewWnd());
  ::SetFocus(nullptr);
  // Losing the focus must clear the frame, the button state, the capture and the hint item
  // together.
  EXPECT_FALSE(view->HasFocus() || view->FrameSelecting() || view->ButtonDown());
  EXPECT_EQ(view->FrameItems(), nullptr);
  EXPECT_NE(GetCapture(), ViewWnd());
  EXPECT_EQ(view->ShowHintItem(), nullptr);
}

// Counts as visible only while editing, counts each start, and hands itself out as the editor for
// every request.
class TWindowEditor : public TElTreeInplaceEditor {
 public:
  explicit TWindowEditor(TComponent* owner) : TElTreeInplaceEditor(owner) {}
  bool GetVisible() override { return Editing(); }
  void DoStartOperation() override { ++starts; }
  void Needed(TObject*, TElTreeItem*, int, TElFieldType, TElTreeInplaceEditor*& editor) { editor = this; }
  int starts = 0;
};

TEST_F(TreeInputWindow, ASecondClickEditsAfterTheDelayAndADoubleClickAfterOneMillisecond) {
  auto* editor = new TWindowEditor(Owner());
  tree->OnInplaceEditorNeeded = TInplaceEditorNeededEvent(editor, &TWindowEditor::Needed);
  tree->SetInplaceEditorDelay(80);
  const int x = program->TextLeft() + 5, y = 2;
  // The first click focuses Program Files; the second, on the focused item, arms the edit timer
  // with the 80 ms delay.
  for (int i = 0; i < 2; ++i) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    Send(WM_LBUTTONUP, 0, x, y);
  }
  EXPECT_EQ(tree->View()->EditTimer()->Interval(), 80u);
  EXPECT_EQ(editor->starts, 0);
  // Messages are pumped for up to 3000 ms so the timer can fire.
  ASSERT_TRUE(eltest::PumpUntil([&] { return editor->Editing(); }, 3000));
  EXPECT_EQ(editor->Item(), program);
  // Ends the first edit so the next one can start.
  editor->CompleteOperation(false);

  tree->SetDblClickMode(dcmEdit);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
  Send(WM_LBUTTONUP, 0, x, y);
  // In dcmEdit mode a double click re-arms the timer at 1 ms.
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, x, y);
  EXPECT_EQ(tree->View()->EditTimer()->Interval(), 1u);
  ASSERT_TRUE(eltest::PumpUntil([&] { return editor->Editing(); }, 3000));
  Send(WM_LBUTTONUP, 0, x, y);
  // Two edits have started, one per gesture.
  EXPECT_EQ(editor->starts, 2);
}

}  // namespace
