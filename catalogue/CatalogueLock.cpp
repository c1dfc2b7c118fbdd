/*
 * Keeps a folder's write lock as an open descriptor: fd_ is 0 or more while the lock is held and
 * -1 otherwise, and closing it is what unlocks. Acquire opens the file, locks it and only then
 * writes the process id. The static queries open the file anew, read-only and without creating it,
 * so they work without a lock object.
 */
#include "catalogue/CatalogueLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace diskorax {

namespace {

std::string LockPath(const std::string& dir) { return dir + CatalogueLock::kFileName; }

int OpenLockFile(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int LockNow(int fd, int how) {
  int rc;
  do {
    rc = ::flock(fd, how | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

// The source is left at -1, so its destructor does not close the descriptor and drop the lock.
CatalogueLock::CatalogueLock(CatalogueLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

CatalogueLock& CatalogueLock::operator=(CatalogueLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
  }
  return *this;
}

CatalogueLock::~CatalogueLock() { Release(); }

CatalogueLock::Result CatalogueLock::Acquire(const std::string& dir) {
  Release();
  error_ = 0;
  int fd = OpenLockFile(LockPath(dir), O_RDWR | O_CREAT);
  if (fd < 0) {
    error_ = errno;
    return Result::kFailed;
  }
  if (LockNow(fd, LOCK_EX) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Result::kHeldElsewhere;
    error_ = err;
    return Result::kFailed;
  }
  fd_ = fd;
  // Only informative: a full disk that refuses the id does not refuse the lock.
  char text[32];
  int n = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(::getpid()));
  // The file is emptied only once the lock is won, so a caller that loses never wipes the holder's
  // id.
  if (::ftruncate(fd_, 0) == 0 && n > 0) {
    ssize_t written = ::pwrite(fd_, text, static_cast<size_t>(n), 0);
    (void)written;
  }
  return Result::kAcquired;
}

void CatalogueLock::Release() {
  if (fd_ < 0) return;
  // Closing the file drops the lock; the id stays behind, harmless.
  ::close(fd_);
  fd_ = -1;
}

bool CatalogueLock::HeldElsewhere(const std::string& dir) {
  int fd = OpenLockFile(LockPath(dir), O_RDONLY);
  if (fd < 0) return false;
  bool held = false;
  // A shared lock clashes with the exclusive one of Acquire but not with another shared one, so
  // two lookers do not take each other for a writer.
  if (LockNow(fd, LOCK_SH) != 0)
    held = errno == EWOULDBLOCK;
  // A shared lock taken for the look is dropped with the file.
  ::close(fd);
  return held;
}

// The id outlives the lock, so it may name a process that has ended; HeldElsewhere tells whether
// the lock is held now.
pid_t CatalogueLock::Holder(const std::string& dir) {
  int fd = OpenLockFile(LockPath(dir), O_RDONLY);
  if (fd < 0) return 0;
  char text[32] = {};
  ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  ::close(fd);
  if (n <= 0) return 0;
  long id = std::strtol(text, nullptr, 10);
  return id > 0 ? static_cast<pid_t>(id) : 0;
}

}  // namespace diskorax
