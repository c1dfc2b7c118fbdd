// CdAudioDevice: the player's only way to the CD drive. Every operation is one
// MCI command (or one status query) on a "cdaudio" device; the object keeps no
// idea of the disc of its own. Positions are TMSF, lengths MSF (only minutes
// and seconds are handed out).
//
// How the device treats a plain play (Resume) while playing, paused or stopped,
// and that a bounded play keeps its end point and notification through a
// pause, is written at the top of runtime/mm/CdaudioDriver.cpp.
//
// Additions of ours: a successful Close clears the opened flag, so that the
// destructor does not close the device a second time and Resume and StepTrack
// refuse afterwards; GetDiscText reads the disc's CD-Text; OpenDrive opens a
// named drive or image; GetFrameToc reads the table of contents in frames;
// IsAudioTrack tells the data tracks of an enhanced disc from its audio tracks.
// PlayTrack plays the whole track, to the frame: its end point keeps the
// frames of the length, so no track loses its last fraction of a second.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/mmsystem.h"
#include "runtime/types.h"

class CdAudioDevice {
 public:
  explicit CdAudioDevice(HWND callbackWindow);
  virtual ~CdAudioDevice();

  CdAudioDevice(const CdAudioDevice&) = delete;
  CdAudioDevice& operator=(const CdAudioDevice&) = delete;

  // The MCI error of the open (low 16 bits), -1 if the time format cannot be
  // set, 0 when open.
  virtual int16_t Open();
  // As Open, on this drive or disc image instead of the configured one, and
  // without a notification (for programs without a window).
  int16_t OpenDrive(const std::string& drive);
  int16_t Close();
  bool IsOpen() const { return opened; }

  bool IsReady();
  DWORD GetMode();   // an MCI_MODE_ value; 0 when the query fails
  int16_t GetDiscLength(BYTE& minutes, BYTE& seconds);   // 255:255 when the query fails
  int16_t GetTrackCount(WORD& count);
  int16_t GetTrackLength(BYTE track, BYTE& minutes, BYTE& seconds);
  // With the frames, for plays that end at the track's real end.
  int16_t GetTrackLength(BYTE track, BYTE& minutes, BYTE& seconds, BYTE& frames);
  int16_t GetPosition(BYTE& track, BYTE& minutes, BYTE& seconds, BYTE& frames);
  // False only for a track the drive reports as data; a failed query counts
  // as audio, so that a drive that cannot tell plays as before.
  bool IsAudioTrack(BYTE track);

  int16_t Play(LONG from, LONG to);   // TMSF; 0 or less: that end is left open
  int16_t PlayTrack(BYTE track);
  int16_t PlayRange(BYTE t1, BYTE m1, BYTE s1, BYTE f1, BYTE t2, BYTE m2, BYTE s2, BYTE f2);
  int16_t Resume();
  int16_t Pause();
  int16_t Stop();
  int16_t SeekToStart();
  int16_t SeekToEnd();
  int16_t SeekTo(BYTE track, BYTE minutes, BYTE seconds, BYTE frames);
  // Told true before a step and false after it, so that the caller can show
  // that it is busy (the player's wait cursor); the device knows no windows.
  std::function<void(bool busy)> onBusy;
  int16_t StepTrack(bool forward);
  void ToggleDoor();
  // Opens or closes the door whatever the drive holds: a closed drive that is
  // empty or holds an unreadable disc is not ready, yet its door must open.
  void SetDoor(bool open);
  // True while the door is open; false when it is closed or the drive cannot tell.
  bool IsDoorOpen();

  // The disc's CD-Text: track 0 is the disc itself. Texts are Windows-1252
  // and empty where the disc has none; true when either is there. Used to
  // offer titles for a disc the catalogue does not know yet.
  bool GetDiscText(BYTE track, std::string& title, std::string& performer);
  // The first frame of every track and the lead-out, counted from the start
  // of the disc (track 1 of an ordinary disc at 150), as the standard disc ids
  // want them. The device's time format is TMSF again afterwards.
  bool GetFrameToc(std::vector<int32_t>& starts, int32_t& leadout);

 private:
  int16_t Result(MCIERROR error) const { return error ? -1 : 0; }
  MCIERROR QueryStatus(DWORD flags, DWORD item);
  int16_t FinishOpen();

  // One parameter block per command; asynchronous commands point the system at them.
  MCI_OPEN_PARMS openParms;
  MCI_SET_PARMS setParms;
  MCI_PLAY_PARMS playParms;
  MCI_GENERIC_PARMS genericParms;
  MCI_STATUS_PARMS statusParms;
  MCI_SEEK_PARMS seekParms;
  MCI_INFO_CDA_PARMS infoParms;
  MCIDEVICEID deviceId;
  HWND callbackWindow;
  bool opened;
};
