// Pictures on the clipboard. The clipboard belongs to the desktop, which this
// program has to itself.
#include <gtest/gtest.h>

#include <cstring>

#include "Clipbrd.hpp"

namespace {

TEST(ClipboardPictures, AnEightBitBitmapTravelsWithItsPaletteAndTextIsNoPicture) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetSize(7, 5);
  const TColor colors[] = {clRed, clTeal, TColor(0x336699)};  // entries of the 8-bit colour table
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) bitmap.Canvas()->SetPixels(x, y, colors[(x + y) % 3]);
  PALETTEENTRY sent[256];
  const UINT count = GetPaletteEntries(bitmap.Palette(), 0, 256, sent);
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
    EXPECT_EQ(std::memcmp(entries, sent, count * sizeof(PALETTEENTRY)), 0);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(read->Canvas()->Pixels(x, y), colors[(x + y) % 3]) << x << "," << y;
  }

  // A second picture in one opening leaves nothing of the first; a palette
  // beside a full-colour bitmap (as programs serving palette displays put it).
  TBitmap full;
  full.SetPixelFormat(pf24bit);
  full.SetSize(64, 16);
  for (int i = 0; i < 64 * 16; ++i) full.Canvas()->SetPixels(i % 64, i / 64, TColor(i * 0x4001));
  struct { WORD version = 0x300, count = 16; PALETTEENTRY entries[16] = {}; } sixteen;
  Clipboard()->Open();
  Clipboard()->Assign(&bitmap);
  Clipboard()->Assign(&full);
  EXPECT_FALSE(Clipboard()->HasFormat(CF_PALETTE));
  Clipboard()->SetAsHandle(CF_PALETTE, CreatePalette(reinterpret_cast<LOGPALETTE*>(&sixteen)));
  Clipboard()->Close();
  back.Assign(Clipboard());
  for (int i = 0; i < 64 * 16; ++i) ASSERT_EQ(back.Canvas()->Pixels(i % 64, i / 64), TColor(i * 0x4001)) << i;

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
