// Composes the player's window from the written picture files the way the
// player draws it (caption frame, background, displays, keys, lamps, grid,
// text lines), so the artwork can be judged in place. Pictures are read back
// through the runtime's BMP loader, which checks the files on the way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"

namespace art {

class MockUp {
 public:
  enum class Device { kStopped, kPlaying, kPaused, kOpen };
  enum class Grid { kNormal, kShuffle, kProgram, kDatabaseProgram };

  struct State {
    bool small = false;
    bool database = false;
    bool big = false;                 // big caption buttons
    std::string caption = "Diskora";
    Device device = Device::kStopped;
    int track = 1, minutes = -1, seconds = -1, lengthMinutes = -1, lengthSeconds = -1;
    int switchPosition = 1;
    bool repeat = false;
    Grid grid = Grid::kNormal;
    int trackCount = 0, currentTrack = 1;
    bool currentBright = true;        // phase of the blinking current track
    std::vector<int> order;           // shuffle order or program
    int orderPosition = 1;
    bool error = false, entry = false;
    std::string discLine, trackLine;
    int focus = 0;                    // control id of the focused key
  };

  explicit MockUp(std::string resourceDir);
  std::unique_ptr<Canvas> Panel(const State& state);
  // The minimized window: RGB(1,0,0) with icon `frame` at (2, 2).
  std::unique_ptr<Canvas> Minimized(int frame);
  // Every named picture on one board, read back from its file and labelled.
  std::unique_ptr<Canvas> Sheet(const std::vector<std::string>& names, int width);

 private:
  void Copy(Canvas& c, const std::string& picture, int x, int y, int w, int h, int sx, int sy);
  void Display(Canvas& c, int x, int y, const char* font, int cellW, int value, bool zeros);
  void DrawCaption(Canvas& c, const State& s, int width, int cxSize, int cySize);
  void DrawTitleGrid(Canvas& c, int cy, int last, bool bright, int trackCount);
  void DrawCell(Canvas& c, int cy, int track, bool bright);
  void DrawLine(Canvas& c, RECT band, RECT clip, POINT origin, const std::string& text);

  std::string dir_;
};

}  // namespace art
