// Finding a resource in the compiled blocks of a module. The block layout is
// the one written down in tools/rc/ResourceBlock.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/types.h"

namespace rt::res {

struct Found {
  HINSTANCE module = 0;      // the module resolved (the program for 0)
  const uint8_t* block = nullptr;
  uint32_t index = 0;        // directory entry
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

// By number (MAKEINTRESOURCE or "#123") or name, without regard to case.
bool Find(HINSTANCE module, const char* name, const char* type, Found* out);
// The same entry again, if its block is still loaded in that module.
bool Refind(HINSTANCE module, const uint8_t* block, uint32_t index, Found* out);

inline uint32_t Read16(const uint8_t* p) { return p[0] | (p[1] << 8); }
inline uint32_t Read32(const uint8_t* p) { return Read16(p) | (Read16(p + 2) << 16); }

}  // namespace rt::res
