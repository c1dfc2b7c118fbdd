// player-theme-icons: writes the player's icon for the desktop's icon theme
// (see ThemeIcons.h). Run by the build (target diskora_icons).
//
//   player-theme-icons <root>     writes <root>/hicolor/<N>x<N>/apps/diskora.png
#include <cstdio>
#include <string>

#include "ThemeIcons.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: player-theme-icons <root>\n");
    return 2;
  }
  std::string error;
  if (!art::ThemeIcons::WriteAll(argv[1], &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
