// A CD drive as the "cdaudio" device sees it: a door, maybe a disc with its
// table of contents, and one play at a time.
//
// Addresses are logical sector numbers (LSN, 75 a second; LSN 0 is MSF 00:02:00,
// the usual start of track 1). A play covers [from, to). Drives hold no MCI
// state: the device (CdaudioDriver) turns commands into these calls and keeps
// the notifications.
//
// Gapless: the output holds the sound a little ahead of the listener, and a
// play is reported ended (idle, end handler called) while the output still
// holds its last kChainLeadMs (kEndLeadMs for a play that ends at the end of
// the disc, which the player notices by looking once a second rather than by
// a notification). A play started while the ended one still sounds is queued
// behind it, sample after sample. So:
// - Position() is the sector being heard, also while an ended play sounds out;
//   Cue() is where a play without a start of its own begins.
// - Stop, Pause and Seek act on what is heard while a play runs; once a play
//   has ended what the output still holds of it plays out, untouched by them.
// - Positions are kept to the sample: a stop remembers the sample heard, and
//   a play that starts in the sector heard (or stopped at) goes on from that
//   sample, so stopping or replacing a play there repeats nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rt::mm {

constexpr int32_t kFramesPerSecond = 75;
constexpr int32_t kLeadIn = 150;           // LBA of LSN 0
constexpr int32_t kSamplesPerSector = 588; // stereo frames in one 2352-byte sector

constexpr int32_t kChainLeadMs = 300;
constexpr int32_t kEndLeadMs = 2000;

struct TocTrack {
  int32_t start;   // LSN
  bool audio;
};

struct Toc {
  std::vector<TocTrack> tracks;   // tracks[0] is track 1
  int32_t leadout = 0;            // LSN just past the last track

  int Count() const { return static_cast<int>(tracks.size()); }
  int32_t Start(int track) const { return tracks[track - 1].start; }   // 1-based
  int32_t End(int track) const { return track < Count() ? tracks[track].start : leadout; }
  int TrackAt(int32_t lsn) const;   // the track holding lsn; the last one at or past the leadout
  bool Valid() const;               // starts rising, inside the disc, the disc not empty
};

enum class DiscState {
  kReady,      // door closed, disc in, table of contents read
  kNoDisc,     // door closed (or unknown) and nothing to play; also a drive gone away
  kDoorOpen,
  kNotReady,   // a disc is there but cannot be read yet
};

enum class PlayState { kIdle, kPlaying, kPaused };

// Called once when a play stops by itself: ok at its end point, not ok when the
// disc or drive failed under it. `session` is the value StartPlay was given.
// Runs on the drive's thread (or the loop's) before the drive reports itself
// stopped, so a notification it posts is queued before anyone sees the stop;
// it must not call back into the drive.
using PlayEndHandler = std::function<void(uint32_t session, bool ok)>;

class Drive {
 public:
  virtual ~Drive() = default;

  virtual DiscState Refresh() = 0;          // the door and disc as they are now
  virtual const Toc& Disc() const = 0;      // meaningful after Refresh() gave kReady
  virtual bool OpenDoor() = 0;
  virtual bool CloseDoor() = 0;

  // Starts playing [from, to) of audio; false if the drive cannot. Replaces any
  // play without calling the end handler for it.
  virtual bool StartPlay(int32_t from, int32_t to, uint32_t session) = 0;
  virtual void PausePlay() = 0;
  virtual void ResumePlay() = 0;
  virtual void StopPlay() = 0;              // Position() stays where playback was
  virtual void Halt() { StopPlay(); }       // stops also what an ended play still sounds
  virtual void Seek(int32_t lsn) = 0;       // while idle: where the next play starts
  virtual PlayState State() = 0;
  virtual int32_t Position() = 0;           // LSN now heard (or where the last play left off)
  virtual int32_t Cue() = 0;                // LSN where a play without a start begins
  // CD-Text of the disc in UTF-8, track 0 the disc itself; false when it has none.
  virtual bool DiscText(int track, std::string* title, std::string* performer) {
    (void)track, (void)title, (void)performer;
    return false;
  }

  void SetPlayEndHandler(PlayEndHandler handler) { onEnd_ = std::move(handler); }

 protected:
  PlayEndHandler onEnd_;
};

}  // namespace rt::mm
