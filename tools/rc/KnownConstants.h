// The classic named constants a resource script may use without including
// anything: window, dialog and control styles, standard dialog ids and
// virtual-key codes. A script's own #define overrides them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

struct KnownConstant {
  const char* name;
  int64_t value;
};

const std::vector<KnownConstant>& KnownConstants();

}  // namespace rc
