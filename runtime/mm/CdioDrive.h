// A real CD drive or a disc image, played digitally: a thread of the drive
// reads sectors (a disc's through paranoia, an image's straight) a little
// ahead of the listener and queues them into the audio output; the position is
// what the output has played.
//
// For an image the door is make-believe: opening it takes the image out,
// closing it puts the image (read afresh) back in.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "mm/SectorSource.h"
#include "mm/Drive.h"
#include "runtime/audio.h"

namespace rt::mm {

class CdioDrive : public Drive {
 public:
  // nullptr when the drive cannot be opened, or the image cannot be read;
  // then *why says so in one line naming the drive or image.
  static std::unique_ptr<CdioDrive> Open(const std::string& source, bool image, std::string* why = nullptr);
  ~CdioDrive() override;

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

  // Frames of sound handed to the output since the drive was opened (benchmarks).
  uint64_t FramesRead() const { return framesRead_; }

 private:
  CdioDrive(std::string source, bool image) : source_(std::move(source)), image_(image) {}
  void Run();
  int32_t HeardLocked();
  void StopLocked();                                  // with mutex_ held
  void DropDisc(std::unique_lock<std::mutex>& lock);  // waits until the thread leaves the reader
  bool LoadDisc(std::string* why = nullptr);          // with mutex_ held

  const std::string source_;
  const bool image_;

  std::mutex mutex_;
  std::condition_variable wake_;    // the thread: something to do
  std::condition_variable idle_;    // commands: the thread left the reader
  std::thread thread_;
  bool quit_ = false;
  bool reading_ = false;
  std::atomic<uint64_t> epoch_{0};   // bumped by every command that voids a read in progress

  std::unique_ptr<SectorSource> reader_;   // null: no disc (or the image is out)
  std::unique_ptr<AudioSink> sink_;
  Toc toc_;
  bool doorOpen_ = false;
  DWORD lastProbe_ = 0;
  bool probed_ = false;

  PlayState state_ = PlayState::kIdle;
  int32_t position_ = 0;     // idle: the position
  int32_t from_ = 0, to_ = 0, readPos_ = 0;
  uint64_t playedBase_ = 0;
  uint32_t session_ = 0;
  bool seekPending_ = false;
  std::atomic<uint64_t> framesRead_{0};
};

}  // namespace rt::mm
