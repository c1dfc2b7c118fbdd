// ProgramDirectory: the directory of the program file, ending with "/". The
// settings file and the catalogue files lie there.
#pragma once

#include <string>

namespace diskorax {

std::string ProgramDirectory();

}  // namespace diskorax
