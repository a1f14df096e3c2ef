// The tree's answers to its header's events: column resizes, clicks,
// moves, sections coming and going, expansion, automatic sizing, the
// filter button and the lookup box, and the header's own size and mouse.
// The handlers these fire may delete the section told about (see
// TItemWatch).
#include <algorithm>

#include "ElTree.hpp"

void TCustomElTree::WireHeader() {
  if (!FHeader) return;
  FHeader->OnSectionResize = TElSectionEvent(this, &TCustomElTree::HeaderSectionResized);
  FHeader->OnSectionClick = TElSectionEvent(this, &TCustomElTree::HeaderSectionClicked);
  FHeader->OnSectionShowHide = TElSectionEvent(this, &TCustomElTree::HeaderSectionShownOrHidden);
  FHeader->OnSectionChange = TElSectionChangeEvent(this, &TCustomElTree::HeaderSectionChange);
  FHeader->OnSectionMove = TElSectionMoveEvent(this, &TCustomElTree::HeaderSectionMoved);
  FHeader->OnSectionCreate = TElSectionEvent(this, &TCustomElTree::HeaderSectionCreated);
  FHeader->OnSectionDelete = TElSectionEvent(this, &TCustomElTree::HeaderSectionDeleted);
  FHeader->OnSectionExpand = TElSectionEvent(this, &TCustomElTree::HeaderSectionExpanded);
  FHeader->OnSectionCollapse = TElSectionEvent(this, &TCustomElTree::HeaderSectionCollapsed);
  FHeader->OnSectionAutoSize = TElSectionEvent(this, &TCustomElTree::HeaderSectionAutoSizeAsked);
  FHeader->OnFilterCall = TElSectionEvent(this, &TCustomElTree::HeaderFilterCalled);
  FHeader->OnHeaderLookup = TElHeaderLookupEvent(this, &TCustomElTree::HeaderLookup);
  FHeader->OnHeaderLookupDone = TElHeaderLookupDoneEvent(this, &TCustomElTree::HeaderLookupDone);
  FHeader->OnSectionDraw = TElSectionRedrawEvent(this, &TCustomElTree::DoHeaderColumnDraw);
  FHeader->OnMeasureSection = TMeasureSectionEvent(this, &TCustomElTree::DoHeaderSectionMeasure);
  FHeader->OnHTMLImageNeeded = TElHTMLImageNeededEvent(this, &TCustomElTree::DoHTMLImageNeeded);
  FHeader->OnResize = TNotifyEvent(this, &TCustomElTree::HeaderResized);
  FHeader->OnMouseDown = TMouseEvent(this, &TCustomElTree::HeaderMouseDown);
}

// The rows are measured again and repainted at the end of an update.
void TCustomElTree::RemeasureAndRepaint() {
  TElTreeUpdateScope scope(this);
  if (FView) {
    FView->FlagFull();
    FView->FlagRepaint();
  }
  FlagRemeasure();
}

void TCustomElTree::HeaderSectionResized(TObject* /*sender*/, TElHeaderSection* section) {
  DoHeaderColumnResize(section->Index());
  RemeasureAndRepaint();
}

void TCustomElTree::HeaderSectionClicked(TObject* /*sender*/, TElHeaderSection* section) {
  if (!section) return;
  TElHeader::TSectionWatch watch(FHeader, section);
  if (FSortMode == smClick || FSortMode == smAddClick) SortBySectionClick(section, CtrlKeyDown());
  if (watch.Section()) DoHeaderColumnClick(section->Index());
}

void TCustomElTree::HeaderSectionShownOrHidden(TObject* /*sender*/, TElHeaderSection* /*section*/) {
  TElTreeUpdateScope scope(this);
  FlagColumnWidths();
  if (FView && FHeader && FHeader->SectionsWidth() < FView->ViewWidth()) {
    FHeader->Invalidate();
    SetLeftPosition(0);
  }
}

void TCustomElTree::HeaderSectionChange(TObject* sender, TElHeaderSection* section, TSectionChangeMode change) {
  HeaderSectionChanged(sender, section, static_cast<int>(change));
}

void TCustomElTree::HeaderSectionChanged(TObject* /*sender*/, TElHeaderSection* section, int change) {
  if (!section || !section->Visible() || !FView) return;
  // A new text alignment or field type (3), an owner-drawn style while the
  // owner draws by column (4), another password state (6).
  if (change == 3 || (change == 4 && FOwnerDrawByColumn) || change == 6) FView->Invalidate();
}

void TCustomElTree::HeaderSectionMoved(TObject* /*sender*/, TElHeaderSection* section, int oldPos, int newPos) {
  if (FView) FView->Invalidate();
  DoHeaderColumnMove(section, oldPos, newPos);
}

void TCustomElTree::HeaderSectionCreated(TObject* /*sender*/, TElHeaderSection* /*section*/) { RequestLayout(); }

// Told for each deleted section (a header's clearing included) once it has
// left the collection and before it is freed; the numbers above its own
// are one lower already, so the sort section and the main column follow
// their sections.
void TCustomElTree::HeaderSectionDeleted(TObject* /*sender*/, TElHeaderSection* section) {
  if (!section) return;
  if (FSortSections) FSortSections->Remove(section);
  TElTreeUpdateScope scope(this);
  const int gone = section->Index();
  const int remaining = HeaderSectionCount();
  if (remaining == 0) FShowColumns = false;
  RequestLayout();
  if (FSortSection == gone)
    FSortSection = -1;
  else if (FSortSection > gone)
    --FSortSection;
  if (FSortSection >= remaining) FSortSection = -1;
  if (FMainTreeColumn == gone)
    SetMainTreeColumn(0);
  else if (FMainTreeColumn > gone)
    SetMainTreeColumn(FMainTreeColumn - 1);
  if (FSortMode == smClick || FSortMode == smAddClick) FResortPending = true;
}

void TCustomElTree::HeaderSectionExpanded(TObject* /*sender*/, TElHeaderSection* section) {
  DoHeaderSectionExpand(section);
  if (FView) FView->Invalidate();
}

void TCustomElTree::HeaderSectionCollapsed(TObject* /*sender*/, TElHeaderSection* section) {
  DoHeaderSectionCollapse(section);
  if (FView) FView->Invalidate();
}

void TCustomElTree::HeaderSectionAutoSizeAsked(TObject* sender, TElHeaderSection* section) {
  if (FAutoResizeColumns) {
    // Measuring the cells runs handlers, which may delete the section.
    TElHeader::TSectionWatch watch(FHeader, section);
    if (section->AutoSize()) {
      AutoSizeColumn(section);
    } else {
      const int widest = WidestCell(section->Index());
      if (watch.Section()) section->SetWidth(widest);
    }
    if (watch.Section()) HeaderSectionResized(sender, section);
  } else if (section->AutoSize()) {
    AutoSizeColumn(section);
  } else {
    OnHeaderSectionAutoSize(this, section->Index());
  }
}

void TCustomElTree::HeaderFilterCalled(TObject* /*sender*/, TElHeaderSection* section) {
  OnHeaderSectionFilterCall(this, section->Index());
}

void TCustomElTree::HeaderLookup(TObject* /*sender*/, TElHeaderSection* section, AnsiString& text) {
  TElHeader::TSectionWatch watch(FHeader, section);
  DoHeaderLookup(section, text);
  if (!FAutoLookup || !watch.Section()) return;
  const AnsiString wanted = AnsiUpperCase(text);
  const int column = section->Index();
  // A virtual text comes from a handler: the search holds the tree.
  TElTreeView::TItemWatch found(FView, FView->HeldFind([&]() -> TElTreeItem* {
    for (int i = 0; i < FAllItems->Count(); ++i) {
      auto* item = static_cast<TElTreeItem*>(FAllItems->FastGet(i));
      if (AnsiUpperCase(WideToAnsi(CellText(item, column))) == wanted) return item;
    }
    return nullptr;
  }));
  if (found.Item()) SetFocusedItem(found.Item());
  if (found.Item()) EnsureVisible(found.Item());
}

void TCustomElTree::HeaderLookupDone(TObject* /*sender*/, TElHeaderSection* section, const AnsiString& text,
                                     bool accepted) {
  DoHeaderLookupDone(section, text, accepted);
}

void TCustomElTree::HeaderResized(TObject* /*sender*/) {
  if (FHeader->Height() != FHeaderHeight) RequestLayout();
  if (FHeader->LeftOffset() != FLeftPosition) FHeader->SetLeftOffset(FLeftPosition);
  OnHeaderResize(this);
}

void TCustomElTree::HeaderMouseDown(TObject* /*sender*/, TMouseButton button, TShiftState shift, int x, int y) {
  if (FView && FView->FActiveEditor) FView->EndEdit(true);
  OnHeaderMouseDown(this, button, shift, x, y);
}

// The parts are placed again at the end of the update, with the bars.
void TCustomElTree::RequestLayout() {
  TElTreeUpdateScope scope(this);
  if (FView) FView->FSizeChanged = true;
  FlagUpdate();
}
