// File names at the runtime's edge.
//
// Inside the runtime every text is Windows-1252, file names included: the
// programs build paths from their own directory, from a file dialog's answer,
// from a settings value, and show them in dialogs. The file system's names are
// UTF-8. The conversion happens in one place, here, at every call that hands a
// name to the system (open, stat, directory lists, program start, library load)
// and at every call that takes a name from it (the program's own path, the
// environment, a directory entry), so that "/home/jürgen" is the same folder for
// every service.
//
// A name on disk that Windows-1252 cannot write (a folder in Cyrillic, bytes
// that are not UTF-8) has no inside spelling. It is never folded into a near
// miss ('?' for the letter) that would name another file or none: the runtime
// says so on standard error and the services treat the name as not found.
//
// The table engine (tables/) knows nothing of the runtime and works in the
// file system's spelling: its host hands it DiskName of the inside path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/export.h"

RT_API_BEGIN

namespace rt {

// The file system's spelling of an inside name. Every Windows-1252 text has one.
std::string DiskName(std::string_view ansiName);

// The inside spelling of a name from the file system, or nothing when the code
// page cannot write it.
std::optional<std::string> InsideName(std::string_view diskName);

// As InsideName, and when there is no inside spelling the runtime tells it once
// per name on standard error, naming `what` ("the program's folder", ...), and
// answers "".
std::string InsideNameOrReport(std::string_view diskName, const char* what);

// True when a name from the file system has an inside spelling.
bool IsWritableInside(std::string_view diskName);

}  // namespace rt

RT_API_END
