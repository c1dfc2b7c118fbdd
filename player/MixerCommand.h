// The mixer's command line made from a program the user browsed to. The
// command line is split into words as a shell splits them (WinExec), so a
// path with blanks or quotes goes in double quotes, with " ` $ and \ escaped.
#pragma once

#include <string>

namespace diskorax {

std::string MixerCommandFor(const std::string& program);

}  // namespace diskorax
