// The compiled resource block: what diskora-rc makes of a resource script and
// what the runtime reads back (runtime/resource/). This comment is the one
// description of the layout; both sides follow it.
//
// All numbers are little-endian. Offsets are from the start of the block.
//
// Block
//   0   4  magic "DRES"
//   4   2  format version, 1
//   6   2  entry count N
//   8   N × 20  directory, one entry per resource, in script order
//   ..  string pool: the upper-cased, zero-terminated names of named
//       types and resources
//   ..  resource data, each piece starting on a 4-byte boundary
//
// Directory entry (20 bytes)
//   0   2  type number (RT_*), 0 when the type is named
//   2   2  resource number, 0 when the resource is named
//   4   4  offset of the type name in the pool, 0 when numbered
//   8   4  offset of the resource name in the pool, 0 when numbered
//   12  4  offset of the data
//   16  4  size of the data in bytes
//   Invariants: exactly one of number and name offset is non-zero for the
//   type and for the resource; no two entries share type and name; names
//   hold only bytes 0x20..0x7E and are stored upper-cased, so a lookup
//   upper-cases its query and compares bytes.
//
// Data by type
//   RT_BITMAP (2): a packed device-independent bitmap: a 40-byte
//     BITMAPINFOHEADER (biClrUsed 0, biCompression BI_RGB, bottom-up rows,
//     biSizeImage set), a colour table of exactly 2^n RGBQUADs for a bit
//     count n of 1, 4 or 8 and none for 24, then the pixel rows, each padded
//     to 4 bytes.
//   RT_ICON (3) / RT_CURSOR (1): one image. An icon image is a packed DIB as
//     above whose header height is twice the image height: the colour rows,
//     then the 1-bit AND mask rows (4-byte padded, bottom-up). A cursor image
//     is a 2-byte hot-spot x and a 2-byte hot-spot y followed by such a DIB.
//     Images are numbered 1, 2, ... per module in script order, icons and
//     cursors counted separately.
//   RT_GROUP_ICON (14) / RT_GROUP_CURSOR (12): the resource a script names.
//     0 2 reserved 0, 2 2 kind (1 icon, 2 cursor), 4 2 image count, then per
//     image 14 bytes: 0 2 width, 2 2 height (of the image, not doubled),
//     4 2 planes (1), 6 2 bit count, 8 4 size of the image resource,
//     12 2 number of the RT_ICON / RT_CURSOR resource.
//   RT_DIALOG (5): a dialog template.
//     0 4 style, 4 2 x, 6 2 y, 8 2 cx, 10 2 cy (signed, dialog units),
//     12 2 item count, 14 2 font point size (0: no font), then four
//     strings: menu, window class (empty: the standard dialog class),
//     caption, font face. Then the items, packed without padding:
//     0 4 style, 4 2 x, 6 2 y, 8 2 cx, 10 2 cy (signed), 12 2 control id,
//     then two strings: window class, text.
//     A string is zero-terminated Windows-1252 text, or the byte 0xFF
//     followed by a 2-byte number (a resource number, as ICON controls and
//     numbered menus use).
//   RT_STRING (6): strings n with n / 16 + 1 equal to the resource number;
//     16 slots for n = 16 × (number − 1) + 0 ... + 15, each a 2-byte length
//     followed by that many bytes of Windows-1252 text (no terminator). An
//     absent string has length 0.
//   RT_ACCELERATOR (9): 6 bytes per entry: 0 2 flags (FVIRTKEY 0x01,
//     FNOINVERT 0x02, FSHIFT 0x04, FCONTROL 0x08, FALT 0x10; 0x80 marks the
//     last entry), 2 2 key (virtual-key code, or character code without
//     FVIRTKEY), 4 2 command.
//   RT_RCDATA (10) and named or other numbered types: the bytes as given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

constexpr uint16_t kRtCursor = 1;
constexpr uint16_t kRtBitmap = 2;
constexpr uint16_t kRtIcon = 3;
constexpr uint16_t kRtMenu = 4;
constexpr uint16_t kRtDialog = 5;
constexpr uint16_t kRtString = 6;
constexpr uint16_t kRtAccelerator = 9;
constexpr uint16_t kRtRcData = 10;
constexpr uint16_t kRtGroupCursor = 12;
constexpr uint16_t kRtGroupIcon = 14;

constexpr size_t kHeaderSize = 8;
constexpr size_t kEntrySize = 20;

// A type or resource identifier: a number, or an upper-cased name.
struct ResId {
  uint16_t number = 0;
  std::string name;
  bool IsNumber() const { return name.empty(); }
  bool operator==(const ResId& o) const { return number == o.number && name == o.name; }
  std::string Describe() const;
};

struct Resource {
  ResId type;
  ResId name;
  std::vector<uint8_t> data;
};

// Lays the resources out as described above.
std::vector<uint8_t> BuildResourceBlock(const std::vector<Resource>& resources);

// Little-endian appenders shared by the parts of the compiler.
inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
inline void PutBytes(std::vector<uint8_t>& out, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

}  // namespace rc
