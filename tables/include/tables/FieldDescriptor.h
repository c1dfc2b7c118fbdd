// FieldDescriptor: the 32-byte description of one table field, in its in-memory form.
//
//   0   1  name length, 0..10
//   1  10  name characters, the rest zero
//  11   1  type letter: C, N, D, L or M
//  12   4  offset of the field in the record buffer (1 for the first field), little-endian
//  16   1  length in bytes
//  17   1  decimal places
//  18  14  zero
//
// On disk (the table file's descriptor block) bytes 0..10 hold the name zero-padded
// instead; index files copy this in-memory form into their header.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct FieldDescriptor {
  std::array<uint8_t, 32> bytes{};

  std::string Name() const;
  void SetName(std::string_view name);  // cut to 10 characters
  char Type() const { return static_cast<char>(bytes[11]); }
  void SetType(char t) { bytes[11] = static_cast<uint8_t>(t); }
  uint32_t Offset() const;
  void SetOffset(uint32_t offset);
  uint8_t Length() const { return bytes[16]; }
  void SetLength(uint8_t n) { bytes[16] = n; }
  uint8_t Decimals() const { return bytes[17]; }
  void SetDecimals(uint8_t n) { bytes[17] = n; }

  static FieldDescriptor Make(std::string_view name, char type, uint8_t length, uint8_t decimals);
  // Conversions between the in-memory form and the 32 bytes of a table file.
  std::array<uint8_t, 32> ToDisk() const;
  static FieldDescriptor FromDisk(const uint8_t* disk);
};
