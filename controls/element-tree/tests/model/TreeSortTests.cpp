// Sorting without a window: every sort type both ways with its ties, the
// section's direction, tie-breaking sections, header clicks, shared keys,
// comparisons that contradict themselves or raise, and the flat list.
#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "TreeModelSupport.hpp"

namespace {

// This test tree exposes the protected header and loading handlers and counts every CompareItems
// call, so tests can measure what a sort costs.
class TSortTree : public TTestTree {
 public:
  explicit TSortTree(TComponent* owner) : TTestTree(owner) {}
  using TCustomElTree::HeaderSectionClicked;
  using TCustomElTree::HeaderSectionDeleted;
  using TCustomElTree::Loaded;
  // A column of that field type, the header made on the first one.
  TElHeaderSection* AddColumn(TElFieldType type) {
    // The header is created only with the first column; later columns join its sections.
    if (!FHeader) FHeader = TObject::Create<TElHeader>(this);
    TElHeaderSection* s = FHeader->Sections()->AddSection();
    s->SetFieldType(type);
    return s;
  }
  int CompareItems(TElTreeItem* a, TElTreeItem* b, TSortTypes type, int direction) override {
    // The call is counted before delegating, so the tally includes comparisons that the
    // OnCompareItems handler decides.
    ++comparisons;
    return TTestTree::CompareItems(a, b, type, direction);
  }
  int comparisons = 0;
};

// Global Ctrl state read through the tree's CtrlKeyDown hook. A test that sets it must clear it
// again, since it outlives the fixture.
bool ctrlHeld = false;
bool FakeCtrl() { return ctrlHeld; }

class TreeSortTest : public ::testing::Test {
 public:
  void SetUp() override {
    // These are the format globals that the value sort types parse with: day.month.year dates,
    // comma decimals, space thousands and a currency suffix. TearDown reloads the system settings.
    ShortDateFormat = "dd.MM.yyyy";
    CurrencyString = WideToAnsi(L"р.");
    DecimalSeparator = ',';
    ThousandSeparator = ' ';
    DateSeparator = '.';
    tree = TObject::Create<TSortTree>(nullptr);
    items = tree->Items();
    tree->OnCompareItems = TOnCompareItems(this, &TreeSortTest::Compare);
    tree->OnSortBegin = TNotifyEvent(this, &TreeSortTest::Begun);
    // Key state now comes from ctrlHeld instead of the keyboard.
    TCustomElTree::CtrlKeyDown = &FakeCtrl;
  }
  void TearDown() override {
    tree->Free();
    GetFormatSettings();
  }
  void Compare(TObject*, TElTreeItem* a, TElTreeItem* b, int& res) {
    // With no compare function, res is left as the tree passed it in. The custom-type test below
    // expects every pair to tie in that case.
    if (compare) res = compare(a, b);
  }
  void Begun(TObject*) { ++begins; }
  void ColumnClick(TObject*, int) { ++columnClicks; }

  // Top-level items with these main texts (a column text after a '|').
  std::vector<TElTreeItem*> Add(const std::vector<std::string>& rows) {
    std::vector<TElTreeItem*> added;
    for (const std::string& row : rows) {
      const size_t bar = row.find('|');
      added.push_back(items->AddLastChild(nullptr, Utf8ToWide(row.substr(0, bar))));
      if (bar != std::string::npos) added.back()->ColumnText()->Add(Utf8ToWide(row.substr(bar + 1)));
    }
    return added;
  }
  std::vector<TElTreeItem*> Children() {
    std::vector<TElTreeItem*> out;
    for (int i = 0; i < items->Root()->ChildrenCount(); ++i) out.push_back(items->Root()->GetChild(i));
    return out;
  }
  std::string Shape() { return ShapeOf(items->Root()); }
  // Tied items are expected in the order of their addresses, so a group is sorted by pointer to
  // build the expected list.
  static std::vector<TElTreeItem*> ByAddress(std::vector<TElTreeItem*> v) {
    std::sort(v.begin(), v.end(), std::less<TElTreeItem*>());
    return v;
  }
  // Checks that every sort released its per-item keys and its brackets: no key uses or values, no
  // item marked as sorting, no sorting depth and no open update.
  void ExpectNoKeysLeft() {
    for (int i = 0; i < items->Count(); ++i) {
      EXPECT_EQ(items->Item(i)->SortRefCount(), 0);
      EXPECT_EQ(items->Item(i)->SortValueKind(), skNone);
      EXPECT_FALSE(items->Item(i)->Sorting());
    }
    EXPECT_EQ(tree->SortingDepth(), 0);
    EXPECT_EQ(tree->UpdateCount(), 0);
  }

  TSortTree* tree = nullptr;
  TElTreeItems* items = nullptr;
  std::function<int(TElTreeItem*, TElTreeItem*)> compare;
  int begins = 0;
  int columnClicks = 0;
};

// The expected ascending order as groups of texts; the items of one group
// are equal by the sort type and come in the order of their addresses.
struct TypeCase {
  TSortTypes type;
  // False compares text without regard to case.
  bool useCase;
  std::vector<std::string> texts;
  // Groups run from lowest to highest; the items within one group tie.
  std::vector<std::vector<std::string>> groups;
};

TEST_F(TreeSortTest, EverySortTypeBothWaysWithItsTies) {
  // Unparsable values sort lowest: x comes before -3 as a number, and 1.5 ties with abc because
  // '.' is not the decimal separator here. Empty texts are false. With case, B comes before a. The
  // text 1 000 reads as 1000 through the thousands separator. stDate ignores the time and stTime
  // ignores the date.
  const TypeCase cases[] = {
      {stNumber, true, {"10", "9", "x", "-3"}, {{"x"}, {"-3"}, {"9"}, {"10"}}},
      {stFloating, true, {"2,5", "10", "abc", "-1,25", "1.5"}, {{"1.5", "abc"}, {"-1,25"}, {"2,5"}, {"10"}}},
      {stBoolean, true, {"a", "", "b", ""}, {{"", ""}, {"a", "b"}}},
      {stText, true, {"b", "B", "a", "Ж"}, {{"B"}, {"a"}, {"b"}, {"Ж"}}},
      {stText, false, {"b", "B", "a", "ж", "Ж"}, {{"a"}, {"b", "B"}, {"ж", "Ж"}}},
      {stCurrency, true, {"12,50", "12,40", "3 р.", "1 000"}, {{"3 р."}, {"12,40"}, {"12,50"}, {"1 000"}}},
      {stDateTime, true, {"09.12.2026 10:00", "09.12.2026 8:00", "08.12.2026"},
       {{"08.12.2026"}, {"09.12.2026 8:00"}, {"09.12.2026 10:00"}}},
      {stDate, true, {"09.12.2026 10:00", "x", "09.12.2026 8:00", "08.12.2026 23:00"},
       {{"x"}, {"08.12.2026 23:00"}, {"09.12.2026 10:00", "09.12.2026 8:00"}}},
      {stTime, true, {"09.12.2026 10:00", "01.01.2020 10:00", "5:00", "23:59:59"},
       {{"5:00"}, {"09.12.2026 10:00", "01.01.2020 10:00"}, {"23:59:59"}}},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "sort type " << int(c.type) << (c.useCase ? "" : " without case"));
    items->Clear();
    const std::vector<TElTreeItem*> added = Add(c.texts);
    tree->SetSortType(c.type);
    tree->SetSortUseCase(c.useCase);
    tree->SetSortDir(sdAscend);
    tree->Sort(false);
    std::vector<TElTreeItem*> expected;
    for (const auto& group : c.groups) {
      std::vector<TElTreeItem*> members;
      for (TElTreeItem* item : added)
        for (const std::string& text : group)
          if (item->Text() == Utf8ToWide(text)) {
            members.push_back(item);
            break;
          }
      ASSERT_EQ(members.size(), group.size());
      // Within a group, the expected items follow their addresses.
      for (TElTreeItem* item : ByAddress(members)) expected.push_back(item);
    }
    EXPECT_EQ(Children(), expected);
    // Descending negates every step, the tie-break included.
    tree->SetSortDir(sdDescend);
    tree->Sort(false);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(Children(), expected);
    ExpectNoKeysLeft();
    EXPECT_TREE_CONSISTENT(tree);
  }
}

TEST_F(TreeSortTest, TheSectionsModeOverridesSortDirAndCustomWithoutAHandlerKeepsTheTieBreak) {
  tree->AddColumn(sftText);
  TElHeaderSection* numbers = tree->AddColumn(sftNumber);
  tree->SetShowColumnsRaw(true);
  const auto added = Add({"a|10", "b|9", "c|x"});
  tree->SetSortSection(1);
  tree->SetSortDir(sdDescend);
  // The section's own ascending mode wins over the tree's sdDescend. x, which is not a number,
  // then 9, then 10 gives c, b, a.
  numbers->SetSortMode(hsmAscend);
  tree->Sort(false);
  EXPECT_EQ(Children(), (std::vector<TElTreeItem*>{added[2], added[1], added[0]}));
  // With the section's mode cleared, the tree's sdDescend applies: 10, 9, x gives a, b, c.
  numbers->SetSortMode(hsmNone);
  tree->Sort(false);
  EXPECT_EQ(Children(), (std::vector<TElTreeItem*>{added[0], added[1], added[2]}));
  // A sort section below 0 compares the main text.
  tree->SetSortSection(-1);
  tree->SetSortType(stText);
  tree->SetSortDir(sdAscend);
  tree->Sort(false);
  EXPECT_EQ(Children(), added);

  // With columns hidden and stCustom set but no compare function, every pair ties and the items
  // fall back to address order.
  tree->SetShowColumnsRaw(false);
  tree->SetSortType(stCustom);
  tree->Sort(false);
  EXPECT_EQ(Children(), ByAddress(added));
  // Results far from ±1 still order by their sign; the reversed text comparison yields c, b, a.
  compare = [](TElTreeItem* a, TElTreeItem* b) { return b->Text().compare(a->Text()) * 1000; };
  tree->Sort(false);
  EXPECT_EQ(Children(), (std::vector<TElTreeItem*>{added[2], added[1], added[0]}));
  ExpectNoKeysLeft();
}

TEST_F(TreeSortTest, TieBreakingSectionsOfEveryTypeFollowTheirOwnDirection) {
  struct Pair {
    TElFieldType type;
    std::string low, high;
  };
  // Each low value sorts below its high one by that field type. For example, x as no number sorts
  // below 7; under sftTime the later date with the earlier time sorts lower; as a boolean, empty
  // sorts below non-empty.
  const Pair pairs[] = {{sftText, "A", "b"},        {sftNumber, "x", "7"},
                        {sftFloating, "1,5", "2"},  {sftDateTime, "01.01.2020 8:00", "01.01.2020 9:00"},
                        {sftDate, "31.12.2019", "01.01.2020"}, {sftTime, "01.01.2030 8:00", "01.01.2020 9:00"},
                        {sftBool, "", "y"},         {sftCurrency, "12,40", "12,50"}};
  tree->AddColumn(sftText);
  TElHeaderSection* column = tree->AddColumn(sftText);
  tree->SetShowColumnsRaw(true);
  // Section 0 is the primary sort and section 1, whose field type changes on each pass, is the one
  // listed tie-breaker.
  tree->SetSortSection(0);
  tree->AddSortSection(1, false);
  for (const Pair& p : pairs) {
    SCOPED_TRACE(testing::Message() << "field type " << int(p.type));
    items->Clear();
    column->SetFieldType(p.type);
    // The primary column ties; the listed column decides.
    const auto added = Add({"same|" + p.high, "same|" + p.low});
    // Under either tree direction only the column's own mode counts: ascending puts the low value
    // (added second) first, and descending puts the high one first.
    for (TSortDirs dir : {sdAscend, sdDescend}) {
      tree->SetSortDir(dir);
      column->SetSortMode(hsmAscend);
      tree->Sort(false);
      EXPECT_EQ(Children(), (std::vector<TElTreeItem*>{added[1], added[0]}));
      column->SetSortMode(hsmDescend);
      tree->Sort(false);
      EXPECT_EQ(Children(), (std::vector<TElTreeItem*>{added[0], added[1]}));
    }
  }
  tree->RemoveSortSection(1, false);
  EXPECT_EQ(tree->SortSections()->Count(), 0);
}

TEST_F(TreeSortTest, TheMultiColumnListAndItsTriggers) {
  tree->AddColumn(sftText);
  TElHeaderSection* one = tree->AddColumn(sftNumber);
  TElHeaderSection* two = tree->AddColumn(sftNumber);
  // With 3 sections, -1 and 3 are both out of range and are rejected, so the list is never
  // created.
  tree->AddSortSection(-1, false);
  tree->AddSortSection(3, false);
  EXPECT_EQ(tree->SortSections(), nullptr) << "neither a negative index nor one past the sections";
  // Adding 1, 2 and then 1 again leaves two entries, 2 then 1.
  for (int index : {1, 2, 1}) tree->AddSortSection(index, false);
  ASSERT_EQ(tree->SortSections()->Count(), 2);
  EXPECT_EQ(tree->SortSections()->FastGet(1), one) << "added again, moved to the end";
  // ReSort: at once outside an update, at its end inside one.
  tree->RemoveSortSection(2, true);
  EXPECT_EQ(begins, 1);
  tree->SetUpdating(true);
  tree->AddSortSection(2, true);
  EXPECT_EQ(begins, 1);
  tree->SetUpdating(false);
  EXPECT_EQ(begins, 2);
  // A listed section that goes re-sorts under the click modes only.
  tree->HeaderSectionDeleted(nullptr, one);
  EXPECT_EQ(begins, 2);
  tree->SetSortMode(smClick);
  tree->HeaderSectionDeleted(nullptr, two);
  EXPECT_EQ(begins, 3);
  EXPECT_EQ(tree->SortSections()->Count(), 0);
  // Loading sorts everything under the adding modes only.
  BuildShape(items, nullptr, "b(z y) a");
  tree->Loaded();
  EXPECT_EQ(Shape(), "b(z y) a");
  tree->SetSortMode(smAddClick);
  // smAddClick sorts on load, and recursively: the top level becomes a b, and b's children become
  // y z.
  tree->Loaded();
  EXPECT_EQ(Shape(), "a b(y z)");
  // A new sort section empties the list.
  tree->AddSortSection(1, false);
  // Setting section 0 keeps the one listed section, while switching to 2 empties the list.
  tree->SetSortSection(0);
  EXPECT_EQ(tree->SortSections()->Count(), 1);
  tree->SetSortSection(2);
  EXPECT_EQ(tree->SortSections()->Count(), 0);
}

TEST_F(TreeSortTest, HeaderClicksCycleTheDirectionAndCtrlBuildsTheList) {
  tree->OnHeaderColumnClick = TColumnNotifyEvent(this, &TreeSortTest::ColumnClick);
  tree->AddColumn(sftText);
  TElHeaderSection* numbers = tree->AddColumn(sftNumber);
  TElHeaderSection* dates = tree->AddColumn(sftDate);
  tree->SetShowColumnsRaw(true);
  Add({"a|2", "b|10", "c|1"});
  // smNone: the click is reported, nothing sorts.
  tree->HeaderSectionClicked(nullptr, numbers);
  EXPECT_EQ(columnClicks, 1);
  EXPECT_EQ(begins, 0);
  EXPECT_EQ(numbers->SortMode(), hsmNone);

  tree->SetSortMode(smClick);
  // Under smClick the clicked section becomes the sort section, its field type gives stNumber, and
  // it starts ascending: 1, 2, 10 gives c a b.
  tree->HeaderSectionClicked(nullptr, numbers);
  EXPECT_EQ(columnClicks, 2);
  EXPECT_EQ(tree->SortSection(), 1);
  EXPECT_EQ(tree->SortType(), stNumber);
  EXPECT_EQ(numbers->SortMode(), hsmAscend);
  EXPECT_EQ(Shape(), "c a b");
  // A second click on the same section flips it to descending.
  tree->HeaderSectionClicked(nullptr, numbers);
  EXPECT_EQ(numbers->SortMode(), hsmDescend);
  EXPECT_EQ(Shape(), "b a c");
  // Under sdDescend a fresh section starts descending; the other section
  // loses its mode.
  tree->SetSortDir(sdDescend);
  tree->HeaderSectionClicked(nullptr, dates);
  EXPECT_EQ(dates->SortMode(), hsmDescend);
  EXPECT_EQ(numbers->SortMode(), hsmNone);
  EXPECT_EQ(tree->SortType(), stDate);

  // With Ctrl: none, ascending and descending joining the list, none
  // leaving it; the sort section and type stay.
  ctrlHeld = true;
  // The first Ctrl click makes numbers ascending and puts it at index 0 of the list. The loop
  // clicks twice more, to descending and then none, and none takes it off the list. dates keeps
  // its descending mode.
  tree->HeaderSectionClicked(nullptr, numbers);
  EXPECT_EQ(dates->SortMode(), hsmDescend);
  for (TElSSortMode mode : {hsmAscend, hsmDescend, hsmNone}) {
    EXPECT_EQ(numbers->SortMode(), mode);
    EXPECT_EQ(tree->SortSections()->IndexOf(numbers), mode == hsmNone ? -1 : 0);
    if (mode != hsmNone) tree->HeaderSectionClicked(nullptr, numbers);
  }
  EXPECT_EQ(tree->SortSection(), 2);
  EXPECT_EQ(tree->SortType(), stDate);
  ctrlHeld = false;
  // Four plain clicks and three with Ctrl make 7 reports. Every click except the first, made under
  // smNone, sorted, which makes 6.
  EXPECT_EQ(columnClicks, 7);
  EXPECT_EQ(begins, 6);
  EXPECT_TREE_CONSISTENT(tree);
}

TEST_F(TreeSortTest, OneChildWithoutRecursionIsLeftAndNestedSortsShareTheirKeys) {
  BuildShape(items, nullptr, "p(q(z y x))");
  TElTreeItem* p = items->Item(0);
  // p has one child, so without recursion nothing is compared and no sorting depth is left open.
  p->SortChildren(false);
  EXPECT_EQ(Shape(), "p(q(z y x))");
  EXPECT_EQ(tree->SortingDepth(), 0);
  // Recursion reaches q's children and sorts them.
  p->SortChildren(true);
  EXPECT_EQ(Shape(), "p(q(x y z))");

  // A comparison that sorts the same children again: the inner sort adds a
  // use to each key and every key is gone at the end.
  Add({"d", "b", "c", "a"});
  tree->SetSortType(stCustom);
  int nested = 0;
  // Each comparison sees its key used once per sort in progress and held as text. The first
  // comparison starts one inner sort of the same children, and nested stops it from going deeper.
  compare = [&](TElTreeItem* a, TElTreeItem* b) {
    EXPECT_EQ(a->SortRefCount(), nested + 1);
    EXPECT_EQ(a->SortValueKind(), skText);
    if (nested == 0) {
      ++nested;
      items->Root()->SortChildren(false);
      --nested;
    }
    return a->Text().compare(b->Text());
  };
  tree->Sort(false);
  // p sorts among the top-level items by its text, after d.
  EXPECT_EQ(Shape(), "a b c d p(q(x y z))");
  ExpectNoKeysLeft();
  EXPECT_TREE_CONSISTENT(tree);
}

TEST_F(TreeSortTest, ARecursiveSortLeavesTheFlatListInDepthFirstOrder) {
  // The seed makes the random tree the same on each run. Each new item hangs under the root or an
  // earlier item, with a text from 0 to 49.
  std::mt19937 random(7);
  std::vector<TElTreeItem*> parents{nullptr};
  for (int i = 0; i < 400; ++i) {
    TElTreeItem* parent = parents[random() % parents.size()];
    parents.push_back(items->AddLastChild(parent, AnsiToWide(std::to_string(random() % 50))));
  }
  tree->SetSortType(stNumber);
  tree->Sort(true);
  EXPECT_TREE_CONSISTENT(tree);
  // i = -1 stands for the root. Every parent's children must be non-decreasing, and repeats are
  // allowed since the texts repeat.
  for (int i = -1; i < items->Count(); ++i) {
    TElTreeItem* parent = i < 0 ? items->Root() : items->Item(i);
    for (int c = 1; c < parent->ChildrenCount(); ++c)
      ASSERT_LE(std::stoi(WideToAnsi(parent->GetChild(c - 1)->Text())), std::stoi(WideToAnsi(parent->GetChild(c)->Text())));
  }
  ExpectNoKeysLeft();
}

TEST_F(TreeSortTest, ComparisonsThatContradictThemselvesKeepEveryChildOnce) {
  std::vector<std::string> texts;
  for (int i = 0; i < 2000; ++i) texts.push_back(std::to_string(i));
  const auto added = Add(texts);
  const std::set<TElTreeItem*> all(added.begin(), added.end());
  tree->SetSortType(stCustom);
  std::mt19937 random(11);
  // The first pass gives random answers of -1, 0 or 1 that contradict each other; the next passes
  // answer always -1, then always 1. Whatever the answers, each of the 2000 items must appear
  // exactly once.
  for (int answer : {2, -1, 1}) {
    compare = [&](TElTreeItem*, TElTreeItem*) { return answer == 2 ? static_cast<int>(random() % 3) - 1 : answer; };
    tree->Sort(false);
    const auto now = Children();
    EXPECT_EQ(std::multiset<TElTreeItem*>(now.begin(), now.end()), std::multiset<TElTreeItem*>(all.begin(), all.end()));
    EXPECT_TREE_CONSISTENT(tree);
  }
  ExpectNoKeysLeft();
}

TEST_F(TreeSortTest, ChildrenInOrderOrNearlyCostAboutOnePassAndAnyOtherOrderIsStillSorted) {
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i) texts.push_back(std::to_string(i));
  const auto added = Add(texts);
  tree->SetSortType(stCustom);
  int calls = 0;
  auto byNumber = [&](TElTreeItem* a, TElTreeItem* b) {
    ++calls;
    return std::stoi(WideToAnsi(a->Text())) - std::stoi(WideToAnsi(b->Text()));
  };
  compare = byNumber;
  tree->Sort(false);
  // The list is already in order, so the sort costs 999 calls, one per neighbouring pair of the
  // 1000.
  EXPECT_EQ(calls, 999);
  EXPECT_EQ(Children(), added);
  auto expectAscending = [&] {
    const auto now = Children();
    for (size_t i = 1; i < now.size(); ++i)
      ASSERT_LT(std::stoi(WideToAnsi(now[i - 1]->Text())), std::stoi(WideToAnsi(now[i]->Text())));
  };
  // Neighbours out of order here and there: a few comparisons more.
  for (int i = 10; i < 990; i += 20) {
    // This swaps the texts of 49 neighbouring pairs, at i = 10, 30, ..., 970.
    TElTreeItem* a = items->Root()->GetChild(i);
    TElTreeItem* b = items->Root()->GetChild(i + 1);
    const TElFString text = a->Text();
    a->SetText(b->Text());
    b->SetText(text);
  }
  calls = 0;
  tree->Sort(false);
  // Fewer than 1100 calls, close to a single pass.
  EXPECT_LT(calls, 1100);
  expectAscending();
  // The last item out of place: found only at the end.
  items->Item(999)->SetText(L"-1");
  tree->Sort(false);
  EXPECT_EQ(Children().front(), added.back());
  // Descending: the first pair is out of order.
  tree->SetSortDir(sdDescend);
  tree->Sort(false);
  const auto now = Children();
  for (size_t i = 1; i < now.size(); ++i)
    ASSERT_GT(std::stoi(WideToAnsi(now[i - 1]->Text())), std::stoi(WideToAnsi(now[i]->Text())));
  ExpectNoKeysLeft();
}

// Shuffled, or rising then falling (0, 2, 4, ... 5, 3, 1: the bane of a
// middle pivot), children cost at most about n log2 n comparisons; then in
// order, none: the texts tell so without keys.
TEST_F(TreeSortTest, AnyOrderCostsAboutNLog2NComparisons) {
  // riseFall is 0, 2, ..., 19998, then 19999, 19997, ..., 1, which holds each number from 0 to
  // 19999 once. The bound 1.2 × 20000 × log2 20000 is about 343,000.
  constexpr int n = 20000;
  std::vector<int> riseFall(n);
  for (int i = 0; i < n; ++i) riseFall[i] = i < n / 2 ? 2 * i : 2 * (n - 1 - i) + 1;
  std::vector<int> shuffled = riseFall;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  tree->SetSortType(stNumber);
  auto comparisonsOfASort = [&] { tree->comparisons = 0; tree->Sort(false); return tree->comparisons; };
  for (const std::vector<int>* ranks : {&riseFall, &shuffled}) {
    items->Clear();
    for (int rank : *ranks) items->AddLastChild(nullptr, AnsiToWide(std::to_string(rank)));
    EXPECT_LT(comparisonsOfASort(), 1.2 * n * std::log2(n));
    for (int i = 0; i < n; ++i) ASSERT_EQ(items->Item(i)->Text(), AnsiToWide(std::to_string(i)));
    // Sorting the now ordered list again costs no CompareItems call, unlike the custom sort above,
    // whose ordered list still cost 999.
    EXPECT_EQ(comparisonsOfASort(), 0);
  }
}

TEST_F(TreeSortTest, AComparisonThatRaisesLeavesNothingBehind) {
  BuildShape(items, nullptr, "e(3 1 2) d c b a");
  tree->SetSortType(stCustom);
  int calls = 0;
  compare = [&](TElTreeItem* a, TElTreeItem* b) {
    // Only the fifth call throws. Later calls, including those of the final sort, go on normally.
    if (++calls == 5) throw Exception("comparison failed");
    return a->Text().compare(b->Text());
  };
  tree->SetUpdating(true);
  // The recursive sort throws from inside the open bracket. Only the bracket opened above is left,
  // so the count reads 1.
  EXPECT_THROW(tree->Sort(true), Exception);
  EXPECT_EQ(tree->UpdateCount(), 1);
  tree->SetUpdating(false);
  ExpectNoKeysLeft();
  EXPECT_TREE_CONSISTENT(tree);
  // All 8 items, e's three children included, survive the aborted sort.
  EXPECT_EQ(items->Count(), 8);
  tree->Sort(true);
  EXPECT_EQ(Shape(), "a b c d e(1 2 3)");
}

}  // namespace
