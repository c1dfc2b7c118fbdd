// The LZ expansion calls: a table of open compressed files behind LZ handles,
// plain descriptors passed through.
#include "runtime/lzexpand.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "lz/LzFile.h"
#include "lz/LzNames.h"
#include "runtime/filename.h"
#include "runtime/module.h"

namespace {

using rt::LzFile;

// Slot i belongs to the handle LZ_MIN_HANDLE + i. An empty pointer marks a free slot, and that is
// the only record of which handles are open.
std::array<std::unique_ptr<LzFile>, LZ_MAX_HANDLES>& Table() {
  static std::array<std::unique_ptr<LzFile>, LZ_MAX_HANDLES> table;
  return table;
}

// Returns null both for a number outside the LZ range and for a slot that is free, so a handle
// already closed fails here until LZInit fills its slot again.
LzFile* Lookup(HFILE h) {
  if (h < LZ_MIN_HANDLE || h >= LZ_MIN_HANDLE + LZ_MAX_HANDLES) return nullptr;
  return Table()[h - LZ_MIN_HANDLE].get();
}

bool IsPlain(HFILE h) { return h >= 0 && h < LZ_MIN_HANDLE; }

// Several errno values share one code: EMFILE and ENFILE both give 4, and whatever is not listed
// gives 31.
WORD DosError(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    default: return 31;
  }
}

std::string AbsolutePath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char cwd[4096];
  // When the current directory cannot be read, the name goes back as it came, still relative.
  if (!getcwd(cwd, sizeof cwd)) return name;
  std::string dir = cwd;
  // The test keeps the root from doubling its slash: "/" and "a.txt" give "/a.txt", while "/tmp"
  // gives "/tmp/a.txt".
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + name;
}

// Callers pass DosError(errno) as an argument, so errno is read before getcwd in here can change
// it. An empty path is recorded as the current directory with a slash at its end.
void Fill(LPOFSTRUCT of, const std::string& path, WORD err) {
  if (!of) return;
  std::memset(of, 0, sizeof *of);
  of->cBytes = static_cast<BYTE>(sizeof *of);
  of->fFixedDisk = 1;
  of->nErrCode = err;
  std::string full = AbsolutePath(path);
  // One byte is held back, and the memset above has already zeroed it, so a path cut to fit still
  // ends in a null.
  size_t n = std::min(full.size(), sizeof of->szPathName - 1);
  std::memcpy(of->szPathName, full.data(), n);
}

// Descriptors at or above LZ_MIN_HANDLE would read as LZ handles.
int Own(int fd) {
  if (fd >= LZ_MIN_HANDLE) {
    close(fd);
    // Set after close, which may change errno itself. LZOpenFile then reports this case as code 4,
    // the same as running out of descriptors.
    errno = EMFILE;
    return -1;
  }
  return fd;
}

int OpenFd(const std::string& path, int flags) {
  int fd;
  do {
    // A signal may interrupt the open, hence the retry. The mode 0666 counts only when flags hold
    // O_CREAT, and the umask still cuts it down.
    fd = open(rt::DiskName(path).c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? -1 : Own(fd);
}

// Only the success of stat counts, so a directory exists too. An empty path is turned away before
// the disk is asked.
bool Exists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(rt::DiskName(path).c_str(), &st) == 0;
}

// `path`, or its one spelling in another case; "" when there is none.
std::string Existing(const std::string& path) {
  std::string found = rt::FindFileNoCase(path);
  return Exists(found) ? found : std::string();
}

// The file a read open means: as spelled, in any case, then the packed name.
std::string ResolveForReading(const std::string& name) {
  std::string found = Existing(name);
  // A file under the plain name wins over a packed one; the packed name is tried only after the
  // plain one fails in every case.
  return found.empty() ? Existing(rt::LzCompressedName(name)) : found;
}

long ReadSome(HFILE h, uint8_t* buf, long count) {
  // LZ handles are tried first. A number in their range with no open file then fails IsPlain as
  // well and ends as a bad handle, never reaching read().
  if (LzFile* f = Lookup(h)) return f->Read(buf, count);
  if (!IsPlain(h)) return LZERROR_BADINHANDLE;
  ssize_t r;
  do {
    r = read(h, buf, static_cast<size_t>(count));
  } while (r < 0 && errno == EINTR);
  if (r < 0) return errno == EBADF ? LZERROR_BADINHANDLE : LZERROR_READ;
  return static_cast<long>(r);
}

// write() may take less than it was given: of 65536 bytes it might accept 40000, and the loop goes
// on with the remaining 25536. A result of 0 counts as failure, or the loop could spin forever.
bool WriteAll(int fd, const uint8_t* buf, long count) {
  while (count > 0) {
    ssize_t w = write(fd, buf, static_cast<size_t>(count));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    buf += w;
    count -= static_cast<long>(w);
  }
  return true;
}

}  // namespace

// Nothing needs setting up, since the handle table comes into being on first use.
int LZStart() { return 1; }

// Handles still open stay open; each one is ended by LZClose.
void LZDone() {}

HFILE LZInit(HFILE source) {
  if (!IsPlain(source)) return LZERROR_BADINHANDLE;
  LzFile::Header h = LzFile::Probe(source);
  switch (h.kind) {
    // An uncompressed file takes no slot: the caller gets the same descriptor back, and the other
    // calls treat it as a plain one.
    case LzFile::Kind::kPlain: return source;
    case LzFile::Kind::kDamaged: return LZERROR_READ;
    case LzFile::Kind::kUnknownMode: return LZERROR_UNKNOWNALG;
    case LzFile::Kind::kCompressed: break;
  }
  auto& table = Table();
  // The lowest free slot is taken, so with slots 0 and 2 in use the new handle is LZ_MIN_HANDLE +
  // 1. A closed handle's number can therefore come back at once.
  for (int i = 0; i < LZ_MAX_HANDLES; ++i) {
    if (!table[i]) {
      table[i] = std::make_unique<LzFile>(source, h);
      return LZ_MIN_HANDLE + i;
    }
  }
  return LZERROR_GLOBALLOC;
}

HFILE LZOpenFile(LPCSTR name, LPOFSTRUCT of, WORD style) {
  if (!name || !*name) {
    Fill(of, "", 2);
    return LZERROR_BADINHANDLE;
  }
  std::string path = name;
  WORD access = style & 0x0003;

  // The style flags are tested in a fixed order and the first match decides: OF_PARSE together
  // with OF_DELETE only fills the structure and removes nothing.
  if (style & OF_PARSE) {
    Fill(of, path, 0);
    return 0;
  }
  if (style & OF_DELETE) {
    int r = unlink(rt::DiskName(path).c_str());
    Fill(of, path, r == 0 ? 0 : DosError(errno));
    return r == 0 ? 1 : LZERROR_BADINHANDLE;
  }
  if (style & OF_CREATE) {
    // Every access but OF_READWRITE creates the file write-only, OF_READ included.
    int flags = (access == OF_READWRITE ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    int fd = OpenFd(path, flags);
    Fill(of, path, fd < 0 ? DosError(errno) : 0);
    return fd < 0 ? LZERROR_BADINHANDLE : fd;
  }
  // Opens for writing take the name as spelled, with no search for the packed name, and return the
  // bare descriptor without passing through LZInit.
  if (access == OF_WRITE || access == OF_READWRITE) {
    int fd = OpenFd(path, access == OF_WRITE ? O_WRONLY : O_RDWR);
    Fill(of, path, fd < 0 ? DosError(errno) : 0);
    return fd < 0 ? LZERROR_BADINHANDLE : fd;
  }

  std::string found = ResolveForReading(path);
  if (found.empty()) {
    Fill(of, path, 2);
    return LZERROR_BADINHANDLE;
  }
  int fd = OpenFd(found, O_RDONLY);
  // Records the file really opened, which may differ from the name asked for in case or be the
  // packed one.
  Fill(of, found, fd < 0 ? DosError(errno) : 0);
  if (fd < 0) return LZERROR_BADINHANDLE;
  // The answer comes before LZInit looks at the header, so a damaged compressed file still counts
  // as existing.
  if (style & OF_EXIST) {
    close(fd);
    return 1;
  }
  HFILE h = LZInit(fd);
  // A failed LZInit leaves the descriptor open, and no one else holds it by now.
  if (h < 0) close(fd);
  return h;
}

int LZRead(HFILE file, LPSTR buffer, int count) {
  // A null buffer is accepted when count is 0.
  if (count < 0 || (!buffer && count > 0)) return LZERROR_BADVALUE;
  return static_cast<int>(ReadSome(file, reinterpret_cast<uint8_t*>(buffer), count));
}

LONG LZSeek(HFILE file, LONG offset, int origin) {
  if (origin < 0 || origin > 2) return LZERROR_BADVALUE;
  if (LzFile* f = Lookup(file)) {
    int64_t base = origin == 0 ? 0 : origin == 1 ? f->Position() : f->Length();
    // Summed in 64 bits so that a large offset cannot wrap before the range check. With a length
    // of 1000, origin 2 and offset -100 give 900, while offset 1 gives 1001 and is refused.
    int64_t pos = base + offset;
    if (pos < 0 || pos > f->Length()) return LZERROR_BADVALUE;
    f->SetPosition(static_cast<uint32_t>(pos));
    return static_cast<LONG>(pos);
  }
  if (!IsPlain(file)) return LZERROR_BADINHANDLE;
  static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t r = lseek(file, offset, kWhence[origin]);
  if (r < 0) return errno == EBADF ? LZERROR_BADINHANDLE : LZERROR_BADVALUE;
  return r > 0x7FFFFFFF ? LZERROR_BADVALUE : static_cast<LONG>(r);
}

void LZClose(HFILE file) {
  if (Lookup(file)) {
    Table()[file - LZ_MIN_HANDLE].reset();
    return;
  }
  if (IsPlain(file)) close(file);
}

// Copies from the source's current position to its end, without rewinding first, and leaves both
// handles open. The destination must be a plain descriptor.
LONG LZCopy(HFILE source, HFILE dest) {
  if (!Lookup(source) && !IsPlain(source)) return LZERROR_BADINHANDLE;
  if (!IsPlain(dest)) return LZERROR_BADOUTHANDLE;
  std::unique_ptr<uint8_t[]> buf(new uint8_t[64 * 1024]);
  int64_t total = 0;
  for (;;) {
    long n = ReadSome(source, buf.get(), 64 * 1024);
    if (n < 0) return static_cast<LONG>(n);
    if (n == 0) break;
    if (!WriteAll(dest, buf.get(), n)) return LZERROR_WRITE;
    total += n;
  }
  // The count saturates: a copy of 3 GB is written in full but reported as 0x7FFFFFFF.
  return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(total);
}

LONG CopyLZFile(HFILE source, HFILE dest) { return LZCopy(source, dest); }

int GetExpandedName(LPCSTR source, LPSTR buffer) {
  if (!source || !buffer) return LZERROR_BADVALUE;
  std::string path = source;
  std::string found = Existing(path);
  int fd = found.empty() ? -1 : OpenFd(found, O_RDONLY);
  if (fd < 0) return LZERROR_BADINHANDLE;
  LzFile::Header h = LzFile::Probe(fd);
  // Only the header was needed, so the descriptor is closed here, ahead of the error returns
  // below.
  close(fd);
  if (h.kind == LzFile::Kind::kDamaged) return LZERROR_READ;
  if (h.kind == LzFile::Kind::kUnknownMode) return LZERROR_UNKNOWNALG;
  // Built from the caller's spelling, not from the one found on disk, so the directory and case
  // given are what LzExpandedName works on.
  std::string name = h.kind == LzFile::Kind::kCompressed ? rt::LzExpandedName(path, h.missingChar) : path;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 1;
}
