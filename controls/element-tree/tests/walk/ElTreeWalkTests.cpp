// A seeded random walk over the tree's public operations on a shown tree with a header. Every
// event's handler picks, from the seed, a hostile action: nothing, deleting the item it is told
// about, its parent, a sibling, the list or a section, or freeing what it was given. Freed items,
// sections, editors and cell controls are filled with garbage and never given back; the tree's
// invariants are checked after each step. ELTREE_WALK_SEEDS (a comma list), ELTREE_WALK_STEPS and
// ELTREE_WALK_SECONDS (the whole run's bound) choose the walk; run-walk.sh runs new seeds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <sstream>

#include "../../../element/tests/ElWindowTestSupport.hpp"
#include "ElTreeInplace.hpp"
#include "../PoisonedHeap.hpp"

namespace {

using eltest::Poisoned;
struct TWalkTree : TElTree {
  using TElTree::TElTree;
  // Every header this tree creates is a TPoisonedHeader, so sections freed during the walk are
  // poisoned like the items.
  TElHeader* CreateHeader() override { return new eltest::TPoisonedHeader(this); }
};
struct TWalkEditor : TElTreeInplaceEditor {
  using TElTreeInplaceEditor::TElTreeInplaceEditor;
  // The editor reports itself visible only while it is editing, and DoStartOperation is left
  // empty.
  bool GetVisible() override { return Editing(); }
  void DoStartOperation() override {}
};

// Where the walk is, for the report of a crash.
char g_at[160] = "";
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* e) {
  // CONTINUE_SEARCH lets the normal crash handling go on after the location has been printed.
  std::fprintf(stderr, "crash 0x%08lx at %s\n", e->ExceptionRecord->ExceptionCode, g_at);
  return EXCEPTION_CONTINUE_SEARCH;
}

// Uses the variable when it is set and not empty, otherwise the default. The value is split at
// commas, so "7,11" gives {7, 11}. std::stoul throws on text that is not a number.
std::vector<unsigned> Listed(const char* name, const char* byDefault) {
  const char* value = std::getenv(name);
  std::stringstream list(value && *value ? value : byDefault);
  std::vector<unsigned> numbers;
  for (std::string n; std::getline(list, n, ',');) numbers.push_back(static_cast<unsigned>(std::stoul(n)));
  return numbers;
}

class TreeWalk : public eltest::WindowTest {
 public:
  // The handlers draw (S) from a generator of their own: a paint that fires
  // more events changes no operation of the walk.
  unsigned R(unsigned n) { return n ? random() % n : 0; }
  unsigned S(unsigned n) { return n ? strikes() % n : 0; }
  int I(unsigned n) { return static_cast<int>(R(n)); }
  bool B() { return R(2); }
  TElTreeItems* Items() { return tree->Items(); }
  TElHeaderSections* Sections() { return tree->Header()->Sections(); }
  // Index Count is one past the last item, so callers treat the result as possibly null.
  TElTreeItem* Any() { return Items()->GetItem(I(Items()->Count() + 1)); }
  TElHeaderSection* AnySection() { return Sections()->GetSectionAt(I(Sections()->Count())); }
  TElFString Text() {
    static const wchar_t* texts[] = {L"", L"a", L"b\nb", L"<html><b>c</b> <a href=\"x\">d</a>", L"10", L"2.5"};
    // The serial number appended to each text makes every text different.
    return texts[R(6)] + std::to_wstring(++serial);
  }

  // Every event: its duty, then the hostile action on the first item and the
  // section it names.
  template <class... A> void Fire(TObject* sender, A... args) {
    TElTreeItem* item = nullptr;
    TElHeaderSection* section = nullptr;
    // Duty fills the event's output arguments first. Then each argument is noted from left to
    // right: the first item and the last section are kept.
    Duty(args...), (Note(args, item, section), ...);
    Strike(sender, item, section);
  }
  // The event's argument types pick which Fire instantiation is bound to it.
  template <class... A> void Bind(TEvent<TObject*, A...>& event) { event = {this, &TreeWalk::Fire<A...>}; }
  template <class... E> void Wire(E&... events) { (Bind(events), ...); }
  static void Note(TElTreeItem* i, TElTreeItem*& item, TElHeaderSection*&) { item = item ? item : i; }
  static void Note(TElHeaderSection* s, TElTreeItem*&, TElHeaderSection*& section) { section = s; }
  template <class T> static void Note(const T&, TElTreeItem*&, TElHeaderSection*&) {}
  template <class... T> void Duty(T&&...) {}
  // OnCompareItems orders items by tag difference, so sorting follows insertion order.
  void Duty(TElTreeItem* a, TElTreeItem* b, int& order) { order = a->Tag() - b->Tag(); }
  void Duty(TElTreeItem* i, int column, TElFString& text) {
    text = std::to_wstring(i->Tag() + column);
    // One time in eight, a text request made while no edit is running frees the editor.
    if (editor && !editor->Editing() && !S(8)) FreeAndNil(editor);  // an edit's start reads the text
  }
  // The line hint's window would lie over the tree: none is shown.
  void Duty(TElTreeItem*, TElHeaderSection*, TElFString&, TElHintWindow*, TPoint, bool& show) { show = false; }
  void Duty(TElTreeItem*, int, TElFieldType, TElTreeInplaceEditor*& given) {
    // The editor is created once and owned by Owner(). Its operation events are rewired on each
    // request, so they also strike.
    if (!editor) editor = new Poisoned<TWalkEditor>(Owner());
    Wire(editor->OnBeforeOperation, editor->OnAfterOperation);
    given = editor;
  }
  void NoStyle(TObject*, TStream*, TElCellStyle*) {}
  void Strike(TObject* sender, TElTreeItem* item, TElHeaderSection* section) {
    // One event in 24 strikes. Depth allows one strike inside another, and Grow sets depth to 2 to
    // turn strikes off. Out restores the depth even if the strike raises.
    if (depth > 1 || S(24)) return;
    struct Out { int& depth; ~Out() { --depth; } } out{++depth};
    TElTreeItem* doomed = nullptr;
    TElHeaderSection* gone = nullptr;
    // Case 0 does nothing. Case 4 clears the list only one time in four. Case 5 uses a random
    // section when the event named none.
    switch (S(8)) {
      case 1: doomed = item; break;
      case 2: doomed = item ? item->Parent() : nullptr; break;
      case 3: doomed = item ? (S(2) ? item->GetNextSibling() : item->GetPrevSibling()) : nullptr; break;
      case 4: if (!S(4)) Items()->Clear(); break;
      case 5: gone = section ? section : Sections()->GetSectionAt(S(Sections()->Count())); break;
      case 6: if (editor && (sender == editor || !S(4))) FreeAndNil(editor);  // what it was given, or from any
              // In case 6, when no section was named, the item is deleted instead.
              gone = section, doomed = section ? nullptr : item; break;
      case 7: doomed = Items()->GetItem(S(Items()->Count() + 1)); break;
    }
    // Deletion comes after the choice, so each case that picked an item shares this call. The
    // delete may fire further events that strike again.
    if (doomed) doomed->Delete();
    if (gone) Sections()->DeleteSection(gone);
  }
  // A cell control that strikes too, and frees itself as what it was given.
  struct TWalkControl : TElCellControl {
    explicit TWalkControl(TreeWalk* walk) : walk(walk) {}
    // The strike passes this control as the sender and its owner's owner as the item.
    void Strike() { walk->Strike(this, Owner() ? Owner()->Owner() : nullptr, nullptr); }
    void TriggerMouseDown(TMouseButton, TShiftState, int, int) override { Strike(); }
    void TriggerMouseUp(TMouseButton, TShiftState, int, int) override { Strike(); }
    void TriggerDblClick() override { Strike(); }
    void Activate() override { Strike(); }
    bool PassClicks() override { return walk->B(); }
    void TriggerMouseMove(TShiftState, int, int) override {}
    void Paint(TCanvas*, const TRect&) override {}
    TreeWalk* walk;
  };

  void SetUpTree(unsigned seed) {
    // Both generators start from the same seed, so one seed repeats a whole walk.
    random.seed(seed), strikes.seed(seed);
    // 3600000 ms is one hour. PauseMs is set to that so the incremental search keeps its typed
    // text for the whole run.
    TSearchTextTimeoutThread::PauseMs = 3600000, eltest::ParkMouse();
    tree = TObject::Create<TWalkTree>(Owner());
    tree->SetBounds(0, 0, 300, 220), tree->SetParent(Form());
    Items()->SetItemClass(&CreateElTreeItem<Poisoned<TElTreeItem>>);
    for (int i = 0; i < 4; ++i) Sections()->AddSection()->SetText(L"s" + std::to_wstring(i));
    tree->SetShowColumns(true), tree->SetIncrementalSearch(true), tree->SetLineHintMode(shmAll);
    tree->SetShowCheckboxes(true), tree->SetHeaderWrapCaptions(true);
    // Every third seed walks a virtual tree, whose texts and styles come
    // from handlers; an image of index -1 asks the picture handlers.
    if (seed % 3 == 0) tree->SetVirtualityLevel(vlTextAndStyles);
    auto* images = new TImageList(Owner());
    TBitmap picture;
    // The list holds one 16×16 image at index 0.
    picture.SetSize(16, 16), images->Add(&picture, nullptr);
    tree->SetImages(images), tree->SetImages2(images), tree->Header()->SetImages(images);
    TWalkTree* t = tree;
    Wire(t->OnItemExpanding, t->OnItemCollapsing, t->OnItemExpand, t->OnItemCollapse, t->OnItemSelectedChange,
         t->OnItemDeletion, t->OnItemDraw, t->OnItemPostDraw, t->OnMeasureItemPart, t->OnItemPicDraw,
         t->OnItemPicDraw2, t->OnScroll, t->OnChanging, t->OnItemFocused, t->OnItemChange, t->OnItemChecked,
         t->OnHotTrack, t->OnSortBegin, t->OnSortEnd, t->OnItemSave, t->OnItemLoad, t->OnCellStyleSave,
         t->OnCellStyleLoad, t->OnTryEdit, t->OnAfterSelectionChange, t->OnHeaderColumnClick,
         t->OnHeaderColumnResize, t->OnHeaderSectionAutoSize, t->OnHeaderColumnDraw, t->OnHeaderColumnMove,
         t->OnHeaderResize, t->OnHeaderSectionExpand, t->OnHeaderSectionCollapse, t->OnHeaderSectionMeasure,
         t->OnHeaderMouseDown, t->OnLinkClick, t->OnVirtualHintNeeded, t->OnVirtualValueNeeded,
         t->OnVirtualStyleNeeded, t->OnClick, t->OnDblClick, t->OnKeyDown, t->OnMouseDown, t->OnMouseUp,
         t->OnMouseWheelDown, t->OnMouseWheelUp, t->Header()->OnSectionResizing, t->Header()->OnPictureNeeded,
         t->OnCompareItems, t->OnVirtualTextNeeded, t->OnInplaceEditorNeeded, t->OnShowLineHint);
    // The tree starts with 300 items.
    Grow();
  }
  void Grow() {  // quietly, in one update
    // Depth 2 turns off Strike, so no handler deletes anything while the tree is built.
    depth = 2;
    for (TElTreeUpdateScope update(tree); Items()->Count() < 300;) {
      // When Any gives null the new item goes at the top level. Text() also advances serial, so
      // tags are not consecutive.
      TElTreeItem* i = Items()->AddLastChild(Any(), Text());
      i->SetTag(++serial);
      // ColumnText can be null, as checked here.
      if (TElWideStrings* c = i->ColumnText()) c->Add(Text()), c->Add(Text());
      // One item in ten is multiline, one in three is expanded.
      if (!R(10)) i->SetMultiline(true), i->SetTreeLineHeight(false);
      if (!R(3)) i->Expand(false);
    }
    depth = 0;
  }
  // SendMessageA is synchronous, so every handler the message fires has run before the operation
  // goes on.
  static void Mouse(HWND wnd, UINT msg, WPARAM keys, int x, int y) { SendMessageA(wnd, msg, keys, MAKELPARAM(x, y)); }

  using Op = std::function<void(std::string& error)>;
  std::vector<std::pair<const char*, Op>> Ops();

  std::mt19937 random, strikes;
  TWalkTree* tree = nullptr;
  TWalkEditor* editor = nullptr;
  int depth = 0, serial = 0;
  AnsiString order;
};

// Each operation may set its error string when it sees something wrong. Exceptions are left to the
// step loop.
std::vector<std::pair<const char*, TreeWalk::Op>> TreeWalk::Ops() {
  using E = std::string&;
  using Adder = TElTreeItem* (TElTreeItems::*)(TElTreeItem*, const TElFString&, void*);
  static const Adder adders[] = {&TElTreeItems::AddLastChildWithData,   &TElTreeItems::AddFirstChildWithData,
                                 &TElTreeItems::AddLastSiblingWithData, &TElTreeItems::AddFirstSiblingWithData,
                                 &TElTreeItems::InsertBeforeWithData,   &TElTreeItems::InsertAfterWithData};
  const auto view = [this] { return tree->View()->Handle(); };
  return {
      {"add", [this](E error) {
         TElTreeItem* made = (Items()->*adders[R(6)])(Any(), Text(), &serial);
         // A handler may have deleted the new item during the add. A returned item must still be
         // in the list and still carry &serial as its data.
         if (made && (Items()->GetAbsoluteIndex(made) < 0 || made->Data() != &serial)) error = "an adder gave a deleted item";
       }},
      {"lines", [this](E) {
         TStringList lines;  // a tree by its tabs
         lines.SetText("a\r\n\tb\r\n\t\tc\td\r\ne\r\n");
         R(8) ? Items()->AddLine(I(Items()->Count() + 1), L"\tx\ty\tz") : Items()->Assign(&lines);
       }},
      {"delete", [this](E) { if (TElTreeItem* i = Any()) R(4) ? i->Delete() : i->DeleteChildren(); }},
      {"move", [this](E) {
         TElTreeItem *i = Any(), *to = Any();
         // Moving an item under one of its own descendants is skipped. A null target is passed on
         // as it is.
         if (i && !(to && to->IsDescendantOf(i))) i->MoveToPosition(to, static_cast<TElItemMoveMode>(R(5)));
       }},
      {"assign", [this](E) {
         TElTreeItem *i = Any(), *from = Any();
         if (i && from && !i->IsDescendantOf(from) && !from->IsDescendantOf(i)) i->Assign(from);
       }},
      {"expand", [this](E error) {
         TElTreeItem* item = Any();
         const bool expand = B(), recursive = B();
         // With no item, the whole tree is expanded or collapsed. Returning the void call ends the
         // step.
         if (!item) return expand ? tree->FullExpand() : tree->FullCollapse();
         // The watch lets watch.Item() show whether the item survived the handlers before it is
         // read again.
         TElTreeView::TItemWatch watch(tree->View(), item);
         expand ? item->Expand(recursive) : item->Collapse(recursive);
         // Recursively: every item of the subtree that is left is as asked.
         const int at = recursive && watch.Item() ? Items()->GetAbsoluteIndex(item) : -1;
         // Absolute indexes are in depth-first order, so the subtree fills the indexes after the
         // item. If the item is at 10 with 3 descendants, indexes 11 to 13 are checked.
         for (int i = at + 1; at >= 0 && i <= at + item->DescendantCount(); ++i)
           if (Items()->GetItem(i)->HasChildren() && Items()->GetItem(i)->Expanded() != expand)
             error = std::string("a descendant was left ") + (expand ? "collapsed" : "expanded");
       }},
      {"sort", [this](E) {
         // The sort section runs from -1 to 3 and the sort type from 0 to 8.
         tree->SetSortSection(I(5) - 1), tree->SetSortType(static_cast<TSortTypes>(R(9)));
         if (B()) tree->AddSortSection(I(4), false);
         TElTreeItem* item = Any();
         item && B() ? item->SortChildren(B()) : tree->Sort(B());
       }},
      {"item", [this](E) {
         TElTreeItem* i = Any();
         TElWideStrings* c = i ? i->ColumnText() : nullptr;
         TElCellStyle* style = i ? i->MainStyle() : nullptr;
         // With no item the switch gets 16, which matches no case.
         switch (i ? R(16) : 16) {
           case 0: return i->SetText(Text());
           case 1: if (c) B() && c->Count() ? c->Put(I(c->Count()), Text()) : (void)c->Add(Text()); return;
           case 2: return i->SetUseStyles(B());            case 3: return i->SetImageIndex(I(3) - 1);
           case 4: return i->SetIndent(I(20));             case 5: return i->SetHidden(B());
           case 6: return i->SetIsHTML(B());               case 7: return i->SetOwnHeight(static_cast<Word>(R(40)));
           case 8: return i->SetMultiline(B());            case 9: return i->SetBold(B());
           case 10: if (style) style->SetStyle(static_cast<TElSectionStyle>(R(3))); return;
           case 11: if (style) style->SetUseTreeLook(false); return;
           // A cell control that strikes from its own mouse, click and activation calls.
           case 12: if (style) style->SetControl(new Poisoned<TWalkControl>(this)); return;
           case 13: return i->SetShowCheckBox(R(4));
           case 14: return i->SetCheckBoxType(static_cast<TElCheckBoxType>(R(3)));
           case 15: return i->SetChecked(B());
         }
       }},
      {"edit", [this](E) { if (TElTreeItem* i = Any()) tree->EditItem(i, I(4) - 1); tree->EndEdit(R(3) == 0); }},
      {"select", [this](E) {
         TElTreeItem *item = Any(), *to = Any();
         switch (R(6)) {
           case 0: if (item) item->SetSelected(B()); break;
           case 1: tree->SetFocusedItem(item); break;      case 2: tree->SelectAll(); break;
           case 3: tree->DeselectAll(); break;             case 5: tree->InvertSelection(); break;
           case 4: if (item && to) tree->SelectRange(item, to); break;
         }
       }},
      {"settings", [this](E) {
         switch (R(8)) {
           case 0: tree->SetShowColumns(R(4)); break;      case 1: tree->SetFilteredVisibility(B()); break;
           case 2: tree->SetMultiSelect(R(3)); break;      case 3: tree->SetSortMode(static_cast<TSortModes>(R(4))); break;
           // Only one time in six does case 4 change the virtuality, and only to level 0 or 1.
           case 4: if (!R(6)) tree->SetVirtualityLevel(static_cast<TVirtualityLevel>(R(2))); break;
           case 5: tree->SetMainTreeColumn(I(3)); break;   case 6: tree->SetStickyHeaderSections(B()); break;
           case 7: tree->SetLinkColor(B() ? clBlue : clRed); break;
         }
       }},
      {"sections", [this](E) {
         TElHeaderSection* s = AnySection();
         switch (s ? R(9) : 0) {
           // New sections are added only while there are fewer than 8.
           case 0: if (TElHeaderSection* made = Sections()->Count() < 8 ? Sections()->AddSection() : nullptr) made->SetText(Text()); break;
           // At least one section is always kept.
           case 1: if (Sections()->Count() > 1) Sections()->DeleteSection(s); break;
           case 2: Sections()->MoveSection(s, I(Sections()->Count())); break;
           case 3: s->SetWidth(I(150)); break;             case 4: s->SetVisible(R(3)); break;
           case 5: s->SetText(B() ? Text() : L"a long caption that wraps over several lines"); break;
           case 6: s->SetAutoSize(B()); break;
           // Sets the order read on an earlier visit, then reads the current one. On the first
           // visit the order is empty.
           case 7: Sections()->SetSectionsOrder(order), order = Sections()->SectionsOrder(); break;
           case 8: s->SetStyle(static_cast<TElSectionStyle>(R(3))); break;
         }
       }},
      {"stream", [this](E error) {
         TMemoryStream stream;
         Items()->SaveToStream(&stream);
         auto* copy = TObject::Create<TElTree>(nullptr);
         // The copy needs a style loader to accept stored styles. NoStyle reads nothing, matching
         // the walk's style save handler, which writes nothing.
         copy->OnCellStyleLoad = TCellStyleSaveEvent(this, &TreeWalk::NoStyle);
         try { stream.SetPosition(0), copy->Items()->LoadFromStream(&stream); }
         catch (const Exception& e) { error = "the stream written does not read back: " + e.Message(); }
         copy->Free();
         // One time in four the stream is also read back into the walked tree itself, with all its
         // hostile handlers.
         if (!R(4)) stream.SetPosition(0), Items()->LoadFromStream(&stream);
       }},
      {"header stream", [this](E) {
         TMemoryStream s;
         Sections()->SaveToStream(&s), s.SetPosition(0), Sections()->LoadFromStream(&s);
       }},
      {"keys", [this, view](E) {
         const Word keys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_SPACE,
                              VK_ADD, VK_SUBTRACT, VK_MULTIPLY, VK_F2};
         const Word key = keys[R(13)];
         // Half the keys are sent as messages. The other half go straight to HandleKey with Shift,
         // Ctrl or no modifier.
         if (B()) SendMessageA(view(), WM_KEYDOWN, key, 0);
         else tree->View()->HandleKey(key, B() ? TShiftState{ssShift} : B() ? TShiftState{ssCtrl} : TShiftState{});
         // WM_CHAR 'a' to 'c' feeds the incremental search.
         if (!R(4)) SendMessageA(view(), WM_CHAR, 'a' + R(3), 0);
       }},
      {"mouse", [this, view](E) {
         const int x = I(300), y = I(200);
         // Half the clicks have no modifier, a quarter Shift and a quarter Ctrl.
         const WPARAM keys = B() ? 0 : B() ? MK_SHIFT : MK_CONTROL;
         const UINT downs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK}, down = downs[R(3)];
         Mouse(view(), WM_MOUSEMOVE, 0, x, y);
         Mouse(view(), down, keys | (down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON), x, y);
         if (!R(3)) Mouse(view(), WM_MOUSEMOVE, MK_LBUTTON, x + 10, y + 30);
         // ReleaseCapture drops any capture the down message took, so the next step starts free.
         Mouse(view(), down == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_LBUTTONUP, keys, x, y), ReleaseCapture();
         if (!R(3)) tree->View()->ShowLineHint(x, y);
       }},
      {"wheel", [view, this](E) { SendMessageA(view(), WM_MOUSEWHEEL, MAKEWPARAM(0, B() ? 120 : -240), MAKELPARAM(150, 150)); }},
      {"header", [this](E) {
         const HWND header = tree->Header()->Handle();
         TElHeaderSection* grip = AnySection();
         // Half the time the press lands 2 pixels inside a section's right edge, where a resize
         // can start. Otherwise it lands anywhere.
         const int x = grip && B() ? grip->Right() - 2 : I(300), to = I(300);
         tree->Header()->SetMoveOnDrag(B()), tree->Header()->SetResizeOnDrag(B());
         tree->SetDraggableSections(true), tree->SetSortMode(smClick);
         Mouse(header, R(4) ? WM_LBUTTONDOWN : WM_LBUTTONDBLCLK, MK_LBUTTON, x, 5);
         Mouse(header, WM_MOUSEMOVE, MK_LBUTTON, (x + to) / 2, 5), Mouse(header, WM_MOUSEMOVE, MK_LBUTTON, to, 5);
         Mouse(header, WM_LBUTTONUP, 0, to, 5), ReleaseCapture();
       }},
      {"paint", [this](E) {
         eltest::MemoryDC dc(300, 220);
         // The memory DC is passed as WM_PAINT's wParam, so painting goes into it.
         SendMessageA(B() ? tree->View()->Handle() : tree->Header()->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(dc.Get()), 0);
       }},
      {"scroll", [this](E) {
         if (B()) return tree->View()->ScrollByCode(B() ? sbVertical : sbHorizontal, static_cast<TElScrollCode>(R(4)), 0);
         if (B()) return tree->SetTopIndex(I(100));
         tree->SetLeftPosition(I(200));
         if (TElTreeItem* item = Any()) tree->EnsureVisible(item);
       }},
      {"find", [this](E) {
         Items()->FindItem(Any(), Text(), nullptr, I(4) - 1, false, B(), B(), B(), B());
         // The caller's own tests and steps are as hostile as its handlers.
         const auto test = [this](TElTreeItem* i, void*) { return Strike(nullptr, i, nullptr), S(50) == 0; };
         Items()->FindItemByProc(Any(), B(), B(), B(), B(), nullptr, test);
         // The iterator's flag is set to the opposite of the test's result.
         Items()->Iterate(B(), B(), [&](TElTreeItem* i, int, bool& on, void*, TCustomElTree*) { on = !test(i, nullptr); }, nullptr);
         if (TElHeaderSection* s = AnySection()) tree->AutoSizeColumn(s);
       }},
  };
}

TEST_F(TreeWalk, RandomOperationsWithHostileHandlersKeepTheTreeWhole) {
  SetUnhandledExceptionFilter(&ReportCrash);
  const std::vector<unsigned> seeds = Listed("ELTREE_WALK_SEEDS", "1,2,3,4,5");
  const unsigned steps = Listed("ELTREE_WALK_STEPS", "3000")[0];
  const bool trace = Listed("ELTREE_WALK_TRACE", "0")[0];
  // One deadline bounds the whole run across all seeds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(Listed("ELTREE_WALK_SECONDS", "30")[0]);
  for (size_t k = 0; k < seeds.size(); ++k) {
    std::snprintf(g_at, sizeof g_at, "seed %u growing", seeds[k]);
    SetUpTree(seeds[k]);
    const auto ops = Ops();
    // Each seed gets an equal share of the time left. With 30 s and 5 seeds the first gets 6 s,
    // and if it used 2 s, each of the other four gets 28 / 4 = 7 s.
    const auto seedEnd = std::chrono::steady_clock::now() + (end - std::chrono::steady_clock::now()) / (seeds.size() - k);
    unsigned step = 0;
    for (; step < steps && std::chrono::steady_clock::now() < seedEnd; ++step) {
      // The operation is drawn with R, so a seed always gives the same sequence of operations.
      const auto& [name, op] = ops[R(static_cast<unsigned>(ops.size()))];
      std::snprintf(g_at, sizeof g_at, "seed %u step %u (%s)", seeds[k], step, name);
      if (trace) std::fprintf(stderr, "%s\n", g_at);
      std::string error;
      try { op(error); }
      catch (const EElTreeError&) {} catch (const EElHeaderError&) {}  // refusals
      catch (const std::exception& e) { error = std::string("raised ") + e.what(); }
      // The invariants are checked only when the operation itself reported nothing.
      if (error.empty()) error = TElTreeInvariants::Check(tree);
      // A non-zero update count or sorting depth means a begin had no matching end.
      if (error.empty() && (tree->UpdateCount() || tree->SortingDepth())) error = "an update or a hold was left open";
      ASSERT_EQ(error, "") << g_at;
      // The tree is grown back to 300 items once it falls below 100.
      if (Items()->Count() < 100) Grow();
    }
    std::printf("seed %u: %u steps\n", seeds[k], step);
    // The editor is owned by Owner(), so here its pointer is only dropped. The next seed's handler
    // then creates a new editor.
    tree->Free(), editor = nullptr;
  }
}

}  // namespace
