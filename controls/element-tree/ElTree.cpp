// The tree frame: construction of the parts the items need, the update
// counter with the end-of-update work, the focus and selection anchor, the
// tree-wide item counters and the operations that fire the tree's events.
#include "ElTree.hpp"

#include <exception>
#include <utility>

#include "ElHook.hpp"
#include "ElImgFrm.hpp"
#include "ElTreeInplace.hpp"
#include "ExtCtrls.hpp"

// ---------------------------------------------------------------- update scope

TElTreeUpdateScope::TElTreeUpdateScope(TCustomElTree* tree)
    : tree_(tree), exceptions_(std::uncaught_exceptions()) {
  // Each scope pairs one begin with one end of the tree's update, the header's included.
  tree_->SetUpdating(true);
}

// The destructor may raise, so errors from the end-of-update work reach the caller when no other
// exception is in flight.
TElTreeUpdateScope::~TElTreeUpdateScope() noexcept(false) {
  // A count above the one taken at construction means this runs during unwinding, where a second
  // exception would end the program.
  if (std::uncaught_exceptions() > exceptions_) {
    // Unwinding already: the end-of-update work must not replace the error
    // that is on its way to the caller.
    try {
      tree_->SetUpdating(false);
    } catch (...) {
    }
    return;
  }
  // On the normal path, errors from EndOfUpdate pass to the caller.
  tree_->SetUpdating(false);
}

// The sorting depth counts the holds too: DeferDeletion, the moves and the
// re-sorts read it.
TElTreeHoldScope::TElTreeHoldScope(TCustomElTree* tree, bool sorting)
    : tree_(tree), exceptions_(std::uncaught_exceptions()), sorting_(sorting) {
  // Nested holds only deepen the count; the end work waits for the outermost one.
  ++tree_->FSortingDepth;
}

TElTreeHoldScope::~TElTreeHoldScope() noexcept(false) {
  // Inner holds end here; only the last one to close does the end work.
  if (--tree_->FSortingDepth > 0) return;
  // The deferred flag is cleared whatever happens next. A hold opened for sorting never runs the
  // re-sort it deferred.
  const bool resort = std::exchange(tree_->FResortDeferred, false) && !sorting_;
  if (std::uncaught_exceptions() == exceptions_) {
    // Deferred deletions run first, so the re-sort sees the final set of items.
    tree_->RunDeferredDeletions();
    // The update's end runs the re-sort (one open now runs it at its own).
    if (resort && tree_->FResortPending && tree_->FSortingDepth == 0) TElTreeUpdateScope{tree_};
    return;
  }
  // While unwinding, deletions still run, but their errors are swallowed so the first exception
  // goes on; the re-sort is dropped.
  try {
    tree_->RunDeferredDeletions();
  } catch (...) {
  }
}

// ---------------------------------------------------------------- life

TCustomElTree::TCustomElTree(TComponent* owner) : TElXPThemedControl(owner) {
  FInplaceManager = new TElTreeInplaceManager(this);
  SetUseCustomScrollBars(true);
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks, csReplicatable,
                                csDisplayDragImage, csReflector});
  // FAllItems lists every item flat. The counters, the multiline recount and the line export walk
  // it.
  FAllItems = std::make_unique<TElList>();
  // The selection list exists from the start, MultiSelect being on.
  FSelectedItems = std::make_unique<TElList>();
  // Only the size is set: 200 by 100, with the position kept.
  SetBounds(Left(), Top(), 200, 100);
  // The line-height rule never answers less than the item indent.
  FLineHeight = FItemIndent;
}

TCustomElTree::~TCustomElTree() {
  // FreeAndNil leaves each field nil, so nothing later sees a freed picture.
  for (TBitmap** picture : {&FBackground, &FPlusPicture, &FMinusPicture, &FLeafPicture, &FCheckBoxGlyph,
                            &FRadioButtonGlyph})
    FreeAndNil(*picture);
  FreeAndNil(FHeaderFont);
  FreeAndNil(FHScrollBarStyles);
  FreeAndNil(FVScrollBarStyles);
  FreeAndNil(FImageChangeLink);
  // The link leaves the image form it followed on its own.
  FreeAndNil(FImageFormLink);
}

// The parts are made after the constructor, through the factories, so that
// a descendant's factories are the ones used.
void TCustomElTree::AfterConstruction() {
  // The base goes first; only then are the factories called, through the virtual CreateItems and
  // CreateParts.
  TElXPThemedControl::AfterConstruction();
  // Items are made only when none exist yet.
  if (!FItems) FItems = CreateItems();
  CreateParts();
}

void TCustomElTree::CreateParts() {
  if (!FView) FView = CreateView();
  FMainTextType = sftText;
  FHintType = shtHintOrText;
  FQuickEditMode = false;
  // The view gets the items and event links before its own properties are set.
  WireView();
  FView->SetCtl3D(false);
  FView->SetParentShowHint(true);
  FView->SetTabStop(true);
  FView->SetTabOrder(0);
  FView->SetParentFont(true);

  FHScrollBar = new TElScrollBar(this);
  FHScrollBarStyles = new TElScrollBarStyles(FHScrollBar, this);
  SetUpScrollBar(FHScrollBar);
  // The bar heights and widths come from the system thumb metrics.
  FHScrollBar->SetHeight(GetSystemMetrics(SM_CYVTHUMB));

  FVScrollBar = new TElScrollBar(this);
  FVScrollBarStyles = new TElScrollBarStyles(FVScrollBar, this);
  SetUpScrollBar(FVScrollBar);
  FVScrollBar->SetShowTrackHint(true);
  FVScrollBar->SetKind(sbVertical);
  FVScrollBar->SetWidth(GetSystemMetrics(SM_CXHTHUMB));
  WireScrollBars();
  // Both style sets report to BarStylesChanged, which asks for a new layout.
  for (TElScrollBarStyles* styles : {FHScrollBarStyles, FVScrollBarStyles})
    styles->OnChange = TNotifyEvent(this, &TCustomElTree::BarStylesChanged);

  // Every header step below checks for nil; the tree then works without columns.
  FHeader = CreateHeader();
  FView->FHeader = FHeader;
  if (FHeader) {
    FHeader->SetTracking(FHeaderHotTrack);
    FHeader->SetTabStop(false);
    FHeader->SetAlign(alNone);
    // The header stays hidden while FShowColumns is false, as set just below.
    FHeader->SetVisible(false);
    FHeader->SetAllowDrag(false);
    // Per the header's rule, this lets several sections keep their sort modes at once instead of
    // clearing each other.
    FHeader->SetKeepSortModes(true);
    WireHeader();
    FHeader->Font()->Assign(Font());
  }
  // The line height is defined once the header exists.
  FLineHeight = DefineLineHeight();
  FShowColumns = false;

  FImageChangeLink = new TChangeLink;
  FImageChangeLink->OnChange = TNotifyEvent(this, &TCustomElTree::ImagesChanged);
  FImageFormLink = new TImgFormChangeLink;
  FImageFormLink->OnChange = TNotifyEvent(this, &TCustomElTree::ImageFormChanged);
  FBackground = new TBitmap;
  FBackground->OnChange = TNotifyEvent(this, &TCustomElTree::BackgroundPictureChanged);
  FHeaderFont = new TFont;
  FHeaderFont->Assign(Font());
  FHeaderFont->OnChange = TNotifyEvent(this, &TCustomElTree::HeaderFontChanged);
  FDelayTimer = new TTimer(this);
  FDelayTimer->SetEnabled(false);
  // The delay timer starts disabled; its interval comes from FChangeDelay.
  FDelayTimer->SetInterval(static_cast<Cardinal>(FChangeDelay));
  FDelayTimer->OnTimer = TNotifyEvent(this, &TCustomElTree::DelayTimerFired);
  SetDoubleBuffered(true);

  // The children get their parent last, after all their properties and links are in place.
  FView->SetParent(this);
  FHScrollBar->SetParent(this);
  FVScrollBar->SetParent(this);
  if (FHeader) FHeader->SetParent(this);
}

// Both bars: hidden until needed, silent towards the parent, passing the
// focus to the view on a press.
void TCustomElTree::SetUpScrollBar(TElScrollBar* bar) {
  // The bars do not notify the parent and do not take focus. They start hidden until a layout
  // shows them.
  bar->SetNotifyParent(false);
  bar->SetParentFont(true);
  bar->SetTabStop(false);
  bar->SetCtl3D(false);
  bar->SetVisible(false);
  bar->SetAltDisablingArrows(true);
  bar->SetIsHTML(true);
  bar->OnMouseDown = TMouseEvent(this, &TCustomElTree::BarMouseDown);
}

void TCustomElTree::BarMouseDown(TObject* /*sender*/, TMouseButton, TShiftState, int, int) {
  // Focus moves to the view only when it lacks it and both the view and the tree can take it.
  if (FView && !FView->Focused() && FView->CanFocus() && CanFocus()) FView->SetFocus();
}

TElHeader* TCustomElTree::CreateHeader() { return new TElHeader(this); }

void TCustomElTree::BarStylesChanged(TObject* /*sender*/) {
  // Changes made during a layout or while loading ask for no further layout, which keeps a layout
  // from starting itself again.
  if (FLayingOut || IsLoading()) return;
  RequestLayout();
}

void TCustomElTree::BackgroundPictureChanged(TObject* /*sender*/) {
  // An empty picture under a type that needs one falls back to colour fill, except while loading,
  // when the picture may still come.
  if (FBackground->Empty() && BackgroundNeedsPicture(FBackgroundType) && !IsLoading())
    FBackgroundType = bgtColorFill;
  BackgroundChanged();
}

void TCustomElTree::HeaderFontChanged(TObject* /*sender*/) {
  // The header follows the header font only while it does not use the tree's font.
  if (!FHeaderUseTreeFont && FHeader) FHeader->Font()->Assign(FHeaderFont);
}

void TCustomElTree::ViewMouseWheel(TObject* /*sender*/, TShiftState shift, int wheelDelta, POINT mousePos,
                                   bool& handled) {
  // The tree's own wheel handling comes first; OnMouseWheel runs only when that left the wheel
  // unhandled.
  handled = DoMouseWheel(shift, wheelDelta, mousePos);
  if (!handled) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
}

void TCustomElTree::ViewMouseWheelDown(TObject* /*sender*/, TShiftState shift, POINT mousePos, bool& handled) {
  handled = DoMouseWheelDown(shift, mousePos);
}

void TCustomElTree::ViewMouseWheelUp(TObject* /*sender*/, TShiftState shift, POINT mousePos, bool& handled) {
  handled = DoMouseWheelUp(shift, mousePos);
}

void TCustomElTree::BeforeDestruction() {
  // The items go first, while the view they report to is still whole; the
  // view is an owned component and leaves with the base class's teardown.
  Destroying();
  // The form hook goes before the window: it gives the form back its own
  // window procedure.
  FreeAndNil(FHook);
  FreeVirtualStyle();
  // The items are freed before the base teardown, and the view's pointer to them is cleared so it
  // cannot reach freed items.
  if (FItems) {
    FItems->Free();
    FItems = nullptr;
    if (FView) FView->FItems = nullptr;
  }
  TElXPThemedControl::BeforeDestruction();
}

void TCustomElTree::WireView() {
  // There is nothing to wire before the view exists.
  if (!FView) return;
  // The view shares the tree's items pointer; the tree frees them in BeforeDestruction.
  FView->FItems = FItems;
  // HTML images are asked of the tree only when the view has a renderer.
  if (FView->FRender) FView->FRender->OnImageNeeded = TElHTMLImageNeededEvent(this, &TCustomElTree::DoHTMLImageNeeded);
  FView->OnClick = TNotifyEvent(this, &TCustomElTree::DoClick);
  FView->OnDblClick = TNotifyEvent(this, &TCustomElTree::DoDblClick);
  FView->OnEnter = TNotifyEvent(this, &TCustomElTree::DoEnter);
  FView->OnExit = TNotifyEvent(this, &TCustomElTree::DoExit);
  FView->OnKeyDown = TKeyEvent(this, &TCustomElTree::DoKeyDown);
  FView->OnKeyPress = TKeyPressEvent(this, &TCustomElTree::DoKeyPress);
  FView->OnKeyUp = TKeyEvent(this, &TCustomElTree::DoKeyUp);
  FView->OnMouseDown = TMouseEvent(this, &TCustomElTree::DoMouseDown);
  FView->OnMouseMove = TMouseMoveEvent(this, &TCustomElTree::DoMouseMove);
  FView->OnMouseUp = TMouseEvent(this, &TCustomElTree::DoMouseUp);
  FView->OnMouseWheel = TMouseWheelEvent(this, &TCustomElTree::ViewMouseWheel);
  FView->OnMouseWheelDown = TMouseWheelUpDownEvent(this, &TCustomElTree::ViewMouseWheelDown);
  FView->OnMouseWheelUp = TMouseWheelUpDownEvent(this, &TCustomElTree::ViewMouseWheelUp);
  WireViewDrag();
}

TElTreeItems* TCustomElTree::CreateItems() { return CreateItemsOfClass(&CreateElTreeItem<TElTreeItem>); }

TElTreeItems* TCustomElTree::CreateItemsOfClass(TElTreeItemClass itemClass) {
  return new TElTreeItems(this, itemClass);
}

TElTreeView* TCustomElTree::CreateView() { return new TElTreeView(this); }

// This is nil until AfterConstruction has made the items.
TElTreeItem* TCustomElTree::GetRoot() { return FItems ? FItems->Root() : nullptr; }

void TCustomElTree::GetThemedClassName(TElFString& name) { name = L"TREEVIEW"; }

// ---------------------------------------------------------------- header

int TCustomElTree::HeaderSectionCount() const { return FHeader ? FHeader->Sections()->Count() : 0; }

void TCustomElTree::BeginHeaderUpdate() {
  // The header's update nests with the tree's; SetUpdating opens and closes both together.
  if (FHeader) FHeader->BeginUpdate();
}

void TCustomElTree::EndHeaderUpdate() {
  if (FHeader) FHeader->EndUpdate();
}

// ---------------------------------------------------------------- updates

void TCustomElTree::SetUpdating(bool begin) {
  // While EndOfUpdate runs, begins and ends are ignored, so a Sort opening its own update inside
  // it does not nest the end work.
  if (FInUpdateEnd) return;
  if (begin) {
    BeginHeaderUpdate();
    ++FUpdateCount;
    return;
  }
  // An unmatched end would leave the counter below zero and every later
  // update without its end work.
  if (FUpdateCount == 0) return;
  // The counter drops before the header ends its update. Only the outermost end, outside
  // destroying and loading, does the end work.
  --FUpdateCount;
  EndHeaderUpdate();
  if (FUpdateCount > 0 || IsDestroying() || IsLoading()) return;
  EndOfUpdate();
}

void TCustomElTree::EndOfUpdate() {
  // The guard clears FInUpdateEnd even when a step below raises, so later updates still run their
  // end work.
  struct EndGuard {
    bool& flag;
    ~EndGuard() { flag = false; }
  } guard{FInUpdateEnd};
  FInUpdateEnd = true;
  // The pending work runs in order: filtered selection, line height, then background, before the
  // re-sort.
  if (FFilteredVisibility) FixFilteredSelection();
  if (FAutoLineHeight) ApplyLineHeight(DefineLineHeight());
  if (FBackgroundPending) BackgroundChanged();
  if (FResortPending && FSortingDepth > 0) {
    // A held walk fixed its indexes: the sort waits for the hold's end.
    FResortDeferred = true;
  } else if (FResortPending) {
    // Cleared first: a sort that raises is not run again by every later
    // update.
    FResortPending = false;
    // The sort reports its own beginning and end.
    Sort(true);
  }
  // The rest runs only when some change flagged an update and a view exists.
  if (!FUpdatePending || !FView) return;
  // Rows are recounted before the scroll bars are set from the count.
  if (FView->FRecountPending) RecountVisibleRows();
  // The bars are touched only with a window handle and outside loading.
  const bool barsCanMove = FView->HandleAllocated() && !IsLoading();
  if (barsCanMove) UpdateScrollBars();
  if (FRemeasurePending) {
    FRemeasurePending = false;
    // The stored top index is applied again after a remeasure, and the flag is cleared first.
    FView->ApplyTopIndex(FTopIndex);
  }
  // Columns are sized automatically only while shown and with no virtual items.
  if (FShowColumns && FVirtualityLevel == vlNone && FAutoSizePending) {
    FAutoSizePending = false;
    AutoSizeAllColumns();
  }
  // A second bar update takes in the width and top-index changes made since the first.
  if (barsCanMove) UpdateScrollBars();
  FView->UpdateView();
  // The flag is cleared last; a step that raises leaves it set, so the next update's end runs the
  // work again.
  FUpdatePending = false;
}

void TCustomElTree::FlagRemeasure() {
  // The remeasure is done by the next end of update, in EndOfUpdate.
  FRemeasurePending = true;
  FlagUpdate();
}

void TCustomElTree::FlagColumnWidths() {
  // With columns, they are sized at the end of the update. Without them, the longest width is
  // reset to -1 so it is measured again.
  if (FShowColumns)
    FAutoSizePending = true;
  else if (FView)
    FView->FLongestWidth = -1;
  FlagUpdate();
}

// ---------------------------------------------------------------- counters

int TCustomElTree::CountVisibleRows() const {
  int count = 0;
  // Each row the walk hands over adds one.
  ForEachRow([&count](TElTreeItem*, int, int) {
    ++count;
    return true;
  });
  return count;
}

void TCustomElTree::RecountVisibleRows() {
  FVisibleCount = CountVisibleRows();
  // The count is fresh, so the view's recount flag is cleared.
  if (FView) FView->FRecountPending = false;
}

void TCustomElTree::ChangeCounters(int multiLineDelta, int hiddenDelta) {
  // Callers give signed deltas; RecountMultiLine rebuilds the count from scratch.
  FMultiLineCount += multiLineDelta;
  FHiddenCount += hiddenDelta;
}

void TCustomElTree::RecountMultiLine() {
  int count = 0;
  for (int i = 0; i < FAllItems->Count(); ++i)
    count += static_cast<TElTreeItem*>(FAllItems->FastGet(i))->MultiLineContribution();
  FMultiLineCount = count;
}

void TCustomElTree::SetAdjustMultilineHeight(bool value) {
  if (FAdjustMultilineHeight == value) return;
  // The scope lets the remeasure and flags below run once, at the end of the update.
  TElTreeUpdateScope scope(this);
  FAdjustMultilineHeight = value;
  RecountMultiLine();
  for (int i = 0; i < FAllItems->Count(); ++i) {
    auto* item = static_cast<TElTreeItem*>(FAllItems->FastGet(i));
    // Only multiline items have their height cache reset.
    if (item->Multiline()) item->FHeightCache = 0xFFFF;
  }
  if (FView) FView->FlagFull();
  FlagRemeasure();
}

void TCustomElTree::SetMainTreeColumn(int value) {
  // A column the header does not have is the first one.
  if (value < 0 || value >= HeaderSectionCount()) value = 0;
  // An unchanged or out-of-range value mapped to the current column does nothing.
  if (value == FMainTreeColumn) return;
  TElTreeUpdateScope scope(this);
  FMainTreeColumn = value;
  if (FView) FView->FlagFull();
  FlagRemeasure();
}

// ---------------------------------------------------------------- focus

TElTreeItem* TCustomElTree::GetFocusedItem() const { return FView ? FView->FFocused : nullptr; }

TElTreeItem* TCustomElTree::SelectionAnchor() const { return FView ? FView->FSelected : nullptr; }

int TCustomElTree::SelectedCount() const {
  // With MultiSelect, the list's count is the answer; otherwise it is 1 while an item has the
  // focus and 0 otherwise.
  if (FMultiSelect && FSelectedItems) return FSelectedItems->Count();
  return GetFocusedItem() ? 1 : 0;
}

// ---------------------------------------------------------------- lines

void TCustomElTree::SaveStringsToStream(TStream* stream) {
  for (int i = 0; i < FAllItems->Count(); ++i) {
    auto* item = static_cast<TElTreeItem*>(FAllItems->FastGet(i));
    // One space per level, then the text and CRLF, with no terminator. For example, "abc" at level
    // 2 is written as "  abc\r\n".
    AnsiString line(static_cast<size_t>(item->Level()), ' ');
    line += WideToAnsi(item->GetText());
    line += "\r\n";
    stream->WriteBuffer(line.data(), static_cast<std::int32_t>(line.size()));
  }
}

// ---------------------------------------------------------------- link look

// Held: each item's preparation runs handlers whose deletions would shift
// the walk's indexes.
void TCustomElTree::ReRenderHTMLItems() {
  TElTreeUpdateScope scope(this);
  // The hold is destroyed before the update scope, so its deferred deletions run while the update
  // is still open.
  TElTreeHoldScope hold(this);
  for (int i = 0; i < FAllItems->Count(); ++i)
    static_cast<TElTreeItem*>(FAllItems->FastGet(i))->ReRenderAllHTMLTexts();
}

void TCustomElTree::SetLinkColor(TColor value) {
  // Setting the same value again renders nothing anew.
  if (FLinkColor == value) return;
  FLinkColor = value;
  ReRenderHTMLItems();
}

void TCustomElTree::SetLinkStyle(TFontStyles value) {
  // Setting the same style again renders nothing anew.
  if (FLinkStyle == value) return;
  FLinkStyle = value;
  ReRenderHTMLItems();
}

// ---------------------------------------------------------------- events

void TCustomElTree::DoHTMLImageNeeded(TObject* /*sender*/, const TElFString& src, TBitmap*& image) {
  OnHTMLImageNeeded(this, src, image);
}

void TCustomElTree::DoLinkClick(const TElFString& href) { OnLinkClick(this, href); }

// A click on the view is the tree's: its OnClick, else its action.
void TCustomElTree::DoClick(TObject* /*sender*/) { Click(); }

void TCustomElTree::DoDblClick(TObject* /*sender*/) { OnDblClick(this); }

void TCustomElTree::DoEnter(TObject* /*sender*/) { OnEnter(this); }

void TCustomElTree::DoExit(TObject* /*sender*/) { OnExit(this); }

void TCustomElTree::DoKeyDown(TObject* /*sender*/, Word& key, TShiftState shift) { OnKeyDown(this, key, shift); }

void TCustomElTree::DoKeyPress(TObject* /*sender*/, char& key) { OnKeyPress(this, key); }

void TCustomElTree::DoKeyUp(TObject* /*sender*/, Word& key, TShiftState shift) { OnKeyUp(this, key, shift); }

// The view's positions, moved into the tree's coordinates.
void TCustomElTree::DoMouseDown(TObject* /*sender*/, TMouseButton button, TShiftState shift, int x, int y) {
  // The view's offset is added. For example, with the view at top 20, y = 5 is reported as 25.
  OnMouseDown(this, button, shift, x + FView->Left(), y + FView->Top());
}

void TCustomElTree::DoMouseMove(TObject* /*sender*/, TShiftState shift, int x, int y) {
  OnMouseMove(this, shift, x + FView->Left(), y + FView->Top());
}

void TCustomElTree::DoMouseUp(TObject* /*sender*/, TMouseButton button, TShiftState shift, int x, int y) {
  OnMouseUp(this, button, shift, x + FView->Left(), y + FView->Top());
}

void TCustomElTree::DoHeaderSectionMeasure(TObject* /*sender*/, TElHeaderSection* section, TPoint& size) {
  OnHeaderSectionMeasure(this, section, size);
}

void TCustomElTree::DoGetPicture(TElTreeItem* item, int& imageIndex) { OnItemPicDraw(this, item, imageIndex); }

void TCustomElTree::DoGetPicture2(TElTreeItem* item, int& imageIndex) { OnItemPicDraw2(this, item, imageIndex); }

void TCustomElTree::DoChanging(TElTreeItem* item, bool& allowChange) { OnChanging(this, item, allowChange); }

void TCustomElTree::DoHeaderColumnResize(int sectionIndex) { OnHeaderColumnResize(this, sectionIndex); }

void TCustomElTree::DoHeaderColumnClick(int sectionIndex) { OnHeaderColumnClick(this, sectionIndex); }

void TCustomElTree::DoItemFocused() {
  // A deletion reports the focus once at its end; a tree going away reports
  // nothing.
  if (IsDestroying() || FDeletingDepth > 0) return;
  // OnItemFocused fires only outside destruction and deletions.
  OnItemFocused(this);
}

void TCustomElTree::DoItemDraw(TElTreeItem* item, TCanvas* surface, TRect r, int sectionIndex) {
  OnItemDraw(this, item, surface, r, sectionIndex);
}

void TCustomElTree::DoItemChange(TElTreeItem* item, TItemChangeMode itemChangeMode) {
  OnItemChange(this, item, itemChangeMode);
}

void TCustomElTree::DoItemExpanding(TElTreeItem* item, bool& canProcess) { OnItemExpanding(this, item, canProcess); }

void TCustomElTree::DoItemCollapsing(TElTreeItem* item, bool& canProcess) { OnItemCollapsing(this, item, canProcess); }

void TCustomElTree::DoItemChecked(TElTreeItem* item) { OnItemChecked(this, item); }

void TCustomElTree::DoItemExpand(TElTreeItem* item) { OnItemExpand(this, item); }

void TCustomElTree::DoItemCollapse(TElTreeItem* item) { OnItemCollapse(this, item); }

void TCustomElTree::DoItemDeletion(TElTreeItem* item) { OnItemDeletion(this, item); }

void TCustomElTree::DoCompareItems(TElTreeItem* item1, TElTreeItem* item2, int& res) {
  // res starts at 0, the equal answer, and keeps it when the handler does not set it.
  res = 0;
  OnCompareItems(this, item1, item2, res);
}

void TCustomElTree::DoHeaderColumnDraw(TObject* sender, TCanvas* canvas, TElHeaderSection* section, TRect r,
                                       bool pressed) {
  OnHeaderColumnDraw(sender, canvas, section, r, pressed);
}

void TCustomElTree::DoHotTrack(TElTreeItem* oldItem, TElTreeItem* newItem) { OnHotTrack(this, oldItem, newItem); }

void TCustomElTree::DoScroll(TScrollBarKind scrollBarKind, TElScrollCode scrollCode) {
  OnScroll(this, scrollBarKind, scrollCode);
}

void TCustomElTree::DoHeaderColumnMove(TElHeaderSection* section, int oldPos, int newPos) {
  OnHeaderColumnMove(this, section, oldPos, newPos);
}

// OnItemSave takes the stream before the item, unlike this method's parameters.
void TCustomElTree::DoItemSave(TElTreeItem* item, TStream* stream) { OnItemSave(this, stream, item); }

void TCustomElTree::DoItemLoad(TElTreeItem* item, TStream* stream) { OnItemLoad(this, stream, item); }

void TCustomElTree::DoItemSelectedChange(TElTreeItem* item) {
  // Selection changes are not reported while the tree is being destroyed.
  if (IsDestroying()) return;
  OnItemSelectedChange(this, item);
}

void TCustomElTree::DoShowHint(TElTreeItem* item, TElHeaderSection* section, TElFString& text,
                               TElHintWindow* hintWindow, TPoint mousePos, bool& doShowHint) {
  OnShowLineHint(this, item, section, text, hintWindow, mousePos, doShowHint);
}

void TCustomElTree::DoHeaderLookup(TElHeaderSection* section, AnsiString& text) {
  OnHeaderLookup(this, section, text);
}

void TCustomElTree::DoHeaderLookupDone(TElHeaderSection* section, const AnsiString& text, bool accepted) {
  OnHeaderLookupDone(this, section, text, accepted);
}

void TCustomElTree::DoHeaderSectionExpand(TElHeaderSection* section) { OnHeaderSectionExpand(this, section); }

void TCustomElTree::DoHeaderSectionCollapse(TElHeaderSection* section) { OnHeaderSectionCollapse(this, section); }

void TCustomElTree::DoMeasureItemPart(TElTreeItem* item, int partIndex, TPoint& size) {
  OnMeasureItemPart(this, item, partIndex, size);
}

void TCustomElTree::DoPrivateNotify(int code, int param) { OnPrivateNotify(this, code, param); }

void TCustomElTree::DoItemPostDraw(TCanvas* canvas, TElTreeItem* item, TRect itemRect, bool& drawFocusRect) {
  OnItemPostDraw(this, canvas, item, itemRect, drawFocusRect);
}

void TCustomElTree::DoOleTargetDrag(TDragState state, TOleDragObject* source, TShiftState shift, int x, int y,
                                    TDragType& dragType) {
  OnOleTargetDrag(this, state, source, shift, x, y, dragType);
}

void TCustomElTree::DoOleTargetDrop(TOleDragObject* source, TShiftState shift, int x, int y, TDragType& dragType) {
  OnOleTargetDrop(this, source, shift, x, y, dragType);
}

void TCustomElTree::DoOleDragStart(TComPtr<IDataObject>& dataObj, TComPtr<IDropSource>& dropSource,
                                   TDragTypes& dwOKEffects) {
  OnOleDragStart(this, dataObj, dropSource, dwOKEffects);
}

void TCustomElTree::DoOleDragFinish(TDragType dwEffect, HRESULT result) { OnOleDragFinish(this, dwEffect, result); }

void TCustomElTree::DoSortBegin() { OnSortBegin(this); }

void TCustomElTree::DoSortEnd() { OnSortEnd(this); }

void TCustomElTree::DoAfterSelectionChange() { OnAfterSelectionChange(this); }

void TCustomElTree::DoVirtualTextNeeded(TElTreeItem* item, int sectionIndex, TElFString& text) {
  OnVirtualTextNeeded(this, item, sectionIndex, text);
}

void TCustomElTree::DoVirtualHintNeeded(TElTreeItem* item, TElFString& hint) { OnVirtualHintNeeded(this, item, hint); }

void TCustomElTree::DoVirtualValueNeeded(TElTreeItem* item, int sectionIndex, int varType, Variant& value) {
  OnVirtualValueNeeded(this, item, sectionIndex, varType, value);
}

void TCustomElTree::DoVirtualStyleNeeded(TElTreeItem* item, int sectionIndex, TElCellStyle* style) {
  OnVirtualStyleNeeded(this, item, sectionIndex, style);
}

void TCustomElTree::DoTryEdit(TElTreeItem* item, int sectionIndex, TElFieldType& cellType, bool& canEdit) {
  // During destruction, no edit is offered to the handler, and canEdit keeps the caller's value.
  if (IsDestroying()) return;
  OnTryEdit(this, item, sectionIndex, cellType, canEdit);
}

void TCustomElTree::DoPrivateMouse1(int button, int shift, int x, int y) { OnPrivateMouse1(this, button, shift, x, y); }

void TCustomElTree::DoPrivateMouse2(int button, int shift, int x, int y) { OnPrivateMouse2(this, button, shift, x, y); }
