// The files the setup installs and the copy of one of them.
//
// The distribution directory holds the packed files (SZDD, made by
// szdd-pack) and the read-me file as it is:
//
//   diskorax.ex_  -> diskorax.exe   the player          target directory
//   diskorax.hl_  -> diskorax.hlp   its help            target directory
//   koractls.dl_  -> koractls.dll   the control library target directory
//   readme.txt    -> readme.txt     (not packed)        target directory
//   bestell.tx_   -> bestell.txt    the order form      target directory
//   ctl3dv2.dl_   -> ctl3dv2.dll    the 3D look         system directory,
//                                                       only when missing there
//
// and the runtime library the programs are linked with, "libruntime.so",
// not packed, which the setup program itself needs to start; it goes into
// the target directory with the player, whose programs find it beside
// themselves.
#pragma once

#include <string>

namespace setup {

class CopyProgressDialog;

struct FileEntry {
  const char* source;
  const char* target;
};

inline constexpr int kProgramFiles = 5;
inline constexpr FileEntry kFiles[6] = {
    {"diskorax.ex_", "diskorax.exe"}, {"diskorax.hl_", "diskorax.hlp"}, {"koractls.dl_", "koractls.dll"},
    {"readme.txt", "readme.txt"},     {"bestell.tx_", "bestell.txt"},   {"ctl3dv2.dl_", "ctl3dv2.dll"},
};
inline constexpr const char* kRuntimeLibrary = "libruntime.so";
inline constexpr const char* kPlayerProgram = "diskorax.exe";

// `directory`, a slash unless it is the root, and `name`.
std::string JoinPath(const std::string& directory, const char* name);

// The name of the file that failed; empty when the copy went well.
struct CopyResult {
  bool ok = true;
  std::string failedFile;
};

// Expands (or copies) `source` to `target` and moves the meter to `percent`.
// The new file is written beside the target and put in its place only when
// it is whole, so a failure (a full disk, a read-only directory, a damaged
// packed file) leaves an earlier file of that name as it was. A source that
// is the target itself is left alone. `progress` may be null.
CopyResult CopyDistributionFile(const std::string& source, const std::string& target, int percent, bool program,
                                CopyProgressDialog* progress);

}  // namespace setup
