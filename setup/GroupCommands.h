// The command text that asks Program Manager for the group "Diskora" with
// one item for the installed player:
//
//   [CreateGroup(Diskora)][AddItem(command line,Diskora 1.0,icon file)]
//
// The command line and the icon file are the player in the target
// directory. A directory with characters of its own meaning is quoted, never
// cut or changed: the command line as a shell word in '...' (a ' inside as
// '\''), so that a blank does not split it, and each argument in "..." when
// it holds , ( ) [ ] or blanks at its ends, so that the command text keeps
// its shape. A directory with '"' or control characters cannot be written
// this way; the setup refuses such a directory before it installs.
#pragma once

#include <string>

namespace setup {

inline constexpr const char* kGroupName = "Diskora";
inline constexpr const char* kItemTitle = "Diskora 1.0";

// True when `directory` can go into the command text and the launcher.
bool CanNameInCommands(const std::string& directory);

// The three arguments of AddItem, comma-separated.
std::string ItemArgument(const std::string& targetDirectory);
std::string GroupCommandText(const std::string& item, const std::string& group);

}  // namespace setup
