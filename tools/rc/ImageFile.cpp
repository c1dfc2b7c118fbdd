/*
 * Checks BMP, ICO and CUR files and rewrites their images as packed DIBs of one fixed form: a
 * 40-byte header, a full colour table, then the rows bottom-up. BitmapFileToPackedDib and
 * ReadIconFile check the file's outer structure and describe each image in a DibSource.
 * NormaliseDib then checks the image and builds the output. The first problem ends the work with
 * false and a message in `error`.
 */
#include "ImageFile.h"

#include <cstring>

#include "ResourceBlock.h"

namespace rc {
namespace {

constexpr int kMaxBitmapSide = 16384;
constexpr int kMaxIconSide = 256;

uint32_t U16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// Rows are padded to whole 32-bit units: 5 pixels at 24 bits are 120 bits, which takes 4 units or
// 16 bytes. The 64-bit product keeps a large width from overflowing.
uint64_t Stride(int width, int bits) { return ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4; }

// Where the pixel rows of a DIB are: right after the colour table (icons),
// or at a given offset from the start of the file (BMP files).
struct DibSource {
  const uint8_t* data;
  size_t size;             // bytes available from `data`
  // When set, it must point into the same buffer as `data` and not before it, because NormaliseDib
  // subtracts the two.
  const uint8_t* bits;     // null: right after the colour table
  size_t bitsSize;
};

// Normalises one DIB. `icon` means: the height is doubled and a 1-bit AND
// mask follows the colour rows.
bool NormaliseDib(const DibSource& src, bool icon, std::vector<uint8_t>* out, int* outW, int* outH,
                  int* outBits, std::string* error) {
  // Twelve bytes cover the smallest header, so its fields can be read without another length
  // check.
  if (src.size < 12) { *error = "bitmap header cut short"; return false; }
  const uint8_t* p = src.data;
  uint32_t headerSize = U32(p);
  int width, height, bits;
  uint32_t compression = 0, colorsUsed = 0, xppm = 0, yppm = 0;
  size_t entrySize;
  if (headerSize == 12) {
    width = static_cast<int>(U16(p + 4));
    height = static_cast<int>(U16(p + 6));   // a WORD: the small header has no top-down form
    bits = static_cast<int>(U16(p + 10));
    // The small header's colour entries are three bytes, without the fourth, reserved one.
    entrySize = 3;
  } else if (headerSize >= 40 && headerSize <= 124) {
    if (src.size < headerSize) { *error = "bitmap header cut short"; return false; }
    width = I32(p + 4);
    height = I32(p + 8);
    bits = static_cast<int>(U16(p + 14));
    compression = U32(p + 16);
    xppm = U32(p + 24);
    yppm = U32(p + 28);
    colorsUsed = U32(p + 32);
    entrySize = 4;
  } else {
    *error = "unknown bitmap header size " + std::to_string(headerSize);
    return false;
  }
  if (compression != 0) { *error = "compressed bitmaps are not supported (save it uncompressed)"; return false; }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
    *error = "bit count " + std::to_string(bits) + " is not supported (1, 4, 8 or 24)";
    return false;
  }
  bool topDown = height < 0;
  if (icon && topDown) { *error = "icon image with negative height"; return false; }
  // Widened before the sign is changed, because the most negative 32-bit height has no positive
  // int counterpart.
  int64_t rows = topDown ? -static_cast<int64_t>(height) : height;
  int maxSide = icon ? kMaxIconSide : kMaxBitmapSide;
  // These limits also bound the sizes below: 16384 rows of 49152 bytes are 805306368 bytes, which
  // fits the 32-bit size field of the output header.
  if (width <= 0 || width > maxSide || rows <= 0 || rows > static_cast<int64_t>(icon ? 2 * maxSide : maxSide)) {
    *error = "bitmap size " + std::to_string(width) + " x " + std::to_string(rows) + " out of range";
    return false;
  }
  if (icon && rows % 2) { *error = "icon image height is not doubled"; return false; }
  // A 32 x 32 icon states 64 rows; 32 of them are colour rows and the rest stands for the mask.
  int imageRows = static_cast<int>(icon ? rows / 2 : rows);

  uint32_t tableMax = bits <= 8 ? (1u << bits) : 0;
  // A count of 0 means a full table, so 16 entries at 4 bits.
  uint32_t colors = bits <= 8 ? (colorsUsed ? colorsUsed : tableMax) : 0;
  if (colors > tableMax) { *error = "colour table larger than the bit count allows"; return false; }
  uint64_t tableBytes = static_cast<uint64_t>(colors) * entrySize;
  if (headerSize + tableBytes > src.size) { *error = "colour table cut short"; return false; }

  uint64_t stride = Stride(width, bits);
  uint64_t maskStride = Stride(width, 1);
  uint64_t colorBytes = stride * imageRows;
  uint64_t maskBytes = icon ? maskStride * imageRows : 0;
  // The runtime reads pixels after the colour table; an offset pointing into
  // the header or the table would give a bitmap it refuses.
  // Above 8 bits a colour count names an optional table the pixels follow;
  // the runtime refuses more than 4096 entries.
  uint64_t optionalBytes = bits > 8 ? static_cast<uint64_t>(colorsUsed) * entrySize : 0;
  if (bits > 8 && colorsUsed > 4096) { *error = "colour count out of range"; return false; }
  // Both sides count from the DIB header, not from the start of the file. With a 40-byte header
  // and 256 colours the pixels may start at 40 + 1024 = 1064, which is file offset 1078.
  if (src.bits && static_cast<uint64_t>(src.bits - p) < headerSize + tableBytes + optionalBytes) {
    *error = "pixel data offset inside the bitmap header or colour table";
    return false;
  }
  const uint8_t* pix = src.bits ? src.bits : p + headerSize + tableBytes;
  // The subtraction cannot wrap, since the header and table were found to fit above.
  size_t avail = src.bits ? src.bitsSize : src.size - static_cast<size_t>(headerSize + tableBytes);
  if (colorBytes + maskBytes > avail) { *error = "pixel data cut short"; return false; }

  // All checks are done by now, so a failed call leaves `out` as it was.
  out->clear();
  Put32(*out, 40);
  Put32(*out, static_cast<uint32_t>(width));
  // Icons keep their doubled row count here, and a top-down bitmap gets a positive one because its
  // rows are turned round below.
  Put32(*out, static_cast<uint32_t>(rows));
  Put16(*out, 1);
  Put16(*out, static_cast<uint32_t>(bits));
  Put32(*out, 0);
  Put32(*out, static_cast<uint32_t>(colorBytes + maskBytes));
  Put32(*out, xppm);
  Put32(*out, yppm);
  // A colour count of 0 promises a full table, so the loop below has to write tableMax entries. A
  // 4-bit image with 10 colours gets 6 black ones added.
  Put32(*out, 0);
  Put32(*out, 0);
  const uint8_t* table = p + headerSize;
  for (uint32_t i = 0; i < tableMax; ++i) {
    if (i < colors) {
      const uint8_t* e = table + i * entrySize;
      out->push_back(e[0]);
      out->push_back(e[1]);
      out->push_back(e[2]);
      // Written as 0 for both entry sizes; a three-byte entry has no fourth byte to copy.
      out->push_back(0);
    } else {
      Put32(*out, 0);
    }
  }
  if (topDown) {
    // The last source row goes out first, with its padding. No mask needs handling, as icons with
    // negative height were refused.
    for (int64_t r = rows - 1; r >= 0; --r) PutBytes(*out, pix + r * stride, stride);
  } else {
    // An icon's mask directly follows its colour rows, so one copy takes both.
    PutBytes(*out, pix, colorBytes + maskBytes);
  }
  *outW = width;
  *outH = imageRows;
  *outBits = bits;
  return true;
}

}  // namespace

bool BitmapFileToPackedDib(const std::vector<uint8_t>& file, std::vector<uint8_t>* dib,
                           std::string* error) {
  if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M') {
    *error = "not a BMP file";
    return false;
  }
  uint32_t offBits = U32(file.data() + 10);
  // An offset equal to the file size passes here and fails later, when no pixel data is found.
  if (offBits < 14 + 12 || offBits > file.size()) {
    *error = "pixel data offset outside the file";
    return false;
  }
  // The DIB starts after the 14-byte file header, while the pixel offset counts from the start of
  // the file.
  DibSource src{file.data() + 14, file.size() - 14, file.data() + offBits, file.size() - offBits};
  int w, h, bits;
  return NormaliseDib(src, false, dib, &w, &h, &bits, error);
}

bool ReadIconFile(const std::vector<uint8_t>& file, bool cursor, std::vector<IconImage>* images,
                  std::string* error) {
  const char* what = cursor ? "cursor" : "icon";
  // The header is three words: zero, the type (1 for icons, 2 for cursors) and the image count.
  if (file.size() < 6 || U16(file.data()) != 0 || U16(file.data() + 2) != (cursor ? 2u : 1u)) {
    *error = std::string("not an ") + (cursor ? "CUR" : "ICO") + " file";
    return false;
  }
  uint32_t count = U16(file.data() + 4);
  if (count == 0) { *error = std::string(what) + " file without images"; return false; }
  // Three images need 6 + 48 = 54 bytes. With this checked, the loop can read each 16-byte entry
  // freely.
  if (6 + 16ull * count > file.size()) { *error = "image directory cut short"; return false; }
  images->clear();
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = file.data() + 6 + 16 * i;
    uint32_t size = U32(e + 8), offset = U32(e + 12);
    // Compared by subtraction, because offset + size could wrap round in 32 bits.
    if (offset > file.size() || size > file.size() - offset) {
      *error = "image " + std::to_string(i + 1) + " lies outside the file";
      return false;
    }
    if (size >= 8 && std::memcmp(file.data() + offset, "\x89PNG", 4) == 0) {
      *error = "image " + std::to_string(i + 1) + " is PNG-compressed; store it as a bitmap";
      return false;
    }
    IconImage img;
    // Width, height and bit count are taken from the DIB itself, not from the directory entry,
    // whose one-byte sizes cannot express 256.
    DibSource src{file.data() + offset, size, nullptr, 0};
    if (!NormaliseDib(src, true, &img.dib, &img.width, &img.height, &img.bitCount, error)) {
      *error = "image " + std::to_string(i + 1) + ": " + *error;
      return false;
    }
    if (cursor) {
      // In a cursor file these two words of the entry hold the hot spot. They are unsigned, so
      // only the upper bounds need a test.
      img.hotX = static_cast<int>(U16(e + 4));
      img.hotY = static_cast<int>(U16(e + 6));
      if (img.hotX >= img.width || img.hotY >= img.height) {
        *error = "image " + std::to_string(i + 1) + ": hot spot outside the image";
        return false;
      }
    }
    // If a later image fails, the earlier ones stay in `images`, so the list is complete only when
    // the function returns true.
    images->push_back(std::move(img));
  }
  return true;
}

}  // namespace rc
