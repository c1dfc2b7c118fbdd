// The library's smaller pieces: the greying checkerboard, the editor's toolbox
// pictures and drop cursors, and the setup's banner.
#pragma once

#include <string>
#include <vector>

#include "ArtCanvas.h"

namespace art {

void DrawCheckerboard(ArtCanvas& canvas);     // 8 x 8, white top-left
void DrawToolboxButton(ArtCanvas& canvas);    // 24 x 24
void DrawToolboxMeter(ArtCanvas& canvas);     // 24 x 24

// A 32 x 32 monochrome cursor as 32 rows of '#' black, 'o' white and '.'
// transparent.
using CursorRows = std::vector<std::string>;
// The drop cursors: an arrow with a small button, an arrow with a small meter;
// the hot spot is the arrow's tip at (0, 0).
CursorRows ButtonCursor();
CursorRows MeterCursor();
bool WriteCursorFile(const std::string& path, const CursorRows& rows, int hotX, int hotY);
// An enlarged preview of a cursor on a grey ground (for looking at it).
bool WriteCursorPreview(const std::string& path, const CursorRows& rows, int scale);

constexpr int kBannerWidth = 248;
constexpr int kBannerHeight = 91;
void DrawBanner(ArtCanvas& canvas);

}  // namespace art
