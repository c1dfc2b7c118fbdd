// Program Manager groups and items as the freedesktop desktop menu knows
// them. For a group named N with id G (see GroupId) and an item titled T with
// id I:
//
//   $XDG_DATA_HOME/desktop-directories/diskora-G.directory
//       [Desktop Entry] Type=Directory, Name=N: the folder's name and icon
//   $XDG_CONFIG_HOME/menus/applications-merged/diskora-G.menu
//       a submenu of Applications named diskora-G that shows that directory
//       entry and includes every launcher of the category X-Diskora-G
//   $XDG_DATA_HOME/applications/diskora-G-I.desktop
//       [Desktop Entry] Type=Application, Name=T, Exec=the command line,
//       Icon, Path (the working directory, when given),
//       Categories=the item's main categories, then X-Diskora-G;
//       MimeType=the item's media types, when it has any; its Exec line
//       then ends in %U, where the desktop puts the files or addresses it
//       opens with it
//
// The icon: an image file in an icon theme's folder
// (.../icons/<theme>/<size>/<context>/<name>.png) is named by its theme name
// <name>, so that the desktop picks the size it needs from the theme; any
// other image by its path; anything else gets the generic program icon.
//
// Names come in the runtime's code page (Windows-1252) and are written as
// UTF-8. Files are replaced whole (written beside, then renamed), so a menu
// never reads half a file. Missing folders are made with mode 0700. An item
// with the title of one that exists replaces it.
#pragma once

#include <string>

namespace rt {

struct DesktopItem {
  std::string commandLine;   // split as WinExec splits it
  std::string title;         // empty: the program's file name
  std::string iconFile;      // an image file (.png, .svg, .xpm) or anything else
  std::string directory;     // the working directory, may be empty
  // Main categories of the desktop menu, ';'-separated ("AudioVideo;
  // Audio;Player"); an item with anything else in them is refused.
  std::string categories;
  // Media types the program opens, ';'-separated ("application/x-cue;
  // x-content/audio-cdda"); an item with anything else in them is refused.
  std::string mimeTypes;
};

class DesktopMenu {
 public:
  // The menu of the user: $XDG_DATA_HOME and $XDG_CONFIG_HOME when they are
  // absolute paths, else ~/.local/share and ~/.config. False without a home.
  static bool ForUser(DesktopMenu* menu);

  DesktopMenu() = default;
  DesktopMenu(std::string dataHome, std::string configHome)
      : dataHome_(std::move(dataHome)), configHome_(std::move(configHome)) {}

  // Lower-case letters and digits of the name, other runs as '-'; names that
  // lose anything that way also get a hash of the name, so two groups never
  // share an id. Case does not count, as in Program Manager.
  static std::string GroupId(const std::string& name);

  bool CreateGroup(const std::string& name);   // true also when it is there already
  bool HasGroup(const std::string& name) const;
  // False, writing nothing, for a group that does not exist, an empty or
  // unclosed command line, or a command word or directory with a control
  // character, which a launcher cannot hold unchanged. The launcher's Exec
  // line splits back into exactly the item's command words.
  bool AddItem(const std::string& group, const DesktopItem& item);
  bool DeleteGroup(const std::string& name);   // the group's files and launchers

  std::string DirectoryFile(const std::string& group) const;
  std::string MenuFile(const std::string& group) const;
  std::string ItemFile(const std::string& group, const std::string& title) const;

 private:
  std::string dataHome_;
  std::string configHome_;
};

}  // namespace rt
