// The tree with its window: the custom bars laid out beside the view, the
// scroll messages, the non-client border and the line hints.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../element/tests/ElDrawTestSupport.hpp"
#include "../../element/tests/ElWindowTestSupport.hpp"
#include "ElTree.hpp"
#include "Forms.hpp"
#include "StdCtrls.hpp"

namespace {

// A tree whose cells measure 7 pixels a character, with the settings the
// tests change reachable. Parts its construction does not make yet (the
// bars, the view's place in the tree) are made here.
class TBarTree : public TElTree {
 public:
  explicit TBarTree(TComponent* owner) : TElTree(owner) {}
  using TCustomElTree::FBorderSides;
  using TCustomElTree::FLineHeight;
  using TCustomElTree::FScrollTracking;
  using TCustomElTree::FTopIndex;

  void EnsureParts() {
    if (View()->Parent() != this) View()->SetParent(this);
    if (!FHScrollBar) FHScrollBar = MakeBar(sbHorizontal);
    if (!FVScrollBar) FVScrollBar = MakeBar(sbVertical);
    WireScrollBars();
  }
  void MeasureCell(TElTreeItem* item, int, TPoint& size) override {
    size = TPoint{wideWidth >= 0 ? wideWidth : 7 * static_cast<int>(item->GetText().size()), FLineHeight};
  }
  // The rows, the widest item, the bars and the layout, as the end of an
  // update leaves them.
  void Settle() {
    RecountVisibleRows();
    LayOutParts();
    View()->FillVisibleRows(FTopIndex);
    View()->UpdateLongestWidth();
    UpdateScrollBars();
    View()->FillVisibleRows(FTopIndex);
  }
  // Every cell's width when set.
  int wideWidth = -1;
  int themeOpens = 0;
  void CreateThemeHandle() override {
    ++themeOpens;
    TElTree::CreateThemeHandle();
  }

 private:
  TElScrollBar* MakeBar(TScrollBarKind kind) {
    auto* bar = new TElScrollBar(this);
    bar->SetKind(kind);
    bar->SetNotifyParent(false);
    bar->SetBounds(0, 0, 16, 16);
    bar->SetParent(this);
    return bar;
  }
};

class TreeWindow : public eltest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    tree = TObject::Create<TBarTree>(Owner());
    tree->SetUseXPThemes(false);
    tree->SetBounds(0, 0, 200, 120);
    tree->SetParent(Form());
    tree->EnsureParts();
    tree->HandleNeeded();
    tree->OnScroll = TElTreeScrollEvent(this, &TreeWindow::Scrolled);
  }
  void AddItems(int count, const wchar_t* text = L"item") {
    {
      TElTreeUpdateScope scope(tree);
      for (int i = 0; i < count; ++i) tree->Items()->AddLastChild(nullptr, text);
    }
    tree->Settle();
  }
  void Scrolled(TObject*, TScrollBarKind kind, TElScrollCode code) { scrolls.emplace_back(kind, code); }
  RECT ClientOf(TControl* c) {
    RECT r;
    GetClientRect(static_cast<TWinControl*>(c)->Handle(), &r);
    return r;
  }

  TBarTree* tree = nullptr;
  std::vector<std::pair<TScrollBarKind, TElScrollCode>> scrolls;
};

TEST_F(TreeWindow, BarsLieBesideTheViewWithTheCornerBetween) {
  AddItems(30, L"a text much wider than the tree itself");
  TElScrollBar* h = tree->HScrollBar();
  TElScrollBar* v = tree->VScrollBar();
  ASSERT_TRUE(tree->HorzBarShown());
  ASSERT_TRUE(tree->VertBarShown());
  const RECT client = ClientOf(tree);
  EXPECT_EQ(v->Left(), client.right - v->Width());
  EXPECT_EQ(v->Top(), 0);
  EXPECT_EQ(v->Height(), client.bottom - h->Height());
  EXPECT_EQ(h->Top(), client.bottom - h->Height());
  EXPECT_EQ(h->Width(), client.right - v->Width());
  EXPECT_EQ(tree->View()->Width(), client.right - v->Width());
  EXPECT_EQ(tree->View()->Height(), client.bottom - h->Height());
  const TRect corner = tree->CornerRect();
  EXPECT_EQ(corner.left, v->Left());
  EXPECT_EQ(corner.top, h->Top());
  EXPECT_EQ(corner.right, client.right);
  EXPECT_EQ(corner.bottom, client.bottom);

  // Either setting alone moves the vertical bar to the left; both together
  // bring it back. Each lays the parts out as it is set.
  tree->SetScrollbarOpposite(true);
  EXPECT_EQ(v->Left(), 0);
  EXPECT_EQ(tree->View()->Left(), v->Width());
  EXPECT_EQ(h->Left(), v->Width());
  tree->SetRightAlignedText(true);
  EXPECT_EQ(v->Left(), client.right - v->Width());

  // Sticky sections reach one pixel past the header's edge, at once.
  tree->HeaderSections()->AddSection()->SetWidth(80);
  tree->SetShowColumns(true);
  const int headerWidth = tree->Header()->Width();
  tree->SetStickyHeaderSections(true);
  EXPECT_EQ(tree->Header()->Width(), headerWidth + 1);
}

TEST_F(TreeWindow, HorizontalBarNeedsTwoPixelsMoreThanTheView) {
  AddItems(3);
  ASSERT_FALSE(tree->VertBarShown());
  const int viewWidth = tree->View()->ClientWidth();
  for (auto [extra, shown] : {std::pair{1, false}, std::pair{2, true}, std::pair{1, false}}) {
    tree->wideWidth = viewWidth + extra;
    tree->View()->UpdateLongestWidth();
    tree->UpdateScrollBars();
    EXPECT_EQ(tree->HorzBarShown(), shown) << extra;
    EXPECT_EQ(tree->HScrollBar()->Visible(), shown) << extra;
  }
}

// The horizontal bar comes and goes with the wide rows shown.
TEST_F(TreeWindow, TheHorizontalBarComesAndGoesWithTheWideRowsShown) {
  TElTreeItem* top = tree->Items()->AddLastChild(nullptr, L"top");
  top->Expand(false);
  tree->Items()->AddLastChild(top, TElFString(200, L'w'));
  for (bool expanded : {true, false, true}) {
    top->SetExpanded(expanded);
    EXPECT_EQ(tree->HorzBarShown(), expanded) << expanded;
  }
}

TEST_F(TreeWindow, ForcedVerticalBarShowsOnAnEmptyTree) {
  tree->Settle();
  ASSERT_FALSE(tree->VScrollBar()->Visible());
  tree->SetForcedScrollBars(ssVertical);
  EXPECT_TRUE(tree->VertBarShown());
  EXPECT_TRUE(tree->VScrollBar()->Visible());
  EXPECT_FALSE(tree->VScrollBar()->Enabled());
  EXPECT_FALSE(tree->HorzBarShown());
}

// The end of the horizontal range is the columns' end while they show.
TEST_F(TreeWindow, BottomOfTheHorizontalBarIsTheEndOfTheColumns) {
  AddItems(3);
  for (int width : {250, 150, 200}) tree->HeaderSections()->AddSection()->SetWidth(width);
  tree->SetShowColumns(true);
  tree->Settle();
  ASSERT_TRUE(tree->HorzBarShown());
  SendMessageA(tree->Handle(), WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  EXPECT_EQ(tree->LeftPosition(), 600 - tree->View()->ClientWidth());
  EXPECT_EQ(tree->Header()->LeftOffset(), tree->LeftPosition());
  SendMessageA(tree->Handle(), WM_HSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
  EXPECT_EQ(tree->LeftPosition(), 0);
}

// A re-created window works its frame out again once its bars are in place,
// as the first one did; a 3-D look change re-creates it without its edge.
TEST_F(TreeWindow, ARecreatedWindowAsksForItsFrameAgain) {
  auto frameChangePosted = [&] {
    MSG msg;
    return PeekMessageA(&msg, tree->Handle(), 2322, 2322, PM_NOREMOVE) != FALSE;
  };
  tree->Settle();
  eltest::Flush();
  ASSERT_FALSE(frameChangePosted());
  tree->SetBorderSides(TElBorderSides{ebsLeft, ebsTop, ebsRight});
  tree->Settle();
  EXPECT_TRUE(frameChangePosted());
  eltest::Flush();

  ASSERT_NE(GetWindowLongA(tree->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  const HWND first = tree->Handle();
  tree->SetCtl3D(false);
  EXPECT_NE(tree->Handle(), first);
  EXPECT_EQ(GetWindowLongA(tree->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_NE(GetWindowLongA(tree->Handle(), GWL_STYLE) & WS_BORDER, 0);
  eltest::Flush();
}

// A move over the frame's own area (the corner between the bars) is the
// view's, in its coordinates: the hot row follows the pointer there.
TEST_F(TreeWindow, AMoveOverTheCornerReachesTheViewInItsCoordinates) {
  AddItems(30, L"a text much wider than the tree itself");
  ASSERT_TRUE(tree->HorzBarShown() && tree->VertBarShown());
  std::vector<std::pair<TElTreeItem*, TElTreeItem*>> hot;
  std::vector<POINT> moves;
  struct TLog : TObject {
    decltype(hot)* tracks;
    decltype(moves)* points;
    void Hot(TObject*, TElTreeItem* from, TElTreeItem* to) { tracks->emplace_back(from, to); }
    void Moved(TObject*, TShiftState, int x, int y) { points->push_back(POINT{x, y}); }
  } log;
  log.tracks = &hot;
  log.points = &moves;
  tree->OnHotTrack = THotTrackEvent(&log, &TLog::Hot);
  tree->OnMouseMove = TMouseMoveEvent(&log, &TLog::Moved);
  SendMessageA(tree->View()->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 5));
  const TRect corner = tree->CornerRect();
  SendMessageA(tree->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(corner.left + 2, corner.top + 2));
  TElTreeItem* under = tree->View()->GetItemAtY(corner.top + 2 - tree->View()->Top());
  ASSERT_NE(under, nullptr) << "the row the horizontal bar cuts";
  ASSERT_EQ(hot.size(), 2u);
  EXPECT_EQ(hot[0].second, tree->Items()->Item(0));
  EXPECT_EQ(hot[1], std::make_pair(tree->Items()->Item(0), under));
  ASSERT_EQ(moves.size(), 2u) << "one event a move, in tree coordinates";
  EXPECT_EQ(moves[1].x, corner.left + 2);
  EXPECT_EQ(moves[1].y, corner.top + 2);
}

TEST_F(TreeWindow, ArrowPressScrollsOneRowAndReportsIt) {
  AddItems(30);
  TElScrollBar* v = tree->VScrollBar();
  const int x = v->Width() / 2, y = v->Height() - 4;
  SendMessageA(v->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(v->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  EXPECT_EQ(tree->FTopIndex, 1);
  ASSERT_FALSE(scrolls.empty());
  EXPECT_EQ(scrolls.front(), std::make_pair(sbVertical, scLineForward));
  auto* first = static_cast<TElTreeItem*>(static_cast<TObject*>(tree->View()->VisibleRows()->FastGet(0)));
  EXPECT_EQ(first, tree->Items()->Item(1));
  EXPECT_EQ(v->Position(), 1);
}

// The tree watches its form through a hook on the form's window procedure.
// A frame paint still pending when the tree is freed must not hang a new
// hook there: the form would call into the freed tree on every message.
TEST_F(TreeWindow, FreedTreeLeavesTheFormItsOwnWindowProcedure) {
  AddItems(30);
  TForm* form = Form();
  ASSERT_NE(form->WindowProc.Data(), static_cast<void*>(form));
  TElScrollBar* v = tree->VScrollBar();
  SendMessageA(v->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(v->Width() / 2, 4));
  SendMessageA(v->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(v->Width() / 2, 4));
  RedrawWindow(tree->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  tree->Free();
  tree = nullptr;
  EXPECT_EQ(form->WindowProc.Data(), static_cast<void*>(form));
  // The form paints the place the tree left once and is done.
  UpdateWindow(form->Handle());
  RECT pending;
  EXPECT_FALSE(GetUpdateRect(form->Handle(), &pending, FALSE));
}

// The thumb messages carry 16 bits; the position comes from the bar whose
// thumb stands beyond them, as a drag leaves it.
TEST_F(TreeWindow, ThumbMessagesTakeTheBarsFullTrackPosition) {
  tree->wideWidth = 100000;
  AddItems(70000);
  auto standThumb = [](TElScrollBar* bar, int position) {
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, position, 0};
    SendMessageA(bar->Handle(), SBM_SETSCROLLINFO, FALSE, reinterpret_cast<LPARAM>(&si));
    si.fMask = SIF_TRACKPOS;
    SendMessageA(bar->Handle(), SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si));
    return si.nTrackPos;
  };
  auto thumb = [&](UINT msg, int request, int track) {
    SendMessageA(tree->Handle(), msg, MAKEWPARAM(request, LOWORD(track)), 0);
  };
  const int rows = standThumb(tree->VScrollBar(), 69000);
  ASSERT_GT(rows, 65535);
  tree->FScrollTracking = false;
  thumb(WM_VSCROLL, SB_THUMBTRACK, rows);
  EXPECT_EQ(tree->FTopIndex, 0) << "tracking off: only the final position moves";
  thumb(WM_VSCROLL, SB_THUMBPOSITION, rows);
  EXPECT_EQ(tree->FTopIndex, rows);
  tree->FScrollTracking = true;
  const int nearer = standThumb(tree->VScrollBar(), 66000);
  ASSERT_NE(nearer, rows);
  thumb(WM_VSCROLL, SB_THUMBTRACK, nearer);
  EXPECT_EQ(tree->FTopIndex, nearer);

  const int pixels = standThumb(tree->HScrollBar(), 90000);
  ASSERT_GT(pixels, 65535);
  thumb(WM_HSCROLL, SB_THUMBPOSITION, pixels);
  EXPECT_EQ(tree->LeftPosition(), pixels);
  SendMessageA(tree->Handle(), WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
  EXPECT_EQ(tree->FTopIndex, 0);
}

TEST_F(TreeWindow, ThemeChangeReopensTheThemeOnlyWhileThemesAreUsed) {
  ASSERT_TRUE(ThemesAvailable);
  auto parts = [&] {
    return std::vector<TElXPThemedControl*>{tree->HScrollBar(), tree->VScrollBar(), tree->Header()};
  };
  tree->SetUseXPThemes(true);
  for (TElXPThemedControl* part : parts()) EXPECT_TRUE(part->UseXPThemes());
  int opens = tree->themeOpens;
  EXPECT_EQ(SendMessageA(tree->Handle(), WM_THEMECHANGED, 0, 0), 1);
  EXPECT_EQ(tree->themeOpens, opens + 1);
  tree->SetUseXPThemes(false);
  for (TElXPThemedControl* part : parts()) EXPECT_FALSE(part->UseXPThemes());
  opens = tree->themeOpens;
  EXPECT_EQ(SendMessageA(tree->Handle(), WM_THEMECHANGED, 0, 0), 1);
  EXPECT_EQ(tree->themeOpens, opens);
  EXPECT_FALSE(tree->IsThemeApplied());
}

// Flat, without custom bars or a theme, the window's own bars are drawn flat
// too; raised while the tree has the focus only when FlatFocusedScrollbars
// is off. The screen is saved as tree_flat_bars.bmp in the test's folder,
// after a gradient background switched on at run time.
TEST_F(TreeWindow, FlatTreesDrawTheWindowsOwnBarsFlat) {
  tree->SetBounds(8, 8, 300, 220);
  tree->SetUseCustomScrollBars(false);
  tree->SetFlat(true);
  tree->wideWidth = 600;
  AddItems(40, L"Папка с длинным именем, шире дерева");
  ASSERT_TRUE(tree->HorzBarShown() && tree->VertBarShown());
  const HWND wnd = tree->Handle();
  // The upper arrow button of the vertical bar: its outer left and right
  // columns, inside the client edge.
  RECT window;
  GetWindowRect(wnd, &window);
  const int edge = GetSystemMetrics(SM_CXEDGE), button = GetSystemMetrics(SM_CXHSCROLL);
  const int right = window.right - window.left - edge - 1, left = right + 1 - button, y = edge + button / 2;
  auto frame = [&] {
    RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    return std::pair{eltest::WindowPixel(wnd, left, y), eltest::WindowPixel(wnd, right, y)};
  };
  const auto flat = std::pair{GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW)};
  const auto raised = std::pair{GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_3DDKSHADOW)};
  ASSERT_NE(flat, raised);
  EXPECT_EQ(frame(), flat);
  tree->View()->SetFocus();
  eltest::Flush();
  EXPECT_EQ(frame(), flat) << "FlatFocusedScrollbars keeps them flat";
  tree->SetFlatFocusedScrollbars(false);
  EXPECT_EQ(frame(), raised);
  // Scrolling sets the bars' information, which the system draws again.
  SendMessageA(wnd, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  eltest::Flush();
  EXPECT_EQ(std::pair(eltest::WindowPixel(wnd, left, y), eltest::WindowPixel(wnd, right, y)), raised);
  auto* other = new TMemo(Owner());
  other->SetBounds(0, 232, 8, 8);
  other->SetParent(Form());
  other->SetFocus();
  eltest::Flush();
  EXPECT_EQ(frame(), flat);

  tree->SetGradientStartColor(0xF0D8B0);
  tree->SetGradientEndColor(0xFFFFFF);
  tree->SetBackgroundType(bgtVertGradient);
  // The screen shows what the windows painted once their surfaces reach it.
  const auto until = GetTickCount() + 300;
  eltest::PumpUntil([&] { return GetTickCount() > until; });
  TBitmap shot;
  shot.SetPixelFormat(pf24bit);
  shot.SetSize(window.right - window.left, window.bottom - window.top);
  HDC screen = GetDC(nullptr);
  BitBlt(shot.Canvas()->Handle(), 0, 0, shot.Width(), shot.Height(), screen, window.left, window.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  shot.SaveToFile("tree_flat_bars.bmp");
  // Left of the first row's text the gradient's start shows.
  const TColor top = shot.Canvas()->Pixels(edge + 1, edge + 1);
  EXPECT_EQ(top, 0xF0D8B0) << std::hex << top;
  EXPECT_EQ(std::pair(static_cast<COLORREF>(shot.Canvas()->Pixels(left, y)),
                      static_cast<COLORREF>(shot.Canvas()->Pixels(right, y))),
            flat);
}

// The tree's wheel events see the turn first, with the tree as sender; a
// turn none of them takes scrolls by the system's lines a notch.
TEST_F(TreeWindow, WheelTurnsReachTheTreesEventsThenScrollBySystemLines) {
  AddItems(40);
  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  ASSERT_GE(lines, 1u);
  ASSERT_LT(lines, 10u);
  struct TWheelLog : TObject {
    std::vector<std::string> calls;
    TObject* tree = nullptr;
    bool take = false;
    void Turned(TObject* sender, TShiftState, int delta, POINT, bool&) {
      calls.push_back((sender == tree ? "wheel " : "wheel from another ") + std::to_string(delta));
    }
    void Down(TObject* sender, TShiftState, POINT, bool& handled) {
      calls.push_back(sender == tree ? "down" : "down from another");
      handled = take;
    }
    void Up(TObject* sender, TShiftState, POINT, bool& handled) {
      calls.push_back(sender == tree ? "up" : "up from another");
      handled = take;
    }
  } log;
  log.tree = tree;
  tree->OnMouseWheel = TMouseWheelEvent(&log, &TWheelLog::Turned);
  tree->OnMouseWheelDown = TMouseWheelUpDownEvent(&log, &TWheelLog::Down);
  tree->OnMouseWheelUp = TMouseWheelUpDownEvent(&log, &TWheelLog::Up);
  const HWND view = tree->View()->Handle();
  auto turn = [&](int delta) { SendMessageA(view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0); };
  turn(-WHEEL_DELTA);
  EXPECT_EQ(tree->FTopIndex, static_cast<int>(lines));
  turn(-2 * WHEEL_DELTA);
  EXPECT_EQ(tree->FTopIndex, 3 * static_cast<int>(lines));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"wheel -120", "down", "wheel -240", "down", "down"}));
  turn(WHEEL_DELTA * 10);
  EXPECT_EQ(tree->FTopIndex, 0);
  // A handler that takes the notch keeps the rows where they are.
  log.calls.clear();
  log.take = true;
  turn(-WHEEL_DELTA);
  EXPECT_EQ(tree->FTopIndex, 0);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"wheel -120", "down"}));
}

// The rows show the tree's cursor.
TEST_F(TreeWindow, TheTreesCursorShowsOverTheRows) {
  AddItems(3);
  TElTreeView* view = tree->View();
  const POINT centre = view->ClientToScreen(POINT{view->Width() / 2, view->Height() / 2});
  SetCursorPos(centre.x, centre.y);
  auto shown = [&] {
    SendMessageA(view->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(view->Handle()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };
  tree->SetCursor(crHandPoint);
  EXPECT_EQ(shown(), Screen->Cursors(crHandPoint));
  tree->SetCursor(crCross);
  EXPECT_EQ(shown(), Screen->Cursors(crCross));
  eltest::ParkMouse();
}

TEST_F(TreeWindow, TrackHintNamesTheItemOnTheRowBelowACollapsedItem) {
  TElTreeItems* items = tree->Items();
  TElTreeItem* a = items->AddLastChild(nullptr, L"a");
  items->AddLastChild(a, L"hidden child");
  items->AddLastChild(nullptr, L"b");
  tree->Settle();
  TElFString hint;
  tree->VScrollBar()->OnScrollHintNeeded(tree->VScrollBar(), 1, hint);
  EXPECT_EQ(hint, L"b");
  // The tree's own handler is asked first and wins.
  struct TAsker : TObject {
    void Hint(TObject*, int position, TElFString& text) { text = L"row " + std::to_wstring(position); }
  } asker;
  tree->OnVertScrollHintNeeded = TElScrollHintNeededEvent(&asker, &TAsker::Hint);
  hint.clear();
  tree->VScrollBar()->OnScrollHintNeeded(tree->VScrollBar(), 1, hint);
  EXPECT_EQ(hint, L"row 1");
}

TEST_F(TreeWindow, BorderSidesGiveTheirWidthBackToTheClientArea) {
  auto clientHeight = [&] {
    SetWindowPos(tree->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return ClientOf(tree).bottom;
  };
  const int all = clientHeight();
  tree->FBorderSides = TElBorderSides{ebsLeft, ebsRight, ebsBottom};
  const int noTop = clientHeight();
  EXPECT_EQ(noTop - all, GetSystemMetrics(tree->Ctl3D() ? SM_CYEDGE : SM_CYBORDER));
  EXPECT_EQ(all, 120 - 2 * GetSystemMetrics(tree->Ctl3D() ? SM_CYEDGE : SM_CYBORDER));
}

TEST_F(TreeWindow, WindowScrollBarAreasHitAsBorder) {
  AddItems(30, L"a text much wider than the tree itself");
  RECT window;
  GetWindowRect(tree->Handle(), &window);
  // Every point of the frame and just inside it: the system's own bars are
  // never reported, though the window has their styles.
  ASSERT_NE(GetWindowLongA(tree->Handle(), GWL_STYLE) & WS_VSCROLL, 0);
  for (int d = 0; d < 24; ++d) {
    for (POINT p : {POINT{window.right - 1 - d, (window.top + window.bottom) / 2},
                    POINT{(window.left + window.right) / 2, window.bottom - 1 - d}}) {
      const LRESULT hit = SendMessageA(tree->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
      EXPECT_NE(hit, HTVSCROLL) << d;
      EXPECT_NE(hit, HTHSCROLL) << d;
    }
  }
  // Where the system places its vertical bar (in the frame), the frame.
  const POINT edge{window.right - 1, (window.top + window.bottom) / 2};
  ASSERT_EQ(DefWindowProcA(tree->Handle(), WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)), HTVSCROLL);
  EXPECT_EQ(SendMessageA(tree->Handle(), WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)), HTBORDER);
}

TEST_F(TreeWindow, FormSizeMoveMakesCellsFillTheirOwnBackground) {
  AddItems(2);
  tree->SetDoubleBuffered(true);
  SendMessageA(tree->Handle(), WM_NCPAINT, 1, 0);
  TElTreeView* view = tree->View();
  // Below the rows the pass fills only while the form is being sized or
  // moved, when no background is painted first.
  auto belowRows = [&] {
    auto surface = eltest::MakeSurface(view->Width(), view->Height(), 0x00FF00);
    view->DrawRows(surface->Canvas(), 0, view->VisibleRows());
    return eltest::Px(*surface, 5, view->Height() - 3);
  };
  EXPECT_EQ(belowRows(), 0x00FF00);
  SendMessageA(Form()->Handle(), WM_ENTERSIZEMOVE, 0, 0);
  EXPECT_EQ(belowRows(), ColorToRGB(clWindow));
  SendMessageA(Form()->Handle(), WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(belowRows(), 0x00FF00);

  // Moved to another form in mid-move, the tree forgets the move and
  // watches its new form only.
  auto* other = new TForm(Owner(), 0);
  other->SetBounds(400, 100, 240, 160);
  other->HandleNeeded();
  SendMessageA(Form()->Handle(), WM_ENTERSIZEMOVE, 0, 0);
  tree->SetParent(other);
  EXPECT_EQ(belowRows(), 0x00FF00);
  SendMessageA(Form()->Handle(), WM_ENTERSIZEMOVE, 0, 0);
  EXPECT_EQ(belowRows(), 0x00FF00) << "the old form's moves are not the tree's";
  SendMessageA(Form()->Handle(), WM_EXITSIZEMOVE, 0, 0);
  SendMessageA(other->Handle(), WM_ENTERSIZEMOVE, 0, 0);
  EXPECT_EQ(belowRows(), ColorToRGB(clWindow));
  SendMessageA(other->Handle(), WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(belowRows(), 0x00FF00);
  ASSERT_NE(other->WindowProc.Data(), static_cast<void*>(other));
  tree->SetParent(Form());
  EXPECT_EQ(other->WindowProc.Data(), static_cast<void*>(other)) << "the form has its own procedure back";
}

TEST_F(TreeWindow, OwnerDrawnBarPartsAreTheTreesToPaint) {
  AddItems(30);
  int calls = 0;
  struct TPainter : TObject {
    int* calls;
    void Draw(TObject* sender, TCanvas* canvas, TRect r, TElScrollBarPart, bool, bool, bool, bool& defaultDraw) {
      ++*calls;
      EXPECT_NE(dynamic_cast<TCustomElTree*>(sender), nullptr);
      FillSolidRect(canvas->Handle(), r, 0x00AA00);
      defaultDraw = false;
    }
  } painter;
  painter.calls = &calls;
  tree->OnVertScrollDrawPart = TElScrollDrawPartEvent(&painter, &TPainter::Draw);
  TElScrollBar* v = tree->VScrollBar();
  v->SetOwnerDraw(true);
  auto surface = eltest::MakeSurface(v->Width(), v->Height());
  v->Perform(WM_PAINT, reinterpret_cast<WPARAM>(eltest::DC(*surface)), 0);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(eltest::Px(*surface, v->Width() / 2, v->Height() / 2), 0x00AA00);
}

TEST_F(TreeWindow, LineHintShowsForACutCellOnlyAndAKeyOrDeactivationHidesIt) {
  tree->Items()->AddLastChild(nullptr, L"short");
  tree->Items()->AddLastChild(nullptr, L"a text that the narrow tree cannot show whole");
  tree->Settle();
  TElTreeView* view = tree->View();
  auto surface = eltest::MakeSurface(view->Width(), view->Height());
  TBitmap& bitmap = *surface;
  view->DrawRows(bitmap.Canvas(), 0, view->VisibleRows());
  const int row = tree->FLineHeight;

  view->ShowLineHint(30, row / 2);
  EXPECT_EQ(view->LineHintItem(), nullptr);
  view->ShowLineHint(30, row + row / 2);
  ASSERT_EQ(view->LineHintItem(), tree->Items()->Item(1));
  ASSERT_NE(view->LineHintWindow(), nullptr);
  EXPECT_TRUE(IsWindowVisible(view->LineHintWindow()->Handle()));
  EXPECT_EQ(view->LineHintWindow()->WideCaption(), L"a text that the narrow tree cannot show whole");

  // A move over the same item keeps it; a key hides it.
  SendMessageA(view->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(40, row + 2));
  EXPECT_NE(view->LineHintItem(), nullptr);
  SendMessageA(view->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(view->LineHintItem(), nullptr);
  EXPECT_FALSE(IsWindowVisible(view->LineHintWindow()->Handle()));

  // The form's deactivation reaches the view through the form's pass-on.
  SendMessageA(Form()->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  view->ShowLineHint(30, row + row / 2);
  ASSERT_NE(view->LineHintItem(), nullptr);
  SendMessageA(Form()->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(view->LineHintItem(), nullptr);
  SendMessageA(Form()->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
}

}  // namespace
