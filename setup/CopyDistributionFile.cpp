/*
 * Expands or copies one file into a newly made one, then reads the result back and compares it
 * with the manifest entry. The size the copy reports is checked first, the checksum of the written
 * file last. Any failure after the target was made removes it.
 */
#include "setup/CopyDistributionFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/lzexpand.h"
#include "runtime/text.h"
#include "setup/DistributionCheck.h"
#include "setup/SetupFiles.h"

namespace setup {
namespace {

int CreateNew(const std::string& path, bool program) {
  int fd;
  do {
    // O_EXCL refuses an existing file, so the later cleanup can only remove a file made by this
    // call.
    fd = open(rt::AnsiToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, program ? 0755 : 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd >= LZ_MIN_HANDLE) {   // would read as an LZ handle
    close(fd);
    unlink(rt::AnsiToUtf8(path).c_str());
    return -1;
  }
  return fd;
}

}  // namespace

CopyResult CopyDistributionFile(const std::string& source, bool packed, const std::string& target, bool program,
                                const ManifestEntry& want) {
  int fd = OpenNativeForReading(source);
  if (fd < 0) return CopyResult::kDamaged;
  HFILE in = LZInit(fd);
  // LZInit returns the plain descriptor for a file that is not compressed, which is wrong when a
  // packed one was expected.
  if (in < 0 || (packed && in < LZ_MIN_HANDLE)) {
    close(fd);
    return CopyResult::kDamaged;
  }
  int out = CreateNew(target, program);
  if (out < 0) {
    LZClose(in);
    return CopyResult::kWriteFailed;
  }
  LONG copied = CopyLZFile(in, out);
  LZClose(in);
  bool closed = fsync(out) == 0;
  closed = CloseWritten(out) && closed;
  CopyResult result = CopyResult::kCopied;
  ManifestEntry got;
  if (copied == LZERROR_WRITE || copied == LZERROR_BADOUTHANDLE || !closed) {
    result = CopyResult::kWriteFailed;
  } else if (copied < 0 || static_cast<uint64_t>(copied) != want.size) {
    result = CopyResult::kDamaged;
  } else if (!SumOfContents(rt::AnsiToUtf8(target), false, &got)) {
    result = CopyResult::kWriteFailed;
  } else if (got.size != want.size || got.sum != want.sum) {
    // Read back other than expanded: the source changed since the check,
    // or the disk did not keep what was written.
    result = CopyResult::kDamaged;
  }
  if (result != CopyResult::kCopied) RemoveFile(target);
  return result;
}

}  // namespace setup
