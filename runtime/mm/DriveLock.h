// Exclusive use of a drive across processes: an flock on a lock file named
// after the drive (its real path). An exclusive open takes the lock alone, a
// shareable open shares it; either fails while the other kind is held. The
// last holder removes the file.
//
// The simulated drive belongs to its process, so its lock is kept in memory.
#pragma once

#include <memory>
#include <string>

namespace rt::mm {

class DriveLock {
 public:
  // nullptr while another open holds the drive against us. When no lock file
  // can be made at all the drive is used unlocked rather than refused.
  static std::unique_ptr<DriveLock> Acquire(const std::string& key, bool shared);
  static std::unique_ptr<DriveLock> AcquireInProcess(const std::string& key, bool shared);
  ~DriveLock();

  DriveLock(const DriveLock&) = delete;
  DriveLock& operator=(const DriveLock&) = delete;

 private:
  DriveLock() = default;
  int fd_ = -1;
  std::string path_;
  std::string processKey_;   // AcquireInProcess
  bool processShared_ = false;
};

}  // namespace rt::mm
