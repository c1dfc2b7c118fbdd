// The player's copy of the bitmap button, window class "CDButton".
//
// It loads the player's own bitmap with the control id and nothing else, is
// exactly one image in size (W x H/2, a picture W x H), draws the image at
// (0, 0) and frames it in black only while it has the focus.
#pragma once

#include "controls/BitmapButtonFlags.h"
#include "runtime/windows.h"

namespace controls {

// Registers "CDButton" in the player's instance, whose bitmaps the buttons
// show. Answers the class atom, 0 on failure.
ATOM RegisterCDButton(HINSTANCE program);
// The window procedure, for objects that subclass a track button.
LRESULT CDButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace controls
