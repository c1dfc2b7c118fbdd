// diskora-rc: compiles a module's resource script into a C++ source that
// links the resources into the module.
//
//   diskora-rc [-I dir]... -o out.cpp [--binary out.bin] [--depfile out.d] script.rc
//
// Errors go to stderr as "file:line: error: text" and leave no output file.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ResourceBlock.h"
#include "ScriptLexer.h"
#include "ScriptParser.h"
#include "SourceEmitter.h"

namespace {

// Written beside the target and renamed over it, so that an interrupted
// build never leaves half a file that looks up to date.
bool WriteFile(const std::string& path, const std::string& data) {
  // The process id in the name keeps two runs with the same target from writing into one temporary
  // file.
  std::string tmp = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    // Tested after close(), because buffered data may fail only when it is flushed, and a failed
    // close sets the stream's error state too.
    if (!out) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

std::string MakeEscape(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out.push_back('\\');
    if (c == '$') out.push_back('$');
    out.push_back(c);
  }
  return out;
}

int Usage() {
  std::cerr << "usage: diskora-rc [-I dir]... -o out.cpp [--binary out.bin] [--depfile out.d] script.rc\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> includes;
  std::string output, binary, depfile, script;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Captures i by reference, so taking an option's value also moves the loop past it. It returns
    // false when the option is the last argument.
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      return true;
    };
    if (a == "-I") {
      std::string dir;
      if (!value(&dir)) return Usage();
      includes.push_back(dir);
    } else if (a.size() > 2 && a.compare(0, 2, "-I") == 0) {
      includes.push_back(a.substr(2));
    } else if (a == "-o") {
      if (!value(&output)) return Usage();
    } else if (a == "--binary") {
      if (!value(&binary)) return Usage();
    } else if (a == "--depfile") {
      if (!value(&depfile)) return Usage();
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (script.empty()) {
      script = a;
    } else {
      return Usage();
    }
  }
  // Either output alone is enough; --depfile does not count as one.
  if (script.empty() || (output.empty() && binary.empty())) return Usage();

  std::vector<uint8_t> block;
  std::vector<std::string> deps;
  // Everything is parsed and built in memory before the first write, so a ScriptError leaves files
  // from an earlier run untouched. The lexer's file list is read only after Parse() has run, and
  // data files already in it are not added twice.
  try {
    rc::ScriptLexer lexer(script, includes);
    rc::ScriptParser parser(lexer);
    block = rc::BuildResourceBlock(parser.Parse());
    deps = lexer.Files();
    for (const std::string& f : parser.DataFiles())
      if (std::find(deps.begin(), deps.end(), f) == deps.end()) deps.push_back(f);
  } catch (const rc::ScriptError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }

  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
  // string.
  std::string name = script.substr(script.find_last_of('/') + 1);
  if (!output.empty() && !WriteFile(output, rc::EmitSource(block, name))) {
    std::cerr << "diskora-rc: cannot write " << output << "\n";
    return 1;
  }
  if (!binary.empty() && !WriteFile(binary, std::string(block.begin(), block.end()))) {
    std::cerr << "diskora-rc: cannot write " << binary << "\n";
    return 1;
  }
  if (!depfile.empty()) {
    // The rule's target is the C++ source if one was asked for, else the binary. Each dependency
    // follows on a continuation line of its own.
    std::string d = MakeEscape(output.empty() ? binary : output) + ":";
    for (const std::string& f : deps) d += " \\\n  " + MakeEscape(f);
    d += "\n";
    if (!WriteFile(depfile, d)) {
      std::cerr << "diskora-rc: cannot write " << depfile << "\n";
      return 1;
    }
  }
  return 0;
}
