/*
 * Keeps a drawing as strings of equal length and paints one pixel per character, in colours the
 * caller supplies with each draw.
 */
#include "Sprite.h"

#include <stdexcept>
#include <string>

namespace art {

Sprite::Sprite(std::initializer_list<const char*> rows) {
  for (const char* r : rows) rows_.emplace_back(r);
  width_ = rows_.empty() ? 0 : static_cast<int>(rows_[0].size());
  for (const std::string& r : rows_)
    if (static_cast<int>(r.size()) != width_) throw std::logic_error("ragged sprite row: " + r);
}

void Sprite::Draw(Canvas& c, int x, int y, const std::map<char, COLORREF>& ink) const {
  for (int row = 0; row < height(); ++row)
    for (int col = 0; col < width_; ++col) {
      char ch = rows_[row][col];
      // Tested before the lookup, so '.' needs no entry in the map.
      if (ch == '.') continue;
      auto it = ink.find(ch);
      // Pixels before this one are already on the canvas when this throws.
      if (it == ink.end()) throw std::logic_error(std::string("sprite colour not given: ") + ch);
      c.Pixel(x + col, y + row, it->second);
    }
}

void Sprite::DrawCentred(Canvas& c, int cx, int cy, const std::map<char, COLORREF>& ink) const {
  Draw(c, cx - width_ / 2, cy - height() / 2, ink);
}

}  // namespace art
