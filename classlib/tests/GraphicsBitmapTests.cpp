// TBitmap: scan-line layout, BMP files of every pixel format, malformed
// files, transparency, masks, conversions, handles and resources; TIcon.
#include <gtest/gtest.h>

#include <cstring>

#include "Graphics.hpp"
#include "GraphicsScoped.hpp"
#include "GraphicsTestSupport.hpp"

using namespace gfxtest;

namespace {

// Four quadrants: black, white, red, blue (black and white only for pf1bit).
void DrawQuadrants(TBitmap& bmp) {
  // The format is read first so a pf1bit bitmap gets only black and white; its two coloured
  // quadrants become white and black instead of red and blue.
  bool mono = bmp.PixelFormat() == pf1bit;
  int w = bmp.Width(), h = bmp.Height();
  TCanvas* c = bmp.Canvas();
  const TColor colors[4] = {clBlack, clWhite, mono ? clWhite : clRed, mono ? clBlack : clBlue};
  // Halves use integer division, so a 9x6 bitmap splits at x=4 and y=3 and the right and bottom
  // quadrants take the odd extra column.
  const TRect rects[4] = {{0, 0, w / 2, h / 2}, {w / 2, 0, w, h / 2}, {0, h / 2, w / 2, h}, {w / 2, h / 2, w, h}};
  for (int i = 0; i < 4; ++i) {
    c->Brush()->SetColor(colors[i]);
    c->FillRect(rects[i]);
  }
  c->SetPixels(1, 0, mono ? clWhite : clLime);  // breaks the symmetry
}

// Reads every pixel row by row through the canvas, so two bitmaps compare equal only if size,
// order and colours all match, whatever their formats.
std::vector<TColor> AllPixels(TBitmap& bmp) {
  std::vector<TColor> px;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) px.push_back(Px(bmp, x, y));
  return px;
}

// Saves the bitmap as a whole BMP file into a memory stream and returns its bytes.
std::vector<Byte> SaveBytes(TBitmap& bmp) {
  TMemoryStream stream;
  bmp.SaveToStream(&stream);
  return Bytes(stream);
}

// LoadBytes rewinds the stream to position 0, so LoadFromStream reads from the file's first byte.
void LoadFrom(TBitmap& bmp, const std::vector<Byte>& bytes) {
  TMemoryStream stream;
  LoadBytes(stream, bytes);
  bmp.LoadFromStream(&stream);
}

// Reads and writes little-endian fields by memcpy, which works at unaligned offsets such as 2, 22
// or 34 of a BMP header; the vector must already hold at least at+4 bytes.
std::uint32_t U32(const std::vector<Byte>& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
std::uint16_t U16(const std::vector<Byte>& b, std::size_t at) {
  std::uint16_t v;
  std::memcpy(&v, &b[at], 2);
  return v;
}
void Put32(std::vector<Byte>& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); }
void Put16(std::vector<Byte>& b, std::size_t at, std::uint16_t v) { std::memcpy(&b[at], &v, 2); }

// A BMP file with a 40-byte header; rows given top to bottom, padded here.
std::vector<Byte> MakeBmp24(int width, const std::vector<std::vector<TColor>>& rows, bool topDown) {
  int height = static_cast<int>(rows.size());
  // Rows are padded to a multiple of four bytes: width 3 gives 9 bytes, rounded to 12; width 2
  // gives 6, rounded to 8.
  int stride = (width * 3 + 3) & ~3;
  // 54 is the 14-byte file header plus the 40-byte info header; pixel data starts right after
  // them.
  std::vector<Byte> f(54 + stride * height, 0);
  f[0] = 'B';
  f[1] = 'M';
  Put32(f, 2, static_cast<std::uint32_t>(f.size()));
  Put32(f, 10, 54);
  Put32(f, 14, 40);
  Put32(f, 18, width);
  // A negative height marks a top-down file; for 3 rows the field holds -3 as two's complement.
  Put32(f, 22, static_cast<std::uint32_t>(topDown ? -height : height));
  Put16(f, 26, 1);
  Put16(f, 28, 24);
  for (int y = 0; y < height; ++y) {
    // File rows are stored bottom-up unless topDown, so with 3 rows input row 0 goes to file row
    // 2.
    int fileRow = topDown ? y : height - 1 - y;
    for (int x = 0; x < width; ++x) {
      Byte* p = &f[54 + fileRow * stride + x * 3];
      TColor c = rows[y][x];
      // Bytes are written blue, green, red, the BMP 24-bit order; B, G and R take those channels
      // from a TColor whose low byte is red.
      p[0] = Byte(B(c));
      p[1] = Byte(G(c));
      p[2] = Byte(R(c));
    }
  }
  return f;
}

}  // namespace

// --- Scan lines --------------------------------------------------------------------------

class GraphicsScanLine : public ::testing::TestWithParam<TPixelFormat> {};

TEST_P(GraphicsScanLine, RowsAreBottomUpAndPaddedToFourBytes) {
  TPixelFormat format = GetParam();
  auto bmp = MakeBitmap(format, 5, 3, clWhite);
  int bits = PixelFormatBits(format);
  // Stride is the bits of a row rounded up to 32: 5 pixels at 24 bits give (120+31)/32*4 = 16
  // bytes, at 1 bit (5+31)/32*4 = 4 bytes.
  int stride = (5 * bits + 31) / 32 * 4;
  EXPECT_EQ(bmp->ScanLineStride(), stride);
  auto* row0 = static_cast<Byte*>(bmp->ScanLine(0));
  auto* row1 = static_cast<Byte*>(bmp->ScanLine(1));
  auto* row2 = static_cast<Byte*>(bmp->ScanLine(2));
  // Row 0 at the highest address means the rows lie bottom-up in memory, with row 2 at the start
  // of the block.
  EXPECT_EQ(row0 - row1, stride) << "row 0 is the highest address";
  EXPECT_EQ(row1 - row2, stride);
  // Both ends of the row range are checked; 3 is one past the last row.
  EXPECT_THROW(bmp->ScanLine(3), EInvalidGraphicOperation);
  EXPECT_THROW(bmp->ScanLine(-1), EInvalidGraphicOperation);
}

// pfDevice is left out because it has no fixed bit count for the stride formula.
INSTANTIATE_TEST_SUITE_P(DibFormats, GraphicsScanLine,
                         ::testing::Values(pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit),
                         [](const auto& info) { return FormatName(info.param); });

TEST(GraphicsScanLine, PixelsAndScanLinesAgree) {
  auto bmp = MakeBitmap(pf24bit, 5, 3, clWhite);
  auto* top = static_cast<Byte*>(bmp->ScanLine(0));
  // Writes blue, green, red bytes directly into the top-left pixel; the canvas must read them back
  // as TColor 0x102030, red 0x30 in the low byte.
  top[0] = 0x10;  // blue
  top[1] = 0x20;  // green
  top[2] = 0x30;  // red
  EXPECT_EQ(Px(*bmp, 0, 0), 0x102030);
  bmp->Canvas()->SetPixels(4, 2, clRed);
  auto* bottom = static_cast<Byte*>(bmp->ScanLine(2));
  // Pixel x=4 of a 24-bit row starts at byte 4*3 = 12; blue, green and red follow in that order.
  EXPECT_EQ(bottom[12], 0);
  EXPECT_EQ(bottom[13], 0);
  EXPECT_EQ(bottom[14], 255);

  auto b16 = MakeBitmap(pf16bit, 3, 2, clBlack);
  b16->Canvas()->SetPixels(1, 0, clRed);
  // In 5-6-5 red fills the top five bits, 0xF800; in 5-5-5 green takes bits 5 to 9, 0x03E0.
  EXPECT_EQ(static_cast<std::uint16_t*>(b16->ScanLine(0))[1], 0xF800) << "5-6-5 red";
  auto b15 = MakeBitmap(pf15bit, 3, 2, clBlack);
  b15->Canvas()->SetPixels(1, 1, clLime);
  EXPECT_EQ(static_cast<std::uint16_t*>(b15->ScanLine(1))[1], 0x03E0) << "5-5-5 green";
  auto b1 = MakeBitmap(pf1bit, 10, 2, clWhite);
  b1->Canvas()->SetPixels(1, 1, clBlack);
  // 1-bit rows keep the leftmost pixel in the high bit; clearing x=1 in an all-white 0xFF byte
  // leaves 0xBF, while row 0 stays 0xFF.
  EXPECT_EQ(static_cast<Byte*>(b1->ScanLine(1))[0], 0xBF);
  EXPECT_EQ(static_cast<Byte*>(b1->ScanLine(0))[0], 0xFF);
}

TEST(GraphicsScanLine, DeviceBitmapBecomesADibFirst) {
  auto bmp = MakeBitmap(pfDevice, 4, 4, clRed);
  EXPECT_EQ(bmp->HandleType(), bmDDB);
  // Asking for a scan line turns the device-dependent bitmap into a DIB and keeps its pixels.
  ASSERT_NE(bmp->ScanLine(0), nullptr);
  EXPECT_EQ(bmp->HandleType(), bmDIB);
  EXPECT_EQ(Px(*bmp, 3, 3), clRed);
}

// --- BMP files ----------------------------------------------------------------------

class GraphicsBmpFile : public ::testing::TestWithParam<TPixelFormat> {};

TEST_P(GraphicsBmpFile, RoundTripKeepsFormatAndPixels) {
  TPixelFormat format = GetParam();
  auto bmp = MakeBitmap(format, 9, 6);
  DrawQuadrants(*bmp);
  std::vector<TColor> before = AllPixels(*bmp);
  std::vector<Byte> file = SaveBytes(*bmp);

  ASSERT_GE(file.size(), 54u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  // Offset 2 holds the file size, 14 the header size, 18 the width and 22 the height; a positive
  // height marks a bottom-up file.
  EXPECT_EQ(U32(file, 2), file.size());
  EXPECT_EQ(U32(file, 14), 40u);
  EXPECT_EQ(U32(file, 18), 9u);
  EXPECT_EQ(U32(file, 22), 6u) << "bottom-up";
  // The bit count is read from offset 28 so the size check also works for pfDevice, whose depth is
  // not fixed by its format.
  int bits = U16(file, 28);
  if (format != pfDevice) {
    EXPECT_EQ(bits, PixelFormatBits(format));
  }
  // BI_RGB at 16 bits is defined as 5-5-5, so the 5-6-5 layout of pf16bit needs BI_BITFIELDS.
  EXPECT_EQ(U32(file, 30), format == pf16bit ? std::uint32_t(BI_BITFIELDS) : std::uint32_t(BI_RGB));
  std::size_t stride = (9 * bits + 31) / 32 * 4;
  // Pixel data runs from the offset at byte 10 to the end: at 24 bits, (9*24+31)/32*4 = 28 bytes
  // per row, 168 in all.
  EXPECT_EQ(file.size() - U32(file, 10), stride * 6);

  TBitmap loaded;
  LoadFrom(loaded, file);
  EXPECT_EQ(loaded.Width(), 9);
  EXPECT_EQ(loaded.Height(), 6);
  // The format is compared only for DIB formats; for pfDevice only the pixels must survive the
  // round trip.
  if (format != pfDevice) {
    EXPECT_EQ(loaded.PixelFormat(), format);
  }
  EXPECT_EQ(AllPixels(loaded), before);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, GraphicsBmpFile, ::testing::ValuesIn(kAllFormats),
                         [](const auto& info) { return FormatName(info.param); });

TEST(GraphicsBmpFile, TopDownFilesAreTurnedRightWayUp) {
  TBitmap bmp;
  // The same three rows, written top-down here and bottom-up below, must load into identical
  // bitmaps.
  LoadFrom(bmp, MakeBmp24(2, {{clRed, clBlue}, {clLime, clWhite}, {clBlack, clYellow}}, true));
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  EXPECT_EQ(Px(bmp, 0, 0), clRed);
  EXPECT_EQ(Px(bmp, 1, 0), clBlue);
  EXPECT_EQ(Px(bmp, 0, 1), clLime);
  EXPECT_EQ(Px(bmp, 1, 2), clYellow);
  // Byte 2 of row 0 is the red channel of (0,0); 255 shows that the file's first row became the
  // top.
  EXPECT_EQ(static_cast<Byte*>(bmp.ScanLine(0))[2], 255) << "row 0 is the top row";
  TBitmap bottomUp;
  LoadFrom(bottomUp, MakeBmp24(2, {{clRed, clBlue}, {clLime, clWhite}, {clBlack, clYellow}}, false));
  EXPECT_EQ(AllPixels(bottomUp), AllPixels(bmp));
}

TEST(GraphicsBmpFile, Os2HeaderAndRunLengthFiles) {
  // 12-byte header, 1 bit, 3x2, colour table of RGB triples: red, blue.
  std::vector<Byte> os2 = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0,
                           12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 1, 0,
                           0, 0, 255, 255, 0, 0,
                           0x40, 0, 0, 0,   // bottom row: 0 1 0
                           0xA0, 0, 0, 0};  // top row: 1 0 1
  // The file size is patched once the vector is built; the pixel offset at byte 10 was written by
  // hand as 32 = 14 + 12-byte header + two 3-byte colour entries.
  Put32(os2, 2, static_cast<std::uint32_t>(os2.size()));
  TBitmap a;
  LoadFrom(a, os2);
  EXPECT_EQ(a.PixelFormat(), pf1bit);
  // The top row 0xA0 sets the bits for x=0 and x=2, picking colour 1, blue; x=1 picks colour 0,
  // red.
  EXPECT_EQ(Px(a, 0, 0), clBlue);
  EXPECT_EQ(Px(a, 1, 0), clRed);
  EXPECT_EQ(Px(a, 1, 1), clBlue);

  // RLE8, 4x2, colours 0 = black, 1 = red, 2 = lime.
  std::vector<Byte> rle(14 + 40 + 3 * 4, 0);
  // The buffer is file header, info header and three 4-byte colour entries, 66 bytes; the runs are
  // appended after it.
  rle[0] = 'B';
  rle[1] = 'M';
  Put32(rle, 14, 40);
  Put32(rle, 18, 4);
  Put32(rle, 22, 2);
  Put16(rle, 26, 1);
  Put16(rle, 28, 8);
  Put32(rle, 30, BI_RLE8);
  // Offset 46 is the colours-used count, which limits the table to 3 entries.
  Put32(rle, 46, 3);
  Byte table[12] = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};
  std::memcpy(&rle[54], table, sizeof(table));
  // The pixel offset is the buffer size before the runs go in, so it points at their first byte.
  Put32(rle, 10, static_cast<std::uint32_t>(rle.size()));
  const Byte runs[] = {4, 1, 0, 0,        // bottom row: four red, end of line
                       2, 2, 2, 1, 0, 1};  // top row: two lime, two red, end of bitmap
  rle.insert(rle.end(), std::begin(runs), std::end(runs));
  // The compressed size at offset 34 must equal the run bytes, 10 here.
  Put32(rle, 34, sizeof(runs));
  TBitmap b;
  LoadFrom(b, rle);
  EXPECT_EQ(b.PixelFormat(), pf8bit);
  // The first run fills the bottom row, which is y=1 in a 2-row bitmap; the top row is y=0.
  EXPECT_EQ(Px(b, 0, 1), clRed);
  EXPECT_EQ(Px(b, 3, 1), clRed);
  EXPECT_EQ(Px(b, 0, 0), clLime);
  EXPECT_EQ(Px(b, 3, 0), clRed);
}

TEST(GraphicsBmpFile, MalformedFilesFailCleanlyAndKeepTheImage) {
  // 3x2 with a red top row and a blue bottom row, 54 + 2*12 = 78 bytes; each case below damages a
  // copy of it.
  const std::vector<Byte> good = MakeBmp24(3, {{clRed, clRed, clRed}, {clBlue, clBlue, clBlue}}, false);
  struct Case {
    const char* what;
    std::size_t at;
    int size;  // 1, 2 or 4 bytes; 0 truncates the file at `at`
    std::uint32_t value;
  };
  // Offsets are those of the headers: 18 width, 22 height, 26 planes, 28 bit count, 30
  // compression, 46 colours used.
  const Case cases[] = {
      {"magic", 0, 1, 'X'},           {"truncated pixels", 60, 0, 0}, {"truncated header", 30, 0, 0},
      {"zero width", 18, 4, 0},       {"zero height", 22, 4, 0},      {"huge width", 18, 4, 100000},
      {"huge height", 22, 4, 0x7FFFFFFF}, {"bit count 7", 28, 2, 7},  {"two planes", 26, 2, 2},
      {"header size 20", 14, 4, 20},  {"header beyond file", 14, 4, 4000},
      {"run-length 24 bits", 30, 4, BI_RLE8}, {"unknown compression", 30, 4, 9},
      {"negative width", 18, 4, 0xFFFFFFFD}, {"colours used 300", 46, 4, 300},
  };
  TBitmap bmp;
  // The good file is loaded first, so each failing load can be checked to leave the old 3x2 image
  // as it was.
  LoadFrom(bmp, good);
  for (const Case& c : cases) {
    std::vector<Byte> bad = good;
    if (c.size == 0) bad.resize(c.at);
    if (c.size == 1) bad[c.at] = Byte(c.value);
    if (c.size == 2) Put16(bad, c.at, std::uint16_t(c.value));
    if (c.size == 4) Put32(bad, c.at, c.value);
    // A colours-used count only applies to a colour table, so this case also sets 8 bits per
    // pixel, where a table holds at most 256 entries.
    if (std::string(c.what) == "colours used 300") Put16(bad, 28, 8);
    EXPECT_THROW(LoadFrom(bmp, bad), EInvalidGraphic) << c.what;
    EXPECT_EQ(bmp.Width(), 3) << c.what;
    EXPECT_EQ(Px(bmp, 0, 1), clBlue) << c.what;
  }
  // An empty stream must fail the same way.
  EXPECT_THROW(LoadFrom(bmp, {}), EInvalidGraphic);
}

TEST(GraphicsBmpFile, DataFormIsLengthThenFile) {
  auto bmp = MakeBitmap(pf8bit, 3, 3, clRed);
  std::vector<Byte> file = SaveBytes(*bmp);
  // WriteData is what a picture's "Data" carries after the class name.
  struct Access : TBitmap {
    using TBitmap::ReadData;
    using TBitmap::WriteData;
  };
  TMemoryStream stream;
  // Access only lifts ReadData and WriteData to public so the test can call them.
  static_cast<Access*>(bmp.get())->WriteData(&stream);
  std::vector<Byte> data = Bytes(stream);
  // WriteData puts the whole BMP file's length before it as a 4-byte field, so the data is exactly
  // 4 bytes longer than the file.
  ASSERT_EQ(data.size(), file.size() + 4);
  EXPECT_EQ(U32(data, 0), file.size());
  EXPECT_TRUE(std::equal(file.begin(), file.end(), data.begin() + 4));
  Access copy;
  // The same stream is rewound and read back; ReadData takes the length and then that many bytes.
  stream.SetPosition(0);
  copy.ReadData(&stream);
  EXPECT_EQ(Px(copy, 2, 2), clRed);
  // A length 10 bytes past the end of the data must make ReadData throw.
  Put32(data, 0, static_cast<std::uint32_t>(file.size() + 10));  // longer than the data
  LoadBytes(stream, data);
  EXPECT_THROW(copy.ReadData(&stream), EInvalidGraphic);
}

TEST(GraphicsBmpFile, ResourceByName) {
  TBitmap bmp;
  // Loads from the running executable's own module; a name absent there must raise EResNotFound.
  bmp.LoadFromResourceName(GetModuleHandleA(nullptr), "GFXTEST_BMP");
  ASSERT_EQ(bmp.Width(), 2);
  ASSERT_EQ(bmp.Height(), 2);
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  EXPECT_EQ(Px(bmp, 0, 0), clBlue);
  EXPECT_EQ(Px(bmp, 1, 0), clWhite);
  EXPECT_EQ(Px(bmp, 0, 1), clRed);
  EXPECT_EQ(Px(bmp, 1, 1), clLime);
  EXPECT_THROW(bmp.LoadFromResourceName(GetModuleHandleA(nullptr), "NO_SUCH_BITMAP"), EResNotFound);
}

// --- Transparency and masks ---------------------------------------------------------

class GraphicsTransparent : public ::testing::TestWithParam<TPixelFormat> {};

namespace {

// A magenta frame around a red centre.
std::unique_ptr<TBitmap> FramedSprite(TPixelFormat format) {
  // A 4x4 fuchsia bitmap with a red 2x2 centre at x and y 1 to 2.
  auto sprite = MakeBitmap(format, 4, 4, clFuchsia);
  sprite->Canvas()->Brush()->SetColor(clRed);
  sprite->Canvas()->FillRect(TRect{1, 1, 3, 3});
  return sprite;
}

}  // namespace

TEST_P(GraphicsTransparent, TransparentColourPixelsAreLeftOut) {
  auto sprite = FramedSprite(GetParam());
  sprite->SetTransparent(true);
  // Turning transparency on starts in automatic mode, where the colour is taken from the bitmap.
  EXPECT_EQ(sprite->TransparentMode(), tmAuto);
  EXPECT_EQ(sprite->TransparentColor(), clFuchsia) << "bottom-left pixel";
  auto dest = MakeBitmap(pf24bit, 8, 8, clBlue);
  // Drawn at (2,2), sprite pixel (0,0) lands on (2,2) and (3,3) on (5,5), so both show the blue
  // background; the centre lands on 3 and 4.
  dest->Canvas()->Draw(2, 2, sprite.get());
  EXPECT_EQ(Px(*dest, 2, 2), clBlue);
  EXPECT_EQ(Px(*dest, 5, 5), clBlue);
  EXPECT_EQ(Px(*dest, 3, 3), clRed);
  EXPECT_EQ(Px(*dest, 4, 4), clRed);
  EXPECT_EQ(Px(*dest, 0, 0), clBlue);

  // A fixed colour: now the red centre is left out and the frame drawn.
  sprite->SetTransparentColor(clRed);
  // Setting a colour switches the mode to fixed.
  EXPECT_EQ(sprite->TransparentMode(), tmFixed);
  auto dest2 = MakeBitmap(pf24bit, 8, 8, clBlue);
  dest2->Canvas()->Draw(0, 0, sprite.get());
  EXPECT_EQ(Px(*dest2, 0, 0), clFuchsia);
  EXPECT_EQ(Px(*dest2, 1, 1), clBlue);

  // Stretched, the mask stretches with the image.
  sprite->SetTransparentMode(tmAuto);
  auto dest3 = MakeBitmap(pf24bit, 8, 8, clBlue);
  // Stretching 4 to 8 doubles each pixel: the centre covers 2 to 5, the frame 0 to 1 and 6 to 7.
  dest3->Canvas()->StretchDraw(TRect{0, 0, 8, 8}, sprite.get());
  EXPECT_EQ(Px(*dest3, 1, 1), clBlue);
  EXPECT_EQ(Px(*dest3, 2, 2), clRed);
  EXPECT_EQ(Px(*dest3, 5, 5), clRed);
  EXPECT_EQ(Px(*dest3, 6, 6), clBlue);
}

INSTANTIATE_TEST_SUITE_P(ColorFormats, GraphicsTransparent,
                         ::testing::Values(pf4bit, pf8bit, pf24bit, pf32bit, pfDevice),
                         [](const auto& info) { return FormatName(info.param); });

TEST(GraphicsTransparent, OpaqueUnlessAskedAndModesSwitch) {
  auto sprite = FramedSprite(pf24bit);
  auto dest = MakeBitmap(pf24bit, 4, 4, clBlue);
  // Transparency was never switched on, so the fuchsia frame is drawn over the blue.
  dest->Canvas()->Draw(0, 0, sprite.get());
  EXPECT_EQ(Px(*dest, 0, 0), clFuchsia);
  sprite->SetTransparentColor(clRed);
  sprite->SetTransparentMode(tmAuto);
  // Back in automatic mode the stored red is not reported; the bottom-left pixel's colour is.
  EXPECT_EQ(sprite->TransparentColor(), clFuchsia);
  sprite->SetTransparentMode(tmFixed);  // fixes the current automatic colour
  // (0,3) is the bottom-left pixel, the one automatic mode samples; the colour fixed just before
  // must not follow it.
  sprite->Canvas()->SetPixels(0, 3, clLime);
  EXPECT_EQ(sprite->TransparentColor(), clFuchsia);
}

TEST(GraphicsTransparent, MaskTurnsTheColourWhiteAndTheRestBlack) {
  auto sprite = FramedSprite(pf24bit);
  sprite->Mask(clRed);
  // Mask converts the bitmap itself to 1 bit: the given colour becomes white and every other
  // colour black.
  EXPECT_TRUE(sprite->Monochrome());
  EXPECT_EQ(sprite->PixelFormat(), pf1bit);
  EXPECT_EQ(Px(*sprite, 1, 1), clWhite);
  EXPECT_EQ(Px(*sprite, 2, 2), clWhite);
  EXPECT_EQ(Px(*sprite, 0, 0), clBlack);
  EXPECT_EQ(Px(*sprite, 3, 2), clBlack);
}

// --- Size, format, handles, assignment --------------------------------------------------

TEST(GraphicsBitmap, ResizeKeepsTheOverlapAndFillsTheRest) {
  auto bmp = MakeBitmap(pf24bit, 4, 4, clRed);
  bmp->Canvas()->Brush()->SetColor(clYellow);
  Counter counter;
  // Each of the two size setters below must raise one OnChange.
  bmp->OnChange = MakeEvent(&counter, &Counter::Handle);
  bmp->SetWidth(6);
  bmp->SetHeight(2);
  EXPECT_EQ(counter.count, 2);
  EXPECT_EQ(bmp->Width(), 6);
  EXPECT_EQ(bmp->Height(), 2);
  // The old 4-pixel width still covers x=3, so it stays red; x=4 and 5 are new.
  EXPECT_EQ(Px(*bmp, 3, 1), clRed);
  EXPECT_EQ(Px(*bmp, 4, 0), clYellow) << "the canvas brush fills the new part";
  // Zero width makes the bitmap empty, while the height of 5 is remembered.
  bmp->SetSize(0, 5);
  EXPECT_TRUE(bmp->Empty());
  bmp->Canvas()->FillRect(TRect{0, 0, 1, 1});  // drawing on an empty bitmap is harmless
  bmp->SetWidth(3);  // the height asked for before is kept while the bitmap is empty
  EXPECT_EQ(bmp->Width(), 3);
  EXPECT_EQ(bmp->Height(), 5);
  TBitmap fresh;
  fresh.SetWidth(7);
  EXPECT_TRUE(fresh.Empty());
  // A bitmap stops being empty only once both sizes are non-zero.
  fresh.SetHeight(4);
  EXPECT_FALSE(fresh.Empty());
  EXPECT_EQ(fresh.Width(), 7);
  EXPECT_EQ(fresh.Height(), 4);
}

TEST(GraphicsBitmap, FormatConversionKeepsColoursTheFormatHas) {
  auto bmp = MakeBitmap(pf24bit, 8, 6);
  DrawQuadrants(*bmp);
  std::vector<TColor> before = AllPixels(*bmp);
  // Only black, white, red, blue and lime are drawn, and every format in the list must keep them
  // exactly; the list ends on pf24bit, so the last pass converts back.
  for (TPixelFormat f : {pf32bit, pf8bit, pf4bit, pf16bit, pf15bit, pfDevice, pf24bit}) {
    bmp->SetPixelFormat(f);
    EXPECT_EQ(bmp->PixelFormat(), f);
    EXPECT_EQ(AllPixels(*bmp), before) << FormatName(f);
  }
  // In monochrome the black quadrant stays black and the white top-right one, sampled at (7,0),
  // stays white.
  bmp->SetMonochrome(true);
  EXPECT_EQ(Px(*bmp, 0, 0), clBlack);
  EXPECT_EQ(Px(*bmp, 7, 0), clWhite);
  bmp->SetMonochrome(false);
  // Leaving monochrome gives a device-dependent bitmap, not a DIB.
  EXPECT_EQ(bmp->HandleType(), bmDDB);
  EXPECT_EQ(Px(*bmp, 7, 0), clWhite);
}

TEST(GraphicsBitmap, AssignCopiesReleaseHandleKeepsACopy) {
  auto a = FramedSprite(pf8bit);
  a->SetTransparent(true);
  a->SetTransparentColor(clRed);
  TBitmap b;
  // Assign copies the format, the transparency settings and the pixels.
  b.Assign(a.get());
  EXPECT_EQ(b.PixelFormat(), pf8bit);
  EXPECT_TRUE(b.Transparent());
  EXPECT_EQ(b.TransparentColor(), clRed);
  EXPECT_EQ(AllPixels(b), AllPixels(*a));
  b.Canvas()->SetPixels(0, 0, clBlue);
  EXPECT_EQ(Px(*a, 0, 0), clFuchsia) << "the copy is independent";

  // ReleaseHandle hands the GDI bitmap to the caller, who must delete it; the TBitmap goes on with
  // a new handle holding the same pixels.
  HBITMAP released = b.ReleaseHandle();
  ASSERT_NE(released, nullptr);
  EXPECT_NE(released, b.Handle());
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, released);
  // GetPixel on a memory context holding the released handle must see the blue drawn before the
  // release; RGB(0,0,255) is blue.
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
  SelectObject(dc, old);
  DeleteDC(dc);
  // Deleted here because the released handle now belongs to the test.
  DeleteObject(released);
  EXPECT_EQ(Px(b, 0, 0), clBlue);

  // Assigning null empties the bitmap.
  b.Assign(nullptr);
  EXPECT_TRUE(b.Empty());
}

TEST(GraphicsBitmap, AdoptsDibSectionsAndDeviceBitmaps) {
  BITMAPINFO bi{};
  // A positive height of 2 makes the section bottom-up, so bits[0] is the bottom-left pixel,
  // (0,1).
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // A 32-bit BI_RGB pixel is stored blue, green, red, unused; 0x00FF0000 puts 255 in the red byte.
  static_cast<std::uint32_t*>(bits)[0] = 0x00FF0000;  // bottom-left red
  TBitmap a;
  // SetHandle adopts the section and reads its format and size from it.
  a.SetHandle(dib);
  EXPECT_EQ(a.PixelFormat(), pf32bit);
  EXPECT_EQ(a.Width(), 3);
  EXPECT_EQ(Px(a, 0, 1), clRed);

  HDC screen = GetDC(nullptr);
  // A compatible bitmap is device-dependent, so it stays bmDDB and its handle is used as it is.
  HBITMAP ddb = CreateCompatibleBitmap(screen, 5, 4);
  ReleaseDC(nullptr, screen);
  TBitmap b;
  b.SetHandle(ddb);
  EXPECT_EQ(b.HandleType(), bmDDB);
  EXPECT_EQ(b.Height(), 4);
  EXPECT_EQ(b.Handle(), ddb);
}

TEST(GraphicsBitmap, CanvasDrawingNotifiesTheBitmap) {
  auto bmp = MakeBitmap(pf24bit, 4, 4);
  Counter counter;
  bmp->OnChange = MakeEvent(&counter, &Counter::Handle);
  bmp->Canvas()->FillRect(TRect{0, 0, 2, 2});
  bmp->Canvas()->SetPixels(3, 3, clRed);
  // FillRect and SetPixels each count once.
  EXPECT_EQ(counter.count, 2);
  EXPECT_TRUE(bmp->Modified());
}

// Takes the place of CreateMemoryDC and always fails, returning no context.
HDC WINAPI NoMemoryDC(HDC) { return nullptr; }

// A memory context that cannot be made leaves no new bitmap behind.
TEST(GraphicsBitmap, NoBitmapIsLostWhenAMemoryContextCannotBeMade) {
  // The released bitmap exists before counting, so it is part of the baseline and deleting it must
  // lower the count by one.
  HBITMAP data = MakeBitmap(pf24bit, 4, 4)->ReleaseHandle();
  const int before = LiveGdiObjects();
  graphics_seams::CreateMemoryDC = &NoMemoryDC;
  // Both SetSize and a clipboard load need a memory context; each must throw EOutOfResources and
  // free whatever it had created.
  EXPECT_THROW(TBitmap().SetSize(8, 8), EOutOfResources);
  EXPECT_THROW(TBitmap().LoadFromClipboardFormat(CF_BITMAP, data, nullptr), EOutOfResources);
  // The seam is put back before the count is compared, so the tests that follow get real contexts.
  graphics_seams::CreateMemoryDC = &CreateCompatibleDC;
  EXPECT_EQ(LiveGdiObjects(), before);
  DeleteObject(data);
  // Deleting the one known object must lower the count by exactly one, which shows the count
  // tracks GDI objects.
  EXPECT_EQ(LiveGdiObjects(), before - 1);
}

// --- Icons --------------------------------------------------------------------------------

namespace {

// A 16x16 24-bit icon: a red square with a transparent border of 4 pixels.
std::vector<Byte> MakeIcon() {
  // AND mask rows hold 16 bits, 2 bytes, padded to 4; colour rows are 16*3 = 48 bytes, already a
  // multiple of four.
  const int n = 16, xorStride = n * 3, andStride = 4;
  std::vector<Byte> image(40 + xorStride * n + andStride * n, 0);
  Put32(image, 0, 40);
  Put32(image, 4, n);
  // The header height is doubled to 32 to cover the colour rows and the AND mask after them.
  Put32(image, 8, 2 * n);
  Put16(image, 12, 1);
  Put16(image, 14, 24);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // The square spans rows 4 to 11 of 16, which is symmetric, so the bottom-up row order of
      // icon images does not change the picture.
      bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
      // Byte 2 of each 24-bit pixel is red; the other pixels stay black.
      if (inside) image[40 + y * xorStride + x * 3 + 2] = 255;
      // A set AND bit marks a transparent pixel; 0x80 is x=0 of each mask byte, so x=9 sets 0x40
      // in byte 1.
      if (!inside) image[40 + xorStride * n + y * andStride + x / 8] |= Byte(0x80 >> (x % 8));
    }
  // A 6-byte icon header and one 16-byte directory entry, so the image starts at byte 22.
  std::vector<Byte> file(6 + 16, 0);
  // Offset 2 is the resource type and 4 the image count, both 1.
  Put16(file, 2, 1);
  Put16(file, 4, 1);
  file[6] = n;
  file[7] = n;
  Put16(file, 10, 1);
  Put16(file, 12, 24);
  // The entry records the image's size and its offset, 22, within the file.
  Put32(file, 14, static_cast<std::uint32_t>(image.size()));
  Put32(file, 18, 22);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

}  // namespace

TEST(GraphicsIcon, LoadsDrawsTransparentlyAndSavesAsLoaded) {
  std::vector<Byte> file = MakeIcon();
  TMemoryStream stream;
  LoadBytes(stream, file);
  TIcon icon;
  icon.LoadFromStream(&stream);
  EXPECT_EQ(icon.Width(), 16);
  EXPECT_EQ(icon.Height(), 16);
  EXPECT_TRUE(icon.Transparent());
  auto dest = MakeBitmap(pf24bit, 20, 20, clBlue);
  // Drawn at (2,2): icon pixels (0,0) and (12,12) are border and show blue, (4,4) and (11,11) are
  // red.
  dest->Canvas()->Draw(2, 2, &icon);
  EXPECT_EQ(Px(*dest, 2, 2), clBlue);
  EXPECT_EQ(Px(*dest, 6, 6), clRed);
  EXPECT_EQ(Px(*dest, 13, 13), clRed);
  EXPECT_EQ(Px(*dest, 14, 14), clBlue);
  // An icon's size cannot be changed through SetWidth.
  EXPECT_THROW(icon.SetWidth(32), EInvalidGraphicOperation);
  TMemoryStream out;
  icon.SaveToStream(&out);
  // Saving must give back the loaded file byte for byte.
  EXPECT_EQ(Bytes(out), file);
  std::vector<Byte> bad = file;
  Put32(bad, 18, 5000);  // image offset beyond the file
  LoadBytes(stream, bad);
  EXPECT_THROW(icon.LoadFromStream(&stream), EInvalidGraphic);
}
