// DbFile: names, the handle, positioned I/O.
//
// Rules of the file layer:
// - Flush commits with fdatasync, since on POSIX closing and reopening a handle commits
//   nothing.
// - Expanded names are POSIX paths of up to 4095 characters (kMaxFileName), so that any
//   path the file system takes can be opened.
// - Operating-system failures are stored as system error numbers (SystemError in
//   DbError.cpp), the numbers callers and stored messages know: 2 file not found, 3 path
//   not found, 5 access denied, ...; a full disk is a write that came up short, 101.
#include "tables/DbFile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <csignal>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <system_error>
#include <thread>
#include <vector>

#include "MappedCopy.h"
#include "tables/DbError.h"

using tables::Fail;
using tables::Ready;
using tables::SystemError;

namespace tables {

static char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Makes an absolute path whose last part is an upper-case 8.3 name; directory names keep their
// case and length. With the current directory "/home", "data/customers.dbase" becomes
// "/home/data/CUSTOMER.DBA". The result is empty when the current directory cannot be read.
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
      // At the root there is nothing left to remove, so "/../X" stays "/X".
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

// Keeps the trailing slash, so that directory and leaf can simply be joined again. Without a slash
// rfind gives npos, npos + 1 wraps to 0 and the result is empty.
std::string DirectoryOf(const std::string& expanded) {
  return expanded.substr(0, expanded.rfind('/') + 1);
}

// Swaps the extension of the last part only: "/d/CUST.DBF" with ".DBT" gives "/d/CUST.DBT".
std::string DerivedFileName(const std::string& expanded, const char* extension) {
  std::string dir = DirectoryOf(expanded);
  std::string leaf = expanded.substr(dir.size());
  std::string::size_type dot = leaf.rfind('.');
  if (dot != std::string::npos) leaf.resize(dot);
  return dir + leaf + extension;
}

// Expanded names end in upper case while the file may be stored in another case. An exact match
// wins; otherwise the first directory entry equal but for case is taken. With no match the name
// comes back unchanged, so that a caller can create it.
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
  // Zero switches this off. With CrashAfterSteps at 3, the third call kills the process; SIGKILL
  // cannot be caught, so no destructor runs and pieces not yet written are lost.
  if (CrashAfterSteps > 0 && --CrashAfterSteps == 0) ::raise(SIGKILL);
}

// A rename changes the directory rather than the file, so the directory has to be synced for the
// new name to last. Failures to open or sync it are not reported.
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

namespace {
constexpr uint64_t kPiece = 4096;
constexpr size_t kPieces = 1024;  // 4 MB a file at most
}  // namespace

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
  // Opened only as a test and closed again. A missing file is accepted, since CreateOnDisk can
  // make it later, but a missing directory or denied access refuses the name at once.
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
  unsynced_ = true;  // what an earlier handle wrote without a commit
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
  unsynced_ = true;
  CrashPoint();
  return true;
}

// Does not ask Ready, so a file can be removed while an error is pending. The result of unlink is
// ignored.
void DbFile::RemoveFromDisk() {
  ForceClose();
  ::unlink(DiskPath().c_str());
  CrashPoint();
}

void DbFile::Flush() {
  if (!Ready() || fd_ < 0) return;
  if (buffered_) {
    if (!WriteBackAll()) return;
    DropPieces();
  }
  onDisk_ = -1;  // sized again at the next read: another program may have written since
  // Committing is what the close and reopen of the handle achieved on the classic system;
  // a handle that wrote nothing since its last commit has nothing to commit.
  if (!unsynced_) return;
  if (CommitToDisk && ::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS)
    return Fail(SystemError(errno), name_);
  unsynced_ = false;
  CrashPoint();
}

// The helper threads make nothing but the system's commit calls, each on its own handle,
// and hand back their error numbers: the engine's state stays with its one thread.
void DbFile::CommitTogether(const std::vector<DbFile*>& files) {
  if (!Ready()) return;
  std::vector<DbFile*> due;
  for (DbFile* f : files) {
    if (f->fd_ < 0) continue;
    if (f->buffered_) {
      if (!f->WriteBackAll()) return;
      f->DropPieces();
    }
    f->onDisk_ = -1;
    if (f->unsynced_) due.push_back(f);
  }
  std::vector<int> errors(due.size(), 0);
  if (CommitToDisk && !due.empty()) {
    auto commit = [&due, &errors](size_t i) {
      if (::fdatasync(due[i]->fd_) != 0 && errno != EINVAL && errno != EROFS) errors[i] = errno;
    };
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < due.size(); ++i) {
      try {
        helpers.emplace_back(commit, i);
      } catch (const std::system_error&) {
        commit(i);  // no thread to be had: this one commits it
      }
    }
    commit(0);
    for (auto& h : helpers) h.join();
  }
  for (size_t i = 0; i < due.size(); ++i) {
    if (errors[i]) return Fail(SystemError(errors[i]), due[i]->name_);
    due[i]->unsynced_ = false;
    CrashPoint();
  }
}

void DbFile::Close() {
  if (!Ready() || fd_ < 0) return;
  // When writing back fails the file stays open with its dirty pieces still held.
  if (buffered_ && !WriteBackAll()) return;
  DropPieces();
  buffered_ = false;
  Unmap();
  int fd = fd_;
  // Cleared before the close, so that a failing close cannot lead to the same descriptor being
  // closed a second time.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) Fail(SystemError(errno), name_);
}

void DbFile::ForceClose() {
  Unmap();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  DropPieces();
  buffered_ = false;
}

void DbFile::Unmap() {
  if (map_) ::munmap(const_cast<uint8_t*>(map_), mapLength_);
  map_ = nullptr;
  mapLength_ = 0;
  onDisk_ = -1;
  mapRefused_ = false;
}

const uint8_t* DbFile::MapFor(uint64_t offset, size_t n) {
  if (fd_ < 0 || mapRefused_) return nullptr;
  int64_t limit;
  if (buffered_) {
    limit = diskSize_;
  } else {
    if (onDisk_ < 0) {
      struct stat st;
      if (::fstat(fd_, &st) != 0) return nullptr;
      onDisk_ = st.st_size;
    }
    limit = onDisk_;
  }
  uint64_t end = offset + n;
  if (end > uint64_t(limit)) return nullptr;
  if (end > mapLength_) {
    // Mapped with room to grow, so that a growing file is mapped again now and then rather
    // than after each write; pages past the end of the file are never touched.
    constexpr uint64_t kStep = uint64_t(1) << 20;
    uint64_t want = (uint64_t(limit) + uint64_t(limit) / 2 + kStep) & ~(kStep - 1);
    if (map_) ::munmap(const_cast<uint8_t*>(map_), mapLength_);
    map_ = nullptr;
    mapLength_ = 0;
    void* m = ::mmap(nullptr, static_cast<size_t>(want), PROT_READ, MAP_SHARED, fd_, 0);
    if (m == MAP_FAILED) {
      mapRefused_ = true;
      return nullptr;
    }
    map_ = static_cast<const uint8_t*>(m);
    mapLength_ = static_cast<size_t>(want);
  }
  return map_ + offset;
}

bool DbFile::FromMapping(void* to, const uint8_t* from, size_t n) {
  if (CopyFromMapping(to, from, n)) return true;
  // Someone cut the file: what this handle knew of its length is stale, and
  // the mapping with it.
  Unmap();
  // Set after Unmap, which resets this flag.
  mapRefused_ = true;
  return false;
}

DbFile::~DbFile() {
  // Close does nothing while an error is pending and stops when writing back fails. ForceClose
  // then releases the descriptor and the mapping in those cases, discarding pieces still
  // unwritten.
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
  // Looks for the target in any case, so that an existing file is replaced and not left beside the
  // new one under a second spelling.
  std::string to = ResolveOnDisk(expanded);
  if (::rename(from.c_str(), to.c_str()) != 0) {
    Fail(SystemError(errno, to), name_);
    return;
  }
  name_ = expanded;
  CrashPoint();
}


void DbFile::SetBuffered(uint64_t commitBytes) {
  if (fd_ < 0 || buffered_) return;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return;
  size_ = diskSize_ = st.st_size;
  buffered_ = true;
  commitBytes_ = std::min<uint64_t>(commitBytes, kPiece);
}

int64_t DbFile::RealSize() {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  NoteRealSize(st.st_size);
  return st.st_size;
}

// Another program may have cut the file: what this handle believed to be on disk beyond
// the real end is forgotten, clean pieces there included; changes not yet written stay.
void DbFile::NoteRealSize(int64_t real) {
  if (onDisk_ >= 0) onDisk_ = real;
  if (!buffered_ || real >= diskSize_) return;
  diskSize_ = real;
  int64_t held = real;
  for (auto& p : pieces_) {
    if (p.index == UINT64_MAX) continue;
    int64_t start = int64_t(p.index * kPiece);
    if (p.dirty) {
      held = std::max<int64_t>(held, std::min<int64_t>(size_, start + int64_t(kPiece)));
    } else if (start + int64_t(kPiece) > real) {
      where_.erase(p.index);
      p.index = UINT64_MAX;
      p.used = false;
    }
  }
  size_ = held;
}

int DbFile::MappedRead(uint64_t offset, void* to, size_t n) {
  const uint8_t* m = Mapped(offset, n);
  if (!m || !FromMapping(to, m, n)) return 0;
  // Bytes of a page that lie beyond a cut made behind the mapping's back read as zeros,
  // without a signal. Records never end in a zero byte, so a zero there is worth the look.
  if (buffered_ && n > 0 && static_cast<const uint8_t*>(to)[n - 1] == 0) {
    int64_t real = RealSize();
    if (real >= 0 && offset + n > uint64_t(real)) return -1;
  }
  return 1;
}

void DbFile::DropPieces() {
  held_ = false;
  pieces_.clear();
  pieces_.shrink_to_fit();
  where_.clear();
  hand_ = 0;
}

bool DbFile::WriteBack(Piece& p, uint64_t skip) {
  if (!p.dirty) return true;
  uint64_t start = p.index * kPiece;
  int64_t n = std::min<int64_t>(kPiece, size_ - int64_t(start));
  if (int64_t(skip) < n && !RawWrite(start + skip, p.data.get() + skip, size_t(n - int64_t(skip)), true))
    return false;
  if (skip == 0) p.dirty = false;
  if (n > 0) diskSize_ = std::max<int64_t>(diskSize_, int64_t(start) + n);
  return true;
}

// Pieces (dirty, ascending, the commit piece not among them) written back, each run of
// consecutive pieces in one write: a cache full of appended records goes out in a few
// large writes rather than one call per piece.
bool DbFile::WriteBackRuns(const std::vector<Piece*>& sorted) {
  std::vector<iovec> parts;
  size_t i = 0;
  while (i < sorted.size()) {
    size_t j = i + 1;
    while (j < sorted.size() && sorted[j]->index == sorted[j - 1]->index + 1) ++j;
    uint64_t start = sorted[i]->index * kPiece;
    parts.clear();
    size_t total = 0;
    for (size_t k = i; k < j; ++k) {
      int64_t n = std::min<int64_t>(kPiece, size_ - int64_t(sorted[k]->index * kPiece));
      if (n <= 0) break;
      parts.push_back(iovec{sorted[k]->data.get(), static_cast<size_t>(n)});
      total += static_cast<size_t>(n);
    }
    if (total > 0 && !RawWriteParts(start, parts.data(), parts.size(), true)) return false;
    for (size_t k = i; k < j; ++k) sorted[k]->dirty = false;
    if (total > 0) diskSize_ = std::max<int64_t>(diskSize_, int64_t(start + total));
    i = j;
  }
  return true;
}

// Room is needed and the piece to give up holds changes: every held change but the commit
// piece's goes back at once, in runs, and the pieces stay cached clean.
bool DbFile::WriteBackForRoom() {
  std::vector<Piece*> dirty;
  for (auto& p : pieces_)
    if (p.dirty && !(commitBytes_ && p.index == 0)) dirty.push_back(&p);
  std::sort(dirty.begin(), dirty.end(), [](const Piece* a, const Piece* b) { return a->index < b->index; });
  return WriteBackRuns(dirty);
}

// Dirty pieces in ascending order, so that a growing file is extended front to back. The
// commit bytes go last, after a commit of everything else: a table's header must not count
// records that are not yet on the disk.
bool DbFile::WriteBackAll() {
  std::vector<Piece*> dirty;
  for (auto& p : pieces_)
    if (p.dirty) dirty.push_back(&p);
  std::sort(dirty.begin(), dirty.end(), [](const Piece* a, const Piece* b) { return a->index < b->index; });
  Piece* first = commitBytes_ && !dirty.empty() && dirty.front()->index == 0 ? dirty.front() : nullptr;
  if (first) {
    if (!WriteBack(*first, commitBytes_)) return false;
    dirty.erase(dirty.begin());
  }
  if (!WriteBackRuns(dirty)) return false;
  if (!first) {
    held_ = false;
    return true;
  }
  if (!dirty.empty() || size_ > int64_t(commitBytes_)) {
    if (CommitToDisk && ::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
      Fail(SystemError(errno), name_);
      return false;
    }
    unsynced_ = false;
    CrashPoint();
  }
  if (!RawWrite(0, first->data.get(), static_cast<size_t>(std::min<int64_t>(commitBytes_, size_)), true))
    return false;
  first->dirty = false;
  held_ = false;
  return true;
}

bool DbFile::CommitHeld() {
  if (!WriteBackAll()) return false;
  if (!unsynced_) return true;
  if (CommitToDisk && ::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    Fail(SystemError(errno), name_);
    return false;
  }
  unsynced_ = false;
  CrashPoint();
  return true;
}

DbFile::Piece* DbFile::CachedPiece(uint64_t index) {
  auto it = where_.find(index);
  if (it == where_.end()) return nullptr;
  Piece* p = &pieces_[it->second];
  // Marks the piece as recently used, which spares it on the clock's next pass in PieceAt.
  p->used = true;
  return p;
}

DbFile::Piece* DbFile::PieceAt(uint64_t index) {
  if (Piece* p = CachedPiece(index)) return p;
  Piece* p;
  if (pieces_.size() < kPieces) {
    if (pieces_.capacity() < kPieces) pieces_.reserve(kPieces);  // slots never move
    pieces_.emplace_back();
    p = &pieces_.back();
    p->data.reset(new uint8_t[kPiece]);
  } else {
    // The clock: a piece looked at since the hand last passed gets another round.
    for (;;) {
      p = &pieces_[hand_];
      hand_ = (hand_ + 1) % pieces_.size();
      // The commit bytes are written by WriteBackAll alone.
      if (commitBytes_ && p->index == 0 && p->dirty) continue;
      if (!p->used) break;
      p->used = false;
    }
    if (p->dirty && !WriteBackForRoom()) return nullptr;
    where_.erase(p->index);
  }
  p->index = UINT64_MAX;  // holds nothing until loaded
  p->dirty = false;
  uint64_t start = index * kPiece;
  size_t want = diskSize_ > int64_t(start) ? static_cast<size_t>(std::min<int64_t>(kPiece, diskSize_ - int64_t(start))) : 0;
  size_t done = 0;
  if (want) {
    int got = MappedRead(start, p->data.get(), want);
    if (got > 0) done = want;
    if (got < 0) want = diskSize_ > int64_t(start) ? static_cast<size_t>(std::min<int64_t>(want, diskSize_ - int64_t(start))) : 0;
    if (got < 0 && want) {
      // The file was cut inside this piece: the mapping's zeros beyond the end are not
      // its bytes.
      done = want;
    }
  }
  while (done < want) {
    ssize_t got = ::pread(fd_, p->data.get() + done, want - done, static_cast<off_t>(start + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      Fail(SystemError(errno), name_);
      p->index = UINT64_MAX;  // holds nothing
      p->dirty = p->used = false;
      return nullptr;
    }
    if (got == 0) {
      // Shortened by someone else: nothing of the file lies beyond.
      NoteRealSize(int64_t(start + done));
      break;
    }
    done += static_cast<size_t>(got);
  }
  std::memset(p->data.get() + done, 0, kPiece - done);
  p->index = index;
  p->dirty = false;
  p->used = true;
  where_[index] = static_cast<uint32_t>(p - pieces_.data());
  return p;
}

bool DbFile::ReadAt(uint64_t offset, void* data, size_t n, bool nameOnError) {
  if (fd_ < 0) {
    Fail(dbeNotOpen, name_);
    return false;
  }
  if (buffered_) {
    if (int64_t(offset + n) > size_) {
      Fail(dbeShortRead, nameOnError ? name_ : std::string());
      return false;
    }
    auto* out = static_cast<uint8_t*>(data);
    auto cut = [&]() {
      Fail(dbeShortRead, nameOnError ? name_ : std::string());
      return false;
    };
    // Without pieces held, everything on disk is read from the mapping as it stands.
    if (where_.empty()) {
      int got = MappedRead(offset, out, n);
      if (got > 0) return true;
      if (got < 0 && int64_t(offset + n) > size_) return cut();
    }
    while (n > 0) {
      size_t at = static_cast<size_t>(offset % kPiece);
      size_t take = std::min<size_t>(n, kPiece - at);
      Piece* p = CachedPiece(offset / kPiece);
      int got = p ? 0 : MappedRead(offset, out, take);
      if (got < 0 && int64_t(offset + take) > size_) return cut();
      if (got <= 0) {
        if (!p && !(p = PieceAt(offset / kPiece))) return false;
        if (int64_t(offset + take) > size_) return cut();
        std::memcpy(out, p->data.get() + at, take);
      }
      out += take;
      offset += take;
      n -= take;
    }
    return true;
  }
  if (const uint8_t* m = Mapped(offset, n)) {
    if (FromMapping(data, m, n)) return true;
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
  if (!buffered_) return RawWrite(offset, data, n, nameOnError);
  const auto* in = static_cast<const uint8_t*>(data);
  if (AutoFlush) {
    // AutoFlush switched on while changes are held here: they go to the disk and are
    // committed first, so that a direct write (the header with its count) never reaches the
    // disk before the records it counts.
    if (held_ && !CommitHeld()) return false;
    // Written at once; pieces already cached take the bytes as well.
    if (!RawWrite(offset, data, n, nameOnError)) return false;
    size_ = std::max<int64_t>(size_, int64_t(offset + n));
    diskSize_ = std::max<int64_t>(diskSize_, int64_t(offset + n));
    for (uint64_t o = offset; o < offset + n;) {
      uint64_t index = o / kPiece;
      size_t at = static_cast<size_t>(o % kPiece);
      size_t take = static_cast<size_t>(std::min<uint64_t>(offset + n - o, kPiece - at));
      if (Piece* p = CachedPiece(index)) std::memcpy(p->data.get() + at, in + (o - offset), take);
      o += take;
    }
    return true;
  }
  for (uint64_t o = offset; o < offset + n;) {
    Piece* p = PieceAt(o / kPiece);
    if (!p) return false;
    size_t at = static_cast<size_t>(o % kPiece);
    size_t take = static_cast<size_t>(std::min<uint64_t>(offset + n - o, kPiece - at));
    std::memcpy(p->data.get() + at, in + (o - offset), take);
    p->dirty = true;
    o += take;
  }
  held_ = true;
  size_ = std::max<int64_t>(size_, int64_t(offset + n));
  CrashPoint();
  return true;
}

bool DbFile::RawWrite(uint64_t offset, const void* data, size_t n, bool nameOnError) {
  iovec part{const_cast<void*>(data), n};
  return RawWriteParts(offset, &part, n ? 1 : 0, nameOnError);
}

bool DbFile::RawWriteParts(uint64_t offset, iovec* parts, size_t count, bool nameOnError) {
  if (buffered_ && offset > 0) {
    // A file cut short by another program is not extended across the hole the cut left:
    // the records in it would read as zeros. A gap that changes still held here will fill
    // (a piece written back to make room) is no hole.
    int64_t real = RealSize();
    if (real >= 0 && offset > uint64_t(real)) {
      for (uint64_t k = uint64_t(real) / kPiece; k * kPiece < offset; ++k) {
        auto it = where_.find(k);
        if (it == where_.end() || !pieces_[it->second].dirty) {
          Fail(dbeShortWrite, nameOnError ? name_ : std::string());
          return false;
        }
      }
    }
  }
  uint64_t at = offset;
  while (count > 0) {
    ssize_t put = count == 1 ? ::pwrite(fd_, parts->iov_base, parts->iov_len, static_cast<off_t>(at))
                             : ::pwritev(fd_, parts, static_cast<int>(std::min<size_t>(count, IOV_MAX)),
                                         static_cast<off_t>(at));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      Fail(put < 0 ? SystemError(errno) : uint16_t(dbeShortWrite), nameOnError ? name_ : std::string());
      return false;
    }
    at += static_cast<uint64_t>(put);
    // Past what was written; a part written in half is taken up where it stopped.
    size_t done = static_cast<size_t>(put);
    while (count > 0 && done >= parts->iov_len) {
      done -= parts->iov_len;
      ++parts;
      --count;
    }
    if (count > 0 && done > 0) {
      parts->iov_base = static_cast<uint8_t*>(parts->iov_base) + done;
      parts->iov_len -= done;
    }
  }
  if (onDisk_ >= 0) onDisk_ = std::max<int64_t>(onDisk_, int64_t(at));
  unsynced_ = true;
  CrashPoint();
  return true;
}

bool DbFile::Truncate(uint64_t size) {
  if (fd_ < 0) {
    Fail(dbeNotOpen, name_);
    return false;
  }
  if (buffered_) {
    if (!WriteBackAll()) return false;
    DropPieces();
    size_ = diskSize_ = int64_t(size);
  }
  onDisk_ = -1;  // sized again at the next read
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    Fail(SystemError(errno), name_);
    return false;
  }
  unsynced_ = true;
  CrashPoint();
  return true;
}

int64_t DbFile::Size(bool nameOnError) {
  if (fd_ < 0) {
    Fail(dbeNotOpen, name_);
    return -1;
  }
  // Includes bytes appended but not yet written. Unbuffered files are asked anew on each call, so
  // growth by another program shows.
  if (buffered_) return size_;
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    Fail(SystemError(errno), nameOnError ? name_ : std::string());
    return -1;
  }
  return st.st_size;
}

// Returns 0 when the file can be opened for reading and writing, else the system error number, so
// the result is not a truth value. An existing file that may not be written gives dbeAccessDenied.
// DbError is neither read nor set.
int FileExists(const std::string& name) {
  std::string path = ResolveOnDisk(ExpandFileName(name, nullptr));
  int fd = OpenReadWrite(path, 0);
  if (fd < 0) return SystemError(errno, path);
  ::close(fd);
  return 0;
}
