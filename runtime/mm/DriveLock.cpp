#include "mm/DriveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace rt::mm {
namespace {

// Lock files live in the user's runtime directory when there is one, else in
// /tmp with the user id in the name. They are never followed as symlinks.
std::string LockPath(const std::string& key) {
  uint64_t hash = 1469598103934665603ull;   // FNV-1a
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  std::string dir = "/tmp";
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (runtimeDir && *runtimeDir == '/' && stat(runtimeDir, &st) == 0 && S_ISDIR(st.st_mode)) dir = runtimeDir;
  char name[96];
  std::snprintf(name, sizeof name, "/diskora-cdaudio-%u-%016llx.lock", static_cast<unsigned>(getuid()),
                static_cast<unsigned long long>(hash));
  return dir + name;
}

int Flock(int fd, int how) {
  int rc;
  do {
    rc = flock(fd, how | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

struct ProcessLock {
  int opens = 0;
  bool exclusive = false;
};
std::mutex g_processMutex;
std::map<std::string, ProcessLock> g_processLocks;

}  // namespace

std::unique_ptr<DriveLock> DriveLock::Acquire(const std::string& key, bool shared) {
  std::unique_ptr<DriveLock> lock(new DriveLock);
  lock->path_ = LockPath(key);
  // A holder that leaves removes the file; whoever locked the removed file
  // then tries again on the new one.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = open(lock->path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return lock;   // no lock file possible: unlocked
    if (Flock(fd, shared ? LOCK_SH : LOCK_EX) != 0) {
      bool held = errno == EWOULDBLOCK;
      close(fd);
      if (held) return nullptr;
      return lock;
    }
    struct stat mine, now;
    if (fstat(fd, &mine) == 0 && stat(lock->path_.c_str(), &now) == 0 && mine.st_ino == now.st_ino &&
        mine.st_dev == now.st_dev) {
      lock->fd_ = fd;
      return lock;
    }
    close(fd);
  }
  return lock;
}

std::unique_ptr<DriveLock> DriveLock::AcquireInProcess(const std::string& key, bool shared) {
  std::lock_guard<std::mutex> guard(g_processMutex);
  ProcessLock& p = g_processLocks[key];
  if (p.opens > 0 && (p.exclusive || !shared)) return nullptr;
  ++p.opens;
  p.exclusive = !shared;
  std::unique_ptr<DriveLock> lock(new DriveLock);
  lock->processKey_ = key;
  return lock;
}

DriveLock::~DriveLock() {
  if (!processKey_.empty()) {
    std::lock_guard<std::mutex> guard(g_processMutex);
    auto it = g_processLocks.find(processKey_);
    if (it != g_processLocks.end() && --it->second.opens <= 0) g_processLocks.erase(it);
    return;
  }
  if (fd_ < 0) return;
  // Alone on it (the exclusive lock is ours at once): remove the file first.
  if (Flock(fd_, LOCK_EX) == 0) unlink(path_.c_str());
  close(fd_);
}

}  // namespace rt::mm
