// PlayerWindow: the playback controller. What every key of the panel and
// every track number does in the three play modes (normal, shuffle, program)
// with repeat, the half-second poll that follows the drive, the drive's
// completion notices, a new disc, and the mixer and help.
//
// The controller never trusts the drive between events: deviceMode is its own
// idea of the drive, changed when it sends a command and compared with the
// drive's real mode once a second.
//
// An enhanced disc holds data tracks among its audio tracks. The drive plays
// none of them and ends a play where one begins: normal play goes on with
// the next audio track (or ends the disc there), Next, Prev and the fast
// search pass over them, and shuffle orders and programs never hold them.
//
// How the drive treats a plain play (Resume) matters here: a bounded play
// (PlayTrack, PlayRange) keeps its end and its notice through Pause and
// Resume, so a paused shuffle or program entry goes on to its end and then
// the order moves on; to let a bounded play run on to the end of the disc the
// play is stopped (the position stays) and resumed.
#include <algorithm>
#include <chrono>
#include <ctime>

#include "framework/Application.h"
#include "player/Catalogue.h"
#include "player/PlayerModule.h"
#include "player/PlayerWindow.h"
#include "player/controls/LcdDisplay.h"
#include "player/controls/ModeSwitch.h"
#include "player/controls/PlayerButton.h"
#include "dialogs3d/PlayerDialog.h"
#include "dialogs3d/ShowMessage.h"
#include "player/controls/SystemMenuBox.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {

constexpr int kNotAudio = 2;    // "Die Spur ist keine Audio-Spur ..."
constexpr int kNoMixer = 4;     // "Sie müssen im Einstellungsdialog erst einen Mixer eintragen ..."
constexpr int kNotFound = 6;    // "Die Datei %s\nkann nicht gefunden werden. ..."
constexpr int kNoDisc = 7;      // "Es befindet sich keine Audio-CD im CD-Player."
constexpr int kMaxTracks = 25;  // the grid's cells: the player handles no more
constexpr int kMaxOrder = 80;

bool Running(DWORD mode) { return mode == MCI_MODE_PLAY || mode == MCI_MODE_PAUSE; }

// The shuffle's generator: a 32-bit linear congruential seed, seeded from the
// time of day.
void SeedRandom() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  DWORD hundredths = static_cast<DWORD>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10);
  DWORD low = static_cast<DWORD>(local.tm_hour) * 256 + static_cast<DWORD>(local.tm_min);
  DWORD high = static_cast<DWORD>(local.tm_sec) * 256 + hundredths;
  Module().randomSeed = (high << 16) | (low & 0xFFFF);
}

// 0 to n - 1.
int Random(int n) {
  DWORD& seed = Module().randomSeed;
  seed = seed * 134775813u + 1u;
  return static_cast<int>((static_cast<uint64_t>(seed) * static_cast<uint64_t>(n)) >> 32);
}

}  // namespace

// ---- Procedures ----

void PlayerWindow::SetBusy(bool on) {
  HCURSOR cursor = LoadCursor(0, on ? IDC_WAIT : IDC_ARROW);
  SetCursor(cursor);
  // As the class cursor too, so that it stays while the mouse is over the window.
  if (Handle()) SetClassWord(Handle(), GCW_HCURSOR, cursor);
}

void PlayerWindow::StartPlayback(BYTE mode) {
  // A search whose end never came (its key-up went to another window) must
  // not keep the poll off once the disc plays again.
  EndSearchState();
  if (deviceMode == MCI_MODE_STOP) {
    minuteDisplay->SetValue(0);
    secondDisplay->SetValue(0);
  }
  if (device->Resume() != 0) {
    FailedStart();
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

// A start the drive refused leaves the player stopped: a player that thought
// itself playing would retry on every poll (with repeat) and stack messages.
void PlayerWindow::FailedStart() {
  device->Stop();
  deviceMode = MCI_MODE_STOP;
  EndSearchState();
  if (panelMode != kDatabasePanel) {
    trackDisplay->SetValue(0);
    for (LcdDisplay* d : {minuteDisplay, secondDisplay, lengthMinuteDisplay, lengthSecondDisplay}) d->SetValue(-1);
  }
  DrawPlayIndicator();
  ShowMessage(this, "dlg_MessageL", MessageDialog::kKeepCaption, kNotAudio, PlayerDialog::kCentreOnParent);
}

void PlayerWindow::PausePlayback() {
  device->Pause();
  deviceMode = MCI_MODE_PAUSE;
  DrawPlayIndicator();
}

void PlayerWindow::EndSearchState() {
  PlayerModule& module = Module();
  module.seekLength = 0;
  module.seeking = false;
  module.seekAtEnd = false;
  module.seekKey = 0;
}

int PlayerWindow::AudioTrackAfter(int track) const {
  int last = discTrackCount > 0 ? discTrackCount : trackCount;
  for (int t = track + 1; t <= last; ++t)
    if (!IsDataTrack(t)) return t;
  return 0;
}

int PlayerWindow::AudioTrackBefore(int track) const {
  for (int t = track - 1; t >= 1; --t)
    if (!IsDataTrack(t)) return t;
  return 0;
}

void PlayerWindow::SeekToFirstAudio() {
  int first = IsDataTrack(1) ? AudioTrackAfter(1) : 1;
  if (first > 1) device->SeekTo(static_cast<BYTE>(first), 0, 0, 0);
  else device->SeekToStart();
}

void PlayerWindow::StopPlayback() {
  device->Stop();
  SeekToFirstAudio();
  deviceMode = MCI_MODE_STOP;
  currentTrack = 1;
  EndSearchState();
  bool panel = panelMode != kDatabasePanel;   // the database panel shows a record, not the drive
  if (panel) {
    trackDisplay->SetValue(0);
    for (LcdDisplay* d : {minuteDisplay, secondDisplay, lengthMinuteDisplay, lengthSecondDisplay}) d->SetValue(-1);
  }
  DrawPlayIndicator();
  if (playMode == kProgramPlay) {
    if (panel) DrawTitleGrid(trackCount, false);
    orderCount = 0;
    orderPosition = 0;
    order.fill(0);
  } else if (panel) {
    DrawTitleGrid(trackCount, true);
  }
  if (panel) DrawTrackLine(0, true);
}

void PlayerWindow::ShowTrackLength() {
  BYTE m = 0, s = 0;
  if (currentTrack < 1 || device->GetTrackLength(static_cast<BYTE>(currentTrack), m, s) != 0) {
    lengthMinuteDisplay->SetValue(-1);
    lengthSecondDisplay->SetValue(-1);
    return;
  }
  lengthMinuteDisplay->SetValue(m);
  lengthSecondDisplay->SetValue(s);
}

void PlayerWindow::ShowDiscTotals() {
  if (!device->IsReady()) return;
  trackDisplay->SetValue(trackCount);
  BYTE m = 0, s = 0;
  // A length the drive could not tell stays blank rather than 255:255.
  bool known = device->GetDiscLength(m, s) == 0 && !(m == 255 && s == 255);
  minuteDisplay->SetValue(known ? m : -1);
  secondDisplay->SetValue(known ? s : -1);
  lengthMinuteDisplay->SetValue(-1);
  lengthSecondDisplay->SetValue(-1);
}

std::vector<int16_t> PlayerWindow::ShuffleTracks() const {
  int n = OrderTracks();
  if (n > kMaxTracks) n = kMaxTracks;
  std::vector<int16_t> tracks;
  for (int t = 1; t <= n; ++t)
    if (!IsDataTrack(t)) tracks.push_back(static_cast<int16_t>(t));
  return tracks;
}

void PlayerWindow::BuildShuffleOrder() {
  // The audio tracks only: a data track in the order would end it. On a disc
  // of audio alone the draws are the tracks themselves.
  const std::vector<int16_t> tracks = ShuffleTracks();
  const int n = static_cast<int>(tracks.size());
  if (panelMode != kDatabasePanel && trackCount > kMaxTracks) trackCount = kMaxTracks;
  bool keepCurrent = Running(deviceMode) && std::find(tracks.begin(), tracks.end(), currentTrack) != tracks.end();
  order.fill(0);
  if (n <= 2) {
    // Nothing to shuffle: the tracks in their order, the playing one first.
    int k = 1;
    if (keepCurrent) order[k++] = currentTrack;
    for (int16_t t : tracks)
      if (!(keepCurrent && t == currentTrack)) order[k++] = t;
  } else {
    SeedRandom();
    order[1] = keepCurrent ? currentTrack : tracks[static_cast<size_t>(Random(n))];
    for (int i = 2; i <= n; ++i) {
      int16_t b;
      bool taken;
      do {
        b = tracks[static_cast<size_t>(Random(n))];
        taken = false;
        for (int j = 1; j < i; ++j) taken = taken || order[j] == b;
      } while (taken);
      order[i] = b;
    }
  }
  if (panelMode != kDatabasePanel) DrawTitleGrid(trackCount, true);
  orderPosition = n > 0 ? 1 : 0;
  orderCount = static_cast<int16_t>(n);
  if (n > 0) currentTrack = order[1];
}

void PlayerWindow::RestartOrder() {
  bool panel = panelMode != kDatabasePanel;
  // The order starts again playing, also after a pause.
  deviceMode = MCI_MODE_PLAY;
  if (playMode == kShufflePlay) {
    const std::vector<int16_t> tracks = ShuffleTracks();
    const int n = static_cast<int>(tracks.size());
    currentTrack = n > 0 ? tracks[static_cast<size_t>(Random(n))] : 1;
    BuildShuffleOrder();
    if (panel) DrawShuffleGrid();
  } else {
    orderPosition = 1;
    currentTrack = order[1];
    if (panel) DrawProgramGrid();
  }
  if (currentTrack < 1 || device->PlayTrack(static_cast<BYTE>(currentTrack)) != 0) {
    StopPlayback();
    return;
  }
  DrawPlayIndicator();
  if (panel) {
    ShowTrackLength();
    DrawTrackLine(0, false);
  }
  if (IsIconic(Handle())) SetIconCaption();
}

// Plays order[orderPosition] from its start to its end; the notice of that
// end moves the order on.
bool PlayerWindow::PlayOrderEntry(BYTE mode) {
  currentTrack = order[orderPosition];
  if (currentTrack < 1 || device->PlayTrack(static_cast<BYTE>(currentTrack)) != 0) {
    FailedStart();
    return false;
  }
  if (!Running(deviceMode)) {
    minuteDisplay->SetValue(0);
    secondDisplay->SetValue(0);
  }
  deviceMode = MCI_MODE_PLAY;
  StartPlayback(mode);
  return true;
}

// The current entry of the order has ended (its notice, or a stop the poll saw).
void PlayerWindow::AdvanceOrder() {
  bool panel = panelMode != kDatabasePanel;
  if (orderPosition < orderCount) {
    if (panel) DrawGridCell(order[orderPosition], false);
    ++orderPosition;
    currentTrack = order[orderPosition];
    if (currentTrack < 1 || device->PlayTrack(static_cast<BYTE>(currentTrack)) != 0) {
      StopPlayback();
      return;
    }
    deviceMode = MCI_MODE_PLAY;
    if (panel) {
      ShowTrackLength();
      DrawTrackLine(0, false);
    }
    if (IsIconic(Handle())) SetIconCaption();
    return;
  }
  if (options & kRepeat) RestartOrder();
  else StopPlayback();
}

// A play the drive gave up on (a disc that will not read, a drive gone).
void PlayerWindow::PlayBrokeOff() {
  StopPlayback();
  ShowError();
}

// ---- The disc ----

void PlayerWindow::ReadTrackCount() {
  WORD count = 0;
  if (device->GetTrackCount(count) != 0) count = 0;
  // The catalogue identifies the disc by its true count; the grid shows at
  // most 25 tracks.
  trackCount = static_cast<int16_t>(count > 99 ? 99 : count);
  discTrackCount = trackCount;
  driveTrackCount = static_cast<int16_t>(count > kMaxTracks ? kMaxTracks : count);
  dataTrack.fill(false);
  for (int t = 1; t <= discTrackCount; ++t) dataTrack[static_cast<size_t>(t)] = !device->IsAudioTrack(static_cast<BYTE>(t));
}

// A program stored for this disc, or left from another one, holds only
// audio tracks the disc has.
void PlayerWindow::DropProgramOutsideDisc() {
  if (trackCount > kMaxTracks) trackCount = kMaxTracks;
  int kept = 0;
  int count = orderCount > kMaxOrder ? kMaxOrder : orderCount;
  for (int i = 1; i <= count; ++i)
    if (order[i] >= 1 && order[i] <= trackCount && !IsDataTrack(order[i])) order[++kept] = order[i];
  for (int i = kept + 1; i <= kMaxOrder; ++i) order[i] = 0;
  orderCount = static_cast<int16_t>(kept);
  if (orderPosition > orderCount) orderPosition = orderCount;
  if (orderPosition < 1 && orderCount > 0) orderPosition = 1;
}

// Autoplay of a loaded disc in the switch's mode.
void PlayerWindow::StartOrderAfterLoad() {
  if (playMode == kNormalPlay) {
    // A disc that begins with data plays from its first audio track.
    if (IsDataTrack(1)) SeekToFirstAudio();
    StartPlayback(kNormalPlay);
  } else if (playMode == kShufflePlay) {
    if (orderCount < 1) BuildShuffleOrder();
    if (orderCount < 1) {
      ShowError();
      return;
    }
    orderPosition = 1;
    PlayOrderEntry(kShufflePlay);
  } else if (orderCount <= 0) {
    ShowError();
  } else {
    orderPosition = 1;
    PlayOrderEntry(kProgramPlay);
  }
}

void PlayerWindow::LoadNewDisc() {
  Module().doorWasOpen = false;
  currentTrack = 1;
  ReadTrackCount();
  DrawTitleGrid(trackCount, true);
  modeSwitch->Unlock();
  // deviceMode still says open: moving the switch to the disc's stored mode
  // only redraws.
  LookUpDisc(*this);
  DropProgramOutsideDisc();
  deviceMode = MCI_MODE_STOP;
  playMode = static_cast<BYTE>(modeSwitch->Position() - 1);
  if (playMode == kShufflePlay) BuildShuffleOrder();
  if (options & kAutoPlay) {
    StartOrderAfterLoad();
  } else {
    if (playMode != kProgramPlay) StopPlayback();
    else DrawProgramGrid();
    ShowDiscTotals();
  }
  DrawDiscLine(0, false);
  DrawPlayIndicator();
  DrawModeIndicators();
}

void PlayerWindow::LoadDiscAtStartUp() {
  if (device->GetMode() != MCI_MODE_PLAY) {
    ReadTrackCount();
    LookUpDisc(*this);
    DropProgramOutsideDisc();
    if (options & kAutoPlay) {
      playMode = static_cast<BYTE>(modeSwitch->Position() - 1);
      if (playMode == kShufflePlay) BuildShuffleOrder();
      StartOrderAfterLoad();
      return;
    }
    if (playMode != kProgramPlay) StopPlayback();
    ShowDiscTotals();
    return;
  }
  // Already playing (another program started it): follow it.
  ReadTrackCount();
  LookUpDisc(*this);
  if (trackCount > kMaxTracks) trackCount = kMaxTracks;
  StartPlayback(kNormalPlay);
  modeSwitch->SetPosition(1);
  BYTE t = 0, m = 0, s = 0, f = 0;
  if (device->GetPosition(t, m, s, f) != 0) return;
  currentTrack = t;
  trackDisplay->SetValue(t);
  minuteDisplay->SetValue(m);
  secondDisplay->SetValue(s);
  ShowTrackLength();
  DrawTitleGrid(t, false);
}

// ---- The poll ----

// The drive plays the disc up to a data track and stops there; the poll then
// goes on with the next audio track, if the disc has one. The drive tells the
// stop while the last moments before the data track still sound, so the
// track heard may still be the audio track before it.
bool PlayerWindow::PlayOnPastData() {
  BYTE t = 0, m = 0, s = 0, f = 0;
  if (device->GetPosition(t, m, s, f) != 0) return false;
  if (!IsDataTrack(t) && !(t < trackCount && IsDataTrack(t + 1))) return false;
  int next = AudioTrackAfter(t);
  return next > 0 && device->Play(static_cast<LONG>(MCI_MAKE_TMSF(next, 0, 0, 0)), 0) == 0;
}

void PlayerWindow::PollDevice() {
  PlayerModule& module = Module();
  if (module.errorBlink != 0) ShowError();
  // Database mode: the panel shows the catalogue; a change of disc is seen
  // once the player is back.
  if (panelMode == kDatabasePanel) return;
  module.blinkPhase = !module.blinkPhase;
  if (deviceMode == MCI_MODE_PLAY || (deviceMode == MCI_MODE_PAUSE && currentTrack != 0))
    BlinkCurrentCell(module.blinkPhase);
  if (!module.blinkPhase || deviceMode == MCI_MODE_PAUSE || module.seeking) return;

  DWORD mode = device->GetMode();
  if (mode != MCI_MODE_PLAY) {
    if (mode == deviceMode) return;
    if (mode == MCI_MODE_STOP) {
      if (module.doorWasOpen) {
        LoadNewDisc();
      } else if (deviceMode == MCI_MODE_PLAY && playMode != kNormalPlay) {
        // A stop the player did not ask for (the drive's own key, another
        // program, a play that could not start) ends the order's entry.
        AdvanceOrder();
      } else if (deviceMode == MCI_MODE_PLAY && PlayOnPastData()) {
        // The play ended where a data track begins; the audio after it goes on.
      } else if (options & kRepeat) {
        // The end of the disc (its last audio track, or a stop the player did
        // not ask for): again from the start.
        SeekToFirstAudio();
        currentTrack = 1;
        DrawTitleGrid(trackCount, true);
        StartPlayback(kNormalPlay);
      } else {
        StopPlayback();
      }
    } else if (mode == MCI_MODE_OPEN && !module.doorWasOpen) {
      module.doorWasOpen = true;
      module.seekLength = 0;
      module.seeking = false;
      module.seekAtEnd = false;
      trackDisplay->SetValue(0);
      for (LcdDisplay* d : {minuteDisplay, secondDisplay, lengthMinuteDisplay, lengthSecondDisplay}) d->SetValue(-1);
      DrawTitleGrid(kMaxTracks, false);
      DrawDiscLine(0, true);
      DrawTrackLine(0, true);
      deviceMode = MCI_MODE_OPEN;
      currentTrack = 1;
      // The program was for the disc that went.
      orderCount = 0;
      orderPosition = 0;
      order.fill(0);
      DrawPlayIndicator();
      modeSwitch->Lock();
    }
    // Any other mode (not ready, a failed query) is looked at again later.
    return;
  }

  BYTE t = 0, m = 0, s = 0, f = 0;
  if (device->GetPosition(t, m, s, f) != 0) return;
  bool minimized = IsIconic(Handle()) != 0;
  if (t != currentTrack) {
    if (playMode == kNormalPlay) DrawTitleGrid(t, false);
    currentTrack = t;
    ShowTrackLength();
    if (minimized) SetIconCaption();
    else DrawTrackLine(0, false);
  }
  minuteDisplay->SetValue(m);
  secondDisplay->SetValue(s);
  trackDisplay->SetValue(currentTrack);
  if (minimized) InvalidateRect(Handle(), nullptr, TRUE);
}

void PlayerWindow::OnPlayNotify(fw::Message& m) {
  m.result = 0;
  if (Module().firstPaintPending) return;
  if (m.wParam == MCI_NOTIFY_FAILURE) {
    if (Running(deviceMode)) PlayBrokeOff();
    return;
  }
  if (playMode == kNormalPlay || deviceMode != MCI_MODE_PLAY || m.wParam != MCI_NOTIFY_SUCCESSFUL) return;
  // Opening the device and setting its time format also report success, and
  // with autoplay at start those reports arrive after the program's first
  // track has begun: only a drive that stopped has finished the entry.
  if (device->GetMode() == MCI_MODE_PLAY) return;
  AdvanceOrder();
}

// ---- The mode switch ----

void PlayerWindow::OnModeSwitch(fw::Message& m) {
  m.result = 0;
  if (panelMode == kDatabasePanel) {
    // Database mode: the switch edits the shown disc's play mode (the catalogue's).
    return;
  }
  if (deviceMode != MCI_MODE_OPEN) {
    int p = modeSwitch->Position();
    if (p - 1 == playMode) return;
    // Paused counts as playing: the paused track is the one that goes on.
    bool running = Running(deviceMode);
    if (p == 2) {
      playMode = kShufflePlay;
      BuildShuffleOrder();
      if (running) {
        SetBusy(true);
        // To the track's real end, to the frame. A play from the position
        // just read goes on from the sample heard.
        BYTE t = 0, pm = 0, ps = 0, pf = 0, lm = 0, ls = 0, lf = 0;
        if (device->GetPosition(t, pm, ps, pf) == 0 && device->GetTrackLength(t, lm, ls, lf) == 0) {
          device->PlayRange(t, pm, ps, pf, t, lm, ls, lf);
          if (deviceMode == MCI_MODE_PAUSE) device->Pause();
        }
        SetBusy(false);
      }
    } else if (p == 1) {
      playMode = kNormalPlay;
      if (running) {
        DrawTitleGrid(currentTrack, false);
        SetBusy(true);
        // On to the end of the disc. Playing: a play from the position just
        // read, which the device continues from the sample heard, so nothing
        // is heard twice or left out. Paused: a plain resume after a stop
        // plays on to the end of the disc; after a pause it would stop at the
        // bounded play's end.
        BYTE t = 0, pm = 0, ps = 0, pf = 0;
        if (deviceMode == MCI_MODE_PLAY && device->GetPosition(t, pm, ps, pf) == 0) {
          device->Play(static_cast<LONG>(MCI_MAKE_TMSF(t, pm, ps, pf)), 0);
        } else {
          device->Stop();
          if (deviceMode == MCI_MODE_PLAY) device->Resume();
        }
        SetBusy(false);
      } else {
        DrawTitleGrid(trackCount, true);
      }
    } else {
      if (running) StopPlayback();
      playMode = kProgramPlay;
      DrawTitleGrid(trackCount, false);
      orderCount = 0;
      orderPosition = 0;
      order.fill(0);
    }
  }
  DrawModeIndicators();
}

// ---- Track numbers ----

void PlayerWindow::OnTrackCommand(int track) {
  if (panelMode == kDatabasePanel) {
    // Database mode: the number goes into the shown disc's program (the catalogue's).
    return;
  }
  if (deviceMode == MCI_MODE_OPEN || track < 1 || track > trackCount || track > kMaxTracks) {
    ShowError();
    return;
  }
  if (playMode == kNormalPlay) {
    SetBusy(true);
    // From the track's first sample, frame 0.
    device->SeekTo(static_cast<BYTE>(track), 0, 0, 0);
    currentTrack = static_cast<int16_t>(track);
    StartPlayback(kNormalPlay);
    modeSwitch->SetPosition(1);
    if (deviceMode == MCI_MODE_PLAY) DrawTitleGrid(currentTrack, false);
    SetBusy(false);
    return;
  }
  // A data track is never programmed: it would end the order.
  if (playMode == kShufflePlay || deviceMode != MCI_MODE_STOP || IsDataTrack(track)) {
    ShowError();
    return;
  }
  for (int i = 1; i <= orderCount; ++i)
    if (order[i] == track) {
      ShowError();
      return;
    }
  if (orderCount >= kMaxOrder) return;
  order[++orderCount] = static_cast<int16_t>(track);
  DrawGridCell(track, true);
}

// ---- The panel's keys ----

void PlayerWindow::OnPanelKey(fw::Message& m) {
  m.result = 0;
  if (m.NotifyCode() != BN_CLICKED) return;
  switch (m.Id()) {
    case kPlay: PlayAction(); break;
    case kStop: StopAction(); break;
    case kPause: PauseAction(); break;
    case kPrevious: PreviousAction(); break;
    case kNext: NextAction(); break;
    case kForward:
    case kRewind: EndSearch(); break;
    case kEject: EjectAction(); break;
    case kMixer: MixerAction(); break;
    default: break;
  }
}

void PlayerWindow::PlayAction() {
  if (deviceMode == MCI_MODE_OPEN) {
    ShowError();
    return;
  }
  if (!device->IsReady()) {
    ShowMessage(this, "dlg_MessageL", MessageDialog::kKeepCaption, kNoDisc, PlayerDialog::kCentreOnParent);
    return;
  }
  int p = modeSwitch->Position();
  if (p == 3 && orderCount <= 0) {
    ShowError();
    return;
  }
  SetBusy(true);
  if (p == 1) {
    StartPlayback(kNormalPlay);
  } else {
    if (p == 2 && (orderCount < 1 || order[1] < 1 || order[1] > trackCount)) BuildShuffleOrder();
    if (orderCount < 1) {
      SetBusy(false);
      ShowError();
      return;
    }
    orderPosition = 1;
    if (PlayOrderEntry(static_cast<BYTE>(p - 1))) {
      if (p == 2) DrawShuffleGrid();
      else DrawProgramGrid();
    }
  }
  SetBusy(false);
}

void PlayerWindow::StopAction() {
  if (deviceMode == MCI_MODE_OPEN) {
    ShowError();
    return;
  }
  SetBusy(true);
  StopPlayback();
  SetBusy(false);
}

void PlayerWindow::PauseAction() {
  if (deviceMode == MCI_MODE_OPEN) {
    ShowError();
    return;
  }
  SetBusy(true);
  if (deviceMode == MCI_MODE_PLAY) PausePlayback();
  else if (deviceMode == MCI_MODE_PAUSE) StartPlayback(playMode);
  SetBusy(false);
}

void PlayerWindow::PreviousAction() {
  if (deviceMode == MCI_MODE_OPEN) {
    ShowError();
    return;
  }
  if (playMode == kNormalPlay) {
    if (deviceMode == MCI_MODE_STOP) {
      MessageBeep(MB_ICONEXCLAMATION);
      ShowError();
      return;
    }
    SetBusy(true);
    BYTE t = 0, m = 0, s = 0, f = 0;
    bool read = device->GetPosition(t, m, s, f) == 0;
    int before = read && m == 0 && s == 0 ? AudioTrackBefore(t) : t;
    if (read && m == 0 && s == 0 && (t <= 1 || before == 0)) {
      // Back from the first second of the first audio track: there is no
      // track before it, so it starts again.
      device->Play(static_cast<LONG>(MCI_MAKE_TMSF(t < 1 ? 1 : t, 0, 0, 0)), 0);
    } else if (read && before != t && before != t - 1) {
      // Over the data track before it.
      device->Play(static_cast<LONG>(MCI_MAKE_TMSF(before, 0, 0, 0)), 0);
    } else {
      device->StepTrack(false);
    }
    if (deviceMode == MCI_MODE_PAUSE) StartPlayback(kNormalPlay);
    SetBusy(false);
    return;
  }
  if (deviceMode == MCI_MODE_STOP) {
    ShowError();
    return;
  }
  SetBusy(true);
  if (orderPosition < 2) {
    orderPosition = 1;
  } else {
    BYTE t = 0, m = 0, s = 0, f = 0;
    bool read = device->GetPosition(t, m, s, f) == 0;
    DrawGridCell(order[orderPosition], true);
    if (read && m == 0 && s == 0) --orderPosition;
  }
  currentTrack = order[orderPosition];
  if (currentTrack >= 1) device->PlayTrack(static_cast<BYTE>(currentTrack));
  ShowTrackLength();
  DrawTrackLine(0, false);
  if (deviceMode == MCI_MODE_PAUSE) StartPlayback(playMode);
  SetBusy(false);
}

void PlayerWindow::NextAction() {
  if (deviceMode == MCI_MODE_OPEN) {
    ShowError();
    return;
  }
  if (playMode == kNormalPlay) {
    SetBusy(true);
    if (deviceMode == MCI_MODE_STOP) {
      SeekToFirstAudio();
      StartPlayback(kNormalPlay);
    } else {
      BYTE t = 0, m = 0, s = 0, f = 0;
      if (device->GetPosition(t, m, s, f) == 0) {
        // The disc's last audio track, not the grid's 25th, ends the disc.
        int next = AudioTrackAfter(t);
        if (next == t + 1) {
          device->StepTrack(true);
        } else if (next > 0) {
          device->Play(static_cast<LONG>(MCI_MAKE_TMSF(next, 0, 0, 0)), 0);
        } else if (options & kRepeat) {
          SeekToFirstAudio();
          StartPlayback(kNormalPlay);
        }
      }
      if (deviceMode == MCI_MODE_PAUSE) StartPlayback(kNormalPlay);
    }
    SetBusy(false);
    return;
  }
  if (deviceMode == MCI_MODE_STOP) {
    PlayAction();
    return;
  }
  SetBusy(true);
  if (orderPosition < orderCount) {
    DrawGridCell(order[orderPosition], false);
    ++orderPosition;
    currentTrack = order[orderPosition];
    if (currentTrack >= 1) device->PlayTrack(static_cast<BYTE>(currentTrack));
    ShowTrackLength();
    DrawTrackLine(0, false);
    if (deviceMode == MCI_MODE_PAUSE) StartPlayback(playMode);
  } else if (options & kRepeat) {
    RestartOrder();
  } else {
    StopPlayback();
  }
  SetBusy(false);
}

void PlayerWindow::EjectAction() {
  SetBusy(true);
  // Paused counts as playing: the door opens on a stopped drive, and the
  // poll (which rests while paused) sees it.
  if (Running(deviceMode)) StopAction();
  // The door closes only when it is known to be open: an empty or unreadable
  // drive is not ready, yet its closed door must open.
  device->SetDoor(!device->IsDoorOpen());
  SetBusy(false);
}

void PlayerWindow::MixerAction() {
  if (!mixerCommand[0]) {
    ShowMessage(this, "dlg_MessageL", MessageDialog::kKeepCaption, kNoMixer, PlayerDialog::kCentreOnParent);
    return;
  }
  if (WinExec(mixerCommand, SW_SHOWNORMAL) < 32)
    ShowMessageWithText(this, "dlg_MessageB", MessageDialog::kKeepCaption, kNotFound, PlayerDialog::kCentreOnParent,
                        mixerCommand);
}

}  // namespace diskorax
