// The "cdaudio" device.
//
// How plays, pauses and notifications behave (the player is written against
// this; keep it so):
//
// - A plain MCI_PLAY (neither MCI_FROM nor MCI_TO)
//   * while playing leaves the play alone: same end point, same pending
//     notification. Given MCI_NOTIFY, its notification takes the place of the
//     pending one (which is superseded) and comes when that same play ends;
//   * while paused continues the paused play where it stopped, to the same end
//     point, its notification still pending;
//   * otherwise (after MCI_STOP, MCI_SEEK, the end of a play, a closed door)
//     plays from the current position to the end of the disc.
// - MCI_PAUSE holds the play: its end point and its pending notification
//   survive the pause, and a plain MCI_PLAY later ends it with "successful" at
//   that end point. So pause and resume do not unbound a play; to let a bounded
//   play run on to the end of the disc, send MCI_STOP (it keeps the position)
//   and then a plain MCI_PLAY.
// - A play with MCI_FROM or MCI_TO replaces the running or paused one. That,
//   MCI_STOP, MCI_SEEK, opening the door and MCI_CLOSE abort the pending
//   notification (MCI_NOTIFY_ABORTED). Any other command given MCI_NOTIFY
//   supersedes it (MCI_NOTIFY_SUPERSEDED) and is itself notified at once.
// - Gapless (see mm/Drive.h): a play ends, is notified and the mode says
//   stopped while the output still sounds its last moments (300 ms; 2 s at
//   the end of the disc, which the player notices by its poll); a play started
//   then is heard right after it. MCI_STATUS_POSITION is always the sector
//   heard. MCI_STOP, MCI_PAUSE and MCI_SEEK act on what is heard while a play
//   runs, and leave the last moments of an ended play alone. Positions are
//   kept to the sample, so a stop and a plain play, or a play from the
//   position just read, go on without a sample said twice.
// - A play that fails under way (disc taken out, drive gone, a second of
//   sectors that will not read) notifies MCI_NOTIFY_FAILURE; the device is then
//   stopped, or open.
// - A command that returns an error posts no notification.
// - Plays end where a data track begins; a play from inside a data track fails
//   with MCIERR_NONAPPLICABLE_FUNCTION. MCI_STOP keeps the position, MCI_SEEK to
//   start goes to the start of track 1.
// - Without a readable disc the commands that need one answer
//   MCIERR_DEVICE_NOT_READY. The mode is MCI_MODE_OPEN while the door is open
//   or no disc is in, MCI_MODE_NOT_READY while a disc is there but unreadable.
// - MCI_WAIT is refused on MCI_PLAY: the one thread of the program must not
//   sit out a play. Other commands finish at once anyway.
// - Time formats: milliseconds, MSF (the default after MCI_OPEN) and TMSF.
//   Positions in MSF and milliseconds count from the very start of the disc
//   (track 1 usually starts at 00:02:00); lengths come in MSF packing in both
//   MSF and TMSF.
// - MCI_INFO gives the product name and the disc's CD-Text (see mmsystem.h).
// - A failed open writes one line on standard error that names the drive or
//   image and says what is wrong; the caller only gets the MCI error.
#include "mm/CdaudioDriver.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mm/CdioDrive.h"
#include "mm/SimDrive.h"
#include "runtime/text.h"
#include "runtime/window.h"

namespace rt::mm {
namespace {

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string result = real;
  std::free(real);
  return result;
}

void Complain(const std::string& what) { std::fprintf(stderr, "cdaudio: %s\n", what.c_str()); }

}  // namespace

std::unique_ptr<CdaudioDriver> CdaudioDriver::Open(const std::string& source, bool shareable, MCIDEVICEID id,
                                                   MCIERROR* error) {
  *error = MCIERR_CANNOT_LOAD_DRIVER;
  std::unique_ptr<CdaudioDriver> d(new CdaudioDriver(id));
  const std::string quoted = "\"" + source + "\"";
  if (source.rfind("sim:", 0) == 0) {
    if (!SimDrive::Configure(source.substr(4))) {
      Complain(quoted + ": not a simulated disc (track lengths M:SS, \"open\" or \"empty\")");
      return nullptr;
    }
    // Each process has a simulated drive of its own.
    d->lock_ = DriveLock::AcquireInProcess("sim:", shareable);
    if (!d->lock_) {
      Complain(quoted + ": in use by another part of this program");
      *error = MCIERR_MUST_USE_SHAREABLE;
      return nullptr;
    }
    d->drive_ = std::make_unique<SimDrive>();
  } else {
    struct stat st;
    if (source.empty()) {
      Complain("no CD drive found; name a drive or disc image in DISKORA_CDAUDIO or in [cdaudio] drive= of SYSTEM.INI");
      return nullptr;
    }
    if (stat(source.c_str(), &st) != 0) {
      Complain(quoted + ": " + std::strerror(errno));
      return nullptr;
    }
    bool image = S_ISREG(st.st_mode);
    if (!image && !S_ISBLK(st.st_mode) && !S_ISCHR(st.st_mode)) {
      Complain(quoted + ": neither a CD drive nor a disc image");
      return nullptr;
    }
    d->lock_ = DriveLock::Acquire(RealPath(source), shareable);
    if (!d->lock_) {
      Complain(quoted + ": in use by another program");
      *error = MCIERR_MUST_USE_SHAREABLE;
      return nullptr;
    }
    std::string why;
    d->drive_ = CdioDrive::Open(source, image, &why);
    if (!d->drive_) {
      Complain(why.empty() ? quoted + ": cannot be read" : why);
      return nullptr;
    }
  }
  d->drive_->SetPlayEndHandler([p = d.get()](uint32_t session, bool ok) { p->OnPlayEnd(session, ok); });
  d->drive_->Refresh();
  *error = 0;
  return d;
}

CdaudioDriver::~CdaudioDriver() {
  // The drive's thread may still report an end; let it find nothing pending.
  if (drive_) drive_->Halt();
  drive_.reset();
}

void CdaudioDriver::Close(DWORD flags, DWORD_PTR params) {
  EndPending(MCI_NOTIFY_ABORTED);
  if (drive_) drive_->Halt();
  if ((flags & MCI_NOTIFY) && params) Post(reinterpret_cast<MCI_GENERIC_PARMS*>(params)->dwCallback, MCI_NOTIFY_SUCCESSFUL);
}

MCIERROR CdaudioDriver::Command(UINT message, DWORD flags, DWORD_PTR params) {
  if ((flags & MCI_NOTIFY) && !params) return MCIERR_NULL_PARAMETER_BLOCK;
  switch (message) {
    case MCI_PLAY:
      return Play(flags, reinterpret_cast<MCI_PLAY_PARMS*>(params));
    case MCI_PAUSE:
      return Pause(flags, reinterpret_cast<MCI_GENERIC_PARMS*>(params));
    case MCI_STOP:
      return Stop(flags, reinterpret_cast<MCI_GENERIC_PARMS*>(params));
    case MCI_SEEK:
      return Seek(flags, reinterpret_cast<MCI_SEEK_PARMS*>(params));
    case MCI_SET:
      return Set(flags, reinterpret_cast<MCI_SET_PARMS*>(params));
    case MCI_STATUS:
      return Status(flags, reinterpret_cast<MCI_STATUS_PARMS*>(params));
    case MCI_INFO:
      return Info(flags, reinterpret_cast<MCI_INFO_PARMS*>(params));
    default:
      return MCIERR_UNRECOGNIZED_COMMAND;
  }
}

// ---- Notifications ----

void CdaudioDriver::Post(DWORD callback, WPARAM code) {
  HWND hwnd = LOWORD(callback);
  if (hwnd) PostMessage(hwnd, MM_MCINOTIFY, code, static_cast<LPARAM>(id_));
}

void CdaudioDriver::EndPending(WPARAM code) {
  Pending old;
  {
    std::lock_guard<std::mutex> lock(notifyMutex_);
    old = pending_;
    pending_.active = false;
  }
  if (old.active) Post(old.callback, code);
}

void CdaudioDriver::NotifyNow(DWORD flags, DWORD callback) {
  if (!(flags & MCI_NOTIFY)) return;
  EndPending(MCI_NOTIFY_SUPERSEDED);
  Post(callback, MCI_NOTIFY_SUCCESSFUL);
}

void CdaudioDriver::OnPlayEnd(uint32_t session, bool ok) {
  Pending ended;
  {
    std::lock_guard<std::mutex> lock(notifyMutex_);
    if (!pending_.active || pending_.session != session) return;
    ended = pending_;
    pending_.active = false;
  }
  Post(ended.callback, ok ? MCI_NOTIFY_SUCCESSFUL : MCI_NOTIFY_FAILURE);
}

// ---- Disc, positions and formats ----

bool CdaudioDriver::Ready() { return drive_->Refresh() == DiscState::kReady; }

DWORD CdaudioDriver::Mode() {
  switch (drive_->Refresh()) {
    case DiscState::kDoorOpen:
    case DiscState::kNoDisc:
      return MCI_MODE_OPEN;
    case DiscState::kNotReady:
      return MCI_MODE_NOT_READY;
    case DiscState::kReady:
      break;
  }
  switch (drive_->State()) {
    case PlayState::kPlaying:
      return MCI_MODE_PLAY;
    case PlayState::kPaused:
      return MCI_MODE_PAUSE;
    case PlayState::kIdle:
      break;
  }
  return MCI_MODE_STOP;
}

MCIERROR CdaudioDriver::ToLsn(DWORD value, int32_t* lsn) const {
  const Toc& toc = drive_->Disc();
  int64_t at;
  if (timeFormat_ == MCI_FORMAT_TMSF) {
    int track = MCI_TMSF_TRACK(value);
    if (track < 1 || track > toc.Count()) return MCIERR_OUTOFRANGE;
    at = toc.Start(track) +
         (MCI_TMSF_MINUTE(value) * 60 + MCI_TMSF_SECOND(value)) * int64_t{kFramesPerSecond} + MCI_TMSF_FRAME(value);
  } else {
    if (timeFormat_ == MCI_FORMAT_MSF)
      at = (MCI_MSF_MINUTE(value) * 60 + MCI_MSF_SECOND(value)) * int64_t{kFramesPerSecond} + MCI_MSF_FRAME(value);
    else
      at = static_cast<int64_t>(value) * kFramesPerSecond / 1000;
    at -= kLeadIn;
    if (at < toc.Start(1)) at = toc.Start(1);
  }
  if (at > toc.leadout) return MCIERR_OUTOFRANGE;
  *lsn = static_cast<int32_t>(at);
  return 0;
}

DWORD CdaudioDriver::FromLsn(int32_t lsn) const {
  const Toc& toc = drive_->Disc();
  if (timeFormat_ == MCI_FORMAT_TMSF) {
    int track = toc.TrackAt(lsn);
    int32_t off = lsn - toc.Start(track);
    if (off < 0) off = 0;
    return MCI_MAKE_TMSF(static_cast<BYTE>(track), static_cast<BYTE>(off / (60 * kFramesPerSecond)),
                         static_cast<BYTE>(off / kFramesPerSecond % 60), static_cast<BYTE>(off % kFramesPerSecond));
  }
  int32_t abs = lsn + kLeadIn;
  if (timeFormat_ == MCI_FORMAT_MSF)
    return MCI_MAKE_MSF(static_cast<BYTE>(abs / (60 * kFramesPerSecond)), static_cast<BYTE>(abs / kFramesPerSecond % 60),
                        static_cast<BYTE>(abs % kFramesPerSecond));
  return static_cast<DWORD>(static_cast<int64_t>(abs) * 1000 / kFramesPerSecond);
}

DWORD CdaudioDriver::Length(int32_t frames) const {
  if (timeFormat_ == MCI_FORMAT_MILLISECONDS) return static_cast<DWORD>(static_cast<int64_t>(frames) * 1000 / kFramesPerSecond);
  return MCI_MAKE_MSF(static_cast<BYTE>(frames / (60 * kFramesPerSecond)),
                      static_cast<BYTE>(frames / kFramesPerSecond % 60), static_cast<BYTE>(frames % kFramesPerSecond));
}

// ---- Commands ----

MCIERROR CdaudioDriver::Play(DWORD flags, MCI_PLAY_PARMS* p) {
  if (flags & MCI_WAIT) return MCIERR_UNSUPPORTED_FUNCTION;
  if ((flags & (MCI_FROM | MCI_TO)) && !p) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!Ready()) return MCIERR_DEVICE_NOT_READY;
  const Toc& toc = drive_->Disc();
  const PlayState state = drive_->State();

  if (!(flags & (MCI_FROM | MCI_TO)) && state != PlayState::kIdle) {
    if (state == PlayState::kPaused) drive_->ResumePlay();
    if (flags & MCI_NOTIFY) {
      Pending old;
      {
        std::lock_guard<std::mutex> lock(notifyMutex_);
        old = pending_;
        pending_ = {true, p->dwCallback, session_};
      }
      if (old.active) Post(old.callback, MCI_NOTIFY_SUPERSEDED);
    }
    return 0;
  }

  int32_t from = drive_->Cue(), to = toc.leadout;
  if (flags & MCI_FROM) {
    if (MCIERROR e = ToLsn(p->dwFrom, &from)) return e;
  }
  if (flags & MCI_TO) {
    if (MCIERROR e = ToLsn(p->dwTo, &to)) return e;
  }
  if (from > to) return MCIERR_OUTOFRANGE;
  const int track = toc.TrackAt(from);
  if (from < toc.leadout && !toc.tracks[track - 1].audio) return MCIERR_NONAPPLICABLE_FUNCTION;
  for (int t = track + 1; t <= toc.Count(); ++t) {
    if (!toc.tracks[t - 1].audio && toc.Start(t) < to) {
      to = toc.Start(t);
      break;
    }
  }

  EndPending(MCI_NOTIFY_ABORTED);
  if (from >= to) {   // nothing to play: done at once
    drive_->Seek(from);
    if (flags & MCI_NOTIFY) Post(p->dwCallback, MCI_NOTIFY_SUCCESSFUL);
    return 0;
  }
  const uint32_t session = ++session_;
  if (flags & MCI_NOTIFY) {
    std::lock_guard<std::mutex> lock(notifyMutex_);
    pending_ = {true, p->dwCallback, session};
  }
  if (!drive_->StartPlay(from, to, session)) {
    std::lock_guard<std::mutex> lock(notifyMutex_);
    pending_.active = false;
    return MCIERR_HARDWARE;
  }
  return 0;
}

MCIERROR CdaudioDriver::Pause(DWORD flags, MCI_GENERIC_PARMS* p) {
  if (!Ready()) return MCIERR_DEVICE_NOT_READY;
  drive_->PausePlay();
  if (p) NotifyNow(flags, p->dwCallback);
  return 0;
}

MCIERROR CdaudioDriver::Stop(DWORD flags, MCI_GENERIC_PARMS* p) {
  EndPending(MCI_NOTIFY_ABORTED);
  drive_->StopPlay();
  if ((flags & MCI_NOTIFY) && p) Post(p->dwCallback, MCI_NOTIFY_SUCCESSFUL);
  return 0;
}

MCIERROR CdaudioDriver::Seek(DWORD flags, MCI_SEEK_PARMS* p) {
  const DWORD how = flags & (MCI_SEEK_TO_START | MCI_SEEK_TO_END | MCI_TO);
  if (how == 0) return MCIERR_MISSING_PARAMETER;
  if (how != MCI_SEEK_TO_START && how != MCI_SEEK_TO_END && how != MCI_TO) return MCIERR_FLAGS_NOT_COMPATIBLE;
  if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!Ready()) return MCIERR_DEVICE_NOT_READY;
  const Toc& toc = drive_->Disc();
  int32_t lsn = how == MCI_SEEK_TO_START ? toc.Start(1) : toc.leadout;
  if (how == MCI_TO) {
    if (MCIERROR e = ToLsn(p->dwTo, &lsn)) return e;
  }
  EndPending(MCI_NOTIFY_ABORTED);
  drive_->Seek(lsn);
  if (flags & MCI_NOTIFY) Post(p->dwCallback, MCI_NOTIFY_SUCCESSFUL);
  return 0;
}

MCIERROR CdaudioDriver::Set(DWORD flags, MCI_SET_PARMS* p) {
  if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
  if ((flags & MCI_SET_DOOR_OPEN) && (flags & MCI_SET_DOOR_CLOSED)) return MCIERR_FLAGS_NOT_COMPATIBLE;
  if (flags & (MCI_SET_AUDIO | MCI_SET_VIDEO | MCI_SET_ON | MCI_SET_OFF)) return MCIERR_UNSUPPORTED_FUNCTION;
  if (!(flags & (MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED | MCI_SET_TIME_FORMAT))) return MCIERR_MISSING_PARAMETER;
  if (flags & MCI_SET_TIME_FORMAT) {
    DWORD f = p->dwTimeFormat;
    if (f != MCI_FORMAT_MILLISECONDS && f != MCI_FORMAT_MSF && f != MCI_FORMAT_TMSF) return MCIERR_BAD_TIME_FORMAT;
    timeFormat_ = f;
  }
  if (flags & MCI_SET_DOOR_OPEN) {
    EndPending(MCI_NOTIFY_ABORTED);
    if (!drive_->OpenDoor()) return MCIERR_HARDWARE;
  }
  if (flags & MCI_SET_DOOR_CLOSED) {
    if (!drive_->CloseDoor()) return MCIERR_HARDWARE;
  }
  NotifyNow(flags, p->dwCallback);
  return 0;
}

MCIERROR CdaudioDriver::Status(DWORD flags, MCI_STATUS_PARMS* p) {
  if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
  DWORD value = 0;
  switch (p->dwItem) {
    case MCI_STATUS_READY:
      value = Ready() ? TRUE : FALSE;
      break;
    case MCI_STATUS_MODE:
      value = Mode();
      break;
    case MCI_STATUS_MEDIA_PRESENT: {
      DiscState s = drive_->Refresh();
      value = (s == DiscState::kReady || s == DiscState::kNotReady) ? TRUE : FALSE;
      break;
    }
    case MCI_STATUS_TIME_FORMAT:
      value = timeFormat_;
      break;
    case MCI_CDA_STATUS_DOOR_OPEN:
      value = drive_->Refresh() == DiscState::kDoorOpen ? TRUE : FALSE;
      break;
    case MCI_STATUS_NUMBER_OF_TRACKS:
    case MCI_STATUS_LENGTH:
    case MCI_STATUS_POSITION:
    case MCI_STATUS_CURRENT_TRACK:
    case MCI_CDA_STATUS_TYPE_TRACK: {
      if (!Ready()) return MCIERR_DEVICE_NOT_READY;
      const Toc& toc = drive_->Disc();
      const bool byTrack = flags & MCI_TRACK;
      if (byTrack && (p->dwTrack < 1 || p->dwTrack > static_cast<DWORD>(toc.Count()))) return MCIERR_OUTOFRANGE;
      const int track = static_cast<int>(p->dwTrack);
      if (p->dwItem == MCI_STATUS_NUMBER_OF_TRACKS) {
        value = static_cast<DWORD>(toc.Count());
      } else if (p->dwItem == MCI_STATUS_LENGTH) {
        value = byTrack ? Length(toc.End(track) - toc.Start(track)) : Length(toc.leadout - toc.Start(1));
      } else if (p->dwItem == MCI_STATUS_POSITION) {
        if (byTrack)
          value = FromLsn(toc.Start(track));
        else if (flags & MCI_STATUS_START)
          value = FromLsn(toc.Start(1));
        else
          value = FromLsn(drive_->Position());
      } else if (p->dwItem == MCI_STATUS_CURRENT_TRACK) {
        value = static_cast<DWORD>(toc.TrackAt(drive_->Position()));
      } else {
        if (!byTrack) return MCIERR_MISSING_PARAMETER;
        value = toc.tracks[track - 1].audio ? MCI_CDA_TRACK_AUDIO : MCI_CDA_TRACK_OTHER;
      }
      break;
    }
    default:
      return MCIERR_UNSUPPORTED_FUNCTION;
  }
  p->dwReturn = value;
  NotifyNow(flags, p->dwCallback);
  return 0;
}

MCIERROR CdaudioDriver::Info(DWORD flags, MCI_INFO_PARMS* p) {
  if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
  const DWORD items = flags & (MCI_INFO_PRODUCT | MCI_INFO_CDA_TITLE | MCI_INFO_CDA_PERFORMER);
  if (items == 0) return MCIERR_MISSING_PARAMETER;
  if (items != MCI_INFO_PRODUCT && items != MCI_INFO_CDA_TITLE && items != MCI_INFO_CDA_PERFORMER)
    return MCIERR_FLAGS_NOT_COMPATIBLE;
  if (!p->lpstrReturn || p->dwRetSize == 0) return MCIERR_PARAM_OVERFLOW;
  std::string text;
  if (items == MCI_INFO_PRODUCT) {
    text = "Diskora CD Audio";
  } else {
    if (!Ready()) return MCIERR_DEVICE_NOT_READY;
    int track = 0;
    if (flags & MCI_TRACK) {
      const DWORD t = reinterpret_cast<MCI_INFO_CDA_PARMS*>(p)->dwTrack;
      if (t < 1 || t > static_cast<DWORD>(drive_->Disc().Count())) return MCIERR_OUTOFRANGE;
      track = static_cast<int>(t);
    }
    std::string title, performer;
    if (drive_->DiscText(track, &title, &performer))
      text = Utf8ToAnsi(items == MCI_INFO_CDA_TITLE ? title : performer);
  }
  const size_t fit = std::min<size_t>(text.size(), p->dwRetSize - 1);
  std::memcpy(p->lpstrReturn, text.data(), fit);
  p->lpstrReturn[fit] = 0;
  if (fit < text.size()) return MCIERR_PARAM_OVERFLOW;
  NotifyNow(flags, p->dwCallback);
  return 0;
}

}  // namespace rt::mm
