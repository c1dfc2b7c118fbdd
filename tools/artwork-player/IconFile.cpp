/*
 * Turns a canvas and its transparency flags into a single-image icon file in memory, then writes
 * it out in one go. Write blackens the transparent pixels, lets the runtime encode a 4-bit BMP,
 * and reuses that BMP's header, palette and pixel rows as the first part of the icon image. The
 * mask rows follow, and the header is patched before the directory entry goes in front. On failure
 * Write returns false with a message in *error, which must not be null.
 */
#include "IconFile.h"

#include <cstring>
#include <fstream>

namespace art {

namespace {

void Put16(std::vector<BYTE>& out, unsigned v) {
  out.push_back(static_cast<BYTE>(v & 0xFF));
  out.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
}
void Put32(std::vector<BYTE>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
uint32_t Get32(const std::vector<BYTE>& in, size_t at) {
  return in[at] | (in[at + 1] << 8) | (in[at + 2] << 16) | (static_cast<uint32_t>(in[at + 3]) << 24);
}

}  // namespace

bool IconFile::Write(const std::string& path, const Canvas& colour, const std::vector<bool>& transparent,
                     std::string* error) {
  const int w = colour.width(), h = colour.height();
  // The directory entry stores width and height in one byte each, hence the limit of 255.
  if (static_cast<int>(transparent.size()) != w * h || w > 255 || h > 255) {
    *error = path + ": mask does not match the image";
    return false;
  }
  rt::Surface s = colour.Surface();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (transparent[y * w + x]) s.Row(y)[x] = 0;

  // The runtime's BMP encoder gives the colour rows; the icon image is that
  // DIB without the file header, with the height doubled and the mask added.
  std::vector<BYTE> bmp;
  if (!rt::EncodeBmp(s, 4, &VgaPalette(), bmp) || bmp.size() < 14 + 40) {
    *error = path + ": the BMP encoder failed";
    return false;
  }
  const uint32_t bitsAt = Get32(bmp, 10);
  // Rows are padded to 32 bits: a 32-pixel row takes 16 bytes of colour and 4 of mask.
  const size_t colourRowBytes = ((w * 4 + 31) / 32) * 4, maskRowBytes = ((w + 31) / 32) * 4;
  if (Get32(bmp, 14) != 40 || bitsAt + colourRowBytes * h > bmp.size()) {
    *error = path + ": unexpected BMP layout";
    return false;
  }
  std::vector<BYTE> image(bmp.begin() + 14, bmp.begin() + bitsAt);   // header and palette
  const bool topDown = static_cast<int32_t>(Get32(bmp, 14 + 8)) < 0;
  for (int i = 0; i < h; ++i) {   // bottom-up, as an icon image must be
    size_t row = topDown ? h - 1 - i : i;
    auto from = bmp.begin() + bitsAt + row * colourRowBytes;
    image.insert(image.end(), from, from + colourRowBytes);
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<BYTE> row(maskRowBytes, 0);
    // The leftmost pixel is the top bit of its byte, so x = 10 sets 0x20 in byte 1.
    for (int x = 0; x < w; ++x)
      if (transparent[y * w + x]) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    image.insert(image.end(), row.begin(), row.end());
  }
  // For 32 x 32 the height becomes 64 and the size 512 + 128 = 640 bytes.
  const uint32_t doubled = 2 * h, imageBytes = static_cast<uint32_t>(colourRowBytes * h + maskRowBytes * h);
  std::memcpy(&image[8], &doubled, 4);       // biHeight
  std::memcpy(&image[20], &imageBytes, 4);   // biSizeImage
  uint32_t clrUsed = 0;
  std::memcpy(&image[32], &clrUsed, 4);      // a full table of 16

  std::vector<BYTE> file;
  Put16(file, 0);
  Put16(file, 1);
  Put16(file, 1);
  file.push_back(static_cast<BYTE>(w));
  file.push_back(static_cast<BYTE>(h));
  file.push_back(16);
  file.push_back(0);
  Put16(file, 1);
  Put16(file, 4);
  Put32(file, static_cast<uint32_t>(image.size()));
  Put32(file, 22);
  file.insert(file.end(), image.begin(), image.end());

  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) {
    *error = path + ": cannot write";
    return false;
  }
  return true;
}

}  // namespace art
