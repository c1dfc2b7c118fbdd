// Windows-1252, the code page of the runtime's strings, against UTF-8, the
// encoding of desktop files and of help files typed on Linux.
#pragma once

#include <string>
#include <string_view>

namespace rt::ansi {

std::string ToUtf8(std::string_view cp1252);

// True when `bytes` is well-formed UTF-8.
bool IsUtf8(std::string_view bytes);

// UTF-8 to Windows-1252; characters the code page lacks become '?' and make
// it answer false (the text is converted all the same).
bool FromUtf8(std::string_view utf8, std::string* out);

}  // namespace rt::ansi
