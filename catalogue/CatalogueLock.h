// CatalogueLock: one writer per catalogue folder.
//
// The lock is an exclusive flock(2) on the file "CATALOG.LCK" in the folder
// (made when missing, never removed, its content the holder's process id for
// whoever wants to name it). flock belongs to the open file, not to the
// process: the kernel drops it when the holder closes it, ends or is killed,
// so a crash never leaves a folder locked, and two holders in one process
// exclude each other as two processes do. The file is opened close-on-exec:
// a program the player starts does not inherit the lock.
//
// Whoever writes the tables holds the lock for as long as they are open for
// writing; a reader that does not hold it must not write anything.
#pragma once

#include <string>
#include <sys/types.h>

namespace diskorax {

class CatalogueLock {
 public:
  enum class Result {
    kAcquired,       // this object holds the folder's write lock
    kHeldElsewhere,  // another player or tool writes this catalogue
    kFailed,         // the lock file could not be made or locked (Error() says why)
  };

  static constexpr const char* kFileName = "CATALOG.LCK";

  CatalogueLock() = default;
  CatalogueLock(const CatalogueLock&) = delete;
  CatalogueLock& operator=(const CatalogueLock&) = delete;
  CatalogueLock(CatalogueLock&& other) noexcept;
  CatalogueLock& operator=(CatalogueLock&& other) noexcept;
  ~CatalogueLock();

  // Takes the write lock of the catalogue in `dir` (a path on disk, ending in
  // "/") without waiting. A lock already held by this object is released first.
  Result Acquire(const std::string& dir);
  void Release();
  bool Held() const { return fd_ >= 0; }
  // The system error number of the last kFailed (EACCES, EROFS, ENOSPC, ...).
  int Error() const { return error_; }

  // Whether another holder has the lock of `dir` now (false when nobody
  // does, or the file cannot be looked at); takes nothing.
  static bool HeldElsewhere(const std::string& dir);
  // The process id written by the holder, 0 when unknown.
  static pid_t Holder(const std::string& dir);

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace diskorax
