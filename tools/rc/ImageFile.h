// Reading the picture files a script names into the packed forms of the
// resource block (ResourceBlock.h): BMP files become packed DIBs with a
// 40-byte header, a full colour table and bottom-up rows; ICO and CUR files
// become their images. Files the runtime could not draw are refused here,
// at build time, with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

// Converts a BMP file (1, 4, 8 or 24 bits, uncompressed; core, 40-byte and
// later headers, either row order) to a packed DIB. On failure returns false
// and says why in `error`.
bool BitmapFileToPackedDib(const std::vector<uint8_t>& file, std::vector<uint8_t>* dib,
                           std::string* error);

struct IconImage {
  int width = 0;
  int height = 0;       // of the image, not the doubled DIB height
  int bitCount = 0;
  int hotX = 0, hotY = 0;
  std::vector<uint8_t> dib;   // colour rows then AND mask, header height doubled
};

// Reads an ICO (`cursor` false) or CUR file into its images.
bool ReadIconFile(const std::vector<uint8_t>& file, bool cursor, std::vector<IconImage>* images,
                  std::string* error);

}  // namespace rc
