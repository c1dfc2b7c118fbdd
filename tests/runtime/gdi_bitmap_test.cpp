// Bitmaps: BMP files and packed DIBs in, BMP and PNG files out, GetObject, DIB bits.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "runtime/gdi.h"

namespace {

using rt::Pixel;
using Bytes = std::vector<BYTE>;

void Put16(Bytes& v, unsigned x) { v.push_back(x & 0xFF); v.push_back((x >> 8) & 0xFF); }
void Put32(Bytes& v, uint32_t x) { Put16(v, x & 0xFFFF); Put16(v, x >> 16); }

// A BMP file image written byte by byte, independent of the runtime's encoder.
Bytes MakeBmp(int w, int h, int bits, const std::vector<uint32_t>& palette, const Bytes& pixelRows,
              uint32_t compression = 0) {
  Bytes info;
  Put32(info, 40);
  Put32(info, static_cast<uint32_t>(w));
  Put32(info, static_cast<uint32_t>(h));
  Put16(info, 1);
  Put16(info, static_cast<unsigned>(bits));
  Put32(info, compression);
  Put32(info, static_cast<uint32_t>(pixelRows.size()));
  Put32(info, 0);
  Put32(info, 0);
  Put32(info, static_cast<uint32_t>(palette.size()));
  Put32(info, 0);
  for (uint32_t c : palette) Put32(info, c);   // 0x00RRGGBB is blue, green, red, 0 in memory
  Bytes file{'B', 'M'};
  Put32(file, static_cast<uint32_t>(14 + info.size() + pixelRows.size()));
  Put32(file, 0);
  Put32(file, static_cast<uint32_t>(14 + info.size()));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), pixelRows.begin(), pixelRows.end());
  return file;
}

// The 4-bit fixture: 3 x 2 pixels, bottom row first, rows padded to 4 bytes.
const std::vector<uint32_t> kPalette16{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                       0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                       0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
Bytes FourBitFixture() {
  // Bottom row: indexes 9, 10, 12; top row: 15, 0, 13.
  Bytes rows{0x9A, 0xC0, 0x00, 0x00, 0xF0, 0xD0, 0x00, 0x00};
  return MakeBmp(3, 2, 4, kPalette16, rows);
}

std::string BuildPath(const std::string& name) {
  std::filesystem::create_directories("gdi-output");
  return "gdi-output/" + name;
}

TEST(BmpFiles, FourBitImageLoadsWithItsPalette) {
  Bytes file = FourBitFixture();
  HBITMAP b = rt::LoadBmpFromMemory(file.data(), file.size());
  ASSERT_NE(b, 0);
  EXPECT_FALSE(rt::BitmapIsMonochrome(b));
  BITMAP bm{};
  ASSERT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  rt::Surface* s = rt::BitmapSurface(b);
  EXPECT_EQ(s->At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(s->At(1, 0), 0x000000u);
  EXPECT_EQ(s->At(2, 0), 0xFF00FFu);
  EXPECT_EQ(s->At(0, 1), 0xFF0000u);
  EXPECT_EQ(s->At(1, 1), 0x00FF00u);
  EXPECT_EQ(s->At(2, 1), 0x0000FFu);
  // The same image through a file on disk.
  std::string path = BuildPath("four-bit.bmp");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  HBITMAP fromFile = rt::LoadBmpFile(path);
  ASSERT_NE(fromFile, 0);
  EXPECT_EQ(rt::BitmapSurface(fromFile)->pixels, s->pixels);
  EXPECT_EQ(rt::LoadBmpFile(BuildPath("no-such-file.bmp")), 0);
  DeleteObject(b);
  DeleteObject(fromFile);
}

TEST(BmpFiles, OneEightAndTwentyFourBitImages) {
  // 1 bit, black and white: a monochrome bitmap; 1 bit with colours: a colour one.
  Bytes mono = MakeBmp(9, 1, 1, {0x000000, 0xFFFFFF}, {0xA5, 0x80, 0, 0});
  HBITMAP m = rt::LoadBmpFromMemory(mono.data(), mono.size());
  ASSERT_NE(m, 0);
  EXPECT_TRUE(rt::BitmapIsMonochrome(m));
  const char* expect = "#.#..#.##";   // '#' = white (bit 1)
  for (int x = 0; x < 9; ++x) EXPECT_EQ(rt::BitmapSurface(m)->At(x, 0), expect[x] == '#' ? 0xFFFFFFu : 0u) << x;
  Bytes tinted = MakeBmp(2, 1, 1, {0x112233, 0x445566}, {0x40, 0, 0, 0});
  HBITMAP t = rt::LoadBmpFromMemory(tinted.data(), tinted.size());
  ASSERT_NE(t, 0);
  EXPECT_FALSE(rt::BitmapIsMonochrome(t));
  EXPECT_EQ(rt::BitmapSurface(t)->At(1, 0), 0x445566u);

  Bytes eight = MakeBmp(2, 1, 8, {0x000000, 0x102030, 0xFEDCBA}, {2, 1, 0, 0});
  HBITMAP e = rt::LoadBmpFromMemory(eight.data(), eight.size());
  ASSERT_NE(e, 0);
  EXPECT_EQ(rt::BitmapSurface(e)->At(0, 0), 0xFEDCBAu);
  EXPECT_EQ(rt::BitmapSurface(e)->At(1, 0), 0x102030u);

  // 24 bits: blue, green, red per pixel; two rows bottom-up.
  Bytes rgb = MakeBmp(1, 2, 24, {}, {0x01, 0x02, 0x03, 0, 0x0A, 0x0B, 0x0C, 0});
  HBITMAP c = rt::LoadBmpFromMemory(rgb.data(), rgb.size());
  ASSERT_NE(c, 0);
  EXPECT_EQ(rt::BitmapSurface(c)->At(0, 1), 0x030201u);
  EXPECT_EQ(rt::BitmapSurface(c)->At(0, 0), 0x0C0B0Au);

  // RLE8: a run of three 1s, an absolute run 2 0 1, end of line, end of bitmap.
  Bytes rle{3, 1, 0, 3, 2, 0, 1, 0, 0, 0, 0, 1};
  Bytes r8 = MakeBmp(6, 1, 8, {0x000000, 0xFF0000, 0x00FF00}, rle, BI_RLE8);
  HBITMAP r = rt::LoadBmpFromMemory(r8.data(), r8.size());
  ASSERT_NE(r, 0);
  const Pixel want[6] = {0xFF0000, 0xFF0000, 0xFF0000, 0x00FF00, 0x000000, 0xFF0000};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(rt::BitmapSurface(r)->At(x, 0), want[x]) << x;
  for (HBITMAP h : {m, t, e, c, r}) DeleteObject(h);
}

TEST(BmpFiles, DamagedDataGivesNoBitmap) {
  Bytes good = FourBitFixture();
  int before = rt::GdiObjectCount();
  // Every truncation of a valid file is refused.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_EQ(rt::LoadBmpFromMemory(good.data(), n), 0) << n << " bytes";
  struct Damage { const char* what; size_t offset; std::vector<BYTE> bytes; };
  const Damage cases[] = {
      {"signature", 0, {'X'}},
      {"header size", 14, {13, 0, 0, 0}},
      {"zero width", 18, {0, 0, 0, 0}},
      {"negative width", 18, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"huge height", 22, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"bit count", 28, {3, 0}},
      {"compression", 30, {9, 0, 0, 0}},
      {"RLE8 on 4 bits", 30, {1, 0, 0, 0}},
      {"colours used", 46, {0, 1, 0, 0}},
  };
  for (const Damage& d : cases) {
    Bytes bad = good;
    std::memcpy(bad.data() + d.offset, d.bytes.data(), d.bytes.size());
    EXPECT_EQ(rt::LoadBmpFromMemory(bad.data(), bad.size()), 0) << d.what;
  }
  // The 12-byte core header, 1 bit: an empty side is refused as it is in the
  // larger header, where a sound one loads.
  auto core = [](unsigned w, unsigned h) {
    Bytes info;
    Put32(info, 12);
    Put16(info, w);
    Put16(info, h);
    Put16(info, 1);
    Put16(info, 1);
    info.insert(info.end(), {0, 0, 0, 0xFF, 0xFF, 0xFF});
    Bytes rows(static_cast<size_t>((w + 31) / 32 * 4) * h, 0xAA);
    Bytes file{'B', 'M'};
    Put32(file, static_cast<uint32_t>(14 + info.size() + rows.size()));
    Put32(file, 0);
    Put32(file, static_cast<uint32_t>(14 + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
  };
  const struct { unsigned w, h; bool loads; } cores[] = {{40, 0, false}, {0, 2, false}, {40, 2, true}};
  for (const auto& c : cores) {
    Bytes file = core(c.w, c.h);
    HBITMAP b = rt::LoadBmpFromMemory(file.data(), file.size());
    EXPECT_EQ(b != 0, c.loads) << "core header " << c.w << " x " << c.h;
    if (b) DeleteObject(b);
  }
  // An RLE stream that runs out before its end.
  Bytes cut = MakeBmp(4, 2, 8, {0, 0xFFFFFF}, {4, 1, 0, 0, 2}, BI_RLE8);
  EXPECT_EQ(rt::LoadBmpFromMemory(cut.data(), cut.size()), 0);
  EXPECT_EQ(rt::LoadBmpFromMemory(nullptr, 100), 0);
  EXPECT_EQ(rt::GdiObjectCount(), before);
}

TEST(PackedDib, CreateDIBitmapAndLoadPackedDibAgree) {
  Bytes file = FourBitFixture();
  // The packed DIB alone, in memory aligned as a resource block would be.
  size_t packedSize = file.size() - 14;
  std::vector<uint32_t> storage((packedSize + 3) / 4);
  std::memcpy(storage.data(), file.data() + 14, packedSize);
  const BYTE* packed = reinterpret_cast<const BYTE*>(storage.data());
  HBITMAP a = rt::LoadPackedDib(packed, packedSize);
  ASSERT_NE(a, 0);
  // The classic way: header, colour table and bits handed to CreateDIBitmap.
  auto* info = reinterpret_cast<const BITMAPINFO*>(packed);
  const BYTE* bits = packed + 40 + 16 * 4;
  HBITMAP b = CreateDIBitmap(0, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  ASSERT_NE(b, 0);
  EXPECT_EQ(rt::BitmapSurface(a)->pixels, rt::BitmapSurface(b)->pixels);
  EXPECT_EQ(rt::LoadPackedDib(packed, 30), 0);

  // GetDIBits hands the pixels back as 24-bit rows, bottom-up.
  BITMAPINFO out{};
  out.bmiHeader.biSize = 40;
  out.bmiHeader.biBitCount = 24;
  BYTE rows[24] = {};   // rows of 9 bytes padded to 12
  ASSERT_EQ(GetDIBits(0, b, 0, 2, rows, &out, DIB_RGB_COLORS), 2);
  EXPECT_EQ(out.bmiHeader.biWidth, 3);
  EXPECT_EQ(rows[0], 0x00);   // bottom-left is red: blue 0, green 0, red FF
  EXPECT_EQ(rows[2], 0xFF);
  EXPECT_EQ(rows[12 + 6], 0xFF);   // top row, third pixel (FF00FF): blue FF
  EXPECT_EQ(rows[12 + 7], 0x00);
  EXPECT_EQ(rows[12 + 8], 0xFF);
  DeleteObject(a);
  DeleteObject(b);
}

TEST(BmpFiles, WrittenFilesReadBack) {
  rt::Surface s(5, 3);
  const Pixel colours[4] = {0x000000, 0xFFFFFF, 0xFF0000, 0x0080FF};
  for (int i = 0; i < 15; ++i) s.pixels[i] = colours[(i * 7) % 4];
  for (int bits : {24, 8, 4}) {
    std::string path = BuildPath("written-" + std::to_string(bits) + ".bmp");
    ASSERT_TRUE(rt::WriteBmpFile(s, path, bits)) << bits;
    HBITMAP b = rt::LoadBmpFile(path);
    ASSERT_NE(b, 0) << bits;
    EXPECT_EQ(rt::BitmapSurface(b)->pixels, s.pixels) << bits;
    DeleteObject(b);
  }
  // One bit cannot hold four colours without a palette; with one it takes the nearest.
  std::vector<BYTE> image;
  EXPECT_FALSE(rt::EncodeBmp(s, 1, nullptr, image));
  std::vector<RGBQUAD> bw{{0, 0, 0, 0}, {255, 255, 255, 0}};
  ASSERT_TRUE(rt::EncodeBmp(s, 1, &bw, image));
  rt::DecodedDib d;
  ASSERT_TRUE(rt::DecodeDib(image.data(), image.size(), true, d));
  EXPECT_TRUE(d.monochrome);
  for (int i = 0; i < 15; ++i) {
    Pixel want = (s.pixels[i] == 0xFFFFFF || s.pixels[i] == 0x0080FF) ? 0xFFFFFF : 0;
    EXPECT_EQ(d.surface.pixels[i], want) << i;
  }
}

TEST(PngFiles, WrittenPngHoldsThePixels) {
  rt::Surface s(3, 2, 0x102030);
  s.Row(1)[2] = 0xFF8000;
  std::string path = BuildPath("pixels.png");
  ASSERT_TRUE(rt::WritePng(s, path));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<BYTE> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(rgb[0], 0x10);
  EXPECT_EQ(rgb[2], 0x30);
  EXPECT_EQ(rgb[15], 0xFF);
  EXPECT_EQ(rgb[16], 0x80);
  EXPECT_EQ(rgb[17], 0x00);
  EXPECT_FALSE(rt::WritePng(rt::Surface(), BuildPath("empty.png")));
  EXPECT_FALSE(rt::WriteBitmapPng(0, BuildPath("none.png")));
}

TEST(Bitmaps, CreationFormatsAndObjects) {
  // Device-format bits: rows padded to 16 bits.
  const BYTE bits[4] = {0xC0, 0x00, 0x40, 0x00};
  HBITMAP m = CreateBitmap(2, 2, 1, 1, bits);
  BITMAP bm{};
  GetObject(m, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidthBytes, 2);
  EXPECT_EQ(rt::BitmapSurface(m)->At(1, 0), 0xFFFFFFu);
  EXPECT_EQ(rt::BitmapSurface(m)->At(0, 1), 0u);
  BYTE back[4] = {};
  EXPECT_EQ(GetBitmapBits(m, sizeof back, back), 4);
  EXPECT_EQ(back[0], 0xC0);
  EXPECT_EQ(back[2], 0x40);

  // A fresh memory context holds a monochrome bitmap, so bitmaps compatible
  // with it are monochrome; those compatible with the screen are colour.
  HDC mem = CreateCompatibleDC(0);
  HBITMAP fromMem = CreateCompatibleBitmap(mem, 4, 4);
  HBITMAP fromScreen = CreateCompatibleBitmap(0, 4, 4);
  EXPECT_TRUE(rt::BitmapIsMonochrome(fromMem));
  EXPECT_FALSE(rt::BitmapIsMonochrome(fromScreen));
  GetObject(fromScreen, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, GetDeviceCaps(mem, BITSPIXEL));
  // A bitmap lives in one memory context at a time.
  HDC other = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(mem, fromScreen);
  EXPECT_NE(old, 0);
  EXPECT_EQ(SelectObject(other, fromScreen), 0);
  SelectObject(mem, old);
  EXPECT_NE(SelectObject(other, fromScreen), 0);
  EXPECT_EQ(CreateBitmap(-1, 4, 1, 1, nullptr), 0);
  EXPECT_EQ(CreateBitmap(40000, 4, 1, 32, nullptr), 0);
  EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), 0);
  DeleteDC(other);
  DeleteDC(mem);
  for (HBITMAP h : {m, fromMem, fromScreen}) EXPECT_TRUE(DeleteObject(h));
}


TEST(PackedDib, StretchDIBitsCountsSourceRowsFromTheBottom) {
  Bytes file = FourBitFixture();   // top row white, black, magenta; bottom row red, green, blue
  size_t packedSize = file.size() - 14;
  std::vector<uint32_t> storage((packedSize + 3) / 4);
  std::memcpy(storage.data(), file.data() + 14, packedSize);
  auto* info = reinterpret_cast<const BITMAPINFO*>(storage.data());
  const BYTE* bits = reinterpret_cast<const BYTE*>(storage.data()) + 40 + 16 * 4;
  HDC dc = CreateCompatibleDC(0);
  HBITMAP target = CreateCompatibleBitmap(0, 6, 2);
  HGDIOBJ old = SelectObject(dc, target);
  // Source row 0 of a bottom-up DIB is its bottom row; doubled in width.
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 6, 1, 0, 0, 3, 1, bits, info, DIB_RGB_COLORS, SRCCOPY), 1);
  const rt::Surface& s = *rt::BitmapSurface(target);
  EXPECT_EQ(s.At(0, 0), 0xFF0000u);
  EXPECT_EQ(s.At(1, 0), 0xFF0000u);
  EXPECT_EQ(s.At(2, 0), 0x00FF00u);
  EXPECT_EQ(s.At(5, 0), 0x0000FFu);
  EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 3, 2, 0, 0, 0, 2, bits, info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(s.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(s.At(2, 1), 0x0000FFu);
  // SetDIBits into a monochrome bitmap: colours become the nearer of black and white.
  HBITMAP mono = CreateBitmap(3, 2, 1, 1, nullptr);
  EXPECT_EQ(SetDIBits(dc, mono, 0, 2, bits, info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(rt::BitmapSurface(mono)->At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(rt::BitmapSurface(mono)->At(1, 0), 0u);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(target);
  DeleteObject(mono);
}

}  // namespace
