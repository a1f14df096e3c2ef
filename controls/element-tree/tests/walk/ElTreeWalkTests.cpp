// A seeded random walk over the tree's public operations on a shown tree
// with a header, whose every event handler picks, from the same seed, a
// hostile action: nothing, deleting the item it is told about, its parent,
// a sibling, the whole list or a section, or freeing what it was given.
// Freed items, sections, editors and cell controls are filled with garbage
// and never given back, and the tree's invariants are checked after each
// step. ELTREE_WALK_SEEDS (a comma list), ELTREE_WALK_STEPS and
// ELTREE_WALK_SECONDS (the bound of the whole run) choose the walk;
// run-walk.sh runs it with new seeds for as long as asked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>

#include "../../../element/tests/ElWindowTestSupport.hpp"
#include "ElTreeInplace.hpp"

namespace {

template <class T>
struct Poisoned : T {
  using T::T;
  static void operator delete(void* p, std::size_t size) { std::memset(p, 0xDD, size); }
};
struct TWalkSections : TElHeaderSections {
  using TElHeaderSections::TElHeaderSections;
  TElHeaderSection* CreateSection() override { return new Poisoned<TElHeaderSection>(this); }
};
struct TWalkHeader : TElHeader {
  using TElHeader::TElHeader;
  TElHeaderSections* CreateSections() override { return new TWalkSections(Layout(), this); }
};
struct TWalkTree : TElTree {
  using TElTree::TElTree;
  TElHeader* CreateHeader() override { return new TWalkHeader(this); }
};
struct TWalkEditor : TElTreeInplaceEditor {
  using TElTreeInplaceEditor::TElTreeInplaceEditor;
  bool GetVisible() override { return Editing(); }
  void DoStartOperation() override {}
};

// Where the walk is, for the report of a crash.
char g_at[160] = "";
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* e) {
  std::fprintf(stderr, "crash 0x%08lx at %s\n", e->ExceptionRecord->ExceptionCode, g_at);
  std::fflush(stderr);
  return EXCEPTION_CONTINUE_SEARCH;
}

class TreeWalk : public eltest::WindowTest {
 public:
  unsigned R(unsigned n) { return n ? random() % n : 0; }
  TElTreeItems* Items() { return tree->Items(); }
  TElHeaderSections* Sections() { return tree->Header()->Sections(); }
  TElTreeItem* Any() { return Items()->GetItem(R(Items()->Count() + 1)); }
  TElHeaderSection* AnySection() { return Sections()->GetSectionAt(R(Sections()->Count())); }
  TElFString Text() {
    static const wchar_t* texts[] = {L"", L"a", L"b\nb", L"<html><b>c</b> <a href=\"x\">d</a>", L"10", L"2.5"};
    return texts[R(6)] + std::to_wstring(++serial);
  }

  // Every event: the action, picked by the seed, then the event's duty.
  template <class... A>
  void Fire(TObject* sender, A... args) {
    TElTreeItem* item = nullptr;
    TElHeaderSection* section = nullptr;
    (Note(args, item, section), ...);
    Strike(sender, item, section);
  }
  template <class... A>
  void Wire(TEvent<TObject*, A...>& event) {
    event = TEvent<TObject*, A...>(this, &TreeWalk::Fire<A...>);
  }
  static void Note(TElTreeItem* i, TElTreeItem*& item, TElHeaderSection*&) { item = item ? item : i; }
  static void Note(TElHeaderSection* s, TElTreeItem*&, TElHeaderSection*& section) { section = s; }
  template <class T>
  static void Note(const T&, TElTreeItem*&, TElHeaderSection*&) {}
  void NoStyle(TObject*, TStream*, TElCellStyle*) {}
  void Compare(TObject* s, TElTreeItem* a, TElTreeItem* b, int& r) {
    r = a->Tag() - b->Tag();
    Fire(s, a);
  }
  void Virtual(TObject* s, TElTreeItem* item, int column, TElFString& text) {
    text = std::to_wstring(item->Tag() + column);
    Fire(s, item);
  }
  void Editor(TObject* s, TElTreeItem* item, int, TElFieldType, TElTreeInplaceEditor*& given) {
    if (!editor) editor = new Poisoned<TWalkEditor>(Owner());
    for (auto* event : {&editor->OnBeforeOperation, &editor->OnValidateResult}) Wire(*event);
    Wire(editor->OnAfterOperation);
    given = editor;
    Fire(s, item);
  }
  // The handlers draw from a generator of their own, so that a paint that
  // fires more events does not change the walk's next operation.
  unsigned S(unsigned n) { return n ? strikes() % n : 0; }
  void Strike(TObject* sender, TElTreeItem* item, TElHeaderSection* section) {
    if (depth > 1 || S(24)) return;
    ++depth;
    struct Out { int& depth; ~Out() { --depth; } } out{depth};
    switch (S(8)) {
      case 1: if (item) item->Delete(); break;
      case 2: if (item && item->Parent()) item->Parent()->Delete(); break;
      case 3: if (TElTreeItem* s = item ? (S(2) ? item->GetNextSibling() : item->GetPrevSibling()) : nullptr) s->Delete(); break;
      case 4: if (!S(4)) Items()->Clear(); break;
      case 5: if (TElHeaderSection* s = section ? section : Sections()->GetSectionAt(S(Sections()->Count()))) Sections()->DeleteSection(s); break;
      case 6:
        if (editor && sender == editor) FreeAndNil(editor);
        else if (section) Sections()->DeleteSection(section);
        else if (item) item->Delete();
        break;
      case 7: if (TElTreeItem* any = Items()->GetItem(S(Items()->Count() + 1))) any->Delete(); break;
    }
  }

  // The hint's window would lie over the tree: none is shown.
  void LineHint(TObject* s, TElTreeItem* item, TElHeaderSection* section, TElFString& text, TElHintWindow* w, TPoint at,
                bool& show) {
    Fire(s, item, section, text, w, at, show);
    show = false;
  }
  void SetUpTree(unsigned seed) {
    random.seed(seed);
    strikes.seed(seed);
    TSearchTextTimeoutThread::PauseMs = 3600000;
    eltest::ParkMouse();
    tree = TObject::Create<TWalkTree>(Owner());
    tree->SetBounds(0, 0, 300, 220);
    tree->SetParent(Form());
    tree->Items()->SetItemClass(&CreateElTreeItem<Poisoned<TElTreeItem>>);
    for (int i = 0; i < 4; ++i) Sections()->AddSection()->SetText(L"s" + std::to_wstring(i));
    tree->SetShowColumns(true);
    tree->SetIncrementalSearch(true);
    tree->SetLineHintMode(shmAll);
    tree->SetHeaderWrapCaptions(true);
    // Every third seed walks a virtual tree, whose texts and styles come
    // from handlers.
    if (seed % 3 == 0) tree->SetVirtualityLevel(vlTextAndStyles);
    // Images whose index -1 asks the picture handlers.
    auto* images = new TImageList(Owner());
    TBitmap picture;
    picture.SetSize(16, 16);
    images->Add(&picture, nullptr);
    tree->SetImages(images);
    tree->SetImages2(images);
    tree->Header()->SetImages(images);
    Wire(tree->OnItemExpanding), Wire(tree->OnItemCollapsing), Wire(tree->OnItemExpand), Wire(tree->OnItemCollapse);
    Wire(tree->OnItemSelectedChange), Wire(tree->OnItemDeletion), Wire(tree->OnItemDraw), Wire(tree->OnItemPostDraw);
    Wire(tree->OnMeasureItemPart), Wire(tree->OnItemPicDraw), Wire(tree->OnItemPicDraw2), Wire(tree->OnScroll);
    Wire(tree->OnChanging), Wire(tree->OnItemFocused), Wire(tree->OnItemChange), Wire(tree->OnItemChecked);
    Wire(tree->OnItemPreDraw), Wire(tree->OnHotTrack), Wire(tree->OnSortBegin);
    Wire(tree->OnSortEnd), Wire(tree->OnItemSave), Wire(tree->OnItemLoad), Wire(tree->OnCellStyleSave);
    Wire(tree->OnCellStyleLoad), Wire(tree->OnAfterSelectionChange), Wire(tree->OnTryEdit), Wire(tree->OnHeaderColumnClick);
    Wire(tree->OnHeaderColumnResize), Wire(tree->OnHeaderSectionAutoSize), Wire(tree->OnHeaderColumnDraw);
    Wire(tree->OnHeaderColumnMove), Wire(tree->OnHeaderResize), Wire(tree->OnHeaderSectionExpand);
    Wire(tree->OnHeaderSectionCollapse), Wire(tree->OnHeaderSectionMeasure), Wire(tree->OnHeaderMouseDown);
    Wire(tree->OnLinkClick), Wire(tree->OnVirtualHintNeeded), Wire(tree->OnVirtualValueNeeded);
    Wire(tree->OnVirtualStyleNeeded), Wire(tree->OnClick), Wire(tree->OnDblClick), Wire(tree->OnKeyDown);
    Wire(tree->OnMouseDown), Wire(tree->OnMouseUp), Wire(tree->OnMouseWheelDown), Wire(tree->OnMouseWheelUp);
    Wire(tree->Header()->OnSectionResizing), Wire(tree->Header()->OnPictureNeeded);
    tree->OnCompareItems = TOnCompareItems(this, &TreeWalk::Compare);
    tree->OnVirtualTextNeeded = TVirtualTextNeededEvent(this, &TreeWalk::Virtual);
    tree->OnInplaceEditorNeeded = TInplaceEditorNeededEvent(this, &TreeWalk::Editor);
    tree->OnShowLineHint = TOnShowHintEvent(this, &TreeWalk::LineHint);
    Grow();
  }
  // The steps, each while the handlers of the ones before left the item.
  void Each(TElTreeItem* item, std::initializer_list<std::function<void(TElTreeItem*)>> steps) {
    TElTreeView::TItemWatch watch(tree->View(), item);
    for (const auto& step : steps)
      if (watch.Item()) step(watch.Item());
  }
  // Quietly, in one update.
  void Grow() {
    depth = 2;
    TElTreeUpdateScope update(tree);
    while (Items()->Count() < 300) {
      const auto column = [this](TElTreeItem* i) { if (TElWideStrings* c = i->ColumnText()) c->Add(Text()); };
      Each(Items()->AddLastChild(Any(), Text()),
           {[this](TElTreeItem* i) { i->SetTag(++serial); }, column, column,
            [this](TElTreeItem* i) { if (!R(10)) i->SetMultiline(true); },
            [this](TElTreeItem* i) { if (!R(10)) i->SetTreeLineHeight(false); },
            [this](TElTreeItem* i) { if (!R(3)) i->Expand(false); }});
    }
    depth = 0;
  }

  // After a recursive expansion or collapse every item of the subtree that
  // is left is as asked.
  void ExpectSubtree(TElTreeItem* item, bool expanded, std::string& error) {
    const int at = Items()->GetAbsoluteIndex(item);
    for (int i = at + 1; at >= 0 && i <= at + item->DescendantCount(); ++i)
      if (Items()->GetItem(i)->HasChildren() && Items()->GetItem(i)->Expanded() != expanded)
        error = "a descendant was left " + std::string(expanded ? "collapsed" : "expanded");
  }
  void Mouse(HWND wnd, UINT msg, WPARAM keys, int x, int y) { SendMessageA(wnd, msg, keys, MAKELPARAM(x, y)); }
  TStream* Saved() {
    auto* stream = new TMemoryStream;
    Items()->SaveToStream(stream);
    stream->SetPosition(0);
    return stream;
  }

  using Op = std::function<void(std::string& error)>;
  std::vector<std::pair<const char*, Op>> Ops();

  std::mt19937 random, strikes;
  TWalkTree* tree = nullptr;
  TWalkEditor* editor = nullptr;
  int depth = 0;
  int marker = 0;
  int serial = 0;
  AnsiString order;
};

std::vector<std::pair<const char*, TreeWalk::Op>> TreeWalk::Ops() {
  using E = std::string&;
  auto view = [this] { return tree->View()->Handle(); };
  return {
      {"add", [this](E error) {
         TElTreeItem* at = Any();
         TElTreeItems* i = Items();
         using Adder = TElTreeItem* (TElTreeItems::*)(TElTreeItem*, const TElFString&, void*);
         const Adder adders[] = {&TElTreeItems::AddLastChildWithData, &TElTreeItems::AddFirstChildWithData,
                                 &TElTreeItems::AddLastSiblingWithData, &TElTreeItems::AddFirstSiblingWithData,
                                 &TElTreeItems::InsertBeforeWithData, &TElTreeItems::InsertAfterWithData};
         TElTreeItem* made = (i->*adders[R(6)])(at, Text(), &marker);
         if (made && (i->GetAbsoluteIndex(made) < 0 || made->Data() != &marker)) error = "an adder gave a deleted item";
       }},
      {"line", [this](E) { Items()->AddLine(static_cast<int>(R(Items()->Count() + 1)), L"\tx\ty\tz"); }},
      {"lines", [this](E) {
         TStringList lines;
         lines.SetText("a\r\n\tb\r\n\t\tc\td\r\ne\r\n");
         if (!R(8)) Items()->Assign(&lines);
       }},
      {"delete", [this](E) { if (TElTreeItem* item = Any()) R(4) ? item->Delete() : item->DeleteChildren(); }},
      {"move", [this](E) {
         TElTreeItem *item = Any(), *to = Any();
         if (item && !(to && to->IsDescendantOf(item))) item->MoveToPosition(to, static_cast<TElItemMoveMode>(R(5)));
       }},
      {"assign", [this](E) {
         TElTreeItem *item = Any(), *from = Any();
         if (item && from && !item->IsDescendantOf(from) && !from->IsDescendantOf(item)) item->Assign(from);
       }},
      {"expand", [this](E error) {
         TElTreeItem* item = Any();
         const bool expand = R(2), recursive = R(2);
         if (!item) return expand ? tree->FullExpand() : tree->FullCollapse();
         TElTreeView::TItemWatch watch(tree->View(), item);
         expand ? item->Expand(recursive) : item->Collapse(recursive);
         if (recursive && watch.Item()) ExpectSubtree(item, expand, error);
       }},
      {"sort", [this](E) {
         tree->SetSortSection(static_cast<int>(R(5)) - 1);
         tree->SetSortType(static_cast<TSortTypes>(R(9)));
         if (R(2)) tree->AddSortSection(static_cast<int>(R(4)), false);
         if (TElTreeItem* item = Any(); item && R(2)) return item->SortChildren(R(2));
         tree->Sort(R(2));
       }},
      {"text", [this](E) { if (TElTreeItem* item = Any()) item->SetText(Text()); }},
      {"columns", [this](E) {
         TElTreeItem* item = Any();
         if (TElWideStrings* columns = item ? item->ColumnText() : nullptr)
           R(2) && columns->Count() ? columns->Put(static_cast<int>(R(columns->Count())), Text()) : (void)columns->Add(Text());
       }},
      {"edit", [this](E) {
         if (TElTreeItem* item = Any()) tree->EditItem(item, static_cast<int>(R(4)) - 1);
         tree->EndEdit(R(3) == 0);
       }},
      {"check", [this](E) {
         tree->SetShowCheckboxes(true);
         Each(Any(), {[this](TElTreeItem* i) { i->SetShowCheckBox(R(4)); },
                      [this](TElTreeItem* i) { i->SetCheckBoxType(static_cast<TElCheckBoxType>(R(3))); },
                      [this](TElTreeItem* i) { i->SetChecked(R(2)); }});
       }},
      {"select", [this](E) {
         TElTreeItem *item = Any(), *to = Any();
         switch (R(6)) {
           case 0: if (item) item->SetSelected(R(2)); break;
           case 1: tree->SetFocusedItem(item); break;
           case 2: tree->SelectAll(); break;
           case 3: tree->DeselectAll(); break;
           case 4: if (item && to) tree->SelectRange(item, to); break;
           case 5: tree->InvertSelection(); break;
         }
       }},
      {"look", [this](E) {
         TElTreeItem* item = Any();
         if (!item) return;
         switch (R(9)) {
           case 8: item->SetBold(R(2)); break;
           case 0: item->SetUseStyles(R(2)); break;
           case 1: item->SetImageIndex(static_cast<int>(R(3)) - 1); break;
           case 2: item->SetIndent(static_cast<int>(R(20))); break;
           case 3: item->SetHidden(R(2)); break;
           case 4: item->SetIsHTML(R(2)); break;
           case 5: item->SetOwnHeight(static_cast<Word>(R(40))); break;
           case 6: item->SetMultiline(R(2)); break;
           case 7: if (item->MainStyle()) item->MainStyle()->SetStyle(static_cast<TElSectionStyle>(R(3))); break;
         }
       }},
      {"settings", [this](E) {
         switch (R(7)) {
           case 0: tree->SetShowColumns(R(4)); break;
           case 1: tree->SetFilteredVisibility(R(2)); break;
           case 2: tree->SetMultiSelect(R(3)); break;
           case 3: tree->SetSortMode(static_cast<TSortModes>(R(4))); break;
           case 4: if (!R(6)) tree->SetVirtualityLevel(static_cast<TVirtualityLevel>(R(2))); break;
           case 5: tree->SetMainTreeColumn(static_cast<int>(R(3))); break;
           case 6: tree->SetStickyHeaderSections(R(2)); break;
         }
       }},
      {"sections", [this](E) {
         TElHeaderSection* s = AnySection();
         switch (R(9)) {
           case 0: if (TElHeaderSection* made = Sections()->Count() < 8 ? Sections()->AddSection() : nullptr) made->SetText(Text()); break;
           case 1: if (s && Sections()->Count() > 1) Sections()->DeleteSection(s); break;
           case 2: if (s) Sections()->MoveSection(s, static_cast<int>(R(Sections()->Count()))); break;
           case 3: if (s) s->SetWidth(static_cast<int>(R(150))); break;
           case 4: if (s) s->SetVisible(R(3)); break;
           case 5: if (s) s->SetText(R(2) ? Text() : L"a long caption that wraps over several lines"); break;
           case 6: if (s) s->SetAutoSize(R(2)); break;
           case 8: if (s) s->SetStyle(static_cast<TElSectionStyle>(R(3))); break;
           case 7: Sections()->SetSectionsOrder(order), order = Sections()->SectionsOrder(); break;
         }
       }},
      {"stream", [this](E error) {
         std::unique_ptr<TStream> stream(Saved());
         auto* copy = TObject::Create<TElTree>(nullptr);
         copy->OnCellStyleLoad = TCellStyleSaveEvent(this, &TreeWalk::NoStyle);
         try {
           copy->Items()->LoadFromStream(stream.get());
         } catch (const Exception& e) {
           error = "the stream written does not read back: " + e.Message();
         }
         copy->Free();
         stream->SetPosition(0);
         if (!R(4)) Items()->LoadFromStream(stream.get());
       }},
      {"header stream", [this](E) {
         TMemoryStream stream;
         Sections()->SaveToStream(&stream);
         stream.SetPosition(0);
         Sections()->LoadFromStream(&stream);
       }},
      {"keys", [this, view](E) {
         const Word keys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_SPACE,
                              VK_ADD, VK_SUBTRACT, VK_MULTIPLY, VK_F2};
         const Word key = keys[R(13)];
         if (R(2))
           SendMessageA(view(), WM_KEYDOWN, key, 0);
         else
           tree->View()->HandleKey(key, R(2) ? TShiftState{ssShift} : R(2) ? TShiftState{ssCtrl} : TShiftState{});
         if (!R(4)) SendMessageA(view(), WM_CHAR, 'a' + R(3), 0);
       }},
      {"mouse", [this, view](E) {
         const int x = static_cast<int>(R(300)), y = static_cast<int>(R(200));
         const WPARAM keys = R(2) ? 0 : R(2) ? MK_SHIFT : MK_CONTROL;
         const UINT downs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK};
         const UINT down = downs[R(3)];
         Mouse(view(), WM_MOUSEMOVE, 0, x, y);
         Mouse(view(), down, keys | (down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON), x, y);
         if (!R(3)) Mouse(view(), WM_MOUSEMOVE, MK_LBUTTON, x + 10, y + 30);
         Mouse(view(), down == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_LBUTTONUP, keys, x, y);
         ReleaseCapture();
         if (!R(3)) tree->View()->ShowLineHint(x, y);
       }},
      {"wheel", [this, view](E) {
         SendMessageA(view(), WM_MOUSEWHEEL, MAKEWPARAM(0, R(2) ? 120 : -240), MAKELPARAM(150, 150));
       }},
      {"header", [this](E) {
         const HWND header = tree->Header()->Handle();
         TElHeaderSection* grip = AnySection();
         const int x = grip && R(2) ? grip->Right() - 2 : static_cast<int>(R(300)), to = static_cast<int>(R(300));
         tree->Header()->SetMoveOnDrag(R(2));
         tree->Header()->SetResizeOnDrag(R(2));
         tree->SetDraggableSections(true);
         tree->SetSortMode(smClick);
         Mouse(header, R(4) ? WM_LBUTTONDOWN : WM_LBUTTONDBLCLK, MK_LBUTTON, x, 5);
         Mouse(header, WM_MOUSEMOVE, MK_LBUTTON, (x + to) / 2, 5);
         Mouse(header, WM_MOUSEMOVE, MK_LBUTTON, to, 5);
         Mouse(header, WM_LBUTTONUP, 0, to, 5);
         ReleaseCapture();
       }},
      {"paint", [this](E) {
         eltest::MemoryDC dc(300, 220);
         SendMessageA(R(2) ? tree->View()->Handle() : tree->Header()->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(dc.Get()), 0);
       }},
      {"scroll", [this](E) {
         if (R(2)) return tree->View()->ScrollByCode(R(2) ? sbVertical : sbHorizontal, static_cast<TElScrollCode>(R(4)), 0);
         if (R(2)) return tree->SetTopIndex(static_cast<int>(R(100)));
         tree->SetLeftPosition(static_cast<int>(R(200)));
         if (TElTreeItem* item = Any()) tree->EnsureVisible(item);
       }},
      {"find", [this](E) {
         Items()->FindItem(Any(), Text(), nullptr, static_cast<int>(R(4)) - 1, false, R(2), R(2), R(2), R(2));
         // The caller's own tests and steps are as hostile as its handlers.
         const auto test = [this](TElTreeItem* i, void*) { return Strike(nullptr, i, nullptr), S(50) == 0; };
         Items()->FindItemByProc(Any(), R(2), R(2), R(2), R(2), nullptr, test);
         Items()->Iterate(R(2), R(2), [&](TElTreeItem* i, int, bool& on, void*, TCustomElTree*) { on = !test(i, nullptr); }, nullptr);
         if (TElHeaderSection* s = AnySection()) tree->AutoSizeColumn(s);
       }},
      {"control", [this](E) {
         struct TWalkControl : TElCellControl {
           explicit TWalkControl(TreeWalk* walk) : walk(walk) {}
           void Strike() { walk->Strike(this, Owner() ? Owner()->Owner() : nullptr, nullptr); }
           void TriggerMouseDown(TMouseButton, TShiftState, int, int) override { Strike(); }
           void TriggerMouseUp(TMouseButton, TShiftState, int, int) override { Strike(); }
           void TriggerMouseMove(TShiftState, int, int) override {}
           void TriggerDblClick() override { Strike(); }
           bool PassClicks() override { return walk->R(2); }
           void Activate() override { Strike(); }
           void Paint(TCanvas*, const TRect&) override {}
           TreeWalk* walk;
         };
         Each(Any(), {[](TElTreeItem* i) { i->SetUseStyles(true); },
                      [](TElTreeItem* i) { if (i->MainStyle()) i->MainStyle()->SetUseTreeLook(false); },
                      [this](TElTreeItem* i) { if (i->MainStyle()) i->MainStyle()->SetControl(new Poisoned<TWalkControl>(this)); }});
       }},
  };
}

std::vector<unsigned> Listed(const char* name, const char* byDefault) {
  const char* value = std::getenv(name);
  std::stringstream list(value && *value ? value : byDefault);
  std::vector<unsigned> numbers;
  for (std::string n; std::getline(list, n, ',');) numbers.push_back(static_cast<unsigned>(std::stoul(n)));
  return numbers;
}

TEST_F(TreeWalk, RandomOperationsWithHostileHandlersKeepTheTreeWhole) {
  SetUnhandledExceptionFilter(&ReportCrash);
  const std::vector<unsigned> seeds = Listed("ELTREE_WALK_SEEDS", "1,2,3,4,5");
  const unsigned steps = Listed("ELTREE_WALK_STEPS", "3000")[0];
  const bool trace = Listed("ELTREE_WALK_TRACE", "0")[0];
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(Listed("ELTREE_WALK_SECONDS", "30")[0]);
  for (size_t k = 0; k < seeds.size(); ++k) {
    std::snprintf(g_at, sizeof g_at, "seed %u growing", seeds[k]);
    SetUpTree(seeds[k]);
    const auto ops = Ops();
    const auto seedEnd = std::chrono::steady_clock::now() + (end - std::chrono::steady_clock::now()) / (seeds.size() - k);
    unsigned step = 0;
    for (; step < steps && std::chrono::steady_clock::now() < seedEnd; ++step) {
      const auto& [name, op] = ops[R(static_cast<unsigned>(ops.size()))];
      std::snprintf(g_at, sizeof g_at, "seed %u step %u (%s)", seeds[k], step, name);
      if (trace) std::fprintf(stderr, "%s\n", g_at);
      std::string error;
      try {
        op(error);
      } catch (const EElTreeError&) {
      } catch (const EElHeaderError&) {
      } catch (const std::exception& e) {
        error = std::string("raised ") + e.what();
      }
      if (error.empty()) error = TElTreeInvariants::Check(tree);
      if (error.empty() && (tree->UpdateCount() || tree->SortingDepth())) error = "an update or a hold was left open";
      ASSERT_EQ(error, "") << g_at;
      if (Items()->Count() < 100) Grow();
    }
    std::printf("seed %u: %u steps\n", seeds[k], step);
    tree->Free();
    editor = nullptr;
  }
}

}  // namespace
