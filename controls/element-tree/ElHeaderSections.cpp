/*
 * Holds the sections of a header control and their shared list. Each TElHeaderSection keeps its
 * display, sort, filter and width settings, and each setter stores a changed value and then
 * reaches the header through its layout's host to repaint, resize or recompute the height.
 * TElHeaderSections owns the ordered list: a section's position is its place in that list, index_
 * is a separate number kept dense by renumbering on delete, and sectionId_ is a third id. Parent
 * links join sections of one collection into trees without loops, capped by
 * kElHeaderMaxParentDepth, and Visible and Left are derived by walking the parent chain and the
 * list. Host handlers may delete a section mid-call, so code that goes on afterwards holds a
 * TElHeaderLayout::TWatch and checks Section() first.
 */
#include "ElHeaderSections.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <unordered_map>
#include <vector>

#include "ElHeaderLayout.hpp"
#include "Menus.hpp"
#include "Streaming.hpp"


// ---------------------------------------------------------------- TElHeaderSection

TElHeaderSection::TElHeaderSection(TElHeaderSections* collection)
    : lookupHistory_(std::make_unique<TStringList>()), collection_(collection) {
  // The width starts from the layout's default only when a collection is given; a detached section
  // keeps the width it was declared with.
  if (collection_) width_ = collection_->Layout().DefaultWidth();
}

TElHeaderSection::~TElHeaderSection() {
  // Children outlive their parent in the collection: they lose it.
  if (!collection_) return;
  // The collection's own destructor clears collection_ before freeing a section, so this walk is
  // skipped there and only runs for a section freed while still listed.
  for (int i = 0; i < collection_->Count(); ++i) {
    TElHeaderSection* s = collection_->GetSectionAt(i);
    if (s->parentSection_ == this) s->parentSection_ = nullptr;
  }
}

TCustomElHeader* TElHeaderSection::Owner() const { return collection_ ? collection_->Owner() : nullptr; }

TElHeaderLayout* TElHeaderSection::Layout() const { return collection_ ? &collection_->Layout() : nullptr; }

// Position is the place in the list, not index_; it is -1 for a detached section, which also keeps
// Left's loop from running.
int TElHeaderSection::Position() const { return collection_ ? collection_->IndexOf(this) : -1; }

bool TElHeaderSection::Visible() const {
  // Up the parents, which never form a loop (SetParentSection and the
  // stream refuse one): each shown and, above this one, expanded.
  for (const TElHeaderSection* s = this; s; s = s->parentSection_)
    if (!s->storedVisible_ || (s != this && !s->expanded_)) return false;
  return true;
}

int TElHeaderSection::Left() const {
  int left = 0;
  const int position = Position();
  // Sums the widths of the visible sections before this one: with widths 50 (shown), 30 (hidden)
  // and 40 (shown) ahead of it, Left is 90.
  for (int i = 0; i < position; ++i) {
    const TElHeaderSection* s = collection_->GetSectionAt(i);
    if (s->Visible()) left += s->width_;
  }
  return left;
}

// A hidden section takes no room, so its right edge equals its left edge.
int TElHeaderSection::Right() const { return Visible() ? Left() + width_ : Left(); }

void TElHeaderSection::Repaint() {
  if (TElHeaderLayout* layout = Layout()) layout->Host().RepaintSection(this);
}

void TElHeaderSection::Changed(TSectionChangeMode change) {
  if (TElHeaderLayout* layout = Layout()) layout->Host().SectionChanged(this, change);
}

// Measuring and the new height run handlers, which may delete the section:
// false then.
bool TElHeaderSection::DoAutoSize() {
  TElHeaderLayout* layout = Layout();
  if (!autoSize_ || !layout) return true;
  // Section() is checked after measuring because the measuring handlers may already have deleted
  // this section; nothing of it is touched then. True is returned without auto-size or layout, so
  // callers carry on.
  TElHeaderLayout::TWatch self(*layout, this);
  const int width = layout->MeasureSection(this).Width;
  if (self.Section()) SetWidth(width);
  return self.Section() != nullptr;
}

bool TElHeaderSection::HasChildren() const {
  for (int i = 0; collection_ && i < collection_->Count(); ++i)
    if (collection_->GetSectionAt(i)->parentSection_ == this) return true;
  return false;
}

void TElHeaderSection::SetText(const TElFString& value) {
  if (text_ == value) return;
  text_ = value;
  TElHeaderLayout* layout = Layout();
  if (!layout) return;
  TElHeaderLayout::TWatch self(*layout, this);
  // The height is recomputed only if auto-sizing left the section alive, and the watch is read
  // again because the height's handlers may delete it too.
  if (DoAutoSize()) layout->UpdateHeight();
  if (!self.Section()) return;
  // Only a text-style section draws its text, so only that style repaints here.
  if (style_ == ElhsText) Repaint();
  Changed(scmText);
}

void TElHeaderSection::SetFieldName(const AnsiString& value) {
  if (fieldName_ == value) return;
  fieldName_ = value;
  Changed(scmFieldName);
}

void TElHeaderSection::SetFieldType(TElFieldType value) {
  if (fieldType_ == value) return;
  fieldType_ = value;
  Changed(scmFieldType);
}

void TElHeaderSection::SetAlignment(TElSAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  Changed(scmAlign);
  Repaint();
}

void TElHeaderSection::SetStyle(TElSectionStyle value) {
  if (style_ == value) return;
  style_ = value;
  Changed(scmStyle);
  Repaint();
}

void TElHeaderSection::SetEditable(bool value) {
  if (editable_ == value) return;
  editable_ = value;
  Changed(scmEditable);
}

void TElHeaderSection::SetPassword(bool value) {
  if (password_ == value) return;
  password_ = value;
  Changed(scmPassword);
}

void TElHeaderSection::SetSortMode(TElSSortMode value) {
  if (sortMode_ == value) return;
  TElHeaderLayout* layout = Layout();
  // Unless the layout keeps sort modes, every section's mode is cleared directly, without
  // notification, before this one is set, so only this section keeps a mode. collection_ is known
  // to be set because Layout() is non-null.
  if (layout && !layout->KeepSortModes())
    for (int i = 0; i < collection_->Count(); ++i) collection_->GetSectionAt(i)->sortMode_ = hsmNone;
  sortMode_ = value;
  // A false result from DoAutoSize means the section was deleted, which stops the repaint;
  // otherwise the header repaints only when the sort mark is shown.
  if (DoAutoSize() && layout && showSortMark_) layout->Host().RepaintHeader();
}

void TElHeaderSection::SetMinWidth(int value) {
  if (minWidth_ == value) return;
  minWidth_ = value;
  // The width is pushed through SetWidth, so sticky handling and repainting apply as for any width
  // change.
  if (width_ < value) SetWidth(value);
}

void TElHeaderSection::SetMaxWidth(int value) {
  if (maxWidth_ == value) return;
  maxWidth_ = value;
  if (width_ > value) SetWidth(value);
}

void TElHeaderSection::SetWidth(int value) {
  // Out-of-range values are ignored, not clamped: with limits 20 and 200, SetWidth(250) leaves the
  // width unchanged.
  if (width_ == value || value < minWidth_ || value > maxWidth_) return;
  TElHeaderLayout* layout = Layout();
  // With sticky sections active, a visible section's new width goes to the layout, which decides
  // the widths; width_ is not written here.
  if (layout && layout->StickyActive() && Visible()) {
    layout->StickyWidth(this, value);
    return;
  }
  width_ = value;
  // No height update or repaint happens while the layout reports a sticky adjustment under way.
  if (layout && Visible() && !layout->StickyAdjusting()) {
    layout->UpdateHeight();
    layout->Host().RepaintHeader();
  }
}

void TElHeaderSection::SetVisible(bool value) {
  if (storedVisible_ == value) return;
  TElHeaderLayout* layout = Layout();
  // A section under a collapsed or hidden parent cannot change the layout, so for it only the
  // stored flag changes and sticky handling is bypassed.
  const bool parentShown = !parentSection_ || (parentSection_->expanded_ && parentSection_->Visible());
  if (layout && layout->StickyActive() && parentShown) {
    layout->StickyVisible(this, value);
  } else {
    storedVisible_ = value;
    // The new height's handlers may delete the section.
    if (layout && parentShown && !layout->StickyAdjusting()) {
      TElHeaderLayout::TWatch self(*layout, this);
      layout->UpdateHeight();
      // When the section was deleted only the header repaints, and the early return skips the
      // per-section host notification.
      if (!self.Section()) return layout->Host().RepaintHeader();
    }
  }
  if (!layout) return;
  layout->Host().SectionShownOrHidden(this);
  layout->Host().RepaintHeader();
}

// The lookup and the filter button share their place: turning one on turns
// the other off, and the header needs the height of a button.
void TElHeaderSection::SetButton(bool& button, bool& other, bool value) {
  if (button == value) return;
  button = value;
  TElHeaderLayout* layout = Layout();
  if (value) {
    other = false;
    // Only turning a button on asks the layout for button room; turning it off leaves the header
    // height alone.
    if (layout) layout->RaiseForButtons();
  }
  if (DoAutoSize()) Repaint();
}

void TElHeaderSection::SetLookupEnabled(bool value) { SetButton(lookupEnabled_, filterEnabled_, value); }

void TElHeaderSection::SetFilterEnabled(bool value) { SetButton(filterEnabled_, lookupEnabled_, value); }

void TElHeaderSection::SetFilterIsActive(bool value) {
  if (filterIsActive_ == value) return;
  filterIsActive_ = value;
  if (filterEnabled_) Repaint();
}

void TElHeaderSection::SetImageIndex(int value) {
  if (imageIndex_ == value) return;
  imageIndex_ = value;
  if (DoAutoSize()) Repaint();
}

void TElHeaderSection::SetParentColor(bool value) {
  if (parentColor_ == value) return;
  parentColor_ = value;
  Repaint();
}

void TElHeaderSection::SetTextLayout(TTextLayout value) {
  if (textLayout_ == value) return;
  textLayout_ = value;
  Repaint();
}

void TElHeaderSection::SetPictureAlign(TElSAlignment value) {
  if (pictureAlign_ == value) return;
  pictureAlign_ = value;
  Repaint();
}

void TElHeaderSection::SetColor(TColor value) {
  if (color_ == value) return;
  color_ = value;
  parentColor_ = false;
  Repaint();
}

void TElHeaderSection::SetFontColor(TColor value) {
  if (fontColor_ == value) return;
  fontColor_ = value;
  parentColor_ = false;
  Repaint();
}

void TElHeaderSection::SetUseMainStyle(bool value) {
  if (useMainStyle_ == value) return;
  useMainStyle_ = value;
  if (TElHeaderLayout* layout = Layout()) layout->Host().RepaintOwnerView();
}

void TElHeaderSection::SetExpandable(bool value) {
  if (expandable_ == value) return;
  expandable_ = value;
  bool childChanged = false;
  // Making a section non-expandable detaches every child directly, so each becomes top-level;
  // expanded_ keeps its value.
  if (!value && collection_) {
    for (int i = 0; i < collection_->Count(); ++i) {
      TElHeaderSection* s = collection_->GetSectionAt(i);
      if (s->parentSection_ != this) continue;
      s->parentSection_ = nullptr;
      childChanged = true;
    }
  }
  // The header repaints only if some child was detached and the section survived auto-sizing.
  if (DoAutoSize() && childChanged)
    if (TElHeaderLayout* layout = Layout()) layout->Host().RepaintHeader();
}

void TElHeaderSection::SetExpanded(bool value) {
  // A section that is not expandable ignores expand and collapse.
  if (expanded_ == value || !expandable_) return;
  expanded_ = value;
  // The children come or go: the whole header moves.
  if (TElHeaderLayout* layout = Layout()) layout->Host().RepaintHeader();
}

// Null means detaching and is always allowed. The parent must share this collection, and the climb
// from it must neither reach this section (a loop) nor count more than kElHeaderMaxParentDepth
// ancestors; a chain parent, grandparent, great-grandparent counts 1, 2, 3.
bool TElHeaderSection::CanTakeParent(const TElHeaderSection* parent) const {
  if (!parent) return true;
  if (parent->collection_ != collection_) return false;
  int depth = 0;
  for (const TElHeaderSection* p = parent; p; p = p->parentSection_)
    if (p == this || ++depth > kElHeaderMaxParentDepth) return false;
  return true;
}

void TElHeaderSection::SetParentSection(TElHeaderSection* value) {
  // A refused parent is ignored without an error or notification.
  if (parentSection_ == value || !CanTakeParent(value)) return;
  parentSection_ = value;
  TElHeaderLayout* layout = Layout();
  if (!layout) return;
  layout->Host().SectionShownOrHidden(this);
  layout->UpdateHeight();
  layout->Host().RepaintHeader();
}

void TElHeaderSection::SetPopupMenu(TPopupMenu* value) {
  popupMenu_ = value;
  // The menu's name is stored with the pointer; a null menu clears both.
  popupMenuName_ = value ? value->Name() : AnsiString();
  if (value)
    if (TElHeaderLayout* layout = Layout()) layout->Host().WatchPopupMenu(value);
}

void TElHeaderSection::SetResizable(bool value) {
  if (resizable_ == value) return;
  resizable_ = value;
  TElHeaderLayout* layout = Layout();
  // Width shares are recomputed only with sticky sections on and not while the header is loading.
  if (layout && layout->StickySections() && !layout->Host().HeaderLoading()) layout->ComputeShares();
}

void TElHeaderSection::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  // Both turning auto-size on and off call DoAutoSize; when off it returns at once.
  DoAutoSize();
}

void TElHeaderSection::SetShowSortMark(bool value) {
  if (showSortMark_ == value) return;
  showSortMark_ = value;
  if (sortMode_ != hsmNone) Repaint();
}

void TElHeaderSection::SetLookupHistory(TStrings* value) { lookupHistory_->Assign(value); }

// Copies every setting but index_, sectionId_, collection_ and removing_. Fields are written
// directly, so the setters' notifications do not fire; only the popup menu goes through its
// setter.
void TElHeaderSection::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TElHeaderSection*>(source);
  if (!s) {
    TPersistent::Assign(source);
    return;
  }
  filterIsActive_ = s->filterIsActive_;
  filterEnabled_ = s->filterEnabled_;
  hint_ = s->hint_;
  textLayout_ = s->textLayout_;
  useMainStyle_ = s->useMainStyle_;
  fontColor_ = s->fontColor_;
  color_ = s->color_;
  parentColor_ = s->parentColor_;
  lookupEnabled_ = s->lookupEnabled_;
  expandable_ = s->expandable_;
  expanded_ = s->expanded_;
  resizable_ = s->resizable_;
  clickSelect_ = s->clickSelect_;
  password_ = s->password_;
  fieldName_ = s->fieldName_;
  fieldType_ = s->fieldType_;
  editable_ = s->editable_;
  imageIndex_ = s->imageIndex_;
  pictureAlign_ = s->pictureAlign_;
  tag_ = s->tag_;
  storedVisible_ = s->storedVisible_;
  style_ = s->style_;
  width_ = s->width_;
  minWidth_ = s->minWidth_;
  maxWidth_ = s->maxWidth_;
  sortMode_ = s->sortMode_;
  allowClick_ = s->allowClick_;
  alignment_ = s->alignment_;
  text_ = s->text_;
  lookupHistory_->Assign(s->lookupHistory_.get());
  autoSize_ = s->autoSize_;
  widthShare_ = s->widthShare_;
  fixedWidth_ = s->fixedWidth_;
  showSortMark_ = s->showSortMark_;
  // SetPopupMenu derives the name from the menu; the next line then takes the source's name, so a
  // name without a menu carries over.
  SetPopupMenu(s->popupMenu_);
  popupMenuName_ = s->popupMenuName_;
  // The parent is matched by index_ in this collection, not by pointer, since the source may
  // belong to another collection; a match that would close a loop or go too deep is dropped.
  // TElHeaderSections::Assign later relinks all parents once indexes are copied.
  if (collection_ && s->parentSection_) {
    TElHeaderSection* parent = collection_->GetSectionByIndex(s->parentSection_->index_);
    parentSection_ = CanTakeParent(parent) ? parent : nullptr;
  } else {
    parentSection_ = nullptr;
  }
  Repaint();
}

// ---------------------------------------------------------------- TElHeaderSections

TElHeaderSections::TElHeaderSections(TElHeaderLayout& layout, TCustomElHeader* owner)
    : layout_(layout), owner_(owner) {
  // The layout reaches the list through this link; the destructor clears it only if it still
  // points here.
  layout_.sections_ = this;
}

TElHeaderSections::~TElHeaderSections() {
  // The header is going: no notifications, no repainting.
  layout_.SetLeftFixedSection(nullptr);
  while (Count() > 0) {
    // Removing from the end avoids shifting; clearing collection_ before Free makes Layout() null,
    // so the section's destructor and setters send nothing.
    auto* s = static_cast<TElHeaderSection*>(sections_.Last());
    sections_.Delete(Count() - 1);
    s->collection_ = nullptr;
    s->Free();
  }
  if (layout_.sections_ == this) layout_.sections_ = nullptr;
}

TElHeaderSection* TElHeaderSections::CreateSection() { return new TElHeaderSection(this); }

TElHeaderSection* TElHeaderSections::GetSectionAt(int position) const {
  // Out-of-range positions give null rather than an error.
  if (position < 0 || position >= Count()) return nullptr;
  return static_cast<TElHeaderSection*>(sections_.FastGet(position));
}

TElHeaderSection* TElHeaderSections::GetSectionById(int id) const {
  for (int i = 0; i < Count(); ++i)
    if (GetSectionAt(i)->sectionId_ == id) return GetSectionAt(i);
  return nullptr;
}

TElHeaderSection* TElHeaderSections::GetSectionByIndex(int index) const { return FindByIndex(index); }

TElHeaderSection* TElHeaderSections::FindByIndex(int index) const {
  for (int i = 0; i < Count(); ++i)
    if (GetSectionAt(i)->index_ == index) return GetSectionAt(i);
  return nullptr;
}

TElHeaderSection* TElHeaderSections::LastVisible() const {
  for (int i = Count() - 1; i >= 0; --i)
    if (GetSectionAt(i)->Visible()) return GetSectionAt(i);
  return nullptr;
}

TElHeaderSection* TElHeaderSections::PrevVisible(const TElHeaderSection* section) const {
  for (int i = IndexOf(section) - 1; i >= 0; --i)
    if (GetSectionAt(i)->Visible()) return GetSectionAt(i);
  return nullptr;
}

int TElHeaderSections::IndexOf(const TElHeaderSection* section) const {
  return sections_.IndexOf(const_cast<TElHeaderSection*>(section));
}

// The lowest non-negative index not in use: with indexes 0, 1 and 3 it returns 2.
int TElHeaderSections::LowestFreeIndex() const {
  for (int candidate = 0;; ++candidate)
    if (!FindByIndex(candidate)) return candidate;
}

// One above the largest in use, so that a header built the same way always
// writes the same stream; the lowest free one when the largest is at the top
// of the range.
int TElHeaderSections::FreshSectionId() const {
  int largest = -1;
  for (int i = 0; i < Count(); ++i) largest = std::max(largest, GetSectionAt(i)->sectionId_);
  // With ids 0, 4 and 7 the next is 8; only when INT_MAX is taken does the search fall back to the
  // lowest free id.
  if (largest < INT_MAX) return largest + 1;
  for (int candidate = 0;; ++candidate)
    if (!GetSectionById(candidate)) return candidate;
}

TElHeaderSection* TElHeaderSections::AddSection() { return InsertSection(Count()); }

TElHeaderSection* TElHeaderSections::InsertSection(int position) {
  TElHeaderSection* s = CreateSection();
  // The watch spans the creation and height handlers: if they delete the new section, null is
  // returned, and callers such as Assign must check for it.
  TElHeaderLayout::TWatch made(layout_, s);
  {
    TElHeaderUpdateScope update(layout_);
    // Index and id are chosen before the insert, so the new section's own starting values are not
    // counted.
    s->index_ = LowestFreeIndex();
    s->sectionId_ = FreshSectionId();
    // The position is clamped: -5 inserts first, anything past the end appends.
    sections_.Insert(std::clamp(position, 0, Count()), s);
    layout_.NoteCreated();
    layout_.UpdateHeight();
  }
  return made.Section();
}

void TElHeaderSections::DeleteSection(TElHeaderSection* section) {
  // A section deleted again from a handler its own deletion fired is left
  // to that deletion.
  if (section && section->removing_) return;
  const int position = IndexOf(section);
  // Null or a section of another list is an error.
  if (!section || position < 0) throw EElHeaderError("Invalid section");
  TElHeaderUpdateScope update(layout_);
  RemoveAt(position, true);
  layout_.Host().RepaintHeader();
}

// Out of the list (and the numbers above its own one lower) first: the
// header's handlers, told before the section is freed, see the sections
// that remain and cannot reach it again.
void TElHeaderSections::RemoveAt(int position, bool renumber) {
  auto* section = static_cast<TElHeaderSection*>(sections_.FastGet(position));
  // The flag makes a nested DeleteSection of this section, fired from the handlers below, return
  // at once.
  section->removing_ = true;
  if (layout_.LeftFixedSection() == section) layout_.SetLeftFixedSection(nullptr);
  sections_.Delete(position);
  // Renumbering keeps indexes dense: with indexes 0 to 3, deleting 1 turns 2 and 3 into 1 and 2.
  // Clear skips it since every section goes.
  for (int i = 0; renumber && i < Count(); ++i) {
    TElHeaderSection* s = GetSectionAt(i);
    if (s->index_ > section->index_) --s->index_;
  }
  // The section is freed when this function leaves, after both notifications, even if one of them
  // throws.
  struct FreeAtEnd {
    TElHeaderSection* section;
    ~FreeAtEnd() { section->Free(); }
  } freeAtEnd{section};
  layout_.ForgetSection(section);
  layout_.Host().SectionRemoving(section);
}

void TElHeaderSections::MoveSection(TElHeaderSection* section, int newPosition) {
  const int oldPosition = IndexOf(section);
  if (!section || oldPosition < 0) throw EElHeaderError("Invalid section");
  // A left-fixed section is pinned to position 0, and no other section may take position 0 while
  // it exists.
  if (TElHeaderSection* fixed = layout_.LeftFixedSection()) {
    if (section == fixed)
      newPosition = 0;
    else if (newPosition <= 0)
      newPosition = 1;
  }
  // With five sections, a move to 9 lands on 4; Count is at least 1 here because the section was
  // found.
  newPosition = std::clamp(newPosition, 0, Count() - 1);
  sections_.Move(oldPosition, newPosition);
  layout_.Host().SectionMoved(section, oldPosition, newPosition);
  layout_.Host().RepaintHeader();
}

void TElHeaderSections::Clear() {
  TElHeaderUpdateScope update(layout_);
  while (Count() > 0) RemoveAt(Count() - 1, false);
  layout_.Host().RepaintHeader();
}

void TElHeaderSections::ReverseFrom(int position) {
  // Reverses the order from the given position to the end, a negative start counting as 0: A B C D
  // from 1 becomes A D C B.
  for (int i = std::max(position, 0), j = Count() - 1; i < j; ++i, --j) sections_.Exchange(i, j);
}

namespace {

// The parent position of each position (-1: none) without the links that
// close a loop (every section of a loop loses its parent, since a walk from
// each of them comes back to it) or that pass the deepest chain allowed.
// Each section is walked over once.
std::vector<int> SoundParents(std::vector<int> parent) {
  const int n = static_cast<int>(parent.size());
  std::vector<int> depth(static_cast<size_t>(n), -1);
  std::vector<bool> onPath(static_cast<size_t>(n), false);
  std::vector<int> path;
  for (int start = 0; start < n; ++start) {
    path.clear();
    int at = start;
    // The walk stops at a root, at a section whose depth is already known, or at one already on
    // this walk, which means a loop.
    for (; at >= 0 && depth[at] < 0 && !onPath[at]; at = parent[at]) {
      onPath[at] = true;
      path.push_back(at);
    }
    // The loop is the tail of the path from the repeated section: for 0→1→2→1 the path is 0, 1, 2,
    // sections 2 and 1 lose their parents and 0 keeps 1.
    if (at >= 0 && onPath[at])
      for (size_t k = path.size(); k-- > 0;) {
        const int member = path[k];
        parent[member] = -1;
        if (member == at) break;
      }
    // From the top of the walk down, each parent's depth is known.
    for (size_t k = path.size(); k-- > 0;) {
      const int node = path[k];
      // The path is handled from its end, nearest the root, so each parent's depth is set before
      // its child's.
      int d = parent[node] < 0 ? 0 : depth[parent[node]] + 1;
      // A link that would pass the depth limit is cut, making that section a root at depth 0, so
      // the sections below count from it again.
      if (d > kElHeaderMaxParentDepth) {
        parent[node] = -1;
        d = 0;
      }
      depth[node] = d;
      onPath[node] = false;
    }
  }
  return parent;
}

}  // namespace

void TElHeaderSections::RelinkParents(const std::vector<int>& parentIndexes) {
  std::unordered_map<int, int> positionOf;
  // Maps each index_ to its position; with duplicate indexes emplace keeps the first.
  for (int i = 0; i < Count(); ++i) positionOf.emplace(GetSectionAt(i)->index_, i);
  std::vector<int> parents(static_cast<size_t>(Count()), -1);
  for (int i = 0; i < Count() && i < static_cast<int>(parentIndexes.size()); ++i) {
    const auto found = positionOf.find(parentIndexes[static_cast<size_t>(i)]);
    // A negative or unknown parent index, or one naming the section itself, leaves it without a
    // parent; entries past Count are ignored and missing ones mean no parent.
    if (parentIndexes[static_cast<size_t>(i)] >= 0 && found != positionOf.end() && found->second != i)
      parents[static_cast<size_t>(i)] = found->second;
  }
  parents = SoundParents(std::move(parents));
  for (int i = 0; i < Count(); ++i) {
    const int parent = parents[static_cast<size_t>(i)];
    GetSectionAt(i)->parentSection_ = parent < 0 ? nullptr : GetSectionAt(parent);
  }
}

void TElHeaderSections::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TElHeaderSections*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Assigning to itself returns early because deleting first would also empty the source.
  if (other == this) return;
  TElHeaderUpdateScope update(layout_);
  while (Count() > 0) DeleteSection(GetSectionAt(Count() - 1));
  // Index and SectionId come over before any parent is looked up by Index.
  std::vector<int> parents;
  for (int i = 0; i < other->Count(); ++i) {
    const TElHeaderSection* from = other->GetSectionAt(i);
    // The new height's handlers may delete the new section: the copy ends.
    TElHeaderSection* to = AddSection();
    if (!to) break;
    to->Assign(const_cast<TElHeaderSection*>(from));
    // The source's numbers replace the fresh ones AddSection picked, so the parent indexes
    // recorded below point at the copies.
    to->index_ = from->index_;
    to->sectionId_ = from->sectionId_;
    // Parents are kept as index numbers and relinked in one pass, with loops and over-deep chains
    // cut.
    parents.push_back(from->parentSection_ ? from->parentSection_->index_ : -1);
  }
  RelinkParents(parents);
  layout_.UpdateHeight();
  layout_.Host().RepaintHeader();
}

void TElHeaderSections::DefineProperties(TFiler* filer) {
  TPersistent::DefineProperties(filer);
  filer->DefineBinaryProperty(
      "Data", [this](TStream* stream) { ReadData(stream); }, [this](TStream* stream) { WriteData(stream); }, true);
}

// ---------------------------------------------------------------- SectionsOrder

AnsiString TElHeaderSections::SectionsOrder() const {
  AnsiString text;
  for (int i = 0; i < Count(); ++i) {
    const TElHeaderSection* s = GetSectionAt(i);
    // Each visible section yields an entry like "i2:w80:vt,", with "vf" for a hidden one; Visible
    // also counts a collapsed or hidden parent, and the text always ends with a comma.
    text += "i" + std::to_string(s->index_) + ":w" + std::to_string(s->width_) + ":v" + (s->Visible() ? "t," : "f,");
  }
  return text;
}

namespace {

// A decimal number at pos, which moves past it; false without digits or
// beyond the integer range.
bool ReadNumber(const AnsiString& text, size_t& pos, int& value) {
  const size_t start = pos;
  long long n = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    n = n * 10 + (text[pos] - '0');
    // Overflow is checked at each digit, so "2147483648" fails; the position may then stand inside
    // the digits, but callers drop the entry.
    if (n > INT_MAX) return false;
    ++pos;
  }
  value = static_cast<int>(n);
  // Without digits the value is 0 and false is returned.
  return pos > start;
}

bool Expect(const AnsiString& text, size_t& pos, const char* literal) {
  const size_t n = std::char_traits<char>::length(literal);
  if (text.compare(pos, n, literal) != 0) return false;
  pos += n;
  return true;
}

}  // namespace

void TElHeaderSections::SetSectionsOrder(const AnsiString& value) {
  // The order is not applied while the header is loading.
  if (layout_.Host().HeaderLoading()) return;
  TElHeaderUpdateScope update(layout_);
  int position = 0;
  // Entries are split at commas; the trailing comma SectionsOrder writes ends the loop without an
  // empty entry.
  for (size_t start = 0; start < value.size();) {
    size_t end = value.find(',', start);
    if (end == AnsiString::npos) end = value.size();
    const AnsiString entry = value.substr(start, end - start);
    start = end + 1;
    size_t pos = 0;
    int index = 0, width = 0;
    // A malformed entry is skipped and takes no position, so the next good entry gets the same
    // place.
    if (!Expect(entry, pos, "i") || !ReadNumber(entry, pos, index) || !Expect(entry, pos, ":w") ||
        !ReadNumber(entry, pos, width) || !Expect(entry, pos, ":"))
      continue;
    TElHeaderSection* s = FindByIndex(index);
    // An entry naming an unknown index is skipped the same way.
    if (!s) continue;
    const AnsiString rest = entry.substr(pos);
    // Only "vf" or text starting "vf;" hides the section; "vt", an empty rest or anything else
    // shows it.
    const bool hidden = rest == "vf" || rest.compare(0, 3, "vf;") == 0;
    // The handlers of the move and of the new width may delete the section.
    TElHeaderLayout::TWatch watch(layout_, s);
    // Entries are moved into positions 0, 1, 2 in their order; the width goes through SetWidth, so
    // min and max limits and sticky handling apply.
    MoveSection(s, position++);
    if (watch.Section()) s->SetWidth(width);
    if (watch.Section()) s->SetVisible(!hidden);
  }
}
