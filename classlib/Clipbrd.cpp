// The clipboard object: nested opening, formats, and pictures both ways.
#include "Clipbrd.hpp"

namespace {

// Opens the clipboard for a scope.
class TOpenClipboard {
 public:
  explicit TOpenClipboard(TClipboard* clipboard) : clipboard_(clipboard) { clipboard_->Open(); }
  ~TOpenClipboard() { clipboard_->Close(); }
  TOpenClipboard(const TOpenClipboard&) = delete;
  TOpenClipboard& operator=(const TOpenClipboard&) = delete;

 private:
  TClipboard* clipboard_;
};

// Data the clipboard refused stays the giver's to free.
void FreeClipboardData(Word format, HANDLE data) {
  if (!data) return;
  if (format == CF_BITMAP || format == CF_PALETTE || format == CF_DSPBITMAP)
    DeleteObject(data);
  else if (format == CF_ENHMETAFILE || format == CF_DSPENHMETAFILE)
    DeleteEnhMetaFile(static_cast<HENHMETAFILE>(data));
  else
    GlobalFree(data);
}

// The formats are another program's list: a list that never ends is cut.
constexpr int kMaxClipboardFormats = 1024;

}  // namespace

TClipboard::~TClipboard() {
  if (openCount_ > 0) CloseClipboard();
  if (window_) DestroyWindow(window_);
}

// The clipboard needs a window of this program to own what it puts there.
void TClipboard::Open() {
  if (openCount_ == 0) {
    if (!window_)
      window_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
    if (!window_ || !OpenClipboard(window_)) throw EClipboardException("Cannot open clipboard");
    emptied_ = false;
    assigned_ = false;
  }
  ++openCount_;
}

void TClipboard::Close() {
  if (openCount_ == 0) return;
  if (--openCount_ == 0) CloseClipboard();
}

void TClipboard::Clear() {
  TOpenClipboard open(this);
  EmptyClipboard();
}

bool TClipboard::HasFormat(Word format) const { return IsClipboardFormatAvailable(format) != FALSE; }

HANDLE TClipboard::GetAsHandle(Word format) {
  TOpenClipboard open(this);
  return GetClipboardData(format);
}

void TClipboard::SetAsHandle(Word format, HANDLE value) {
  TOpenClipboard open(this);
  Adding();
  if (!SetClipboardData(format, value)) {
    FreeClipboardData(format, value);
    throw EClipboardException("Cannot put data on the clipboard");
  }
}

// The first data put on the clipboard while it is open replaces its content.
void TClipboard::Adding() {
  if (openCount_ > 0 && !emptied_) {
    EmptyClipboard();
    emptied_ = true;
  }
}

void TClipboard::Assign(TPersistent* source) {
  if (auto* picture = dynamic_cast<TPicture*>(source)) {
    AssignPicture(picture);
  } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
    AssignGraphic(graphic);
  } else {
    TPersistent::Assign(source);
  }
}

// A second assignment in one opening replaces the first whole: the first
// one's palette must not stay beside a picture that has none.
void TClipboard::AssignGraphic(TGraphic* graphic) {
  TOpenClipboard open(this);
  if (assigned_) EmptyClipboard();
  assigned_ = true;
  Word format = 0;
  HANDLE data = nullptr;
  HPALETTE palette = nullptr;
  graphic->SaveToClipboardFormat(format, data, palette);
  try {
    SetAsHandle(format, data);
  } catch (...) {
    FreeClipboardData(CF_PALETTE, palette);
    throw;
  }
  if (palette) SetAsHandle(CF_PALETTE, palette);
}

void TClipboard::AssignPicture(TPicture* picture) {
  if (!picture->Graphic()) {
    Clear();
    return;
  }
  AssignGraphic(picture->Graphic());
}

void TClipboard::AssignTo(TPersistent* dest) {
  if (auto* picture = dynamic_cast<TPicture*>(dest)) {
    AssignToPicture(picture);
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    AssignToBitmap(bitmap);
  } else {
    TPersistent::AssignTo(dest);
  }
}

// The clipboard's formats in its own order: the first a graphic class reads.
void TClipboard::AssignToPicture(TPicture* picture) {
  TOpenClipboard open(this);
  UINT format = 0;
  for (int i = 0; i < kMaxClipboardFormats && (format = EnumClipboardFormats(format)) != 0; ++i) {
    if (format > 0xFFFF || !TPicture::SupportsClipboardFormat(static_cast<Word>(format))) continue;
    HANDLE data = GetClipboardData(format);
    auto palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
    picture->LoadFromClipboardFormat(static_cast<Word>(format), data, palette);
    return;
  }
  throw EInvalidGraphic("Unsupported clipboard format");
}

void TClipboard::AssignToBitmap(TBitmap* bitmap) {
  TOpenClipboard open(this);
  HANDLE data = GetClipboardData(CF_BITMAP);
  auto palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
  bitmap->LoadFromClipboardFormat(CF_BITMAP, data, palette);
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}
