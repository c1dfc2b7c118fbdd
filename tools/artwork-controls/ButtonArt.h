// The button bitmaps: 63 x 78, a symbol on a raised face above (released) and
// a word on a sunken face below (pressed), and the picture-mode pictures.
#pragma once

#include <string>

#include "ArtCanvas.h"

namespace art {

constexpr int kButtonWidth = 63;
constexpr int kButtonHeight = 78;
constexpr int kImageHeight = kButtonHeight / 2;

enum class Symbol { None, TrafficLight, StopSign, SlotMachine, Prohibition, Sigma, Tree, HelpBalloon };

// Draws the whole two-image button bitmap.
void DrawButton(ArtCanvas& canvas, Symbol symbol, const std::string& word);

void DrawRaisedFace(ArtCanvas& canvas, int x0, int y0, int w, int h);
void DrawSunkenFace(ArtCanvas& canvas, int x0, int y0, int w, int h);

// Pictures for picture mode, 48 x 64 on a light grey ground.
constexpr int kPictureWidth = 48;
constexpr int kPictureHeight = 64;
void DrawStopHand(ArtCanvas& canvas);
void DrawQuestionMark(ArtCanvas& canvas, Colour body, Colour shade);
void DrawExclamationMark(ArtCanvas& canvas);
void DrawInformation(ArtCanvas& canvas);

}  // namespace art
