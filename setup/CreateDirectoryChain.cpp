/*
 * Builds the path one component at a time and makes what is missing, remembering each directory it
 * made. That list serves to undo the work on failure or is handed to the caller on success.
 */
#include "setup/CreateDirectoryChain.h"

#include <vector>

#include "setup/SetupFiles.h"

namespace setup {

bool CreateDirectoryChain(const std::string& target, std::vector<std::string>* madeOut) {
  if (target.empty() || target[0] != '/') return false;
  std::vector<std::string> made;
  std::string path;
  size_t i = 0;
  bool ok = true;
  while (ok && i < target.size()) {
    // Repeated and trailing slashes are skipped: "/a//b/" visits "/a" and then "/a/b".
    size_t start = target.find_first_not_of('/', i);
    if (start == std::string::npos) break;
    size_t end = target.find('/', start);
    if (end == std::string::npos) end = target.size();
    path += '/';
    path.append(target, start, end - start);
    i = end;
    switch (Probe(path)) {
      case PathKind::kDirectory:
        break;
      case PathKind::kMissing:
        // Another program may make the level between the look and the make.
        if (MakeDirectory(path)) {
          made.push_back(path);
        } else {
          ok = Probe(path) == PathKind::kDirectory;
        }
        break;
      default:
        ok = false;
    }
  }
  if (!ok) {
    // Deepest first, because a directory can only be removed once it is empty.
    for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectory(*it);
  } else if (madeOut) {
    madeOut->insert(madeOut->end(), made.begin(), made.end());
  }
  return ok;
}

}  // namespace setup
