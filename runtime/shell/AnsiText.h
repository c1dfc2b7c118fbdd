// Telling UTF-8 text (help files typed on Linux) from Windows-1252 text.
#pragma once

#include <string>
#include <string_view>

namespace rt::ansi {

// True when `bytes` is well-formed UTF-8 (conversions are in runtime/text.h).
bool IsUtf8(std::string_view bytes);

}  // namespace rt::ansi
