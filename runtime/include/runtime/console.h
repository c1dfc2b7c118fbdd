// What a program of the runtime says on the console, and what it hears there.
//
// --help (also -h, -? and /?) prints the program's own usage, its command-line
// arguments, followed by the runtime's environment settings, and the program
// ends. The runtime tells on standard error, once, where its windows go when
// there is no display. SIGTERM, SIGINT and SIGHUP close the program's main
// windows as the user's Close would (InitProgram arranges it).
#pragma once

#include <cstdio>

#include "runtime/export.h"

RT_API_BEGIN

namespace rt {

// A program's usage for --help: the line after "Usage: <name>" and the lines
// that explain each argument (may be empty).
struct ProgramUsage {
  const char* name;        // "DISKORAX"
  const char* summary;     // one line: what the program is
  const char* synopsis;    // "[/r]"
  const char* arguments;   // the arguments, one a line, each line ending in '\n'
};

// True when the command line asks for help; then the usage and the runtime's
// settings are on standard output and the program should end with 0.
bool AnswerHelpRequest(int argc, char** argv, const ProgramUsage& usage);

// The runtime's environment settings, one a line with what it does.
void PrintRuntimeSettings(std::FILE* out);

// SIGTERM, SIGINT and SIGHUP: the close of the main windows (see above).
void CloseMainWindowsOnSignals();

}  // namespace rt

RT_API_END
