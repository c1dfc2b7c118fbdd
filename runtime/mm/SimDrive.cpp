/*
 * Plays a scripted disc against the clock, in ticks of a tenth of a sample. One machine for the
 * process holds disc, door and readiness, and raises its serial when a disc is lost or replaced; a
 * device compares that serial with the one its Toc came from. StartPlay queues a span, Heard turns
 * elapsed time into output ticks, HeardAt maps those to the disc, and Check ends the play and
 * calls onEnd_. Check takes the machine's mutex, which is not recursive, so it must run before a
 * method locks it.
 */
#include "mm/SimDrive.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "runtime/clock.h"
#include "runtime/mmsystem.h"
#include "runtime/text.h"

namespace rt {
namespace {

// The drive of the process: door, tray and readiness. `serial` changes whenever
// the disc that a device could be playing goes away or is replaced.
struct SimMachine {
  std::mutex mutex;
  bool configured = false;
  bool doorOpen = false;
  bool hasDisc = false;
  bool ready = true;
  SimDisc disc;
  uint64_t serial = 1;
};

SimMachine& Machine() {
  static SimMachine machine;
  return machine;
}

SimDisc DefaultDisc() {
  SimDisc d;
  const DWORD lengths[] = {3 * 60 + 12, 4 * 60 + 5, 2 * 60 + 48, 5 * 60 + 1, 3 * 60 + 33,
                           4 * 60 + 12, 3 * 60 + 59, 2 * 60 + 17, 6 * 60 + 40, 3 * 60 + 3};
  for (DWORD s : lengths) d.tracks.push_back({s * 75 + 21, true});
  return d;
}

bool ParseLength(const std::string& text, DWORD* frames) {
  unsigned m = 0, s = 0, f = 0;
  char tail = 0;
  int n = std::sscanf(text.c_str(), "%u:%u.%u%c", &m, &s, &f, &tail);
  // tail makes n 4 when text follows the frames, and that is refused; "3:12.40" gives 192 * 75 +
  // 40 = 14440.
  if (n == 2 || n == 3) {
    if (s >= 60 || f >= 75 || m > 99) return false;
    *frames = (m * 60 + s) * 75 + f;
    return *frames > 0;
  }
  return false;
}

bool ApplyDescription(SimMachine& m, const std::string& description) {
  SimDisc disc;
  bool doorOpen = false, hasDisc = true;
  if (description.empty()) {
    disc = DefaultDisc();
  } else if (description == "open") {
    doorOpen = true, hasDisc = false;
  } else if (description == "empty") {
    hasDisc = false;
  } else if (!ParseSimDisc(description, &disc)) {
    // Nothing in m has changed yet, so a bad description leaves the machine as it was.
    return false;
  }
  m.configured = true;
  m.doorOpen = doorOpen;
  m.hasDisc = hasDisc;
  m.ready = true;
  m.disc = disc;
  ++m.serial;
  return true;
}

}  // namespace

bool ParseSimDisc(const std::string& text, SimDisc* disc) {
  SimDisc d;
  size_t pos = 0;
  // The <= lets a trailing comma or an empty text yield an empty item, which ParseLength refuses.
  while (pos <= text.size()) {
    size_t comma = text.find(',', pos);
    std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    SimTrack track{0, true};
    if (!item.empty() && (item[0] == 'd' || item[0] == 'D')) track.audio = false, item.erase(0, 1);
    if (!ParseLength(item, &track.frames)) return false;
    d.tracks.push_back(track);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  if (d.tracks.empty() || d.tracks.size() > 99) return false;
  *disc = d;
  return true;
}

bool SimDriveControl::Reset(const std::string& description) {
  SimMachine& m = Machine();
  std::lock_guard<std::mutex> lock(m.mutex);
  return ApplyDescription(m, description);
}

void SimDriveControl::InsertDisc(const SimDisc& disc) {
  SimMachine& m = Machine();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.disc = disc;
  m.hasDisc = true;
  ++m.serial;
}

void SimDriveControl::RemoveDisc() {
  SimMachine& m = Machine();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.hasDisc = false;
  ++m.serial;
}

void SimDriveControl::OpenDoor() {
  SimMachine& m = Machine();
  std::lock_guard<std::mutex> lock(m.mutex);
  if (!m.doorOpen) ++m.serial;
  m.doorOpen = true;
}

void SimDriveControl::CloseDoor() {
  SimMachine& m = Machine();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.doorOpen = false;
}

void SimDriveControl::SetReady(bool ready) {
  SimMachine& m = Machine();
  std::lock_guard<std::mutex> lock(m.mutex);
  if (m.ready && !ready) ++m.serial;
  m.ready = ready;
}

bool SimDriveControl::DoorOpen() {
  SimMachine& m = Machine();
  std::lock_guard<std::mutex> lock(m.mutex);
  return m.doorOpen;
}

bool SimDriveControl::HasDisc() {
  SimMachine& m = Machine();
  std::lock_guard<std::mutex> lock(m.mutex);
  return m.hasDisc;
}

namespace mm {

bool SimDrive::DiscText(int track, std::string* title, std::string* performer) {
  SimMachine& m = Machine();
  std::lock_guard<std::mutex> lock(m.mutex);
  if (m.doorOpen || !m.hasDisc || track < 0 || static_cast<size_t>(track) > m.disc.tracks.size()) return false;
  const std::string& t = track ? m.disc.tracks[static_cast<size_t>(track) - 1].title : m.disc.title;
  const std::string& p = track ? m.disc.tracks[static_cast<size_t>(track) - 1].performer : m.disc.performer;
  *title = AnsiToUtf8(t);
  *performer = AnsiToUtf8(p);
  return !t.empty() || !p.empty();
}

bool SimDrive::Configure(const std::string& description) {
  SimDisc disc;
  const bool named = description.empty() || description == "open" || description == "empty";
  // Checked before m.configured, so a bad description fails on later opens too, though a good one
  // is then ignored.
  if (!named && !ParseSimDisc(description, &disc)) return false;
  SimMachine& m = Machine();
  std::lock_guard<std::mutex> lock(m.mutex);
  if (m.configured) return true;
  return ApplyDescription(m, description);
}

SimDrive::SimDrive() {
  poller_ = AddPoller([this](DWORD now) { return Check(now); });
}

SimDrive::~SimDrive() { RemovePoller(poller_); }

DiscState SimDrive::Refresh() {
  // Comes first, while discSerial_ is still the old one: after the update below, Check could not
  // tell that the play's disc has gone.
  Check(Now());
  SimMachine& m = Machine();
  std::lock_guard<std::mutex> lock(m.mutex);
  if (m.doorOpen) return DiscState::kDoorOpen;
  if (!m.hasDisc) return DiscState::kNoDisc;
  if (!m.ready) return DiscState::kNotReady;
  if (discSerial_ != m.serial) {
    toc_ = Toc{};
    int32_t lsn = 0;
    for (const SimTrack& t : m.disc.tracks) {
      // Tracks lie end to end: lengths 14421 and 18396 give starts 0 and 14421 and a leadout of
      // 32817.
      toc_.tracks.push_back({lsn, t.audio});
      lsn += static_cast<int32_t>(t.frames);
    }
    toc_.leadout = lsn;
    discSerial_ = m.serial;
    cue_ = 0;
    spans_.clear();
  }
  return DiscState::kReady;
}

bool SimDrive::OpenDoor() {
  // Stopped first, so the play is idle when the serial changes and Check does not report it as
  // failed.
  StopPlay();
  SimDriveControl::OpenDoor();
  return true;
}

bool SimDrive::CloseDoor() {
  SimDriveControl::CloseDoor();
  return true;
}

namespace {
constexpr int64_t kTicksPerMs = 441;                      // tenths of a sample
constexpr int64_t kTicksPerSector = 10 * kSamplesPerSector;
}  // namespace

int64_t SimDrive::End() const {
  if (spans_.empty()) return heard_;
  const Span& s = spans_.back();
  // A span with start 0 from sector 100 to 110 ends at 10 * 5880 = 58800, about 133 ms.
  return s.start + int64_t{s.to} * kTicksPerSector - s.from;
}

// Time that passes with nothing to sound is not counted, as on an output.
int64_t SimDrive::Heard(DWORD now) {
  int64_t heard = heard_ + (held_ ? 0 : static_cast<int64_t>(now - since_) * kTicksPerMs);
  heard = std::min(heard, std::max(End(), heard_));
  heard_ = heard;
  // Moved even while held, so a pause adds nothing once it is lifted.
  since_ = now;
  return heard;
}

// Drops a span once the next one has begun, so heard must not go back between calls. False only
// when there are no spans.
bool SimDrive::HeardAt(int64_t heard, int64_t* disc) {
  while (spans_.size() > 1 && spans_[1].start <= heard) spans_.pop_front();
  if (spans_.empty()) return false;
  const Span& s = spans_.front();
  const int64_t length = int64_t{s.to} * kTicksPerSector - s.from;
  *disc = s.from + std::clamp<int64_t>(heard - s.start, 0, length);
  return true;
}

DWORD SimDrive::Check(DWORD now) {
  if (state_ == PlayState::kIdle) return kNoDeadline;
  bool discGone;
  {
    SimMachine& m = Machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    discGone = m.serial != discSerial_;
  }
  if (discGone) {
    int64_t disc = 0;
    if (HeardAt(Heard(now), &disc)) cue_ = disc;
    spans_.clear();
    held_ = false;
    state_ = PlayState::kIdle;
    if (onEnd_) onEnd_(session_, false);
    return kNoDeadline;
  }
  // Comes after the disc check, so losing the disc ends a paused play too.
  if (state_ == PlayState::kPaused) return kNoDeadline;
  const int32_t to = spans_.back().to;
  const int64_t lead = (to >= toc_.leadout ? kEndLeadMs : kChainLeadMs) * kTicksPerMs;
  const int64_t left = End() - Heard(now) - lead;
  if (left <= 0) {
    // The spans stay: the lead still sounds, and a StartPlay made from onEnd_ can join on at
    // End().
    cue_ = int64_t{to} * kTicksPerSector;
    state_ = PlayState::kIdle;
    if (onEnd_) onEnd_(session_, true);
    return kNoDeadline;
  }
  // Rounded up, since a look taken too early would find the play not yet due: 442 ticks give 2 ms.
  return static_cast<DWORD>((left + kTicksPerMs - 1) / kTicksPerMs);
}

bool SimDrive::StartPlay(int32_t from, int32_t to, uint32_t session) {
  if (Refresh() != DiscState::kReady) return false;
  const int64_t heard = Heard(Now());
  const bool sounding = heard < End();
  int64_t disc = 0;
  int64_t start = int64_t{from} * kTicksPerSector;
  // The sector just before the one heard counts too: with tick 588100 sounding (sector 100), a
  // from of 99 or 100 goes on at 588100.
  if (sounding && HeardAt(heard, &disc) && (from == disc / kTicksPerSector || from + 1 == disc / kTicksPerSector)) {
    spans_.clear();   // from the sector heard: on from the tick heard
    // A running or paused play is cut here; only an ended play that still sounds keeps its spans.
    start = disc;
  } else if (state_ != PlayState::kIdle || !sounding) {
    spans_.clear();
    // The cue can lie inside the sector, and starting there avoids repeating the part already
    // heard.
    if (state_ == PlayState::kIdle && cue_ / kTicksPerSector == from) start = cue_;
  }
  // With 44100 ticks of an ended play left, the new span starts 44100 after heard, without a gap.
  spans_.push_back({sounding && !spans_.empty() ? End() : heard, start, to});
  held_ = false;
  state_ = PlayState::kPlaying;
  session_ = session;
  return true;
}

void SimDrive::PausePlay() {
  DWORD now = Now();
  Check(now);
  if (state_ != PlayState::kPlaying) return;
  Heard(now);
  held_ = true;
  state_ = PlayState::kPaused;
}

void SimDrive::ResumePlay() {
  DWORD now = Now();
  Check(now);
  if (state_ != PlayState::kPaused) return;
  // Still held, so this moves since_ past the pause without adding to heard_.
  Heard(now);
  held_ = false;
  state_ = PlayState::kPlaying;
}

void SimDrive::StopPlay() {
  if (state_ == PlayState::kIdle) return;   // an ended play sounds out
  int64_t disc = 0;
  // Keeps the exact tick, so a later StartPlay from this sector resumes inside it.
  if (HeardAt(Heard(Now()), &disc)) cue_ = disc;
  spans_.clear();
  held_ = false;
  state_ = PlayState::kIdle;
}

void SimDrive::Halt() {
  StopPlay();
  // StopPlay leaves the spans of an ended play; clearing them silences its rest.
  spans_.clear();
}

void SimDrive::Seek(int32_t lsn) {
  StopPlay();
  // An ended play may sound on; Position follows it until End() and only then gives this cue.
  cue_ = int64_t{lsn} * kTicksPerSector;
}

PlayState SimDrive::State() {
  // The play may end here, so onEnd_ can be called from inside this query.
  Check(Now());
  return state_;
}

int32_t SimDrive::Position() {
  DWORD now = Now();
  Check(now);
  const int64_t heard = Heard(now);
  int64_t disc = 0;
  if (heard < End() && HeardAt(heard, &disc)) return static_cast<int32_t>(disc / kTicksPerSector);
  return static_cast<int32_t>(cue_ / kTicksPerSector);
}

// Runs no Check: gives the cue last stored, rounded down to its sector.
int32_t SimDrive::Cue() { return static_cast<int32_t>(cue_ / kTicksPerSector); }

}  // namespace mm
}  // namespace rt
