// The C++ source that carries a compiled resource block into a module: the
// block as one string literal, and a static object that hands it to the
// runtime while the module is loaded and takes it back when it is unloaded.
// The runtime tells the modules apart by the address of the block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

std::string EmitSource(const std::vector<uint8_t>& block, const std::string& scriptName);

}  // namespace rc
