// PlayerWindow: the options key's dialog and what it changes.
#include "player/PlayerWindowDialogs.h"

#include "player/PlayerWindow.h"
#include "player/controls/OptionsDialog.h"
#include "runtime/windows.h"

namespace diskorax {

void RunOptions(PlayerWindow& w) {
  if (RunOptionsDialog(&w, w.mixerCommand, w.options) != IDOK) return;
  const char* ini = w.SettingsPath().c_str();
  char text[16];
  wsprintf(text, "%i", static_cast<int>(w.options));
  WritePrivateProfileString("Settings", "Mixer", w.mixerCommand, ini);
  WritePrivateProfileString("Settings", "Options", text, ini);
  // The repeat lamp follows bit 8.
  w.DrawModeIndicators();
}

}  // namespace diskorax
