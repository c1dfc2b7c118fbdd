#include "setup/GroupCommands.h"

#include "setup/DistributionFiles.h"

namespace setup {
namespace {

bool Control(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool Blank(char c) { return c == ' ' || c == '\t'; }

// A word of the command line: plain when nothing in it splits or quotes.
std::string CommandWord(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t'\"\\") == std::string::npos) return word;
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// An argument of a command: in quotes when it would break the command's shape.
std::string Argument(const std::string& arg) {
  bool quote = arg.empty() || arg.find_first_of(",()[]") != std::string::npos || Blank(arg.front()) ||
               Blank(arg.back());
  return quote ? "\"" + arg + "\"" : arg;
}

}  // namespace

bool CanNameInCommands(const std::string& directory) {
  for (char c : directory) {
    if (c == '"' || Control(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string ItemArgument(const std::string& targetDirectory) {
  std::string program = JoinPath(targetDirectory, kPlayerProgram);
  return Argument(CommandWord(program)) + "," + kItemTitle + "," + Argument(program);
}

std::string GroupCommandText(const std::string& item, const std::string& group) {
  return "[CreateGroup(" + group + ")][AddItem(" + item + ")]";
}

}  // namespace setup
