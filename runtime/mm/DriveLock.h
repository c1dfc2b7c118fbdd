// Exclusive use of a drive across processes: an flock on a lock file named
// after the drive (its real path). An exclusive open takes the lock alone, a
// shareable open shares it; either fails while the other kind is held.
#pragma once

#include <memory>
#include <string>

namespace rt::mm {

class DriveLock {
 public:
  // nullptr while another open holds the drive against us. When no lock file
  // can be made at all the drive is used unlocked rather than refused.
  static std::unique_ptr<DriveLock> Acquire(const std::string& key, bool shared);
  ~DriveLock();

  DriveLock(const DriveLock&) = delete;
  DriveLock& operator=(const DriveLock&) = delete;

 private:
  explicit DriveLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace rt::mm
