// DbFile: names, the handle, positioned I/O.
//
// Where this engine differs from the classic one, on purpose:
// - Flush commits with fdatasync: on POSIX closing and reopening a handle commits nothing.
// - Expanded names are POSIX paths of up to 4095 characters (kMaxFileName), not 79.
// - Operating-system failures are stored as classic system error numbers (SystemError in
//   DbError.cpp): 2 file not found, 3 path not found, 5 access denied, ...; a full disk is
//   a write that came up short, 101.
#include "tables/DbFile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <csignal>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tables/DbError.h"

using tables::Fail;
using tables::Ready;
using tables::SystemError;

namespace tables {

static char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string ExpandFileName(const std::string& name, const char* defaultExtension) {
  std::string path = name;
  std::string::size_type slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  if (defaultExtension && last.find('.') == std::string::npos) path += defaultExtension;
  if (path.empty() || path[0] != '/') {
    std::vector<char> cwd(4096);
    if (!getcwd(cwd.data(), cwd.size())) return std::string();
    path = std::string(cwd.data()) + "/" + path;
  }
  // Resolve "." and ".." by name, as the classic expansion did.
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (size_t k = 0; k + 1 < parts.size(); ++k) out += "/" + parts[k];
  std::string leaf = parts.empty() ? std::string() : parts.back();
  std::string::size_type dot = leaf.rfind('.');
  std::string base = dot == std::string::npos ? leaf : leaf.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : leaf.substr(dot + 1);
  if (base.size() > 8) base.resize(8);
  if (ext.size() > 3) ext.resize(3);
  for (auto& c : base) c = Upper(c);
  for (auto& c : ext) c = Upper(c);
  out += "/" + base;
  if (dot != std::string::npos) out += "." + ext;
  return out;
}

std::string DirectoryOf(const std::string& expanded) {
  return expanded.substr(0, expanded.rfind('/') + 1);
}

std::string DerivedFileName(const std::string& expanded, const char* extension) {
  std::string dir = DirectoryOf(expanded);
  std::string leaf = expanded.substr(dir.size());
  std::string::size_type dot = leaf.rfind('.');
  if (dot != std::string::npos) leaf.resize(dot);
  return dir + leaf + extension;
}

std::string ResolveOnDisk(const std::string& expanded) {
  struct stat st;
  if (lstat(expanded.c_str(), &st) == 0) return expanded;
  std::string dir = DirectoryOf(expanded);
  std::string leaf = expanded.substr(dir.size());
  DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return expanded;
  std::string found = expanded;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, leaf.c_str()) == 0) {
      found = dir + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

int64_t CrashAfterSteps = 0;
int64_t StepsTaken = 0;
bool CommitToDisk = true;

void CrashPoint() {
  ++StepsTaken;
  if (CrashAfterSteps > 0 && --CrashAfterSteps == 0) ::raise(SIGKILL);
}

void SyncDirectoryOf(const std::string& path) {
  std::string dir = DirectoryOf(path);
  int fd = ::open(dir.empty() ? "/" : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (CommitToDisk) ::fsync(fd);
  ::close(fd);
  CrashPoint();
}

static int OpenReadWrite(const std::string& path, int extraFlags) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | extraFlags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace tables

using namespace tables;

std::unique_ptr<DbFile> DbFile::Make(const std::string& name) {
  if (!Ready()) return nullptr;
  std::unique_ptr<DbFile> f(new DbFile());
  if (!f->Init(name, nullptr)) return nullptr;
  return f;
}

bool DbFile::Init(const std::string& name, const char* defaultExtension) {
  std::string expanded = ExpandFileName(name, defaultExtension);
  if (expanded.empty() || expanded.size() > kMaxFileName) {
    Fail(dbeNoMemory);
    return false;
  }
  name_ = expanded;
  std::string path = DiskPath();
  int fd = OpenReadWrite(path, 0);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  uint16_t code = SystemError(errno, path);
  if (code == dbeFileNotFound) return true;
  Fail(code, name_);
  return false;
}

std::string DbFile::DiskPath() const { return ResolveOnDisk(name_); }

void DbFile::Open() {
  if (!Ready() || fd_ >= 0) return;
  std::string path = DiskPath();
  int fd = OpenReadWrite(path, 0);
  if (fd < 0) {
    Fail(SystemError(errno, path), name_);
    return;
  }
  fd_ = fd;
}

bool DbFile::CreateOnDisk() {
  if (!Ready()) return false;
  ForceClose();
  std::string path = DiskPath();
  int fd = OpenReadWrite(path, O_CREAT | O_TRUNC);
  if (fd < 0) {
    Fail(SystemError(errno, path), name_);
    return false;
  }
  fd_ = fd;
  CrashPoint();
  return true;
}

void DbFile::RemoveFromDisk() {
  ForceClose();
  ::unlink(DiskPath().c_str());
  CrashPoint();
}

void DbFile::Flush() {
  if (!Ready() || fd_ < 0) return;
  // Committing is what the close and reopen of the handle achieved on the classic system.
  if (CommitToDisk && ::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS)
    Fail(SystemError(errno), name_);
  CrashPoint();
}

void DbFile::Close() {
  if (!Ready() || fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) Fail(SystemError(errno), name_);
}

void DbFile::ForceClose() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

DbFile::~DbFile() {
  Close();
  ForceClose();
}

void DbFile::RenameTo(const std::string& newName) {
  if (!Ready()) return;
  if (fd_ >= 0) {
    Fail(dbeRenameOpen, name_);
    return;
  }
  std::string expanded = ExpandFileName(newName, nullptr);
  if (expanded.empty() || expanded.size() > kMaxFileName) {
    Fail(dbeNoMemory);
    return;
  }
  std::string from = DiskPath();
  std::string to = ResolveOnDisk(expanded);
  if (::rename(from.c_str(), to.c_str()) != 0) {
    Fail(SystemError(errno, to), name_);
    return;
  }
  name_ = expanded;
  CrashPoint();
}

bool DbFile::ReadAt(uint64_t offset, void* data, size_t n, bool nameOnError) {
  if (fd_ < 0) {
    Fail(dbeNotOpen, name_);
    return false;
  }
  size_t done = 0;
  auto* p = static_cast<char*>(data);
  while (done < n) {
    ssize_t got = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      Fail(SystemError(errno), nameOnError ? name_ : std::string());
      return false;
    }
    if (got == 0) {
      Fail(dbeShortRead, nameOnError ? name_ : std::string());
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

bool DbFile::WriteAt(uint64_t offset, const void* data, size_t n, bool nameOnError) {
  if (fd_ < 0) {
    Fail(dbeNotOpen, name_);
    return false;
  }
  size_t done = 0;
  auto* p = static_cast<const char*>(data);
  while (done < n) {
    ssize_t put = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      Fail(put < 0 ? SystemError(errno) : uint16_t(dbeShortWrite), nameOnError ? name_ : std::string());
      return false;
    }
    done += static_cast<size_t>(put);
  }
  CrashPoint();
  return true;
}

bool DbFile::Truncate(uint64_t size) {
  if (fd_ < 0) {
    Fail(dbeNotOpen, name_);
    return false;
  }
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    Fail(SystemError(errno), name_);
    return false;
  }
  CrashPoint();
  return true;
}

int64_t DbFile::Size(bool nameOnError) {
  if (fd_ < 0) {
    Fail(dbeNotOpen, name_);
    return -1;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    Fail(SystemError(errno), nameOnError ? name_ : std::string());
    return -1;
  }
  return st.st_size;
}

int FileExists(const std::string& name) {
  std::string path = ResolveOnDisk(ExpandFileName(name, nullptr));
  int fd = OpenReadWrite(path, 0);
  if (fd < 0) return SystemError(errno, path);
  ::close(fd);
  return 0;
}
