// What a table engine error code means, in a line for the user.
#pragma once

#include <cstdint>
#include <string>

namespace diskorax {

std::string EngineErrorText(uint16_t code);

}  // namespace diskorax
