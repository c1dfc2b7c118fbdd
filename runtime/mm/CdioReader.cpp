#include "mm/CdioReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

namespace rt::mm {
namespace {

// libcdio reports to stderr by default; the device reports through its
// results. While an image is opened its words are kept, to say what is wrong.
std::mutex g_logMutex;
std::vector<std::string>* g_log = nullptr;
void QuietLog(cdio_log_level_t level, const char* message) {
  if (g_log && message && level >= CDIO_LOG_INFO && g_log->size() < 16) g_log->push_back(message);
}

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

// A cdrdao toc as libcdio can read it, written to a file of its own: the
// audio files it names are relative to the toc's folder (libcdio takes them
// relative to the working directory), and a LANGUAGE_MAP block over several
// lines (as cdrdao writes it; libcdio wants it on one) is put on its first
// line. Line numbers stay. Empty when the toc cannot be read.
std::string TocAsLibcdioReadsIt(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.size() > (1u << 20)) return "";
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "" : path.substr(0, slash);
  std::string out;
  std::string joined;   // a LANGUAGE_MAP block being put on one line
  int pendingLines = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find('\n', i);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(i, end - i);
    i = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!joined.empty()) {
      joined += " " + line;
      ++pendingLines;
      if (line.find('}') != std::string::npos) {
        out += joined + std::string(static_cast<size_t>(pendingLines), '\n');
        joined.clear();
      }
      continue;
    }
    size_t word = line.find_first_not_of(" \t");
    const std::string rest = word == std::string::npos ? "" : line.substr(word);
    if (rest.rfind("LANGUAGE_MAP", 0) == 0 && rest.find('{') != std::string::npos && rest.find('}') == std::string::npos) {
      joined = line;
      pendingLines = 1;
      continue;
    }
    for (const char* key : {"AUDIOFILE", "DATAFILE", "FILE"}) {
      if (rest.rfind(key, 0) != 0) continue;
      const size_t open = line.find('"', word);
      const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
      if (close == std::string::npos) break;
      const std::string name = line.substr(open + 1, close - open - 1);
      if (!name.empty() && name[0] != '/') line = line.substr(0, open + 1) + dir + "/" + name + line.substr(close);
      break;
    }
    out += line + "\n";
  }
  if (!joined.empty()) out += joined + std::string(static_cast<size_t>(pendingLines), '\n');
  return out;
}

// What libcdio said of a toc it could not open, as "line N: what", the
// path it was given left out.
std::string TocComplaint(const std::vector<std::string>& log, const std::string& given) {
  for (const std::string& m : log) {
    size_t at = m.find(given + " line ");
    if (at == std::string::npos) continue;
    std::string said = m.substr(at + given.size() + 1);
    for (const char* noise : {"warning: ", "error: "}) {
      size_t n = said.find(noise);
      if (n != std::string::npos) said.erase(n, std::strlen(noise));
    }
    return said;
  }
  for (const std::string& m : log) {
    if (m.find("could not") != std::string::npos || m.find("rror") != std::string::npos) return m;
  }
  return "";
}

}  // namespace

std::unique_ptr<CdioReader> CdioReader::Open(const std::string& source, bool image, std::string* why) {
  static std::once_flag quiet;
  std::call_once(quiet, [] {
    cdio_log_set_handler(QuietLog);
    // The toc reader tells its faults at this level; below it libcdio drops them.
    cdio_loglevel_default = CDIO_LOG_INFO;
  });

  std::unique_ptr<CdioReader> r(new CdioReader);
  const driver_id_t driver = image ? ImageDriver(source) : DRIVER_DEVICE;
  if (driver == DRIVER_CDRDAO) {
    const std::string toc = TocAsLibcdioReadsIt(source);
    if (toc.empty()) {
      if (why) *why = "\"" + source + "\": cannot be read";
      return nullptr;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/diskora-toc-XXXXXX.toc";
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0) {
      if (why) *why = "\"" + source + "\": no room for a copy to read it";
      return nullptr;
    }
    const bool written = write(fd, toc.data(), toc.size()) == static_cast<ssize_t>(toc.size());
    close(fd);
    std::vector<std::string> log;
    {
      std::lock_guard<std::mutex> lock(g_logMutex);
      g_log = &log;
      if (written) r->cdio_ = cdio_open(name.c_str(), DRIVER_CDRDAO);
      g_log = nullptr;
    }
    unlink(name.c_str());
    if (!r->cdio_) {
      const std::string said = TocComplaint(log, name);
      if (why) *why = "\"" + source + "\"" + (said.rfind("line ", 0) == 0 ? ", " : ": ") +
                      (said.empty() ? std::string("not a toc file that can be read") : said);
      return nullptr;
    }
  } else {
    r->cdio_ = cdio_open(source.c_str(), driver);
  }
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
    // A Nero image's pregap sectors are in no file: libcdio answers success
    // for them without writing a byte. They are silence, not what the buffer
    // held before.
    std::memset(sector, 0, CDIO_CD_FRAMESIZE_RAW);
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
