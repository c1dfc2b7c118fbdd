// The files the setup installs and where each goes.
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
// and, not packed:
//
//   libruntime.so   the runtime library the programs are linked with; the
//                   setup needs it to start, the player finds it beside itself
//   install         the setup program, which removes Diskora again when
//                   started from the target directory with --remove
//   diskora-catalogue  the catalogue from the command line
//   icons/hicolor/<N>x<N>/apps/diskora.png
//                   the player's icon for the launcher, into the user's icon
//                   theme folder ($XDG_DATA_HOME/icons)
//   manifest.txt    what each of the others expands to (Manifest.h)
#pragma once

#include <string>
#include <vector>

namespace setup {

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
inline constexpr const char* kSetupProgram = "install";
inline constexpr const char* kCatalogueTool = "diskora-catalogue";
inline constexpr const char* kPlayerProgram = "diskorax.exe";
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// "hicolor/<N>x<N>/apps/diskora.png": below "icons/" in the distribution and
// below the icon folder of the user's data home.
std::string IconPath(int size);

// Every name of the distribution the setup reads, in the order it installs
// them (the manifest itself not included).
std::vector<std::string> DistributionNames();

// `directory`, a slash unless it is the root, and `name`.
std::string JoinPath(const std::string& directory, const std::string& name);

bool IsPackedName(const std::string& name);   // ends in '_'

}  // namespace setup
