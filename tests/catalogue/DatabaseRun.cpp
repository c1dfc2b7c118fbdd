/*
 * Sends the player commands and answers the dialogs they open from a queue of steps. Script comes
 * before Press, because a modal dialog holds Press until a step ends it. ScriptDone turns true as
 * the last step starts.
 */
#include "DatabaseRun.h"

#include <cstdio>
#include <filesystem>

#include "player/controls/ProgramDirectory.h"

namespace catalogue_test {

namespace fs = std::filesystem;

// Seconds rise by one per track and wrap after 20: Disc(3, 4, 10) gives "4:10,4:11,4:12". With s
// up to 40 they stay below 60.
std::string Disc(int tracks, int m, int s) {
  std::string d;
  for (int i = 0; i < tracks; ++i) {
    char t[16];
    std::snprintf(t, sizeof t, "%s%d:%02d", i ? "," : "", m, s + i % 20);
    d += t;
  }
  return d;
}

void DatabaseRun::SetUp() {
  PlayerRun::SetUp();
  RemoveCatalogue();
}

void DatabaseRun::TearDown() {
  // The callback uses this fixture and H(), so it goes before the player.
  script_.reset();
  PlayerRun::TearDown();
}

std::string DatabaseRun::Dir() { return diskorax::ProgramDirectory(); }

void DatabaseRun::RemoveCatalogue() {
  for (const char* f : {"CD_MAIN.DBF", "CD_TITLE.DBF", "CD_ID.TBX", "LFD_NR.TBX", "TITEL.TBX", "INTERPR.TBX", "TITLE.TBX",
                        "CATALOG.JNL"})
    fs::remove(fs::path(Dir()) / f);
}

diskorax::CatalogueTables DatabaseRun::OpenFiles() { return diskorax::OpenCatalogue(Dir()); }

void DatabaseRun::Press(int id) {
  HWND control = GetDlgItem(H(), id);
  SendMessage(H(), WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(control, 0));
  rt::testing::PumpUntilIdle();
}

void DatabaseRun::Script(std::vector<Step> steps) {
  script_.reset();
  steps_ = std::move(steps);
  next_ = 0;
  script_ = std::make_unique<player_test::IdleScript>([this] {
    HWND d = GetActiveWindow();
    if (!d || d == H() || next_ >= steps_.size()) return false;
    // next_ advances before the step runs, so a dialog opened inside it gets the following step.
    steps_[next_++](d);
    return true;
  });
}

std::string DatabaseRun::ItemText(HWND d, int id) {
  char text[512] = {};
  GetDlgItemText(d, id, text, sizeof text);
  return text;
}

}  // namespace catalogue_test
