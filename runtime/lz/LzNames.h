// File-name rules of LZ expansion: the packed name of a file and the name a
// packed file had before.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

// "readme.txt" -> "readme.tx_", "a.tx" -> "a.tx_", "readme" -> "readme._".
// Only the last path component changes.
std::string LzCompressedName(const std::string& path);

// The original name of the packed file `path` whose header kept `missingChar`
// (0 when none): the trailing '_' becomes that character, matched to the case
// of the name's letters, or is dropped. Names without a trailing '_' and
// characters that cannot stand in a file name ('/', controls) leave the name
// as it is, apart from dropping the '_'. Never longer than `path`.
std::string LzExpandedName(const std::string& path, uint8_t missingChar);

}  // namespace rt
