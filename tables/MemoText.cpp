// The memo text channel over a file.
#include "tables/MemoText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tables/DbError.h"

// Moves memo text between a named file and one global 512-byte buffer, which Write sends from and
// Read overwrites. Bind names the file, then Rewrite opens it empty for writing or Reset opens it
// for reading. Each of these closes the descriptor held before. The int results are 0 or an error
// code.
uint8_t MemoBuffer[512];
MemoTextChannel MemoText;

MemoTextChannel::~MemoTextChannel() { Close(); }

void MemoTextChannel::Bind(const std::string& name) {
  Close();
  name_ = name;
}

void MemoTextChannel::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int MemoTextChannel::Rewrite() {
  if (!IsBound()) return dbeMemoNotBound;
  Close();
  fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd_ < 0 ? tables::SystemError(errno, name_) : 0;
}

int MemoTextChannel::Reset() {
  if (!IsBound()) return dbeMemoNotBound;
  Close();
  fd_ = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ < 0 ? tables::SystemError(errno, name_) : 0;
}

// n must be at most 512, the size of MemoBuffer; a partial write goes on from done.
int MemoTextChannel::Write(size_t n) {
  if (fd_ < 0) return dbeNotOpen;
  size_t done = 0;
  while (done < n) {
    ssize_t put = ::write(fd_, MemoBuffer + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? tables::SystemError(errno) : uint16_t(dbeShortWrite);
    done += static_cast<size_t>(put);
  }
  return 0;
}

int MemoTextChannel::Read(size_t& n) {
  n = 0;
  if (fd_ < 0) return dbeNotOpen;
  // Reads on until the buffer is full or the file ends: 700 bytes arrive as 512, then 188, then 0.
  while (n < sizeof MemoBuffer) {
    ssize_t got = ::read(fd_, MemoBuffer + n, sizeof MemoBuffer - n);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return tables::SystemError(errno);
    if (got == 0) break;
    n += static_cast<size_t>(got);
  }
  return 0;
}

bool MemoTextChannel::AtEnd() {
  if (fd_ < 0) return true;
  struct stat st;
  off_t pos = ::lseek(fd_, 0, SEEK_CUR);
  return pos < 0 || ::fstat(fd_, &st) != 0 || pos >= st.st_size;
}

int64_t MemoTextChannel::Size() {
  struct stat st;
  // A closed channel is measured by name, an open one by descriptor.
  if (fd_ >= 0 ? ::fstat(fd_, &st) != 0 : ::stat(name_.c_str(), &st) != 0) return -1;
  return st.st_size;
}
