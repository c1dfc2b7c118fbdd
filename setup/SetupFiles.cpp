/*
 * Wraps the system's file calls so that the rest of the setup can work with code page paths: most
 * functions convert the path, make one call and reduce its outcome to a bool, a descriptor or a
 * kind. New files take two steps, written under a temporary name from CreateBeside and then
 * renamed over the final one by ReplaceWith, with CloseWritten between them to learn whether the
 * data arrived.
 */
#include "setup/SetupFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "runtime/lzexpand.h"
#include "runtime/text.h"

namespace setup {
namespace {

std::string Native(const std::string& path) { return rt::AnsiToUtf8(path); }

// Descriptors at or above LZ_MIN_HANDLE would read as LZ handles to the
// expansion functions.
int Usable(int fd) {
  if (fd >= LZ_MIN_HANDLE) {
    close(fd);
    // Set after close, which could change errno itself.
    errno = EMFILE;
    return -1;
  }
  return fd;
}

}  // namespace

PathKind Probe(const std::string& path) {
  struct stat st;
  // Only ENOENT counts as missing. A path that cannot be looked at, say for lack of rights, is
  // kOther, so that callers do not take its name as free.
  if (stat(Native(path).c_str(), &st) != 0) return errno == ENOENT ? PathKind::kMissing : PathKind::kOther;
  if (S_ISDIR(st.st_mode)) return PathKind::kDirectory;
  return S_ISREG(st.st_mode) ? PathKind::kFile : PathKind::kOther;
}

bool MakeDirectory(const std::string& path) { return mkdir(Native(path).c_str(), 0777) == 0; }

bool RemoveDirectory(const std::string& path) { return rmdir(Native(path).c_str()) == 0; }

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  // Device and inode together identify a file, so two spellings or links that lead to the same one
  // compare equal.
  return stat(Native(a).c_str(), &sa) == 0 && stat(Native(b).c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

int OpenForReading(const std::string& path) {
  int fd;
  do {
    fd = open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? -1 : Usable(fd);
}

int OpenNativeForReading(const std::string& nativePath) {
  int fd;
  do {
    fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? -1 : Usable(fd);
}

std::string DataHome() {
  const char* v = std::getenv("XDG_DATA_HOME");
  if (v && v[0] == '/') return rt::Utf8ToAnsi(v);
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return rt::Utf8ToAnsi(std::string(home) + "/.local/share");
  return std::string();
}

std::string OwnFolderNative() {
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink adds no terminator and cuts a long path without an error; a completely filled buffer
  // is therefore treated as cut.
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return std::string();
  std::string path(buf.data(), static_cast<size_t>(n));
  size_t slash = path.find_last_of('/');
  if (path[0] != '/' || slash == std::string::npos) return std::string();
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Making an entry in a directory needs the right to search it as well as to write it.
bool CanWriteIn(const std::string& path) { return access(Native(path).c_str(), W_OK | X_OK) == 0; }

bool MoveFile(const std::string& from, const std::string& to) {
  return rename(Native(from).c_str(), Native(to).c_str()) == 0;
}

bool SameFileSystem(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(Native(a).c_str(), &sa) == 0 && stat(Native(b).c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

int CreateBeside(const std::string& path, bool program, std::string* tempPath) {
  *tempPath = path + ".new-" + std::to_string(getpid());
  int fd;
  do {
    // O_TRUNC empties a leftover of the same name. The umask still narrows the mode given here.
    fd = open(Native(*tempPath).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, program ? 0755 : 0644);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? -1 : Usable(fd);
}

// Some file systems report a failed write only at close.
bool CloseWritten(int fd) { return close(fd) == 0; }

bool ReplaceWith(const std::string& tempPath, const std::string& path) {
  return rename(Native(tempPath).c_str(), Native(path).c_str()) == 0;
}

void RemoveFile(const std::string& path) { unlink(Native(path).c_str()); }

}  // namespace setup
