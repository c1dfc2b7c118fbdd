// PlayerWindow: what the desktop asks of the player beyond its panel, over
// the session bus or from a second start: another disc image, repeat, a place
// in the track.
#include "player/PlayerModule.h"
#include "player/PlayerWindow.h"
#include "runtime/windows.h"

namespace diskorax {

bool PlayerWindow::LoadDrive(const std::string& drive) {
  if (!device) return false;
  if (deviceMode == MCI_MODE_PLAY || deviceMode == MCI_MODE_PAUSE) StopPlayback();
  SetBusy(true);
  device->Close();
  bool opened = device->OpenDrive(drive) == 0;
  if (!opened) device->Open();
  SetBusy(false);
  if (!opened) return false;
  // As a door opened and closed on the new disc: the next poll loads it.
  Module().doorWasOpen = true;
  deviceMode = MCI_MODE_OPEN;
  return true;
}

void PlayerWindow::SetRepeat(bool on) {
  WORD wanted = on ? static_cast<WORD>(options | kRepeat) : static_cast<WORD>(options & ~kRepeat);
  if (wanted == options) return;
  options = wanted;
  char text[16];
  wsprintf(text, "%i", static_cast<int>(options));
  WritePrivateProfileString("Settings", "Options", text, settingsPath_.c_str());
  DrawModeIndicators();
}

void PlayerWindow::SeekWithinTrack(LONG second) {
  if (panelMode == kDatabasePanel || (deviceMode != MCI_MODE_PLAY && deviceMode != MCI_MODE_PAUSE)) return;
  PlayerModule& module = Module();
  if (module.seeking) return;   // a search on the panel is under way
  if (playMode == kNormalPlay) {
    // The poll may not yet have seen the track change.
    BYTE t = 0, m = 0, s = 0, f = 0;
    if (device->GetPosition(t, m, s, f) == 0 && t >= 1) currentTrack = t;
  }
  if (deviceMode == MCI_MODE_PLAY) PausePlayback();
  // The search's end plays from one second after the shown position.
  module.seeking = true;
  module.seekAtEnd = false;
  module.seekPosition = second - 1;
  EndSearch();
}

}  // namespace diskorax
