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
inline constexpr const char* kRemovalTitle = "Diskora entfernen";
// The launcher's main categories (freedesktop menu), beside the group's own.
inline constexpr const char* kPlayerCategories = "AudioVideo;Audio;Player";
// What the player opens from the file manager: cue sheets and audio CDs.
inline constexpr const char* kPlayerMimeTypes = "application/x-cue;x-content/audio-cdda";

// True when `directory` can go into the command text and the launcher: no
// '"', no control character, no byte the code page leaves unassigned (it has
// no name on the file system), and no '%', which desktops built on GLib read
// as a field code in a launcher's Exec line even when it is escaped.
bool CanNameInCommands(const std::string& directory);

// The three arguments of AddItem, comma-separated.
std::string ItemArgument(const std::string& targetDirectory);
// The arguments of the items the setup makes: the player, with its icon
// file (an image in the icon theme) and its main categories (the eleventh
// argument, which the runtime's Program Manager takes for them); and the
// removal, the setup program in the target directory with "--remove".
std::string PlayerItemArgument(const std::string& targetDirectory, const std::string& iconFile);
std::string RemovalItemArgument(const std::string& targetDirectory, const std::string& iconFile);
// The group with both items.
std::string SetupCommandText(const std::string& targetDirectory, const std::string& iconFile);
std::string GroupCommandText(const std::string& item, const std::string& group);

}  // namespace setup
