#include "mm/CdioReader.h"

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace rt::mm {
namespace {

// libcdio reports to stderr by default; the device reports through its results.
void QuietLog(cdio_log_level_t, const char*) {}

// Paranoia's callback has no context pointer; each reading thread counts its
// own hard read errors.
thread_local int t_readErrors = 0;
void OnParanoia(long, paranoia_cb_mode_t mode) {
  if (mode == PARANOIA_CB_READERR) ++t_readErrors;
}

// Few retries: a sector that will not read costs real time on a drive, and the
// play fails anyway once many sectors go bad.
constexpr int kRetries = 5;
// Drive reads that may fail while paranoia works on one sector before we stop
// it: enough for a scratch, not for a disc that is gone.
constexpr int kMaxFailedReads = 24;

thread_local CdioReader* t_reading = nullptr;

driver_id_t ImageDriver(const std::string& path) {
  std::string ext;
  size_t dot = path.rfind('.');
  if (dot != std::string::npos && path.find('/', dot) == std::string::npos) ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "toc") return DRIVER_CDRDAO;
  if (ext == "nrg") return DRIVER_NRG;
  return DRIVER_UNKNOWN;
}

}  // namespace

std::unique_ptr<CdioReader> CdioReader::Open(const std::string& source, bool image) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { cdio_log_set_handler(QuietLog); });

  std::unique_ptr<CdioReader> r(new CdioReader);
  r->cdio_ = cdio_open(source.c_str(), image ? ImageDriver(source) : DRIVER_DEVICE);
  if (!r->cdio_) return nullptr;

  track_t first = cdio_get_first_track_num(r->cdio_);
  track_t count = cdio_get_num_tracks(r->cdio_);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return nullptr;
  bool anyAudio = false;
  for (track_t t = first; t < first + count; ++t) {
    lsn_t lsn = cdio_get_track_lsn(r->cdio_, t);
    if (lsn == CDIO_INVALID_LSN) return nullptr;
    bool audio = cdio_get_track_format(r->cdio_, t) == TRACK_FORMAT_AUDIO;
    anyAudio = anyAudio || audio;
    r->toc_.tracks.push_back({lsn, audio});
  }
  r->toc_.leadout = cdio_get_track_lsn(r->cdio_, CDIO_CDROM_LEADOUT_TRACK);
  // A bin shorter than its cue sheet gives a lead-out before a track's start.
  if (r->toc_.leadout == CDIO_INVALID_LSN || !r->toc_.Valid()) return nullptr;

  r->image_ = image;
  r->anyAudio_ = anyAudio;
  r->ReadCdText();
  if (anyAudio && !image) {
    r->cdda_ = cdio_cddap_identify_cdio(r->cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
    if (r->cdda_ && cdio_cddap_open(r->cdda_) == 0) {
      // Paranoia reads through this pointer; our guard sits in between.
      r->driveRead_ = r->cdda_->read_audio;
      r->cdda_->read_audio = GuardedRead;
      r->paranoia_ = cdio_paranoia_init(r->cdda_);
      if (r->paranoia_) cdio_paranoia_modeset(r->paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    }
  }
  return r;
}

CdioReader::~CdioReader() {
  if (paranoia_) cdio_paranoia_free(paranoia_);
  if (cdda_) cdio_cddap_close_no_free_cdio(cdda_);
  if (cdio_) cdio_destroy(cdio_);
}

void CdioReader::ReadCdText() {
  cdtext_t* text = cdio_get_cdtext(cdio_);
  if (!text) return;
  text_.resize(toc_.tracks.size() + 1);
  bool any = false;
  const track_t first = cdio_get_first_track_num(cdio_);
  for (size_t t = 0; t < text_.size(); ++t) {
    const auto number = static_cast<track_t>(t == 0 ? 0 : first + t - 1);
    const char* title = cdtext_get_const(text, CDTEXT_FIELD_TITLE, number);
    const char* performer = cdtext_get_const(text, CDTEXT_FIELD_PERFORMER, number);
    if (title) text_[t].title = title;
    if (performer) text_[t].performer = performer;
    any = any || title || performer;
  }
  if (!any) text_.clear();
}

bool CdioReader::DiscText(int track, std::string* title, std::string* performer) const {
  if (track < 0 || static_cast<size_t>(track) >= text_.size()) return false;
  *title = text_[static_cast<size_t>(track)].title;
  *performer = text_[static_cast<size_t>(track)].performer;
  return !title->empty() || !performer->empty();
}

void CdioReader::Seek(int32_t lsn) {
  next_ = lsn;
  if (paranoia_) cdio_paranoia_seek(paranoia_, lsn, SEEK_SET);
}

long CdioReader::GuardedRead(cdrom_drive_t* d, void* buffer, int32_t begin, long sectors) {
  CdioReader* r = t_reading;
  if (!r) return -1;
  if (!r->gaveUp_ && r->epoch_ && r->epoch_->load() != r->expected_) r->gaveUp_ = true;
  if (r->gaveUp_) {
    // Hand paranoia silence so that it finishes; the caller learns the truth.
    if (buffer) std::memset(buffer, 0, static_cast<size_t>(sectors) * CDIO_CD_FRAMESIZE_RAW);
    return sectors;
  }
  long got = r->driveRead_(d, buffer, begin, sectors);
  if (got <= 0 && ++r->failedReads_ >= kMaxFailedReads) r->gaveUp_ = true;
  return got;
}

CdioReader::Result CdioReader::Read(int16_t* sector, const std::atomic<uint64_t>* epoch, uint64_t expected) {
  if (image_) {
    if (!anyAudio_ || cdio_read_audio_sector(cdio_, sector, next_) != DRIVER_OP_SUCCESS) return Result::kFailed;
    ++next_;
    return Result::kOk;
  }
  if (!paranoia_) return Result::kFailed;
  t_readErrors = 0;
  t_reading = this;
  epoch_ = epoch;
  expected_ = expected;
  failedReads_ = 0;
  gaveUp_ = false;
  int16_t* data = cdio_paranoia_read_limited(paranoia_, OnParanoia, kRetries);
  t_reading = nullptr;
  if (!data || gaveUp_) return Result::kFailed;
  std::memcpy(sector, data, CDIO_CD_FRAMESIZE_RAW);
  return t_readErrors ? Result::kPatched : Result::kOk;
}

}  // namespace rt::mm
