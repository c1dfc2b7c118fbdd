// Digital audio extraction from a disc or a disc image libcdio reads: libcdio
// for the table of contents and CD-Text, libcdio-paranoia for a disc's sectors
// (it re-reads and patches what a worn disc gets wrong). Images have no
// scratches: their sectors are read straight. Used on one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mm/SectorSource.h"

typedef struct _CdIo CdIo_t;
typedef struct cdrom_drive_s cdrom_drive_t;
typedef struct cdrom_paranoia_s cdrom_paranoia_t;

namespace rt::mm {

class CdioReader : public SectorSource {
 public:

  // nullptr when the source cannot be opened or its table of contents is not
  // a disc's, with what libcdio said about it (the line of a toc file at
  // fault) in *why when it said something. `image` selects the image drivers
  // (chosen by file name).
  static std::unique_ptr<CdioReader> Open(const std::string& source, bool image, std::string* why = nullptr);
  ~CdioReader() override;

  const Toc& Disc() const override { return toc_; }
  bool CanPlay() const override { return image_ ? anyAudio_ : paranoia_ != nullptr; }
  CdIo_t* Handle() const { return cdio_; }

  void Seek(int32_t lsn) override;
  // Also gives up when the drive keeps refusing: paranoia alone would retry an
  // unreadable stretch for ever.
  Result Read(int16_t* sector, const std::atomic<uint64_t>* epoch = nullptr, uint64_t expected = 0) override;
  bool DiscText(int track, std::string* title, std::string* performer) const override;

 private:
  CdioReader() = default;
  static long GuardedRead(cdrom_drive_t* d, void* buffer, int32_t begin, long sectors);

  long (*driveRead_)(cdrom_drive_t*, void*, int32_t, long) = nullptr;
  const std::atomic<uint64_t>* epoch_ = nullptr;
  uint64_t expected_ = 0;
  int failedReads_ = 0;
  bool gaveUp_ = false;

  void ReadCdText();

  bool image_ = false;
  bool anyAudio_ = false;
  int32_t next_ = 0;   // images: the sector Read gives next
  struct Text {
    std::string title, performer;
  };
  std::vector<Text> text_;   // [0] the disc; empty without CD-Text

  CdIo_t* cdio_ = nullptr;
  cdrom_drive_t* cdda_ = nullptr;
  cdrom_paranoia_t* paranoia_ = nullptr;
  Toc toc_;
};

}  // namespace rt::mm
