// The copy of one distribution file: expanded (or copied as it is) into a
// new file, which must then hold exactly what the manifest says.
#pragma once

#include <string>

#include "setup/Manifest.h"

namespace setup {

enum class CopyResult {
  kCopied,
  kWriteFailed,   // the new file could not be made or written whole (a full disk)
  kDamaged,       // the source does not expand to what the manifest says
};

// Expands the native path `source` into the new file `target` (in the
// runtime's code page; made here, executable for a program) and checks what
// was written against `want`. On failure the new file is removed.
CopyResult CopyDistributionFile(const std::string& source, bool packed, const std::string& target, bool program,
                                const ManifestEntry& want);

}  // namespace setup
