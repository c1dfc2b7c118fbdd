/*
 * Cuts the program's path after its last slash: "/a/b/prog" gives "/a/b/", and a bare name gives
 * "./".
 */
#include "player/controls/ProgramDirectory.h"

#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

std::string ProgramDirectory() {
  std::string path = rt::ProgramPath();
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace diskorax
