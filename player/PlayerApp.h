// PlayerApp: the player's application object. It makes the main window, the
// panel "Diskora", and runs the message loop with the accelerators "ACC_1"
// (F1: help) until the main window is gone.
#pragma once

#include <functional>

#include "framework/Application.h"

namespace diskorax {

class PlayerWindow;

class PlayerApp : public fw::Application {
 public:
  PlayerApp(const char* name, HINSTANCE instance, int cmdShow);
  void InitMainWindow() override;
  void InitInstance() override;
  // Runs once the main window is up (the desktop's side joins it there).
  std::function<void(PlayerWindow&)> onMainWindow;
};

}  // namespace diskorax
