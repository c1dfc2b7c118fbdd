// The group through the runtime's Program Manager: started when none runs
// and closed after its acknowledgement, left running when it was there, left
// alone when the check box is cleared; the launchers of the player (with its
// theme icon and main categories) and of the removal; a second installation
// leaves the same two, and each passes desktop-file-validate.
#include <cstdlib>

#include "SetupFixture.h"
#include "runtime/shell.h"

namespace setup_test {
namespace {

class ProgramManagerTest : public SetupFixture {
 protected:
  void SetUp() override {
    SetupFixture::SetUp();
    apps = std::string(std::getenv("XDG_DATA_HOME")) + "/applications";
    // Launchers left by an earlier test would otherwise be counted among those ListDir finds.
    std::filesystem::remove_all(apps);
    std::filesystem::remove_all(std::string(std::getenv("XDG_CONFIG_HOME")) + "/menus");
  }
  void TearDown() override {
    // A service still running would be found by the next test, which may expect to begin without
    // one.
    if (HWND p = FindWindow("progman", nullptr)) SendMessage(p, WM_CLOSE, 0, 0);
    SetupFixture::TearDown();
  }
  std::string apps;
};

TEST_F(ProgramManagerTest, WithTheCheckBoxClearedProgramManagerIsNotTouched) {
  EXPECT_TRUE(Install(target.path(), {}, false));
  EXPECT_EQ(FindWindow("progman", nullptr), 0);
  EXPECT_TRUE(ListDir(apps).empty());
}

TEST_F(ProgramManagerTest, AServiceTheSetupStartedMakesTheGroupAndIsClosedAfterItsAnswer) {
  ASSERT_EQ(FindWindow("progman", nullptr), 0);
  std::string dir = target / "Mein Diskora";
  mkdir(dir.c_str(), 0755);
  EXPECT_TRUE(Install(dir, {}, true));
  EXPECT_EQ(kinds, std::vector<std::string>{"end"}) << "no message: the group was made";
  EXPECT_EQ(FindWindow("progman", nullptr), 0);
  EXPECT_EQ(dialog->serverWindow, 0);
  EXPECT_EQ(dialog->pendingDde, 0u);
  std::vector<std::string> launchers = ListDir(apps);
  ASSERT_EQ(launchers.size(), 2u);
  std::string player, removal;
  for (const std::string& l : launchers) {
    std::string entry = ReadFile(apps + "/" + l);
    (entry.find("\nName=Diskora 1.0\n") != std::string::npos ? player : removal) = entry;
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
      EXPECT_EQ(std::system(("desktop-file-validate '" + apps + "/" + l + "'").c_str()), 0);
    }
  }
  EXPECT_NE(player.find("\nExec=\"" + dir + "/diskorax.exe\" %U\n"), std::string::npos) << player;
  EXPECT_NE(player.find("\nMimeType=application/x-cue;x-content/audio-cdda;\n"), std::string::npos) << player;
  EXPECT_NE(player.find("\nIcon=diskora\n"), std::string::npos) << player;
  EXPECT_NE(player.find("\nCategories=AudioVideo;Audio;Player;X-Diskora-diskora;\n"), std::string::npos) << player;
  EXPECT_NE(removal.find("\nName=Diskora entfernen\n"), std::string::npos) << removal;
  EXPECT_NE(removal.find("\nExec=\"" + dir + "/install\" --remove\n"), std::string::npos) << removal;
}

TEST_F(ProgramManagerTest, ARunningServiceStaysAndASecondInstallationLeavesOneLauncher) {
  ASSERT_GE(WinExec("progman.exe", SW_SHOWMINIMIZED), 33u);
  HWND running = FindWindow("progman", nullptr);
  ASSERT_NE(running, 0);
  EXPECT_TRUE(Install(target.path(), {}, true));
  unlink(systemLibrary.c_str());
  EXPECT_TRUE(Install(target.path(), {}, true));
  EXPECT_EQ(kinds, std::vector<std::string>{"end"});
  EXPECT_EQ(FindWindow("progman", nullptr), running);
  EXPECT_EQ(ListDir(apps).size(), 2u) << "the player's and the removal's launcher, once each";
}

}  // namespace
}  // namespace setup_test
