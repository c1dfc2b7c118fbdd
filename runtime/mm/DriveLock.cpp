#include "mm/DriveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

}  // namespace

std::unique_ptr<DriveLock> DriveLock::Acquire(const std::string& key, bool shared) {
  int fd = open(LockPath(key).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unique_ptr<DriveLock>(new DriveLock(-1));
  int rc;
  do {
    rc = flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    bool held = errno == EWOULDBLOCK;
    close(fd);
    if (held) return nullptr;
    return std::unique_ptr<DriveLock>(new DriveLock(-1));
  }
  return std::unique_ptr<DriveLock>(new DriveLock(fd));
}

DriveLock::~DriveLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace rt::mm
