/*
 * Turns a target directory and an icon file into Program Manager command text. The program's path
 * is quoted first as a shell word, then the whole command line as a command argument, so the two
 * layers nest. Neither layer escapes a '"', so the directory must pass CanNameInCommands first.
 */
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
      // Closes the quotes, adds an escaped ' and opens them again: a'b c becomes 'a'\''b c'.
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
    // Where char is signed, a byte such as 0x81 is negative and would never equal the values
    // below.
    auto b = static_cast<unsigned char>(c);
    bool unassigned = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    if (c == '"' || c == '%' || Control(b) || unassigned) return false;
  }
  return true;
}

std::string ItemArgument(const std::string& targetDirectory) {
  std::string program = JoinPath(targetDirectory, kPlayerProgram);
  return Argument(CommandWord(program)) + "," + kItemTitle + "," + Argument(program);
}

// The eight commas after the icon put the categories at argument 11 and the MIME types at 12;
// arguments go by position, so the count must hold.
std::string PlayerItemArgument(const std::string& targetDirectory, const std::string& iconFile) {
  std::string program = JoinPath(targetDirectory, kPlayerProgram);
  // Arguments 4 to 10 (icon index, place, working directory, hot key, ...) stay empty.
  return Argument(CommandWord(program)) + "," + kItemTitle + "," + Argument(iconFile) + ",,,,,,,," +
         kPlayerCategories + "," + kPlayerMimeTypes;
}

std::string RemovalItemArgument(const std::string& targetDirectory, const std::string& iconFile) {
  std::string program = JoinPath(targetDirectory, kSetupProgram);
  // The option stays outside the shell word, or it would become part of the program's name.
  return Argument(CommandWord(program) + " --remove") + "," + kRemovalTitle + "," + Argument(iconFile);
}

std::string SetupCommandText(const std::string& targetDirectory, const std::string& iconFile) {
  return GroupCommandText(PlayerItemArgument(targetDirectory, iconFile), kGroupName) + "[AddItem(" +
         RemovalItemArgument(targetDirectory, iconFile) + ")]";
}

// CreateGroup comes first because Program Manager adds items to the active group.
std::string GroupCommandText(const std::string& item, const std::string& group) {
  return "[CreateGroup(" + group + ")][AddItem(" + item + ")]";
}

}  // namespace setup
