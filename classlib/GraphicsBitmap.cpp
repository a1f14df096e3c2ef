// TBitmap: DIB sections and device bitmaps, their canvas, transparency and
// conversions between pixel formats.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Graphics.hpp"
#include "GraphicsScoped.hpp"
#include "GraphicsDib.hpp"

// The bitmap's canvas: a memory context that holds the image while drawing.
class TBitmapCanvas : public TCanvas {
 public:
  // The canvas keeps a plain pointer back to its bitmap. The bitmap owns the canvas through
  // canvas_, and ~TBitmap resets canvas_ before it deletes the handles the canvas may have
  // selected.
  explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
  ~TBitmapCanvas() override { FreeContext(); }

  // The canvas is detached from the context first. The bitmap and palette that were there at
  // creation are then selected back, so handle_ and palette_ are left selected in no context
  // before anyone deletes or hands them out. A second call does nothing because memDC_ is already
  // null.
  void FreeContext() {
    if (!memDC_) return;
    SetHandle(nullptr);
    if (oldBitmap_) SelectObject(memDC_, oldBitmap_);
    if (oldPalette_) SelectPalette(memDC_, oldPalette_, TRUE);
    DeleteDC(memDC_);
    memDC_ = nullptr;
    oldBitmap_ = nullptr;
    oldPalette_ = nullptr;
  }

 protected:
  // Builds the memory context on demand and selects the bitmap's current handle and palette into
  // it. With no handle, the context keeps its own default bitmap. If creation fails, it throws and
  // leaves memDC_ null, so FreeContext has nothing to undo.
  void CreateHandle() override {
    memDC_ = graphics_seams::CreateMemoryDC(nullptr);
    if (!memDC_) throw EOutOfResources("Out of system resources");
    // SelectObject returns what was selected before, and FreeContext must put that back.
    if (bitmap_->handle_) oldBitmap_ = SelectObject(memDC_, bitmap_->handle_);
    if (HPALETTE palette = bitmap_->Palette()) {
      // TRUE selects the palette as a background palette, and RealizePalette then maps its colours
      // into the context.
      oldPalette_ = SelectPalette(memDC_, palette, TRUE);
      RealizePalette(memDC_);
    }
    SetHandle(memDC_);
  }

 private:
  TBitmap* bitmap_;
  HDC memDC_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HPALETTE oldPalette_ = nullptr;
};

namespace {

// The screen's colour depth is its bits per pixel times its planes; for example, 8 × 1 = 8 gives
// pf8bit. Any depth not listed, such as 32, falls through to pf32bit.
TPixelFormat DevicePixelFormat() {
  HDC dc = GetDC(nullptr);
  int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  ReleaseDC(nullptr, dc);
  switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 15: return pf15bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    default: return pf32bit;
  }
}

// For pfDevice it makes a bitmap compatible with the screen and leaves *bits null. Any other
// format becomes a DIB section built from MakeDibInfo, whose pixel memory is returned through
// *bits. The caller owns the returned handle, and a failed creation throws instead of returning
// null.
HBITMAP CreateImage(TPixelFormat format, int width, int height, const std::vector<RGBQUAD>& colors,
                    void** bits) {
  *bits = nullptr;
  HBITMAP result;
  if (format == pfDevice) {
    HDC screen = GetDC(nullptr);
    result = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
  } else {
    DibInfo info = MakeDibInfo(format, width, height, colors);
    result = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, bits, nullptr, 0);
  }
  if (!result) throw EOutOfResources("Out of system resources");
  return result;
}

}  // namespace

// The table is indexed directly by the enum's value, so format must be one of its nine positions.
// The entries holding 0 have no fixed bit count.
int PixelFormatBits(TPixelFormat format) {
  static const int kBits[] = {0, 1, 4, 8, 16, 16, 24, 32, 0};
  return kBits[format];
}

TBitmap::TBitmap() = default;

// The canvas goes first because its FreeContext deselects handle_ and the palette; they can only
// be deleted after that.
TBitmap::~TBitmap() {
  canvas_.reset();
  if (handle_) DeleteObject(handle_);
  if (palette_) DeleteObject(palette_);
}

// The canvas is created on first use. Wiring its OnChange makes drawing on it raise the bitmap's
// own Changed.
TCanvas* TBitmap::Canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TBitmapCanvas>(this);
    canvas_->OnChange = MakeEvent(this, &TBitmap::CanvasChanged);
  }
  return canvas_.get();
}

void TBitmap::CanvasChanged(TObject*) { Changed(this); }

// Releasing the memory context deselects handle_, so every path that replaces, deletes or gives
// out the handle calls this first.
void TBitmap::FreeContext() {
  if (canvas_) canvas_->FreeContext();
}

// Builds a new image of the requested format and size, fills it with the canvas brush, and blits
// the current image into its top-left corner, clipped to the smaller size. For example, growing
// 100×50 to 200×80 copies 100×50 and leaves the rest in the brush colour. ScopedGdiObject deletes
// the new image if a later step throws, and Release passes ownership to the caller.
HBITMAP TBitmap::CopyImage(TPixelFormat format, int width, int height, const std::vector<RGBQUAD>& colors,
                           void** bits) {
  ScopedGdiObject<HBITMAP> image(CreateImage(format, width, height, colors, bits));
  {
    // The inner scope ends before GdiFlush, so the destination context has deselected the image
    // before it is returned.
    ScopedMemoryDC dest(image.Get());
    TRect all{0, 0, width, height};
    ::FillRect(dest.Get(), &all, Canvas()->Brush()->Handle());
    if (handle_) {
      HDC source = Canvas()->Handle();
      // In a blit from monochrome to colour, 0 bits take the destination's text colour and 1 bits
      // take its background colour. Black text on white keeps the image black and white.
      if (Monochrome()) {
        SetTextColor(dest.Get(), RGB(0, 0, 0));
        SetBkColor(dest.Get(), RGB(255, 255, 255));
      }
      BitBlt(dest.Get(), 0, 0, std::min(width, width_), std::min(height, height_), source, 0, 0, SRCCOPY);
    }
  }
  // GdiFlush waits for batched drawing to finish before the caller reads the DIB bits directly.
  GdiFlush();
  return image.Release();
}

// This is the single place where the image is swapped. It takes ownership of handle, frees the
// canvas context so the old handle can be deleted, and drops the cached palette so Palette()
// rebuilds it from the new colours. A null handle gives a 0×0 image but keeps the last requested
// size. It never raises Changed; each caller does that.
void TBitmap::ReplaceImage(HBITMAP handle, TPixelFormat format, int width, int height, void* bits,
                           std::vector<RGBQUAD> colors) {
  FreeContext();
  if (handle_) DeleteObject(handle_);
  if (palette_) DeleteObject(palette_);
  palette_ = nullptr;
  handle_ = handle;
  bits_ = bits;
  width_ = handle ? width : 0;
  height_ = handle ? height : 0;
  if (handle) {
    askedWidth_ = width;
    askedHeight_ = height;
  }
  format_ = format;
  colors_ = std::move(colors);
}

// Negative sizes are clamped to 0, and the requested size is recorded even when nothing else
// changes. A zero width or height empties the image but keeps its format and colours. Otherwise
// the pixels are copied into a new image, keeping the top-left corner.
void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  askedWidth_ = width;
  askedHeight_ = height;
  if (width == width_ && height == height_) return;
  if (width == 0 || height == 0) {
    ReplaceImage(nullptr, format_, 0, 0, nullptr, colors_);
  } else {
    // A fresh bitmap has no colour table yet, so its first sizing takes
    // DefaultColorTable(format_).
    std::vector<RGBQUAD> colors = colors_.empty() ? DefaultColorTable(format_) : colors_;
    void* bits;
    HBITMAP image = CopyImage(format_, width, height, colors, &bits);
    ReplaceImage(image, format_, width, height, bits, std::move(colors));
  }
  Changed(this);
}

// pfCustom cannot be asked for. A non-empty image is converted by blitting it into a new image of
// the new format. Either way the colour table becomes the new format's default, so a table set
// earlier is not kept.
void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == pfCustom) throw EInvalidGraphicOperation("Invalid pixel format");
  if (format == format_) return;
  std::vector<RGBQUAD> colors = DefaultColorTable(format);
  if (!handle_) {
    ReplaceImage(nullptr, format, 0, 0, nullptr, std::move(colors));
  } else {
    void* bits;
    HBITMAP image = CopyImage(format, width_, height_, colors, &bits);
    ReplaceImage(image, format, width_, height_, bits, std::move(colors));
  }
  Changed(this);
}

// bmDDB means a device bitmap. A DIB takes 1 bit when the image is monochrome and the screen's
// depth otherwise.
void TBitmap::SetHandleType(TBitmapHandleType type) {
  if (type == HandleType()) return;
  if (type == bmDDB)
    SetPixelFormat(pfDevice);
  else
    SetPixelFormat(Monochrome() ? pf1bit : DevicePixelFormat());
}

// pf1bit is always monochrome. A device bitmap is monochrome only with 1 bit and 1 plane. Every
// other DIB format, and an empty device bitmap, counts as colour.
bool TBitmap::Monochrome() const {
  if (format_ == pf1bit) return true;
  if (format_ != pfDevice || !handle_) return false;
  BITMAP bm{};
  GetObjectA(handle_, sizeof(bm), &bm);
  return bm.bmBitsPixel == 1 && bm.bmPlanes == 1;
}

void TBitmap::SetMonochrome(bool value) {
  if (value == Monochrome()) return;
  SetPixelFormat(value ? pf1bit : pfDevice);
}

// The palette is built from the colour table on first request and cached in palette_ while the
// method stays const. 1-bit images and images without a colour table get none, and ReplaceImage
// deletes the cache.
HPALETTE TBitmap::Palette() const {
  if (!palette_ && !colors_.empty() && format_ != pf1bit) palette_ = CreatePaletteFromTable(colors_);
  return palette_;
}

// The canvas context is freed first, so the caller receives a handle it can select elsewhere; the
// bitmap still owns it.
HBITMAP TBitmap::Handle() {
  FreeContext();
  return handle_;
}

// Takes ownership of handle. A bottom-up DIB section of a recognised format is kept as it is, with
// its bits and colour table; anything else is adopted as a device bitmap. A handle GetObjectA
// cannot describe throws before anything changes.
void TBitmap::SetHandle(HBITMAP handle) {
  if (handle == handle_) return;
  if (!handle) {
    ReplaceImage(nullptr, format_, 0, 0, nullptr, {});
    Changed(this);
    return;
  }
  DIBSECTION ds{};
  int got = GetObjectA(handle, sizeof(ds), &ds);
  if (got == 0) throw EInvalidGraphic("Invalid bitmap handle");
  // A positive biHeight means rows stored bottom-up, which is the order ScanLine's row arithmetic
  // assumes.
  if (got == sizeof(DIBSECTION) && ds.dsBm.bmBits && ds.dsBmih.biHeight > 0) {
    TPixelFormat format = PixelFormatOfDib(ds.dsBmih.biBitCount, ds.dsBmih.biCompression, ds.dsBitfields);
    std::vector<RGBQUAD> colors;
    if (ds.dsBmih.biBitCount <= 8) {
      ScopedMemoryDC dc(handle);
      // The table is sized for the full bit depth (8 bits gives 256 entries) and then shrunk to
      // the count GetDIBColorTable actually returned.
      colors.resize(std::size_t(1) << ds.dsBmih.biBitCount);
      colors.resize(GetDIBColorTable(dc.Get(), 0, UINT(colors.size()), colors.data()));
    }
    if (format != pfCustom) {
      ReplaceImage(handle, format, ds.dsBm.bmWidth, ds.dsBm.bmHeight, ds.dsBm.bmBits, std::move(colors));
      Changed(this);
      return;
    }
  }
  // A device bitmap, or a DIB section laid out other than this class keeps
  // them (top-down, unusual masks): adopt a device copy.
  ReplaceImage(handle, pfDevice, ds.dsBm.bmWidth, std::abs(ds.dsBm.bmHeight), nullptr, {});
  // A DIB section that was not kept as it was, such as a top-down one or one of format pfCustom,
  // is converted to a 32-bit DIB. SetPixelFormat copies it, and ReplaceImage deletes the adopted
  // handle.
  if (got == sizeof(DIBSECTION) && ds.dsBm.bmBits) SetPixelFormat(pf32bit);
  Changed(this);
}

// The caller receives the current handle and owns it from then on; the bitmap carries on with an
// identical copy. The copy is made while the old handle is still selected in the canvas. Only then
// is the context freed and handle_ nulled, so ReplaceImage does not delete the handle that is
// being released.
HBITMAP TBitmap::ReleaseHandle() {
  if (!handle_) return nullptr;
  void* bits;
  HBITMAP copy = CopyImage(format_, width_, height_, colors_, &bits);
  FreeContext();
  HBITMAP released = std::exchange(handle_, nullptr);
  ReplaceImage(copy, format_, width_, height_, bits, colors_);
  return released;
}

// The byte length of one row, from the width and the format's bit count through DibStride.
int TBitmap::ScanLineStride() const { return DibStride(width_, PixelFormatBits(format_)); }

// A device bitmap is first turned into a DIB, so asking for a scan line can change the format. The
// rows are bottom-up: with a height of 10, row 0 starts at 9 × stride and row 9 at 0. GdiFlush
// lets pending drawing land before the memory is touched.
void* TBitmap::ScanLine(int row) {
  if (format_ == pfDevice) SetHandleType(bmDIB);
  if (!bits_ || row < 0 || row >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
  GdiFlush();
  return static_cast<Byte*>(bits_) + std::size_t(height_ - 1 - row) * ScanLineStride();
}

// Null empties the image but keeps this bitmap's own format. Another TBitmap is copied into a new
// image of its format, size and colours, and its transparency settings come with it.
// Self-assignment does nothing, and any other source goes to the base class.
void TBitmap::Assign(TPersistent* source) {
  if (!source) {
    ReplaceImage(nullptr, format_, 0, 0, nullptr, {});
    Changed(this);
    return;
  }
  auto* bitmap = dynamic_cast<TBitmap*>(source);
  if (!bitmap) {
    TPersistent::Assign(source);
    return;
  }
  if (bitmap == this) return;
  if (bitmap->Empty()) {
    ReplaceImage(nullptr, bitmap->format_, 0, 0, nullptr, bitmap->colors_);
  } else {
    void* bits;
    HBITMAP image = bitmap->CopyImage(bitmap->format_, bitmap->width_, bitmap->height_, bitmap->colors_, &bits);
    ReplaceImage(image, bitmap->format_, bitmap->width_, bitmap->height_, bits, bitmap->colors_);
  }
  transparentColor_ = bitmap->transparentColor_;
  transparentMode_ = bitmap->transparentMode_;
  TGraphic::SetTransparent(bitmap->Transparent());
  Changed(this);
}

// --- Transparency -----------------------------------------------------------

TColor TBitmap::TransparentColor() {
  // A fixed colour, once set, wins. Otherwise an empty image gives clDefault, a monochrome one
  // gives white, and any other gives its bottom-left pixel (column 0, row height_ − 1).
  if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return ColorToRGB(transparentColor_);
  if (Empty()) return clDefault;
  if (Monochrome()) return clWhite;
  return Canvas()->Pixels(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
  // Nothing is done when the colour is the same and the mode already matches it, clDefault going
  // with tmAuto.
  if (color == transparentColor_ && (color == clDefault) == (transparentMode_ == tmAuto)) return;
  transparentColor_ = color;
  transparentMode_ = color == clDefault ? tmAuto : tmFixed;
  Changed(this);
}

// Switching to tmFixed freezes the colour computed now, such as the current bottom-left pixel, so
// later drawing does not move it.
void TBitmap::SetTransparentMode(TTransparentMode mode) {
  if (mode == transparentMode_) return;
  if (mode == tmAuto)
    transparentColor_ = clDefault;
  else
    transparentColor_ = TransparentColor();
  transparentMode_ = mode;
  Changed(this);
}

// The caller owns the returned device monochrome mask. The source context's background colour is
// changed only for the blit and then restored.
HBITMAP TBitmap::MakeMask(TColor color) {
  // Colour-to-monochrome blits turn pixels of the source's background
  // colour white and every other pixel black.
  HBITMAP mask = CreateBitmap(width_, height_, 1, 1, nullptr);
  if (!mask) throw EOutOfResources("Out of system resources");
  ScopedMemoryDC dest(mask);
  HDC source = Canvas()->Handle();
  COLORREF oldBk = SetBkColor(source, static_cast<COLORREF>(ColorToRGB(color)));
  BitBlt(dest.Get(), 0, 0, width_, height_, source, 0, 0, SRCCOPY);
  SetBkColor(source, oldBk);
  return mask;
}

// Turns the image itself into a 1-bit DIB: pixels of the transparent colour become white and all
// others black. The device mask is copied into a DIB so the bitmap keeps bits that ScanLine and
// saving can reach.
void TBitmap::Mask(TColor transparentColor) {
  if (Empty()) return;
  HBITMAP mask = MakeMask(transparentColor);
  std::vector<RGBQUAD> colors = DefaultColorTable(pf1bit);
  void* bits;
  HBITMAP image = CreateImage(pf1bit, width_, height_, colors, &bits);
  {
    ScopedMemoryDC source(mask);
    ScopedMemoryDC dest(image);
    BitBlt(dest.Get(), 0, 0, width_, height_, source.Get(), 0, 0, SRCCOPY);
  }
  DeleteObject(mask);
  GdiFlush();
  ReplaceImage(image, pf1bit, width_, height_, bits, std::move(colors));
  Changed(this);
}

// Drawing with a transparent colour: the destination is XORed with the
// image, the mask clears the opaque part, a second XOR leaves the image
// there and the untouched destination elsewhere. Three blits, no
// TransparentBlt (missing on the oldest systems).
void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
  // The palette is selected and realised in the destination so the image's colours map onto it.
  // COLORONCOLOR drops rows and columns when shrinking instead of mixing them.
  if (Empty()) return;
  HDC dest = canvas->Handle();
  HDC source = Canvas()->Handle();
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  HPALETTE palette = Palette();
  HPALETTE oldPalette = palette ? SelectPalette(dest, palette, TRUE) : nullptr;
  if (palette) RealizePalette(dest);
  int oldStretch = SetStretchBltMode(dest, COLORONCOLOR);
  // Black text and a white background make the monochrome mask, and any monochrome image, come out
  // black and white on a colour destination. SRCAND then keeps the destination under white and
  // clears it under black.
  COLORREF oldText = SetTextColor(dest, RGB(0, 0, 0));
  COLORREF oldBk = SetBkColor(dest, RGB(255, 255, 255));
  if (Transparent()) {
    HBITMAP mask = MakeMask(TransparentColor());
    {
      ScopedMemoryDC maskDC(mask);
      StretchBlt(dest, rect.left, rect.top, w, h, source, 0, 0, width_, height_, SRCINVERT);
      StretchBlt(dest, rect.left, rect.top, w, h, maskDC.Get(), 0, 0, width_, height_, SRCAND);
      StretchBlt(dest, rect.left, rect.top, w, h, source, 0, 0, width_, height_, SRCINVERT);
    }
    DeleteObject(mask);
  } else {
    // Without transparency, the image is drawn with the target canvas's own copy mode.
    StretchBlt(dest, rect.left, rect.top, w, h, source, 0, 0, width_, height_, canvas->CopyMode());
  }
  // The destination context's state is restored in reverse order, leaving the caller's canvas as
  // it was.
  SetTextColor(dest, oldText);
  SetBkColor(dest, oldBk);
  SetStretchBltMode(dest, oldStretch);
  if (palette) SelectPalette(dest, oldPalette, TRUE);
}

// --- BMP files and resources ------------------------------------------------

void TBitmap::LoadFromDIB(const Byte* dib, std::size_t size, std::size_t bitsOffset) {
  // The current image is replaced only after the new one is complete. If SetDIBits fails, the new
  // image is deleted and the old one stays.
  DibLayout layout = ParseDib(dib, size, bitsOffset);
  std::vector<RGBQUAD> colors = layout.colors;
  if (colors.empty()) colors = DefaultColorTable(layout.format);
  void* bits = nullptr;
  HBITMAP image = CreateImage(layout.format, layout.width, layout.height, colors, &bits);
  if (layout.direct) {
    CopyDibRows(layout, dib, bits);
  } else {
    // Run-length and unusual bit-field images: GDI decodes them.
    DibInfo info = SourceDibInfo(layout);
    HDC screen = GetDC(nullptr);
    // SetDIBits returns the number of rows it converted, and 0 means the data could not be
    // decoded.
    int rows = SetDIBits(screen, image, 0, UINT(layout.height), dib + layout.bitsOffset, info.Get(), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows == 0) {
      DeleteObject(image);
      throw EInvalidGraphic("Bitmap image is not valid");
    }
  }
  GdiFlush();
  ReplaceImage(image, layout.format, layout.width, layout.height, bits, std::move(colors));
  Changed(this);
}

// The DIB starts after the file header, and the bits offset read from that header is passed on.
void TBitmap::LoadFromBmpFile(const std::vector<Byte>& file) {
  std::size_t offset = BmpFileBitsOffset(file.data(), file.size());
  LoadFromDIB(file.data() + kBmpFileHeaderSize, file.size() - kBmpFileHeaderSize, offset);
}

void TBitmap::LoadFromStream(TStream* stream) { LoadFromBmpFile(ReadRestOfStream(stream)); }

// An empty bitmap writes nothing at all.
void TBitmap::SaveToStream(TStream* stream) {
  std::vector<Byte> file = SaveToBmpFile();
  if (!file.empty()) stream->WriteBuffer(file.data(), static_cast<std::int32_t>(file.size()));
}

// A DIB format is written straight from its bits after a flush. A device bitmap is first copied
// into a temporary DIB, which is deleted once the file has been built.
std::vector<Byte> TBitmap::SaveToBmpFile() {
  if (Empty()) return {};
  if (format_ != pfDevice) {
    GdiFlush();
    return BuildBmpFile(format_, width_, height_, colors_, bits_);
  }
  // A device bitmap is written as a DIB of the device's depth.
  TPixelFormat format = Monochrome() ? pf1bit : DevicePixelFormat();
  std::vector<RGBQUAD> colors = DefaultColorTable(format);
  void* bits;
  HBITMAP copy = CopyImage(format, width_, height_, colors, &bits);
  std::vector<Byte> file = BuildBmpFile(format, width_, height_, colors, bits);
  DeleteObject(copy);
  return file;
}

// The stored form is a 32-bit length followed by a BMP file. A negative length, or one larger than
// what remains in the stream, is rejected before any allocation.
void TBitmap::ReadData(TStream* stream) {
  std::int32_t size = 0;
  stream->ReadBuffer(&size, sizeof(size));
  if (size < 0 || size > stream->Size() - stream->Position()) throw EInvalidGraphic("Bitmap image is not valid");
  std::vector<Byte> file(static_cast<std::size_t>(size));
  if (size > 0) stream->ReadBuffer(file.data(), size);
  LoadFromBmpFile(file);
}

// Mirrors ReadData; an empty bitmap writes a length of 0 and no file.
void TBitmap::WriteData(TStream* stream) {
  std::vector<Byte> file = SaveToBmpFile();
  auto size = static_cast<std::int32_t>(file.size());
  stream->WriteBuffer(&size, sizeof(size));
  if (size > 0) stream->WriteBuffer(file.data(), size);
}

// Resource type 2 is RT_BITMAP. A bitmap resource has no BMP file header, so 0 is passed as the
// bits offset.
void TBitmap::LoadFromResourceName(HINSTANCE instance, const std::string& name) {
  HRSRC resource = FindResourceA(instance, name.c_str(), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
  if (!resource) throw EResNotFound("Resource " + name + " not found");
  HGLOBAL loaded = LoadResource(instance, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) throw EResNotFound("Resource " + name + " not found");
  LoadFromDIB(static_cast<const Byte*>(data), SizeofResource(instance, resource), 0);
}

// The same as LoadFromResourceName, with the numeric id turned into a resource name by
// MAKEINTRESOURCEA.
void TBitmap::LoadFromResourceID(HINSTANCE instance, int id) {
  HRSRC resource = FindResourceA(instance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));
  if (!resource) throw EResNotFound("Resource " + std::to_string(id) + " not found");
  HGLOBAL loaded = LoadResource(instance, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) throw EResNotFound("Resource " + std::to_string(id) + " not found");
  LoadFromDIB(static_cast<const Byte*>(data), SizeofResource(instance, resource), 0);
}

// --- The clipboard ----------------------------------------------------------

namespace {

// The palette's colours as a colour table, at most 256 of them.
std::vector<RGBQUAD> PaletteColors(HPALETTE palette) {
  // GetPaletteEntries returns how many entries it copied, so a failure gives an empty table.
  // PALETTEENTRY stores red first while RGBQUAD stores blue first, hence the reordering.
  PALETTEENTRY entries[256];
  UINT count = GetPaletteEntries(palette, 0, 256, entries);
  std::vector<RGBQUAD> colors(count);
  for (UINT i = 0; i < count; ++i) colors[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  return colors;
}

}  // namespace

// The clipboard keeps owning its bitmap: the image is copied through a blit,
// which maps the colours to the palette's when there is one. A palette
// belongs only to a palette bitmap: programs that also serve palette
// displays put one beside a full-colour bitmap, and the system offers one
// beside a device-independent bitmap, whose colours it would take away.
void TBitmap::LoadFromClipboardFormat(Word format, HANDLE data, HPALETTE palette) {
  // Only CF_BITMAP is accepted. The palette is ignored when the source has more than 8 bits per
  // pixel; for example, 24 × 1 drops it while 8 × 1 keeps it. With a palette the copy is an 8-bit
  // DIB holding its colours; otherwise it is a device bitmap.
  BITMAP description{};
  if (format != CF_BITMAP || !data || !GetObjectA(data, sizeof(description), &description))
    throw EInvalidGraphic("Unsupported clipboard format");
  const int width = description.bmWidth, height = std::abs(description.bmHeight);
  if (description.bmBitsPixel * description.bmPlanes > 8) palette = nullptr;
  std::vector<RGBQUAD> colors = palette ? PaletteColors(palette) : std::vector<RGBQUAD>{};
  const TPixelFormat imageFormat = colors.empty() ? pfDevice : pf8bit;
  void* bits = nullptr;
  ScopedGdiObject<HBITMAP> image(CreateImage(imageFormat, width, height, colors, &bits));
  {
    ScopedMemoryDC source(static_cast<HBITMAP>(data));
    ScopedMemoryDC dest(image.Get());
    HPALETTE old = palette ? SelectPalette(source.Get(), palette, FALSE) : nullptr;
    if (palette) RealizePalette(source.Get());
    BitBlt(dest.Get(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY);
    if (palette) SelectPalette(source.Get(), old, FALSE);
  }
  GdiFlush();
  ReplaceImage(image.Release(), imageFormat, width, height, bits, std::move(colors));
  Changed(this);
}

// A palette bitmap goes in its own format, its palette beside it, so that
// it comes back as one; any other as a device bitmap.
void TBitmap::SaveToClipboardFormat(Word& format, HANDLE& data, HPALETTE& palette) {
  // The caller receives a new bitmap and, for a palette bitmap, a new palette, and owns both. A
  // bitmap counts as a palette bitmap when Palette() returns one, which means a colour table and a
  // format other than 1 bit.
  if (Empty()) throw EInvalidGraphicOperation("Cannot put an empty bitmap on the clipboard");
  const bool paletted = Palette() != nullptr;
  void* bits = nullptr;
  HBITMAP copy = paletted ? CopyImage(format_, width_, height_, colors_, &bits)
                          : CopyImage(pfDevice, width_, height_, {}, &bits);
  format = CF_BITMAP;
  data = copy;
  palette = paletted ? CreatePaletteFromTable(colors_) : nullptr;
}
