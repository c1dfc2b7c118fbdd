/*
 * Holds the program's single state object; a reset keeps only the control library's handle and the
 * help file's path.
 */
#include "player/PlayerModule.h"

#include "runtime/windows.h"
namespace diskorax {

namespace {
PlayerModule g_module;
}

PlayerModule& Module() { return g_module; }

void ResetModule() {
  HINSTANCE library = g_module.controlLibrary;
  std::string help = g_module.helpFile;
  g_module = PlayerModule{};
  g_module.controlLibrary = library;
  g_module.helpFile = help;
}

}  // namespace diskorax
