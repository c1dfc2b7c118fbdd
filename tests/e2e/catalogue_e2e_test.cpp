// End to end: a disc entered into the catalogue through the player's windows,
// with its titles and a stored program, is recognised after a restart, and
// both tables read right in a dBASE reader nobody here wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DatabaseRun.h"
#include "player/Catalogue.h"
#include "player/controls/ModeSwitch.h"

namespace {

using catalogue_test::DatabaseRun;
using diskorax::PlayerWindow;

// Bytes above 0x7F are single-byte Latin-1 characters. A literal is split where the next letter is
// itself a hex digit: without the break, "\xDF" followed by "e" would be read as one longer
// escape.
const char* const kTitles[5] = {"S\xFC\xDF" "e Tr\xE4ume", "Gr\xF6\xDF" "enwahn", "Wei\xDF der Geier", "\xD6lpest",
                                "\xDC" "bermorgen"};

// Runs the command through the shell with stderr folded into the output, so a failing script's
// message reaches the test log. Output is appended, not replaced, so a caller that reuses the
// string must clear it first. The result is true only for exit status 0.
bool RunCommand(const std::string& command, std::string& output) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return false;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  return pclose(p) == 0;
}

class CatalogueEndToEnd : public DatabaseRun {
 protected:
  std::string Shot(const char* name) {
    // Creates the folder on first use and does nothing if it already exists.
    std::filesystem::create_directories(std::string(PLAYER_TEST_OUTPUT) + "/screenshots");
    return std::string(PLAYER_TEST_OUTPUT) + "/screenshots/" + name;
  }
};

TEST_F(CatalogueEndToEnd, ADiscEnteredIsRecognisedAfterARestartAndReadsRightInDbfread) {
  ASSERT_TRUE(rt::SimDriveControl::Reset("4:10,5:01,3:20,2:45,6:02"));
  Start();
  diskorax::DiscToc toc;
  // Kept for the end of the test, where the checker's arguments are built from it after the player
  // has closed.
  ASSERT_TRUE(diskorax::ReadDiscToc(W(), toc));
  Press(PlayerWindow::kDatabase);
  // The handler is set before the eject press that brings up the dialog; ScriptDone() afterwards
  // confirms that it ran.
  Script({[&](HWND d) {
    SetDlgItemText(d, 101, "Bl\xFChende Landschaften");
    SetDlgItemText(d, 102, "Die \xC4rzte");
    SetDlgItemText(d, 103, "Geschenk f\xFCr J\xFCrgen");
    // Title fields are 110 plus the track number, so track 1 is 111 and takes kTitles[0].
    for (int r = 1; r <= 5; ++r) SetDlgItemText(d, 110 + r, kTitles[r - 1]);
    // Performer fields are 120 plus the track number: this one belongs to track 2 and is read back
    // below as trackTitles[1].
    SetDlgItemText(d, 122, "G\xE4ste");
    rt::testing::PumpUntilIdle();
    rt::testing::WriteWindowPng(d, Shot("disc-dialog.png"));
    Post(d, IDOK);
  }});
  Press(PlayerWindow::kEject);
  ASSERT_TRUE(ScriptDone());
  ASSERT_EQ(W().catalogue.shownTitle, "Bl\xFChende Landschaften");
  // A program for it, stored when leaving database mode.
  W().modeSwitch->SetPosition(3);
  rt::testing::PumpUntilIdle();
  // Programs track 3, then track 1; after the restart order[1] must be 3 and order[2] must be 1.
  Press(223);
  Press(221);
  rt::testing::WriteWindowPng(H(), Shot("database-mode.png"));
  Script({[&](HWND d) {
    rt::testing::WriteWindowPng(d, Shot("list-dialog.png"));
    Post(d, IDOK);
  }});
  Press(PlayerWindow::kPlay);
  Press(PlayerWindow::kDatabase);
  Close();

  // The second run has only the files to go by, so the values checked here must have been stored
  // by the first.
  Start();
  auto& w = W();
  EXPECT_TRUE(w.discKnown);
  EXPECT_STREQ(w.discInfo.title, "Bl\xFChende Landschaften");
  EXPECT_STREQ(w.discInfo.performer, "Die \xC4rzte");
  ASSERT_EQ(w.trackTitles.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.trackTitles[i].title, kTitles[i]);
  EXPECT_EQ(w.trackTitles[1].performer.value_or(""), "G\xE4ste");
  EXPECT_EQ(w.modeSwitch->Position(), 3);
  ASSERT_EQ(w.orderCount, 2);
  // The program is counted from 1, so entry 0 is not looked at.
  EXPECT_EQ(w.order[1], 3);
  EXPECT_EQ(w.order[2], 1);
  Close();

  // The checker gets the folder, the disc's identity, its total length and then one length per
  // track.
  std::string command = "/usr/bin/python3 " + std::string(E2E_SOURCE_DIR) + "/check_catalogue.py '" + Dir() + "' '" +
                        diskorax::DiscIdentity(toc) + "' " + diskorax::MinutesSeconds(toc.minutes, toc.seconds);
  for (const auto& t : toc.tracks) command += " " + diskorax::MinutesSeconds(t.minutes, t.seconds);
  std::string output;
  EXPECT_TRUE(RunCommand(command, output)) << output;
}

// Another dBASE program (python3-dbf, which knows nothing of index files)
// changes the tables between two runs; after the next start an index checker
// written from the file formats alone finds every index in step with its
// table and nothing left over, and every disc is found.
TEST_F(CatalogueEndToEnd, AfterAnotherDbaseProgramEveryIndexAgreesAndEveryDiscIsFound) {
  struct Case {
    const char* what;
    std::vector<std::string> change;  // change_catalogue.py's action and arguments
    const char* identity2;            // disc 2's identity afterwards ("" unchanged)
    int discs;                        // discs found afterwards
  };
  const Case cases[] = {
      {"a title changed", {"title", "2", "Ganz anders"}, "", 3},
      {"an identity changed", {"identity", "2", "77:1-4-3:2"}, "77:1-4-3:2", 3},
      {"a blank disc appended", {"blank-disc"}, "", 3},
      {"a track of no disc appended", {"stray-track", "9"}, "", 3},
      {"a track deleted", {"delete-track", "2"}, "", 3},
  };
  // Each n gives a different disc: n = 2 is 42:02 long with tracks of 3:02, 3:03, 3:04 and 3:05,
  // so no two discs share an identity.
  auto toc = [](int n) {
    diskorax::DiscToc t{40 + n, n, 4, {}};
    for (int i = 0; i < 4; ++i) t.tracks.push_back({3, n + i});
    return t;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveCatalogue();
    {
      // The inner block ends the life of the tables and the catalogue before the outside program
      // changes the files.
      auto t = OpenFiles();
      ASSERT_TRUE(t.Open());
      diskorax::Catalogue cat(t.discs.get(), t.tracks.get());
      for (int n = 1; n <= 3; ++n) {
        diskorax::DiscInfo info{};
        std::snprintf(info.title, sizeof info.title, "Scheibe %d", n);
        std::strcpy(info.performer, "Jemand");
        ASSERT_TRUE(cat.WriteNewDisc(info, toc(n), {{"a", std::nullopt}, {"b", std::nullopt}, {"c", std::nullopt},
                                                    {"d", std::nullopt}}));
      }
    }
    std::string command = "/usr/bin/python3 " + std::string(CHANGE_CATALOGUE) + " '" + Dir() + "'";
    for (const std::string& a : c.change) command += " '" + a + "'";
    std::string output;
    ASSERT_TRUE(RunCommand(command, output)) << output;
    // Nothing is pressed between start and close, so the indexes checked next are as the start and
    // close alone left them.
    Start();
    ASSERT_TRUE(W().catalogue.open);
    Close();
    output.clear();
    EXPECT_TRUE(RunCommand("/usr/bin/python3 " + std::string(E2E_SOURCE_DIR) + "/check_indexes.py '" + Dir() + "'",
                           output))
        << output;
    auto t = OpenFiles();
    ASSERT_TRUE(t.Open());
    diskorax::Catalogue cat(t.discs.get(), t.tracks.get());
    int found = 0;
    for (int n = 1; n <= 3; ++n) {
      std::string identity = n == 2 && *c.identity2 ? c.identity2 : diskorax::DiscIdentity(toc(n));
      // ReadDisc() runs only after a successful search, and a disc counts only if the record found
      // carries its own number; a hit on the wrong disc adds nothing.
      found += cat.FindDisc(identity) && cat.ReadDisc().number == n;
    }
    EXPECT_EQ(found, c.discs);
  }
}

}  // namespace
