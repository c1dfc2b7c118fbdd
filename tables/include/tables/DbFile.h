// DbFile: the base of every engine file, a name and an open handle.
//
// Names are expanded once, at construction, to the engine's canonical form: an absolute
// path whose last component is cut to 8 characters of base name and 3 of extension and
// upper-cased. Directory components are kept as given. A file that already exists under a
// different case of that last component is used as it is found (the names of catalogues
// written elsewhere need not be upper case).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct iovec;

class DbFile {
 public:
  // The construction: expands the name, opens the file once to see that it can be used.
  // Succeeds when it opens or does not exist; nullptr (DbError set) otherwise.
  static std::unique_ptr<DbFile> Make(const std::string& name);

  virtual void Open();
  virtual void Flush();
  virtual void Close();
  virtual ~DbFile();

  const std::string& FileName() const { return name_; }
  void RenameTo(const std::string& newName);
  bool IsOpen() const { return fd_ >= 0; }

  // Positioned byte I/O for the engine. Each stores a failure in DbError (with the file's
  // name when nameOnError) and returns false: short reads give 100, short writes 101.
  // A file cut short by another program reads short beyond its real end (100), and a write
  // that would leave a hole before it (beyond the real end) is refused as short (101).
  bool ReadAt(uint64_t offset, void* data, size_t n, bool nameOnError = true);
  bool WriteAt(uint64_t offset, const void* data, size_t n, bool nameOnError = true);
  bool Truncate(uint64_t size);
  int64_t Size(bool nameOnError = true);  // -1 on failure

  // Reads of an open file are served from a read-only shared mapping of it: the kernel's
  // cache of the file, so a read costs a copy and no call into the kernel, and what this
  // handle or another program wrote is seen at once. The mapping covers what the file held
  // when it was last sized (at the first read, after each write that extends it, after a
  // truncation and at Flush); a read beyond that, or where mapping failed, is a plain read.
  //
  // Buffered I/O while open (the table file turns it on): writes go to the file at once
  // while AutoFlush is on, and otherwise stay in a cache of 4 KB pieces until Flush, Close,
  // a truncation or the cache's need for room writes them; reads see those pieces first.
  // commitBytes: the file's first bytes are its commit point (a table's header with its
  // count). Writing back puts everything else on the disk first, commits it, and only then
  // writes those bytes, so that a process killed at any moment leaves the file as it was
  // at its last commit or as it is at the next one; the room-making never writes them.
  // AutoFlush switched on while changes are held: the next write commits them first.
  void SetBuffered(uint64_t commitBytes = 0);
  // A hint that [offset, offset + n) will be read soon: where the bytes are mapped, the
  // memory system is asked for them. Reads nothing, fails never.
  void Prefetch(uint64_t offset, size_t n) const {
    if (offset + n > mapLength_ || !map_) return;
    for (uint64_t at = offset & ~uint64_t(63); at < offset + n; at += 64) __builtin_prefetch(map_ + at);
  }
  bool Buffered() const { return buffered_; }

  // Commits several open files as one step: what each holds goes to the file, then their
  // commits run side by side (a helper thread each), so that the file system can fold them
  // into one journal commit where one after another would cost one each. As Flush for
  // each, but a file's commit does not wait for the others'.
  static void CommitTogether(const std::vector<DbFile*>& files);

  // Opens with O_CREAT|O_TRUNC (for Create); false with DbError on failure.
  bool CreateOnDisk();
  // Removes the file from disk, ignoring a file that is already gone.
  void RemoveFromDisk();
  // The path the file has on disk (the canonical name, or its case variant that exists).
  std::string DiskPath() const;

 protected:
  DbFile() = default;
  // Expansion and the probe of the constructor; false (DbError set) when refused.
  bool Init(const std::string& name, const char* defaultExtension);
  void ForceClose();  // releases the handle whatever the error state (destructors)
  // For reading in place (an unbuffered file only): the mapped bytes [offset, offset + n),
  // nullptr when they are not all on disk as far as this handle knows or the file cannot
  // be mapped. Touch them only under ReadMappingInPlace; after it failed, MappingLost.
  const uint8_t* MappedInPlace(uint64_t offset, size_t n) {
    if (buffered_) return nullptr;
    return Mapped(offset, n);
  }
  // The file was cut behind the mapping: it is given up for plain reads until Close.
  void MappingLost() {
    Unmap();
    mapRefused_ = true;
  }

  std::string name_;
  int fd_ = -1;

 private:
  struct Piece {
    uint64_t index = 0;  // the piece of the file it holds
    std::unique_ptr<uint8_t[]> data;
    bool dirty = false;
    bool used = false;  // looked at since the clock hand last passed
  };
  Piece* PieceAt(uint64_t index);          // loaded on demand; nullptr (DbError) on failure
  Piece* CachedPiece(uint64_t index);      // nullptr when not cached
  bool WriteBack(Piece& p, uint64_t skip = 0);  // skip: leading bytes not written
  bool WriteBackAll();
  bool WriteBackRuns(const std::vector<Piece*>& sorted);
  bool WriteBackForRoom();
  bool CommitHeld();  // WriteBackAll, then the commit of what it wrote
  void DropPieces();
  bool RawWrite(uint64_t offset, const void* data, size_t n, bool nameOnError);
  // Consecutive parts from offset on in one call where the system takes them so; the parts
  // are used up.
  bool RawWriteParts(uint64_t offset, iovec* parts, size_t count, bool nameOnError);
  // Copies [offset, offset + n) out of the mapping: 1 done, 0 not mapped (read plainly),
  // -1 those bytes lie beyond the file's real end (it was cut; sizes taken again).
  int MappedRead(uint64_t offset, void* to, size_t n);
  // The file's real length now; what this handle knew of it is brought in line. -1 when
  // the system cannot say.
  int64_t RealSize();
  void NoteRealSize(int64_t real);
  // The mapped bytes [offset, offset + n), nullptr when they are not all on disk as far as
  // this handle knows or the file cannot be mapped.
  const uint8_t* Mapped(uint64_t offset, size_t n) {
    uint64_t end = offset + n;
    int64_t limit = buffered_ ? diskSize_ : onDisk_;
    if (map_ && limit >= 0 && end <= uint64_t(limit) && end <= mapLength_) return map_ + offset;
    return MapFor(offset, n);
  }
  const uint8_t* MapFor(uint64_t offset, size_t n);  // Mapped when the mapping must be made anew
  // Copies mapped bytes; false when the file was cut short behind the mapping, which is
  // then given up for plain reads.
  bool FromMapping(void* to, const uint8_t* from, size_t n);
  void Unmap();

  const uint8_t* map_ = nullptr;
  size_t mapLength_ = 0;
  int64_t onDisk_ = -1;  // the file's length as this handle last knew it; -1 not known
  bool mapRefused_ = false;  // the system would not map it: plain reads until Close

  bool buffered_ = false;
  std::vector<Piece> pieces_;
  std::unordered_map<uint64_t, uint32_t> where_;  // piece index -> slot in pieces_
  size_t hand_ = 0;
  int64_t size_ = 0;      // the file's size, buffered writes included
  int64_t diskSize_ = 0;  // what the file holds on disk
  uint64_t commitBytes_ = 0;
  bool unsynced_ = false;  // written since the last commit
  bool held_ = false;      // changes in pieces not yet written back
};

// 0 when the file can be opened (it is closed again at once), else the system error
// number; the name is found as the engine finds its files. Leaves the error state alone.
int FileExists(const std::string& name);

namespace tables {

// Longest expanded name the engine keeps (a POSIX path, not the classic 79 characters).
constexpr size_t kMaxFileName = 4095;

// The canonical expanded name; defaultExtension (".DBF", ".TBX" or nullptr) is added when
// the last component has no extension.
std::string ExpandFileName(const std::string& name, const char* defaultExtension);
// Directory and base name of an expanded name plus a new extension (".DBT", ".TMP").
std::string DerivedFileName(const std::string& expanded, const char* extension);
// The directory of an expanded name, with its trailing "/".
std::string DirectoryOf(const std::string& expanded);
// The existing spelling on disk of an expanded name (case-insensitive last component).
std::string ResolveOnDisk(const std::string& expanded);
// Commits the directory entry of a file (after a rename), so that the rename outlives a
// crash of the machine as the file's contents do.
void SyncDirectoryOf(const std::string& path);

// Crash tests: while non-zero, counts the engine's steps that change a file (writes,
// truncations, commits, renames, removals) down and kills the process (SIGKILL) right after
// the step that reaches zero.
extern int64_t CrashAfterSteps;
extern int64_t StepsTaken;  // every such step, counted up
// False: commits are counted as steps but not made (a killed process loses nothing that the
// kernel holds, and crash tests run many of them).
extern bool CommitToDisk;
void CrashPoint();

}  // namespace tables
