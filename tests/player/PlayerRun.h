// A run of the player in the test's own process: the application object with
// its main window on the simulated drive, driven through real input.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "player/PlayerApp.h"
#include "player/PlayerWindow.h"

namespace player_test {

// Track lengths of the disc most tests play: 3 tracks, 12:31 in all.
constexpr const char* kThreeTracks = "4:10,5:01,3:20";

class PlayerRun : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The command line after the program name.
  void Arguments(std::vector<std::string> args);
  // Starts the application as the program entry does; the window is set up
  // and painted when it returns (unless the set-up ended it).
  void Start(std::unique_ptr<diskorax::PlayerApp> app = nullptr);
  // WM_CLOSE, then the loop's end.
  void Close();
  // Runs the program's loop in real time until `done` or the time is up, looking every
  // `step`; false when the time ran out.
  static bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                        std::chrono::milliseconds step);

  diskorax::PlayerWindow& W() const { return *static_cast<diskorax::PlayerWindow*>(app_->MainWindow()); }
  HWND H() const { return app_ && app_->MainWindow() ? app_->MainWindow()->Handle() : 0; }
  int CY() const { return GetSystemMetrics(SM_CYSIZE); }
  RECT WindowRect() const;
  // A child's place in the main window's client area, and its size.
  RECT ChildRect(HWND child) const;

  std::unique_ptr<diskorax::PlayerApp> app_;
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

}  // namespace player_test
