// Engine-wide error state and the translation of errno into classic system error numbers.
#include "tables/DbError.h"

#include <cerrno>
#include <sys/stat.h>

uint16_t DbError = 0;
std::string DbErrorFile;
bool AutoFlush = true;

namespace tables {

int PendingIo = 0;

// Reports pending input or output as an error once and clears the mark. It replaces an earlier
// DbError, unlike Fail, and answers false so that a caller can return it directly.
bool CollectPendingIo() {
  PendingIo = 0;
  DbError = dbePendingIo;
  return false;
}

void Fail(uint16_t code, const std::string& file) {
  // The first error wins: later ones, often its consequences, are dropped until DbError is 0
  // again.
  if (DbError != 0) return;
  DbError = code;
  if (!file.empty()) DbErrorFile = file;
}

static bool DirectoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint16_t SystemError(int err, const std::string& path) {
  switch (err) {
    // ENOENT does not tell which part is missing. For "/data/x.dbf" the answer is file not found
    // if "/data" is a directory, else path not found.
    case ENOENT: return (path.empty() || DirectoryOf(path)) ? dbeFileNotFound : dbePathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dbePathNotFound;
    case EMFILE:
    case ENFILE: return dbeTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return dbeAccessDenied;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EXDEV: return 17;
    case EEXIST: return 80;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dbeShortWrite;  // a full disk is a write that came up short
    case EIO: return 31;               // general failure
    // Other codes pass unchanged if they fit 16 bits; the rest become a general failure.
    default: return err > 0 && err < 0xFFFF ? static_cast<uint16_t>(err) : 31;
  }
}

}  // namespace tables
