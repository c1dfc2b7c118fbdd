// Database mode through the player's real windows on the simulated drive:
// the empty catalogue, entering, editing and listing a disc through their
// dialogs, the program stored when stepping on, the sort orders, the lookup
// of a catalogued disc, and the options dialog and the credits.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/resource.h>

#include "DatabaseRun.h"
#include "player/Catalogue.h"
#include "player/PlayerModule.h"
#include "player/controls/AboutBox.h"
#include "player/controls/CreditWindow.h"
#include "player/controls/ModeSwitch.h"
#include "player/controls/PlayerButton.h"
#include "runtime/backend.h"

namespace {

using catalogue_test::DatabaseRun;
using catalogue_test::Disc;
using diskorax::PlayerWindow;
using player_test::Text;

// Fixture for database mode, built on the shared DatabaseRun. A test usually writes its discs
// first, starts the player, queues dialog steps with Script and then presses the button that opens
// the dialog. The steps run one after another, each on the window handed to it, and pass what they
// saw back through captured locals that are checked after the press.
class DatabaseModeTest : public DatabaseRun {
 protected:
  // Discs written before the player starts, numbered from 1.
  void Catalogue(const std::vector<std::array<const char*, 2>>& discs, int tracks = 12) {
    // A failed ASSERT in here leaves this helper and not the calling test, so a test whose discs
    // were not written fails again further on. An empty list opens the files and writes no disc.
    auto t = OpenFiles();
    ASSERT_TRUE(t.Open());
    diskorax::Catalogue c(t.discs.get(), t.tracks.get());
    int n = 0;
    for (const auto& d : discs) {
      ++n;
      // Minutes and seconds both grow with the disc number, so each disc gets its own identity.
      // Disc 1 with three tracks has 31 minutes, 1 second and a first track entry of 3:0, which
      // gives the identity "31:1-3-3:0" that a later test looks up.
      diskorax::DiscToc toc{30 + n, n, tracks, {}};
      for (int i = 0; i < tracks; ++i) toc.tracks.push_back({3, i});
      diskorax::DiscInfo info{};
      std::strncpy(info.title, d[0], 40);
      std::strncpy(info.performer, d[1], 40);
      std::vector<diskorax::TrackEntry> titles;
      for (int i = 1; i <= tracks; ++i) titles.push_back({std::string(d[0]) + " " + std::to_string(i), std::nullopt});
      ASSERT_TRUE(c.WriteNewDisc(info, toc, titles));
    }
  }
  // Tells whether the cell of track k, counted from 1, shows the bright picture. Cells stand five
  // to a row, 18 pixels apart across and 14 down, and the bright bitmap has the same layout. Track
  // 9 is column 3 of row 1, so x is 202 + 54 = 256, y is CY() + 36, and the part compared starts
  // at (54, 14) in the bitmap.
  bool CellBright(int k) {
    int x = 202 + 18 * ((k - 1) % 5), y = CY() + 22 + 14 * ((k - 1) / 5);
    return player_test::ShowsPicture(H(), x, y, "BMP_TITLE_BRIGHT", x - 202, y - CY() - 22, 12, 10);
  }
  // The folder is made when missing, so the path returned can be written to at once.
  static std::string Screenshot(const char* name) {
    std::string dir = std::string(PLAYER_TEST_OUTPUT) + "/screenshots";
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
  }
  bool ErrorShown() const { return diskorax::Module().errorBlink != 0; }
  // Runs simulated time on in half seconds until the blinking ends, at most eight times, which is
  // four seconds. Without this an error left over from one key press would satisfy the check of
  // the next.
  void EndError() {
    for (int i = 0; i < 8 && ErrorShown(); ++i) {
      rt::testing::Advance(500);
      rt::testing::PumpUntilIdle();
    }
  }
};

// The player creates the two tables and five indexes itself when the folder is empty. With no
// record to show, the stepping keys and the edit key must each raise the error, while the panel
// keeps the displays of the disc in the drive.
TEST_F(DatabaseModeTest, AnEmptyCatalogueIsMadeAtStartAndBrowsingItShowsTheError) {
  Start();
  auto& w = W();
  ASSERT_TRUE(w.catalogue.open);
  // FileExists returns 0 for a file that is there.
  for (const char* f : {"CD_MAIN.DBF", "CD_TITLE.DBF", "CD_ID.TBX", "LFD_NR.TBX", "TITEL.TBX", "INTERPR.TBX", "TITLE.TBX"})
    EXPECT_EQ(FileExists(Dir() + f), 0) << f;
  Press(PlayerWindow::kDatabase);
  char caption[64];
  GetWindowText(H(), caption, sizeof caption);
  EXPECT_STREQ(caption, "Diskora - Datenbank");
  EXPECT_EQ(w.playButton->PictureNumber(), 217);
  EXPECT_EQ(w.ejectButton->PictureNumber(), 216);
  EXPECT_EQ(w.trackCount, 3) << "the displays stay as they were";
  for (int id : {PlayerWindow::kPrevious, PlayerWindow::kNext, PlayerWindow::kRewind, PlayerWindow::kForward,
                 PlayerWindow::kStop}) {
    Press(id);
    EXPECT_TRUE(ErrorShown()) << id;
    EndError();
  }
  // The same button leaves the mode again, and the play button gets its usual picture back.
  Press(PlayerWindow::kDatabase);
  EXPECT_EQ(w.playButton->PictureNumber(), PlayerWindow::kPlay);
  EXPECT_EQ(w.discTable->RecordCount(), 0);
}

// Every reason the open can fail for is named in the message; the player
// plays on without the catalogue.
TEST_F(DatabaseModeTest, ACatalogueThatCannotBeOpenedIsReportedWithItsReasonAndThePlayerPlaysOn) {
  // Each case spoils the folder after it has been emptied and before the player starts, so the
  // failure happens inside the player's own open.
  struct Case {
    const char* what;
    std::function<void()> spoil;
    int reason;  // the message naming it
  };
  const Case cases[] = {
      {"another structure", [] {
         // A disc table whose title is wider than the catalogue's.
         auto t = DbTable::Make(DbfFile::Define(Dir() + "CD_MAIN"));
         // The file is a valid table with the expected name, so it is the field list that does not
         // fit and not a damaged file.
         t->AddField("Lfd_Nr", 'N', 5, 0);
         t->AddField("Titel", 'C', 60, 0);
         t->Create();
         ASSERT_EQ(DbError, 0);
       }, 48},
      {"a table cut short", [] {
         { auto t = OpenFiles(); }
         // The tables are first created properly and then cut. Twenty bytes do not even hold the
         // 32-byte fixed part of a dBase header.
         std::filesystem::resize_file(Dir() + "CD_MAIN.DBF", 20);
       }, 47},
      {"a full disk", [] {
         // The size limit refuses the new table's header as a full disk would.
         std::signal(SIGXFSZ, SIG_IGN);
         // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
         // test process. Only the soft limit is lowered to 100 bytes. The hard limit stays open,
         // since an unprivileged process could not raise it again afterwards.
         rlimit r{100, RLIM_INFINITY};
         ::setrlimit(RLIMIT_FSIZE, &r);
       }, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveCatalogue();
    // Read before the case is spoiled, because the full-disk case changes the limit of the whole
    // process.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    c.spoil();
    std::string message;
    // The message appears while the player starts, so its step has to be queued before Start.
    Script({[&](HWND d) {
      message = ItemText(d, 101);
      Post(d, IDOK);
    }});
    // The limit is put back right after the start. Otherwise every later file this process writes
    // would be cut off at 100 bytes as well.
    Start();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    auto& w = W();
    EXPECT_NE(message.find("CD_MAIN.DBF"), std::string::npos) << message;
    EXPECT_NE(message.find(Text(c.reason)), std::string::npos) << message;
    EXPECT_FALSE(w.catalogue.open);
    // Without a catalogue the disc gets the standard title and one default title for each of its
    // three tracks.
    EXPECT_STREQ(w.discInfo.title, Text(14).c_str());
    EXPECT_EQ(w.trackTitles.size(), 3u);
    // Database mode can still be entered without a catalogue, but its keys answer with the error.
    // The second press must lead back to the full panel.
    Press(PlayerWindow::kDatabase);
    for (int id : {PlayerWindow::kEject, PlayerWindow::kStop, PlayerWindow::kForward, PlayerWindow::kPlay}) {
      Press(id);
      EXPECT_TRUE(ErrorShown()) << id;
      EndError();
    }
    Press(PlayerWindow::kDatabase);
    EXPECT_EQ(w.panelMode, PlayerWindow::kFullPanel);
    Close();
  }
}

// Follows one disc through its whole life: entered, refused as a duplicate, edited and listed. The
// order matters, because each part works on the record the part before it left behind.
TEST_F(DatabaseModeTest, EnteringEditingAndListingATwelveTrackDisc) {
  ASSERT_TRUE(rt::SimDriveControl::Reset(Disc(12)));
  Start();
  Press(PlayerWindow::kDatabase);
  HWND dialog = 0;
  std::string caption, rows[9], labels[4], message8;
  bool row5Enabled = true, focusOnRow2 = false, pageKept = false, stayedOpen = false;
  int beeps = 0, beepsAtEnd = 0;
  // The dialog shows eight tracks a page. Row r has its number in control 130 + r, its title in
  // 110 + r and its performer in 120 + r, while 101 to 103 hold the disc's title, performer and
  // remark. Posting 214 turns to the next page and 215 to the previous one.
  Script({
      [&](HWND d) {
        dialog = d;
        char text[128];
        GetWindowText(d, text, sizeof text);
        caption = text;
        for (int r = 1; r <= 8; ++r) rows[r] = ItemText(d, 110 + r) + "|" + ItemText(d, 120 + r);
        Post(d, 214);
      },
      [&](HWND d) {
        // Page two starts at track 9, so twelve tracks fill rows 1 to 4. Row 5 has no number and
        // is disabled.
        labels[0] = ItemText(d, 131);
        labels[1] = ItemText(d, 134);
        labels[2] = ItemText(d, 135);
        row5Enabled = IsWindowEnabled(GetDlgItem(d, 115));
        beeps = rt::testing::BeepCount();
        // There is no third page, so this press must beep once and leave the page as it is.
        Post(d, 214);
      },
      [&](HWND d) {
        beepsAtEnd = rt::testing::BeepCount();
        Post(d, 215);
      },
      [&](HWND d) {
        labels[3] = ItemText(d, 131);
        // A track title may not be empty. Turning the page now has to bring message 8 first, then
        // put the focus on the empty row with page one still showing.
        SetDlgItemText(d, 112, "");
        Post(d, 214);
      },
      [&](HWND d) {
        message8 = ItemText(d, 101);
        Post(d, IDOK);
      },
      [&](HWND d) {
        focusOnRow2 = GetFocus() == GetDlgItem(d, 112);
        pageKept = ItemText(d, 131) == "1.";
        SetDlgItemText(d, 112, "Zwei");
        Post(d, IDOK);   // no disc title yet: stays open
      },
      [&](HWND d) {
        // The same window handle shows that OK without a disc title did not close the dialog and
        // open another one.
        stayedOpen = d == dialog;
        SetDlgItemText(d, 101, "Bl\xFChende Landschaften");
        SetDlgItemText(d, 102, "Die \xC4rzte");
        SetDlgItemText(d, 103, "Geschenk");
        // The literal is split because a hex escape takes in every hex digit that follows, and the
        // "e" of the word is one.
        SetDlgItemText(d, 111, "S\xFC\xDF" "e Tr\xE4ume");
        SetDlgItemText(d, 121, "Gast");
        Post(d, IDOK);
      },
  });
  Press(PlayerWindow::kEject);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(caption, "Neue CD aufnehmen");
  EXPECT_EQ(rows[1], "Titel 1|");
  EXPECT_EQ(rows[8], "Titel 8|");
  EXPECT_EQ(labels[0], "9.");
  EXPECT_EQ(labels[1], "12.");
  EXPECT_EQ(labels[2], "");
  EXPECT_FALSE(row5Enabled);
  EXPECT_EQ(beepsAtEnd, beeps + 1);
  EXPECT_EQ(labels[3], "1.");
  EXPECT_EQ(message8, Text(8));
  EXPECT_TRUE(focusOnRow2);
  EXPECT_TRUE(pageKept);
  EXPECT_TRUE(stayedOpen);

  // Stored, and shown on the panel.
  auto& w = W();
  EXPECT_TRUE(w.discKnown);
  EXPECT_EQ(w.catalogue.shownTitle, "Bl\xFChende Landschaften");
  EXPECT_EQ(w.trackCount, 12);
  ASSERT_EQ(w.discTable->RecordCount(), 1);
  ASSERT_EQ(w.trackTable->RecordCount(), 12);
  {
    // The disc just stored has become the current record, so it is read here without a lookup. The
    // titles cover an edited row on page one, a replaced title, and track 12 on page two, which
    // was stored with its default.
    auto c = Tables();
    ASSERT_TRUE(c.HasCurrentDisc());
    auto d = c.ReadDisc();
    EXPECT_EQ(d.remark, "Geschenk");
    auto t = c.LoadTrackTitles(12, "Titel %i");
    EXPECT_EQ(t[0].title, "S\xFC\xDF" "e Tr\xE4ume");
    EXPECT_EQ(t[0].performer.value_or(""), "Gast");
    EXPECT_EQ(t[1].title, "Zwei");
    EXPECT_EQ(t[11].title, "Titel 12");
  }

  // The same disc again: message 15, no dialog of its own.
  std::string message15;
  // The single step reads a message box. Had the entry dialog opened instead, its control 101
  // would hold the disc title and the comparison with message 15 would fail.
  Script({[&](HWND d) {
    message15 = ItemText(d, 101);
    Post(d, IDOK);
  }});
  Press(PlayerWindow::kEject);
  EXPECT_EQ(message15, Text(15));
  EXPECT_EQ(w.discTable->RecordCount(), 1);

  // Editing: the texts come back; an emptied remark is deleted.
  std::string editCaption, editTitle;
  // In database mode the stop button opens the editor for the disc shown.
  Script({[&](HWND d) {
    char text[128];
    GetWindowText(d, text, sizeof text);
    editCaption = text;
    editTitle = ItemText(d, 101);
    SetDlgItemText(d, 103, "");
    Post(d, IDOK);
  }});
  Press(PlayerWindow::kStop);
  EXPECT_EQ(editCaption, "CD editieren");
  EXPECT_EQ(editTitle, "Bl\xFChende Landschaften");
  EXPECT_EQ(Tables().ReadDisc().remark, "");

  // The list: twelve rows in tab columns; the next disc beeps on the last.
  int count = 0, countAfter = 0, beepsBefore = 0, beepsAfter = 0;
  std::string firstRow;
  // Each row of the list is number, title, performer and length, separated by tabs. With one disc
  // in the catalogue 214 finds no next one, so it beeps and the twelve rows stay.
  Script({[&](HWND d) {
            count = static_cast<int>(SendDlgItemMessage(d, 104, LB_GETCOUNT, 0, 0));
            char text[256] = {};
            SendDlgItemMessage(d, 104, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
            firstRow = text;
            beepsBefore = rt::testing::BeepCount();
            Post(d, 214);
          },
          [&](HWND d) {
            beepsAfter = rt::testing::BeepCount();
            countAfter = static_cast<int>(SendDlgItemMessage(d, 104, LB_GETCOUNT, 0, 0));
            Post(d, IDOK);
          }});
  Press(PlayerWindow::kPlay);
  EXPECT_EQ(count, 12);
  EXPECT_EQ(firstRow, "1.\tS\xFC\xDF" "e Tr\xE4ume\tGast\t4:10");
  EXPECT_EQ(beepsAfter, beepsBefore + 1);
  EXPECT_EQ(countAfter, 12);
  EXPECT_EQ(w.catalogue.shownTitle, "Bl\xFChende Landschaften");
}

// Three tracks fit on one page, so neither page key has anywhere to go and each beeps once. The
// rows after the third carry no number and are disabled, checked here on row 4.
TEST_F(DatabaseModeTest, AThreeTrackDiscHasFiveEmptyRowsAndBothPageKeysBeep) {
  Start();
  Press(PlayerWindow::kDatabase);
  std::string label3, label4;
  bool row4Enabled = true;
  int b0 = 0, b1 = 0, b2 = 0;
  Script({[&](HWND d) {
            label3 = ItemText(d, 133);
            label4 = ItemText(d, 134);
            row4Enabled = IsWindowEnabled(GetDlgItem(d, 114));
            b0 = rt::testing::BeepCount();
            Post(d, 214);
          },
          [&](HWND d) {
            b1 = rt::testing::BeepCount();
            Post(d, 215);
          },
          [&](HWND d) {
            b2 = rt::testing::BeepCount();
            Post(d, IDCANCEL);
          }});
  Press(PlayerWindow::kEject);
  EXPECT_EQ(label3, "3.");
  EXPECT_EQ(label4, "");
  EXPECT_FALSE(row4Enabled);
  EXPECT_EQ(b1, b0 + 1);
  EXPECT_EQ(b2, b1 + 1);
  EXPECT_EQ(W().discTable->RecordCount(), 0) << "cancelled: nothing written";
}

TEST_F(DatabaseModeTest, EnteringWithoutADiscShowsTheError) {
  Start();
  // The drive stops being ready after the start, so the failure comes from reading the disc anew
  // when Eject is pressed.
  rt::SimDriveControl::SetReady(false);
  Press(PlayerWindow::kDatabase);
  Press(PlayerWindow::kEject);
  EXPECT_TRUE(ErrorShown());
  EXPECT_EQ(W().discTable->RecordCount(), 0);
}

// A program typed in database mode lives in memory until the user steps to another disc. That step
// writes it to the disc being left, and stepping back loads it again. At the end the files are
// reopened to check what was really written.
TEST_F(DatabaseModeTest, AProgramIsStoredWithTheDiscLeftAndShownOnReturn) {
  Catalogue({{"Erste", "A"}, {"Zweite", "B"}});
  Start();
  auto& w = W();
  Press(PlayerWindow::kDatabase);
  ASSERT_EQ(w.catalogue.shownTitle, "Erste");
  w.modeSwitch->SetPosition(3);
  rt::testing::PumpUntilIdle();
  // The track cells have the control numbers 220 + track, so these presses are 225, 222 and 229.
  for (int t : {5, 2, 9}) Press(220 + t);
  EXPECT_FALSE(ErrorShown());
  // A track already in the program and one beyond the last track are both refused with the error,
  // and the count must still be 3 afterwards.
  for (int t : {2, 13}) {   // again, and above the disc's twelve
    Press(220 + t);
    EXPECT_TRUE(ErrorShown()) << t;
    EndError();
  }
  ASSERT_EQ(w.dbProgramCount, 3);
  // A repaint draws what is in memory.
  RedrawWindow(H(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(w.modeSwitch->Position(), 3);
  EXPECT_EQ(w.dbProgramCount, 3);
  Press(PlayerWindow::kForward);
  EXPECT_EQ(w.catalogue.shownTitle, "Zweite");
  // The second disc has no program of its own, so the switch must fall back to 1 and not keep the
  // 3 of the disc left.
  EXPECT_EQ(w.modeSwitch->Position(), 1);
  Press(PlayerWindow::kRewind);
  EXPECT_EQ(w.catalogue.shownTitle, "Erste");
  EXPECT_EQ(w.modeSwitch->Position(), 3);
  ASSERT_EQ(w.dbProgramCount, 3);
  // The program counts from 1 and keeps the order of entry, which is not the order of the track
  // numbers.
  EXPECT_EQ(w.dbProgram[1], 5);
  EXPECT_EQ(w.dbProgram[2], 2);
  EXPECT_EQ(w.dbProgram[3], 9);
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(CellBright(k), k == 2 || k == 5 || k == 9) << k;
  // The player is closed before the files are opened from the test, so what is read is what it
  // left on disk.
  Close();
  auto t = OpenFiles();
  diskorax::Catalogue c(t.discs.get(), t.tracks.get());
  t.discs->GoTo(1);
  EXPECT_EQ(c.ReadDisc().mode, 3);
  // Tracks are stored in order of entry, as two digits each with a hyphen between them.
  EXPECT_EQ(c.ReadDisc().program, "05-02-09");
  t.discs->GoTo(2);
  EXPECT_EQ(c.ReadDisc().mode, 1);
}

// The three discs are chosen so that each order gives a different sequence. The umlaut in the
// second title has a byte value above "Z", so it comes first by title only when it is folded to
// "A".
TEST_F(DatabaseModeTest, TheSortOrdersStepByNumberFoldedTitleAndPerformer) {
  Catalogue({{"Zebra", "Anton"}, {"\xC4pfel", "Xaver"}, {"Birne", "Mia"}});
  Start();
  auto& w = W();
  struct Case {
    int order;
    std::vector<std::string> titles;
  };
  const Case cases[] = {{1, {"Zebra", "\xC4pfel", "Birne"}},
                        {2, {"\xC4pfel", "Birne", "Zebra"}},
                        {3, {"Zebra", "Birne", "\xC4pfel"}}};
  for (const Case& c : cases) {
    // The order is set before database mode is entered, so that entering shows the first disc of
    // that order. The disc in the drive is not in this catalogue and cannot take its place.
    w.sortOrder = static_cast<BYTE>(c.order);
    Press(PlayerWindow::kDatabase);
    std::vector<std::string> seen{w.catalogue.shownTitle};
    // Three steps over three discs go one past the end. By title the sequence is second, third,
    // third again, which is why the last title is appended to the expected list.
    for (int i = 0; i < 3; ++i) {
      Press(PlayerWindow::kForward);
      seen.push_back(w.catalogue.shownTitle);
    }
    EXPECT_FALSE(ErrorShown()) << "next on the last disc shows it again";
    std::vector<std::string> expected = c.titles;
    expected.push_back(c.titles.back());
    EXPECT_EQ(seen, expected) << c.order;
    Press(PlayerWindow::kPrevious);   // First
    EXPECT_EQ(w.catalogue.shownTitle, c.titles.front());
    Press(PlayerWindow::kNext);   // Last
    EXPECT_EQ(w.catalogue.shownTitle, c.titles.back());
    Press(PlayerWindow::kDatabase);
    EXPECT_EQ(w.indexRotation, 0);
  }
  // The sort dialog shows the order; Cancel keeps it, OK takes the choice.
  Press(PlayerWindow::kDatabase);
  bool performerChecked = false;
  // The last loop case left the order at 3, so the performer button must be checked. The step
  // picks another button before it cancels, to show that the choice is dropped.
  Script({[&](HWND d) {
    performerChecked = IsDlgButtonChecked(d, 103);
    CheckRadioButton(d, 101, 103, 102);
    Post(d, IDCANCEL);
  }});
  Press(PlayerWindow::kPause);
  EXPECT_TRUE(performerChecked);
  EXPECT_EQ(w.sortOrder, 3);
  std::string shown = w.catalogue.shownTitle;
  Script({[&](HWND d) {
    CheckRadioButton(d, 101, 103, 102);
    Post(d, IDOK);
  }});
  Press(PlayerWindow::kPause);
  EXPECT_EQ(w.sortOrder, 2);
  EXPECT_EQ(w.catalogue.shownTitle, shown) << "the disc shown stays, and stays current";
  // Changing the order must leave the table on the record shown, since settings are stored to the
  // current record.
  EXPECT_EQ(w.discTable->RecNo(), w.catalogue.shownRecord);
}

// The first start serves to read the identity of the simulated disc. With the player closed the
// disc is stored under it, so the second start has to recognise it and take over titles, mode and
// program.
TEST_F(DatabaseModeTest, ACataloguedDiscIsRecognisedWithItsTitlesAndStoredProgram) {
  Start();
  diskorax::DiscToc toc;
  ASSERT_TRUE(diskorax::ReadDiscToc(W(), toc));
  Close();
  {
    auto t = OpenFiles();
    diskorax::Catalogue c(t.discs.get(), t.tracks.get());
    diskorax::DiscInfo info{};
    std::strcpy(info.title, "Drei");
    std::strcpy(info.performer, "Trio");
    ASSERT_TRUE(c.WriteNewDisc(info, toc, {{"Eins", std::nullopt}, {"Zwei", "Gast"}, {"Drei", std::nullopt}}));
    // SaveDiscSettings writes to the current disc, so the lookup has to come first. It stores mode
    // 3 with track 3 followed by track 1.
    ASSERT_TRUE(c.FindDisc(diskorax::DiscIdentity(toc)));
    ASSERT_TRUE(c.SaveDiscSettings(3, {3, 1}));
  }
  Start();
  auto& w = W();
  EXPECT_TRUE(w.discKnown);
  EXPECT_STREQ(w.discInfo.title, "Drei");
  EXPECT_STREQ(w.discInfo.performer, "Trio");
  ASSERT_EQ(w.trackTitles.size(), 3u);
  EXPECT_EQ(w.trackTitles[1].performer.value_or(""), "Gast");
  EXPECT_EQ(w.modeSwitch->Position(), 3);
  // The play order counts from 1 too, and position 1 is its first entry.
  EXPECT_EQ(w.orderCount, 2);
  EXPECT_EQ(w.order[1], 3);
  EXPECT_EQ(w.order[2], 1);
  EXPECT_EQ(w.orderPosition, 1);
  // Database mode shows the disc in the drive first.
  Press(PlayerWindow::kDatabase);
  EXPECT_EQ(w.catalogue.shownTitle, "Drei");
}

// Leaving database mode loads the disc in the drive again, and with it its
// stored mode and program, whatever the switch showed or the user set before.
TEST_F(DatabaseModeTest, LeavingDatabaseModeAppliesTheStoredModeOfTheDiscInTheDrive) {
  Start();
  diskorax::DiscToc toc;
  ASSERT_TRUE(diskorax::ReadDiscToc(W(), toc));
  Close();
  Catalogue({{"Andere", "B"}}, 3);
  {
    auto t = OpenFiles();
    diskorax::Catalogue c(t.discs.get(), t.tracks.get());
    // This is the identity the helper gives disc 1 with three tracks. Its program of one track
    // differs from the other disc's two, so a program taken from the wrong disc shows in the
    // count.
    ASSERT_TRUE(c.FindDisc("31:1-3-3:0"));
    ASSERT_TRUE(c.SaveDiscSettings(3, {2}));
    diskorax::DiscInfo info{};
    std::strcpy(info.title, "Drei");
    std::strcpy(info.performer, "Trio");
    ASSERT_TRUE(c.WriteNewDisc(info, toc, {{"Eins", std::nullopt}, {"Zwei", std::nullopt}, {"Drei", std::nullopt}}));
    ASSERT_TRUE(c.FindDisc(diskorax::DiscIdentity(toc)));
    ASSERT_TRUE(c.SaveDiscSettings(3, {3, 1}));
  }
  struct Case {
    const char* what;
    bool browse;  // step to the other disc (also stored in mode 3) before leaving
  };
  for (const Case& c : {Case{"the same disc shown", false}, Case{"another disc shown", true}}) {
    SCOPED_TRACE(c.what);
    Start();
    auto& w = W();
    ASSERT_EQ(w.playMode, PlayerWindow::kProgramPlay);
    w.modeSwitch->SetPosition(1);  // the user plays it in order for now
    rt::testing::PumpUntilIdle();
    ASSERT_EQ(w.playMode, PlayerWindow::kNormalPlay);
    Press(PlayerWindow::kDatabase);
    EXPECT_EQ(w.catalogue.shownTitle, "Drei");
    if (c.browse) {
      // "Andere" comes first by number, title and performer alike, so this key reaches it whatever
      // the sort order is.
      Press(PlayerWindow::kPrevious);
      EXPECT_EQ(w.catalogue.shownTitle, "Andere");
    }
    Press(PlayerWindow::kDatabase);
    EXPECT_EQ(w.playMode, PlayerWindow::kProgramPlay);
    EXPECT_EQ(w.modeSwitch->Position(), 3);
    ASSERT_EQ(w.orderCount, 2);
    EXPECT_EQ(w.order[1], 3);
    EXPECT_EQ(w.order[2], 1);
    Close();
  }
}

TEST_F(DatabaseModeTest, WithAutoplayTheStoredProgramStartsAtItsFirstEntry) {
  Start();
  diskorax::DiscToc toc;
  ASSERT_TRUE(diskorax::ReadDiscToc(W(), toc));
  Close();
  {
    auto t = OpenFiles();
    diskorax::Catalogue c(t.discs.get(), t.tracks.get());
    diskorax::DiscInfo info{};
    std::strcpy(info.title, "Drei");
    ASSERT_TRUE(c.WriteNewDisc(info, toc, {{"Eins", std::nullopt}, {"Zwei", std::nullopt}, {"Drei", std::nullopt}}));
    ASSERT_TRUE(c.FindDisc(diskorax::DiscIdentity(toc)));
    ASSERT_TRUE(c.SaveDiscSettings(3, {3, 1}));
  }
  // The option has to be in the settings before Start, because the disc is expected to be playing
  // by the time Start returns.
  WritePrivateProfileString("Settings", "Options", "1", player_test::SettingsPath().c_str());
  Start();
  auto& w = W();
  EXPECT_EQ(w.modeSwitch->Position(), 3);
  EXPECT_EQ(w.deviceMode, MCI_MODE_PLAY);
  EXPECT_EQ(w.orderPosition, 1);
  EXPECT_EQ(w.currentTrack, 3);
  BYTE t = 0, m = 0, s = 0, f = 0;
  ASSERT_EQ(w.device->GetPosition(t, m, s, f), 0);
  EXPECT_EQ(t, 3) << "the drive plays the program's first track";
  // The end of track 3 (3:20) leads to the second entry.
  rt::testing::Advance(201000);
  EXPECT_EQ(w.orderPosition, 2);
  EXPECT_EQ(w.currentTrack, 1);
  ASSERT_EQ(w.device->GetPosition(t, m, s, f), 0);
  EXPECT_EQ(t, 1);
}

// The list steps through the catalogue on its own. When it closes on "Zweite", that disc must also
// be the current record, or the mode set next would be stored with the wrong one.
TEST_F(DatabaseModeTest, AfterTheListTheDiscShownIsTheCurrentOneAndGetsTheSettings) {
  Catalogue({{"Erste", "A"}, {"Zweite", "B"}});
  Start();
  auto& w = W();
  Press(PlayerWindow::kDatabase);
  // The first step moves the list to the second disc and the second closes it there.
  Script({[&](HWND d) { Post(d, 214); }, [&](HWND d) { Post(d, IDOK); }});
  Press(PlayerWindow::kPlay);
  EXPECT_EQ(w.catalogue.shownTitle, "Zweite");
  EXPECT_EQ(w.discTable->RecNo(), w.catalogue.shownRecord);
  w.modeSwitch->SetPosition(2);
  rt::testing::PumpUntilIdle();
  Press(PlayerWindow::kRewind);
  EXPECT_EQ(w.catalogue.shownTitle, "Erste");
  Close();
  auto t = OpenFiles();
  diskorax::Catalogue c(t.discs.get(), t.tracks.get());
  t.discs->GoTo(2);
  EXPECT_EQ(c.ReadDisc().mode, 2);
  t.discs->GoTo(1);
  EXPECT_EQ(c.ReadDisc().mode, 1) << "stored when the list opened";
}

TEST_F(DatabaseModeTest, AnotherDiscPutInWhileInDatabaseModeCanBeEntered) {
  Start();
  diskorax::DiscToc toc;
  ASSERT_TRUE(diskorax::ReadDiscToc(W(), toc));
  Close();
  // Writes no disc and just opens the files. The record that matters is added below, under the
  // identity of the disc in the drive.
  Catalogue({});
  {
    auto t = OpenFiles();
    diskorax::Catalogue c(t.discs.get(), t.tracks.get());
    diskorax::DiscInfo info{};
    std::strcpy(info.title, "Drei");
    ASSERT_TRUE(c.WriteNewDisc(info, toc, {{"a", std::nullopt}, {"b", std::nullopt}, {"c", std::nullopt}}));
  }
  Start();
  ASSERT_TRUE(W().discKnown);
  Press(PlayerWindow::kDatabase);
  // The disc is exchanged in the drive itself and not through the player's buttons. If Eject went
  // by the disc seen at the start, which is already stored, message 15 would appear instead of the
  // entry dialog.
  rt::SimDriveControl::OpenDoor();
  rt::SimDriveControl::RemoveDisc();
  rt::SimDisc other;
  ASSERT_TRUE(rt::ParseSimDisc("2:00,2:30", &other));
  rt::SimDriveControl::InsertDisc(other);
  rt::SimDriveControl::CloseDoor();
  std::string caption;
  Script({[&](HWND d) {
    char text[64];
    GetWindowText(d, text, sizeof text);
    caption = text;
    Post(d, IDCANCEL);
  }});
  Press(PlayerWindow::kEject);
  EXPECT_EQ(caption, "Neue CD aufnehmen") << "the new disc, not the one the panel last saw";
}

TEST_F(DatabaseModeTest, AFailedStoreIsReported) {
  Catalogue({{"Erste", "A"}, {"Zweite", "B"}});
  Start();
  auto& w = W();
  Press(PlayerWindow::kDatabase);
  tables::PendingIo = EIO;   // the disk fails under the next write
  std::string message;
  Script({[&](HWND d) {
    message = ItemText(d, 101);
    Post(d, IDOK);
  }});
  // Stepping on first stores the settings of the disc being left, and that write meets the pending
  // error. The error must be reported and cleared, so that DbError is 0 again afterwards.
  Press(PlayerWindow::kForward);
  EXPECT_EQ(message, Text(40));
  EXPECT_EQ(DbError, 0);
  // Nothing stored is lost, and the next store works again.
  EXPECT_EQ(w.discTable->RecordCount(), 2);
  Press(PlayerWindow::kRewind);
  EXPECT_EQ(w.catalogue.shownTitle, "Erste");
}

// OK is pressed on the first page of the dialog, yet a record for each of the 30 tracks must be
// written, including those on pages that were not opened.
TEST_F(DatabaseModeTest, ADiscOfMoreThanTwentyFiveTracksHasATitleForEach) {
  ASSERT_TRUE(rt::SimDriveControl::Reset(Disc(30, 2, 0)));
  Start();
  ASSERT_EQ(W().trackTitles.size(), 30u);
  EXPECT_EQ(W().trackTitles[29].title, "Titel 30");
  Press(PlayerWindow::kDatabase);
  Script({[&](HWND d) {
    SetDlgItemText(d, 101, "Lang");
    SetDlgItemText(d, 102, "Viele");
    Post(d, IDOK);
  }});
  Press(PlayerWindow::kEject);
  EXPECT_EQ(W().trackTable->RecordCount(), 30);
  // Leaving database mode loads the disc in the drive again, so the thirty titles checked now
  // belong to a disc found in the catalogue and are no longer the defaults of the start.
  Press(PlayerWindow::kDatabase);
  ASSERT_TRUE(W().discKnown);
  ASSERT_EQ(W().trackTitles.size(), 30u);
  EXPECT_EQ(W().trackTitles[29].title, "Titel 30");
}

// A disc of more tracks than the list's rows: the box has its scroll bar and
// the wheel over it reaches the last track, three rows a notch.
TEST_F(DatabaseModeTest, TheListOfATwentyTrackDiscScrollsByTheWheelToItsLastTrack) {
  ASSERT_TRUE(rt::SimDriveControl::Reset(Disc(20, 2, 0)));
  Start();
  Press(PlayerWindow::kDatabase);
  Script({[&](HWND d) {
    SetDlgItemText(d, 101, "Zwanzig");
    SetDlgItemText(d, 102, "Viele");
    Post(d, IDOK);
  }});
  Press(PlayerWindow::kEject);
  ASSERT_EQ(W().trackTable->RecordCount(), 20);
  HWND box = 0;
  int count = 0, topAtStart = -1, topDown = -1, topBack = -1;
  bool scrollBar = false, lastShown = false;
  // Turns the wheel with the pointer at the middle of the list. It uses box by reference, so the
  // first step must have set it before the first call.
  auto wheel = [&](int notches) {
    RECT r;
    GetClientRect(box, &r);
    // Over the list, inside the group box around it.
    rt::NativeWheel(rt::testing::ScreenPoint(box, r.right / 2, r.bottom / 2), notches * WHEEL_DELTA);
  };
  Script({[&](HWND d) {
            box = GetDlgItem(d, 104);
            scrollBar = (GetWindowStyle(box) & WS_VSCROLL) != 0;
            count = static_cast<int>(SendMessage(box, LB_GETCOUNT, 0, 0));
            topAtStart = static_cast<int>(SendMessage(box, LB_GETTOPINDEX, 0, 0));
            wheel(-3);  // towards the user: on down the list
          },
          [&](HWND) {
            topDown = static_cast<int>(SendMessage(box, LB_GETTOPINDEX, 0, 0));
            RECT client, row;
            GetClientRect(box, &client);
            // List items count from 0, so item 19 is track 20. Its whole row has to lie within the
            // client area.
            SendMessage(box, LB_GETITEMRECT, 19, reinterpret_cast<LPARAM>(&row));
            lastShown = row.top >= client.top && row.bottom <= client.bottom;
            wheel(1);
          },
          [&](HWND d) {
            topBack = static_cast<int>(SendMessage(box, LB_GETTOPINDEX, 0, 0));
            Post(d, IDOK);
          }});
  Press(PlayerWindow::kPlay);
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(scrollBar);
  EXPECT_EQ(count, 20);
  EXPECT_EQ(topAtStart, 0);
  // Thirteen rows fit in the box, so with 20 rows the top can go no further than 7. One notch back
  // moves it three rows, from 7 to 4.
  EXPECT_EQ(topDown, 20 - 13) << "nine rows asked for, seven there are";
  EXPECT_TRUE(lastShown) << "track 20 in view";
  EXPECT_EQ(topBack, 4);
}

TEST_F(DatabaseModeTest, TheOptionsDialogSetsItsBitsAndBitTwoSurvives) {
  Start();
  auto& w = W();
  // Of the two extra bits, OK must keep kMinimizeOnPlay and drop 0x40.
  w.options = PlayerWindow::kAutoPlay | PlayerWindow::kMinimizeOnPlay | 0x40;
  bool autoPlay = false, repeat = true;
  Script({[&](HWND d) {
    autoPlay = IsDlgButtonChecked(d, 101);
    repeat = IsDlgButtonChecked(d, 102);
    CheckDlgButton(d, 102, 1);
    Post(d, IDOK);
  }});
  Press(PlayerWindow::kOptions);
  EXPECT_TRUE(autoPlay);
  EXPECT_FALSE(repeat);
  EXPECT_EQ(w.options, PlayerWindow::kAutoPlay | PlayerWindow::kMinimizeOnPlay | PlayerWindow::kRepeat);
  EXPECT_EQ(player_test::ReadSetting("Options"), "11");
  // The browser puts the chosen program into the field; Cancel keeps the rest.
  std::string browserCaption, field;
  Script({[&](HWND d) {
            // Automatic play is switched off before the browser opens. The final Cancel must undo
            // this as well, which leaves the options at 11 and the mixer command empty.
            CheckDlgButton(d, 101, 0);
            Post(d, 9);
          },
          [&](HWND d) {
            char text[64];
            GetWindowText(d, text, sizeof text);
            browserCaption = text;
            SetDlgItemText(d, 1152, "/bin/sh");
            Post(d, IDOK);
          },
          [&](HWND d) {
            field = ItemText(d, 105);
            rt::testing::WriteWindowPng(d, Screenshot("options-dialog.png"));
            Post(d, IDCANCEL);
          }});
  Press(PlayerWindow::kOptions);
  EXPECT_EQ(browserCaption, "Durchsuchen");
  EXPECT_EQ(field, "/bin/sh");
  EXPECT_EQ(w.options, 11);
  EXPECT_STREQ(w.mixerCommand, "");
}

// The credit lines are drawn as the runtime draws every text, in Windows-1252:
// one byte an umlaut, never the two of UTF-8.
TEST(CreditLines, AreWindows1252) {
  // The literal is split here because "c" is a hex digit and would otherwise become part of the
  // escape.
  EXPECT_STREQ(diskorax::CreditWindow::Line(5), "der Software. Das m\xE4" "chtige");
  int umlauts = 0;
  for (int i = 0; i < diskorax::CreditWindow::kLines; ++i) {
    std::string line = diskorax::CreditWindow::Line(i);
    // In UTF-8 the German umlauts and the sharp s all start with the byte C3, so finding it would
    // mean the text has the wrong encoding.
    EXPECT_EQ(line.find('\xC3'), std::string::npos) << i << ": " << line;
    // The cast is needed where char is signed, since the umlaut bytes would then be negative and
    // not counted. The lowest of them is C4, the capital A umlaut.
    for (char c : line) umlauts += static_cast<unsigned char>(c) >= 0xC4;
  }
  EXPECT_GE(umlauts, 10);
}

// The about box is modal, so the whole run happens inside dialog steps. A double click starts the
// scrolling, and then each step notes the offset and moves the clock on by one timer period until
// the offset is back at 0.
TEST_F(DatabaseModeTest, TheCreditsScrollTwoPixelsEverySixtyMillisecondsThroughOnePass) {
  Start();
  std::vector<int> offsets;
  diskorax::CreditWindow* credits = nullptr;
  HWND creditWindow = 0;
  std::vector<Step> steps;
  steps.push_back([&](HWND d) {
    for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char name[32] = {};
      GetClassName(c, name, sizeof name);
      if (std::string(name) == "CreditWindow") creditWindow = c;
    }
    credits = dynamic_cast<diskorax::CreditWindow*>(fw::Window::FromHandle(creditWindow));
    rt::testing::WriteWindowPng(d, Screenshot("about-box.png"));
    // When the credit window was not found the box is closed at once. The offsets then stay empty
    // and the test fails after the press instead of hanging in the dialog.
    if (!credits) return Post(d, IDOK);
    rt::testing::DoubleClick(rt::testing::ScreenPoint(creditWindow, 30, 30));
  });
  steps.push_back([&](HWND) { rt::testing::Advance(60); });
  // An upper bound on the steps of one pass, enough for 3000 pixels. The steps left over are not
  // run once the box has closed, so the test does not ask for ScriptDone.
  for (int i = 0; i < 1500; ++i)
    steps.push_back([&](HWND d) {
      if (!credits) return Post(d, IDOK);
      offsets.push_back(credits->Offset());
      if (offsets.back() == 300) rt::testing::WriteWindowPng(d, Screenshot("credits.png"));
      if (offsets.back() == 0) {
        rt::testing::Advance(600);   // at rest: no timer moves it
        // Clearing the pointer also serves as the signal to stop: the next step finds it null and
        // closes the box.
        credits = nullptr;
        return;
      }
      rt::testing::Advance(60);
    });
  Script(std::move(steps));
  Press(PlayerWindow::kInfo);
  ASSERT_FALSE(offsets.empty());
  ASSERT_EQ(offsets.back(), 0);
  int pass = 0;
  // The last offset is the 0 at rest and is left out. The others must be 2, 4, 6 and so on, and
  // 300 is reached at index 149.
  for (size_t i = 0; i + 1 < offsets.size(); ++i) {
    EXPECT_EQ(offsets[i], 2 * static_cast<int>(i + 1));
    pass = offsets[i];
  }
  EXPECT_GT(pass, 100 + 62 * 10);
}

}  // namespace

namespace {

// The disc is put in after the start, so its texts come from the reading done when Eject is
// pressed. Track 2 has no title and only track 3 has its own performer, which shows how given
// texts and defaults mix.
TEST_F(DatabaseModeTest, CdTextFillsTheNewDiscDialogAndCancelStoresNothing) {
  Start();
  rt::SimDisc disc;
  ASSERT_TRUE(rt::ParseSimDisc("3:00,2:10,4:20", &disc));
  disc.title = "Gr\xFC\xDF" "e aus M\xFCnchen";
  disc.performer = "Die Band";
  disc.tracks[0].title = "Erstes";
  disc.tracks[2].title = "Drittes";
  disc.tracks[2].performer = "Gast";
  rt::SimDriveControl::OpenDoor();
  rt::SimDriveControl::RemoveDisc();
  rt::SimDriveControl::InsertDisc(disc);
  rt::SimDriveControl::CloseDoor();
  Press(PlayerWindow::kDatabase);
  std::string title, performer, rows[4], performers[4];
  Script({[&](HWND d) {
    title = ItemText(d, 101);
    performer = ItemText(d, 102);
    for (int r = 1; r <= 3; ++r) rows[r] = ItemText(d, 110 + r);
    for (int r = 1; r <= 3; ++r) performers[r] = ItemText(d, 120 + r);
    Post(d, IDCANCEL);
  }});
  Press(PlayerWindow::kEject);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(title, "Gr\xFC\xDF" "e aus M\xFCnchen");
  EXPECT_EQ(performer, "Die Band");
  EXPECT_EQ(rows[1], "Erstes");
  EXPECT_EQ(rows[2], "Titel 2") << "a track without CD-Text keeps the usual title";
  EXPECT_EQ(rows[3], "Drittes");
  EXPECT_EQ(performers[3], "Gast") << "a track's own performer from CD-Text";
  EXPECT_EQ(performers[1], "");
  Close();
  {
    auto t = OpenFiles();
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.discs->RecordCount(), 0) << "cancelled: nothing stored";
  }
}

}  // namespace

// Another player (or tool) writing the catalogue holds the folder's lock:
// this one says so and plays on without it, writing nothing.
TEST_F(DatabaseModeTest, ASecondPlayerOnTheFolderIsToldAndLeavesTheCatalogueAlone) {
  Catalogue({{"Erste", "A"}});
  // Taken after the discs are written and held across the player's start, in the place of a second
  // player.
  diskorax::CatalogueLock first;
  ASSERT_EQ(first.Acquire(Dir()), diskorax::CatalogueLock::Result::kAcquired);
  std::string message;
  Script({[&](HWND d) {
    message = ItemText(d, 101);
    Post(d, IDOK);
  }});
  Start();
  EXPECT_NE(message.find("anderen CD-Player"), std::string::npos) << message;
  EXPECT_NE(message.find("CD_MAIN.DBF"), std::string::npos) << message;
  EXPECT_FALSE(W().catalogue.open);
  EXPECT_FALSE(W().catalogueLock.Held());
  Close();
  // Once the first has ended, the next start writes again.
  first.Release();
  // No step is queued for this start, as no message is expected once the lock is free.
  Start();
  EXPECT_TRUE(W().catalogue.open);
  EXPECT_TRUE(W().catalogueLock.Held());
  // The player now holds the lock itself, so anyone else asking about this folder finds it taken.
  EXPECT_TRUE(diskorax::CatalogueLock::HeldElsewhere(Dir()));
}

// Entering the disc in the drive: refused before anything is written when a
// value cannot be stored, and seen as stored when a stored identity differs
// only in its separators, as the lookup sees it.
TEST_F(DatabaseModeTest, EnteringAgreesWithTheLookupAndRefusesWhatCannotBeStored) {
  struct Case {
    const char* what;
    const char* disc;      // the simulated disc
    bool storeVariant;     // a disc of the same digits stored before
    int message;           // the message shown after Eject (0: the dialog, then OK)
    int records;           // disc records afterwards
  };
  // In the first case two tracks of 60 minutes make 120 minutes, so the dialog is filled in and
  // then refused with message 43. In the second the three lengths add up to 12:33, and message 15
  // comes without a dialog.
  const Case cases[] = {
      {"longer than 99:59", "60:00,60:00", false, 43, 0},
      {"the same digits stored", "4:10,4:11,4:12", true, 15, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveCatalogue();
    ASSERT_TRUE(rt::SimDriveControl::Reset(c.disc));
    if (c.storeVariant) {
      Start();
      diskorax::DiscToc toc;
      ASSERT_TRUE(diskorax::ReadDiscToc(W(), toc));
      Close();
      // 12:33-3-4:10 stored as 1:233-3-4:10.
      ASSERT_GE(toc.minutes, 10);
      // Seconds are written without a leading zero. With 12:05 the identity would start with 12:5,
      // while moving the digit would give 1:205, which has one digit more.
      ASSERT_GE(toc.seconds, 10);
      diskorax::DiscToc variant = toc;
      // Moves the last digit of the minutes in front of the seconds: 33 + 100 * 2 = 233 seconds,
      // and 12 / 10 = 1 minute. The digits and their order stay the same and only the colon moves.
      variant.seconds += 100 * (toc.minutes % 10);
      variant.minutes /= 10;
      ASSERT_NE(diskorax::DiscIdentity(variant), diskorax::DiscIdentity(toc));
      auto t = OpenFiles();
      diskorax::Catalogue cat(t.discs.get(), t.tracks.get());
      diskorax::DiscInfo info{};
      std::strcpy(info.title, "Gespeichert");
      ASSERT_TRUE(cat.WriteNewDisc(info, variant, {{"a", std::nullopt}, {"b", std::nullopt}, {"c", std::nullopt}}));
    }
    Start();
    // The lookup at the start must find the variant although the two identities are not equal as
    // text.
    EXPECT_EQ(W().discKnown, c.storeVariant);
    Press(PlayerWindow::kDatabase);
    std::string message;
    std::vector<Step> steps;
    // Steps are used up in order, so the dialog step may only be queued when the dialog opens.
    // Otherwise it would get the message box, and the step reading the message would be left over.
    if (c.message != 15)
      steps.push_back([](HWND d) {  // the disc dialog, with the texts it needs
        SetDlgItemText(d, 101, "Lang");
        SetDlgItemText(d, 102, "Jemand");
        Post(d, IDOK);
      });
    steps.push_back([&](HWND d) {
      message = ItemText(d, 101);
      Post(d, IDOK);
    });
    Script(steps);
    Press(PlayerWindow::kEject);
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(message, Text(c.message));
    EXPECT_EQ(W().discTable->RecordCount(), c.records);
    Close();
  }
}
