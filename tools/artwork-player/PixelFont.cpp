/*
 * Parses glyphs written as strings into rows of characters keyed by their first byte, and paints
 * text from them pixel by pixel. Each font is built on the first call of its accessor and shared
 * afterwards, so a glyph of the wrong height throws at first use. Centred drawing measures with
 * Width and then calls Draw, so both must count glyphs, two-column spaces and spacing alike.
 */
#include "PixelFont.h"

#include <stdexcept>

namespace art {

PixelFont::PixelFont(int height, std::initializer_list<const char*> glyphs) : height_(height) {
  for (const char* g : glyphs) {
    std::string s(g);
    // Unsigned, because a byte such as 0xC4 is negative where char is signed; both lookups below
    // cast the same way. Text must therefore be single-byte encoded.
    unsigned char c = static_cast<unsigned char>(s[0]);
    std::vector<std::string> rows;
    size_t start = 1;
    // The test is <= so that a string ending in '/' still yields its last, empty row.
    while (start <= s.size()) {
      size_t slash = s.find('/', start);
      if (slash == std::string::npos) slash = s.size();
      rows.push_back(s.substr(start, slash - start));
      start = slash + 1;
    }
    // Umlauts carry one extra row above the cap height.
    if (static_cast<int>(rows.size()) != height && static_cast<int>(rows.size()) != height + 1)
      throw std::logic_error(std::string("glyph of wrong height: ") + g);
    // A repeated character replaces the earlier glyph. Row lengths are not compared here, while
    // Width and Draw take the first row's length for the whole glyph.
    glyphs_[c] = rows;
  }
}

const PixelFont& PixelFont::Matrix() {
  static const PixelFont font(7, {
      "0.###./#...#/#...#/#...#/#...#/#...#/.###.",
      "1..#../.##../..#../..#../..#../..#../.###.",
      "2.###./#...#/....#/...#./..#../.#.../#####",
      "3.###./#...#/....#/..##./....#/#...#/.###.",
      "4...#./..##./.#.#./#..#./#####/...#./...#.",
      "5#####/#..../####./....#/....#/#...#/.###.",
      "6..##./.#.../#..../####./#...#/#...#/.###.",
      "7#####/....#/...#./..#../.#.../.#.../.#...",
      "8.###./#...#/#...#/.###./#...#/#...#/.###.",
      "9.###./#...#/#...#/.####/....#/...#./.##..",
  });
  return font;
}

// Each digit fills four columns, the 1 included, so a two-digit number measures 4 + 1 + 4 = 9 at
// the default spacing.
const PixelFont& PixelFont::KeyDigits() {
  static const PixelFont font(7, {
      "0.##./#..#/#..#/#..#/#..#/#..#/.##.",
      "1..#./.##./..#./..#./..#./..#./..#.",
      "2.##./#..#/...#/..#./.#../#.../####",
      "3###./...#/...#/.##./...#/...#/###.",
      "4..#./.##./#.#./#.#./####/..#./..#.",
      "5####/#.../###./...#/...#/#..#/.##.",
      "6.##./#.../#.../###./#..#/#..#/.##.",
      "7####/...#/...#/..#./..#./.#../.#..",
      "8.##./#..#/#..#/.##./#..#/#..#/.##.",
      "9.##./#..#/#..#/.###/...#/...#/.##.",
  });
  return font;
}

const PixelFont& PixelFont::Lamp() {
  static const PixelFont font(7, {
      "A.#./#.#/#.#/###/#.#/#.#/#.#",
      "E###/#../#../##./#../#../###",
      "F###/#../#../##./#../#../#..",
      "G.##/#../#../#.#/#.#/#.#/.##",
      "H#.#/#.#/#.#/###/#.#/#.#/#.#",
      "I#/#/#/#/#/#/#",
      "L#../#../#../#../#../#../###",
      "M#...#/##.##/#.#.#/#.#.#/#...#/#...#/#...#",
      "O.#./#.#/#.#/#.#/#.#/#.#/.#.",
      "P##./#.#/#.#/##./#../#../#..",
      "R##./#.#/#.#/##./#.#/#.#/#.#",
      "S.##/#../#../.#./..#/..#/##.",
      "T###/.#./.#./.#./.#./.#./.#.",
      "U#.#/#.#/#.#/#.#/#.#/#.#/###",
  });
  return font;
}

const PixelFont& PixelFont::Legend() {
  static const PixelFont font(5, {
      "A.#./#.#/###/#.#/#.#",
      "\xC4#.#/.#./#.#/###/#.#/#.#",
      "E###/#../##./#../###",
      "G.##/#../#.#/#.#/.##",
      "I###/.#./.#./.#./###",
      "K#.#/#.#/##./#.#/#.#",
      "L#../#../#../#../###",
      "M#...#/##.##/#.#.#/#...#/#...#",
      "N#..#/##.#/#.##/#..#/#..#",
      "O.#./#.#/#.#/#.#/.#.",
      "R##./#.#/##./#.#/#.#",
      "S.##/#../.#./..#/##.",
      "T###/.#./.#./.#./.#.",
      "Z###/..#/.#./#../###",
  });
  return font;
}

int PixelFont::Width(const std::string& text, int spacing) const {
  int w = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    auto it = glyphs_.find(static_cast<unsigned char>(text[i]));
    int gw = text[i] == ' ' ? 2 : (it == glyphs_.end() ? 0 : static_cast<int>(it->second[0].size()));
    if (it == glyphs_.end() && text[i] != ' ') throw std::logic_error("no glyph for " + text.substr(i, 1));
    // No spacing follows the last character: MIN in the Legend font is 5 + 1 + 3 + 1 + 4 = 14.
    w += gw + (i + 1 < text.size() ? spacing : 0);
  }
  return w;
}

int PixelFont::Draw(Canvas& canvas, int x, int y, const std::string& text, COLORREF colour, int spacing) const {
  int start = x;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      x += 2 + spacing;
      continue;
    }
    auto it = glyphs_.find(static_cast<unsigned char>(text[i]));
    // Glyphs to the left are already painted when this throws; DrawCentred fails earlier, in
    // Width, with the canvas untouched.
    if (it == glyphs_.end()) throw std::logic_error("no glyph for " + text.substr(i, 1));
    const std::vector<std::string>& rows = it->second;
    // A six-row glyph in the five-row font starts at y - 1, which keeps its foot level with its
    // neighbours.
    int top = y - (static_cast<int>(rows.size()) - height_);   // umlaut dots stand above
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        if (rows[r][c] == '#') canvas.Pixel(x + static_cast<int>(c), top + static_cast<int>(r), colour);
    x += static_cast<int>(rows[0].size()) + spacing;
  }
  // Takes back the spacing added after the last character, so the result equals Width; empty text
  // gives 0.
  return x - start - (text.empty() ? 0 : spacing);
}

int PixelFont::DrawCentred(Canvas& canvas, int cx, int y, const std::string& text, COLORREF colour,
                           int spacing) const {
  // Halving rounds down: MIN, 14 wide, centred on 89 starts at 82 and ends at 95.
  int w = Width(text, spacing);
  return Draw(canvas, cx - w / 2, y, text, colour, spacing);
}

}  // namespace art
