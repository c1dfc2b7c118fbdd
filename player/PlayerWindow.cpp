// PlayerWindow: construction, set-up, the two layouts, focus, close query and
// destruction. The panel's drawing is in PlayerWindowPanel.cpp, the playback
// procedures in PlayerWindowPlayback.cpp.
#include "player/PlayerWindow.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/Application.h"
#include "player/Catalogue.h"
#include "player/PlayerModule.h"
#include "player/PlayerWindowDialogs.h"
#include "player/controls/AboutBox.h"
#include "player/controls/LcdDisplay.h"
#include "player/controls/ModeSwitch.h"
#include "player/controls/PlayerButton.h"
#include "dialogs3d/PlayerDialog.h"
#include "player/controls/ProgramDirectory.h"
#include "dialogs3d/ShowMessage.h"
#include "player/controls/TrackButton.h"
#include "runtime/filename.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {

constexpr char kSection[] = "Settings";
constexpr char kSettingsFile[] = "DISKORAX.INI";
constexpr int kSmallWidth = 185;
constexpr int kSmallHeightBelowCaption = 80;
constexpr int kKeyWidth = 35, kSideKeyWidth = 31, kKeyHeight = 19;

// Where the displays and the four keys that stay go in each layout (y from CY).
struct Place {
  int x, y;
};
// The entries run track, minute, second, length minute, length second. The constructor and
// PlaceLayoutControls pick them by index, so a change of order must be made in both tables and
// both users.
constexpr Place kFullDisplays[5] = {{24, 20}, {76, 24}, {111, 24}, {149, 20}, {167, 20}};
constexpr Place kSmallDisplays[5] = {{12, 15}, {63, 19}, {97, 19}, {139, 15}, {157, 15}};
// Previous, rewind, forward, next.
constexpr Place kFullKeys[4] = {{134, 150}, {174, 150}, {214, 150}, {254, 150}};
constexpr Place kSmallKeys[4] = {{15, 51}, {55, 51}, {95, 51}, {135, 51}};

// A part of "x,y": leading blanks skipped, a part that is not a number is 0.
int PositionPart(const char* text, const char* end) {
  while (text < end && *text == ' ') ++text;
  // The part is copied because the first number ends at a comma, not at a null. From "12, 40" the
  // two calls get "12" and " 40", which give 12 and 40.
  std::string part(text, end);
  while (!part.empty() && part.back() == ' ') part.pop_back();
  if (part.empty()) return 0;
  char* rest = nullptr;
  long v = std::strtol(part.c_str(), &rest, 10);
  // The whole part must be a number in the 16-bit range: "-5" is taken, while "12a" and "40000"
  // give 0.
  if (rest == part.c_str() || *rest != '\0' || v < -32768 || v > 32767) return 0;
  return static_cast<int>(v);
}

}  // namespace

// The map links to the caption frame's map. WM_COMMAND and WM_SYSCOMMAND are taken whole by
// handlers here, which must call OnCommand and OnSysCommand themselves to let the frame's handling
// run.
const fw::MessageMap PlayerWindow::kMessageMap{&CaptionFrame::kMessageMap, {
    fw::OnMessage<&PlayerWindow::OnStoreFocus>(kStoreFocus),
    fw::OnMessage<&PlayerWindow::OnToggleLayout>(kLayoutSwitch),
    fw::OnMessage<&PlayerWindow::OnActivate>(WM_ACTIVATE),
    fw::OnMessage<&PlayerWindow::OnWindowSysCommand>(WM_SYSCOMMAND),
    fw::OnMessage<&PlayerWindow::OnEraseBackground>(WM_ERASEBKGND),
    fw::OnMessage<&PlayerWindow::OnTimer>(WM_TIMER),
    fw::OnMessage<&PlayerWindow::OnWindowCommand>(WM_COMMAND),
    fw::OnCommand<&PlayerWindow::OnHelp>(kHelpCommand),
    // The playback controller: the transport keys and the mixer (Options,
    // Info and DataBase are the dialogs' and the catalogue's), the switch,
    // the drive's notices.
    fw::OnChild<&PlayerWindow::OnPanelKey>(kPlay),
    fw::OnChild<&PlayerWindow::OnPanelKey>(kStop),
    fw::OnChild<&PlayerWindow::OnPanelKey>(kNext),
    fw::OnChild<&PlayerWindow::OnPanelKey>(kPrevious),
    fw::OnChild<&PlayerWindow::OnPanelKey>(kPause),
    fw::OnChild<&PlayerWindow::OnPanelKey>(kForward),
    fw::OnChild<&PlayerWindow::OnPanelKey>(kRewind),
    fw::OnChild<&PlayerWindow::OnPanelKey>(kEject),
    fw::OnChild<&PlayerWindow::OnPanelKey>(kMixer),
    fw::OnChild<&PlayerWindow::OnModeSwitch>(kModeSwitch),
    fw::OnMessage<&PlayerWindow::OnPlayNotify>(MM_MCINOTIFY),
    // Keyboard and fast search.
    fw::OnMessage<&PlayerWindow::OnRepeatMessage>(kRepeatStep),
    fw::OnMessage<&PlayerWindow::OnPressEnded>(PlayerButton::kPressEnded),
    fw::OnMessage<&PlayerWindow::OnKeyDown>(WM_KEYDOWN),
    fw::OnMessage<&PlayerWindow::OnKeyUp>(WM_KEYUP),
}};

// Makes the controls and reads the settings that need no window. The stored place has to wait for
// SetupWindow, because moving the panel takes a window handle.
PlayerWindow::PlayerWindow(fw::Window* parent, const char* title) : CaptionFrame(parent, title) {
  // Without a stored place the panel comes up in the middle of the screen.
  Attr.x = (GetSystemMetrics(SM_CXSCREEN) - Attr.w) / 2;
  Attr.y = (GetSystemMetrics(SM_CYSCREEN) - Attr.h) / 2;
  // Must be set before the settings are read below; RestorePosition and CanClose use the same
  // path. The file name is appended directly, so the directory has to end in its separator.
  settingsPath_ = ProgramDirectory() + kSettingsFile;

  // The displays and the four keys that move between layouts start where the
  // full layout has them.
  const int cy = CY;
  const Place* d = kFullDisplays;
  trackDisplay = new LcdDisplay(this, kTrackDisplay, d[0].x, cy + d[0].y, 2, false, false, "LCD_15X24");
  minuteDisplay = new LcdDisplay(this, kMinuteDisplay, d[1].x, cy + d[1].y, 2, false, false, "LCD_13X20");
  secondDisplay = new LcdDisplay(this, kSecondDisplay, d[2].x, cy + d[2].y, 2, true, false, "LCD_13X20");
  lengthMinuteDisplay = new LcdDisplay(this, kLengthMinuteDisplay, d[3].x, cy + d[3].y, 2, false, false, "LCD_08X13");
  lengthSecondDisplay = new LcdDisplay(this, kLengthSecondDisplay, d[4].x, cy + d[4].y, 2, true, false, "LCD_08X13");
  stopButton = new PlayerButton(this, kStop, "Stop", 14, cy + 150, kKeyWidth, kKeyHeight);
  playButton = new PlayerButton(this, kPlay, "Play", 54, cy + 150, kKeyWidth, kKeyHeight);
  pauseButton = new PlayerButton(this, kPause, "Pause", 94, cy + 150, kKeyWidth, kKeyHeight);
  const Place* k = kFullKeys;
  previousButton = new PlayerButton(this, kPrevious, "Prev", k[0].x, cy + k[0].y, kKeyWidth, kKeyHeight);
  rewindButton = new PlayerButton(this, kRewind, "Rewind", k[1].x, cy + k[1].y, kKeyWidth, kKeyHeight);
  forwardButton = new PlayerButton(this, kForward, "Forward", k[2].x, cy + k[2].y, kKeyWidth, kKeyHeight);
  nextButton = new PlayerButton(this, kNext, "Next", k[3].x, cy + k[3].y, kKeyWidth, kKeyHeight);
  ejectButton = new PlayerButton(this, kEject, "Eject", 314, cy + 150, kKeyWidth, kKeyHeight);
  mixerButton = new PlayerButton(this, kMixer, "Mixer", 382, cy + 95, kSideKeyWidth, kKeyHeight);
  optionsButton = new PlayerButton(this, kOptions, "Options", 382, cy + 113, kSideKeyWidth, kKeyHeight);
  databaseButton = new PlayerButton(this, kDatabase, "DataBase", 382, cy + 131, kSideKeyWidth, kKeyHeight);
  infoButton = new PlayerButton(this, kInfo, "Info", 382, cy + 149, kSideKeyWidth, kKeyHeight);
  modeSwitch = new ModeSwitch(this, kModeSwitch, 318, cy + 99, 3, 1, "SWITCH");
  // Track keys count from 1 and stand six to a row, 16 pixels apart. Key 8 has id 228 and sits in
  // the second column of the second row, at x = 331 and y = cy + 31. OnWindowCommand takes 220 off
  // the id to get the track back.
  for (int k = 1; k <= kTrackButtons; ++k)
    trackButtons[k] = new TrackButton(this, 220 + k, 315 + 16 * ((k - 1) % 6), cy + 15 + 16 * ((k - 1) / 6));

  const char* ini = settingsPath_.c_str();
  options = static_cast<WORD>(GetPrivateProfileInt(kSection, "Options", 0, ini));
  GetPrivateProfileString(kSection, "Mixer", "", mixerCommand, sizeof mixerCommand, ini);
  trackTitles.reserve(10);
  // Without an entry the sort order is 1. CanClose writes the value back under the same key.
  sortOrder = static_cast<BYTE>(GetPrivateProfileInt(kSection, "Sort", 1, ini));
}

PlayerWindow::~PlayerWindow() {
  discTable.reset();
  trackTable.reset();
  catalogueLock.Release();
  if (device && device->IsOpen()) device->Close();
  device.reset();
  if (Handle()) KillTimer(Handle(), kPollTimer);
  if (titleFont) DeleteObject(titleFont);
  titleFont = 0;
  trackTitles.clear();
}

// The base fills in the class first, so that the icon cleared here stays cleared.
void PlayerWindow::GetWindowClass(WNDCLASS& wc) {
  CaptionFrame::GetWindowClass(wc);
  wc.hIcon = 0;   // the minimized window paints its own, turning, icon
}

// The device is given the window's handle, so this can be called only once the window exists, as
// SetupWindow does.
std::unique_ptr<CdAudioDevice> PlayerWindow::MakeDevice() { return std::make_unique<CdAudioDevice>(Handle()); }

void PlayerWindow::RebuildIndexes() { ReindexCatalogue(*this); }

// The order matters. The base call comes first because the steps after it use the window's handle.
// The dialogs learn their main window before the catalogue or the drive can raise a message, and
// the catalogue is open before a reindex or the first disc needs its tables.
void PlayerWindow::SetupWindow() {
  CaptionFrame::SetupWindow();
  Module().helpOwner = Handle();
  PlayerDialog::SetMainWindow(Handle());
  RestorePosition();
  OpenCatalogue(*this);
  const auto& args = rt::ProgramArguments();
  // Only the first argument is looked at; /r in a later place does nothing.
  if (!args.empty() && (args[0] == "/r" || args[0] == "/R")) RebuildIndexes();

  device = MakeDevice();
  device->onBusy = [](bool busy) { SetCursor(LoadCursor(0, busy ? IDC_WAIT : IDC_ARROW)); };
  int16_t opened = device->Open();
  // Only a positive result counts as an MCI error here; zero or a negative value carries on with
  // the set-up.
  if (opened > 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    // Another MCI error has no text of its own: the drive message says what
    // to check.
    int message = opened == MCIERR_MUST_USE_SHAREABLE ? 3 : 1;
    ShowMessage(this, "dlg_MessageL", MessageDialog::kKeepCaption, message, PlayerDialog::kCentreOnMainWindow);
    if (fw::Application* app = fw::GetApplication()) app->CmdShow = SW_HIDE;
    // Posted, not sent, so that the set-up returns before the window closes. The show command was
    // set to hidden just before, to keep the unusable panel off the screen meanwhile. The return
    // skips the font, the first disc and the poll timer.
    PostMessage(Handle(), WM_CLOSE, 0, 0);
    return;
  }

  titleFont = CreateFont(15, 0, 0, 0, 520, 0, 0, 0, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH, "Arial");
  if (device->IsReady()) {
    LoadDiscAtStartUp();
  } else {
    MessageBeep(0);
    // The stopped panel: track 0, the times blank.
    trackDisplay->SetValue(0);
    for (LcdDisplay* d : {minuteDisplay, secondDisplay, lengthMinuteDisplay, lengthSecondDisplay}) d->SetValue(-1);
  }
  // Polling starts only when the panel has its first state, so no tick from this timer can meet a
  // half-finished set-up.
  SetTimer(Handle(), kPollTimer, kPollMs, nullptr);
  // Forgets a control stored during set-up; OnActivate then moves the focus only after a new
  // kStoreFocus message.
  focusWindow = 0;
}

// Reads the place that CanClose wrote as "left,top". With "120,45" the panel moves to 120, 45;
// with "abc,45" the unreadable half counts as 0. Only the place is stored, never the size.
void PlayerWindow::RestorePosition() {
  char value[64];
  GetPrivateProfileString(kSection, "Window", "", value, sizeof value, settingsPath_.c_str());
  const char* comma = std::strchr(value, ',');
  // A value without the comma is not a place: the window stays where it is.
  if (!value[0] || !comma) return;
  int x = PositionPart(value, comma);
  int y = PositionPart(comma + 1, value + std::strlen(value));
  // MoveWindow sets the size as well, so the present width and height are measured and passed back
  // unchanged.
  RECT r;
  GetWindowRect(Handle(), &r);
  MoveWindow(Handle(), x, y, r.right - r.left, r.bottom - r.top, FALSE);
}

bool PlayerWindow::CanClose() {
  if ((options & kStopOnExit) && deviceMode == MCI_MODE_PLAY) StopPlayback();
  // Minimized, the window's rectangle is its icon's spot. Where a window
  // manager keeps the icon, nothing shows there: the place to keep is then the
  // restored window's.
  WINDOWPLACEMENT place{};
  place.length = sizeof place;
  RECT r;
  GetWindowRect(Handle(), &r);
  if (IsIconic(Handle()) && GetWindowPlacement(Handle(), &place) && place.ptMinPosition.x == -1 &&
      place.ptMinPosition.y == -1)
    r = place.rcNormalPosition;
  char text[32];
  wsprintf(text, "%i,%i", r.left, r.top);
  const char* ini = settingsPath_.c_str();
  bool saved = WritePrivateProfileString(kSection, "Window", text, ini);
  wsprintf(text, "%i", static_cast<int>(sortOrder));
  saved = WritePrivateProfileString(kSection, "Sort", text, ini) && saved;
  // On the way out there is no one to ask; a read-only folder is named.
  if (!saved) std::fprintf(stderr, "DISKORAX: the settings could not be saved in %s\n", ini);
  return true;
}

// ---- Layouts ----

void PlayerWindow::PlaceControl(fw::Window* control, int x, int y) {
  // A control without a window is passed over. The rectangle is in screen coordinates, but only
  // its width and height are used, so it need not be converted for the move.
  if (!control || !control->Handle()) return;
  RECT r;
  GetWindowRect(control->Handle(), &r);
  MoveWindow(control->Handle(), x, y, r.right - r.left, r.bottom - r.top, TRUE);
}

// Both arrays must keep the order of the place tables. The keys are given their fixed size, while
// the displays keep the size they have.
void PlayerWindow::PlaceLayoutControls(bool small) {
  LcdDisplay* displays[5] = {trackDisplay, minuteDisplay, secondDisplay, lengthMinuteDisplay, lengthSecondDisplay};
  PlayerButton* keys[4] = {previousButton, rewindButton, forwardButton, nextButton};
  const Place* d = small ? kSmallDisplays : kFullDisplays;
  const Place* k = small ? kSmallKeys : kFullKeys;
  for (int i = 0; i < 4; ++i)
    if (keys[i]->Handle()) MoveWindow(keys[i]->Handle(), k[i].x, CY + k[i].y, kKeyWidth, kKeyHeight, TRUE);
  for (int i = 0; i < 5; ++i) PlaceControl(displays[i], d[i].x, CY + d[i].y);
}

void PlayerWindow::ToggleSmallLayout() {
  // The switch below knows two states only: database mode would count as not full and be turned
  // into the full panel without being left properly.
  if (panelMode == kDatabasePanel) return;
  SetBusy(true);
  bool toSmall = panelMode == kFullPanel;
  // The mode changes before the window is resized, so painting set off by the calls below already
  // sees the new layout.
  panelMode = toSmall ? kSmallPanel : kFullPanel;
  int w = toSmall ? kSmallWidth : kWidth;
  int h = CY + (toSmall ? kSmallHeightBelowCaption : kHeightBelowCaption);
  // The zeros for the position are ignored because of SWP_NOMOVE; the top left corner stays where
  // the user put it.
  SetWindowPos(Handle(), 0, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
  PlaceLayoutControls(toSmall);
  PlaceCaptionButtons();
  // In the small layout these eight keys lie outside the window, 80 pixels high below the caption,
  // so they are disabled to keep the keyboard from reaching them. The four keys that move along
  // stay enabled.
  for (PlayerButton* b :
       {stopButton, playButton, pauseButton, ejectButton, mixerButton, optionsButton, databaseButton, infoButton})
    if (b->Handle()) EnableWindow(b->Handle(), !toSmall);
  RedrawWindow(Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  // The focus may be on a key that was just disabled, and disabling does not move it; Previous is
  // one of the keys still in use.
  if (toSmall && previousButton->Handle()) SetFocus(previousButton->Handle());
  SetBusy(false);
}

// ---- Messages ----

void PlayerWindow::OnStoreFocus(fw::Message& m) {
  // The message carries a window handle in wParam; OnActivate gives that window the focus when the
  // panel becomes active again.
  focusWindow = static_cast<HWND>(m.wParam);
  m.result = 0;
}

void PlayerWindow::OnToggleLayout(fw::Message& m) {
  ToggleSmallLayout();
  m.result = 0;
}

void PlayerWindow::OnActivate(fw::Message& m) {
  if (LOWORD(m.wParam) == WA_INACTIVE) EndKeySearch();
  StandardHandling(m);
  if (LOWORD(m.wParam) == WA_ACTIVE && focusWindow && IsWindow(focusWindow)) SetFocus(focusWindow);
}

void PlayerWindow::OnWindowSysCommand(fw::Message& m) {
  HWND self = Handle();
  // Windows uses the low four bits of a system command for itself, so they are masked off before
  // the comparison.
  WPARAM command = m.wParam & 0xFFF0;
  // A close command can destroy the window in this call. Handle and command were therefore copied
  // to locals, and no member may be touched until IsWindow has confirmed the window.
  OnSysCommand(m);
  if (!IsWindow(self)) return;
  if (command == SC_MINIMIZE) SetIconCaption();
  else if (command == SC_RESTORE) SetWindowText(self, "Diskora");
}

void PlayerWindow::OnEraseBackground(fw::Message& m) {
  if (IsIconic(Handle())) {
    StandardHandling(m);
    return;
  }
  EraseBackground(static_cast<HDC>(m.wParam));
  // A result of 1 tells Windows that the background has been erased.
  m.result = 1;
}

// Ticks of a timer other than the poll timer go on to the standard handling.
void PlayerWindow::OnTimer(fw::Message& m) {
  if (m.wParam == kPollTimer) {
    PollDevice();
    m.result = 0;
    return;
  }
  StandardHandling(m);
}

// Commands pass in stages: the catalogue first while in database mode, then the three dialog and
// database keys, then track numbers, and last the frame. A command the catalogue turns down
// continues through the later stages.
void PlayerWindow::OnWindowCommand(fw::Message& m) {
  // ---- Catalogue, database mode and the player's dialogs ----
  if (panelMode == kDatabasePanel && DatabaseCommand(*this, m.Id())) {
    m.result = 0;
    return;
  }
  switch (m.Id()) {
    case kOptions:
      RunOptions(*this);
      m.result = 0;
      return;
    case kInfo:
      RunAboutBox(this);
      m.result = 0;
      return;
    case kDatabase:
      ToggleDatabaseMode(*this);
      m.result = 0;
      return;
    default:
      break;
  }
  // ---- end of the catalogue's commands ----
  // Track numbers, from a track key (221 to 244) or typed (up to 99), come
  // before the caption frame's handling, which runs for every command.
  HWND self = Handle();
  int id = m.Id();
  // Id 221 is track 1 and 319 is track 99. A track command does not end here; it goes on to
  // OnCommand like the rest.
  if (id > 220 && id <= 220 + 99) OnTrackCommand(id - 220);
  // The track's handling may have ended the window, and OnCommand must not run on it then.
  if (!IsWindow(self)) return;
  OnCommand(m);
}

void PlayerWindow::OnHelp(fw::Message& m) {
  SetBusy(true);
  BOOL shown = WinHelp(Module().helpOwner, Module().helpFile.c_str(), HELP_INDEX, 0);
  SetBusy(false);
  // No help file, or nothing to show it with: say so rather than nothing. A
  // file that is there but faulty has its reason in the help window already.
  struct stat st;
  std::string found = rt::DiskName(rt::FindFileNoCase(Module().helpFile));
  bool there = stat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (!shown && !there)
    ShowMessageWithText(this, "dlg_MessageB", MessageDialog::kKeepCaption, 6, PlayerDialog::kCentreOnParent,
                        Module().helpFile.c_str());
  m.result = 0;
}

}  // namespace diskorax
