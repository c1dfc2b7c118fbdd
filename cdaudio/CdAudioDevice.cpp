/*
 * Drives a CD audio device through MCI commands and reduces most of their errors to -1. Opening
 * stores the device id that later commands go to and sets the time format to TMSF, which the play,
 * seek and position code relies on. Status queries share one parameter block: a track query needs
 * dwTrack set first, and its answer must be read from dwReturn before the next query overwrites
 * it. Reading the table of contents switches the device to MSF for a while and must switch it
 * back.
 */
#include "cdaudio/CdAudioDevice.h"

namespace {

DWORD_PTR Block(void* parms) { return reinterpret_cast<DWORD_PTR>(parms); }

}  // namespace

CdAudioDevice::CdAudioDevice(HWND callback)
    : openParms{}, setParms{}, playParms{}, genericParms{}, statusParms{}, seekParms{}, infoParms{},
      deviceId(0), callbackWindow(callback), opened(false) {
  // The window is stored in each block once, but MCI notifies it only for commands sent with
  // MCI_NOTIFY.
  openParms.dwCallback = callback;
  setParms.dwCallback = callback;
  playParms.dwCallback = callback;
  genericParms.dwCallback = callback;
  statusParms.dwCallback = callback;
  seekParms.dwCallback = callback;
  infoParms.dwCallback = callback;
}

CdAudioDevice::~CdAudioDevice() {
  if (opened) Close();
}

int16_t CdAudioDevice::Open() {
  openParms.lpstrDeviceType = "cdaudio";
  MCIERROR error = mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_NOTIFY, Block(&openParms));
  if (error) return static_cast<int16_t>(LOWORD(error));
  return FinishOpen();
}

int16_t CdAudioDevice::OpenDrive(const std::string& drive) {
  openParms.lpstrDeviceType = "cdaudio";
  openParms.lpstrElementName = drive.c_str();
  MCIERROR error = mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, Block(&openParms));
  // The pointer leads into the caller's string, so it is cleared before that string can go away.
  openParms.lpstrElementName = nullptr;
  if (error) return static_cast<int16_t>(LOWORD(error));
  return FinishOpen();
}

int16_t CdAudioDevice::FinishOpen() {
  deviceId = openParms.wDeviceID;
  // Positions are packed with a track number from here on, so the object counts as open only once
  // the device has accepted TMSF.
  setParms.dwTimeFormat = MCI_FORMAT_TMSF;
  if (mciSendCommand(deviceId, MCI_SET, MCI_SET_TIME_FORMAT, Block(&setParms))) return -1;
  opened = true;
  return 0;
}

int16_t CdAudioDevice::Close() {
  if (!opened) return -1;
  // A failed close leaves the flag set, so a later call or the destructor tries again.
  if (mciSendCommand(deviceId, MCI_CLOSE, 0, 0)) return -1;
  // Closed: the destructor must not close a second time.
  opened = false;
  return 0;
}

// Leaves dwTrack alone: callers that pass MCI_TRACK set it beforehand. The answer is in
// statusParms.dwReturn, meaningful only when this returns 0.
MCIERROR CdAudioDevice::QueryStatus(DWORD flags, DWORD item) {
  statusParms.dwItem = item;
  return mciSendCommand(deviceId, MCI_STATUS, flags, Block(&statusParms));
}

bool CdAudioDevice::IsReady() {
  statusParms.dwTrack = 0;
  return QueryStatus(MCI_STATUS_ITEM, MCI_STATUS_READY) == 0 && statusParms.dwReturn != 0;
}

DWORD CdAudioDevice::GetMode() {
  if (QueryStatus(MCI_STATUS_ITEM, MCI_STATUS_MODE)) return 0;
  return statusParms.dwReturn;
}

int16_t CdAudioDevice::GetDiscLength(BYTE& minutes, BYTE& seconds) {
  MCIERROR error = QueryStatus(MCI_STATUS_ITEM, MCI_STATUS_LENGTH);
  // All bits set makes both extracted bytes 255, which no real seconds value can be.
  DWORD raw = error ? 0xFFFFFFFFu : statusParms.dwReturn;
  minutes = MCI_MSF_MINUTE(raw);
  seconds = MCI_MSF_SECOND(raw);
  return Result(error);
}

int16_t CdAudioDevice::GetTrackCount(WORD& count) {
  if (QueryStatus(MCI_STATUS_ITEM, MCI_STATUS_NUMBER_OF_TRACKS)) return -1;
  count = LOWORD(statusParms.dwReturn);
  return 0;
}

int16_t CdAudioDevice::GetTrackLength(BYTE track, BYTE& minutes, BYTE& seconds) {
  statusParms.dwTrack = track;
  if (QueryStatus(MCI_STATUS_ITEM | MCI_TRACK, MCI_STATUS_LENGTH)) return -1;
  minutes = MCI_MSF_MINUTE(statusParms.dwReturn);
  seconds = MCI_MSF_SECOND(statusParms.dwReturn);
  return 0;
}

// On failure the outputs keep what the caller put in them, so a caller that ignores the result
// must set them first, as PlayTrack does.
int16_t CdAudioDevice::GetTrackLength(BYTE track, BYTE& minutes, BYTE& seconds, BYTE& frames) {
  statusParms.dwTrack = track;
  if (QueryStatus(MCI_STATUS_ITEM | MCI_TRACK, MCI_STATUS_LENGTH)) return -1;
  minutes = MCI_MSF_MINUTE(statusParms.dwReturn);
  seconds = MCI_MSF_SECOND(statusParms.dwReturn);
  frames = MCI_MSF_FRAME(statusParms.dwReturn);
  return 0;
}

int16_t CdAudioDevice::GetPosition(BYTE& track, BYTE& minutes, BYTE& seconds, BYTE& frames) {
  if (QueryStatus(MCI_STATUS_ITEM, MCI_STATUS_POSITION)) return -1;
  // TMSF packs the track in the lowest byte and the frame in the highest: 0x1E050403 is track 3, 4
  // minutes, 5 seconds, frame 30.
  DWORD pos = statusParms.dwReturn;
  track = MCI_TMSF_TRACK(pos);
  minutes = MCI_TMSF_MINUTE(pos);
  seconds = MCI_TMSF_SECOND(pos);
  frames = MCI_TMSF_FRAME(pos);
  return 0;
}

bool CdAudioDevice::IsAudioTrack(BYTE track) {
  statusParms.dwTrack = track;
  if (QueryStatus(MCI_STATUS_ITEM | MCI_TRACK, MCI_CDA_STATUS_TYPE_TRACK)) return true;
  return statusParms.dwReturn != MCI_CDA_TRACK_OTHER;
}

int16_t CdAudioDevice::Play(LONG from, LONG to) {
  DWORD flags = MCI_NOTIFY;
  // The frame sits in the top byte and is at most 74 in a valid position, so such a position stays
  // positive as a LONG and passes these tests.
  if (from > 0) flags |= MCI_FROM;
  if (to > 0) flags |= MCI_TO;
  playParms.dwFrom = static_cast<DWORD>(from);
  playParms.dwTo = static_cast<DWORD>(to);
  return Result(mciSendCommand(deviceId, MCI_PLAY, flags, Block(&playParms)));
}

int16_t CdAudioDevice::PlayTrack(BYTE track) {
  // To the frame: the end point is the track's last frame's end. A failed
  // length query is not looked at.
  BYTE minutes = 0, seconds = 0, frames = 0;
  GetTrackLength(track, minutes, seconds, frames);
  // Both ends name the same track, with times counted from its start: for track 3 lasting 4:05 and
  // 30 frames, the play runs from 3, 0:00:00 to 3, 4:05:30.
  return Play(static_cast<LONG>(MCI_MAKE_TMSF(track, 0, 0, 0)),
              static_cast<LONG>(MCI_MAKE_TMSF(track, minutes, seconds, frames)));
}

int16_t CdAudioDevice::PlayRange(BYTE t1, BYTE m1, BYTE s1, BYTE f1, BYTE t2, BYTE m2, BYTE s2, BYTE f2) {
  return Play(static_cast<LONG>(MCI_MAKE_TMSF(t1, m1, s1, f1)), static_cast<LONG>(MCI_MAKE_TMSF(t2, m2, s2, f2)));
}

int16_t CdAudioDevice::Resume() {
  if (!opened) return -1;
  // Without MCI_FROM and MCI_TO the positions left in the block by the last Play are ignored, and
  // playing goes on from the current position.
  return Result(mciSendCommand(deviceId, MCI_PLAY, 0, Block(&playParms)));
}

int16_t CdAudioDevice::Pause() { return Result(mciSendCommand(deviceId, MCI_PAUSE, 0, Block(&genericParms))); }

int16_t CdAudioDevice::Stop() {
  return Result(mciSendCommand(deviceId, MCI_STOP, MCI_NOTIFY, Block(&genericParms)));
}

int16_t CdAudioDevice::SeekToStart() {
  return Result(mciSendCommand(deviceId, MCI_SEEK, MCI_SEEK_TO_START | MCI_NOTIFY, Block(&seekParms)));
}

int16_t CdAudioDevice::SeekToEnd() {
  return Result(mciSendCommand(deviceId, MCI_SEEK, MCI_SEEK_TO_END | MCI_NOTIFY, Block(&seekParms)));
}

int16_t CdAudioDevice::SeekTo(BYTE track, BYTE minutes, BYTE seconds, BYTE frames) {
  seekParms.dwTo = MCI_MAKE_TMSF(track, minutes, seconds, frames);
  // Unlike the seeks to either end of the disc, this one asks for no notification.
  return Result(mciSendCommand(deviceId, MCI_SEEK, MCI_TO, Block(&seekParms)));
}

// During track 5, forward plays track 6; backward at 0:10 restarts track 5, and at 0:00 plays
// track 4. The result tells only whether the device was open, not whether the play succeeded.
int16_t CdAudioDevice::StepTrack(bool forward) {
  if (!opened) return -1;
  if (onBusy) onBusy(true);
  BYTE track = 0, minutes = 0, seconds = 0, frames = 0;
  GetPosition(track, minutes, seconds, frames);
  // Backwards restarts the track, unless its first second is playing: then
  // the track before. Byte arithmetic, as the device takes one byte.
  int step = forward ? 1 : (minutes == 0 && seconds == 0 ? -1 : 0);
  BYTE target = static_cast<BYTE>(track + step);
  // The end of 0 leaves MCI_TO off, so playing runs on beyond the target track.
  Play(static_cast<LONG>(MCI_MAKE_TMSF(target, 0, 0, 0)), 0);
  if (onBusy) onBusy(false);
  return 0;
}

void CdAudioDevice::ToggleDoor() {
  // Ready means a disc is in and the door closed on it.
  DWORD flags = IsReady() ? MCI_SET_DOOR_OPEN : MCI_SET_DOOR_CLOSED;
  // The block still holds the time format from opening, but without MCI_SET_TIME_FORMAT only the
  // door flag takes effect.
  mciSendCommand(deviceId, MCI_SET, flags | MCI_NOTIFY, Block(&setParms));
}

bool CdAudioDevice::IsDoorOpen() {
  return QueryStatus(MCI_STATUS_ITEM, MCI_CDA_STATUS_DOOR_OPEN) == 0 && statusParms.dwReturn != 0;
}

void CdAudioDevice::SetDoor(bool open) {
  mciSendCommand(deviceId, MCI_SET, (open ? MCI_SET_DOOR_OPEN : MCI_SET_DOOR_CLOSED) | MCI_NOTIFY, Block(&setParms));
}

bool CdAudioDevice::GetDiscText(BYTE track, std::string& title, std::string& performer) {
  title.clear();
  performer.clear();
  if (!opened) return false;
  // CD-Text entries are at most 160 bytes a pack run; a cue sheet's may be longer.
  char buffer[1024];
  auto query = [&](DWORD item, std::string& out) {
    infoParms.lpstrReturn = buffer;
    infoParms.dwRetSize = sizeof buffer;
    infoParms.dwTrack = track;
    MCIERROR e = mciSendCommand(deviceId, MCI_INFO, item | (track ? MCI_TRACK : 0), Block(&infoParms));
    // An overflow counts as an answer too, so a shortened text is kept; after another error the
    // string stays empty from the clearing above.
    if (e == 0 || e == MCIERR_PARAM_OVERFLOW) out = buffer;
  };
  query(MCI_INFO_CDA_TITLE, title);
  query(MCI_INFO_CDA_PERFORMER, performer);
  return !title.empty() || !performer.empty();
}

// Switches to MSF, reads each track's start and the disc length, then switches back. The caller
// gets a complete table or, on failure, an empty one with a lead-out of 0.
bool CdAudioDevice::GetFrameToc(std::vector<int32_t>& starts, int32_t& leadout) {
  starts.clear();
  leadout = 0;
  if (!opened) return false;
  auto frames = [](DWORD msf) {
    // A second has 75 frames, so 0:02:00 becomes 150.
    return (static_cast<int32_t>(MCI_MSF_MINUTE(msf)) * 60 + MCI_MSF_SECOND(msf)) * 75 + MCI_MSF_FRAME(msf);
  };
  // In TMSF a track's position is "track n, 0:00" and says nothing; MSF
  // counts from the start of the disc.
  MCI_SET_PARMS msf{};
  msf.dwTimeFormat = MCI_FORMAT_MSF;
  if (mciSendCommand(deviceId, MCI_SET, MCI_SET_TIME_FORMAT, Block(&msf))) return false;
  bool ok = false;
  WORD count = 0;
  if (GetTrackCount(count) == 0 && count > 0) {
    ok = true;
    for (WORD t = 1; t <= count && ok; ++t) {
      statusParms.dwTrack = t;
      ok = QueryStatus(MCI_STATUS_ITEM | MCI_TRACK, MCI_STATUS_POSITION) == 0;
      if (ok) starts.push_back(frames(statusParms.dwReturn));
    }
    statusParms.dwTrack = 0;
    // The disc's length runs from track 1 to the lead-out.
    if (ok) ok = QueryStatus(MCI_STATUS_ITEM, MCI_STATUS_LENGTH) == 0;
    // With track 1 at 150 and a length of 50:37:00, which is 227775 frames, the lead-out is
    // 227925.
    if (ok) leadout = starts[0] + frames(statusParms.dwReturn);
  }
  // Runs even when a query above failed: left in MSF, the device would misread the track numbers
  // that Play and SeekTo pack into their positions. If the switch back fails, the table is given
  // up as well.
  msf.dwTimeFormat = MCI_FORMAT_TMSF;
  if (mciSendCommand(deviceId, MCI_SET, MCI_SET_TIME_FORMAT, Block(&msf))) ok = false;
  if (!ok) {
    starts.clear();
    leadout = 0;
  }
  return ok;
}
