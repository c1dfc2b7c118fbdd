// BMP files and packed DIBs: loading into bitmaps, and writing.
//
// File layout: a 14-byte BITMAPFILEHEADER ("BM", file size, offset of the bits),
// then a packed DIB as described in DibCodec.h. Written files use a 40-byte
// BITMAPINFOHEADER, bottom-up rows, 96 dpi, and for 1, 4 and 8 bits a colour
// table of exactly the entries used (biClrUsed set).
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

#include "gdi/DibCodec.h"
#include "gdi/GdiObjects.h"
#include "runtime/filename.h"

using namespace rt::gdi;

namespace {

// Turns BMP files and packed DIBs into bitmap handles, and surfaces back into BMP bytes. Loading
// runs from LoadBmpFile through LoadBmpFromMemory to DecodeDib, whose decoded surface BitmapFrom
// moves into a new bitmap; LoadPackedDib enters at DecodeDib without the file header. Writing runs
// from WriteBitmapBmp through WriteBmpFile to EncodeBmp, which builds the whole image in memory
// before WriteFile opens the target, so a refused format leaves an existing file untouched. No
// state is kept between calls.
constexpr size_t kMaxFileBytes = 256u << 20;

// Little-endian read. The top byte is cast before its shift because, as an int, a value of 0x80 or
// more would run into the sign bit.
DWORD U32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

void Put16(std::vector<BYTE>& v, unsigned x) { v.push_back(x & 0xFF); v.push_back((x >> 8) & 0xFF); }
void Put32(std::vector<BYTE>& v, DWORD x) { Put16(v, x & 0xFFFF); Put16(v, x >> 16); }

bool IsBlackOrWhite(const RGBQUAD& q) {
  bool black = q.rgbRed == 0 && q.rgbGreen == 0 && q.rgbBlue == 0;
  bool white = q.rgbRed == 255 && q.rgbGreen == 255 && q.rgbBlue == 255;
  return black || white;
}

HBITMAP BitmapFrom(rt::DecodedDib& d) {
  HBITMAP h = NewBitmap(d.surface.width, d.surface.height, d.monochrome);
  BitmapObject* bm = FindBitmap(h);
  if (!bm) return 0;
  bm->surface = std::move(d.surface);
  return h;
}

bool ReadFile(const std::string& path, std::vector<BYTE>& out) {
  std::ifstream f(rt::DiskName(path), std::ios::binary);
  if (!f) return false;
  f.seekg(0, std::ios::end);
  std::streamoff n = f.tellg();
  // tellg gives -1 on failure, so that case and an empty file stop here, before the cast to
  // unsigned.
  if (n <= 0 || static_cast<size_t>(n) > kMaxFileBytes) return false;
  f.seekg(0);
  out.resize(static_cast<size_t>(n));
  f.read(reinterpret_cast<char*>(out.data()), n);
  return static_cast<bool>(f);
}

bool WriteFile(const std::string& path, const std::vector<BYTE>& data) {
  std::ofstream f(rt::DiskName(path), std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Flushing before the test lets buffered write errors, such as a full disk, reach the result.
  return static_cast<bool>(f.flush());
}

}  // namespace

namespace rt {

bool DecodeDib(const void* data, size_t size, bool fileImage, DecodedDib& out) {
  out = DecodedDib{};
  const BYTE* p = static_cast<const BYTE*>(data);
  if (!p) return false;
  size_t headerAt = 0;
  DWORD offBits = 0;
  if (fileImage) {
    // The size test covers the read at byte 10 and keeps size - headerAt from wrapping.
    if (size < 14 || p[0] != 'B' || p[1] != 'M') return false;
    offBits = U32(p + 10);
    headerAt = 14;
  }
  DibInfo info;
  if (!ParseDibHeader(p + headerAt, size - headerAt, false, info)) return false;
  size_t bitsAt = headerAt + info.headerBytes;
  // Trust the file's offset of the bits when it points past the colour table.
  if (fileImage && offBits >= bitsAt && offBits < size) bitsAt = offBits;
  // Otherwise size - bitsAt would wrap to a huge length and the decoder would lose its bound.
  if (bitsAt > size) return false;
  out.surface.Resize(info.width, info.height, 0);
  if (!DecodeDibRows(info, p + bitsAt, size - bitsAt, 0, info.height, out.surface)) {
    out = DecodedDib{};
    return false;
  }
  out.bitCount = info.bitCount;
  out.palette = info.palette;
  // A one-bit image with, say, a red and white table stays a colour bitmap, so its colours
  // survive.
  out.monochrome = info.bitCount == 1 && !info.palette.empty() &&
                   std::all_of(info.palette.begin(), info.palette.end(), IsBlackOrWhite);
  return true;
}

HBITMAP LoadBmpFromMemory(const void* data, size_t size) {
  DecodedDib d;
  return DecodeDib(data, size, true, d) ? BitmapFrom(d) : 0;
}

HBITMAP LoadPackedDib(const void* data, size_t size) {
  DecodedDib d;
  return DecodeDib(data, size, false, d) ? BitmapFrom(d) : 0;
}

HBITMAP LoadBmpFile(const std::string& path) {
  std::vector<BYTE> bytes;
  if (!ReadFile(path, bytes)) return 0;
  return LoadBmpFromMemory(bytes.data(), bytes.size());
}

// Without a palette, images of up to 8 bits take their table from the colours present and fail
// when there are too many. With one, pixels take the nearest entry, so colours may change. At 24
// bits the palette is ignored.
bool EncodeBmp(const Surface& s, int bitCount, const std::vector<RGBQUAD>* palette, std::vector<BYTE>& file) {
  file.clear();
  if (s.width <= 0 || s.height <= 0) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return false;
  std::vector<RGBQUAD> pal;
  if (bitCount <= 8) {
    size_t limit = static_cast<size_t>(1) << bitCount;
    if (palette) {
      if (palette->empty() || palette->size() > limit) return false;
      pal = *palette;
    } else {
      // The ordered map sorts by colour value, so equal sets of colours give equal tables. A 17th
      // distinct colour ends the scan of a 4-bit image.
      std::map<Pixel, int> seen;
      for (Pixel p : s.pixels) {
        seen.emplace(p & 0xFFFFFF, 0);
        if (seen.size() > limit) return false;
      }
      for (auto& [p, _] : seen)
        pal.push_back({static_cast<BYTE>(p & 0xFF), static_cast<BYTE>((p >> 8) & 0xFF), static_cast<BYTE>((p >> 16) & 0xFF), 0});
    }
  }
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words, 16
  // bytes.
  size_t stride = ((static_cast<size_t>(s.width) * bitCount + 31) / 32) * 4;
  size_t bitsAt = 14 + 40 + pal.size() * 4;
  size_t total = bitsAt + stride * s.height;
  // The header stores the size and offset in 32 bits.
  if (total > 0xFFFFFFFFu) return false;
  file.reserve(total);
  file.push_back('B');
  file.push_back('M');
  Put32(file, static_cast<DWORD>(total));
  Put32(file, 0);
  Put32(file, static_cast<DWORD>(bitsAt));
  Put32(file, 40);
  Put32(file, static_cast<DWORD>(s.width));
  Put32(file, static_cast<DWORD>(s.height));
  Put16(file, 1);
  Put16(file, static_cast<unsigned>(bitCount));
  Put32(file, BI_RGB);
  Put32(file, static_cast<DWORD>(stride * s.height));
  Put32(file, 3780);   // 96 dpi
  Put32(file, 3780);
  Put32(file, static_cast<DWORD>(pal.size()));
  Put32(file, 0);
  for (const RGBQUAD& q : pal) {
    file.push_back(q.rgbBlue);
    file.push_back(q.rgbGreen);
    file.push_back(q.rgbRed);
    file.push_back(0);
  }
  // Caches the table search, which then runs once per distinct colour.
  std::unordered_map<Pixel, int> index;
  std::vector<BYTE> row(stride);
  for (int y = s.height - 1; y >= 0; --y) {
    // Pixels of 1 and 4 bits are ORed in, so the previous row must be cleared; this also zeroes
    // the padding.
    std::fill(row.begin(), row.end(), 0);
    const Pixel* in = s.Row(y);
    for (int x = 0; x < s.width; ++x) {
      Pixel p = in[x] & 0xFFFFFF;
      if (bitCount == 24) {
        row[3 * x] = p & 0xFF;
        row[3 * x + 1] = (p >> 8) & 0xFF;
        row[3 * x + 2] = (p >> 16) & 0xFF;
        continue;
      }
      auto it = index.find(p);
      int i = it != index.end() ? it->second
                                : (index[p] = NearestIndex(pal.data(), static_cast<int>(pal.size()), p));
      switch (bitCount) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
        case 1: if (i) row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7)); break;
        case 4: row[x >> 1] |= static_cast<BYTE>(i << ((x & 1) ? 0 : 4)); break;
        case 8: row[x] = static_cast<BYTE>(i); break;
      }
    }
    file.insert(file.end(), row.begin(), row.end());
  }
  return true;
}

bool WriteBmpFile(const Surface& s, const std::string& path, int bitCount, const std::vector<RGBQUAD>* palette) {
  std::vector<BYTE> data;
  return EncodeBmp(s, bitCount, palette, data) && WriteFile(path, data);
}

bool WriteBitmapBmp(HBITMAP h, const std::string& path, int bitCount, const std::vector<RGBQUAD>* palette) {
  Surface* s = BitmapSurface(h);
  return s && WriteBmpFile(*s, path, bitCount, palette);
}

}  // namespace rt
