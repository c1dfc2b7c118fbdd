// OptionsDialog ("DLG_OPTIONS"): the player's option bits and the mixer's
// command line, with a browser for the mixer program ("DLG_FILEOPEN").
#pragma once

#include <cstdint>

#include "dialogs3d/PlayerDialog.h"

namespace diskorax {

class OptionsDialog : public PlayerDialog {
 public:
  static constexpr int kAutoPlay = 101, kRepeat = 102, kMinimize = 103, kStopOnExit = 104;
  static constexpr int kMixer = 105, kBrowse = 9;
  static constexpr int kMixerWidth = 79;

  // `mixer` holds kMixerWidth characters and its terminator.
  OptionsDialog(fw::Window* parent, char* mixer, uint16_t& options);
  void SetupWindow() override;
  void Ok(fw::Message& m) override;

 private:
  void OnBrowse(fw::Message& m);

  char* mixer_;
  uint16_t& options_;

  FW_MESSAGE_MAP()
};

// Gives 1 (OK) when the user took the changes.
int RunOptionsDialog(fw::Window* parent, char* mixer, uint16_t& options);

}  // namespace diskorax
