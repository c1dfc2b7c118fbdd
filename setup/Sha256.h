// SHA-256 (FIPS 180-4), for the sums of the distribution's manifest: fed in
// pieces, so a file is summed while it is expanded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace setup {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, size_t size);
  // The sum as 64 lower-case hex digits; the object is used up after it.
  std::string HexDigest();

 private:
  void Block(const uint8_t* p);
  uint32_t h_[8];
  uint8_t buffer_[64];
  size_t buffered_ = 0;
  uint64_t length_ = 0;
};

}  // namespace setup
