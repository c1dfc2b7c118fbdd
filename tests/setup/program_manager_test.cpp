// The group through the runtime's Program Manager: started when none runs
// and closed after its acknowledgement, left running when it was there, left
// alone when the check box is cleared; a second installation leaves one
// launcher, and the launcher passes desktop-file-validate.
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
  // Made beforehand so that no question joins kinds; the blank in its name is what puts the quotes
  // in the Exec line below to the test.
  mkdir(dir.c_str(), 0755);
  EXPECT_TRUE(Install(dir, {}, true));
  EXPECT_EQ(kinds, std::vector<std::string>{"end"}) << "no message: the group was made";
  EXPECT_EQ(FindWindow("progman", nullptr), 0);
  EXPECT_EQ(dialog->serverWindow, 0);
  EXPECT_EQ(dialog->pendingDde, 0u);
  std::vector<std::string> launchers = ListDir(apps);
  ASSERT_EQ(launchers.size(), 1u);
  std::string entry = ReadFile(apps + "/" + launchers[0]);
  // The newlines on both sides match a whole line, so neither a key that merely ends in Name nor a
  // longer value passes.
  EXPECT_NE(entry.find("\nName=Diskora 1.0\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nExec=\"" + dir + "/diskorax.exe\"\n"), std::string::npos) << entry;
  // The validator is optional: where the shell does not find it, this check is left out.
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("desktop-file-validate '" + apps + "/" + launchers[0] + "'").c_str()), 0);
  }
}

TEST_F(ProgramManagerTest, ARunningServiceStaysAndASecondInstallationLeavesOneLauncher) {
  ASSERT_GE(WinExec("progman.exe", SW_SHOWMINIMIZED), 33u);
  HWND running = FindWindow("progman", nullptr);
  ASSERT_NE(running, 0);
  EXPECT_TRUE(Install(target.path(), {}, true));
  // A library found in the system directory would be kept, so it is removed to make the second
  // installation copy it again.
  unlink(systemLibrary.c_str());
  EXPECT_TRUE(Install(target.path(), {}, true));
  EXPECT_EQ(kinds, std::vector<std::string>{"end"});
  // The same handle shows that the service was neither closed nor started anew.
  EXPECT_EQ(FindWindow("progman", nullptr), running);
  EXPECT_EQ(ListDir(apps).size(), 1u);
}

}  // namespace
}  // namespace setup_test
