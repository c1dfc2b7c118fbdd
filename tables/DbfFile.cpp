// DbfFile: the table file and its record I/O.
//
// TABLE FILE FORMAT (dBASE III; all integers little-endian)
//
//   offset            size               content
//   0                 32                 header
//   32                32 x n             n field descriptors, in field order
//   32 + 32n          2                  0x0D 0x00, the header terminator
//   header length     rec.len x count    records 1..count
//   after the last    1                  0x1A end-of-file marker
//
// Header:
//   0   1  version: 0x03, or 0x83 when a memo file (".DBT") belongs to the table
//   1   3  date of the last update: year modulo 100, month 1..12, day 1..31
//   4   4  record count
//   8   2  header length: 32 + 32n + 2 in files written here
//  10   2  record length: 1 + the sum of all field lengths
//  12  20  reserved; zero in new files, kept as read otherwise
//
// Field descriptor on disk: the name in bytes 0..10, zero-padded; the type letter at 11;
// the field's offset in the record at 12 (written, never trusted on reading); the length
// at 16; decimals at 17; zero from 18 on.
//
// Record r lies at header length + (r - 1) x record length. Its byte 0 is the deleted mark
// (" " present, "*" deleted); the fields follow in descriptor order without separators,
// each exactly its length: C left-aligned text padded with blanks; N right-aligned decimal
// text; D eight digits YYYYMMDD; L "T" or "F"; M the memo's first block, right-aligned.
// Every field is blank when empty.
//
// Invariants relied on when reading: bit 7 cleared, the version is 3; the field count is
// (header length - 32) / 32 (so the terminator bytes do not count); only the header length
// places the first record. A file is refused (303) when it is shorter than its header,
// when its record length cannot hold its fields, or when a descriptor is invalid. A file
// shorter than its counted records opens with the whole records it holds (CountInHeader
// keeps what the header said).
//
// Commit order: with AutoFlush off, Flush and Close write the records first, commit them,
// and write the header last, so that the header's count is the commit point and a process
// killed at any moment leaves the last committed table or the next. AutoFlush switched on
// with records still buffered: the next record write commits them the same way first.
//
// Rules of the record I/O, and why:
// - PutField judges a numeric value's length after re-formatting it, so that 3.14159 goes
//   into a field N(5,2) as " 3.14"; values of other types longer than the field give 315.
// - WriteRecord and WriteField on the entry buffer of a search (record count + 1) give 313:
//   they would put bytes behind the counted records, over the end mark.
// - Load refuses the record lengths above, which would send reads and writes outside the
//   record buffer, and counts the records the file holds.
#include "tables/DbfFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <ctime>

#include "Bytes.h"
#include "tables/DbError.h"

using namespace tables;

namespace {

constexpr uint8_t kBlank = ' ';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpperOrDigitOrUnderscore(char c) {
  return (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_';
}
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The validation steps of a descriptor; 0 when it is acceptable.
uint16_t CheckDescriptor(const FieldDescriptor& d) {
  uint8_t len = d.bytes[0];
  if (len < 1 || len > 10 || d.bytes[1] < 'A' || d.bytes[1] > 'Z') return dbeBadFieldName;
  for (int i = 2; i <= len; ++i)
    if (!IsUpperOrDigitOrUnderscore(static_cast<char>(d.bytes[i]))) return dbeBadFieldName;
  char t = d.Type();
  if (t != 'C' && t != 'D' && t != 'L' && t != 'M' && t != 'N') return dbeBadFieldType;
  uint8_t n = d.Length();
  bool lengthOk = (t == 'C' && n >= 1 && n <= 254) || (t == 'D' && n == 8) ||
                  (t == 'L' && n == 1) || (t == 'M' && n == 10) || (t == 'N' && n >= 1 && n <= 19);
  if (!lengthOk) return dbeBadFieldLength;
  if (t == 'N' && (d.Decimals() > 15 || (d.Decimals() != 0 && n < d.Decimals() + 2)))
    return dbeBadDecimals;
  return 0;
}

// A decimal number as the numeric field accepts it: sign, digits, point, exponent.
bool ParseDecimal(const std::string& text, double& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exp = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exp;
    if (exp == 0) return false;
  }
  if (i != text.size()) return false;
  value = std::strtod(text.c_str() + start, nullptr);
  return true;
}

bool ParseInt32(const std::string& text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str() + i, &end, 10);
  if (end == text.c_str() + i || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
    return false;
  if (!IsDigit(text[i]) && text[i] != '-' && text[i] != '+') return false;
  value = static_cast<int32_t>(v);
  return true;
}

// Digits (1 to 15, no leading zero but in "0") with an optional minus before them but not
// before 0: stored unchanged in a field without decimals, as the formatting would store it.
bool IsPlainWhole(std::string_view v) {
  size_t i = !v.empty() && v[0] == '-' ? 1 : 0;
  size_t digits = v.size() - i;
  if (digits < 1 || digits > 15) return false;
  for (size_t k = i; k < v.size(); ++k)
    if (!IsDigit(v[k])) return false;
  if (v[i] == '0') return digits == 1 && i == 0;
  return true;
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}


// The stored form of a plain decimal text (sign, digits, point, digits; no exponent) with
// `decimals` places, written out digit by digit: what printf gives for its value, without
// the round trip through a double. False when the text is not of that kind, has more
// places than the field or more digits than a double holds exactly, so that printf decides.
bool FormatPlainDecimal(std::string_view text, int decimals, std::string& out) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t whole = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  size_t wholeEnd = i, fraction = i, fractionEnd = i;
  if (i < text.size() && text[i] == '.') {
    fraction = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    fractionEnd = i;
  }
  size_t digits = (wholeEnd - whole) + (fractionEnd - fraction);
  if (i != text.size() || digits == 0 || fractionEnd - fraction > size_t(decimals)) return false;
  while (whole < wholeEnd && text[whole] == '0') ++whole;
  if ((wholeEnd - whole) + size_t(decimals) > 15) return false;
  bool zero = whole == wholeEnd;
  for (size_t k = fraction; k < fractionEnd; ++k) zero = zero && text[k] == '0';
  out.clear();
  if (negative && !zero) out += '-';  // a negative zero is stored as zero
  if (whole == wholeEnd) out += '0';
  out.append(text.substr(whole, wholeEnd - whole));
  if (decimals > 0) {
    out += '.';
    out.append(text.substr(fraction, fractionEnd - fraction));
    out.append(size_t(decimals) - (fractionEnd - fraction), '0');
  }
  return true;
}
}  // namespace

// ---- construction --------------------------------------------------------------------

std::unique_ptr<DbfFile> DbfFile::Define(const std::string& name) {
  if (!Ready()) return nullptr;
  std::unique_ptr<DbfFile> f(new DbfFile());
  if (!f->Init(name, ".DBF")) return nullptr;
  f->header_[0] = 0x03;
  Put16(f->header_ + 8, 34);
  Put16(f->header_ + 10, 1);
  return f;
}

std::unique_ptr<DbfFile> DbfFile::Load(const std::string& name) {
  std::unique_ptr<DbfFile> f = Define(name);
  if (!f) return nullptr;
  f->DbFile::Open();
  if (DbError) return nullptr;
  auto refuse = [&f]() {
    Fail(dbeBadTable, f->name_);
    return nullptr;
  };
  int64_t size = f->Size();
  if (size < 0) return nullptr;
  if (size < 32) return refuse();
  if (!f->ReadAt(0, f->header_, 32)) return nullptr;
  uint16_t headerLength = Get16(f->header_ + 8);
  uint16_t recordLength = Get16(f->header_ + 10);
  uint32_t count = Get32(f->header_ + 4);
  if ((f->header_[0] & 0x7F) != 3 || size < headerLength) return refuse();
  if (headerLength < 64) return refuse();  // no room for a single field
  size_t fieldCount = (headerLength - 32u) / 32u;
  std::vector<uint8_t> block(fieldCount * 32);
  if (!f->ReadAt(32, block.data(), block.size())) return nullptr;
  uint32_t sum = 1;
  for (size_t i = 0; i < fieldCount; ++i) {
    FieldDescriptor d = FieldDescriptor::FromDisk(block.data() + 32 * i);
    if (CheckDescriptor(d) != 0) return refuse();
    sum += d.Length();
    f->fields_.push_back(d);
  }
  // Beyond the classic checks: a record too short for its fields, or records that the
  // file does not hold, would send reads and writes outside the record or the file.
  if (recordLength < sum) return refuse();
  if (count > INT32_MAX) return refuse();
  f->countInHeader_ = static_cast<int32_t>(count);
  f->FitCountToFile(size);
  f->DbFile::Close();
  if (DbError) return nullptr;
  f->fixed_ = true;
  return f;
}

DbfFile::~DbfFile() {
  Close();
  ForceClose();
}

// ---- structure -----------------------------------------------------------------------

void DbfFile::ValidateDescriptor(const FieldDescriptor& descriptor) {
  if (!Ready()) return;
  uint16_t code = CheckDescriptor(descriptor);
  if (code) Fail(code);
}

void DbfFile::AddField(const FieldDescriptor& descriptor) {
  if (!Ready()) return;
  if (fixed_) return Fail(dbeFixed, name_);
  FieldDescriptor d = descriptor;
  for (int i = 1; i <= std::min<int>(d.bytes[0], 10); ++i)
    d.bytes[i] = static_cast<uint8_t>(Upper(static_cast<char>(d.bytes[i])));
  d.SetType(Upper(d.Type()));
  switch (d.Type()) {
    case 'C': d.SetDecimals(0); break;
    case 'L': d.SetLength(1); d.SetDecimals(0); break;
    case 'D': d.SetLength(8); d.SetDecimals(0); break;
    case 'M':
      d.SetLength(10);
      d.SetDecimals(0);
      header_[0] = 0x83;
      break;
    default: break;
  }
  std::fill(d.bytes.begin() + 18, d.bytes.end(), 0);
  for (const auto& f : fields_)
    if (f.bytes[0] == d.bytes[0] && std::memcmp(f.bytes.data() + 1, d.bytes.data() + 1, d.bytes[0]) == 0)
      return Fail(dbeDuplicateField);
  uint16_t code = CheckDescriptor(d);
  if (code) return Fail(code);
  uint16_t recordLength = Get16(header_ + 10);
  uint16_t headerLength = Get16(header_ + 8);
  // The header keeps both lengths in 16 bits; a structure beyond them could not be read.
  if (recordLength + d.Length() > 0xFFFF || headerLength + 32 > 0xFFFF)
    return Fail(dbeBadFieldLength);
  d.SetOffset(recordLength);
  fields_.push_back(d);
  Put16(header_ + 10, static_cast<uint16_t>(recordLength + d.Length()));
  Put16(header_ + 8, static_cast<uint16_t>(headerLength + 32));
}

void DbfFile::Create() { CreateFiles(true); }
void DbfFile::CreateTableOnly() { CreateFiles(false); }

void DbfFile::CreateFiles(bool withMemo) {
  if (!Ready()) return;
  if (fields_.empty()) return Fail(dbeNoFields, name_);
  if (fixed_) return Fail(dbeFixed, name_);
  bool ok = CreateOnDisk();
  if (ok) {
    StampToday();
    std::vector<uint8_t> image(header_, header_ + 32);
    for (const auto& d : fields_) {
      auto disk = d.ToDisk();
      image.insert(image.end(), disk.begin(), disk.end());
    }
    image.push_back(0x0D);
    image.push_back(0x00);
    image.push_back(0x1A);
    ok = WriteAt(0, image.data(), image.size());
  }
  if (ok) {
    DbFile::Close();
    ok = DbError == 0;
  }
  if (!ok) {
    RemoveFromDisk();
    return;
  }
  fixed_ = true;
  if (withMemo && MemoFlag()) {
    std::unique_ptr<DbFile> memo = DbFile::Make(DerivedFileName(name_, ".DBT"));
    if (!memo) return;
    uint8_t block[512];
    std::memset(block, 0x20, sizeof block);
    Put32(block, 1);
    if (!memo->CreateOnDisk() || !memo->WriteAt(0, block, sizeof block)) {
      memo->RemoveFromDisk();
      DbErrorFile = memo->FileName();
      return;
    }
    memo->Close();
  }
}

void DbfFile::KeepReservedOf(const DbfFile& other) {
  std::memcpy(header_ + 12, other.header_ + 12, 20);
}

void DbfFile::TakeOver(DbfFile& other) {
  std::memcpy(header_, other.header_, sizeof header_);
  fields_ = other.fields_;
  fixed_ = other.fixed_;
  current_ = 0;
  record_.clear();
  modified_ = false;
}

FieldDescriptor DbfFile::GetFieldDescriptor(uint16_t n) {
  if (!Ready()) return {};
  if (n < 1 || n > fields_.size()) {
    Fail(dbeFieldRange);
    return {};
  }
  return fields_[n - 1];
}

bool DbfFile::HasMemo() { return Ready() && MemoFlag(); }
uint16_t DbfFile::RecordLength() { return Ready() ? Get16(header_ + 10) : 0; }
uint16_t DbfFile::FieldCount() { return Ready() ? Fields() : 0; }
uint16_t DbfFile::HeaderLength() { return Ready() ? Get16(header_ + 8) : 0; }
int32_t DbfFile::RecordCount() { return Ready() ? Count() : 0; }
int32_t DbfFile::RecNo() { return Ready() ? current_ : 0; }
int32_t DbfFile::Count() const { return static_cast<int32_t>(Get32(header_ + 4)); }

DbDate DbfFile::LastUpdate() {
  if (!Ready()) return {};
  return DbDate{header_[1], header_[2], header_[3]};
}

// ---- open and close ------------------------------------------------------------------

void DbfFile::Open() {
  if (!Ready() || IsOpen()) return;
  if (!fixed_) return Fail(dbeNotFixed, name_);
  DbFile::Open();
  if (DbError) return;
  SetBuffered(32);
  // Cut short since it was loaded, it holds the records it still has.
  if (int64_t size = Size(); size >= 0) FitCountToFile(size);
  record_.assign(Get16(header_ + 10), kBlank);
  current_ = 0;
  uint32_t offset = 1;
  for (auto& d : fields_) {
    d.SetOffset(offset);
    offset += d.Length();
  }
  modified_ = false;
}

void DbfFile::Close() {
  if (!Ready()) return;
  if (!WritePendingHeader()) return;
  DbFile::Close();
  record_.clear();
  record_.shrink_to_fit();
  spare_.clear();
  spare_.shrink_to_fit();
  current_ = 0;
}

void DbfFile::Flush() {
  if (!Ready() || !WritePendingHeader()) return;
  DbFile::Flush();
}

// ---- records -------------------------------------------------------------------------

// The header's count is the commit point: the records reach the disk before it. A file
// whose records run short of it (cut by another program, or its header on the disk before
// its records after a power loss) holds the whole records it has.
void DbfFile::FitCountToFile(int64_t size) {
  uint64_t headerLength = Get16(header_ + 8), recordLength = Get16(header_ + 10);
  uint64_t count = Get32(header_ + 4);
  if (headerLength + count * recordLength <= uint64_t(size)) return;
  uint64_t whole = uint64_t(size) > headerLength ? (uint64_t(size) - headerLength) / recordLength : 0;
  Put32(header_ + 4, static_cast<uint32_t>(std::min(whole, count)));
}

uint64_t DbfFile::RecordPosition(int32_t r) const {
  return Get16(header_ + 8) + uint64_t(r - 1) * Get16(header_ + 10);
}

void DbfFile::StampToday() {
  // The date is worked out once a second at most: every record write stamps it.
  static time_t known = -1;
  static struct tm t;
  time_t now = time(nullptr);
  if (now != known) {
    localtime_r(&now, &t);
    known = now;
  }
  header_[1] = static_cast<uint8_t>(t.tm_year % 100);
  header_[2] = static_cast<uint8_t>(t.tm_mon + 1);
  header_[3] = static_cast<uint8_t>(t.tm_mday);
}

// With AutoFlush off the header (and the end mark behind the last record) go to the file
// with the next Flush or Close, which write the header last: until then they would only be
// copied into the cache again and again.
bool DbfFile::WriteHeader() {
  if (Buffered() && !AutoFlush) {
    headerPending_ = true;
    return true;
  }
  headerPending_ = false;
  return WriteAt(0, header_, 32);
}

bool DbfFile::WritePendingHeader() {
  if (!IsOpen()) return true;
  if (eofPending_) {
    const uint8_t eof = 0x1A;
    if (!WriteAt(RecordPosition(Count() + 1), &eof, 1)) return false;
    eofPending_ = false;
  }
  if (!headerPending_) return true;
  headerPending_ = false;
  return WriteAt(0, header_, 32);
}

// AutoFlush switched on while the header or the end mark still wait for a Flush: the next
// write goes to the file at once, so what waits is committed first, as a Flush would.
bool DbfFile::CommitBeforeDirectWrite() {
  if (!Buffered() || !AutoFlush || !(headerPending_ || eofPending_)) return true;
  Flush();
  return DbError == 0;
}

bool DbfFile::CanReadWrite(bool needRecord, uint16_t n) {
  if (!IsOpen()) {
    Fail(dbeNotOpen, name_);
    return false;
  }
  if (needRecord && current_ == 0) {
    Fail(dbeNoRecord);
    return false;
  }
  if (n != 0xFFFF && (n < 1 || n > fields_.size())) {
    Fail(dbeFieldRange);
    return false;
  }
  return true;
}

void DbfFile::GoTo(int32_t r) {
  if (!Ready()) return;
  if (!IsOpen()) return Fail(dbeNotOpen, name_);
  if (r < 1 || r > Count()) return Fail(dbeRecordRange);
  if (r == current_ && !modified_) return;
  // Read beside the buffer, which keeps its record when the read fails.
  spare_.resize(record_.size());
  if (!ReadAt(RecordPosition(r), spare_.data(), spare_.size())) return;
  record_.swap(spare_);
  current_ = r;
  modified_ = false;
}

void DbfFile::BlankRecord() {
  if (!Ready()) return;
  if (!IsOpen()) return Fail(dbeNotOpen, name_);
  std::fill(record_.begin(), record_.end(), kBlank);
  current_ = Count() + 1;
  modified_ = false;
}

void DbfFile::AppendBlank() {
  if (!Ready()) return;
  if (!IsOpen()) return Fail(dbeNotOpen, name_);
  if (!CommitBeforeDirectWrite()) return;
  std::fill(record_.begin(), record_.end(), kBlank);
  uint64_t at = RecordPosition(Count() + 1);
  if (!WriteAt(at, record_.data(), record_.size())) return;
  // With AutoFlush off the end mark, as the header, waits for the Flush or Close.
  if (Buffered() && !AutoFlush) {
    eofPending_ = true;
  } else {
    const uint8_t eof = 0x1A;
    if (!WriteAt(at + record_.size(), &eof, 1)) return;
    eofPending_ = false;
  }
  uint8_t saved[32];
  std::memcpy(saved, header_, 32);
  int32_t savedCurrent = current_;
  Put32(header_ + 4, static_cast<uint32_t>(Count() + 1));
  current_ = Count();
  StampToday();
  if (!WriteHeader()) {
    std::memcpy(header_, saved, 32);
    current_ = savedCurrent;
    return;
  }
  modified_ = false;
}

void DbfFile::WriteRecord() {
  if (!Ready()) return;
  if (!CanReadWrite(true, 0xFFFF)) return;
  if (!modified_) return;
  // The entry buffer of a search is not a record of the file; writing it would put bytes
  // behind the counted records.
  if (current_ > Count()) return Fail(dbeRecordRange);
  if (!CommitBeforeDirectWrite()) return;
  if (!WriteAt(RecordPosition(current_), record_.data(), record_.size())) return;
  StampToday();
  if (Buffered() && !AutoFlush) {
    headerPending_ = true;
  } else if (Buffered()) {
    uint16_t before = DbError;
    std::string beforeFile = DbErrorFile;
    if (!WriteAt(0, header_, 32)) {
      PendingIo = DbError ? DbError : EIO;
      DbError = before;
      DbErrorFile = beforeFile;
    }
  } else {
    errno = 0;
    if (::pwrite(fd_, header_, 32, 0) != 32) PendingIo = errno ? errno : EIO;
    CrashPoint();
  }
  modified_ = false;
}

void DbfFile::Zap() {
  if (!Ready()) return;
  if (!IsOpen()) return Fail(dbeNotOpen, name_);
  uint16_t headerLength = Get16(header_ + 8);
  uint8_t eof = 0x1A;
  eofPending_ = false;
  if (!Truncate(headerLength) || !WriteAt(headerLength, &eof, 1)) return;
  current_ = 0;
  modified_ = false;
  Put32(header_ + 4, 0);
  StampToday();
  if (!WriteHeader()) return;
  Flush();
}

void DbfFile::Delete() {
  if (!Ready() || !CanReadWrite(true, 0xFFFF)) return;
  record_[0] = '*';
  modified_ = true;
}

void DbfFile::Recall() {
  if (!Ready() || !CanReadWrite(true, 0xFFFF)) return;
  record_[0] = ' ';
  modified_ = true;
}

bool DbfFile::IsDeleted() { return Ready() && !record_.empty() && record_[0] == '*'; }
bool DbfFile::IsModified() { return Ready() && modified_; }

std::string DbfFile::GetField(uint16_t n) {
  if (!Ready()) return std::string();
  if (!(fd_ >= 0 && current_ != 0 && n >= 1 && n <= fields_.size()) && !CanReadWrite(true, n)) return std::string();
  const FieldDescriptor& d = fields_[n - 1];
  return std::string(reinterpret_cast<const char*>(record_.data()) + d.Offset(), d.Length());
}

std::string_view DbfFile::GetFieldView(uint16_t n) {
  if (!Ready()) return {};
  if (!(fd_ >= 0 && current_ != 0 && n >= 1 && n <= fields_.size()) && !CanReadWrite(true, n)) return {};
  const FieldDescriptor& d = fields_[n - 1];
  return std::string_view(reinterpret_cast<const char*>(record_.data()) + d.Offset(), d.Length());
}

void DbfFile::PrefetchRecord(int32_t r) const {
  if (r >= 1) Prefetch(RecordPosition(r), record_.size());
}

void DbfFile::PutField(uint16_t n, std::string_view value) {
  if (!Ready() || !CanReadWrite(true, n)) return;
  const FieldDescriptor& d = fields_[n - 1];
  size_t len = d.Length();
  // A numeric text may be longer than its field as long as its re-formatted form fits:
  // 3.14159 goes into a field of five with two decimals as " 3.14".
  if (value.size() > len && d.Type() != 'N') return Fail(dbeBadValue);
  if (d.Type() == 'C') {
    // Left-aligned and padded with blanks; all blanks stays all blanks.
    uint8_t* to = record_.data() + d.Offset();
    std::memcpy(to, value.data(), value.size());
    std::memset(to + value.size(), ' ', len - value.size());
    modified_ = true;
    return;
  }
  if (d.Type() == 'N' && d.Decimals() == 0 && value.size() <= len && IsPlainWhole(value)) {
    // A whole number as it is stored: right-aligned as given.
    uint8_t* to = record_.data() + d.Offset();
    std::memset(to, ' ', len - value.size());
    std::memcpy(to + len - value.size(), value.data(), value.size());
    modified_ = true;
    return;
  }
  std::string text(value);
  if (d.Type() == 'C')
    text.append(len - text.size(), ' ');
  else
    text = RightAligned(text, len);
  bool blank = std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
  if (blank) text.assign(len, ' ');
  if (!blank) {
    switch (d.Type()) {
      case 'N': {
        std::string plain;
        if (FormatPlainDecimal(text, d.Decimals(), plain)) {
          if (plain.size() > len) return Fail(dbeBadValue);
          text.assign(len - plain.size(), ' ');
          text += plain;
          break;
        }
        double v;
        if (!ParseDecimal(text, v)) return Fail(dbeBadValue);
        // 1e999 parses to infinity, which must not be stored as the text "inf".
        if (!std::isfinite(v)) return Fail(dbeBadValue);
        char buf[512];
        int w = std::snprintf(buf, sizeof buf, "%*.*f", static_cast<int>(len), d.Decimals(), v);
        // A negative value that rounds to zero keeps its sign in printf ("-0"), which would
        // sort below zero and not be found by a search for 0: it is stored as zero.
        if (w > 0 && std::strchr(buf, '-') && !std::strpbrk(buf, "123456789"))
          w = std::snprintf(buf, sizeof buf, "%*.*f", static_cast<int>(len), d.Decimals(), 0.0);
        if (w < 0 || static_cast<size_t>(w) > len) return Fail(dbeBadValue);
        text.assign(buf, static_cast<size_t>(w));
        break;
      }
      case 'L':
        text[0] = Upper(text[0]);
        if (text != "T" && text != "F") return Fail(dbeBadValue);
        break;
      case 'D': {
        for (auto& c : text)
          if (c == ' ') c = '0';
        if (!std::all_of(text.begin(), text.end(), IsDigit)) return Fail(dbeBadValue);
        int month = (text[4] - '0') * 10 + (text[5] - '0');
        int day = (text[6] - '0') * 10 + (text[7] - '0');
        if (month < 1 || month > 12 || day < 1 || day > 31) return Fail(dbeBadValue);
        break;
      }
      case 'M': {
        int32_t block;
        if (!ParseInt32(text, block) || block <= 0) return Fail(dbeBadValue);
        text = RightAligned(std::to_string(block), len);
        if (text.size() > len) return Fail(dbeBadValue);
        break;
      }
      default: break;
    }
  }
  std::memcpy(record_.data() + d.Offset(), text.data(), len);
  modified_ = true;
}

std::string DbfFile::ReadField(int32_t r, uint16_t n) {
  if (!Ready()) return std::string();
  if (!IsOpen()) {
    Fail(dbeNotOpen, name_);
    return std::string();
  }
  if (n > fields_.size()) {
    Fail(dbeFieldRange);
    return std::string();
  }
  int32_t count = Count();
  if (r < 1 || r > count + 1 || (r == count + 1 && r != current_)) {
    Fail(dbeRecordRange);
    return std::string();
  }
  uint32_t offset = n == 0 ? 0 : fields_[n - 1].Offset();
  size_t len = n == 0 ? 1 : fields_[n - 1].Length();
  bool fromBuffer = r == current_ && (!modified_ || (n != 0 && r == count + 1));
  if (fromBuffer) return std::string(reinterpret_cast<const char*>(record_.data()) + offset, len);
  std::string out(len, ' ');
  if (!ReadAt(RecordPosition(r) + offset, out.data(), len)) return std::string();
  return out;
}

void DbfFile::WriteField(uint16_t n, std::string_view value) {
  if (!Ready() || !CanReadWrite(true, n)) return;
  const FieldDescriptor& d = fields_[n - 1];
  if (value.size() != d.Length()) return Fail(dbeBadValue);
  if (current_ > Count()) return Fail(dbeRecordRange);
  if (!CommitBeforeDirectWrite()) return;
  if (!WriteAt(RecordPosition(current_) + d.Offset(), value.data(), value.size())) return;
  std::memcpy(record_.data() + d.Offset(), value.data(), value.size());
}
