// Small pixel drawings written out as rows of characters, each character a
// colour, '.' left as it is. Symbols on keys are drawn from these.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Canvas.h"

namespace art {

class Sprite {
 public:
  Sprite(std::initializer_list<const char*> rows);
  int width() const { return width_; }
  int height() const { return static_cast<int>(rows_.size()); }
  // Draws with its top-left at (x, y); `ink` maps characters to colours.
  void Draw(Canvas& c, int x, int y, const std::map<char, COLORREF>& ink) const;
  // Draws centred on (cx, cy), the odd pixel going right and down.
  void DrawCentred(Canvas& c, int cx, int cy, const std::map<char, COLORREF>& ink) const;

 private:
  std::vector<std::string> rows_;
  int width_ = 0;
};

}  // namespace art
