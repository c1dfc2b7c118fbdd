/*
 * Maps the table engine's error codes to short lower-case phrases without a full stop, fit to
 * follow a colon. A code with no case here still gets a text, ending in its decimal number.
 */
#include "catalogue/tool/EngineError.h"

#include "tables/DbError.h"

namespace diskorax {

std::string EngineErrorText(uint16_t code) {
  switch (code) {
    case dbeFileNotFound: return "no such file";
    case dbePathNotFound: return "no such folder";
    case dbeTooManyOpenFiles: return "too many open files";
    case dbeAccessDenied: return "access denied";
    case dbeShortRead: return "the file ends too early";
    case dbeShortWrite: return "cannot write (disk full?)";
    case dbeNoMemory: return "out of memory";
    case dbeBadTable: return "not a dBASE table";
    case dbeIndexDamaged: return "an index is damaged";
    default: return "table engine error " + std::to_string(code);
  }
}

}  // namespace diskorax
