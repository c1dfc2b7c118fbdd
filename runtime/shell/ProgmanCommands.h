// The command text of a Program Manager conversation:
//
//   text     := blank* command (blank* command)* blank*
//   command  := '[' blank* name blank* ( '(' args? ')' )? blank* ']'
//   args     := arg (',' arg)*
//   arg      := blank* ( '"' any but '"' '"' | any but , ( ) [ ] " ) blank*
//
// Names are letters and digits; blanks around an unquoted argument are not
// part of it. At most 16 arguments a command and 64 KiB of text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct ProgmanCommand {
  std::string name;
  std::vector<std::string> args;
};

// Nothing when the text breaks the grammar anywhere.
std::optional<std::vector<ProgmanCommand>> ParseProgmanCommands(std::string_view text);

}  // namespace rt
