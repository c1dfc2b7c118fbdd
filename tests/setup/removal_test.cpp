// The removal (install --remove): the question first, then whether the
// catalogue goes too; what the setup made goes, the catalogue and the
// settings stay unless the user says otherwise, files of the user stay.
#include "SetupFixture.h"
#include "setup/DistributionFiles.h"
#include "setup/Removal.h"

namespace setup_test {
namespace {

// Runs an installation and then its removal with scripted answers. The launcher folder is emptied
// before each test, so the launchers counted later are the test's own.
class RemovalTest : public SetupFixture {
 protected:
  void SetUp() override {
    SetupFixture::SetUp();
    apps = DataHome() + "/applications";
    std::filesystem::remove_all(apps);
  }
  void TearDown() override {
    // An installation with the group can leave a Program Manager window; it is closed before the
    // base fixture is torn down.
    if (HWND p = FindWindow("progman", nullptr)) SendMessage(p, WM_CLOSE, 0, 0);
    SetupFixture::TearDown();
  }
  // The script has to exist before RunRemoval, whose dialogs take their answers from it in order.
  // What was shown is copied out before the reset destroys the script, so tests read shown and
  // kinds, never script.
  int Remove(const std::string& folder, std::vector<Answer> answers) {
    script = std::make_unique<DialogScript>(std::move(answers));
    int status = setup::RunRemoval(folder);
    rt::testing::PumpUntilIdle();
    shown = script->shown;
    kinds = script->Kinds();
    script.reset();
    return status;
  }
  std::string apps;
};

// A No or a close at the first question ends the removal there. After a Yes the second answer
// decides the catalogue, and the Ok dismisses the closing message.
TEST_F(RemovalTest, RemovesWhatTheSetupMadeAndKeepsTheCatalogueWhenAsked) {
  struct Case {
    const char* what;
    std::vector<Answer> answers;
    bool removed, catalogueGone;
    std::vector<std::string> kinds;
  } cases[] = {
      {"Nein", {Answer::kNo}, false, false, {"question"}},
      {"the title bar's close", {Answer::kClose}, false, false, {"question"}},
      {"keeping the catalogue", {Answer::kYes, Answer::kNo, Answer::kOk}, true, false, {"question", "question", "message"}},
      {"the catalogue too", {Answer::kYes, Answer::kYes, Answer::kOk}, true, true, {"question", "question", "message"}},
  };
  for (bool userFile : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (userFile ? ", with a file of the user's" : ""));
      std::string dir = target / "Diskora";
      ASSERT_TRUE(Install(dir, {Answer::kYes}, true));
      // Without this the later check for an empty launcher folder could pass with nothing ever
      // made.
      ASSERT_EQ(ListDir(apps).size(), 2u);
      // The catalogue as the player leaves it, in the case it writes.
      for (const char* name : {"CD_MAIN.DBF", "CD_TITLE.DBF", "CD_ID.TBX", "LFD_NR.TBX", "TITEL.TBX", "INTERPR.TBX",
                               "TITLE.TBX", "DISKORAX.INI"})
        WriteFile(dir + "/" + name, name);
      if (userFile) WriteFile(dir + "/meine Notizen.txt", "mine");
      // Taken after the catalogue and the user's file are written, so a refused removal is held to
      // those too.
      std::map<std::string, std::string> before = Snapshot(target.path());
      std::map<std::string, std::string> dataBefore = Snapshot(DataHome());

      // The status is 0 for a refused removal as well as a completed one.
      EXPECT_EQ(Remove(dir, c.answers), 0);
      EXPECT_EQ(kinds, c.kinds);
      if (!c.removed) {
        EXPECT_EQ(Snapshot(target.path()), before);
        EXPECT_EQ(Snapshot(DataHome()), dataBefore);
        // The continue skips the cleanup at the loop's end, so the folder is removed here for the
        // next case to install afresh.
        std::filesystem::remove_all(dir);
        continue;
      }
      EXPECT_EQ(shown.back().text, "Diskora wurde entfernt.");
      std::vector<std::string> left;
      // The settings file shares the catalogue's fate: with a Yes to the second question
      // DISKORAX.INI goes as well.
      if (!c.catalogueGone)
        left = {"CD_ID.TBX", "CD_MAIN.DBF", "CD_TITLE.DBF", "DISKORAX.INI", "INTERPR.TBX", "LFD_NR.TBX", "TITEL.TBX",
                "TITLE.TBX"};
      if (userFile) left.insert(left.begin(), "meine Notizen.txt");
      // Sorting is by byte value, so the lower-case "meine Notizen.txt" moves from the front to
      // behind "TITLE.TBX".
      std::sort(left.begin(), left.end());
      EXPECT_EQ(ListDir(dir), left);
      // left is empty only when the catalogue goes and there is no user file; otherwise the folder
      // must survive.
      EXPECT_EQ(IsDirectory(dir), !left.empty()) << "an empty folder goes too";
      EXPECT_TRUE(ListDir(apps).empty()) << "both launchers go";
      for (int size : setup::kIconSizes) EXPECT_FALSE(Exists(DataHome() + "/icons/" + setup::IconPath(size)));
      EXPECT_TRUE(Exists(systemLibrary)) << "the shared 3D look stays";
      std::filesystem::remove_all(dir);
    }
  }
}

}  // namespace
}  // namespace setup_test
