// Inside the runtime: what the resource loader asks of the module table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/types.h"

namespace rt::modules {

struct BlockRef {
  const uint8_t* data;
  size_t size;
};

// The compiled resource blocks of a module (0: the program), in the order
// they were registered; empty for a handle that is no module.
std::vector<BlockRef> ResourceBlocks(HINSTANCE module);
// The module itself when it is one, the program for 0, else 0.
HINSTANCE Resolve(HINSTANCE module);

}  // namespace rt::modules
