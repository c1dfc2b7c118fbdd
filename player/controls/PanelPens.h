// The two pens and the brush that the player's controls share for their
// bevels and frames. The program makes them at its start and deletes them at
// its end; a control that draws before that (a test) gets them made on first
// use.
#pragma once

#include "runtime/windows.h"

namespace diskorax {

class PanelPens {
 public:
  static void Create();
  static void Delete();
  static HPEN Light();        // solid, width 1, RGB(192,192,192)
  static HPEN Dark();         // solid, width 1, RGB(128,128,128)
  static HBRUSH DarkBrush();  // solid, RGB(128,128,128)
};

}  // namespace diskorax
