// FieldDescriptor conversions.
#include "tables/FieldDescriptor.h"

#include <algorithm>
#include <cstring>

// Converts a 32-byte field descriptor between two layouts that differ only in bytes 0..10: in
// memory a length byte and up to ten characters, on disk the characters first, then zeros. The
// accessors work on the in-memory form, ToDisk and FromDisk translate. Name lengths are capped at
// 10, which keeps the name clear of byte 11.
std::string FieldDescriptor::Name() const {
  size_t n = std::min<size_t>(bytes[0], 10);
  return std::string(reinterpret_cast<const char*>(bytes.data() + 1), n);
}

void FieldDescriptor::SetName(std::string_view name) {
  size_t n = std::min<size_t>(name.size(), 10);
  // Clearing first leaves nothing of a longer old name: "AB" gives 2, 'A', 'B' and eight zeros.
  std::fill(bytes.begin(), bytes.begin() + 11, 0);
  bytes[0] = static_cast<uint8_t>(n);
  std::memcpy(bytes.data() + 1, name.data(), n);
}

uint32_t FieldDescriptor::Offset() const {
  return bytes[12] | (bytes[13] << 8) | (bytes[14] << 16) | (uint32_t(bytes[15]) << 24);
}

void FieldDescriptor::SetOffset(uint32_t offset) {
  for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<uint8_t>(offset >> (8 * i));
}

FieldDescriptor FieldDescriptor::Make(std::string_view name, char type, uint8_t length,
                                      uint8_t decimals) {
  FieldDescriptor d;
  d.SetName(name);
  d.SetType(type);
  d.SetLength(length);
  d.SetDecimals(decimals);
  return d;
}

std::array<uint8_t, 32> FieldDescriptor::ToDisk() const {
  std::array<uint8_t, 32> disk = bytes;
  std::fill(disk.begin(), disk.begin() + 11, 0);
  size_t n = std::min<size_t>(bytes[0], 10);
  std::memcpy(disk.data(), bytes.data() + 1, n);
  return disk;
}

FieldDescriptor FieldDescriptor::FromDisk(const uint8_t* disk) {
  FieldDescriptor d;
  std::memcpy(d.bytes.data(), disk, 32);
  size_t n = 0;
  while (n < 10 && disk[n] != 0) ++n;
  std::fill(d.bytes.begin(), d.bytes.begin() + 11, 0);
  d.bytes[0] = static_cast<uint8_t>(n);
  // Taken from disk again, because the fill has wiped the name in d.
  std::memcpy(d.bytes.data() + 1, disk, n);
  return d;
}
