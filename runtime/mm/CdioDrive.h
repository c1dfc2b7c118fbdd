// A real CD drive or a disc image, played digitally: a thread of the drive
// reads sectors (a disc's through paranoia, an image's straight) a little
// ahead of the listener and queues them into the audio output; the position is
// what the output has played. How plays meet in the output without a gap is
// written at the top of Drive.h; the spans below are how the drive knows
// which sample of the disc the output is sounding.
//
// For an image the door is make-believe: opening it takes the image out,
// closing it puts the image (read afresh) back in.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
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
  void Halt() override;
  PlayState State() override;
  int32_t Position() override;
  int32_t Cue() override;
  bool DiscText(int track, std::string* title, std::string* performer) override;

  // Frames of sound handed to the output since the drive was opened (benchmarks).
  uint64_t FramesRead() const { return framesRead_; }

 private:
  CdioDrive(std::string source, bool image) : source_(std::move(source)), image_(image) {}
  // One play's sound in the output: `frames` frames from sample `skip` of
  // sector `lsn` on, heard from the output's frame `start`.
  struct Span {
    uint64_t start;
    int32_t lsn;
    int64_t skip;
    uint64_t frames;
  };
  // How the next sectors read meet the output.
  enum class Meet {
    kQueued,    // behind what this play has queued already
    kAppend,    // a new play, behind what still sounds (or into a silent output)
    kReplace,   // a new play in place of what sounds, in one step
  };

  void Run();
  void Deliver(const int16_t* data, int32_t at, int32_t sectors);   // with mutex_ held
  bool HeardAt(uint64_t heard, int32_t* lsn, int32_t* sample);      // false: the output holds nothing
  bool Sounding();                                    // the output still holds sound of a play
  int32_t LeadFrames() const;
  void StopLocked();                                  // with mutex_ held
  void SilenceLocked();                               // with mutex_ held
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

  PlayState state_ = PlayState::kIdle;   // of the play being read
  int32_t cue_ = 0, cueSample_ = 0;      // idle: where a play without a start begins
  int32_t from_ = 0, to_ = 0, readPos_ = 0;
  uint32_t session_ = 0;
  bool seekPending_ = false;
  Meet meet_ = Meet::kQueued;
  int32_t skip_ = 0;         // samples of readPos_'s sector the play leaves out
  bool follow_ = false;      // kReplace: go on from the sample heard at the swap
  std::deque<Span> spans_;   // what the output holds, oldest first
  std::atomic<uint64_t> framesRead_{0};
};

}  // namespace rt::mm
