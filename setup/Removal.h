// The removal of an installation: `install --remove`, which the launcher
// "Diskora entfernen" starts from the installed folder.
//
// It asks first (2011; Nein or the title bar's close changes nothing), then
// whether the catalogue and the settings go too (2012; they stay unless the
// user answers Ja). It removes the files the setup put into the folder,
// the menu folder "Diskora" with its launchers, and the player's theme
// icons; with Ja also the catalogue's tables, its index files and
// DISKORAX.INI, found without regard to case as the player names them; the
// folder itself when nothing else is left in it. Nothing else is touched:
// files the user put there stay, and so does the 3D look in the system
// directory, which other programs may share.
#pragma once

#include <string>

namespace setup {

// The removal from `folder` (in the runtime's code page); answers the
// program's exit status: 0 when removed or when the user said Nein, 1 when a
// file could not be removed (named in a message).
int RunRemoval(const std::string& folder);

}  // namespace setup
