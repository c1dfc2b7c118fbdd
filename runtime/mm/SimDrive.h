// The simulated drive: a scripted disc and door, positions that move with
// rt::Now(), no sound. The disc and door belong to the process (see
// rt::SimDriveControl); each open device has its own play.
//
// It keeps time as an output would, in tenths of a sample (441 a
// millisecond, so no time is lost to rounding), and meets plays as the image
// drive does (Drive.h): ended early by the lead, the next one heard from the
// tenth of a sample where the last one stops.
#pragma once

#include <deque>
#include <string>

#include "mm/Drive.h"
#include "runtime/types.h"

namespace rt::mm {

class SimDrive : public Drive {
 public:
  // `description` is what follows "sim:"; the process's simulated drive is
  // set up from it on the first open only, so a test's script survives reopens.
  static bool Configure(const std::string& description);

  SimDrive();
  ~SimDrive() override;

  DiscState Refresh() override;
  const Toc& Disc() const override { return toc_; }
  bool OpenDoor() override;
  bool CloseDoor() override;
  bool StartPlay(int32_t from, int32_t to, uint32_t session) override;
  void PausePlay() override;
  void ResumePlay() override;
  void StopPlay() override;
  void Seek(int32_t lsn) override;
  void Halt() override;
  PlayState State() override;
  int32_t Position() override;
  int32_t Cue() override;
  bool DiscText(int track, std::string* title, std::string* performer) override;

 private:
  // A play's sound on the output's time: from tick `start` on, the disc from
  // tick `from` (sector × 5880 + tenth of a sample) to sector `to`.
  struct Span {
    int64_t start;
    int64_t from;
    int32_t to;
  };
  int64_t End() const;                  // the tick where the last span stops
  int64_t Heard(DWORD now);             // the output's tick now
  bool HeardAt(int64_t heard, int64_t* disc);   // the disc's tick heard
  DWORD Check(DWORD now);   // ends or fails the play; ms until it wants to look again

  Toc toc_;
  uint64_t discSerial_ = 0;   // the simulated disc this Toc came from
  PlayState state_ = PlayState::kIdle;
  int64_t cue_ = 0;           // idle: disc tick where a play without a start begins
  std::deque<Span> spans_;
  int64_t heard_ = 0;         // the output's tick at `since_`
  DWORD since_ = 0;
  bool held_ = false;         // paused
  uint32_t session_ = 0;
  int poller_ = 0;
};

}  // namespace rt::mm
