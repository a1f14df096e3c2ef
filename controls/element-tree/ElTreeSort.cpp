// Sorting: the keys made from the cell texts, the comparison with its
// tie-breakers, the merge sort of one item's children and the triggers
// (explicit sorts, the multi-column list, header clicks).
//
// The sort works on a copy of the children list and holds every child of it
// while OnCompareItems runs, so while a sort runs (from the first key to the
// last write-back) no item is freed: a deletion asked for by a handler waits
// for the end of the outermost sort, and a move is refused. The sorted order
// goes back only into a children list that a handler left as it was (one
// sorted again meanwhile keeps that order). Children already in order by
// their stored texts are left without a key made; children in order but for
// a few neighbours cost about n comparisons (an insertion sort with a
// bounded number of moves first); any other order costs at most about
// n log2 n (a merge sort, nesting log2 n deep). Whatever a comparison
// answers, even one that contradicts itself, every read stays within the
// list and each child comes out once.
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ElTree.hpp"
#include "WinApi.hpp"

namespace {

bool CtrlKeyDownNow() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// The sort type a section's field type gives.
TSortTypes SortTypeOfField(TElFieldType type) {
  switch (type) {
    case sftText: return stText;
    case sftNumber: return stNumber;
    case sftFloating: return stFloating;
    case sftDateTime: return stDateTime;
    case sftDate: return stDate;
    case sftTime: return stTime;
    case sftBool: return stBoolean;
    case sftCurrency: return stCurrency;
    default: return stCustom;
  }
}

// A cell text read as the sort type asks.
struct TSortValue {
  bool valid = false;
  std::int32_t integer = 0;
  double real = 0;
  Int64 currency = 0;
  TElFString text;
};

// The 8-bit text of a cell. Every ANSI code page keeps ASCII as it is, so
// the usual dates and numbers skip the code page's conversion.
AnsiString AnsiOfCell(const TElFString& cell) {
  AnsiString ansi(cell.size(), '\0');
  for (size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] >= 0x80) return WideToAnsi(cell);
    ansi[i] = static_cast<char>(cell[i]);
  }
  return ansi;
}

TSortValue ReadSortValue(const TElFString& cell, TSortTypes sortType, bool useCase) {
  TSortValue v;
  switch (sortType) {
    case stText:
      v.text = useCase ? cell : WideUpperCase(cell);
      v.valid = true;
      break;
    case stNumber: {
      int code = 0, value = 0;
      Val(AnsiOfCell(cell), value, code);
      v.integer = value;
      v.valid = code == 0;
      break;
    }
    case stFloating: v.valid = TryStrToFloat(AnsiOfCell(cell), v.real); break;
    case stDateTime: case stDate: case stTime: {
      // A date, a date and time, or a time alone; the comparison takes the
      // part the sort type needs.
      const AnsiString text = AnsiOfCell(cell);
      v.valid = TryStrToDateTime(text, v.real) || TryStrToTime(text, v.real);
      break;
    }
    case stBoolean:
      v.integer = static_cast<std::int32_t>(cell.size());
      v.valid = true;
      break;
    case stCurrency:
      v.currency = ParseCurrencyText(AnsiOfCell(cell));
      v.valid = true;
      break;
    case stCustom: break;
  }
  return v;
}

template <class T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareReals(double a, double b, TSortTypes sortType) {
  if (sortType == stDate) return Order(Trunc(a), Trunc(b));
  if (sortType == stTime) return Order(Frac(a), Frac(b));
  return Order(a, b);
}

int CompareTexts(const TElFString& a, const TElFString& b) {
  const int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Two values read from texts: an unreadable one comes first.
int CompareValues(const TSortValue& a, const TSortValue& b, TSortTypes sortType) {
  if (!a.valid || !b.valid) return a.valid == b.valid ? 0 : (a.valid ? 1 : -1);
  switch (sortType) {
    case stText: return CompareTexts(a.text, b.text);
    case stNumber: return Order(a.integer, b.integer);
    case stBoolean: return Order(a.integer > 0, b.integer > 0);
    case stCurrency: return Order(a.currency, b.currency);
    case stFloating: case stDateTime: case stDate: case stTime: return CompareReals(a.real, b.real, sortType);
    case stCustom: break;
  }
  return 0;
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Whether a sort in that direction (a section's mode, else the tree's)
// reverses the comparisons.
bool Reversed(int direction, TSortDirs sortDir) {
  return direction == hsmDescend || (direction == hsmNone && sortDir == sdDescend);
}

}  // namespace

bool (*TCustomElTree::CtrlKeyDown)() = &CtrlKeyDownNow;

// ---------------------------------------------------------------- keys

const TElFString& TCustomElTree::SortCellText(TElTreeItem* item, int section, TElFString& copy) {
  if (item->FStaticData && (section == -1 || section == MainTreeColumn())) return item->FStaticData->Text;
  copy = FItems->CellText(item, section);
  return copy;
}

void TCustomElTree::MakeTextSortKey(TElTreeItem* item, int section, TSortTypes sortType) {
  TElFString copy;
  const TElFString& cell = SortCellText(item, section, copy);
  if (sortType == stCustom) {
    item->SetSortKeyText(TElFString(), AnsiOfCell(cell), false);
    return;
  }
  if (sortType == stText) {
    item->SetSortKeyText(FSortUseCase ? cell : WideUpperCase(cell), AnsiString(), true);
    return;
  }
  const TSortValue v = ReadSortValue(cell, sortType, FSortUseCase);
  if (!v.valid) return;
  switch (sortType) {
    case stNumber: item->SetSortKeyInteger(v.integer); break;
    case stBoolean: item->SetSortKeyInteger(v.integer, skBoolean); break;
    case stCurrency: item->SetSortKeyCurrency(v.currency); break;
    case stFloating: case stDateTime: case stDate: case stTime: item->SetSortKeyDouble(v.real); break;
    case stText: case stCustom: break;
  }
}

// ---------------------------------------------------------------- comparison

int TCustomElTree::CompareItems(TElTreeItem* item1, TElTreeItem* item2, TSortTypes sortType, int direction) {
  const bool reversed = Reversed(direction, FSortDir);
  int result = 0;
  if (sortType == stCustom) {
    DoCompareItems(item1, item2, result);
    result = Sign(result);
  } else {
    const std::int32_t kind1 = item1->SortValueKind(), kind2 = item2->SortValueKind();
    if (kind1 == skNone || kind2 == skNone) {
      result = kind1 == kind2 ? 0 : (kind1 == skNone ? -1 : 1);
    } else if (kind1 == kind2) {
      switch (kind1) {
        case skInteger: result = Order(item1->SortKeyInteger(), item2->SortKeyInteger()); break;
        case skBoolean: result = Order(item1->SortKeyInteger() > 0, item2->SortKeyInteger() > 0); break;
        case skDouble: result = CompareReals(item1->SortKeyDouble(), item2->SortKeyDouble(), sortType); break;
        case skCurrency: result = Order(item1->SortKeyCurrency(), item2->SortKeyCurrency()); break;
        case skText:
          if (item1->SortKeyIsWide() && item2->SortKeyIsWide())
            result = CompareTexts(item1->SortKeyWideText(), item2->SortKeyWideText());
          else if (!item1->SortKeyIsWide() && !item2->SortKeyIsWide())
            result = Order(item1->SortKeyAnsiText(), item2->SortKeyAnsiText());
          break;
        default: break;
      }
    }
  }
  if (reversed) result = -result;
  // Ties go to the listed sections, each in its own direction.
  if (result == 0 && FSortSections) {
    for (int i = 0; i < FSortSections->Count() && result == 0; ++i) {
      auto* section = static_cast<TElHeaderSection*>(FSortSections->FastGet(i));
      const TSortTypes type = SortTypeOfField(section->FieldType());
      // Read before the handler, which may free the section.
      const bool descending = section->SortMode() == hsmDescend;
      if (type == stCustom) {
        DoCompareItems(item1, item2, result);
        result = Sign(result);
      } else {
        TSortValue v1 = ReadSortValue(FItems->CellText(item1, section->Index()), type, FSortUseCase);
        TSortValue v2 = ReadSortValue(FItems->CellText(item2, section->Index()), type, FSortUseCase);
        // A number tie-breaker reads a text that is not a number as 0.
        if (type == stNumber) v1.valid = v2.valid = true;
        result = CompareValues(v1, v2, type);
      }
      if (descending) result = -result;
    }
  }
  // Different items never compare equal.
  if (result == 0 && item1 != item2) {
    result = std::less<TElTreeItem*>()(item2, item1) ? 1 : -1;
    if (reversed) result = -result;
  }
  return result;
}

// Whether the children are in order by their stored cell texts, read in
// place without keys, ties (none while no section is listed) by address:
// then the sort would leave them as they are. Virtual texts and the
// handler's order go to the sort, as does the first pair out of order.
bool TCustomElTree::ChildrenInOrderByTexts(TElTreeItem* parent, int section, TSortTypes sortType, int direction) {
  TElList* children = parent->FChildren;
  if (!children || sortType == stCustom || FVirtualityLevel != vlNone || parent->Sorting()) return false;
  const bool reversed = Reversed(direction, FSortDir);
  const bool mainText = section == -1 || section == MainTreeColumn();
  const bool inPlace = mainText && sortType == stText && FSortUseCase;
  const bool tiesByAddress = !FSortSections || FSortSections->Count() == 0;
  const TElFString* texts[2] = {};
  TSortValue values[2];
  TElFString copy;
  TElTreeItem* previous = nullptr;
  for (int i = 0; i < children->Count(); ++i) {
    auto* child = static_cast<TElTreeItem*>(children->FastGet(i));
    if (!child->FStaticData || (!mainText && !child->ColumnText())) return false;
    const int at = i % 2;
    const TElFString& text = SortCellText(child, section, copy);
    if (inPlace)
      texts[at] = &text;
    else
      values[at] = ReadSortValue(text, sortType, FSortUseCase);
    if (i > 0) {
      int order = inPlace ? CompareTexts(*texts[1 - at], *texts[at]) : CompareValues(values[1 - at], values[at], sortType);
      if (order == 0 && tiesByAddress) order = std::less<TElTreeItem*>()(child, previous) ? 1 : -1;
      if (order == 0 || (order < 0) == reversed) return false;
    }
    previous = child;
  }
  return true;
}

// ---------------------------------------------------------------- the sort

namespace {

struct TSortPass {
  int section;
  TSortTypes sortType;
  int direction;
};

// A top-down merge sort of v[0, n) through a buffer of n / 2: at most
// n log2 n comparisons on any input. A merge writes each item once, reading
// only inside its two runs, whatever the comparison answers. Long runs
// already in order (the left one's last before the right one's first) stay
// as they are for one comparison.
template <class Compare>
void MergeSortRange(TElTreeItem** v, size_t n, TElTreeItem** buffer, Compare& compare) {
  if (n < 2) return;
  const size_t half = n / 2;
  MergeSortRange(v, half, buffer, compare);
  MergeSortRange(v + half, n - half, buffer, compare);
  if (n >= 16 && compare(v[half - 1], v[half]) <= 0) return;
  std::copy(v, v + half, buffer);
  // Each step writes below the right run's next unread item.
  size_t left = 0, right = half, out = 0;
  while (left < half && right < n) v[out++] = compare(v[right], buffer[left]) < 0 ? v[right++] : buffer[left++];
  std::copy(buffer + left, buffer + half, v + out);
}

// An insertion sort while it stays cheap: children in order, or in order
// but for a few neighbours (equal keys, which break ties by address), cost
// about n comparisons. It gives up, the items still each there once, when
// it would move them more than `budget` places in all. Different items
// never compare equal, so what it finishes is the merge sort's very order.
template <class Compare>
bool SortNearlyOrdered(std::vector<TElTreeItem*>& v, size_t budget, Compare& compare) {
  for (size_t i = 1; i < v.size(); ++i) {
    TElTreeItem* item = v[i];
    size_t j = i;
    for (; j > 0 && compare(v[j - 1], item) > 0; --j) {
      if (budget-- == 0) {
        v[j] = item;
        return false;
      }
      v[j] = v[j - 1];
    }
    v[j] = item;
  }
  return true;
}

}  // namespace

bool TCustomElTree::DeferDeletion(TElTreeItem* item, bool childrenOnly) {
  if (FSortingDepth == 0 || !FView) return false;
  FDeferredDeletions.push_back({std::make_unique<TElTreeView::TItemWatch>(FView, item), childrenOnly});
  return true;
}

void TCustomElTree::RunDeferredDeletions() {
  // In the order asked; one that an earlier one took along reads nil.
  std::vector<TDeferredDeletion> deletions;
  deletions.swap(FDeferredDeletions);
  for (TDeferredDeletion& deletion : deletions) {
    TElTreeItem* item = deletion.Item->Item();
    if (!item || !FItems) continue;
    if (deletion.ChildrenOnly && item->IsRoot())
      FItems->Clear();
    else if (deletion.ChildrenOnly)
      item->DeleteChildren();
    else
      FItems->DeleteItem(item);
  }
}

void TCustomElTree::SortItemChildren(TElTreeItem* item, bool recursive) {
  if (!item || item->FOwner != this) return;
  TElTreeHoldScope sorting(this);
  const int count = item->ChildrenCount();
  if (count == 0 || (count == 1 && !recursive)) return;
  TElTreeUpdateScope scope(this);

  TSortPass pass{-1, FSortType, hsmNone};
  if (FShowColumns && FSortSection >= 0 && FSortSection < HeaderSectionCount()) {
    pass.section = FSortSection;
    if (TElHeaderSection* section = FHeader->Sections()->GetSectionByIndex(FSortSection)) {
      pass.sortType = SortTypeOfField(section->FieldType());
      pass.direction = section->SortMode();
    }
  }

  // The items whose children are sorted: this one, and with Recursive every
  // item of its subtree (each sort only reorders one children list, so the
  // order of the work does not matter).
  std::vector<TElTreeItem*> parents{item};
  if (recursive) {
    const int first = item->IsRoot() ? 0 : item->AbsoluteIndex() + 1;
    const int last = std::min(first + item->DescendantCount(), FAllItems->Count());
    for (int i = first; i < last; ++i) {
      auto* descendant = static_cast<TElTreeItem*>(FAllItems->FastGet(i));
      if (descendant->ChildrenCount() > 1) parents.push_back(descendant);
    }
  }

  // The flat list follows the children lists at the end, also when a
  // comparison raised half way; lists left as they were change nothing.
  struct RewriteGuard {
    TCustomElTree* tree;
    TElTreeItem* item;
    bool reordered = false;
    ~RewriteGuard() {
      if (!reordered) return;
      tree->FItems->RewriteSubtreeRun(item);
      if (tree->FView) {
        tree->FView->FlagFull();
        tree->FView->FlagRepaint();
      }
      tree->FlagRemeasure();
    }
  } rewrite{this, item};

  auto compare = [this, &pass](TElTreeItem* a, TElTreeItem* b) {
    return CompareItems(a, b, pass.sortType, pass.direction);
  };
  for (TElTreeItem* parent : parents) {
    TElList* children = parent->FChildren;
    const int n = children ? children->Count() : 0;
    if (n < 2 || ChildrenInOrderByTexts(parent, pass.section, pass.sortType, pass.direction)) continue;
    std::vector<TElTreeItem*> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = static_cast<TElTreeItem*>(children->FastGet(i));
    struct KeyGuard {
      TElTreeItem* parent;
      const std::vector<TElTreeItem*>& keyed;
      bool wasSorting;
      ~KeyGuard() {
        for (TElTreeItem* child : keyed) child->ReleaseSortKey();
        parent->SetSorting(wasSorting);
      }
    };
    const bool wasSorting = parent->Sorting();
    parent->SetSorting(true);
    std::vector<TElTreeItem*> keyed;
    keyed.reserve(order.size());
    KeyGuard keys{parent, keyed, wasSorting};
    for (TElTreeItem* child : order) {
      child->AcquireSortKey(pass.section, pass.sortType);
      keyed.push_back(child);
    }
    const std::vector<TElTreeItem*> given = order;
    if (!SortNearlyOrdered(order, order.size() / 4, compare)) {
      std::vector<TElTreeItem*> buffer(order.size() / 2);
      MergeSortRange(order.data(), order.size(), buffer.data(), compare);
    }
    if (order == given) continue;
    children = parent->FChildren;
    bool unchanged = children && children->Count() == n;
    for (int i = 0; unchanged && i < n; ++i) unchanged = children->FastGet(i) == given[static_cast<size_t>(i)];
    if (unchanged) {
      for (int i = 0; i < n; ++i) children->Put(i, order[static_cast<size_t>(i)]);
      rewrite.reordered = true;
    }
  }
}

void TCustomElTree::Sort(bool recursive) {
  if (!FItems) return;
  DoSortBegin();
  {
    TElTreeHoldScope sorting(this, true);
    SortItemChildren(FItems->Root(), recursive);
  }
  DoSortEnd();
}

// ---------------------------------------------------------------- triggers

void TCustomElTree::SetSortSection(int value) {
  if (value == FSortSection) return;
  FSortSection = value;
  if (FSortSections) FSortSections->Clear();
}

namespace {

void ResortNowOrLater(TCustomElTree* tree, bool& pending) {
  if (tree->IsUpdating())
    pending = true;
  else
    tree->Sort(true);
}

}  // namespace

void TCustomElTree::AddSortSection(int index, bool reSort) {
  if (index < 0 || index >= HeaderSectionCount()) return;
  TElHeaderSection* section = FHeader->Sections()->GetSectionByIndex(index);
  if (!section) return;
  if (!FSortSections) FSortSections = std::make_unique<TElList>();
  FSortSections->Remove(section);
  FSortSections->Add(section);
  if (reSort) ResortNowOrLater(this, FResortPending);
}

void TCustomElTree::RemoveSortSection(int index, bool reSort) {
  if (index < 0 || index >= HeaderSectionCount() || !FSortSections) return;
  TElHeaderSection* section = FHeader->Sections()->GetSectionByIndex(index);
  if (!section) return;
  FSortSections->Remove(section);
  if (reSort) ResortNowOrLater(this, FResortPending);
}

void TCustomElTree::SortBySectionClick(TElHeaderSection* section, bool ctrlHeld) {
  if (!section || !FHeader) return;
  TElTreeUpdateScope scope(this);
  if (ctrlHeld) {
    if (!FSortSections) FSortSections = std::make_unique<TElList>();
    FHeader->SetKeepSortModes(true);
    switch (section->SortMode()) {
      case hsmNone:
        section->SetSortMode(hsmAscend);
        FSortSections->Remove(section);
        FSortSections->Add(section);
        break;
      case hsmAscend:
        section->SetSortMode(hsmDescend);
        if (FSortSections->IndexOf(section) < 0) FSortSections->Add(section);
        break;
      case hsmDescend:
        section->SetSortMode(hsmNone);
        FSortSections->Remove(section);
        break;
    }
  } else {
    if (FSortSections) FSortSections->Clear();
    FSortSection = section->Index();
    // Giving the section its mode clears every other section's.
    FHeader->SetKeepSortModes(false);
    struct KeepModes {
      TElHeader* header;
      ~KeepModes() { header->SetKeepSortModes(true); }
    } keepModes{FHeader};
    if (section->SortMode() == hsmNone) section->SetSortMode(FSortDir == sdAscend ? hsmDescend : hsmAscend);
    section->SetSortMode(section->SortMode() == hsmAscend ? hsmDescend : hsmAscend);
    FSortType = SortTypeOfField(section->FieldType());
  }
  Sort(true);
  if (FView) FView->FlagRowList();
}
