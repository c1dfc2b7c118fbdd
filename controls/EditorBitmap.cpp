// A packed device-independent bitmap from the editor's loader is laid out as
//   0   40 bytes    BITMAPINFOHEADER (biSize 40)
//   40  4 x 2^n     colour table, for a bit count n of 1, 3, 4 or 8; none otherwise
//   ..              pixel rows, each padded to 4 bytes (or biSizeImage bytes
//                   of run-length data)
// The block comes from outside the library, so its size is checked against
// what the header promises before anything is read from it.
#include "EditorBitmap.h"

#include <strings.h>

#include <cstring>

#include "EditorBlocks.h"
#include "Library.h"

namespace controls::library {

bool IsInResourceEditor(HWND hwnd) {
  HWND top = hwnd;
  for (int depth = 0; depth < 256; ++depth) {
    HWND parent = GetParent(top);
    if (!parent) break;
    top = parent;
  }
  char name[81] = {};
  if (GetClassName(top, name, sizeof name) <= 0) return false;
  return strcasecmp(name, "rwswnd") == 0;
}

namespace {

// The number of bytes the pixel data needs, 0 when the header makes no sense.
DWORD PixelBytes(const BITMAPINFOHEADER& h) {
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 0x7FFF || h.biHeight > 0x7FFF ||
      h.biHeight < -0x7FFF || h.biPlanes != 1 || h.biBitCount == 0 || h.biBitCount > 32)
    return 0;
  if (h.biCompression == BI_RLE4 || h.biCompression == BI_RLE8) return h.biSizeImage;
  if (h.biCompression != BI_RGB) return 0;
  DWORD rowBytes = ((static_cast<DWORD>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  DWORD rows = static_cast<DWORD>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  return rowBytes * rows;
}

HBITMAP BitmapFromBlock(const BYTE* block, DWORD size) {
  if (size < sizeof(BITMAPINFOHEADER) || Get32(block) != sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER header;
  std::memcpy(&header, block, sizeof header);
  int n = header.biBitCount;
  DWORD colours = (n == 1 || n == 3 || n == 4 || n == 8) ? (1u << n) : 0;
  DWORD bitsOffset = sizeof(BITMAPINFOHEADER) + 4 * colours;
  DWORD pixelBytes = PixelBytes(header);
  if (pixelBytes == 0 || bitsOffset > size || pixelBytes > size - bitsOffset) return 0;

  HDC screen = GetDC(0);
  HBITMAP bitmap = CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(block), CBM_INIT,
                                  block + bitsOffset, reinterpret_cast<const BITMAPINFO*>(block),
                                  DIB_RGB_COLORS);
  ReleaseDC(0, screen);
  return bitmap;
}

}  // namespace

HBITMAP LoadEditorBitmap(int id) {
  auto loader = rt::ResolveProcIdAs<LoadResourceCallback>(editorLoader);
  if (!loader) return 0;
  HGLOBAL block = loader(MAKEINTRESOURCE(kRtBitmap), MAKEINTRESOURCE(id));
  if (!block) return 0;
  HBITMAP bitmap = 0;
  if (const BYTE* data = static_cast<const BYTE*>(GlobalLock(block))) {
    bitmap = BitmapFromBlock(data, GlobalSize(block));
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return bitmap;
}

}  // namespace controls::library
