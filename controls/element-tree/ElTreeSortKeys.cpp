// An item's sort key: made once per sort, shared by nested sorts through a
// use count and freed by the last user. In virtual mode the key comes from
// the tree's virtual events instead of the item's texts.
#include <utility>

#include "ElTree.hpp"

namespace {

// The key kind a virtual value is asked for, by sort type.
int VirtualKeyKind(TSortTypes sortType) {
  // stCustom asks the virtual event for a text, kept as an 8-bit key; stText ends at the same kind
  // after the switch, though AcquireSortKey makes stText keys through the text event first.
  switch (sortType) {
    case stCustom: return skText;
    case stNumber: return skInteger;
    case stFloating: case stDateTime: case stDate: case stTime: return skDouble;
    case stBoolean: return skBoolean;
    case stCurrency: return skCurrency;
    case stText: break;
  }
  return skText;
}

}  // namespace

void TElTreeItem::FreeSortValue() {
  // Only a text key owns memory; the other kinds sit in FSortValue, FSortReal or FSortCurrency
  // themselves, so they need nothing freed.
  if (FSortValueKind == skText) delete static_cast<TElSortKeyText*>(FSortValue);
  FSortValue = nullptr;
  FSortValueKind = skNone;
}

void TElTreeItem::SetSortKeyInteger(std::int32_t value, std::int32_t kind) {
  FreeSortValue();
  // The integer is packed into the pointer field itself, with no allocation; SortKeyInteger undoes
  // these casts.
  FSortValue = reinterpret_cast<void*>(static_cast<std::intptr_t>(value));
  FSortValueKind = kind == skBoolean ? skBoolean : skInteger;
  FSortRefCount = 1;
}

void TElTreeItem::SetSortKeyDouble(double value) {
  FreeSortValue();
  FSortReal = value;
  FSortValueKind = skDouble;
  FSortRefCount = 1;
}

void TElTreeItem::SetSortKeyText(TElFString wide, AnsiString ansi, bool isWide) {
  FreeSortValue();
  auto* text = new TElSortKeyText;
  text->IsWide = isWide;
  if (isWide)
    text->Wide = std::move(wide);
  else
    text->Ansi = std::move(ansi);
  FSortValue = text;
  FSortValueKind = skText;
  FSortRefCount = 1;
}

void TElTreeItem::SetSortKeyCurrency(Int64 tenThousandths) {
  FreeSortValue();
  FSortCurrency = tenThousandths;
  FSortValueKind = skCurrency;
  FSortRefCount = 1;
}

std::int32_t TElTreeItem::SortKeyInteger() const {
  // A key of another kind reads as 0, so the stored bits are never read as the wrong type.
  if (FSortValueKind != skInteger && FSortValueKind != skBoolean) return 0;
  return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(FSortValue));
}

double TElTreeItem::SortKeyDouble() const {
  return FSortValueKind == skDouble ? FSortReal : 0.0;
}

bool TElTreeItem::SortKeyIsWide() const {
  return FSortValueKind == skText && static_cast<const TElSortKeyText*>(FSortValue)->IsWide;
}

const TElFString& TElTreeItem::SortKeyWideText() const {
  // A function-static empty string lets the reference stay valid when the item holds no text key.
  static const TElFString kEmpty;
  return FSortValueKind == skText ? static_cast<const TElSortKeyText*>(FSortValue)->Wide : kEmpty;
}

const AnsiString& TElTreeItem::SortKeyAnsiText() const {
  static const AnsiString kEmpty;
  return FSortValueKind == skText ? static_cast<const TElSortKeyText*>(FSortValue)->Ansi : kEmpty;
}

Int64 TElTreeItem::SortKeyCurrency() const {
  return FSortValueKind == skCurrency ? FSortCurrency : 0;
}

void TElTreeItem::AcquireSortKey(int section, TSortTypes sortType) {
  // A key that exists (a nested sort) is shared.
  if (FSortRefCount > 0) {
    ++FSortRefCount;
    return;
  }
  FreeSortValue();
  // Without an owner no key is made and the count stays 0, so the matching release only resets the
  // count.
  if (!FOwner) return;
  bool made = false;
  if (FOwner->VirtualityLevel() == vlTextAndStyles) {
    if (sortType == stText) {
      TElFString text;
      FOwner->DoVirtualTextNeeded(this, section, text);
      SetSortKeyText(FOwner->SortUseCase() ? std::move(text) : WideUpperCase(std::move(text)), AnsiString(), true);
      made = true;
    } else {
      const int kind = VirtualKeyKind(sortType);
      Variant value;
      FOwner->DoVirtualValueNeeded(this, section, kind, value);
      // Each Variant conversion runs before its setter, so a throw leaves the key empty, as
      // FreeSortValue left it.
      try {
        switch (kind) {
          case skText: SetSortKeyText(TElFString(), value.AsString(), false); break;
          case skInteger: SetSortKeyInteger(value.AsInteger()); break;
          case skDouble: SetSortKeyDouble(value.AsDouble()); break;
          case skBoolean: SetSortKeyInteger(value.AsBoolean() ? 1 : 0, skBoolean); break;
          case skCurrency: SetSortKeyCurrency(value.AsCurrency()); break;
        }
        made = true;
      } catch (const EVariantError&) {
        // A value that does not convert leaves the key to the item's texts.
      }
    }
  }
  // The count is set even when this made no key (an unreadable cell leaves kind skNone), so a
  // nested sort shares that empty key instead of reading the cell again.
  if (!made) FOwner->MakeTextSortKey(this, section, sortType);
  FSortRefCount = 1;
}

void TElTreeItem::ReleaseSortKey() {
  if (FSortRefCount > 1) {
    --FSortRefCount;
    return;
  }
  // A count of 0 means nothing was acquired, so there is nothing to free.
  if (FSortRefCount == 1) FreeSortValue();
  FSortRefCount = 0;
}
