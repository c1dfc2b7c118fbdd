// PlayerWindow: the player's main window, its front panel.
//
// It owns, from its construction or set-up to its destruction, the CD drive,
// the two catalogue tables, the five LCD displays, the mode switch, the
// twelve picture keys, the 24 track keys, the title font and the disc's
// titles. Its fields are the player's state; the playback, keyboard,
// catalogue and dialog code read and write them.
//
// Panel positions are client coordinates with y counted from CY, the caption
// height of the caption frame. The window is 425 by CY + 180 in the full
// layout and 185 by CY + 80 in the small one.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/CatalogueLock.h"
#include "cdaudio/CdAudioDevice.h"
#include "player/CatalogueState.h"
#include "player/DiscInfo.h"
#include "player/TrackEntry.h"
#include "player/controls/CaptionFrame.h"
#include "tables/DbTable.h"

namespace diskorax {

class LcdDisplay;
class ModeSwitch;
class PlayerButton;
class TrackButton;

class PlayerWindow : public CaptionFrame {
 public:
  // Control ids.
  static constexpr int kTrackDisplay = 101, kMinuteDisplay = 102, kSecondDisplay = 103;
  static constexpr int kLengthMinuteDisplay = 104, kLengthSecondDisplay = 105;
  static constexpr int kPlay = 200, kStop = 201, kNext = 202, kPrevious = 203, kPause = 204;
  static constexpr int kForward = 205, kRewind = 206, kEject = 207;
  static constexpr int kMixer = 208, kOptions = 209, kInfo = 210, kDatabase = 211;
  static constexpr int kModeSwitch = 212;
  static constexpr int kFirstTrackButton = 221;   // track k is 220 + k
  static constexpr int kTrackButtons = 24;
  static constexpr int kHelpCommand = 901;
  static constexpr UINT kPollTimer = 1111;
  static constexpr UINT kPollMs = 500;
  static constexpr UINT kStoreFocus = WM_USER + 2;
  // panelMode
  static constexpr BYTE kFullPanel = 0, kDatabasePanel = 1, kSmallPanel = 2;
  // playMode: the mode switch's position minus one
  static constexpr BYTE kNormalPlay = 0, kShufflePlay = 1, kProgramPlay = 2;
  // options bits
  static constexpr WORD kAutoPlay = 1, kMinimizeOnPlay = 2, kStopOnExit = 4, kRepeat = 8;

  PlayerWindow(fw::Window* parent, const char* title);
  ~PlayerWindow() override;
  const char* GetClassName() const override { return "Diskora"; }
  void GetWindowClass(WNDCLASS& wc) override;
  void SetupWindow() override;
  bool CanClose() override;
  void Paint(HDC dc, PAINTSTRUCT& ps) override;
  void SetIconCaption() override;
  bool SmallLayoutShown() const override { return panelMode == kSmallPanel; }

  void ToggleSmallLayout();
  const std::string& SettingsPath() const { return settingsPath_; }

  // ---- Playback procedures used at start-up ----
  void SetBusy(bool on);
  void StartPlayback(BYTE mode);
  void StopPlayback();
  void ShowTrackLength();
  void ShowDiscTotals();
  // Start-up with a ready disc: its tracks, its titles, its totals.
  void LoadDiscAtStartUp();
  // Timer 1111.
  void PollDevice();

  // ---- Playback controller ----
  void PausePlayback();
  void BuildShuffleOrder();
  void RestartOrder();
  // A track number from a track key or typed (1 to 99).
  void OnTrackCommand(int track);
  // The actions of the panel's keys in player mode.
  void PlayAction();
  void StopAction();
  void PauseAction();
  void PreviousAction();
  void NextAction();
  void EjectAction();
  void MixerAction();
  // The poll has seen the door open and then the drive stopped.
  void LoadNewDisc();
  // Tracks of the disc in the drive, kept apart from trackCount, which in
  // database mode is the shown record's.
  int16_t driveTrackCount = 0;
  // The disc's own count, up to 99: trackCount is cut to the grid's 25, yet
  // the disc plays on past them.
  int16_t discTrackCount = 0;
  // The data tracks of an enhanced disc (index 1 to 99): never played, kept
  // out of shuffle and program orders.
  std::array<bool, 100> dataTrack{};

  // ---- The desktop's side (the session bus, the command line) ----
  // Puts this drive or disc image into the player as a new disc: the poll
  // loads it as if its door had been opened and closed on it. False when it
  // cannot be opened (the drive in use stays).
  bool LoadDrive(const std::string& drive);
  // Repeat (option bit 8) on or off, as the options dialog sets it.
  void SetRepeat(bool on);
  // Plays on from this second of the current track, as a fast search let go
  // there does; only while playing or paused.
  void SeekWithinTrack(LONG second);

  // ---- Keyboard and fast search ----
  static constexpr UINT kRepeatStep = WM_USER + 1;
  void OnRepeatStep(int id);
  void EndSearch();
  void PressKey(PlayerButton* key);

  // ---- Panel drawing ----
  void EraseBackground(HDC dc);
  void DrawTitleGrid(int last, bool bright);
  void DrawGridCell(int track, bool bright);
  void DrawShuffleGrid();
  void DrawProgramGrid();
  void BlinkCurrentCell(bool bright);
  void DrawModeIndicators();
  void DrawPlayIndicator();
  void DrawDiscLine(HDC dc, bool clear);
  void DrawTrackLine(HDC dc, bool clear);
  void ShowError();
  void DrawEntryIndicator(bool on);

  // ---- Fields ----
  BYTE panelMode = kFullPanel;
  LcdDisplay* trackDisplay = nullptr;
  LcdDisplay* minuteDisplay = nullptr;
  LcdDisplay* secondDisplay = nullptr;
  LcdDisplay* lengthMinuteDisplay = nullptr;
  LcdDisplay* lengthSecondDisplay = nullptr;
  PlayerButton* stopButton = nullptr;
  PlayerButton* playButton = nullptr;
  PlayerButton* pauseButton = nullptr;
  PlayerButton* previousButton = nullptr;
  PlayerButton* rewindButton = nullptr;
  PlayerButton* forwardButton = nullptr;
  PlayerButton* nextButton = nullptr;
  PlayerButton* ejectButton = nullptr;
  PlayerButton* mixerButton = nullptr;
  PlayerButton* optionsButton = nullptr;
  PlayerButton* databaseButton = nullptr;
  PlayerButton* infoButton = nullptr;
  std::unique_ptr<CdAudioDevice> device;
  DWORD deviceMode = MCI_MODE_STOP;
  BYTE playMode = kNormalPlay;
  BYTE indexRotation = 0;
  BYTE sortOrder = 1;
  // Held while the tables are open for writing; declared first so that it
  // outlives them.
  diskorax::CatalogueLock catalogueLock;
  std::unique_ptr<DbTable> discTable;
  std::unique_ptr<DbTable> trackTable;
  int16_t currentTrack = 1;
  int16_t trackCount = 0;
  WORD options = 0;
  char mixerCommand[80] = {};
  ModeSwitch* modeSwitch = nullptr;
  std::array<TrackButton*, kTrackButtons + 1> trackButtons{};   // 1 to 24
  std::array<int16_t, 81> order{};                              // used from 1
  std::array<int16_t, 26> dbProgram{};                          // used from 1
  int16_t dbProgramCount = 0;
  int16_t orderCount = 0;
  int16_t orderPosition = 0;
  HFONT titleFont = 0;
  std::vector<TrackEntry> trackTitles;
  DiscInfo discInfo;
  bool discKnown = false;
  HWND focusWindow = 0;

  // ---- Catalogue and database mode (Catalogue.cpp, PlayerWindowDatabase.cpp) ----
  CatalogueState catalogue;

 protected:
  // Seams of the set-up: the drive it opens and the index rebuild of "/R".
  virtual std::unique_ptr<CdAudioDevice> MakeDevice();
  virtual void RebuildIndexes();

 private:
  void RestorePosition();
  void PlaceLayoutControls(bool small);
  void PlaceControl(fw::Window* control, int x, int y);
  void DrawLine(HDC dc, bool clear, const RECT& band, const RECT& clip, POINT origin, const std::string& text);
  std::string DiscLineText() const;
  std::string TrackLineText() const;

  void OnStoreFocus(fw::Message& m);
  void OnToggleLayout(fw::Message& m);
  void OnActivate(fw::Message& m);
  void OnWindowSysCommand(fw::Message& m);
  void OnEraseBackground(fw::Message& m);
  void OnTimer(fw::Message& m);
  void OnWindowCommand(fw::Message& m);
  void OnHelp(fw::Message& m);

  // Playback controller.
  void OnPanelKey(fw::Message& m);
  void OnModeSwitch(fw::Message& m);
  void OnPlayNotify(fw::Message& m);
  void ReadTrackCount();
  void DropProgramOutsideDisc();
  void StartOrderAfterLoad();
  bool PlayOrderEntry(BYTE mode);
  void AdvanceOrder();
  void FailedStart();
  void PlayBrokeOff();
  bool PlayOnPastData();
  std::vector<int16_t> ShuffleTracks() const;   // the audio tracks an order may hold
  int16_t OrderTracks() const { return panelMode == kDatabasePanel ? driveTrackCount : trackCount; }
  bool IsDataTrack(int track) const { return track >= 1 && track <= 99 && dataTrack[static_cast<size_t>(track)]; }
  // The nearest audio track after or before `track` on the disc; 0 when none.
  int AudioTrackAfter(int track) const;
  int AudioTrackBefore(int track) const;
  // Where a play of the whole disc starts: track 1, or the first audio track
  // when the disc begins with data.
  void SeekToFirstAudio();
  void EndSearchState();

  // Keyboard and fast search.
  void OnRepeatMessage(fw::Message& m);
  void OnPressEnded(fw::Message& m);
  void OnKeyDown(fw::Message& m);
  void OnKeyUp(fw::Message& m);
  void TypeDigit(int digit);
  void EndKeySearch();

  std::string settingsPath_;

  FW_MESSAGE_MAP()
};

}  // namespace diskorax
