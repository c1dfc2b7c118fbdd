// The main window's dialogs that change its settings.
#pragma once

namespace diskorax {

class PlayerWindow;

// The options key: the dialog, and on OK the settings file and the lamps.
void RunOptions(PlayerWindow& w);

}  // namespace diskorax
