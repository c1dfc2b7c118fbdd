// The simulated drive: a scripted disc and door, positions that move with
// rt::Now(), no sound. The disc and door belong to the process (see
// rt::SimDriveControl); each open device has its own play.
#pragma once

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
  PlayState State() override;
  int32_t Position() override;
  bool DiscText(int track, std::string* title, std::string* performer) override;

 private:
  int32_t Heard(DWORD now) const;
  DWORD Check(DWORD now);   // ends or fails the play; ms until it wants to look again

  Toc toc_;
  uint64_t discSerial_ = 0;   // the simulated disc this Toc came from
  PlayState state_ = PlayState::kIdle;
  int32_t position_ = 0;      // idle or paused: the position; playing: where the clock started
  int32_t carry_ = 0;         // playing or paused: thousandths of a frame heard beyond position_
  int32_t to_ = 0;
  DWORD startedAt_ = 0;
  uint32_t session_ = 0;
  int poller_ = 0;
};

}  // namespace rt::mm
