// PlayerWindow: the options key's dialog and what it changes.
#include "player/PlayerWindowDialogs.h"

#include "player/PlayerWindow.h"
#include "player/controls/OptionsDialog.h"
#include "dialogs3d/ShowMessage.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {
constexpr int kSettingsNotSaved = 52;  // "Die Einstellungen konnten nicht in %s gespeichert werden ..."
}

void RunOptions(PlayerWindow& w) {
  if (RunOptionsDialog(&w, w.mixerCommand, w.options) != IDOK) return;
  const char* ini = w.SettingsPath().c_str();
  char text[16];
  wsprintf(text, "%i", static_cast<int>(w.options));
  bool saved = WritePrivateProfileString("Settings", "Mixer", w.mixerCommand, ini);
  saved = WritePrivateProfileString("Settings", "Options", text, ini) && saved;
  if (!saved)
    ShowMessageWithText(&w, "dlg_MessageB", MessageDialog::kKeepCaption, kSettingsNotSaved,
                        PlayerDialog::kCentreOnParent, ini);
  // The repeat lamp follows bit 8.
  w.DrawModeIndicators();
}

}  // namespace diskorax
