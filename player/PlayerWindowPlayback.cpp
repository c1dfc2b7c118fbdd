// PlayerWindow: the playback procedures the panel needs from its start: the
// busy cursor, starting and stopping, the length and total displays, the
// start-up with a disc in the drive, and the poll's panel work. Transport
// keys, track numbers, play orders and the disc changes the poll notices
// belong to the playback controller, which builds on these.
#include "framework/Application.h"
#include "player/Catalogue.h"
#include "player/PlayerModule.h"
#include "player/PlayerWindow.h"
#include "player/controls/LcdDisplay.h"
#include "player/controls/ModeSwitch.h"
#include "player/controls/PlayerDialog.h"
#include "player/controls/ShowMessage.h"
#include "player/controls/SystemMenuBox.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {
constexpr int kNotAudio = 2;   // "Die Spur ist keine Audio-Spur ..."
}

void PlayerWindow::SetBusy(bool on) {
  HCURSOR cursor = LoadCursor(0, on ? IDC_WAIT : IDC_ARROW);
  SetCursor(cursor);
  // As the class cursor too, so that it stays while the mouse is over the window.
  if (Handle()) SetClassWord(Handle(), GCW_HCURSOR, cursor);
}

void PlayerWindow::StartPlayback(BYTE mode) {
  if (deviceMode == MCI_MODE_STOP) {
    minuteDisplay->SetValue(0);
    secondDisplay->SetValue(0);
  }
  if (device->Resume() != 0) {
    ShowMessage(this, "dlg_MessageL", MessageDialog::kKeepCaption, kNotAudio, PlayerDialog::kCentreOnParent);
    return;
  }
  deviceMode = MCI_MODE_PLAY;
  ShowTrackLength();
  DrawPlayIndicator();
  playMode = mode;
  if (options & kMinimizeOnPlay) {
    if (IsWindowVisible(Handle())) {
      ShowWindow(Handle(), SW_MINIMIZE);
      if (SystemMenu() && SystemMenu()->Handle()) ShowWindow(SystemMenu()->Handle(), SW_MINIMIZE);
    } else if (fw::Application* app = fw::GetApplication()) {
      app->CmdShow = SW_SHOWMINIMIZED;
    }
  }
  DrawTrackLine(0, false);
}

void PlayerWindow::StopPlayback() {
  device->Stop();
  device->SeekToStart();
  deviceMode = MCI_MODE_STOP;
  currentTrack = 1;
  trackDisplay->SetValue(0);
  for (LcdDisplay* d : {minuteDisplay, secondDisplay, lengthMinuteDisplay, lengthSecondDisplay}) d->SetValue(-1);
  DrawPlayIndicator();
  if (playMode == 2) {
    DrawTitleGrid(trackCount, false);
    orderCount = 0;
    orderPosition = 0;
    order.fill(0);
  } else {
    DrawTitleGrid(trackCount, true);
  }
  DrawTrackLine(0, true);
}

void PlayerWindow::ShowTrackLength() {
  BYTE m = 0, s = 0;
  device->GetTrackLength(static_cast<BYTE>(currentTrack), m, s);
  lengthMinuteDisplay->SetValue(m);
  lengthSecondDisplay->SetValue(s);
}

void PlayerWindow::ShowDiscTotals() {
  if (!device->IsReady()) return;
  trackDisplay->SetValue(trackCount);
  BYTE m = 0, s = 0;
  device->GetDiscLength(m, s);
  minuteDisplay->SetValue(m);
  secondDisplay->SetValue(s);
  lengthMinuteDisplay->SetValue(-1);
  lengthSecondDisplay->SetValue(-1);
}

void PlayerWindow::LoadDiscAtStartUp() {
  WORD count = 0;
  if (device->GetMode() != MCI_MODE_PLAY) {
    device->GetTrackCount(count);
    trackCount = static_cast<int16_t>(count);
    LookUpDisc(*this);
    playMode = static_cast<BYTE>(modeSwitch->Position() - 1);
    if ((options & kAutoPlay) && playMode == 0) {
      StartPlayback(0);
      return;
    }
    // Autoplay in the shuffle and program orders is the playback controller's.
    if (playMode != 2) StopPlayback();
    ShowDiscTotals();
    return;
  }
  // Already playing (another program started it): follow it.
  device->GetTrackCount(count);
  trackCount = static_cast<int16_t>(count);
  LookUpDisc(*this);
  StartPlayback(0);
  modeSwitch->SetPosition(1);
  BYTE t = 0, m = 0, s = 0, f = 0;
  device->GetPosition(t, m, s, f);
  currentTrack = t;
  trackDisplay->SetValue(t);
  minuteDisplay->SetValue(m);
  secondDisplay->SetValue(s);
  ShowTrackLength();
  DrawTitleGrid(t, false);
}

void PlayerWindow::PollDevice() {
  PlayerModule& module = Module();
  if (module.errorBlink != 0) ShowError();
  if (panelMode == kDatabasePanel) return;
  module.blinkPhase = !module.blinkPhase;
  if (deviceMode == MCI_MODE_PLAY || (deviceMode == MCI_MODE_PAUSE && currentTrack != 0))
    BlinkCurrentCell(module.blinkPhase);
  // Following the drive once a second (its mode, position and track, the door
  // and a new disc) is the playback controller's part of the poll.
}

}  // namespace diskorax
