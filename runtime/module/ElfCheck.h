// Inside the runtime: whether a file is a whole shared object for this
// machine, looked at before the dynamic loader maps it.
#pragma once

#include <functional>
#include <string>

namespace rt::modules {

// True when `path` is an ELF shared object of this machine's class, byte order
// and architecture whose program headers, loadable segments and section
// headers all lie inside the file. The loader maps segments beyond a truncated
// file's end without complaint and the first touch of them kills the process
// (SIGBUS), so a cut-off copy must be refused here.
bool ElfHoldsItsSegments(const std::string& path);

// Runs `step` (the load of a library that passed the check above) in a child
// process: false when the child died of a signal. Headers that hold their
// bounds can still lead the loader astray (a first program header no longer
// loadable, a segment the code needs cut short) and it then ends the process
// that called it; the child dies in our place. The child runs the library's
// own first steps, and ends without the program's exit handlers.
bool SurvivesInAChild(const std::function<void()>& step);

}  // namespace rt::modules
