// Inside the runtime: whether a file is a whole shared object for this
// machine, looked at before the dynamic loader maps it.
#pragma once

#include <string>

namespace rt::modules {

// True when `path` is an ELF shared object of this machine's class, byte order
// and architecture whose program headers, loadable segments and section
// headers all lie inside the file. The loader maps segments beyond a truncated
// file's end without complaint and the first touch of them kills the process
// (SIGBUS), so a cut-off copy must be refused here.
bool ElfHoldsItsSegments(const std::string& path);

}  // namespace rt::modules
