// The command text for Program Manager: the plain form for a plain target,
// quoting that keeps blanks, commas, brackets and apostrophes of a target
// from splitting or reshaping it, and what such a text makes of the launcher.
#include <cstdlib>

#include "SetupTestSupport.h"
#include "runtime/shell.h"
#include "setup/GroupCommands.h"

namespace setup_test {
namespace {

TEST(GroupCommands, TheItemArgumentQuotesWhatWouldSplitOrReshapeIt) {
  struct Case {
    const char* directory;
    const char* item;
  } cases[] = {
      {"/opt/diskorax", "/opt/diskorax/diskorax.exe,Diskora 1.0,/opt/diskorax/diskorax.exe"},
      {"/", "/diskorax.exe,Diskora 1.0,/diskorax.exe"},
      {"/opt/mein dir", "'/opt/mein dir/diskorax.exe',Diskora 1.0,/opt/mein dir/diskorax.exe"},
      {"/opt/a,b", "\"/opt/a,b/diskorax.exe\",Diskora 1.0,\"/opt/a,b/diskorax.exe\""},
      {"/opt/it's [x]", "\"'/opt/it'\\''s [x]/diskorax.exe'\",Diskora 1.0,\"/opt/it's [x]/diskorax.exe\""},
      {"/opt/M\xFCller", "/opt/M\xFCller/diskorax.exe,Diskora 1.0,/opt/M\xFCller/diskorax.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    EXPECT_EQ(setup::ItemArgument(c.directory), c.item);
  }
  EXPECT_EQ(setup::GroupCommandText(setup::ItemArgument("/opt/diskorax"), "Diskora"),
            "[CreateGroup(Diskora)][AddItem(/opt/diskorax/diskorax.exe,Diskora 1.0,/opt/diskorax/diskorax.exe)]");
}

TEST(GroupCommands, QuotesAndControlCharactersCannotBeNamed) {
  for (const char* ok : {"/opt/a b", "/opt/a,b()[]", "/opt/it's", "/opt/\xE4\xF6\xFC", "/opt/$HOME;`x`"}) {
    EXPECT_TRUE(setup::CanNameInCommands(ok)) << ok;
  }
  for (const char* bad : {"/opt/a\"b", "/opt/a\nb", "/opt/a\tb", "/opt/a\x7F", "/opt/100%", "/opt/a\x81", "/opt/a\x9D"}) {
    EXPECT_FALSE(setup::CanNameInCommands(bad)) << bad;
  }
}

// What Program Manager makes of the text: one launcher whose Exec names the
// whole path as one word.
TEST(GroupCommands, TheLauncherStartsThePlayerWhateverTheDirectoryHolds) {
  InitSetupProgram();
  struct Case {
    const char* directory;
    const char* exec;
  } cases[] = {
      {"/opt/diskorax", "Exec=/opt/diskorax/diskorax.exe"},
      {"/opt/mein dir", "Exec=\"/opt/mein dir/diskorax.exe\""},
      {"/opt/it's, (1) [x] $y", "Exec=\"/opt/it's, (1) [x] \\\\$y/diskorax.exe\""},
      {"/opt/M\xFCller", "Exec=/opt/M\xC3\xBCller/diskorax.exe"},
      {"/opt/a\\b 100%", "Exec=\"/opt/a\\\\\\\\b 100%%/diskorax.exe\""},
  };
  std::string apps = std::string(std::getenv("XDG_DATA_HOME")) + "/applications";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    ASSERT_TRUE(rt::ExecuteProgmanCommands(setup::GroupCommandText(setup::ItemArgument(c.directory), "Diskora")));
    std::vector<std::string> launchers = ListDir(apps);
    ASSERT_EQ(launchers.size(), 1u) << "one launcher, the same one each time";
    std::string entry = ReadFile(apps + "/" + launchers[0]);
    EXPECT_NE(entry.find("\nName=Diskora 1.0\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find(std::string("\n") + c.exec + "\n"), std::string::npos) << entry;
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
      EXPECT_EQ(std::system(("desktop-file-validate '" + apps + "/" + launchers[0] + "'").c_str()), 0);
    }
  }
}

}  // namespace
}  // namespace setup_test
