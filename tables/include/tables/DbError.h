// Engine-wide state of the table engine: the sticky error, the file it concerns, AutoFlush.
//
// Every engine operation returns at once while DbError is non-zero; only the host sets it
// back to 0. Codes below 300 (other than 100..103) are operating-system errors in their
// classic numbering (2 file not found, 3 path not found, 5 access denied, ...); see
// SystemError().
//
// One thread: this state, like the whole engine, belongs to the one thread that uses the
// tables (the program's own). Nothing here is locked, and a second thread calling into the
// engine would see and set the first one's errors.
#pragma once

#include <cstdint>
#include <string>

extern uint16_t DbError;
extern std::string DbErrorFile;
extern bool AutoFlush;

enum : uint16_t {
  dbeFileNotFound = 2,
  dbePathNotFound = 3,
  dbeTooManyOpenFiles = 4,
  dbeAccessDenied = 5,
  dbeShortRead = 100,
  dbeShortWrite = 101,
  dbeMemoNotBound = 102,
  dbeNotOpen = 103,
  dbePendingIo = 300,
  dbeNoMemory = 301,
  dbeRenameOpen = 302,
  dbeBadTable = 303,
  dbeFixed = 304,
  dbeDuplicateField = 305,
  dbeBadFieldName = 306,
  dbeBadFieldType = 307,
  dbeBadFieldLength = 308,
  dbeBadDecimals = 309,
  dbeNoFields = 310,
  dbeNotFixed = 311,
  dbeNoRecord = 312,
  dbeRecordRange = 313,
  dbeFieldRange = 314,
  dbeBadValue = 315,
  dbeNoDataFile = 351,
  dbeBadIndex = 352,
  dbeNoEntry = 353,
  dbeIndexEmpty = 354,
  // An index whose header or pages contradict themselves or the table (bad entry count or
  // child page, a record without its entry, a free page in use), found at opening or in
  // use. Rebuild the index (Reindex) to recover.
  dbeIndexDamaged = 355,
  dbeTooManyIndexes = 401,
  dbeNoSuchField = 402,
  dbeNeedsIndex = 403,
  dbeIndexRefused = 404,
};

namespace tables {

// An operating-system failure that no operation has collected yet; the next engine
// operation turns it into 300.
extern int PendingIo;

// The common entry test of every engine operation: false (do nothing) while an error is
// set; a pending I/O error becomes 300 first. Inline: every field access asks it.
bool CollectPendingIo();
inline bool Ready() {
  if (DbError != 0) return false;
  if (PendingIo != 0) return CollectPendingIo();
  return true;
}

// Sets DbError (and DbErrorFile when a file name is given) unless an error is already set.
void Fail(uint16_t code, const std::string& file = std::string());

// Translates an errno value into the classic system error number stored in DbError.
uint16_t SystemError(int err, const std::string& path = std::string());

}  // namespace tables
