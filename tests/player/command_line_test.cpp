// The player's command line: "/r" first, then a disc image or drive, as a
// path or as the URI a desktop passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/CommandLine.h"

namespace {

diskorax::CommandLine Read(std::vector<std::string> args) {
  args.insert(args.begin(), "DISKORAX");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return diskorax::ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(PlayerCommandLine, ReadsTheRebuildFlagAndTheDrive) {
  struct Case {
    std::vector<std::string> args;
    bool rebuild;
    std::string drive;
  };
  const Case cases[] = {
      {{}, false, ""},
      {{"/r"}, true, ""},
      {{"/R", "disc.cue"}, true, "disc.cue"},
      {{"/home/j\xC3\xBCrgen/Meine CD.cue"}, false, "/home/j\xC3\xBCrgen/Meine CD.cue"},
      {{"disc.cue", "/r"}, false, "disc.cue"},   // the flag counts only first
      {{"file:///home/j%C3%BCrgen/Meine%20CD.cue"}, false, "/home/j\xC3\xBCrgen/Meine CD.cue"},
      {{"FILE://localhost/tmp/a.cue"}, false, "/tmp/a.cue"},
      {{"cdda://sr0/"}, false, "/dev/sr0"},
      {{"cdda:///dev/sr1"}, false, "/dev/sr1"},
      {{"/dev/cdrom"}, false, "/dev/cdrom"},
      {{"file://"}, false, ""},   // no path at all: the configured drive
  };
  for (const Case& c : cases) {
    diskorax::CommandLine line = Read(c.args);
    std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(line.rebuildIndexes, c.rebuild) << shown;
    EXPECT_EQ(line.drive, c.drive) << shown;
  }
}

}  // namespace
