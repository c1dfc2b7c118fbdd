// Where the player puts things on its panel, in client pixels with y counted
// from the caption height CY (as the player window places its controls). The
// panel pictures are drawn to fit these places; the background bitmap is
// copied to (0, CY + 5), so a bitmap row is the y offset here minus 5.
#pragma once

#include "runtime/types.h"

namespace art::layout {

constexpr int kBackTop = 5;   // y offset of the background bitmap's first row

// The full panel: 425 wide, CY + 180 high.
constexpr int kFullWidth = 425, kFullHeight = 180;
constexpr POINT kTrackDisplay{24, 20}, kMinuteDisplay{76, 24}, kSecondDisplay{111, 24};
constexpr POINT kLengthMinuteDisplay{149, 20}, kLengthSecondDisplay{167, 20};
constexpr RECT kElapsedDot{105, 41, 109, 45}, kLengthDot{165, 31, 168, 34};
constexpr POINT kGrid{202, 22};
constexpr POINT kShuffleLamp{89, 74}, kProgramLamp{89, 84}, kRepeatLamp{154, 84};
constexpr POINT kPlaySymbol{38, 74}, kPauseSymbol{64, 74};
constexpr POINT kErrorPicture{156, 38}, kEntryPicture{154, 74};
constexpr POINT kPlayLit[3] = {{37, 73}, {37, 92}, {56, 82}};
constexpr RECT kPauseLit[2] = {{63, 73, 68, 91}, {71, 73, 76, 91}};
constexpr RECT kDiscBand{14, 105, 291, 120}, kTrackBand{14, 121, 291, 138};
constexpr RECT kDiscClip{14, 105, 292, 120};
constexpr POINT kDiscText{14, 106}, kTrackText{14, 121};
constexpr RECT kEntryErase{154, 74, 188, 82}, kErrorErase{156, 38, 188, 46};

// Transport buttons 35 x 19 at y 150, in the order stop, play, pause, prev,
// rewind, forward, next, eject (ids 201, 200, 204, 203, 206, 205, 202, 207).
constexpr int kTransportY = 150;
struct ButtonPlace { int id; int x; int y; };
constexpr ButtonPlace kTransport[8] = {
    {201, 14, 150}, {200, 54, 150}, {204, 94, 150}, {203, 134, 150},
    {206, 174, 150}, {205, 214, 150}, {202, 254, 150}, {207, 314, 150},
};
// Mixer, options, database and info, 31 x 19, overlapping by one row.
constexpr ButtonPlace kSideButtons[4] = {{208, 382, 95}, {209, 382, 113}, {211, 382, 131}, {210, 382, 149}};
constexpr POINT kSwitch{318, 99};   // 15 x 33, three positions of 11 rows
constexpr int kSwitchCell = 11;
// Track key k (1..24) at (315 + 16 ((k-1) mod 6), 15 + 16 ((k-1) div 6)), 17 x 15.
constexpr POINT TrackKey(int k) { return {315 + 16 * ((k - 1) % 6), 15 + 16 * ((k - 1) / 6)}; }

// The small layout: 185 wide, CY + 80 high.
constexpr int kSmallWidth = 185, kSmallHeight = 80;
constexpr POINT kSmallTrackDisplay{12, 15}, kSmallMinuteDisplay{63, 19}, kSmallSecondDisplay{97, 19};
constexpr POINT kSmallLengthMinuteDisplay{139, 15}, kSmallLengthSecondDisplay{157, 15};
constexpr RECT kSmallElapsedDot{92, 36, 96, 40}, kSmallLengthDot{155, 26, 158, 29};
constexpr ButtonPlace kSmallButtons[4] = {{203, 15, 51}, {206, 55, 51}, {205, 95, 51}, {202, 135, 51}};

// Database mode gives the transport buttons these pictures.
constexpr int DatabasePicture(int id) {
  switch (id) {
    case 200: return 217;
    case 201: return 213;
    case 202: return 219;
    case 203: return 220;
    case 204: return 218;
    case 205: return 214;
    case 206: return 215;
    case 207: return 216;
  }
  return id;
}

}  // namespace art::layout
