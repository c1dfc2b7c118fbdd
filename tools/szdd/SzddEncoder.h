// The packer side of the SZDD format (the file layout is written down in
// runtime/lz/LzFile.h, which reads it): LZSS over a 4096-byte ring of spaces,
// groups of one flag byte and up to eight literals or (position, length)
// matches of 3 to 18 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace szdd {

// The whole packed file for `data`: header with `missingChar` (the last
// character of the original name, 0 for none) and the stream. Inputs of 2 GiB
// or more cannot be described by the header; the caller refuses them.
std::vector<uint8_t> Pack(const uint8_t* data, size_t size, uint8_t missingChar);

}  // namespace szdd
