// Colours, fonts, pens, brushes and the graphic base class.
#include "Graphics.hpp"
#include "GraphicsScoped.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

// Calls go through this pointer rather than straight to CreateCompatibleDC, so it can be
// reassigned at run time; it starts as CreateCompatibleDC.
graphics_seams::TCreateMemoryDC graphics_seams::CreateMemoryDC = &CreateCompatibleDC;

namespace {

// One row of the name table; several rows may share a value, so a value can map back to more than
// one name.
struct ColorName {
  TColor color;
  const char* name;
};

// The order matters for ColorToIdent: the first name of a value wins
// (clGray before clDkGray, clSilver before clLtGray).
const ColorName kColorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"},
    {clOlive, "clOlive"}, {clNavy, "clNavy"}, {clPurple, "clPurple"},
    {clTeal, "clTeal"}, {clGray, "clGray"}, {clSilver, "clSilver"},
    {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"},
    {clWhite, "clWhite"}, {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"}, {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"}, {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"}, {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"}, {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"}, {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"}, {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"}, {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"}, {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"}, {clMenu, "clMenu"}, {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"}, {clMenuText, "clMenuText"},
    {clNone, "clNone"}, {clScrollBar, "clScrollBar"}, {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"}, {clLtGray, "clLtGray"}, {clDkGray, "clDkGray"},
};


}  // namespace

TColor ColorToRGB(TColor color) {
  // System colours have the top bit set, so they are negative as int32: clBtnFace is 0x8000000F,
  // and 0x8000000F & 0xFF gives 15 for GetSysColor. clNone (0x1FFFFFFF) is positive and comes back
  // as it is.
  if (color < 0) return static_cast<TColor>(GetSysColor(color & 0xFF));
  return color;
}

bool IdentToColor(const std::string& ident, TColor& color) {
  // A linear scan with SameText, so "CLRED" yields 0x0000FF; on no match `color` is left untouched
  // and false is returned.
  for (const ColorName& entry : kColorNames)
    if (SameText(ident, entry.name)) {
      color = entry.color;
      return true;
    }
  return false;
}

bool ColorToIdent(TColor color, std::string& ident) {
  // This compares exact values, so a plain RGB such as 0x123456 with no row returns false and
  // leaves `ident` unchanged.
  for (const ColorName& entry : kColorNames)
    if (entry.color == color) {
      ident = entry.name;
      return true;
    }
  return false;
}

int ScreenPixelsPerInch() {
  // A function-local static, so the lambda runs once on first call. A missing screen DC or a
  // non-positive reading falls back to 96.
  static const int ppi = [] {
    HDC dc = GetDC(nullptr);
    int value = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return value > 0 ? value : 96;
  }();
  return ppi;
}

// --- TGraphicsObject --------------------------------------------------------

void TGraphicsObject::Changed() { OnChange(this); }

// --- TFont ------------------------------------------------------------------

TFont::TFont() : pixelsPerInch_(ScreenPixelsPerInch()) {}

// Only the current cached or adopted handle is freed here; earlier handles were passed to
// DeferredDelete when they were dropped.
TFont::~TFont() {
  if (handle_) DeleteObject(handle_);
}

void TFont::Assign(TPersistent* source) {
  if (auto* font = dynamic_cast<TFont*>(source)) {
    if (font == this) return;
    // The size in points is what carries over between resolutions.
    int height = font->pixelsPerInch_ == pixelsPerInch_
                     ? font->height_
                     : MulDiv(font->height_, pixelsPerInch_, font->pixelsPerInch_);
    // `height` is already rescaled. A source of -11 at 96 ppi going into a 120 ppi font gives
    // MulDiv(-11, 120, 96) = -14, and that value is what gets compared and stored.
    bool sameFace = name_ == font->name_ && height_ == height && style_ == font->style_ &&
                    charset_ == font->charset_ && pitch_ == font->pitch_;
    // Painting binds a control's font to its canvas every time: an equal
    // font keeps its handle, and a colour alone does not touch it.
    if (sameFace) {
      // SetColor fires only when the colour differs, so assigning an identical font fires no
      // OnChange at all.
      SetColor(font->color_);
      return;
    }
    name_ = font->name_;
    height_ = height;
    style_ = font->style_;
    color_ = font->color_;
    charset_ = font->charset_;
    pitch_ = font->pitch_;
    // A single ChangedFont after all the fields are copied, so listeners see one change, not six.
    ChangedFont();
    return;
  }
  TPersistent::Assign(source);
}

void TFont::ChangedFont() {
  // Every LOGFONT attribute goes through here: the cached handle is passed to DeferredDelete
  // before OnChange runs, so the next Handle() builds from the new fields.
  DeferredDelete<HFONT> old(handle_);
  Changed();
}

void TFont::SetName(const std::string& name) {
  // An empty name is ignored, keeping the previous face.
  if (name.empty() || name == name_) return;
  name_ = name;
  ChangedFont();
}

void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  ChangedFont();
}

// With height -11 at 96 ppi: -MulDiv(-11, 72, 96) = -(-8) = 8 points.
int TFont::Size() const { return -MulDiv(height_, 72, pixelsPerInch_); }

// With 8 points at 96 ppi: -MulDiv(8, 96, 72) = -11. A negative LOGFONT height asks for the
// character height rather than the cell height.
void TFont::SetSize(int size) { SetHeight(-MulDiv(size, pixelsPerInch_, 72)); }

void TFont::SetStyle(TFontStyles style) {
  if (style == style_) return;
  style_ = style;
  ChangedFont();
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  // The colour is not part of the handle; the handle stays.
  Changed();
}

void TFont::SetCharset(TFontCharset charset) {
  if (charset == charset_) return;
  charset_ = charset;
  ChangedFont();
}

void TFont::SetPitch(TFontPitch pitch) {
  if (pitch == pitch_) return;
  pitch_ = pitch;
  ChangedFont();
}

// The font is built lazily. If CreateFontIndirectA fails, handle_ stays null and the next call
// tries again.
HFONT TFont::Handle() {
  if (handle_) return handle_;
  LOGFONTA lf{};
  lf.lfHeight = height_;
  // Only two weights are produced, so style cannot express semibold or light.
  lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style_.Contains(fsItalic);
  lf.lfUnderline = style_.Contains(fsUnderline);
  lf.lfStrikeOut = style_.Contains(fsStrikeOut);
  lf.lfCharSet = charset_;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
  // `lf` is zero-filled and at most LF_FACESIZE-1 characters are copied, so the name stays
  // terminated; longer names are cut short.
  std::strncpy(lf.lfFaceName, name_.c_str(), LF_FACESIZE - 1);
  handle_ = CreateFontIndirectA(&lf);
  return handle_;
}

void TFont::SetHandle(HFONT handle) {
  LOGFONTA lf{};
  // A null handle or one GetObjectA cannot read leaves the font exactly as it was.
  if (!handle || GetObjectA(handle, sizeof(lf), &lf) == 0) return;
  DeferredDelete<HFONT> old(handle_);
  handle_ = handle;
  name_ = lf.lfFaceName;
  height_ = lf.lfHeight;
  style_ = TFontStyles();
  // Any weight from FW_BOLD up counts as bold; FW_SEMIBOLD (600) reads back as normal.
  if (lf.lfWeight >= FW_BOLD) style_.Include(fsBold);
  if (lf.lfItalic) style_.Include(fsItalic);
  if (lf.lfUnderline) style_.Include(fsUnderline);
  if (lf.lfStrikeOut) style_.Include(fsStrikeOut);
  charset_ = lf.lfCharSet;
  // The low two bits of lfPitchAndFamily are the pitch; the family bits are dropped.
  int pitch = lf.lfPitchAndFamily & 3;
  pitch_ = pitch == FIXED_PITCH ? fpFixed : pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
  // Changed rather than ChangedFont: the adopted handle already matches the fields just read, so
  // it must stay.
  Changed();
}

// --- TPen -------------------------------------------------------------------

TPen::~TPen() {
  if (handle_) DeleteObject(handle_);
}

void TPen::Assign(TPersistent* source) {
  if (auto* pen = dynamic_cast<TPen*>(source)) {
    if (pen == this) return;
    color_ = pen->color_;
    style_ = pen->style_;
    width_ = pen->width_;
    mode_ = pen->mode_;
    ChangedPen();
    return;
  }
  TPersistent::Assign(source);
}

void TPen::ChangedPen() {
  DeferredDelete<HPEN> old(handle_);
  Changed();
}

void TPen::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  ChangedPen();
}

void TPen::SetStyle(TPenStyle style) {
  if (style == style_) return;
  style_ = style;
  ChangedPen();
}

void TPen::SetWidth(int width) {
  // Negative widths are silently ignored.
  if (width < 0 || width == width_) return;
  width_ = width;
  ChangedPen();
}

void TPen::SetMode(TPenMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  // The mode is not baked into the HPEN, so the handle is kept.
  Changed();
}

HPEN TPen::Handle() {
  // ColorToRGB is resolved at creation, so a cached pen keeps the system colour's value from that
  // moment until the next change.
  if (!handle_) {
    // The pen style values are the PS_ values.
    handle_ = CreatePen(static_cast<int>(style_), width_, static_cast<COLORREF>(ColorToRGB(color_)));
  }
  return handle_;
}

// --- TBrush -----------------------------------------------------------------

TBrush::~TBrush() {
  // ownsHandle_ is false for the stock NULL_BRUSH, which must not be deleted.
  if (handle_ && ownsHandle_) DeleteObject(handle_);
}

void TBrush::Assign(TPersistent* source) {
  if (auto* brush = dynamic_cast<TBrush*>(source)) {
    if (brush == this) return;
    color_ = brush->color_;
    style_ = brush->style_;
    bitmap_ = brush->bitmap_;
    ChangedBrush();
    return;
  }
  TPersistent::Assign(source);
}

void TBrush::ChangedBrush() {
  // The handle and its ownership are detached before Changed, and the old brush is deleted only
  // after Changed returns, so it still exists while OnChange listeners run.
  HBRUSH old = std::exchange(handle_, nullptr);
  bool owned = std::exchange(ownsHandle_, false);
  Changed();
  if (old && owned) DeleteObject(old);
}

void TBrush::SetColor(TColor color) {
  // A clear brush does not return early even for the same colour. With style bsClear and color_
  // clWhite, SetColor(clWhite) still makes it bsSolid.
  if (color == color_ && style_ != bsClear) return;
  color_ = color;
  // A colour makes a clear brush solid again.
  if (style_ == bsClear) style_ = bsSolid;
  ChangedBrush();
}

void TBrush::SetStyle(TBrushStyle style) {
  if (style == style_) return;
  style_ = style;
  ChangedBrush();
}

void TBrush::SetBitmap(TBitmap* bitmap) {
  // No equality check, so every call drops the handle and fires OnChange.
  bitmap_ = bitmap;
  ChangedBrush();
}

// A non-empty pattern bitmap wins over style and colour. For hatches the index is style minus
// bsHorizontal: bsCross (6) gives 4, which is HS_CROSS.
HBRUSH TBrush::Handle() {
  if (handle_) return handle_;
  // Ownership is assumed up front, and only the stock-object branch clears it.
  ownsHandle_ = true;
  if (bitmap_ && !bitmap_->Empty()) {
    handle_ = CreatePatternBrush(bitmap_->Handle());
  } else if (style_ == bsSolid) {
    handle_ = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(color_)));
  } else if (style_ == bsClear) {
    handle_ = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    ownsHandle_ = false;
  } else {
    // bsHorizontal..bsDiagCross follow HS_HORIZONTAL..HS_DIAGCROSS.
    handle_ = CreateHatchBrush(static_cast<int>(style_) - bsHorizontal, static_cast<COLORREF>(ColorToRGB(color_)));
  }
  return handle_;
}

// --- TGraphic ---------------------------------------------------------------

void TGraphic::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  Changed(this);
}

void TGraphic::SetModified(bool value) {
  // True goes through Changed, so OnChange fires; false only clears the flag, with no event.
  if (value)
    Changed(this);
  else
    modified_ = false;
}

void TGraphic::Changed(TObject*) {
  // Every change path of a graphic ends here, so Modified stays set until SetModified(false).
  modified_ = true;
  OnChange(this);
}

void TGraphic::LoadFromFile(const std::string& fileName) {
  // Other processes may read the file while it loads but not write to it.
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const std::string& fileName) {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(&stream);
}

void TGraphic::LoadFromClipboardFormat(Word, HANDLE, HPALETTE) {
  // The base class supports no format; a class that handles the clipboard overrides both this and
  // SaveToClipboardFormat.
  throw EInvalidGraphic("Unsupported clipboard format");
}

void TGraphic::SaveToClipboardFormat(Word&, HANDLE&, HPALETTE&) {
  throw EInvalidGraphic("Unsupported clipboard format");
}
