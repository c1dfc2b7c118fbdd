// PlayerWindow: fast forward and rewind. While Forward or Rewind (or the Up
// or Down key) is held the disc rests paused and a shown position moves in
// steps of three seconds through the tracks, following the play order in the
// shuffle and program modes; when the button is let go the disc plays on from
// just after the shown position.
//
// The search is under way from its first step to its end (`seeking`); the
// poll leaves the drive and the displays alone meanwhile. It always ends:
// on the button's click, on a release off the button or a press the mouse
// was taken from, on the key-up of the key that holds it, when the player
// loses the focus to another window (that key-up goes there), and when
// playback starts or stops.
#include "player/PlayerModule.h"
#include "player/PlayerWindow.h"
#include "player/controls/LcdDisplay.h"
#include "player/controls/PlayerButton.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {
constexpr int kStepSeconds = 3;

LONG Seconds(BYTE minutes, BYTE seconds) { return static_cast<LONG>(minutes) * 60 + seconds; }
}  // namespace

void PlayerWindow::OnRepeatMessage(fw::Message& m) {
  OnRepeatStep(static_cast<int>(m.wParam));
  m.result = 0;
}

void PlayerWindow::OnPressEnded(fw::Message& m) {
  int id = static_cast<int>(m.wParam);
  // Released off the button: no click comes, the search ends all the same.
  if ((id == kForward || id == kRewind) && Module().seeking) EndSearch();
  m.result = 0;
}

void PlayerWindow::OnRepeatStep(int id) {
  if (panelMode == kDatabasePanel || (id != kForward && id != kRewind)) return;
  if (deviceMode == MCI_MODE_STOP || deviceMode == MCI_MODE_OPEN) return;
  PlayerModule& module = Module();
  auto lengthOf = [this](int track) {
    BYTE m = 0, s = 0;
    if (track < 1 || device->GetTrackLength(static_cast<BYTE>(track), m, s) != 0) return LONG{0};
    return Seconds(m, s);
  };
  bool ordered = playMode != kNormalPlay;

  if (!module.seeking) {
    BYTE t = 0, m = 0, s = 0, f = 0;
    if (device->GetPosition(t, m, s, f) != 0) return;
    // In normal play the poll may not yet have seen the track change.
    if (!ordered && t >= 1) currentTrack = t;
    module.seekLength = lengthOf(currentTrack);
    module.seekPosition = Seconds(m, s);
    // The order's next entry is queued while the last moments of the one
    // before still sound: the search goes from the start of the entry now due.
    if (ordered && t != currentTrack) module.seekPosition = 0;
    if (module.seekPosition > module.seekLength) module.seekPosition = module.seekLength;
    module.seeking = true;
    module.seekAtEnd = false;
    PausePlayback();
  } else if (!module.seekAtEnd) {
    if (id == kForward) {
      module.seekPosition += kStepSeconds;
      if (module.seekPosition >= module.seekLength) {
        module.seekPosition = module.seekLength;
        // Data tracks are passed over: the disc plays none.
        int after = ordered ? 0 : AudioTrackAfter(currentTrack);
        bool next = ordered ? orderPosition < orderCount : after > 0;
        if (next) {
          if (ordered) {
            DrawGridCell(order[orderPosition], false);
            ++orderPosition;
            currentTrack = order[orderPosition];
          } else {
            DrawGridCell(currentTrack, false);
            currentTrack = static_cast<int16_t>(after);
          }
          module.seekLength = lengthOf(currentTrack);
          module.seekPosition = 0;
          ShowTrackLength();
        } else {
          device->SeekToEnd();
          module.seekPosition = module.seekLength > 0 ? module.seekLength - 1 : 0;
          module.seekAtEnd = true;
        }
        DrawTrackLine(0, false);
      }
    } else {
      module.seekPosition -= kStepSeconds;
      if (module.seekPosition <= 0) {
        module.seekPosition = 0;
        DrawGridCell(currentTrack, true);
        int before = ordered ? 0 : AudioTrackBefore(currentTrack);
        bool earlier = ordered ? orderPosition > 1 : before > 0;
        if (earlier) {
          if (ordered) {
            DrawGridCell(order[orderPosition], true);
            --orderPosition;
            currentTrack = order[orderPosition];
          } else {
            currentTrack = static_cast<int16_t>(before);
          }
          // On from the earlier track's end.
          module.seekLength = lengthOf(currentTrack);
          module.seekPosition = module.seekLength;
          ShowTrackLength();
          DrawTrackLine(0, false);
        } else if (ordered) {
          device->SeekTo(static_cast<BYTE>(order[1]), 0, 0, 0);
        } else {
          SeekToFirstAudio();
        }
      }
    }
  }
  trackDisplay->SetValue(currentTrack);
  minuteDisplay->SetValue(module.seekPosition / 60);
  secondDisplay->SetValue(module.seekPosition % 60);
}

void PlayerWindow::EndSearch() {
  PlayerModule& module = Module();
  module.seekKey = 0;
  if (deviceMode == MCI_MODE_STOP || deviceMode == MCI_MODE_OPEN) {
    module.seekLength = 0;
    module.seeking = false;
    module.seekAtEnd = false;
    ShowError();
    return;
  }
  // A click shorter than the first repeat searched nothing: nothing to seek.
  if (!module.seeking) return;
  module.seekLength = 0;
  module.seeking = false;
  if (module.seekAtEnd) {
    StopPlayback();
  } else {
    SetBusy(true);
    // One second and one frame on from the shown position, inside the track.
    BYTE lm = 0, ls = 0, lf = 0;
    LONG length = currentTrack >= 1 && device->GetTrackLength(static_cast<BYTE>(currentTrack), lm, ls, lf) == 0
                      ? Seconds(lm, ls)
                      : 0;
    LONG target = module.seekPosition + 1;
    if (target > length - 1) target = length - 1;
    if (target < 0) target = 0;
    BYTE track = static_cast<BYTE>(currentTrack);
    device->SeekTo(track, static_cast<BYTE>(target / 60), static_cast<BYTE>(target % 60), 1);
    if (playMode != kNormalPlay) {
      BYTE t = 0, m = 0, s = 0, f = 0;
      if (device->GetPosition(t, m, s, f) != 0) {
        t = track;
        m = static_cast<BYTE>(target / 60);
        s = static_cast<BYTE>(target % 60);
        f = 1;
      }
      // On to the track's real end, to the frame, as PlayTrack plays it.
      device->PlayRange(t, m, s, f, t, lm, ls, lf);
      if (playMode == kProgramPlay) DrawProgramGrid();
      deviceMode = MCI_MODE_PLAY;
      DrawPlayIndicator();
    } else {
      StartPlayback(kNormalPlay);
    }
    ShowTrackLength();
    SetBusy(false);
  }
  module.seekAtEnd = false;
}

}  // namespace diskorax
