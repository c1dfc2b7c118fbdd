// A run of the player for the catalogue's tests: the player's run on the
// simulated drive with an empty catalogue beside the test program, and a
// script that answers the dialogs the player opens, one step each time the
// program waits in a dialog.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "PlayerRun.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueSchema.h"

namespace catalogue_test {

class DatabaseRun : public player_test::PlayerRun {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Removes the catalogue's files from the program's directory.
  static void RemoveCatalogue();
  static std::string Dir();
  // The catalogue as the files hold it now (the player closed).
  static diskorax::CatalogueTables OpenFiles();

  // A notification from one of the panel's controls.
  void Press(int id);
  // Runs `steps` one by one while a dialog waits, each on the active dialog.
  using Step = std::function<void(HWND dialog)>;
  void Script(std::vector<Step> steps);
  bool ScriptDone() const { return next_ >= steps_.size(); }
  static std::string ItemText(HWND d, int id);
  static void Post(HWND d, int id) { PostMessage(d, WM_COMMAND, static_cast<WPARAM>(id), 0); }

  diskorax::Catalogue Tables() { return diskorax::Catalogue(W().discTable.get(), W().trackTable.get()); }

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  std::unique_ptr<player_test::IdleScript> script_;
};

// A simulated disc of `tracks` tracks, `m`:`s` each.
std::string Disc(int tracks, int m = 4, int s = 10);

}  // namespace catalogue_test
