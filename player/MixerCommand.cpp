/*
 * Returns a program path unchanged when no character needs quoting, and otherwise in double
 * quotes; an empty path becomes an empty quoted word.
 */
#include "player/MixerCommand.h"

namespace diskorax {

std::string MixerCommandFor(const std::string& program) {
  static constexpr char kSpecial[] = " \t\n\"'\\`$";
  if (!program.empty() && program.find_first_of(kSpecial) == std::string::npos) return program;
  std::string out = "\"";
  for (char c : program) {
    if (c == '"' || c == '\\' || c == '`' || c == '$') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace diskorax
