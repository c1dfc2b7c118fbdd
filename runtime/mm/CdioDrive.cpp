#include "mm/CdioDrive.h"

#include <cdio/cdio.h>
#include <cdio/mmc.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "mm/CdioReader.h"
#include "mm/DiscImage.h"

#include "runtime/clock.h"

namespace rt::mm {
namespace {

constexpr int32_t kChunk = 15;                     // sectors read per turn: 0.2 s
// Frames kept queued ahead of the listener. Near its end a play is read to
// its last sector at once, so that its end can be told a lead ahead (Drive.h).
// Kept short otherwise: a disc that stops reading is noticed this soon.
constexpr size_t kAhead = rt::kAudioRate / 2;
// Paranoia patches what it cannot read, and its errors land on every other
// sector or so. A score that grows by two for a patched sector and shrinks by
// one for a good one fails the play after a second or two of mostly bad
// sectors (disc gone), not for a scratch. Images fail their first bad read.
constexpr int kFailScore = 150;
constexpr DWORD kProbeEvery = 500;                 // ms between looks at an idle drive

bool IsCueSheet(const std::string& path) {
  return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".cue") == 0;
}

// Cue sheets are ours (DiscImage); the other images and real discs libcdio's.
std::unique_ptr<SectorSource> OpenSource(const std::string& source, bool image, std::string* why) {
  std::string error;
  if (image && IsCueSheet(source)) {
    auto disc = DiscImage::Open(source, &error);
    if (!disc && why) *why = error;
    return disc;
  }
  auto disc = CdioReader::Open(source, image, &error);
  if (!disc && why)
    *why = !error.empty() ? error : "\"" + source + "\": " + (image ? "not a disc image that can be read" : "no readable disc");
  return disc;
}

}  // namespace

std::unique_ptr<CdioDrive> CdioDrive::Open(const std::string& source, bool image, std::string* why) {
  std::unique_ptr<CdioDrive> d(new CdioDrive(source, image));
  if (image) {
    if (!d->LoadDisc(why)) return nullptr;
  } else {
    // The drive must be there; a disc need not be.
    CdIo_t* probe = cdio_open(source.c_str(), DRIVER_DEVICE);
    if (!probe) {
      if (why) *why = "\"" + source + "\": not a CD drive that can be opened";
      return nullptr;
    }
    cdio_destroy(probe);
  }
  d->thread_ = std::thread([p = d.get()] { p->Run(); });
  return d;
}

CdioDrive::~CdioDrive() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    ++epoch_;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool CdioDrive::HeardAt(uint64_t heard, int32_t* lsn, int32_t* sample) {
  while (spans_.size() > 1 && spans_[1].start <= heard) spans_.pop_front();
  if (spans_.empty()) return false;
  const Span& s = spans_.front();
  const uint64_t into = heard < s.start ? 0 : std::min(heard - s.start, s.frames);
  const int64_t at = s.skip + static_cast<int64_t>(into);
  *lsn = s.lsn + static_cast<int32_t>(at / kSamplesPerSector);
  *sample = static_cast<int32_t>(at % kSamplesPerSector);
  return true;
}

bool CdioDrive::Sounding() {
  if (!sink_ || spans_.empty()) return false;
  return sink_->Played() < spans_.back().start + spans_.back().frames;
}

int32_t CdioDrive::LeadFrames() const {
  // A real drive needs longer to seek to the next play and read its start.
  const int32_t ms = to_ >= toc_.leadout ? kEndLeadMs : image_ ? kChainLeadMs : 1000;
  return static_cast<int32_t>(int64_t{ms} * rt::kAudioRate / 1000);
}

void CdioDrive::StopLocked() {
  if (state_ == PlayState::kIdle) return;
  ++epoch_;
  sink_->Atomically([&] {
    // Nothing of this play sounds yet: it stops where it would have begun.
    if (meet_ != Meet::kQueued || !HeardAt(sink_->Played(), &cue_, &cueSample_)) {
      cue_ = from_;
      cueSample_ = skip_;
    }
    sink_->Clear();
  });
  spans_.clear();
  sink_->Pause(false);
  state_ = PlayState::kIdle;
}

void CdioDrive::SilenceLocked() {
  StopLocked();
  if (sink_) sink_->Clear();
  spans_.clear();
}

void CdioDrive::DropDisc(std::unique_lock<std::mutex>& lock) {
  SilenceLocked();
  ++epoch_;
  idle_.wait(lock, [this] { return !reading_; });
  reader_.reset();
  toc_ = Toc{};
}

bool CdioDrive::LoadDisc(std::string* why) {
  reader_ = OpenSource(source_, image_, why);
  toc_ = reader_ ? reader_->Disc() : Toc{};
  cue_ = reader_ ? toc_.Start(1) : 0;
  cueSample_ = 0;
  return reader_ != nullptr;
}

DiscState CdioDrive::Refresh() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (doorOpen_) return DiscState::kDoorOpen;
  if (image_ || state_ != PlayState::kIdle) return reader_ ? DiscState::kReady : DiscState::kNoDisc;
  // A real drive changes under us: look again, but not on every status query.
  DWORD now = Now();
  if (probed_ && now - lastProbe_ < kProbeEvery) return reader_ ? DiscState::kReady : DiscState::kNoDisc;
  probed_ = true;
  lastProbe_ = now;
  // A play stopped a moment ago may still have the thread in the reader, on this same
  // libcdio handle; the stop moved the epoch, so it leaves soon.
  idle_.wait(lock, [this] { return !reading_; });
  if (reader_) {
    CdIo_t* handle = static_cast<CdioReader*>(reader_.get())->Handle();
    if (mmc_get_tray_status(handle) == 1) {
      DropDisc(lock);
      return DiscState::kDoorOpen;
    }
    // 0: the same disc. A change, or no answer (the drive may be gone), means
    // reading the disc afresh.
    if (cdio_get_media_changed(handle) == 0) return DiscState::kReady;
    DropDisc(lock);
  }
  if (LoadDisc()) return DiscState::kReady;
  CdIo_t* probe = cdio_open(source_.c_str(), DRIVER_DEVICE);
  if (!probe) return DiscState::kNoDisc;   // the drive itself went away
  int tray = mmc_get_tray_status(probe);
  cdio_destroy(probe);
  return tray == 1 ? DiscState::kDoorOpen : DiscState::kNoDisc;
}

bool CdioDrive::OpenDoor() {
  std::unique_lock<std::mutex> lock(mutex_);
  DropDisc(lock);
  probed_ = false;
  if (image_) {
    doorOpen_ = true;
    return true;
  }
  return cdio_eject_media_drive(source_.c_str()) == DRIVER_OP_SUCCESS;
}

bool CdioDrive::CloseDoor() {
  std::unique_lock<std::mutex> lock(mutex_);
  probed_ = false;
  if (image_) {
    if (doorOpen_) {
      doorOpen_ = false;
      // The image is read afresh; what makes it unreadable now is named as
      // it is at the first open.
      std::string why;
      if (!LoadDisc(&why)) {
        if (why.empty()) why = "\"" + source_ + "\": cannot be read";
        std::fprintf(stderr, "cdaudio: %s\n", why.c_str());
      }
    }
    return true;
  }
  driver_id_t driver = DRIVER_DEVICE;
  return cdio_close_tray(source_.c_str(), &driver) == DRIVER_OP_SUCCESS;
}

bool CdioDrive::StartPlay(int32_t from, int32_t to, uint32_t session) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (doorOpen_ || !reader_ || !reader_->CanPlay() || from < 0 || to > toc_.leadout || from >= to) return false;
  if (!sink_) sink_ = OpenAudioSink();
  int32_t heard = 0, sample = 0;
  const bool sounding = Sounding();
  const bool running = state_ != PlayState::kIdle;
  // From the sector heard (or the one before: the position read a moment
  // ago): the sound goes on from the sample heard, nothing said twice.
  follow_ = sounding && HeardAt(sink_->Played(), &heard, &sample) && (from == heard || from + 1 == heard);
  skip_ = 0;
  if (running || follow_) {
    meet_ = Meet::kReplace;
  } else {
    meet_ = Meet::kAppend;
    if (!sounding) {
      sink_->Clear();
      spans_.clear();
    }
    if (from == cue_) skip_ = cueSample_;
  }
  // A paused output stays held until the swap puts this play in.
  from_ = from;
  to_ = to;
  readPos_ = from;
  seekPending_ = true;
  session_ = session;
  state_ = PlayState::kPlaying;
  ++epoch_;
  lock.unlock();
  wake_.notify_all();
  return true;
}

void CdioDrive::PausePlay() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != PlayState::kPlaying) return;
  sink_->Pause(true);
  state_ = PlayState::kPaused;
}

void CdioDrive::ResumePlay() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != PlayState::kPaused) return;
    sink_->Pause(false);
    state_ = PlayState::kPlaying;
  }
  wake_.notify_all();
}

void CdioDrive::StopPlay() {
  std::lock_guard<std::mutex> lock(mutex_);
  StopLocked();
}

void CdioDrive::Halt() {
  std::lock_guard<std::mutex> lock(mutex_);
  SilenceLocked();
}

void CdioDrive::Seek(int32_t lsn) {
  std::lock_guard<std::mutex> lock(mutex_);
  StopLocked();
  cue_ = lsn;
  cueSample_ = 0;
}

PlayState CdioDrive::State() {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

int32_t CdioDrive::Position() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The sector heard, while a play's sound is out (also when the output has
  // caught up with the reading); else where the next play would begin.
  const bool begun = state_ != PlayState::kIdle && meet_ == Meet::kQueued;
  int32_t lsn = 0, sample = 0;
  if ((begun || Sounding()) && HeardAt(sink_->Played(), &lsn, &sample)) return lsn;
  return state_ == PlayState::kIdle ? cue_ : from_;
}

int32_t CdioDrive::Cue() {
  std::lock_guard<std::mutex> lock(mutex_);
  return cue_;
}

bool CdioDrive::DiscText(int track, std::string* title, std::string* performer) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!reader_ || doorOpen_) return false;
  // The reading thread may be inside the reader; the text is read once at load
  // and never changes, so this is safe to read alongside.
  return reader_->DiscText(track, title, performer);
}

// With mutex_ held: the sectors [at, at + sectors) just read go to the output.
void CdioDrive::Deliver(const int16_t* data, int32_t at, int32_t sectors) {
  const uint64_t frames = static_cast<uint64_t>(sectors) * kSamplesPerSector;
  uint64_t skip = static_cast<uint64_t>(skip_);
  switch (meet_) {
    case Meet::kReplace:
      // In one step, so that the output sounds the old play up to the swap
      // and this one from it.
      sink_->Atomically([&] {
        const uint64_t heard = sink_->Played();
        int32_t lsn = 0, sample = 0;
        if (follow_ && HeardAt(heard, &lsn, &sample) && lsn >= at && lsn < at + sectors)
          skip = static_cast<uint64_t>(lsn - at) * kSamplesPerSector + static_cast<uint64_t>(sample);
        sink_->Clear();
        sink_->Queue(data + skip * 2, static_cast<size_t>(frames - skip));
        spans_.clear();
        spans_.push_back({heard, at, static_cast<int64_t>(skip), frames - skip});
      });
      sink_->Pause(false);
      break;
    case Meet::kAppend: {
      const uint64_t start = sink_->Total();
      sink_->Queue(data + skip * 2, static_cast<size_t>(frames - skip));
      spans_.push_back({start, at, static_cast<int64_t>(skip), frames - skip});
      break;
    }
    case Meet::kQueued:
      skip = 0;
      sink_->Queue(data, static_cast<size_t>(frames));
      spans_.back().frames += frames;
      break;
  }
  meet_ = Meet::kQueued;
  skip_ = 0;
  readPos_ += sectors;
  framesRead_ += frames - skip;
}

void CdioDrive::Run() {
  std::vector<int16_t> buffer(static_cast<size_t>(kChunk) * kSamplesPerSector * 2);
  int badScore = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    if (state_ != PlayState::kPlaying) {
      wake_.wait(lock);
      continue;
    }
    const bool first = meet_ != Meet::kQueued;
    const bool nearEnd =
        static_cast<int64_t>(to_ - readPos_) * kSamplesPerSector <= static_cast<int64_t>(LeadFrames() + kAhead);
    if (readPos_ < to_ && (first || nearEnd || sink_->Queued() < kAhead)) {
      const uint64_t epoch = epoch_;
      const uint32_t session = session_;
      const int32_t at = readPos_;
      const int32_t want = std::min(kChunk, to_ - readPos_);
      const bool seek = seekPending_;
      seekPending_ = false;
      if (seek) badScore = 0;
      SectorSource* reader = reader_.get();
      reading_ = true;
      lock.unlock();

      if (seek) reader->Seek(at);
      int32_t got = 0;
      bool failed = false;
      while (got < want && epoch_ == epoch) {
        SectorSource::Result r =
            reader->Read(buffer.data() + static_cast<size_t>(got) * kSamplesPerSector * 2, &epoch_, epoch);
        if (r == SectorSource::Result::kFailed) {
          failed = true;
          break;
        }
        badScore = r == SectorSource::Result::kPatched ? badScore + 2 : std::max(0, badScore - 1);
        ++got;
        if (badScore >= kFailScore) {
          failed = true;
          break;
        }
      }

      lock.lock();
      reading_ = false;
      idle_.notify_all();
      // Stopped, replaced or the disc taken away while reading: the new play
      // seeks for itself. A pause keeps the epoch, and what was read still counts.
      if (epoch_ != epoch) continue;
      if (got > 0) Deliver(buffer.data(), at, got);
      if (failed) {
        StopLocked();
        if (onEnd_) onEnd_(session, false);
      }
      continue;
    }
    if (readPos_ >= to_ && !first && sink_->Queued() <= static_cast<size_t>(LeadFrames())) {
      const uint32_t session = session_;
      cue_ = to_;
      cueSample_ = 0;
      state_ = PlayState::kIdle;
      // Still under the lock: the notification is queued before anyone can
      // see the device stopped.
      if (onEnd_) onEnd_(session, true);
      continue;
    }
    wake_.wait_for(lock, std::chrono::milliseconds(10));
  }
}

}  // namespace rt::mm
