// The tree against the system's tree view (not a test): 100,000 items
// (1,000 top-level items of 99 children each), the same texts, font and
// size, redraw off while filling. Times the fill, expanding every top-level
// item, scrolling from top to bottom a page at a time with each page
// painted, and painting one screen into a memory bitmap, and prints both
// times and their ratio.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchClock.hpp"
#include "ComObj.hpp"
#include "ElHeader.hpp"
#include "ElHook.hpp"
#include "ElTools.hpp"
#include "ElTree.hpp"
#include "ElUxTheme.hpp"
#include "Forms.hpp"
#include "SysUtils.hpp"

#include <commctrl.h>

namespace {

using bench::Now;
using bench::Median;

// kTop * (kChildren + 1) gives 1,000 * 100 = 100,000 items. Both trees get the same kWidth by
// kHeight bounds, and every step is run kRounds times so that main can print the medians.
constexpr int kTop = 1000, kChildren = 99, kWidth = 400, kHeight = 600, kRounds = 3;

// Runs f once and returns the time the bench clock saw, in seconds; main multiplies the medians by
// 1000 to print milliseconds.
template <class F>
double Seconds(F&& f) {
  const double start = Now();
  f();
  return Now() - start;
}

// A negative child marks a top-level item. For example, Text(3, -1) gives the folder text with 3,
// and Text(3, 7) gives the file text ending in 3.7. Both trees are filled with these same strings.
std::wstring Text(int top, int child) {
  return child < 0 ? L"Папка " + std::to_wstring(top) : L"Файл " + std::to_wstring(top) + L"." + std::to_wstring(child);
}

struct Times {
  double fill = 0, expand = 0, pages = 0, screen = 0;
  // Counts the page-down steps, including the last one, which moves nothing.
  int pageCount = 0;
};

class TBenchTree : public TElTree {
 public:
  explicit TBenchTree(TComponent* owner) : TElTree(owner) {}
  // Every row one line of the tree's font; the width of the text.
  void MeasureCell(TElTreeItem* item, int, TPoint& size) override {
    // The width is 8 pixels per character, so a 10-character text is 80 wide, and no font
    // measuring enters the timings.
    size = TPoint{8 * static_cast<int>(item->GetText().size()), FLineHeight};
  }
  void Place() {
    // The view is parented only once. LayOutParts then fits it inside the tree, so its client size
    // is known before the surface is sized from it.
    if (View()->Parent() != this) View()->SetParent(this);
    LayOutParts();
  }
  void Settle() {
    // Rows were expanded under BeginUpdate, so the count and the rows list are rebuilt here.
    // Because Settle runs inside the timed expand step, that cost is counted too.
    RecountVisibleRows();
    View()->FillVisibleRows(FTopIndex);
  }
  int TopIndex() const { return FTopIndex; }
  int Rows() const { return FVisibleCount; }
};

Times MeasureOurs(TForm* form) {
  Times t;
  // The form owns the tree, and the tree is freed at the end, so each round starts from an empty
  // tree.
  auto* tree = TObject::Create<TBenchTree>(form);
  tree->SetBounds(0, 0, kWidth, kHeight);
  tree->SetParent(form);
  tree->HandleNeeded();
  tree->Place();
  TElTreeItems* items = tree->Items();
  std::vector<TElTreeItem*> tops;
  t.fill = Seconds([&] {
    items->BeginUpdate();
    for (int i = 0; i < kTop; ++i) {
      TElTreeItem* top = items->AddLastChild(nullptr, Text(i, -1));
      tops.push_back(top);
      for (int j = 0; j < kChildren; ++j) items->AddLastChild(top, Text(i, j));
    }
    items->EndUpdate();
  });
  t.expand = Seconds([&] {
    items->BeginUpdate();
    for (TElTreeItem* top : tops) top->Expand(false);
    items->EndUpdate();
    tree->Settle();
  });
  TElTreeView* view = tree->View();
  // The rows are painted into a memory bitmap the size of the view's client area, much as the
  // system tree view below prints into a memory DC.
  TBitmap surface;
  surface.SetSize(view->ClientWidth(), view->ClientHeight());
  auto paint = [&] {
    view->PaintBackground(surface.Canvas(), TRect{0, 0, view->ClientWidth(), view->ClientHeight()});
    view->DrawRows(surface.Canvas(), 0, view->VisibleRows());
  };
  t.pages = Seconds([&] {
    paint();
    int last = -1;
    // The loop ends when a page step leaves the top index where it was. That final step has
    // already been painted and counted, as in the system loop.
    while (tree->TopIndex() != last) {
      last = tree->TopIndex();
      int position = 0;
      // position and doChange are in-out arguments, so they are reset before every call.
      bool doChange = true;
      view->VertScrollHandler(nullptr, scPageForward, position, doChange);
      paint();
      ++t.pageCount;
    }
  });
  // Moves to the middle of the rows for the single-screen paint. With every item expanded, this is
  // row 50,000.
  view->SetTopIndex(tree->Rows() / 2);
  t.screen = Seconds(paint);
  tree->Free();
  return t;
}

Times MeasureSystem(TForm* form) {
  Times t;
  HWND tv = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT,
                            0, 0, kWidth, kHeight, form->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(tv, WM_SETFONT, reinterpret_cast<WPARAM>(form->Font()->Handle()), TRUE);
  std::vector<HTREEITEM> tops;
  t.fill = Seconds([&] {
    // Redraw is turned off, so the inserts are timed without repaints, matching the BeginUpdate
    // used for the tree.
    SendMessageW(tv, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < kTop; ++i) {
      std::wstring text = Text(i, -1);
      TVINSERTSTRUCTW insert{};
      insert.hParent = TVI_ROOT;
      insert.hInsertAfter = TVI_LAST;
      insert.item.mask = TVIF_TEXT;
      insert.item.pszText = text.data();
      // The handle of the new top-level item becomes the parent of its children. The same insert
      // struct is reused, with only the parent and the text changed.
      HTREEITEM top = reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
      tops.push_back(top);
      for (int j = 0; j < kChildren; ++j) {
        std::wstring child = Text(i, j);
        insert.hParent = top;
        insert.item.pszText = child.data();
        SendMessageW(tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
      }
    }
    SendMessageW(tv, WM_SETREDRAW, TRUE, 0);
  });
  t.expand = Seconds([&] {
    SendMessageW(tv, WM_SETREDRAW, FALSE, 0);
    for (HTREEITEM top : tops) SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(top));
    // Makes the first top-level item the top row, so the paging starts from the top, as it does
    // for the tree.
    SendMessageW(tv, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(tops.front()));
    SendMessageW(tv, WM_SETREDRAW, TRUE, 0);
  });
  HDC screen = GetDC(tv);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // Prints the background and the items into the memory DC, the counterpart of the tree's paint
  // lambda.
  auto paint = [&] { SendMessageW(tv, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND); };
  t.pages = Seconds([&] {
    paint();
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    int last = -1;
    for (;;) {
      GetScrollInfo(tv, SB_VERT, &info);
      // Stops when SB_PAGEDOWN left the scroll position unchanged.
      if (info.nPos == last) break;
      last = info.nPos;
      SendMessageW(tv, WM_VSCROLL, SB_PAGEDOWN, 0);
      paint();
      ++t.pageCount;
    }
  });
  // 50000 is half of the 100,000 expanded rows, to match Rows() / 2 for the tree.
  SendMessageW(tv, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50000), 0);
  t.screen = Seconds(paint);
  // The old bitmap is selected back in before the bitmap and the DC are deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(tv, screen);
  DestroyWindow(tv);
  return t;
}

}  // namespace

int main() {
  TUnitScope units{&SysUtilsUnit, &ComObjUnit, &FormsUnit, &ElToolsUnit, &ElUxThemeUnit, &ElHookUnit,
                   &ElHeaderUnit, &ElTreeUnit};
  INITCOMMONCONTROLSEX init{sizeof(init), ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&init);
  auto* form = new TForm(Application, 0);
  form->SetBounds(0, 0, kWidth + 20, kHeight + 20);
  form->HandleNeeded();
  std::vector<Times> ours, system;
  // The rounds alternate between the two trees on the same form.
  for (int round = 0; round < kRounds; ++round) {
    ours.push_back(MeasureOurs(form));
    system.push_back(MeasureSystem(form));
  }
  std::printf("%d items (%d top-level items of %d children), %d x %d, median of %d rounds\n", kTop * (kChildren + 1),
              kTop, kChildren, kWidth, kHeight, kRounds);
  std::printf("%-28s %12s %14s %8s\n", "step", "TElTree ms", "SysTreeView ms", "ratio");
  // The member pointer picks the same field from both result lists. The ratio is ours over the
  // system's, so 12.0 ms against 6.0 ms prints 2.00; it prints 0 when the system median is 0.
  auto row = [&](const char* name, double Times::*field) {
    std::vector<double> a, b;
    for (const Times& t : ours) a.push_back(t.*field);
    for (const Times& t : system) b.push_back(t.*field);
    const double x = Median(a) * 1000, y = Median(b) * 1000;
    std::printf("%-28s %12.1f %14.1f %8.2f\n", name, x, y, y > 0 ? x / y : 0.0);
  };
  row("fill", &Times::fill);
  row("expand all", &Times::expand);
  row("page down to the end", &Times::pages);
  row("one screen painted", &Times::screen);
  // Both page counts come from the first round only.
  std::printf("pages: TElTree %d, SysTreeView %d\n", ours.front().pageCount, system.front().pageCount);
  // The class library's shut-down does not flush a redirected output.
  std::fflush(stdout);
  form->Free();
  return 0;
}
