// Disc images from cue sheets.
//
// The disc is the sheet's files one after another, each a whole number of
// sectors (2352 bytes, 588 stereo frames; a last part sector is filled with
// silence, as a burner does). Within a file, the tracks come in the order of
// the sheet, each from its first index (INDEX 00 where there is one, else
// INDEX 01) to the next track's first index or the end of the file; sectors
// before the first track of a file belong to what came before. A track's
// PREGAP is silence put in just before its first index, its POSTGAP silence
// just after its last sector. The table of contents has each track starting
// at its INDEX 01 (logical sector 0 being the start of the first file) and the
// lead-out at the end of the last file, so an INDEX 00 gap counts to the track
// before, as on a pressed disc. So one bin, one file per track and one WAV
// with its sheet give the same table of contents.
//
// Files: whatever libsndfile decodes (WAV, AIFF, FLAC, ...) is decoded,
// whatever the FILE line calls it, and must be 16-bit stereo at 44.1 kHz and
// lossless (MP3 and the like have no sample-exact track starts). A
// file libsndfile does not know is raw sectors if the sheet says BINARY
// (little-endian) or MOTOROLA (big-endian), else refused. libsndfile because
// it reads all three lossless forms bit for bit, seeks to the frame in each,
// and is a Debian library with a plain C interface. Data tracks take the
// sector size of their mode in a raw file, and are refused in a decoded one.
//
// A decoded file's length is what it holds, not what its header says: a
// header that gives none (a FLAC encoded to a pipe says 0) is counted by
// decoding. A file whose header promises more than it holds (a copy cut
// short, a header with nothing behind it) is refused, as is one that ends
// before the last index the sheet places in it: either would make another
// disc, with another identity, of the same rip. Sector sums are 64-bit and
// checked against the longest disc positions can name.
//
// While playing, a file that is cut short, deleted or fails to read fails the
// read at once; the drive turns that into a failed play.
#include "mm/DiscImage.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace rt::mm {
namespace {

constexpr int32_t kSectorBytes = 2352;

const char* Bits(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return "8-bit";
    case SF_FORMAT_PCM_16:
      return "16-bit";
    case SF_FORMAT_PCM_24:
      return "24-bit";
    case SF_FORMAT_PCM_32:
      return "32-bit";
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
      return "floating-point";
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III:
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
      return "lossy (its track starts are not sample-exact)";
  }
  return "compressed";
}


// The longest disc the positions name (99:59:74 and one), in sectors.
constexpr int64_t kMaxDiscSectors = (99 * 60 + 59) * 75 + 75;

// Frames as mm:ss:ff, the sheets' way of writing a place.
std::string Clock(int64_t frames) {
  const int64_t sectors = frames / 588;
  char b[32];
  std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld", static_cast<long long>(sectors / 75 / 60),
                static_cast<long long>(sectors / 75 % 60), static_cast<long long>(sectors % 75));
  return b;
}

// Bytes of sound a RIFF WAVE file's header promises (its data chunk), or -1
// where it does not say: not RIFF, no data chunk before the file ends, or the
// size a program writing to a pipe leaves (0 or all ones).
int64_t RiffPromise(int fd) {
  unsigned char head[12];
  if (pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return -1;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return -1;
  int64_t at = 12;
  for (int chunks = 0; chunks < 64; ++chunks) {
    unsigned char c[8];
    if (pread(fd, c, sizeof c, at) != static_cast<ssize_t>(sizeof c)) return -1;
    const uint32_t size = c[4] | (c[5] << 8) | (c[6] << 16) | (static_cast<uint32_t>(c[7]) << 24);
    if (std::memcmp(c, "data", 4) == 0) return size == 0 || size == 0xFFFFFFFFu ? -1 : static_cast<int64_t>(size);
    at += 8 + static_cast<int64_t>(size) + (size & 1);
  }
  return -1;
}

// The stereo frames a decoded file really holds, into *held; what its header
// promised where that is more (a copy cut short, a header with no sound
// behind it) into *promised, else -1. A header that does not say (a FLAC
// encoded to a pipe gives 0, which reads as the largest count) or whose last
// frame does not read is counted by decoding from the start. False when the
// file cannot be read again for that.
bool HeldFrames(int fd, SNDFILE** sound, SF_INFO* info, int64_t* held, int64_t* promised) {
  *promised = -1;
  const int64_t claimed = info->frames;
  const bool known = claimed > 0 && claimed < (int64_t{1} << 40);
  int16_t probe[2];
  if (known && sf_seek(*sound, claimed - 1, SEEK_SET) == claimed - 1 && sf_readf_short(*sound, probe, 1) == 1) {
    *held = claimed;
  } else {
    // A failed seek leaves the decoder lost: a new one, from the start.
    sf_close(*sound);
    *sound = nullptr;
    const int copy = dup(fd);
    if (copy < 0) return false;
    lseek(copy, 0, SEEK_SET);
    SF_INFO again{};
    *sound = sf_open_fd(copy, SFM_READ, &again, SF_TRUE);
    if (!*sound) return false;
    std::vector<int16_t> buffer(4096 * 2);
    int64_t count = 0;
    sf_count_t got;
    while ((got = sf_readf_short(*sound, buffer.data(), 4096)) > 0) count += got;
    *held = count;
    if (known && claimed > count) *promised = claimed;
  }
  // libsndfile takes a WAV's length from what the file holds; its header may
  // have promised more.
  if ((info->format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV) {
    const int64_t bytes = RiffPromise(fd);
    if (bytes > 0 && bytes / 4 > *held) *promised = bytes / 4;
  }
  return true;
}
}  // namespace

std::unique_ptr<DiscImage> DiscImage::Open(const std::string& cuePath, std::string* error) {
  CueSheet sheet;
  if (!ReadCueSheet(cuePath, &sheet, error)) return nullptr;
  return FromSheet(sheet, cuePath, error);
}

DiscImage::~DiscImage() {
  for (Source& s : sources_) {
    if (s.sound) sf_close(s.sound);
    if (s.fd >= 0) close(s.fd);
  }
}

std::unique_ptr<DiscImage> DiscImage::FromSheet(const CueSheet& sheet, const std::string& name, std::string* error) {
  std::unique_ptr<DiscImage> image(new DiscImage);
  auto fail = [&](int line, const std::string& text) {
    *error = "\"" + name + "\", line " + std::to_string(line) + ": " + text;
    return nullptr;
  };

  // Sector sums in 64 bits, checked against the longest disc the positions
  // can name, whatever sizes the files claim.
  int64_t lsn = 0;
  for (size_t f = 0; f < sheet.files.size(); ++f) {
    const CueFile& file = sheet.files[f];
    const std::string quoted = "\"" + file.name + "\"";
    Source source;
    source.fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    image->sources_.push_back(source);
    Source& src = image->sources_.back();
    if (src.fd < 0) return fail(file.line, quoted + ": " + std::strerror(errno));
    struct stat st;
    if (fstat(src.fd, &st) != 0) return fail(file.line, quoted + ": " + std::strerror(errno));
    src.size = st.st_size;
    SF_INFO info{};
    // libsndfile closes the descriptor it is given when it cannot read the
    // file, whatever it was told; it gets a copy of ours.
    const int copy = dup(src.fd);
    src.sound = copy >= 0 ? sf_open_fd(copy, SFM_READ, &info, SF_TRUE) : nullptr;
    if (src.sound) {
      const int sub = info.format & SF_FORMAT_SUBMASK;
      if (info.samplerate != 44100 || info.channels != 2 || (sub != SF_FORMAT_PCM_16 && sub != SF_FORMAT_ALAC_16))
        return fail(file.line, quoted + " is " + Bits(info.format) + " with " + std::to_string(info.channels) +
                                   " channel(s) at " + std::to_string(info.samplerate) +
                                   " Hz; only 16-bit stereo at 44100 Hz plays");
      if (!info.seekable) return fail(file.line, quoted + " cannot be read at a chosen place");
      int64_t promised = -1;
      if (!HeldFrames(src.fd, &src.sound, &info, &src.length, &promised))
        return fail(file.line, quoted + " is not an audio file that can be read (" + sf_strerror(nullptr) + ")");
      if (promised > src.length)
        return fail(file.line, quoted + " is cut short: it holds " + Clock(src.length) + " of the " + Clock(promised) +
                                   " its header promises");
      if (file.needs > 0 && src.length <= static_cast<int64_t>(file.needs - 1) * 588)
        return fail(file.line, quoted + " holds " + Clock(src.length) + ", less than the index at line " +
                                   std::to_string(file.needsLine) + " wants");
    } else if (file.type == CueFile::Type::kBinary || file.type == CueFile::Type::kMotorola) {
      src.bigEndian = file.type == CueFile::Type::kMotorola;
      src.length = src.size;
    } else {
      return fail(file.line, quoted + " is not an audio file that can be read (" + sf_strerror(nullptr) + ")");
    }

    std::vector<size_t> tracks;
    for (size_t t = 0; t < sheet.tracks.size(); ++t)
      if (sheet.tracks[t].file == static_cast<int>(f)) tracks.push_back(t);
    if (tracks.empty()) continue;   // a FILE without tracks adds nothing

    // Where each track's first index lies in the file, in bytes or frames.
    const bool decoded = src.sound != nullptr;
    auto first = [&](size_t t) -> int64_t {
      const CueTrack& tr = sheet.tracks[t];
      return tr.index0 >= 0 ? tr.index0 : tr.index1;
    };
    auto unit = [&](size_t t) -> int64_t { return decoded ? 588 : sheet.tracks[t].sectorBytes; };
    std::vector<int64_t> at(tracks.size());
    at[0] = first(tracks[0]) * unit(tracks[0]);
    for (size_t k = 1; k < tracks.size(); ++k)
      at[k] = at[k - 1] + (first(tracks[k]) - first(tracks[k - 1])) * unit(tracks[k - 1]);

    bool tooLong = false;
    auto emit = [&](int64_t count, int source, int64_t offset, int sectorBytes) {
      if (count <= 0 || tooLong) return;
      if (count > kMaxDiscSectors - lsn) {
        tooLong = true;
        return;
      }
      image->segments_.push_back({static_cast<int32_t>(lsn), static_cast<int32_t>(count), source, offset, sectorBytes});
      lsn += count;
    };
    auto sectorsTo = [&](int64_t from, int64_t to, int64_t per) -> int64_t {   // whole sectors, a part one rounded up
      return (to - from + per - 1) / per;
    };
    const int s = static_cast<int>(f);
    emit(first(tracks[0]), s, 0, static_cast<int>(unit(tracks[0])));
    for (size_t k = 0; k < tracks.size(); ++k) {
      const CueTrack& tr = sheet.tracks[tracks[k]];
      const std::string no = std::to_string(tracks[k] + 1);
      if (decoded && !tr.audio) return fail(tr.line, "data track " + no + " in the audio file " + quoted);
      const int64_t start = at[k] + (tr.index1 - first(tracks[k])) * unit(tracks[k]);
      if (start >= src.length) return fail(tr.index1Line, "track " + no + " starts beyond the end of " + quoted);
      const int64_t end = k + 1 < tracks.size() ? at[k + 1] : src.length;
      emit(tr.pregap, -1, 0, kSectorBytes);
      const int64_t lead = tr.index1 - first(tracks[k]);
      const int64_t length = k + 1 < tracks.size() ? first(tracks[k + 1]) - first(tracks[k])
                                                   : sectorsTo(at[k], end, unit(tracks[k]));
      if (lsn + lead >= kMaxDiscSectors) tooLong = true;
      if (tooLong) return fail(file.line, "the disc would be longer than " + Clock(kMaxDiscSectors * 588) + " at " + quoted);
      image->toc_.tracks.push_back({static_cast<int32_t>(lsn + lead), tr.audio});
      emit(length, s, at[k], tr.audio || decoded ? kSectorBytes : tr.sectorBytes);
      emit(tr.postgap, -1, 0, kSectorBytes);
      if (tooLong) return fail(file.line, "the disc would be longer than " + Clock(kMaxDiscSectors * 588) + " at " + quoted);
      image->canPlay_ = image->canPlay_ || tr.audio;
    }
  }
  image->toc_.leadout = static_cast<int32_t>(lsn);
  if (static_cast<size_t>(image->toc_.Count()) != sheet.tracks.size() || !image->toc_.Valid()) {
    *error = "\"" + name + "\": its tracks do not make a disc";
    return nullptr;
  }

  image->text_.push_back({sheet.title, sheet.performer});
  for (const CueTrack& t : sheet.tracks) image->text_.push_back({t.title, t.performer});
  return image;
}

void DiscImage::Seek(int32_t lsn) { next_ = lsn; }

bool DiscImage::ReadFrom(const Segment& seg, int32_t lsn, int16_t* sector) {
  Source& src = sources_[static_cast<size_t>(seg.source)];
  // Cut short or deleted while playing: the disc has gone.
  struct stat st;
  if (fstat(src.fd, &st) != 0 || st.st_nlink == 0 || st.st_size < src.size) return false;
  const int64_t index = lsn - seg.lsn;
  if (src.sound) {
    const int64_t frame = seg.offset + index * 588;
    if (frame != src.at) {
      if (sf_seek(src.sound, frame, SEEK_SET) != frame) return false;
      src.at = frame;
    }
    const sf_count_t want = std::min<int64_t>(588, src.length - frame);
    const sf_count_t got = sf_readf_short(src.sound, sector, want);
    if (got != want) {
      src.at = -1;
      return false;
    }
    src.at = frame + got;
    std::memset(sector + got * 2, 0, static_cast<size_t>(588 - got) * 4);
    return true;
  }
  if (seg.sectorBytes != kSectorBytes) return false;   // a data track holds no sound
  const int64_t offset = seg.offset + index * kSectorBytes;
  const int64_t want = std::min<int64_t>(kSectorBytes, src.length - offset);
  auto* bytes = reinterpret_cast<unsigned char*>(sector);
  int64_t got = 0;
  while (got < want) {
    ssize_t n = pread(src.fd, bytes + got, static_cast<size_t>(want - got), offset + got);
    if (n <= 0) return false;
    got += n;
  }
  std::memset(bytes + got, 0, static_cast<size_t>(kSectorBytes - got));
  const bool hostBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
  if (src.bigEndian != hostBigEndian)
    for (int i = 0; i < kSectorBytes; i += 2) std::swap(bytes[i], bytes[i + 1]);
  return true;
}

DiscImage::Result DiscImage::Read(int16_t* sector, const std::atomic<uint64_t>*, uint64_t) {
  if (next_ < 0 || next_ >= toc_.leadout || segments_.empty()) return Result::kFailed;
  if (segment_ >= segments_.size() || next_ < segments_[segment_].lsn ||
      next_ >= segments_[segment_].lsn + segments_[segment_].count) {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), next_,
                               [](int32_t lsn, const Segment& s) { return lsn < s.lsn; });
    segment_ = static_cast<size_t>(it - segments_.begin()) - 1;
  }
  const Segment& seg = segments_[segment_];
  if (seg.source < 0) {
    std::memset(sector, 0, kSectorBytes);
  } else if (!ReadFrom(seg, next_, sector)) {
    return Result::kFailed;
  }
  ++next_;
  return Result::kOk;
}

bool DiscImage::DiscText(int track, std::string* title, std::string* performer) const {
  if (track < 0 || static_cast<size_t>(track) >= text_.size()) return false;
  *title = text_[static_cast<size_t>(track)].title;
  *performer = text_[static_cast<size_t>(track)].performer;
  return !title->empty() || !performer->empty();
}

}  // namespace rt::mm
