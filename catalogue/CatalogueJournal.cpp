/*
 * Changes several table records as one unit, with their old and new images on file first. Apply
 * runs Save, Write for each record, Commit and Remove in that order; on a failure it goes back
 * through the records with the old images, and keeps the journal if that fails too. Recover takes
 * a journal through Load, needs all its records to match the tables before it writes one, and then
 * repeats the same Write with the new images. Errors travel in the global DbError, which Write and
 * Commit read, so it is cleared before each undo and before recovery.
 */
#include "catalogue/CatalogueJournal.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace diskorax {

namespace {

constexpr char kMagic[4] = {'D', 'K', 'J', '1'};
constexpr char kEnd[4] = {'D', 'O', 'N', 'E'};

void ClearError() {
  DbError = 0;
  DbErrorFile.clear();
}

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}
uint32_t Get32(const std::string& in, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(in[at + static_cast<size_t>(i)]);
  return v;
}
uint16_t Get16(const std::string& in, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(in[at]) | static_cast<uint8_t>(in[at + 1]) << 8);
}

uint32_t Hash(const char* data, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<uint8_t>(data[i]);
    h *= 16777619u;
  }
  return h;
}

// write may take only part of the bytes, so the rest is sent again from done. A return of 0 counts
// as failure too and may leave errno at 0, which Save reports as a full disk.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The record r as the table file holds it, deletion flag first.
std::string StoredRecord(DbTable* table, int32_t r) {
  DbfFile* data = table->DataFile();
  std::string image = data->ReadField(r, 0);
  for (uint16_t n = 1; n <= data->Fields() && !DbError; ++n) image += data->ReadField(r, n);
  return DbError ? std::string() : image;
}

std::string Blank(size_t length) { return std::string(length, ' '); }

}  // namespace

CatalogueJournal::CatalogueJournal(DbTable* discs, DbTable* tracks)
    : discs_(discs), tracks_(tracks),
      path_(discs ? tables::DirectoryOf(discs->FileName()) + kFileName : std::string()) {}

std::string CatalogueJournal::Image(DbTable* table) {
  std::string image(1, table->IsDeleted() ? '*' : ' ');
  for (uint16_t n = 1; n <= table->FieldCount(); ++n) image += table->GetField(n);
  return image;
}

bool CatalogueJournal::Save(const std::vector<JournalWrite>& writes) {
  std::string bytes(kMagic, 4);
  Put32(bytes, static_cast<uint32_t>(writes.size()));
  for (const JournalWrite& w : writes) {
    bytes.push_back(w.table);
    bytes.push_back(w.append ? 1 : 0);
    Put32(bytes, static_cast<uint32_t>(w.record));
    // Only the length of after is stored and Load cuts both images by it, so before must be
    // equally long. With records of 10 bytes an entry takes 8 + 2 * 10 = 28 bytes.
    Put16(bytes, static_cast<uint16_t>(w.after.size()));
    bytes += w.before;
    bytes += w.after;
  }
  Put32(bytes, Hash(bytes.data(), bytes.size()));
  bytes.append(kEnd, 4);
  int fd;
  do {
    // O_TRUNC wipes a journal still lying there, so Recover has to deal with a leftover one before
    // the next Apply.
    fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    tables::Fail(tables::SystemError(errno, path_), path_);
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  int err = ok ? 0 : (errno ? errno : ENOSPC);
  tables::CrashPoint();
  // The journal has to be on the disk before the first table write. Without CommitToDisk this
  // order holds only against a killed process, not against a power cut.
  if (ok && tables::CommitToDisk && ::fdatasync(fd) != 0) {
    ok = false;
    err = errno;
  }
  ::close(fd);
  if (!ok) {
    ::unlink(path_.c_str());
    tables::Fail(err == ENOSPC ? static_cast<uint16_t>(dbeShortWrite) : tables::SystemError(err, path_), path_);
    return false;
  }
  // The journal's name must outlive a crash as its content does.
  tables::SyncDirectoryOf(path_);
  return true;
}

std::optional<std::vector<JournalWrite>> CatalogueJournal::Load(bool* present) {
  *present = false;
  int fd;
  do {
    fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  *present = true;
  std::string bytes;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > (64u << 20)) break;  // no change of ours is this big
  }
  ::close(fd);
  // 16 bytes is a journal with no entries: magic, count, hash and end mark, 4 each. The size is
  // tested first because size() - 8 would wrap around on a shorter file.
  if (bytes.size() < 16 || std::memcmp(bytes.data(), kMagic, 4) != 0 ||
      std::memcmp(bytes.data() + bytes.size() - 4, kEnd, 4) != 0 ||
      Get32(bytes, bytes.size() - 8) != Hash(bytes.data(), bytes.size() - 8))
    return std::nullopt;
  const size_t end = bytes.size() - 8;
  uint32_t count = Get32(bytes, 4);
  std::vector<JournalWrite> writes;
  size_t at = 8;
  for (uint32_t i = 0; i < count; ++i) {
    if (at + 8 > end) return std::nullopt;
    JournalWrite w;
    w.table = bytes[at];
    w.append = bytes[at + 1] != 0;
    w.record = static_cast<int32_t>(Get32(bytes, at + 2));
    size_t length = Get16(bytes, at + 6);
    at += 8;
    if ((w.table != 'M' && w.table != 'T') || w.record < 1 || at + 2 * length > end) return std::nullopt;
    w.before = bytes.substr(at, length);
    w.after = bytes.substr(at + length, length);
    at += 2 * length;
    writes.push_back(std::move(w));
  }
  if (at != end) return std::nullopt;
  return writes;
}

void CatalogueJournal::Remove() {
  if (::unlink(path_.c_str()) != 0 && errno == ENOENT) return;
  tables::CrashPoint();
  tables::SyncDirectoryOf(path_);
}

bool CatalogueJournal::Write(const JournalWrite& w, bool undo) {
  DbTable* table = TableOf(w.table);
  DbfFile* data = table->DataFile();
  std::string image = undo ? w.before : w.after;
  // An appended record cannot be taken back out of the file: it is marked
  // deleted, blank, which every reader passes over.
  if (undo && w.append) image[0] = '*';
  if (image.size() != table->RecordLength()) return false;
  const int32_t count = table->RecordCount();
  if (DbError) return false;
  // With 7 records in the table, record 7 is rewritten in place and record 8 is appended; record 9
  // is refused. An append already in the file takes the first way, so recovery does not add it
  // twice.
  if (w.record <= count) {
    table->GoTo(w.record);
  } else if (w.record == count + 1 && !undo) {
    table->AppendBlank();
    if (!DbError && table->RecNo() != w.record) return false;
  } else {
    return undo;  // an append that never happened has nothing to undo
  }
  for (uint16_t n = 1; n <= data->Fields() && !DbError; ++n) {
    const FieldDescriptor& f = data->Field(n);
    table->PutField(n, std::string_view(image).substr(f.Offset(), f.Length()));
  }
  if (DbError) return false;
  if (image[0] == '*') table->Delete(); else table->Recall();
  table->Update();
  return DbError == 0;
}

bool CatalogueJournal::Commit() {
  discs_->Flush();
  tracks_->Flush();
  return DbError == 0;
}

bool CatalogueJournal::Apply(const std::vector<JournalWrite>& writes) {
  if (!discs_ || !tracks_) return false;
  if (!Save(writes)) return false;
  size_t done = 0;
  while (done < writes.size() && Write(writes[done], false)) ++done;
  if (done == writes.size() && Commit()) {
    Remove();
    return true;
  }
  // Taken back from the last record touched, the failed one included.
  uint16_t failure = DbError ? DbError : static_cast<uint16_t>(dbeShortWrite);
  std::string failedFile = DbErrorFile;
  bool undone = true;
  // If the second of three writes fails, done is 1 and i runs 1, 0; if only Commit fails, done is
  // 3, min keeps it at 3 and i runs 2, 1, 0. Going backwards leaves a record listed twice with its
  // oldest image.
  for (size_t i = std::min(done + 1, writes.size()); i-- > 0;) {
    ClearError();
    // Write stands before && so that one failed undo does not keep the others from being tried.
    undone = Write(writes[i], true) && undone;
  }
  ClearError();
  undone = Commit() && undone;
  if (undone) Remove();
  DbError = failure;
  DbErrorFile = failedFile;
  return false;
}

CatalogueJournal::Recovery CatalogueJournal::Recover(int* records) {
  if (records) *records = 0;
  if (!discs_ || !tracks_) return Recovery::kNone;
  ClearError();
  bool present = false;
  std::optional<std::vector<JournalWrite>> writes = Load(&present);
  if (!present) return Recovery::kNone;
  if (!writes) {
    Remove();
    return Recovery::kDiscarded;
  }
  // Every record as this journal found or left it, appended ones in sequence.
  int32_t ends[2] = {discs_->RecordCount(), tracks_->RecordCount()};
  // ends grows with the journal's appends while counts stays at what the files hold. With 7
  // records, appends 8 and 9 fit one after the other; 9 without 8 does not.
  const int32_t counts[2] = {ends[0], ends[1]};
  bool fits = DbError == 0;
  for (const JournalWrite& w : *writes) {
    if (!fits) break;
    DbTable* table = TableOf(w.table);
    const size_t length = table->RecordLength();
    int32_t& end = ends[w.table == 'T'];
    const int32_t count = counts[w.table == 'T'];
    if (w.before.size() != length || w.after.size() != length) {
      fits = false;
    } else if (w.append && w.record > end) {
      fits = w.record == end + 1;
      end = w.record;
    } else if (w.record > count) {
      fits = false;
    } else {
      std::string now = StoredRecord(table, w.record);
      // A kill can leave a record fully written, or still old, which for an append is a fresh
      // blank one; the third form is an append that Write undid by marking it deleted.
      fits = now == w.after || now == w.before || (w.append && now == "*" + Blank(length - 1));
    }
  }
  if (!fits) {
    ClearError();
    Remove();
    return Recovery::kDiscarded;
  }
  for (const JournalWrite& w : *writes)
    if (!Write(w, false)) {
      // The journal stays, and a later Recover can start again from the first entry, since writing
      // an image twice gives the same record.
      ClearError();
      return Recovery::kFailed;
    }
  if (!Commit()) {
    ClearError();
    return Recovery::kFailed;
  }
  Remove();
  if (records) *records = static_cast<int>(writes->size());
  return Recovery::kCompleted;
}

}  // namespace diskorax
