// The player's command line: DISKORAX [/r] [IMAGE | DEVICE].
//
// "/r" (or "/R") first rebuilds the catalogue's indexes. A disc image or a
// drive after it is what the player plays in this run, in place of the
// configured drive. Desktops pass a chosen file as a path (%f) or as a URI
// (%U): "file://" URIs become their paths, and an audio CD comes as
// "cdda://sr0" (the drive's device name), which becomes /dev/sr0.
#pragma once

#include <string>

namespace diskorax {

struct CommandLine {
  bool rebuildIndexes = false;
  std::string drive;   // empty: the configured drive
};

CommandLine ReadCommandLine(int argc, char** argv);
// A path or URI as a desktop hands it over, as a drive or image name.
std::string DriveFromArgument(const std::string& argument);

}  // namespace diskorax
