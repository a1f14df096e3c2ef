// The PNG picture's TGraphic face: drawing (opaque, masked, alpha-blended),
// conversion to and from bitmaps, the GDI palette, resources, and the unit's
// registration with the picture class.
#include <cstring>
#include <memory>

#include "pngimage.hpp"

static_assert(sizeof(TPNGBitmapInfoHeader) == sizeof(BITMAPINFOHEADER));
static_assert(sizeof(TPNGRGBQuad) == sizeof(RGBQUAD));
static_assert(sizeof(TPNGBitmapInfo) == sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));

namespace {

// The image's own bitmap info (header plus colour table) is handed to GDI as a BITMAPINFO; the
// static_asserts above guarantee that the two layouts have the same size.
const BITMAPINFO* InfoOf(const TChunkIHDR& header) {
  return reinterpret_cast<const BITMAPINFO*>(&header.BitmapInfo());
}

// A memory context that owns its bitmap, selected into it for its life.
class TMemoryContext {
 public:
  TMemoryContext(HDC compatibleWith, HBITMAP bitmap)
      : dc_(CreateCompatibleDC(compatibleWith)), bitmap_(bitmap) {
    // The old object is saved only when the bitmap was actually selected, so the destructor
    // restores exactly what it replaced.
    if (dc_ && bitmap_) old_ = SelectObject(dc_, bitmap_);
  }
  ~TMemoryContext() {
    if (dc_) {
      // GDI will not delete a bitmap that is still selected into a context, so the original object
      // goes back in before DeleteDC and DeleteObject.
      if (old_) SelectObject(dc_, old_);
      DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
  }
  TMemoryContext(const TMemoryContext&) = delete;
  TMemoryContext& operator=(const TMemoryContext&) = delete;

  // Both the context and the bitmap must exist. Callers return or throw when this is false instead
  // of drawing into a half-built context.
  bool Valid() const { return dc_ && bitmap_; }
  HDC DC() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_ = nullptr;
};

// The screen's context for as long as the object lives.
class TScreenContext {
 public:
  TScreenContext() : dc_(GetDC(nullptr)) {}
  ~TScreenContext() {
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  TScreenContext(const TScreenContext&) = delete;
  TScreenContext& operator=(const TScreenContext&) = delete;
  HDC DC() const { return dc_; }

 private:
  HDC dc_;
};

// Rounded blend of one channel with alpha from 0 to 255. With alpha 0, source 50 and dest 100: (0
// + 25500 + 255) >> 8 = 100, so the destination is kept. With alpha 255, source 200 and dest 30:
// (51000 + 0 + 255) >> 8 = 200, so the source replaces it.
inline Byte Blend(int source, int alpha, int dest) {
  return Byte((source * alpha + (255 - alpha) * dest + 255) >> 8);
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawing.

void TPNGObject::Draw(TCanvas* canvas, const TRect& rect) {
  // A picture with no header, or a header with no decoded pixels, leaves the canvas untouched.
  if (!HasHeader() || !HeaderChunk()->HasImageData()) return;
  HDC dc = canvas->Handle();
  // Binary transparency uses the mask path and partial transparency the per-pixel blend. Every
  // other kind is copied opaque, ignoring any alpha.
  switch (TransparencyKind()) {
    case ptkBinary: DrawMaskedTransparent(dc, rect); break;
    case ptkPartial: DrawAlphaBlended(dc, rect); break;
    default: DrawOpaque(dc, rect); break;
  }
}

void TPNGObject::DrawOpaque(HDC dc, const TRect& rect) {
  const TChunkIHDR& header = *HeaderChunk();
  // Stretches the whole image to the rectangle. StretchDIBits reads the pixels straight from the
  // header's own image memory and colour table.
  StretchDIBits(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0,
                int(header.Width), int(header.Height), header.ImageData(), InfoOf(header),
                DIB_RGB_COLORS, SRCCOPY);
}

// The image is first turned into a mask of its transparent colour; the
// destination survives where the mask is set and the image is painted where
// it is clear. The mask blits work on every Windows version, which has no
// transparent blit of its own before Windows 98.
void TPNGObject::DrawMaskedTransparent(HDC dc, const TRect& rect) {
  const TChunkIHDR& header = *HeaderChunk();
  const int width = int(header.Width), height = int(header.Height);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const BITMAPINFO* info = InfoOf(header);
  TMemoryContext image(dc, CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, header.ImageData(),
                                          info, DIB_RGB_COLORS));
  // The mask and its inverse are monochrome at the destination size. The image stays at its own
  // size and is stretched on each blit that uses it.
  TMemoryContext mask(dc, CreateBitmap(w, h, 1, 1, nullptr));
  TMemoryContext inverse(dc, CreateBitmap(w, h, 1, 1, nullptr));
  TMemoryContext result(dc, CreateCompatibleBitmap(dc, w, h));
  if (!image.Valid() || !mask.Valid() || !inverse.Valid() || !result.Valid()) return;
  // The default stretch mode ANDs the pixels it drops when shrinking, which
  // would mix colours and key colour into pixels the image does not have.
  for (HDC context : {image.DC(), mask.DC(), result.DC()}) SetStretchBltMode(context, COLORONCOLOR);

  // When a colour bitmap is blitted to a monochrome one, pixels equal to the source background
  // colour become white and all others black. The key colour is therefore the background here,
  // which makes the mask white exactly where the image is transparent. The old colour is restored
  // right after.
  const COLORREF oldBack = SetBkColor(image.DC(), COLORREF(KeyColor()));
  StretchBlt(mask.DC(), 0, 0, w, h, image.DC(), 0, 0, width, height, SRCCOPY);
  SetBkColor(image.DC(), oldBack);
  BitBlt(inverse.DC(), 0, 0, w, h, mask.DC(), 0, 0, NOTSRCCOPY);
  // The destination area is copied into the result first. ANDing it with the mask keeps it where
  // the mask is white (key colour) and blacks it out elsewhere.
  BitBlt(result.DC(), 0, 0, w, h, dc, rect.left, rect.top, SRCCOPY);
  BitBlt(result.DC(), 0, 0, w, h, mask.DC(), 0, 0, SRCAND);
  // ANDing with the inverse, stretched back to image size, blackens the key pixels of the
  // temporary image. The OR on the next line then adds only the opaque pixels over the black holes
  // left in the result.
  StretchBlt(image.DC(), 0, 0, width, height, inverse.DC(), 0, 0, w, h, SRCAND);
  StretchBlt(result.DC(), 0, 0, w, h, image.DC(), 0, 0, width, height, SRCPAINT);
  BitBlt(dc, rect.left, rect.top, w, h, result.DC(), 0, 0, SRCCOPY);
}

namespace {

// Blends one image row into one row of the 32-bit top-down destination.
void BlendRow(const TChunkIHDR& header, const TChunktRNS* trns, std::uint32_t y, Byte* dest) {
  // In the non-indexed branch, source rows are 3 bytes per pixel in blue, green, red order. Alpha,
  // when present, is a separate plane of one byte per pixel, Width bytes per row.
  const Byte* row = header.RowAddress(y);
  const Byte* alpha = header.ImageAlpha() ? header.ImageAlpha() + std::size_t(y) * header.Width
                                          : nullptr;
  // The destination advances 4 bytes per pixel. The fourth byte is never written.
  for (std::uint32_t x = 0; x < header.Width; ++x, dest += 4) {
    int blue, green, red, a;
    if (!header.Indexed()) {
      const Byte* s = row + x * 3;
      blue = s[0];
      green = s[1];
      red = s[2];
      a = alpha ? alpha[x] : 255;
    } else if (header.ColorType == 3) {
      const int index = pngimage_detail::ReadIndex(row, x, header.BitCount());
      const TPNGRGBQuad& entry = header.BitmapInfo().bmiColors[index];
      blue = entry.rgbBlue;
      green = entry.rgbGreen;
      red = entry.rgbRed;
      // A palette image takes each pixel's alpha from the tRNS entry for its index. Without tRNS
      // every entry is fully opaque.
      a = trns ? trns->AlphaValues[index] : 255;
    } else {
      // Gray + alpha blends the stored gray index itself.
      blue = green = red = row[x];
      a = alpha ? alpha[x] : 255;
    }
    dest[0] = Blend(blue, a, dest[0]);
    dest[1] = Blend(green, a, dest[1]);
    dest[2] = Blend(red, a, dest[2]);
  }
}

}  // namespace

// Only the image's own width and height are blended, starting at the rectangle's top-left corner.
// The rest of the rectangle is left alone, and the image is not stretched.
void TPNGObject::DrawAlphaBlended(HDC dc, const TRect& rect) {
  const TChunkIHDR& header = *HeaderChunk();
  const int width = int(header.Width), height = int(header.Height);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the section top-down, so row y starts at y * width * 4. 32-bit rows
  // never need padding.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // A null compatible context gives a screen-compatible memory context. The section is owned and
  // deleted with it.
  TMemoryContext buffer(nullptr, section);
  if (!buffer.Valid() || !bits) throw EPNGOutMemory();

  // The current destination pixels are copied in so that each one can be blended with its image
  // pixel.
  BitBlt(buffer.DC(), 0, 0, width, height, dc, rect.left, rect.top, SRCCOPY);
  // GdiFlush makes sure the batched BitBlt has finished writing the section before its bits are
  // read and changed directly.
  GdiFlush();
  const TChunktRNS* trns = Chunks().Find<TChunktRNS>();
  for (int y = 0; y < height; ++y)
    BlendRow(header, trns, std::uint32_t(y), static_cast<Byte*>(bits) + std::size_t(y) * width * 4);
  BitBlt(dc, rect.left, rect.top, width, height, buffer.DC(), 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------------------
// Palette.

HPALETTE TPNGObject::GetPalette() const {
  // The handle is created once and cached. Later calls return the cached handle until FreePalette
  // clears it. Without a header the cached value, normally null, is returned.
  if (paletteHandle_ || !HasHeader()) return static_cast<HPALETTE>(paletteHandle_);
  const TChunkIHDR& header = *HeaderChunk();
  // Only gray (colour type 0) and palette (colour type 3) images get a GDI palette. All other
  // types return null.
  if (header.ColorType != 0 && header.ColorType != 3) return nullptr;
  struct {
    WORD version, count;
    PALETTEENTRY entries[256];
  } palette{0x300, 256, {}};
  for (int i = 0; i < 256; ++i) {
    const TPNGRGBQuad& c = header.BitmapInfo().bmiColors[i];
    // The colour table stores blue, green, red, while PALETTEENTRY stores red, green, blue, so the
    // channels are reordered.
    palette.entries[i] = {c.rgbRed, c.rgbGreen, c.rgbBlue, 0};
  }
  paletteHandle_ = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette));
  return static_cast<HPALETTE>(paletteHandle_);
}

void TPNGObject::FreePalette() {
  if (paletteHandle_) DeleteObject(static_cast<HPALETTE>(paletteHandle_));
  paletteHandle_ = nullptr;
}

void TPNGObject::NotifyChanged() { Changed(this); }

// ---------------------------------------------------------------------------
// Assignment.

void TPNGObject::Assign(TPersistent* source) {
  if (auto* png = dynamic_cast<TPNGObject*>(source)) {
    AssignPNG(png);
    NotifyChanged();
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
    const bool transparent = bitmap->Transparent();
    // ColorToRGB resolves system colours. The mask keeps only the low 24 RGB bits.
    const TColor color = transparent ? ColorToRGB(bitmap->TransparentColor()) & 0xFFFFFF : 0;
    BuildFromBitmapHandle(bitmap->Handle(), transparent, color);
    NotifyChanged();
  } else {
    // Any other source goes to the base class. The tests show that assigning an icon this way
    // raises EConvertError.
    TGraphic::Assign(source);
  }
}

void TPNGObject::AssignTo(TPersistent* dest) {
  if (auto* png = dynamic_cast<TPNGObject*>(dest)) {
    // Copying into another PNG runs that object's Assign, so the change notification happens
    // there.
    png->Assign(this);
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(dest); bitmap && HasHeader()) {
    AssignToBitmap(bitmap);
  } else {
    TGraphic::AssignTo(dest);
  }
}

// The bitmap gets a DIB section of the image's own bit count and colour
// table, so that palette and gray images keep their exact colours.
void TPNGObject::AssignToBitmap(TBitmap* bitmap) {
  TChunkIHDR& header = *HeaderChunk();
  // An image whose layout cannot be expressed as a DIB is refused with the unsupported-format
  // error.
  if (!header.HasLayout()) throw EPngError(pnglang::EPNGUnsupportedFormatText);
  // The image memory is allocated here if it does not exist yet, so the memcpy below always has
  // ImageDataSize bytes to read.
  if (!header.HasImageData()) header.AllocateImageData();
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, InfoOf(header), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section || !bits) {
    if (section) DeleteObject(section);
    throw EPNGOutMemory();
  }
  // The copy relies on the section having exactly the image's row layout, because both are built
  // from the same bitmap info.
  std::memcpy(bits, header.ImageData(), std::size_t(header.ImageDataSize()));
  // The bitmap takes ownership of the section, so it is not deleted here afterwards.
  bitmap->SetHandle(section);
  if (TransparencyKind() == ptkBinary) {
    bitmap->SetTransparentColor(KeyColor());
    bitmap->SetTransparent(true);
  }
}

void TPNGObject::BuildFromBitmapHandle(HBITMAP handle, bool transparent, TColor transparentColor) {
  BITMAP description{};
  if (!handle || !GetObjectA(handle, sizeof(description), &description)) throw EPNGOutMemory();
  const int depth = description.bmBitsPixel * description.bmPlanes;
  // Indexed bitmaps keep their indexes and colour table; every other format
  // is fetched as 24-bit colours.
  const int bitCount = depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24;
  const int width = description.bmWidth;
  // A top-down bitmap reports a negative height. Its magnitude is used, and GetDIBits with the
  // positive height returns bottom-up rows.
  const int height = description.bmHeight < 0 ? -description.bmHeight : description.bmHeight;
  TPNGBitmapInfo info{};
  info.bmiHeader = {sizeof(TPNGBitmapInfoHeader), width, height, 1, std::uint16_t(bitCount),
                    BI_RGB, 0, 0, 0, 0, 0};
  // Each row is padded to whole 32-bit words. For example, 13 pixels at 24 bits need (312 + 31) /
  // 32 * 4 = 40 bytes per row.
  std::vector<Byte> bits(std::size_t((std::int64_t(bitCount) * width + 31) / 32 * 4) * height);
  TScreenContext screen;
  // For indexed formats, GetDIBits also fills info's colour table, which is passed on to
  // BuildFromDIBits. A return of zero means no lines were copied and is reported as out of memory.
  if (GetDIBits(screen.DC(), handle, 0, UINT(height), bits.data(),
                reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == 0)
    throw EPNGOutMemory();
  BuildFromDIBits(width, height, bitCount, bits.data(), info.bmiColors, transparent,
                  transparentColor);
}

// ---------------------------------------------------------------------------
// The clipboard.

void TPNGObject::SaveToClipboardFormat(Word& format, HANDLE& data, HPALETTE& palette) {
  TBitmap bitmap;
  bitmap.SetSize(Width(), Height());
  // Transparency is flattened: the image is drawn over the new bitmap's own pixels, which are
  // white in the clipboard test, and the clipboard receives no mask.
  Draw(bitmap.Canvas(), TRect{0, 0, Width(), Height()});
  bitmap.SaveToClipboardFormat(format, data, palette);
}

void TPNGObject::LoadFromClipboardFormat(Word format, HANDLE data, HPALETTE palette) {
  TBitmap bitmap;
  bitmap.LoadFromClipboardFormat(format, data, palette);
  // Clipboard bitmaps carry no transparent colour, so the result is always opaque.
  BuildFromBitmapHandle(bitmap.Handle(), false, 0);
  NotifyChanged();
}

// ---------------------------------------------------------------------------
// Resources and the unit.

void TPNGObject::LoadFromResourceName(HINSTANCE instance, const std::string& name) {
  // The resource is looked up first so that a missing name gives the PNG resource error. A failure
  // in the stream constructor is converted to the same error below.
  if (!FindResourceA(instance, name.c_str(), MAKEINTRESOURCEA(10)))  // RT_RCDATA
    throw EPNGCouldNotLoadResource();
  std::unique_ptr<TResourceStream> stream;
  try {
    stream = std::make_unique<TResourceStream>(instance, name, MAKEINTRESOURCEA(10));
  } catch (const Exception&) {
    throw EPNGCouldNotLoadResource();
  }
  LoadFromStream(stream.get());
}

namespace {

void InitPngImage() {
  // Chunk classes are registered only if none are registered yet, so a repeated initialisation
  // does not add them twice.
  if (!ChunkClassesRegistered()) AddStandardChunkClasses();
  TPicture::RegisterFileFormat("PNG", "Portable Network Graphics", ClassOf<TPNGObject>());
}

void DonePngImage() {
  // The picture class is unregistered before the chunk classes are cleared, which reverses the
  // order of InitPngImage.
  TPicture::UnregisterGraphicClass(ClassOf<TPNGObject>());
  ClearChunkClasses();
}

}  // namespace

const TUnitInfo pngimageUnit = {"pngimage", &InitPngImage, &DonePngImage};
