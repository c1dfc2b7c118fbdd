// The check of the distribution before the setup writes anything: the
// manifest is there and whole, and every file the setup installs is there
// and expands to exactly the size and SHA-256 sum the manifest gives. A
// packed file must carry its SZDD header: a file saved under a packed name
// without one (a failed download, an error page) is damaged, never copied
// as it is.
#pragma once

#include <string>

#include "setup/Manifest.h"

namespace setup {

// The size and sum of what the file at the native path expands to (packed)
// or holds (not packed); false when it cannot be read or does not expand.
bool SumOfContents(const std::string& nativePath, bool packed, ManifestEntry* out);

struct DistributionCheck {
  enum class Result { kGood, kMissing, kDamaged };
  Result result = Result::kGood;
  std::string file;   // native path of the file at fault
  Manifest manifest;
};

// Checks the distribution in the native folder `source`.
DistributionCheck CheckDistribution(const std::string& source);

}  // namespace setup
