// Making a target directory that does not exist, with every level above it
// that is missing too.
#pragma once

#include <string>
#include <vector>
#include <vector>

namespace setup {

// Walks the components of the absolute path `target` once, from the root
// down, and makes each level that is missing. False when a level cannot be
// made or is a file; the levels made by this call are then removed again.
// On success the levels it made are added to *made (top first) when given,
// so that a caller can take them back after a later failure.
bool CreateDirectoryChain(const std::string& target, std::vector<std::string>* made = nullptr);

}  // namespace setup
