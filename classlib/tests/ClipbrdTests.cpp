// Pictures on the clipboard. The clipboard belongs to the desktop, which this
// program has to itself.
#include <gtest/gtest.h>

#include <cstring>

#include "Clipbrd.hpp"
#include "GraphicsScoped.hpp"

namespace {

const COLORREF kColors[] = {RGB(10, 20, 30), RGB(200, 100, 50), RGB(7, 250, 9)};

// An 8-bit image of three colours of its own, (x + y) mod 3 in each pixel.
void MakeThreeColourBitmap(TBitmap& bitmap, int width, int height) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[3];
  } info{};
  info.header = {sizeof(BITMAPINFOHEADER), width, height, 1, 8, BI_RGB, 0, 0, 0, 3, 0};
  for (int i = 0; i < 3; ++i)
    info.colors[i] = RGBQUAD{GetBValue(kColors[i]), GetGValue(kColors[i]), GetRValue(kColors[i]), 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  const int stride = (width + 3) & ~3;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) static_cast<Byte*>(bits)[(height - 1 - y) * stride + x] = Byte((x + y) % 3);
  bitmap.SetHandle(section);
}

TEST(ClipboardPictures, AnEightBitBitmapTravelsWithItsPaletteAndTextIsNoPicture) {
  TBitmap bitmap;
  MakeThreeColourBitmap(bitmap, 7, 5);
  ASSERT_EQ(bitmap.PixelFormat(), pf8bit);
  PALETTEENTRY sent[256];
  const UINT count = GetPaletteEntries(bitmap.Palette(), 0, 256, sent);
  ASSERT_GE(count, 3u);
  Clipboard()->Assign(&bitmap);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  EXPECT_TRUE(Clipboard()->HasFormat(CF_PALETTE));

  TBitmap back;
  back.Assign(Clipboard());
  TPicture picture;
  picture.Assign(Clipboard());
  auto* pictured = dynamic_cast<TBitmap*>(picture.Graphic());
  ASSERT_NE(pictured, nullptr);
  for (TBitmap* read : {&back, pictured}) {
    ASSERT_EQ(read->PixelFormat(), pf8bit);
    PALETTEENTRY entries[256];
    ASSERT_EQ(GetPaletteEntries(read->Palette(), 0, 256, entries), count);
    for (UINT i = 0; i < count; ++i) {
      EXPECT_EQ(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue),
                RGB(sent[i].peRed, sent[i].peGreen, sent[i].peBlue))
          << i;
    }
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x)
        ASSERT_EQ(static_cast<COLORREF>(read->Canvas()->Pixels(x, y)), kColors[(x + y) % 3]) << x << "," << y;
  }

  // Text put there replaces the picture, and no graphic class reads it.
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 6);
  std::memcpy(GlobalLock(text), "plain", 6);
  GlobalUnlock(text);
  Clipboard()->SetAsHandle(CF_TEXT, text);
  EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
  EXPECT_THROW(picture.Assign(Clipboard()), EInvalidGraphic);
  EXPECT_THROW(back.Assign(Clipboard()), EInvalidGraphic);
}

}  // namespace
