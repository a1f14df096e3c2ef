// The tree's settings whose setters do more than store the value: the
// layout settings' deferred work, the line height, the settings that pull
// others along, the image lists and the selection mode.
#include <algorithm>

#include "ElIni.hpp"
#include "ElTree.hpp"
#include "ExtCtrls.hpp"

// The rows must be measured and filled again, and the content width worked
// out again; the end of the update does it once.
void TCustomElTree::LayoutChanged() {
  // The reset covers every item in the flat list, collapsed and filtered ones too, so no height
  // cached under the old layout survives.
  for (int i = 0; i < FAllItems->Count(); ++i) static_cast<TElTreeItem*>(FAllItems->FastGet(i))->FHeightCache = 0xFFFF;
  if (FView) {
    FView->FlagFull();
    FView->FlagRepaint();
  }
  FlagColumnWidths();
  FlagRemeasure();
}

void TCustomElTree::SetFilteredVisibility(bool value) {
  // An unchanged value returns before the update scope, so nothing is flagged or laid out again.
  if (value == FFilteredVisibility) return;
  TElTreeUpdateScope scope(this);
  FFilteredVisibility = value;
  // Which rows exist depends on the filter, since IsFilteredOut answers false whenever filtering
  // is off, so the row list is rebuilt as well as remeasured; the scope's end does both once.
  if (FView) FView->FlagRowList();
  LayoutChanged();
}

void TCustomElTree::SetChangeDelay(int value) {
  // Out-of-range values are pulled in, not refused: -5 becomes 0, and a delay of 0 makes
  // SetFocusedItemEx call DoItemFocused at once instead of starting the timer.
  FChangeDelay = std::clamp(value, 0, kMaxChangeDelay);
  if (FDelayTimer) FDelayTimer->SetInterval(static_cast<Cardinal>(FChangeDelay));
}

// The indent is clamped the same way: 0 at least, kMaxItemIndent at most, before SetLayout sees
// it.
void TCustomElTree::SetItemIndent(int value) { SetLayout(FItemIndent, std::clamp(value, 0, kMaxItemIndent)); }

void TCustomElTree::SetLineHeight(int value) {
  // While the height is automatic an explicit value is dropped; otherwise 0 asks for
  // DefineLineHeight's value.
  if (FAutoLineHeight) return;
  ApplyLineHeight(value == 0 ? DefineLineHeight() : value);
}

void TCustomElTree::SetAutoLineHeight(bool value) {
  if (value == FAutoLineHeight) return;
  FAutoLineHeight = value;
  // Turning the automatic height off keeps the height in force; turning it on applies the defined
  // height at once.
  if (value) ApplyLineHeight(DefineLineHeight());
}

void TCustomElTree::SetDoInplaceEdit(bool value) { FDoInplaceEdit = value; }

void TCustomElTree::SetExpandOnDblClick(bool value) {
  FExpandOnDblClick = value;
  // Setting the flag to true forces the expand mode, while setting it to false leaves the mode as
  // it was.
  if (value) FDblClickMode = dcmExpand;
}

void TCustomElTree::SetDblClickMode(TElDblClickMode value) {
  FDblClickMode = value;
  // Any mode other than expand clears the flag, so the two settings never disagree after either
  // setter runs.
  if (value != dcmExpand) FExpandOnDblClick = false;
}

void TCustomElTree::SetBarStyle(bool value) {
  if (value == FBarStyle) return;
  TElTreeUpdateScope scope(this);
  FBarStyle = value;
  // The bar style overwrites the three colours; turning it off does not bring the earlier ones
  // back.
  if (value) {
    FBkColor = clBtnFace;
    FTextColor = clBtnText;
    FLinesColor = clBtnShadow;
  }
  LayoutChanged();
}

void TCustomElTree::SetRowSelect(bool value) {
  if (value == FRowSelect) return;
  TElTreeUpdateScope scope(this);
  FRowSelect = value;
  // Full-row selection needs row selection: clearing RowSelect clears it, but setting RowSelect
  // leaves it as it was.
  if (!value) FFullRowSelect = false;
  LayoutChanged();
}

void TCustomElTree::SetForcedScrollBars(TScrollStyle value) {
  if (value == FForcedScrollBars) return;
  FForcedScrollBars = value;
  // Only custom bars are laid out again in place; the standard ones take the setting through
  // RecreateWnd, and only once a window handle exists.
  if (!FUseCustomScrollBars) {
    if (HandleAllocated()) RecreateWnd();
    return;
  }
  LayOutAndUpdateBars();
}

void TCustomElTree::SetScrollbarOpposite(bool value) {
  if (value == FScrollbarOpposite) return;
  FScrollbarOpposite = value;
  LayOutAndUpdateBars();
}

void TCustomElTree::SetStickyHeaderSections(bool value) {
  if (value == FStickyHeaderSections) return;
  FStickyHeaderSections = value;
  LayOutAndUpdateBars();
}

// ---------------------------------------------------------------- background

bool TCustomElTree::BackgroundNeedsPicture(TElBkGndType type) {
  // Only these three types draw a picture; the gradient and colour types need none.
  return type == bgtTileBitmap || type == bgtStretchBitmap || type == bgtCenterBitmap;
}

void TCustomElTree::SetBackgroundType(TElBkGndType value) {
  if (value == FBackgroundType) return;
  // A picture type without a picture fills with the colour; while the form
  // is read the picture may still follow, and Loaded checks again.
  if (BackgroundNeedsPicture(value) && !IsLoading() && (!FBackground || FBackground->Empty())) value = bgtColorFill;
  FBackgroundType = value;
  BackgroundChanged();
}

// The view's prepared background follows at once; while the form is read
// the size and picture may still change, and Loaded rebuilds it.
void TCustomElTree::BackgroundChanged() {
  // Any rebuild covers a gradient change that GradientChanged left pending, so the flag is cleared
  // even on the early return while loading, where Loaded calls this again.
  FBackgroundPending = false;
  if (IsLoading() || !FView) return;
  FView->UpdateBackgroundBitmap();
  FView->Invalidate();
}

void TCustomElTree::SetGradientStartColor(TColor value) {
  if (value == FGradientStartColor) return;
  FGradientStartColor = value;
  GradientChanged();
}

void TCustomElTree::SetGradientEndColor(TColor value) {
  if (value == FGradientEndColor) return;
  FGradientEndColor = value;
  GradientChanged();
}

void TCustomElTree::SetGradientSteps(int value) {
  // A count below 1 is ignored: 0 keeps the old number of steps.
  if (value < 1 || value == FGradientSteps) return;
  FGradientSteps = value;
  GradientChanged();
}

// Inside an update the gradient is rebuilt once, when the update ends.
void TCustomElTree::GradientChanged() {
  // For other background types only the value is stored; a later switch to a gradient rebuilds
  // through BackgroundChanged with the stored colours and steps.
  if (FBackgroundType != bgtHorzGradient && FBackgroundType != bgtVertGradient) return;
  if (IsUpdating())
    FBackgroundPending = true;
  else
    BackgroundChanged();
}

// ---------------------------------------------------------------- selection mode

void TCustomElTree::SetMultiSelect(bool value) {
  // The list exists only while multi-select is on; it starts empty and takes at most the anchor,
  // and only if that is already selected.
  if (value == FMultiSelect) return;
  TElTreeUpdateScope scope(this);
  if (value) {
    FSelectedItems = std::make_unique<TElList>();
    FMultiSelect = true;
    if (FView && FView->FSelected) {
      TElTreeItem* anchor = FView->FSelected;
      if (anchor->Selected()) FSelectedItems->Add(anchor);
    }
    return;
  }
  // The reduction must run while FMultiSelect is still true, since ReduceSelectionToFocus returns
  // at once otherwise; only then is the list freed.
  ReduceSelectionToFocus();
  FMultiSelect = false;
  FSelectedItems.reset();
  // In single selection the anchor and the focus are the same item.
  if (FView) FView->FSelected = GetFocusedItem();
}

void TCustomElTree::SetMultiSelectLevel(int value) {
  if (value == FMultiSelectLevel) return;
  // The level is stored in either mode; in multi-select the selection shrinks to the focused item,
  // as ToggleSelection also deselects all when levels differ.
  FMultiSelectLevel = value;
  if (FMultiSelect) {
    TElTreeUpdateScope scope(this);
    ReduceSelectionToFocus();
  }
}

// Deselects everything, then selects the focused item alone.
void TCustomElTree::ReduceSelectionToFocus() {
  if (!FMultiSelect || !FSelectedItems) return;
  // With includeHidden, items the filter hides are deselected too and the list is emptied.
  DeselectAllEx(true);
  if (TElTreeItem* focused = GetFocusedItem()) focused->SetSelected(true);
}

void TCustomElTree::SetSelectColumn(int value) {
  // -1 and indexes below the section count pass; with three sections 3 is refused and 2 taken.
  // While loading anything passes, and Loaded resets a too-large value to -1.
  if (!IsLoading() && (value < -1 || value >= HeaderSectionCount())) return;
  if (value == FSelectColumn) return;
  FSelectColumn = value;
  if (FView) FView->Invalidate();
}

// ---------------------------------------------------------------- image lists

void TCustomElTree::SetImages(TImageList* value) { SetImageList(FImages, value); }

void TCustomElTree::SetImages2(TImageList* value) { SetImageList(FImages2, value); }

// The field comes by reference, so one routine serves FImages and FImages2.
void TCustomElTree::SetImageList(TImageList*& field, TImageList* value) {
  if (field == value) return;
  TElTreeUpdateScope scope(this);
  // The old list is let go of before the swap, so its changes no longer reach the tree and its
  // freeing no longer notifies it.
  if (field) {
    if (FImageChangeLink) field->UnRegisterChanges(FImageChangeLink);
    field->RemoveFreeNotification(this);
  }
  field = value;
  if (field) {
    if (FImageChangeLink) field->RegisterChanges(FImageChangeLink);
    field->FreeNotification(this);
  }
  LayoutChanged();
}

void TCustomElTree::ImagesChanged(TObject* /*sender*/) {
  TElTreeUpdateScope scope(this);
  LayoutChanged();
}

void TCustomElTree::Notification(TComponent* component, TOperation operation) {
  TElXPThemedControl::Notification(component, operation);
  // Only removals matter; the image lists go through their setters so the change link is
  // unregistered, while the storage reference is simply dropped.
  if (operation != opRemove) return;
  if (component == FImages) SetImages(nullptr);
  if (component == FImages2) SetImages2(nullptr);
  if (component == static_cast<TComponent*>(FStorage)) FStorage = nullptr;
  if (component == static_cast<TComponent*>(FImgForm)) SetImageForm(nullptr);
}

// ---------------------------------------------------------------- font

void TCustomElTree::FontChanged(TObject* /*sender*/) {
  TElTreeUpdateScope scope(this);
  // The header follows the tree font only when told to; otherwise its own font stays.
  if (FHeaderUseTreeFont) {
    if (FHeaderFont) FHeaderFont->Assign(Font());
    if (FHeader) FHeader->Font()->Assign(Font());
  }
  LayoutChanged();
}


void TCustomElTree::SetUseCustomScrollBars(bool value) {
  if (value == FUseCustomScrollBars) return;
  FUseCustomScrollBars = value;
  if (HandleAllocated()) RecreateWnd();
}

// ---------------------------------------------------------------- header

void TCustomElTree::SetShowColumns(bool value) {
  if (value == FShowColumns) return;
  // Columns need sections; a form being read may bring them later.
  if (value && HeaderSectionCount() == 0 && !IsLoading()) return;
  TElTreeUpdateScope scope(this);
  FShowColumns = value;
  if (FHeader) FHeader->SetVisible(value);
  LayoutChanged();
  RequestLayout();
}

void TCustomElTree::SetHeaderColor(TColor value) {
  if (FHeader) FHeader->SetColor(value);
}

// Without a header the colour reads as clBtnFace, and SetHeaderColor drops the value.
TColor TCustomElTree::GetHeaderColor() { return FHeader ? FHeader->Color() : clBtnFace; }

// ---------------------------------------------------------------- loading and copying

void TCustomElTree::Loaded() {
  TElXPThemedControl::Loaded();
  TElTreeUpdateScope scope(this);
  // The parts are not in the form's list of loaded components: their own
  // fix-ups (the sections' menus, the bars' metrics) run from here.
  if (FHeader) static_cast<TComponent*>(FHeader)->Loaded();
  // For the add-time sort modes the loaded tree is sorted once, between DoSortBegin and DoSortEnd.
  if (FSortMode == smAdd || FSortMode == smAddClick) {
    DoSortBegin();
    SortItemChildren(GetRoot(), true);
    DoSortEnd();
  }
  ApplyDragType();
  FontChanged(this);
  ReRenderHTMLItems();
  if (FSelectColumn >= HeaderSectionCount()) FSelectColumn = -1;
  // Only a positive streamed height that differs from the header's current one is applied.
  if (FHeader && FStreamedHeaderHeight > 0 && FStreamedHeaderHeight != FHeader->Height())
    FHeader->SetHeight(FStreamedHeaderHeight);
  for (TElScrollBar* bar : {FHScrollBar, FVScrollBar})
    if (bar) static_cast<TComponent*>(bar)->Loaded();
  // The picture a picture type waited for did not come: fill with the colour.
  if (BackgroundNeedsPicture(FBackgroundType) && (!FBackground || FBackground->Empty())) FBackgroundType = bgtColorFill;
  BackgroundChanged();
  Resize();
  // The header font is assigned again at the end, from the tree's font or FHeaderFont.
  if (FHeader) FHeader->Font()->Assign(FHeaderUseTreeFont ? Font() : FHeaderFont);
  AutoSizeAllColumns();
  // Last, so the scope's end measures and fills the rows with everything above in place.
  LayoutChanged();
}

void TCustomElTree::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TCustomElTree*>(source);
  // Sources that are no trees go to the base class's Assign.
  if (!other) {
    TElXPThemedControl::Assign(source);
    return;
  }
  TElTreeUpdateScope scope(this);
  FItems->Assign(other->FItems);
  FLinesStyle = other->FLinesStyle;
  FLinesColor = other->FLinesColor;
  FDeselectChildrenOnCollapse = other->FDeselectChildrenOnCollapse;
  FDrawFocusRect = other->FDrawFocusRect;
  FBarStyle = other->FBarStyle;
  FAlwaysKeepSelection = other->FAlwaysKeepSelection;
  FFullRowSelect = other->FFullRowSelect;
  // The drag type and the columns go through setters; the other settings are plain copies.
  SetDragType(other->FDragType);
  FAutoLookup = other->FAutoLookup;
  FSelectColumn = other->FSelectColumn;
  FAutoExpand = other->FAutoExpand;
  if (other->FPlusPicture) PlusPicture()->Assign(other->FPlusPicture);
  if (other->FMinusPicture) MinusPicture()->Assign(other->FMinusPicture);
  if (other->FLeafPicture) LeafPicture()->Assign(other->FLeafPicture);
  FCustomPlusMinus = other->FCustomPlusMinus;
  FShowCheckboxes = other->FShowCheckboxes;
  FShowLeafButton = other->FShowLeafButton;
  FHideHorzScrollBar = other->FHideHorzScrollBar;
  FHideVertScrollBar = other->FHideVertScrollBar;
  FBkColor = other->FBkColor;
  FTextColor = other->FTextColor;
  FShowButtons = other->FShowButtons;
  FShowLines = other->FShowLines;
  FShowImages = other->FShowImages;
  FShowRoot = other->FShowRoot;
  FLineHintMode = other->FLineHintMode;
  // The setter may refuse: without header sections and outside loading, the copy's columns stay
  // hidden.
  SetShowColumns(other->FShowColumns);
  FBorderStyle = other->FBorderStyle;
  FDoInplaceEdit = other->FDoInplaceEdit;
  FHorizontalLines = other->FHorizontalLines;
  FVerticalLines = other->FVerticalLines;
  FScrollTracking = other->FScrollTracking;
  FTracking = other->FTracking;
  FHeaderHotTrack = other->FHeaderHotTrack;
  FOwnerDrawByColumn = other->FOwnerDrawByColumn;
  FOwnerDrawMask = other->FOwnerDrawMask;
  FDragTrgDrawMode = other->FDragTrgDrawMode;
  FTopIndex = other->FTopIndex;
  // The cached top row belongs to the old index and is cleared.
  if (FView) FView->ClearTopRowCache();
  FAutoLineHeight = other->FAutoLineHeight;
  // The height is copied as is, not through ApplyLineHeight.
  FLineHeight = other->FLineHeight;
  // Through the setter, so that the copy hears of the storage's freeing.
  SetStorage(other->FStorage);
  FStoragePath = other->FStoragePath;
  // The copied items and settings are measured and laid out when the scope ends.
  LayoutChanged();
}
