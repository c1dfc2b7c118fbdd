/*
 * Plugs the player's panel into the framework's start-up, then loads the accelerators and hands
 * the window to the hook.
 */
#include "player/PlayerApp.h"

#include "player/PlayerWindow.h"
#include "runtime/windows.h"

namespace diskorax {

PlayerApp::PlayerApp(const char* name, HINSTANCE instance, int cmdShow) : Application(name, instance, cmdShow) {}

void PlayerApp::InitMainWindow() { SetMainWindow(new PlayerWindow(nullptr, "Diskora")); }

void PlayerApp::InitInstance() {
  Application::InitInstance();
  SetAccelerators(LoadAccelerators(Instance(), "ACC_1"));
  auto* w = dynamic_cast<PlayerWindow*>(MainWindow());
  // Skipped when no hook is set, or the main window is null, of another class or without a live
  // handle.
  if (onMainWindow && w && IsWindow(w->Handle())) onMainWindow(*w);
}

}  // namespace diskorax
