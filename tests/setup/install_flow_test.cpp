// The installation: refused entries, the question for a missing directory,
// the levels it makes, the copy with its meter and paths, the files byte for
// byte, the 3D look in the system directory, the messages with the pointer
// on their centre, and failures that end with a message and no success.
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "SetupFixture.h"
#include "setup/DistributionFiles.h"
#include "setup/SetupDialog.h"

namespace setup_test {
namespace {

// Only the first %s is replaced, and arg goes in as it is, so a percent sign in a path changes
// nothing.
std::string Format(const char* text, const std::string& arg) {
  std::string s = text;
  size_t at = s.find("%s");
  return at == std::string::npos ? s : s.replace(at, 2, arg);
}

const char* kQuestion = "Das Verzeichnis\n%s\nexistiert nicht. Wollen Sie es anlegen ?";
// The literals are split after \xDC and \xFC because a hex escape takes in every hex digit that
// follows, and the b, e and f of the next letters are such digits.
const char* kCannotCreate =
    "Das Verzeichnis\n%s\nkann nicht angelegt werden. \xDC" "berpr\xFC" "fen Sie, ob der Pfadname richtig eingegeben "
    "wurde.";

class InstallFlowTest : public SetupFixture {};

TEST_F(InstallFlowTest, ABareRootOrAnEmptyEntryIsRefusedSilently) {
  for (const char* entry : {"", "/", "///"}) {
    SCOPED_TRACE(entry);
    EXPECT_FALSE(Install(entry));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(Meter::Steps().empty());
  }
  EXPECT_TRUE(IsWindow(dialog->Handle()));
}

TEST_F(InstallFlowTest, AnExistingTargetIsFilledWithoutAQuestionAndTheMeterRunsTo100) {
  // Case and blanks as typed: the file system tells "Ziel" from "ZIEL".
  std::string dir = target / "Diskora Ziel";
  mkdir(dir.c_str(), 0755);
  // The slash typed at the end must be dropped: the meter's target and targetDirectory are
  // compared below with dir, which has none.
  EXPECT_TRUE(Install(dir + "/"));
  EXPECT_EQ(kinds, std::vector<std::string>{"end"});
  EXPECT_NE(shown[0].text.find("erfolgreich"), std::string::npos);
  // The runtime library goes with the player, at its percentage.
  EXPECT_EQ(Meter::Percents(), (std::vector<int>{16, 16, 33, 50, 66, 83, 100}));
  // The percents are sixths rounded down, 1 of 6 giving 16 and 5 of 6 giving 83. The runtime
  // library has no share of its own and repeats the 16, so seven steps show six values; the last
  // step fills the system directory, not dir.
  ASSERT_EQ(Meter::Steps().size(), 7u);
  EXPECT_EQ(Meter::Steps()[0].source, source / "diskorax.ex_");
  EXPECT_EQ(Meter::Steps()[0].target, dir + "/diskorax.exe");
  EXPECT_EQ(Meter::Steps()[6].target, systemLibrary);
  ExpectInstalled(dir);
  struct stat st;
  ASSERT_EQ(stat((dir + "/diskorax.exe").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR) << "the player must be executable";
  EXPECT_EQ(ListDir(dir).size(), 6u) << "nothing but the six files";
  EXPECT_EQ(dialog->targetDirectory, dir);
}

TEST_F(InstallFlowTest, AThreeDLookAlreadyInTheSystemDirectoryIsKeptAndTheMeterClosesAt83) {
  // Also under a name in other letters, since modules are found without regard to case.
  std::string upper = systemLibrary.substr(0, systemLibrary.size() - 11) + "CTL3DV2.DLL";
  // Both names lie in the system directory: the 11 characters cut from systemLibrary are the
  // length of CTL3DV2.DLL.
  for (const std::string& present : {systemLibrary, upper}) {
    SCOPED_TRACE(present);
    WriteFile(present, "an older version");
    Meter::Clear();
    EXPECT_TRUE(Install(target.path()));
    EXPECT_EQ(Meter::Percents(), (std::vector<int>{16, 16, 33, 50, 66, 83}));
    EXPECT_EQ(ReadFile(present), "an older version");
    // Otherwise the first name would still be there in the second pass, and the name in other
    // letters would prove nothing.
    unlink(present.c_str());
  }
}

TEST_F(InstallFlowTest, TheQuestionForAMissingDirectory) {
  // Only the answer No refuses; Escape and a right click count as Yes and make the directory.
  struct Case {
    Answer answer;
    bool created;
  } cases[] = {{Answer::kNo, false}, {Answer::kYes, true}, {Answer::kEscape, true}, {Answer::kRightClick, true}};
  // The number gives each case a folder of its own, "Neu 0" to "Neu 3", since one made by an
  // earlier case would raise no question.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // Three levels below an existing folder, with a blank and an umlaut.
    std::string top = target / ("Neu " + std::to_string(n++));
    std::string typed = top + "/Zwei/\xDC" "ber";
    Meter::Clear();
    EXPECT_EQ(Install(typed, {c.answer}), c.created);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].kind, "question");
    EXPECT_EQ(shown[0].text, Format(kQuestion, typed));
    POINT centre = Centre(shown[0].rect);
    EXPECT_NEAR(shown[0].pointer.x, centre.x, 1);
    EXPECT_NEAR(shown[0].pointer.y, centre.y, 1);
    // Placed over the install dialog.
    RECT install;
    GetWindowRect(dialog->Handle(), &install);
    EXPECT_NEAR(centre.x, Centre(install).x, 1);
    EXPECT_NEAR(centre.y, Centre(install).y, 1);
    if (c.created) {
      EXPECT_EQ(kinds, (std::vector<std::string>{"question", "end"}));
      // On disk the name is UTF-8.
      EXPECT_TRUE(IsDirectory(top + "/Zwei/\xC3\x9C" "ber"));
      ExpectInstalled(top + "/Zwei/\xC3\x9C" "ber");
    } else {
      EXPECT_EQ(kinds, std::vector<std::string>{"question"});
      // top is the highest of the three missing levels, so its absence covers the two below it.
      EXPECT_FALSE(Exists(top)) << "Nein leaves nothing made";
      EXPECT_TRUE(Meter::Steps().empty());
    }
    unlink(systemLibrary.c_str());
  }
}

TEST_F(InstallFlowTest, EntriesThatCannotBeUsedGetAMessageAndNothingIsMade) {
  WriteFile(target / "file", "x");
  // The last name alone has 200 characters, so the whole path is over the limit however short the
  // scratch directory's own path is.
  std::string tooLong = target.path() + "/" + std::string(200, 'a');
  struct Case {
    std::string entry;
    std::string text;
  } cases[] = {
      {target / "file/sub", Format(kCannotCreate, target / "file/sub")},
      {target / "file", Format(kCannotCreate, target / "file")},
      {"relativ/Ziel", Format(kCannotCreate, "relativ/Ziel")},
      {tooLong, "Der Pfadname ist zu lang. W\xE4hlen Sie ein Verzeichnis, dessen Name h\xF6" "chstens 200 Zeichen "
                "lang ist."},
      {target / "a\"b", Format("Der Pfadname\n%s\nenth\xE4lt Anf\xFChrungszeichen oder Steuerzeichen. W\xE4hlen Sie "
                               "einen anderen Namen.", target / "a\"b")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // A right click on a message answers OK.
    EXPECT_FALSE(Install(c.entry, {Answer::kRightClick}));
    ASSERT_EQ(kinds, std::vector<std::string>{"message"});
    EXPECT_EQ(shown[0].text, c.text);
    POINT centre = Centre(shown[0].rect);
    EXPECT_NEAR(shown[0].pointer.x, centre.x, 1);
    EXPECT_NEAR(shown[0].pointer.y, centre.y, 1);
  }
  EXPECT_EQ(ListDir(target.path()), std::vector<std::string>{"file"});
  EXPECT_TRUE(Meter::Steps().empty());
}

TEST_F(InstallFlowTest, AMissingDistributionFileStopsBeforeAnythingIsMade) {
  unlink((source / "bestell.tx_").c_str());
  // This directory is missing too, yet the only dialog is the message: the distribution files are
  // looked for before the question about the directory is asked.
  std::string dir = target / "neu";
  EXPECT_FALSE(Install(dir));
  ASSERT_EQ(kinds, std::vector<std::string>{"message"});
  EXPECT_EQ(shown[0].text, Format("Die Datei\n%s\nfehlt. Die Installation kann nicht beginnen, es wurde nichts "
                                  "ver\xE4ndert.", source / "bestell.tx_"));
  EXPECT_FALSE(Exists(dir));
}

TEST_F(InstallFlowTest, InstallingIntoTheSourceDirectoryLeavesTheFilesThatAreThemselvesWhole) {
  // With one directory as source and target, a file shipped under its installed name is its own
  // target, and truncating the target before reading would empty it.
  EXPECT_TRUE(Install(source.path()));
  EXPECT_EQ(kinds, std::vector<std::string>{"end"});
  ExpectInstalled(source.path());
}

// The path filled in is the target when writing fails and the packed source when that is damaged,
// as the tests below expect.
const char* kCopyFailed =
    "Die Datei\n%s\nkann nicht kopiert werden. \xDC" "berpr\xFC" "fen Sie, ob genug Platz frei ist und Sie "
    "Schreibrechte haben.";

TEST_F(InstallFlowTest, AFullFileSystemEndsWithTheFileNamedAndNoSuccess) {
  // An earlier installation whose files must survive the failed one.
  for (const char* name : {"diskorax.exe", "diskorax.hlp"}) WriteFile(target / name, "earlier");
  // Files may grow to 25000 bytes only: the first bigger one fails to write.
  std::string failing;
  // The names must stand in the order of copying, because the first original over the limit is
  // taken as the one that fails: with sizes of 20000, 30000 and 40000 bytes it would be the
  // second.
  for (const char* name : {"diskorax.exe", setup::kRuntimeLibrary, "diskorax.hlp", "koractls.dll", "readme.txt",
                           "bestell.txt"}) {
    if (failing.empty() && originals[name].size() > 25000) failing = name;
  }
  ASSERT_FALSE(failing.empty());
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  // The copy keeps the hard limit and lowers only the soft one, which an ordinary process may
  // raise again afterwards.
  struct rlimit small = old;
  small.rlim_cur = 25000;
  // By default this signal ends the process; when it is ignored, the write past the limit fails
  // with an error instead.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  // The result is kept and checked later, since a failing ASSERT here would leave the function
  // with the limit and the signal handler still changed.
  bool done = Install(target.path());
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(done);
  ASSERT_EQ(kinds, std::vector<std::string>{"message"}) << "no success dialog after a failure";
  EXPECT_EQ(shown[0].text, Format(kCopyFailed, target / failing));
  for (const std::string& name : ListDir(target.path())) EXPECT_EQ(name.find(".new-"), std::string::npos) << name;
  // Only when the player itself fails must its old content survive; if a later file fails, the new
  // player is already in place.
  if (failing == "diskorax.exe") {
    EXPECT_EQ(ReadFile(target / "diskorax.exe"), "earlier");
  }
  EXPECT_FALSE(Exists(systemLibrary));
  EXPECT_TRUE(IsWindow(dialog->Handle())) << "the user can try again";
}

TEST_F(InstallFlowTest, ADamagedPackedFileIsNamedAndNotInstalled) {
  std::string packed = ReadFile(source / "diskorax.hl_");
  WriteFile(source / "diskorax.hl_", packed.substr(0, packed.size() / 2));
  EXPECT_FALSE(Install(target.path()));
  ASSERT_EQ(kinds, std::vector<std::string>{"message"});
  EXPECT_EQ(shown[0].text, Format(kCopyFailed, source / "diskorax.hl_"));
  EXPECT_FALSE(Exists(target / "diskorax.hlp"));
  // The player is copied before the damaged file and stays installed. Comparing inside EXPECT_TRUE
  // keeps a failure from printing the binary content.
  EXPECT_TRUE(ReadFile(target / "diskorax.exe") == originals["diskorax.exe"]);
}

TEST_F(InstallFlowTest, SetupDialogsPlaceThemselvesByTheirMode) {
  // The centre lies at 200, 160 (30 + 340 / 2, 40 + 240 / 2) and that of the second window at 600,
  // 375, so a dialog placed over the wrong one misses by far more than the pixel allowed.
  MoveWindow(dialog->Handle(), 30, 40, 340, 240, TRUE);
  // Another window stands in for the install dialog, so that modes 1 and 2 differ.
  auto* other = new setup::SetupDialog(dialog, "DLG_ENDE", 99);
  ASSERT_TRUE(other->Create());
  MoveWindow(other->Handle(), 500, 300, 200, 150, TRUE);
  HWND install = setup::SetupDialog::InstallWindow();
  setup::SetupDialog::SetInstallWindow(other->Handle());
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, parent, over;
  GetWindowRect(dialog->Handle(), &parent);
  GetWindowRect(other->Handle(), &over);
  struct Case {
    int mode;
    RECT around;
  } cases[] = {{0, screen}, {1, over}, {2, parent}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    setup::SetupDialog d(dialog, "DLG_QUESTION", c.mode);
    ASSERT_TRUE(d.Create());
    RECT r;
    GetWindowRect(d.Handle(), &r);
    EXPECT_NEAR(Centre(r).x, Centre(c.around).x, 1);
    EXPECT_NEAR(Centre(r).y, Centre(c.around).y, 1);
    DestroyWindow(d.Handle());
  }
  // The install window is shared by all setup dialogs, so the old handle goes back before the
  // window standing in for it is destroyed.
  setup::SetupDialog::SetInstallWindow(install);
  DestroyWindow(other->Handle());
  delete other;
}

// The pictures of the README, written to the test's output folder.
TEST_F(InstallFlowTest, PicturesOfTheInstallAndTheProgressDialogs) {
  std::string dir = std::string(SETUP_TEST_OUTPUT) + "/screenshots";
  std::filesystem::create_directories(dir);
  SetWindowText(dialog->directoryEntry->Handle(), "/home/anna/Programme/Diskora");
  // Pending messages, painting among them, are handled first so that the picture shows the new
  // text.
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(rt::testing::WriteWindowPng(dialog->Handle(), dir + "/install-dialog.png"));
  bool written = false;
  Meter::OnStep() = [&](HWND progress) {
    // The step at 50 percent shows the meter half way; the flag keeps a picture once written from
    // being written again.
    if (Meter::Steps().back().percent == 50 && !written) {
      written = rt::testing::WriteWindowPng(progress, dir + "/progress-dialog.png");
    }
  };
  std::string programs = target / "Programme";
  mkdir(programs.c_str(), 0755);
  // Only "Programme" exists, so the level below it raises the question that kYes answers.
  EXPECT_TRUE(Install(programs + "/Diskora", {Answer::kYes}));
  EXPECT_TRUE(written);
}

}  // namespace
}  // namespace setup_test
