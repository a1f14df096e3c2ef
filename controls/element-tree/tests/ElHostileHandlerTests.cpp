// Handlers that delete or free what they are told about, for the events of
// the tree and its header, run against the operations that fire them. Freed
// items, sections and cell controls are filled with garbage and never given
// back, so that a later read of one fails; the tree's invariants are checked
// after each step. Then hostile depths: a chain of 100,000 sections and a
// chain of items deeper than a small stack.
#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <climits>
#include <tuple>
#include <cstring>
#include <functional>
#include <utility>

#include "../../element/tests/ElWindowTestSupport.hpp"
#include "ElIni.hpp"
#include "Forms.hpp"
#include "PoisonedHeap.hpp"
#include "model/TreeModelSupport.hpp"

namespace {

using eltest::Poisoned;
using eltest::TPoisonedHeader;
struct THostileView : TElTreeView {
  using TElTreeView::TElTreeView;
  using TElTreeView::MouseDown;
  void Press() { FButtonDown = true; }
};
struct THostileTree : TTestTree {
  using TTestTree::TTestTree;
  TElHeader* CreateHeader() override { return new TPoisonedHeader(this); }
  TElTreeView* CreateView() override { return new THostileView(this); }
  THostileView* Probe() { return static_cast<THostileView*>(View()); }
};

// A cell control whose release on it deletes its row, and it with the row.
struct TRowDeletingControl : TElCellControl {
  void TriggerMouseDown(TMouseButton, TShiftState, int, int) override {}
  void TriggerMouseUp(TMouseButton, TShiftState, int x, int) override {
    log += x < 0 ? "elsewhere; " : "up; ";
    if (x >= 0) Owner()->Owner()->Delete();
  }
  void TriggerMouseMove(TShiftState, int, int) override {}
  void TriggerDblClick() override {}
  bool PassClicks() override { return false; }
  void Activate() override {}
  void Paint(TCanvas*, const TRect&) override {}
  std::string log;
};

// Wired to the tree's events; strikes once, on the event it is armed for,
// at the item that event tells of.
struct THostile : TObject {
  std::string armed;
  std::function<void(TElTreeItem*)> strike;
  void Fire(const char* event, TElTreeItem* item) {
    if (armed == event) armed.clear(), strike(item);
  }
  void Deletion(TObject*, TElTreeItem* i) { Fire("deletion", i); }
  void Selected(TObject*, TElTreeItem* i) { Fire("selected", i); }
  void Focused(TObject* tree) { Fire("focused", static_cast<TCustomElTree*>(tree)->ItemFocused()); }
  void Changing(TObject*, TElTreeItem* i, bool&) { Fire("changing", i); }
  void Change(TObject*, TElTreeItem* i, TItemChangeMode) { Fire("change", i); }
  void Expanding(TObject*, TElTreeItem* i, bool&) { Fire(i->Expanded() ? "collapsing" : "expanding", i); }
  void Expand(TObject*, TElTreeItem* i) { Fire(i->Expanded() ? "expand" : "collapse", i); }
  void Compare(TObject*, TElTreeItem* a, TElTreeItem* b, int& r) {
    r = a->Text().compare(b->Text());
    Fire("compare", a);
  }
  void SortBegin(TObject*) { Fire("sortbegin", nullptr); }
  void Column(TObject*, int) { ++columnClicks; }
  int columnClicks = 0;
};

class HostileTree : public ::testing::Test {
 protected:
  void SetUp() override {
    tree = TObject::Create<THostileTree>(nullptr);
    items = tree->Items();
    items->SetItemClass(&CreateElTreeItem<Poisoned<TElTreeItem>>);
    tree->View()->SetBounds(0, 0, 200, 160);
    tree->SetLineHeightRaw(16);
    tree->SetSortType(stCustom);
    tree->OnItemDeletion = TOnItemExpandEvent(&hostile, &THostile::Deletion);
    tree->OnItemSelectedChange = TItemSelChangeEvent(&hostile, &THostile::Selected);
    tree->OnItemFocused = TNotifyEvent(&hostile, &THostile::Focused);
    tree->OnChanging = TElTreeChangingEvent(&hostile, &THostile::Changing);
    tree->OnItemChange = TOnItemChangeEvent(&hostile, &THostile::Change);
    tree->OnItemExpanding = tree->OnItemCollapsing = TOnItemExpanding(&hostile, &THostile::Expanding);
    tree->OnItemExpand = tree->OnItemCollapse = TOnItemExpandEvent(&hostile, &THostile::Expand);
    tree->OnCompareItems = TOnCompareItems(&hostile, &THostile::Compare);
    tree->OnSortBegin = TNotifyEvent(&hostile, &THostile::SortBegin);
  }
  void TearDown() override { tree->Free(); }
  TElTreeItem* N(const std::string& name) { return Named(items, name); }
  std::string Shape() { return ShapeOf(items->Root()); }

  THostileTree* tree = nullptr;
  TElTreeItems* items = nullptr;
  THostile hostile;
};

TEST_F(HostileTree, ItemEventsWhoseHandlersDeleteTheItemItsParentItsChildrenOrEverything) {
  using Step = std::function<void()>;
  const auto item = [](TElTreeItem* i) { i->Delete(); };
  const auto parent = [](TElTreeItem* i) { i->Parent()->Delete(); };
  const auto clear = [this](TElTreeItem*) { items->Clear(); };
  const auto named = [this](const char* name) { return [this, name](TElTreeItem*) { N(name)->Delete(); }; };
  const auto rebuild = [this](TElTreeItem* i) { i->DeleteChildren(), items->AddLastChild(i, L"n"); };
  const Step none = [] {}, focusB2 = [this] { N("b2")->SetFocused(true); };
  const Step single = [this] { tree->SetMultiSelect(false), N("b2")->SetFocused(true); };
  const Step deleteB2 = [this] { N("b2")->Delete(); }, sort = [this] { tree->Sort(true); };
  const struct {
    const char* event;
    std::function<void(TElTreeItem*)> strike;
    Step setup, operation;
    const char* shape;
  } cases[] = {
      {"deletion", parent, none, deleteB2, "a(c) d"},
      {"deletion", clear, none, deleteB2, ""},
      {"deletion", parent, none, [this] { N("b")->DeleteChildren(); }, "a(c) d"},
      {"selected", parent, [this] { N("b2")->SetSelected(true); }, deleteB2, "a(c) d"},
      {"focused", parent, focusB2, deleteB2, "a(c) d"},
      {"changing", parent, single, deleteB2, "a(c) d"},
      {"change", item, none, [this] { N("b2")->SetText(L""); }, "a(b(b1 b3) c) d"},
      {"expanding", item, none, [this] { N("b")->Expand(false); }, "a(c) d"},
      {"expand", parent, none, [this] { N("a")->Expand(true); }, "a(c) d"},
      {"collapsing", item, [this] { N("b")->Expand(false); }, [this] { N("b")->Collapse(false); }, "a(c) d"},
      {"collapse", parent, [this] { N("a")->Expand(true); }, [this] { N("a")->Collapse(true); }, "a(c) d"},
      // The focus comes up out of b, then b2 is deselected.
      {"focused", named("b2"), [&] { tree->SetMoveFocusOnCollapse(true), N("b")->Expand(false), single(); },
       [this] { N("b")->Collapse(false); }, "a(b(b1 b3) c) d"},
      // The search opens b, whose handler makes new children: b2 is gone.
      {"expanding", rebuild, [this] { tree->View()->SearchKey('b'); }, [this] { tree->View()->SearchKey('2'); },
       "a(b(n) c) d"},
      // Space in a multiple selection clears it first; that deletes b2.
      {"selected", named("b2"), [&] { N("b1")->SetSelected(true), focusB2(); },
       [this] { tree->View()->HandleKey(VK_SPACE, {}); }, "a(b(b1 b3) c) d"},
      // The sort holds every child: deletions wait for its end.
      {"compare", named("b"), none, sort, "a(c) d"},
      {"compare", clear, none, sort, ""},
      {"sortbegin", named("z"), [this] { tree->SetSortMode(smAdd); }, [this] { N("b2")->SetText(L"z"); },
       "a(b(b1 b3) c) d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " giving " + c.shape);
    hostile.armed.clear();
    items->Clear();
    tree->SetMultiSelect(true);
    tree->SetSortMode(smNone);
    BuildShape(items, nullptr, "a(b(b1 b2 b3) c) d");
    c.setup();
    hostile.armed = c.event;
    hostile.strike = c.strike;
    c.operation();
    EXPECT_EQ(hostile.armed, "");
    EXPECT_EQ(Shape(), c.shape);
    EXPECT_TREE_CONSISTENT(tree);
  }
}

TEST_F(HostileTree, TheSortListSortSectionMainColumnAndColumnsFollowEachDeletedSection) {
  TElHeaderSections* sections = tree->Header()->Sections();
  for (int i = 0; i < 3; ++i) sections->AddSection();
  tree->SetShowColumns(true);
  tree->SetMainTreeColumn(2);
  tree->SetSortSection(1);
  tree->AddSortSection(2, false);
  sections->DeleteSection(sections->GetSectionAt(2));
  EXPECT_EQ(std::make_tuple(tree->SortSection(), tree->MainTreeColumn(), tree->SortSections()->Count()),
            std::make_tuple(1, 0, 0));
  sections->DeleteSection(sections->GetSectionAt(0));
  EXPECT_EQ(std::make_pair(tree->SortSection(), tree->ShowColumns()), std::make_pair(0, true));
  tree->AddSortSection(0, false);
  sections->Clear();  // a reload
  EXPECT_EQ(std::make_tuple(tree->SortSection(), tree->ShowColumns(), tree->SortSections()->Count()),
            std::make_tuple(-1, false, 0));
  // A click sorts; the comparison deletes the clicked section.
  BuildShape(items, nullptr, "b a");
  TElHeaderSection* clicked = sections->AddSection();
  clicked->SetFieldType(sftCustom);
  tree->SetSortMode(smClick);
  hostile.armed = "compare";
  hostile.strike = [&](TElTreeItem*) { sections->DeleteSection(clicked); };
  tree->OnHeaderColumnClick = TColumnNotifyEvent(&hostile, &THostile::Column);
  tree->Header()->OnSectionClick(tree->Header(), clicked);
  EXPECT_EQ(Shape(), "a b");
  EXPECT_EQ(hostile.columnClicks, 0);
  // And a copy's storage goes when freed.
  auto* storage = new TElIniFile(nullptr);
  auto* copy = TObject::Create<THostileTree>(nullptr);
  tree->SetStorage(storage);
  copy->Assign(tree);
  storage->Free();
  EXPECT_EQ(copy->Storage(), nullptr);
  copy->Free();
}

TEST_F(HostileTree, ACellControlFreedByItsReleaseAPressWithoutItsReleaseAndAThreadNotMade) {
  BuildShape(items, nullptr, "a b c");
  tree->SetMultiSelect(true);
  for (int i = 0; i < 2; ++i) tree->Header()->Sections()->AddSection()->SetWidth(100);
  tree->SetShowColumns(true);
  auto* control = new Poisoned<TRowDeletingControl>();
  N("b")->SetUseStyles(true);
  N("b")->MainStyle()->SetControl(control);
  N("b")->MainStyle()->SetUseTreeLook(false);
  tree->View()->FillVisibleRows(0);
  // Told once of a release elsewhere: when the pointer leaves.
  tree->Probe()->MouseDown(mbLeft, {}, 150, 20);
  tree->View()->MouseLeft();
  tree->View()->LeftClick(10, 5, {});
  EXPECT_EQ(control->log, "elsewhere; ");
  // The right release deletes its row and frees it: no menu is read.
  EXPECT_FALSE(tree->View()->RightClick(150, 20, {}));
  EXPECT_EQ(Shape(), "a c");
  EXPECT_TREE_CONSISTENT(tree);

  // A move without the button ends a press whose release never came.
  tree->SetMouseFrameSelect(true);
  tree->Probe()->Press();
  tree->View()->Hover(20, 40, {});
  EXPECT_FALSE(tree->View()->FrameSelecting() || tree->View()->ButtonDown());

  // The search thread: the first has left its wait, the next is not made.
  const Cardinal pause = TSearchTextTimeoutThread::PauseMs.exchange(10);
  tree->View()->SearchKey('a');
  Sleep(100);
  TSearchTextTimeoutThread::FailNextCreation = true;
  EXPECT_THROW(tree->View()->SearchKey('a'), EThread);
  EXPECT_EQ(tree->View()->SearchThread(), nullptr);
  EXPECT_TRUE(WaitServingQueue([] { return TSearchTextTimeoutThread::Alive.load() == 0; }, 5000));
  TSearchTextTimeoutThread::PauseMs = pause;
}

// With 64 KiB of stack left, which a walk nesting once per level does not
// survive.
[[gnu::noinline]] int MeasuredOnLittleStack(TElTreeItem* item) {
  using TLimits = void(WINAPI*)(PULONG_PTR, PULONG_PTR);
  const auto limits = reinterpret_cast<TLimits>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetCurrentThreadStackLimits")));
  ULONG_PTR low = 0, high = 0;
  if (!limits) return item->SubTreeHeight();  // a system without it
  limits(&low, &high);
  volatile char mark = 0;
  volatile char* burnt = static_cast<char*>(alloca(reinterpret_cast<ULONG_PTR>(&mark) - low - 64 * 1024));
  burnt[0] = mark;
  return item->SubTreeHeight();
}

// The heights add up past the int range.
TEST_F(HostileTree, ADeepChainOfItemsIsMeasuredWithoutNestingOrOverflow) {
  tree->SetLineHeightRaw(1000000);
  TElTreeItem* top = items->AddItem(nullptr);
  TElTreeItem* at = top;
  for (int i = 1; i < 3000; ++i) {
    TElTreeItem* child = items->AddItem(at);
    at->Expand(false);
    at = child;
  }
  EXPECT_EQ(MeasuredOnLittleStack(top), INT_MAX);
  EXPECT_EQ(MeasuredOnLittleStack(at->Parent()), 1000000);
}

// Every section names the one before it as its parent.
TEST(HostileHeaderStream, AChainOfAHundredThousandSectionsLoadsInLinearTimeWithItsDepthBounded) {
  constexpr int kCount = 100000;
  TMemoryStream stream;
  auto put = [&stream](std::int32_t value) { stream.WriteBuffer(&value, 4); };
  put(-12);
  put(kCount);
  for (int i = 0; i < kCount; ++i) {
    Byte block[140] = {};
    const std::pair<int, std::int32_t> fields[] = {{8, i - 1}, {20, 10}, {28, 10000}, {36, i}, {40, i}};
    for (const auto& [offset, value] : fields) std::memcpy(block + offset, &value, 4);
    block[12] = block[13] = block[14] = block[16] = 1;  // expandable, expanded, visible, resizable
    stream.WriteBuffer(block, sizeof block);
    // Text and field name empty (length 1, a zero), no menu name, no hint.
    const Byte tail[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    stream.WriteBuffer(tail, sizeof tail);
  }
  stream.SetPosition(0);
  TElHeader* header = TObject::Create<TElHeader>(nullptr);
  const auto start = std::chrono::steady_clock::now();
  header->Sections()->LoadFromStream(&stream);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  TElHeaderSections* s = header->Sections();
  ASSERT_EQ(s->Count(), kCount);
  EXPECT_EQ(s->GetSectionAt(kElHeaderMaxParentDepth)->ParentSection(), s->GetSectionAt(kElHeaderMaxParentDepth - 1));
  EXPECT_EQ(s->GetSectionAt(kElHeaderMaxParentDepth + 1)->ParentSection(), nullptr);
  EXPECT_TRUE(s->GetSectionAt(kCount - 1)->Visible());
  header->Free();
}

// ---------------------------------------------------------------- the header's window

class HostileHeader : public eltest::WindowTest {
 public:
  void Send(UINT msg, int x, int y) {
    SendMessageA(header->Handle(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  }
  void Doom() {
    if (TElHeaderSection* s = std::exchange(victim, nullptr)) header->Sections()->DeleteSection(s);
  }
  void LookupDone(TObject*, TElHeaderSection*, const AnsiString&, bool) { Doom(); }
  void Resizing(TObject*, TElHeaderSection*, TElHResizingStates state, int) {
    if (state == trsEnd) Doom();
  }
  void Resized(TObject*, TElHeaderSection*) { ++resized; }
  void Moved(TObject*, TElHeaderSection*, int, int) { Doom(); }
  void OpenLookup(TElHeaderSection* s) {
    s->SetLookupEnabled(true);
    Send(WM_LBUTTONDOWN, s->Right() - 8, 14);
    Send(WM_LBUTTONUP, s->Right() - 8, 14);
  }
  TElHeaderSection* At(int position) { return header->Sections()->GetSectionAt(position); }
  TPoisonedHeader* header = nullptr;
  TElHeaderSection* victim = nullptr;
  int resized = 0;
};

TEST_F(HostileHeader, SectionsDeletedByTheLookupResizeAndMoveHandlersAreNotReachedAgain) {
  header = new TPoisonedHeader(Owner());
  header->SetBounds(0, 0, 300, 20);
  header->SetParent(Form());
  for (int i = 0; i < 3; ++i) header->Sections()->AddSection()->SetWidth(80);
  header->OnHeaderLookupDone = TElHeaderLookupDoneEvent(this, &HostileHeader::LookupDone);
  header->OnSectionResizing = TElSectionResizingEvent(this, &HostileHeader::Resizing);
  header->OnSectionResize = TElSectionEvent(this, &HostileHeader::Resized);
  header->OnSectionMove = TElSectionMoveEvent(this, &HostileHeader::Moved);
  // An accepted lookup whose handler deletes its section.
  OpenLookup(victim = At(0));
  header->CloseLookup(true);
  // A deletion closes the section's lookup, whose handler deletes it again.
  TElHeaderSection* kept = At(0);
  OpenLookup(victim = At(1));
  header->Sections()->DeleteSection(At(1));
  EXPECT_EQ(At(0), kept);
  // The end of a resize deletes the resized section.
  header->Sections()->AddSection()->SetWidth(80);
  victim = At(0);
  Send(WM_LBUTTONDOWN, 78, 5);
  Send(WM_LBUTTONUP, 90, 5);
  EXPECT_EQ(resized, 0);
  // A section dragged past another deletes it on its way.
  header->SetMoveOnDrag(true);
  header->Sections()->AddSection()->SetWidth(80);
  victim = At(1);
  Send(WM_LBUTTONDOWN, 20, 5);
  Send(WM_MOUSEMOVE, 26, 5);
  Send(WM_MOUSEMOVE, 150, 5);
  Send(WM_LBUTTONUP, 150, 5);
  EXPECT_EQ(header->Sections()->Count(), 1);
  ReleaseCapture();
}

}  // namespace
