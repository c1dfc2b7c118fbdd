/*
 * Checks a distribution against its manifest before anything is made of it. The manifest is read
 * and parsed first, then each listed name is opened, and only then are the contents summed, which
 * is the slow part. SumOfContents measures packed files by their expanded contents, so size and
 * checksum describe the file as it will be installed.
 */
#include "setup/DistributionCheck.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/lzexpand.h"
#include "setup/DistributionFiles.h"
#include "setup/SetupFiles.h"
#include "setup/Sha256.h"

namespace setup {
namespace {

// The SZDD header: magic, the algorithm 'A', the missing last character of
// the name, the expanded length (little-endian).
constexpr unsigned char kSzddMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
// 8 bytes of magic, 1 for the algorithm, 1 for the character and 4 for the length.
constexpr size_t kSzddHeader = 14;

bool ReadAll(int fd, std::string* out) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    // A read interrupted by a signal is no failure and is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out->append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

bool SumOfContents(const std::string& nativePath, bool packed, ManifestEntry* out) {
  int fd = OpenNativeForReading(nativePath);
  if (fd < 0) return false;
  Sha256 sum;
  uint64_t size = 0;
  if (!packed) {
    char buf[65536];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        close(fd);
        return false;
      }
      if (n == 0) break;
      sum.Update(buf, static_cast<size_t>(n));
      size += static_cast<uint64_t>(n);
    }
    close(fd);
  } else {
    unsigned char header[kSzddHeader];
    // pread leaves the file position at the start, where LZInit has to find the header. A shorter
    // file fails the length test.
    ssize_t n = pread(fd, header, sizeof header, 0);
    if (n != static_cast<ssize_t>(sizeof header) || std::memcmp(header, kSzddMagic, sizeof kSzddMagic) != 0 ||
        header[8] != 'A') {
      close(fd);
      return false;
    }
    HFILE in = LZInit(fd);
    if (in < LZ_MIN_HANDLE) {   // an error, or not packed after all
      close(fd);
      return false;
    }
    char buf[65536];
    for (;;) {
      int got = LZRead(in, buf, sizeof buf);
      if (got < 0) {
        // After LZInit succeeds, LZClose ends the handle in place of close(fd).
        LZClose(in);
        return false;
      }
      if (got == 0) break;
      sum.Update(buf, static_cast<size_t>(got));
      size += static_cast<uint64_t>(got);
    }
    LZClose(in);
  }
  out->size = size;
  out->sum = sum.HexDigest();
  return true;
}

DistributionCheck CheckDistribution(const std::string& source) {
  DistributionCheck check;
  // Fills in the shared result and returns a copy, so a failure after parsing still carries the
  // manifest.
  auto fail = [&](DistributionCheck::Result r, const std::string& file) {
    check.result = r;
    check.file = file;
    return check;
  };
  std::string manifestPath = JoinPath(source, kManifestName);
  int fd = OpenNativeForReading(manifestPath);
  if (fd < 0) return fail(DistributionCheck::Result::kMissing, manifestPath);
  std::string text;
  bool read = ReadAll(fd, &text);
  close(fd);
  std::optional<Manifest> manifest = read ? Manifest::Parse(text) : std::nullopt;
  if (!manifest) return fail(DistributionCheck::Result::kDamaged, manifestPath);
  check.manifest = *manifest;
  // First that all are there, so a missing file is named before a long
  // expansion of the others.
  for (const std::string& name : DistributionNames()) {
    // A required name without an entry is a defect of the manifest, so the manifest is the file
    // reported.
    if (!manifest->Find(name)) return fail(DistributionCheck::Result::kDamaged, manifestPath);
    std::string path = JoinPath(source, name);
    int f = OpenNativeForReading(path);
    if (f < 0) return fail(DistributionCheck::Result::kMissing, path);
    close(f);
  }
  for (const std::string& name : DistributionNames()) {
    std::string path = JoinPath(source, name);
    ManifestEntry got;
    // Not null here, since the first loop found an entry for each of these names.
    const ManifestEntry* want = manifest->Find(name);
    if (!SumOfContents(path, IsPackedName(name), &got) || got.size != want->size || got.sum != want->sum)
      return fail(DistributionCheck::Result::kDamaged, path);
  }
  return check;
}

}  // namespace setup
