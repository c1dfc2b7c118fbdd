// Scripts are Windows-1252 text, the code page of every string the programs
// show. A script saved as UTF-8 (so that German texts can be typed as they
// are) is converted first.
#pragma once

#include <string>

namespace rc {

// True when `bytes` is well-formed UTF-8 that uses at least one non-ASCII
// character; such a file is taken to be UTF-8, anything else as Windows-1252.
bool LooksLikeUtf8(const std::string& bytes);

// Converts UTF-8 to Windows-1252. A character the code page lacks makes it
// return false with the 1-based line of that character in `badLine`.
bool Utf8ToCp1252(const std::string& utf8, std::string* out, int* badLine);

}  // namespace rc
