// Reading and writing device-independent bitmaps (internal to runtime/gdi).
//
// Packed DIB layout (all little-endian):
//   header    BITMAPINFOHEADER (biSize 40, or 108/124 for the later versions whose
//             extra fields are ignored) or BITMAPCOREHEADER (bcSize 12)
//   masks     three DWORD colour masks, only for BI_BITFIELDS with a 40-byte header
//   colours   RGBQUAD entries (RGBTRIPLE for the core header): biClrUsed of them,
//             or 2^bitCount when that is 0 and the bit count is 8 or less
//   bits      rows bottom-up (top-down when biHeight < 0), each padded to 32 bits;
//             or an RLE8/RLE4 stream
// A BMP file puts a 14-byte BITMAPFILEHEADER ("BM", file size, offset of the
// bits) in front.
#pragma once

#include <cstddef>
#include <vector>

#include "runtime/gdi.h"

namespace rt::gdi {

struct DibInfo {
  int width = 0;
  int height = 0;          // always positive
  bool topDown = false;
  int bitCount = 0;
  DWORD compression = BI_RGB;
  DWORD masks[3] = {0, 0, 0};
  std::vector<RGBQUAD> palette;
  size_t headerBytes = 0;  // header + masks + colour table
  size_t imageBytes = 0;   // biSizeImage as given (RLE streams need it)
  size_t Stride() const { return ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4; }
};

// `avail` bounds what may be read; SIZE_MAX when the caller only has a pointer.
// With `palIndexes` the colour table holds 16-bit indexes (DIB_PAL_COLORS).
bool ParseDibHeader(const BYTE* p, size_t avail, bool palIndexes, DibInfo& info);

// Decodes rows [firstRow, firstRow + rows) counted from the bottom of the image
// (from the top for top-down images) into `out`, which must be width x height.
bool DecodeDibRows(const DibInfo& info, const BYTE* bits, size_t avail, int firstRow, int rows, Surface& out);

// Nearest palette index of a colour.
int NearestIndex(const RGBQUAD* palette, int count, Pixel p);

}  // namespace rt::gdi
