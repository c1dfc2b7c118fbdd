// The help balloon: a short text in a yellow speech balloon, drawn straight
// into a window while the right mouse button is held on a panel button.
#pragma once

#include "runtime/windows.h"

namespace diskorax {

// The height of one line of the screen's default font, measured once at
// program start (MeasureBalloonLineHeight); the balloon's font height and
// margin.
extern int balloonLineHeight;
void MeasureBalloonLineHeight();

// The text block the balloon is shaped around, four times as wide as high:
// the smallest such box that holds the text broken into lines at its width,
// in the font selected into `dc`. The text is drawn centred in it.
SIZE BalloonTextBlock(HDC dc, const char* text);

// Where a balloon of `size` (margin included) goes for a pointer at (x, y) in
// a client area of width W and height H: right of and below the point when
// it lies in the left and upper halves, else left of and above it, kept
// inside the area's left and right edges.
RECT PlaceBalloon(int x, int y, SIZE size, int W, int H);

// Draws the balloon for (x, y) (client coordinates of `window`), waits for
// the right button to be released (or for any mouse message when
// `endOnAnyMouse`), and has the window repaint what was under it.
void ShowHelpBalloon(HWND window, int x, int y, const char* text, bool endOnAnyMouse);

// A key's help on a right click: the program's string `text` (at most 255
// characters) in a balloon in the key's parent, at the key's place plus the
// mouse position `mouse` (the click's lParam), until the right button is let
// go.
void ShowKeyHelp(HWND key, UINT text, LPARAM mouse);

}  // namespace diskorax
