// Program Manager commands: the command text grammar, and the desktop menu
// files they turn into, checked by desktop-file-validate and an XML parser.
// Every test writes under a temporary XDG_DATA_HOME / XDG_CONFIG_HOME.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DesktopExecLine.h"
#include "runtime/shell.h"
#include "runtime/text.h"
#include "shell/CommandLine.h"
#include "shell/DesktopMenu.h"
#include "shell/ProgmanCommands.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A missing file reads as an empty string, so the searches for a line in it fail with an empty
// text printed.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Gives each test its own folder. The Progman commands find it through the two XDG variables,
// while the tests build a DesktopMenu from data_ and config_ to ask for the same file names. The
// variables and the two members must therefore name the same places.
class MenuHome : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a temporary folder this leaves before the variables are set, so they never point at
    // a wrong place.
    ASSERT_TRUE(tmp_.ok());
    root_ = tmp_.path();
    data_ = root_ + "/data";
    config_ = root_ + "/config";
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
  }
  // Lists regular files only, relative to root_, so folders left empty do not count. They are
  // sorted because a directory is read in no fixed order, and tests compare the whole list or pick
  // an entry by its index.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    // The recursive iterator would throw on a folder that does not exist.
    if (!fs::exists(root_)) return files;
    for (auto& e : fs::recursive_directory_iterator(root_))
      if (e.is_regular_file()) files.push_back(e.path().string().substr(root_.size() + 1));
    std::sort(files.begin(), files.end());
    return files;
  }
  // Asks for an empty output as well as exit code 0, since the validator can print a warning and
  // still succeed.
  void ExpectValid(const std::string& file) {
    std::string out;
    EXPECT_EQ(testsupport::RunProcessCapture({"desktop-file-validate", "--no-hints", file}, &out), 0)
        << file << "\n" << out;
    EXPECT_EQ(out, "") << "desktop-file-validate warns about " << file;
  }
  // Python's XML parser fails on a malformed file, which gives a nonzero exit code. The printed
  // list holds every Category element, so a second one in the menu would fail the comparison too.
  void ExpectWellFormedMenu(const std::string& file, const std::string& category) {
    std::string out;
    std::string script =
        "import sys, xml.dom.minidom as m\n"
        "d = m.parse(sys.argv[1])\n"
        "print(d.documentElement.tagName, [c.firstChild.data for c in d.getElementsByTagName('Category')])\n";
    ASSERT_EQ(testsupport::RunProcessCapture({"python3", "-c", script, file}, &out), 0) << out;
    EXPECT_EQ(out, "Menu ['" + category + "']\n");
  }

  testsupport::TempDir tmp_{"diskora-menu"};
  std::string root_, data_, config_;
};

}  // namespace

TEST(ProgmanCommands, ParsesTheCommandText) {
  using Args = std::vector<std::string>;
  // Takes the text's only command. A parse failure or another number of commands gives the name
  // "<failed>", which no row expects, so the row fails without reading an empty result.
  auto one = [](const char* text) {
    auto c = rt::ParseProgmanCommands(text);
    return c && c->size() == 1 ? (*c)[0] : rt::ProgmanCommand{"<failed>", {}};
  };
  struct Case {
    const char* text;
    const char* name;
    // Blanks around an argument are cut and those inside it stay: " /a b/x " gives "/a b/x".
    // Nothing between two commas is an empty argument, so (cmd,,icon) has three, while () has
    // none. Quotes keep commas and parentheses as text.
    Args args;
  } cases[] = {
      {"[CreateGroup(Diskora)]", "CreateGroup", {"Diskora"}},
      {"  [ AddItem ( /a b/x , Mein Titel ,/i.png ) ]  ", "AddItem", {"/a b/x", "Mein Titel", "/i.png"}},
      {"[AddItem(\"/opt/x (alt)/p, q\",\"T, mit Komma\")]", "AddItem", {"/opt/x (alt)/p, q", "T, mit Komma"}},
      {"[AddItem(cmd,,icon)]", "AddItem", {"cmd", "", "icon"}},
      {"[Reload]", "Reload", {}},
      {"[ShowGroup()]", "ShowGroup", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    rt::ProgmanCommand cmd = one(c.text);
    EXPECT_EQ(cmd.name, c.name);
    EXPECT_EQ(cmd.args, c.args);
  }
  auto two = rt::ParseProgmanCommands(
      "[CreateGroup(Diskora)][AddItem(/opt/d/DISKORAX.EXE,Diskora 1.0,/opt/d/DISKORAX.EXE)]");
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[1].args, (Args{"/opt/d/DISKORAX.EXE", "Diskora 1.0", "/opt/d/DISKORAX.EXE"}));

  // Refused here are missing brackets, text outside them, an open quote, text after a closing
  // quote, an unquoted inner parenthesis, a command without a name, seventeen arguments and a
  // hyphen in a name.
  for (const char* bad : {"", "   ", "CreateGroup(A)", "[CreateGroup(A)", "[CreateGroup(A]", "[(A)]",
                          "[CreateGroup(A)]x", "[A(\"open)]", "[A(\"q\" x)]", "[A(b(c))]", "[A(b)c]",
                          "[A(a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q)]", "[A-B(x)]"}) {
    EXPECT_FALSE(rt::ParseProgmanCommands(bad)) << bad;
  }
  // There is a limit on length too: this text is well formed and fails only by its 70000
  // characters.
  EXPECT_FALSE(rt::ParseProgmanCommands("[A(" + std::string(70000, 'x') + ")]"));
}

TEST_F(MenuHome, GroupAndItemBecomeValidMenuFiles) {
  ASSERT_TRUE(rt::ExecuteProgmanCommands(
      "[CreateGroup(Diskora)][AddItem(/opt/d/DISKORAX.EXE,Diskora 1.0,/opt/d/DISKORAX.EXE)]"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"config/menus/applications-merged/diskora-diskora.menu",
                                                "data/applications/diskora-diskora-diskora-1-0-e812d19d.desktop",
                                                "data/desktop-directories/diskora-diskora.directory"}));
  // Index 1 is the launcher because the list is sorted: config comes before data, and applications
  // before desktop-directories.
  std::string desktop = data_ + "/applications/" + fs::path(Files()[1]).filename().string();
  ExpectValid(desktop);
  ExpectValid(data_ + "/desktop-directories/diskora-diskora.directory");
  ExpectWellFormedMenu(config_ + "/menus/applications-merged/diskora-diskora.menu", "X-Diskora-diskora");

  std::string entry = Slurp(desktop);
  EXPECT_NE(entry.find("\nName=Diskora 1.0\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nExec=/opt/d/DISKORAX.EXE\n"), std::string::npos) << entry;
  // This category is what joins the parts: the menu file checked above asks for it, so the
  // launcher appears in the group.
  EXPECT_NE(entry.find("\nCategories=X-Diskora-diskora;\n"), std::string::npos) << entry;
  EXPECT_NE(Slurp(data_ + "/desktop-directories/diskora-diskora.directory").find("\nName=Diskora\n"),
            std::string::npos);
}

// The eleventh argument of AddItem gives the launcher its main categories;
// an icon in an icon theme's folder is named by its theme name.
TEST_F(MenuHome, MainCategoriesAndThemeIcons) {
  struct Case {
    const char* icon;
    // Empty entries are dropped and the group's own category is put last: "AudioVideo;;Audio;"
    // becomes AudioVideo, Audio and then X-Diskora-diskora.
    const char* categories;
    // Only the icon under icons/hicolor/48x48/apps is named without path and ending.
    // /opt/icons/x/apps/disc.png has one folder between icons and apps instead of two and keeps
    // its path, and an .EXE gives the general program icon.
    const char* iconLine;
    const char* categoriesLine;
  } cases[] = {
      {"/home/a/.local/share/icons/hicolor/48x48/apps/diskora.png", "AudioVideo;Audio;Player", "Icon=diskora",
       "Categories=AudioVideo;Audio;Player;X-Diskora-diskora;"},
      {"/opt/bilder/disc.png", "AudioVideo;;Audio;", "Icon=/opt/bilder/disc.png",
       "Categories=AudioVideo;Audio;X-Diskora-diskora;"},
      {"/opt/icons/x/apps/disc.png", "", "Icon=/opt/icons/x/apps/disc.png", "Categories=X-Diskora-diskora;"},
      {"/opt/d/DISKORAX.EXE", "", "Icon=application-x-executable", "Categories=X-Diskora-diskora;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    // The commas are counted: the icon is argument 3, and the eight commas after it make the
    // categories argument 11.
    ASSERT_TRUE(rt::ExecuteProgmanCommands(std::string("[CreateGroup(Diskora)][AddItem(/opt/d/DISKORAX.EXE,Diskora 1.0,") +
                                           c.icon + ",,,,,,,," + c.categories + ")]"));
    rt::DesktopMenu menu(data_, config_);
    std::string desktop = menu.ItemFile("Diskora", "Diskora 1.0");
    ExpectValid(desktop);
    std::string entry = Slurp(desktop);
    EXPECT_NE(entry.find(std::string("\n") + c.iconLine + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find(std::string("\n") + c.categoriesLine + "\n"), std::string::npos) << entry;
    // Deleting the group takes the launcher along, whatever its main categories.
    ASSERT_TRUE(rt::ExecuteProgmanCommands("[DeleteGroup(Diskora)]"));
    // Also the starting point for the next row, which would otherwise find this row's launcher
    // under the same title.
    EXPECT_TRUE(Files().empty());
  }
  // A blank, an equals sign and a backslash each make the list unusable, and the item is refused
  // as a whole, not written without its categories.
  for (const char* bad : {"Audio Video", "Audio;X=Y", "Audio\\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(rt::ExecuteProgmanCommands(std::string("[CreateGroup(Diskora)][AddItem(/x,T,,,,,,,,,") + bad + ")]"));
    rt::DesktopMenu menu(data_, config_);
    EXPECT_FALSE(fs::exists(menu.ItemFile("Diskora", "T")));
  }
  EXPECT_FALSE(rt::ExecuteProgmanCommands("[CreateGroup(Diskora)][AddItem(/x,T,,,,,,,,,Audio,,dreizehn)]"))
      << "thirteen arguments are too many";
}

// The twelfth argument: the media types the program opens. The launcher says
// so and its Exec line takes what the desktop hands it (%U).
TEST_F(MenuHome, MediaTypesOpenWithTheProgram) {
  struct Case {
    const char* types;
    // One bad type refuses the whole item. A type needs exactly one slash with text before it, and
    // neither blanks nor an equals sign.
    bool taken;
    const char* exec;
    const char* mimeLine;   // nullptr: no MimeType line
  } cases[] = {
      {"application/x-cue;x-content/audio-cdda", true, "Exec=/opt/d/DISKORAX %U",
       "MimeType=application/x-cue;x-content/audio-cdda;"},
      {"audio/flac;;", true, "Exec=/opt/d/DISKORAX %U", "MimeType=audio/flac;"},
      {"", true, "Exec=/opt/d/DISKORAX", nullptr},
      {"audio", false, nullptr, nullptr},
      {"audio/x/y", false, nullptr, nullptr},
      {"/flac", false, nullptr, nullptr},
      {"audio/fl ac", false, nullptr, nullptr},
      {"audio/flac=1", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.types);
    // Nine commas after the title put AudioVideo in argument 11, so the types are argument 12.
    bool ok = rt::ExecuteProgmanCommands(
        std::string("[CreateGroup(Diskora)][AddItem(/opt/d/DISKORAX,Diskora 1.0,,,,,,,,,AudioVideo,") + c.types +
        ")]");
    EXPECT_EQ(ok, c.taken);
    rt::DesktopMenu menu(data_, config_);
    std::string desktop = menu.ItemFile("Diskora", "Diskora 1.0");
    if (!c.taken) {
      EXPECT_FALSE(fs::exists(desktop));
    } else {
      ExpectValid(desktop);
      std::string entry = Slurp(desktop);
      EXPECT_NE(entry.find(std::string("\n") + c.exec + "\n"), std::string::npos) << entry;
      if (c.mimeLine) {
        EXPECT_NE(entry.find(std::string("\n") + c.mimeLine + "\n"), std::string::npos) << entry;
      } else {
        // Without types the launcher must not claim any, and its Exec line stays without %U.
        EXPECT_EQ(entry.find("MimeType="), std::string::npos) << entry;
      }
    }
    // A refused AddItem can still leave the group that the command before it made. The question
    // comes first because DeleteGroup fails for a group that does not exist.
    if (menu.HasGroup("Diskora")) ASSERT_TRUE(rt::ExecuteProgmanCommands("[DeleteGroup(Diskora)]"));
  }
}

TEST_F(MenuHome, AwkwardNamesAndCommandLinesStayValid) {
  // A Windows-1252 group name, quotes, commas, a % and a path with blanks.
  ASSERT_TRUE(rt::ExecuteProgmanCommands(
      "[CreateGroup(\"Spiele & Zubeh\xF6r\")]"
      "[AddItem(\"'/opt/Mein Spiel/run' --level=100% 'C:\\x' '$HOME'\",\"Spiel, erste Version\",/opt/icon.png,0,1,2,/opt)]"
      "[AddItem(mixer)]"));
  rt::DesktopMenu menu(data_, config_);
  // The same Windows-1252 bytes as in the command. The files hold them as UTF-8, so \xF6 appears
  // there as \xC3\xB6.
  std::string group = "Spiele & Zubeh\xF6r";
  ASSERT_TRUE(menu.HasGroup(group));
  std::string first = menu.ItemFile(group, "Spiel, erste Version");
  std::string second = menu.ItemFile(group, "mixer");
  for (const std::string& f : {first, second, menu.DirectoryFile(group)}) ExpectValid(f);
  ExpectWellFormedMenu(menu.MenuFile(group), "X-Diskora-" + rt::DesktopMenu::GroupId(group));

  std::string entry = Slurp(first);
  // Two layers of escaping add up. Quoting for Exec doubles the backslash of C:\x, and the desktop
  // file's string rule doubles it again, which makes four; the dollar sign gets one backslash,
  // then two. A percent sign is doubled because a single one starts a field code.
  EXPECT_NE(entry.find("\nExec=\"/opt/Mein Spiel/run\" --level=100%% \"C:\\\\\\\\x\" \"\\\\$HOME\"\n"), std::string::npos)
      << entry;
  EXPECT_NE(entry.find("\nName=Spiel, erste Version\n"), std::string::npos);
  EXPECT_NE(entry.find("\nIcon=/opt/icon.png\n"), std::string::npos);
  // The folder is the seventh argument of AddItem.
  EXPECT_NE(entry.find("\nPath=/opt\n"), std::string::npos);
  EXPECT_NE(Slurp(menu.DirectoryFile(group)).find("Name=Spiele & Zubeh\xC3\xB6r\n"), std::string::npos)
      << "names are written as UTF-8";
  // An item with a command alone takes its title from the command and gets the general program
  // icon.
  EXPECT_NE(Slurp(second).find("\nName=mixer\nExec=mixer\nIcon=application-x-executable\n"), std::string::npos);
}

// The launcher's Exec line, read back by the format's own rules, gives the
// item's command words unchanged; what the format cannot hold (control
// characters) refuses the item and writes no launcher.
TEST_F(MenuHome, LauncherWordsAreTheItemsWordsOrTheItemIsRefused) {
  // These rows go straight to DesktopMenu, past the command grammar, so a refusal comes from the
  // menu's own checks.
  rt::DesktopMenu menu(data_, config_);
  ASSERT_TRUE(menu.CreateGroup("G"));
  struct Case { const char* what; std::string line; std::string directory; bool made; };
  const Case cases[] = {
      {"blanks in path and argument", "'/opt/Mein Spiel/run' 'two words'", "", true},
      {"quotes, backslashes, $ and `", "/bin/echo '\"q\"' 'a\\b\\\\' '$HOME' '`id`' \"\\$x\"", "", true},
      {"shell characters", "/bin/echo ';' '|' '&&' '<in' '>out' '*' '?' '#' '(x)' '~'", "", true},
      {"percent signs and an empty word", "/bin/echo 100% %f '' %%", "", true},
      {"Windows-1252 letters", "/opt/caf\xE9/run \xC4rger", "/opt/caf\xE9", true},
      {"a control character in an argument", "/bin/echo one\x01two", "", false},
      {"a tab inside quotes", "/bin/echo 'a\tb'", "", false},
      {"a newline inside quotes", "/bin/echo 'a\nb'", "", false},
      {"DEL", "/bin/echo a\x7F", "", false},
      {"an unassigned code-page byte", "/bin/echo a\x81", "", false},
      {"a control character in the directory", "/bin/echo", "/tmp/a\x02", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::DesktopItem item;
    item.commandLine = c.line;
    // A title of its own gives each row its own file, so a launcher from an earlier row cannot
    // hide a refused one.
    item.title = "Item " + std::to_string(++n);
    item.directory = c.directory;
    EXPECT_EQ(menu.AddItem("G", item), c.made);
    std::string file = menu.ItemFile("G", item.title);
    if (!c.made) {
      EXPECT_FALSE(fs::exists(file));
      continue;
    }
    ExpectValid(file);
    std::string entry = Slurp(file);
    size_t at = entry.find("\nExec=");
    ASSERT_NE(at, std::string::npos);
    // "\nExec=" is six characters long, so the value starts at at + 6. The search for its end
    // starts at at + 1, or it would find the line break the match begins with.
    std::string exec = entry.substr(at + 6, entry.find('\n', at + 1) - at - 6);
    auto got = desktopexec::ExecWords(exec);
    ASSERT_TRUE(got) << exec;
    auto words = rt::SplitCommandLine(c.line);
    ASSERT_TRUE(words);
    std::vector<std::string> want;
    // The command line is Windows-1252 and the launcher UTF-8, so the words are converted before
    // comparing: \xE9 must come back as \xC3\xA9.
    for (const std::string& w : *words) want.push_back(rt::AnsiToUtf8(w));
    EXPECT_EQ(*got, want) << exec;
  }
}

TEST_F(MenuHome, RefusedTextChangesNothing) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"[AddItem(/bin/x,X)]", "no group yet"},
      {"[CreateGroup(A)][AddItem(/bin/x", "broken text: not even the group is made"},
      {"[CreateGroup(A)][Reboot()]", "unknown command"},
      {"[CreateGroup()]", "empty name"},
      {"[ShowGroup(Fehlt)][CreateGroup(B)]", "a failed command stops the rest"},
      {"[DeleteGroup(Fehlt)]", "nothing to delete"},
      {"[CreateGroup(A)][AddItem('offen,X)]", "a command line with an open quote"},
  };
  // The rows share one folder with no cleaning between them, so each relies on the ones before
  // having left no files. The open quote row leaves its group behind and has to stay last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(rt::ExecuteProgmanCommands(c.text));
    if (std::string(c.why) == "a command line with an open quote") continue;   // the group is made first
    // Empty even for [CreateGroup(A)][Reboot()]: the unknown command is found before the first one
    // is carried out.
    EXPECT_TRUE(Files().empty()) << Files()[0];
  }
}

TEST_F(MenuHome, DeleteGroupTakesOnlyItsOwnLaunchers) {
  // "A B" and "A" have ids that share a prefix.
  ASSERT_TRUE(rt::ExecuteProgmanCommands("[CreateGroup(A)][AddItem(x,Eins)][CreateGroup(A B)][AddItem(y,Zwei)]"));
  // Three files for each group: the menu, the directory entry and one launcher.
  ASSERT_EQ(Files().size(), 6u);
  // The lower-case name finds group A, so case does not matter here, nor for ShowGroup(a b) below.
  ASSERT_TRUE(rt::ExecuteProgmanCommands("[DeleteGroup(a)]"));
  rt::DesktopMenu menu(data_, config_);
  EXPECT_FALSE(menu.HasGroup("A"));
  EXPECT_TRUE(menu.HasGroup("A B"));
  EXPECT_TRUE(fs::exists(menu.ItemFile("A B", "Zwei")));
  EXPECT_EQ(Files().size(), 3u);
  // ShowGroup makes a group current again; re-adding a title replaces it.
  ASSERT_TRUE(rt::ExecuteProgmanCommands("[ShowGroup(a b,1)][AddItem(z,Zwei)]"));
  // Still three: the second item titled Zwei took over the first one's file, and the Exec line
  // below shows the new command.
  EXPECT_EQ(Files().size(), 3u);
  EXPECT_NE(Slurp(menu.ItemFile("A B", "Zwei")).find("\nExec=z\n"), std::string::npos);
}
