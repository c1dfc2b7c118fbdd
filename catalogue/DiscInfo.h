// The disc record the panel shows: the catalogue's title, performer and
// remark of the disc in the drive, and whether it is a new disc (kept in the
// record's own 105-byte layout, which the disc dialogs transfer as it is).
#pragma once

#include <cstdint>

namespace diskorax {

struct DiscInfo {
  char title[41] = {};       // 40 characters and the terminator
  char performer[41] = {};
  char remark[22] = {};
  uint8_t isNew = 0;
};
static_assert(sizeof(DiscInfo) == 105);

}  // namespace diskorax
