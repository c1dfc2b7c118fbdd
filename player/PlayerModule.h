// The values of the player program that live for its whole run: what the
// program entry acquired, and the panel's and the playback's module-level
// state (their meaning is with the code that uses them).
#pragma once

#include <string>

#include "runtime/windows.h"

namespace diskorax {

struct PlayerModule {
  HINSTANCE controlLibrary = 0;   // KORACTLS.DLL, loaded at entry, freed at exit
  std::string helpFile;           // the program's path with the extension "HLP"
  HWND helpOwner = 0;             // the main window, once it is set up

  // Playback (the poll and the disc in the drive).
  bool doorWasOpen = false;
  bool blinkPhase = false;
  DWORD randomSeed = 0;           // the shuffle's generator
  // Fast search and typed track numbers.
  LONG seekLength = 0;
  LONG seekPosition = 0;
  bool seeking = false;
  bool seekAtEnd = false;
  UINT seekKey = 0;               // VK_UP or VK_DOWN while a key holds the search
  WORD digitPending = 0;
  WORD digitValue = 0;
  // The panel.
  WORD errorBlink = 0;            // 0 idle, 1 to 6 while the error picture flashes
  WORD iconFrame = 1;             // icon 1 to 4 drawn next while minimized
  bool firstPaintPending = true;
};

PlayerModule& Module();
// Back to the values of a new start (a test that runs the player again).
void ResetModule();

}  // namespace diskorax
