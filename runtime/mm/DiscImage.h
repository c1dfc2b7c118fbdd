// A disc image from a cue sheet: the sheet's files laid end to end as a drive
// would lay out the disc, read straight (images have no scratches to mend).
//
// How the sheet places tracks, and which files play, is written at the top of
// DiscImage.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mm/CueSheet.h"
#include "mm/SectorSource.h"

typedef struct sf_private_tag SNDFILE;

namespace rt::mm {

class DiscImage : public SectorSource {
 public:
  // nullptr, and one line in *error naming the sheet or file, when the sheet
  // or one of its files cannot be read or they do not make a disc.
  static std::unique_ptr<DiscImage> Open(const std::string& cuePath, std::string* error);
  static std::unique_ptr<DiscImage> FromSheet(const CueSheet& sheet, const std::string& name, std::string* error);
  ~DiscImage() override;

  const Toc& Disc() const override { return toc_; }
  bool CanPlay() const override { return canPlay_; }
  void Seek(int32_t lsn) override;
  Result Read(int16_t* sector, const std::atomic<uint64_t>* epoch = nullptr, uint64_t expected = 0) override;
  bool DiscText(int track, std::string* title, std::string* performer) const override;

 private:
  DiscImage() = default;

  struct Source {
    int fd = -1;
    SNDFILE* sound = nullptr;   // decoded; else raw 16-bit sectors
    bool bigEndian = false;     // raw MOTOROLA
    int64_t length = 0;         // bytes (raw) or stereo frames (decoded)
    int64_t size = 0;           // of the file when opened
    int64_t at = -1;            // decoded: the frame the decoder gives next
  };
  struct Segment {
    int32_t lsn = 0, count = 0;
    int source = -1;            // -1: silence
    int64_t offset = 0;         // raw: byte of the first sector; decoded: its first frame
    int sectorBytes = 2352;
  };
  struct Text {
    std::string title, performer;
  };
  bool ReadFrom(const Segment& s, int32_t lsn, int16_t* sector);

  std::vector<Source> sources_;
  std::vector<Segment> segments_;
  std::vector<Text> text_;   // [0] the disc
  Toc toc_;
  bool canPlay_ = false;
  int32_t next_ = 0;
  size_t segment_ = 0;
};

}  // namespace rt::mm
