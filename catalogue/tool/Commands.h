// The commands of diskora-catalogue. Each takes its own arguments (after the
// command's name) and answers the program's exit status: 0 done, 1 refused
// (one line on standard error says why), 2 wrong usage.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace diskorax::tool {

enum Status { kDone = 0, kRefused = 1, kUsage = 2 };

struct Context {
  std::string dir;   // the catalogue's folder, ending in "/", as the file system spells it
};

using Args = std::vector<std::string>;

int List(const Context& c, const Args& args);
int Search(const Context& c, const Args& args);
int Export(const Context& c, const Args& args);
int ImportCddb(const Context& c, const Args& args);
int DiscIdOf(const Context& c, const Args& args);
int Check(const Context& c, const Args& args);

// "diskora-catalogue: <why>" on standard error; answers kRefused.
int Refuse(const std::string& why);
// The usage text on standard error (or standard output for --help); answers kUsage
// (kDone for --help).
int Usage(const char* text, const std::string& complaint = {});
bool WantsHelp(const Args& args);

// A catalogue text (Windows-1252) for the terminal.
std::string Utf8(const std::string& ansi);
// A text from the command line or a file (UTF-8) for the catalogue.
std::string Ansi(const std::string& utf8);

}  // namespace diskorax::tool
