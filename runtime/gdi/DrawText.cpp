// DrawText: formatted text in a rectangle.
//
// The text is cut into paragraphs at line ends (CR, LF or CR LF) unless
// DT_SINGLELINE; with DT_WORDBREAK each paragraph is broken between words so
// that lines fit the rectangle's width, the blanks at a break are dropped, and
// a word wider than the rectangle stands alone on its line (and widens the
// rectangle DT_CALCRECT answers). Tabs expand to every 8 average character
// widths (or the count in bits 8-15 with DT_TABSTOP). "&x" underlines x and
// "&&" is "&" unless DT_NOPREFIX. DT_VCENTER and DT_BOTTOM act on single lines
// only, as on the classic system.
#include <algorithm>
#include <cstring>

#include "gdi/Painter.h"
#include "gdi/TextRenderer.h"

using namespace rt::gdi;

namespace {

struct Line {
  int start = 0;
  int end = 0;      // exclusive
  int width = 0;
};

class Layout {
 public:
  Layout(FontInstance& font, int charExtra, bool expandTabs, int tabWidth)
      : font_(font), extra_(charExtra), tabs_(expandTabs), tabWidth_(std::max(1, tabWidth)) {}

  // Width of text[a, b) drawn from the start of a line.
  int Width(const std::string& t, int a, int b) const {
    int x = 0;
    for (int i = a; i < b; ++i) x = Advance(t[i], x);
    return x;
  }
  int Advance(char c, int x) const {
    if (c == '\t' && tabs_) return (x / tabWidth_ + 1) * tabWidth_;
    return x + font_.Advance(static_cast<unsigned char>(c)) + extra_;
  }
  bool Tabs() const { return tabs_; }

 private:
  FontInstance& font_;
  int extra_;
  bool tabs_;
  int tabWidth_;
};

bool Blank(char c) { return c == ' ' || c == '\t'; }

// Breaks text[a, b) into lines no wider than `width` where the words allow.
void BreakParagraph(const Layout& lay, const std::string& t, int a, int b, bool wordBreak, int width,
                    std::vector<Line>& out) {
  if (!wordBreak || a == b) {
    out.push_back({a, b, lay.Width(t, a, b)});
    return;
  }
  int lineStart = a;
  bool first = true;
  while (lineStart < b || first) {
    if (!first) {
      while (lineStart < b && Blank(t[lineStart])) ++lineStart;   // the blanks at a break
      if (lineStart >= b) break;
    }
    first = false;
    int fit = -1, pos = lineStart;
    while (pos < b) {
      int j = pos;
      while (j < b && Blank(t[j])) ++j;
      while (j < b && !Blank(t[j])) ++j;
      if (fit < 0 || lay.Width(t, lineStart, j) <= width) {
        bool overflow = lay.Width(t, lineStart, j) > width;
        fit = j;
        pos = j;
        if (overflow) break;   // a lone word too wide for the line
      } else {
        break;
      }
    }
    int end = fit;
    while (end > lineStart && Blank(t[end - 1])) --end;
    out.push_back({lineStart, end, lay.Width(t, lineStart, end)});
    lineStart = fit;
  }
}

}  // namespace

int DrawText(HDC h, LPCSTR text, int count, RECT* rect, UINT format) {
  DcObject* dc = FindDC(h);
  if (!dc || !rect || !text) return 0;
  int n = count < 0 ? static_cast<int>(std::strlen(text)) : count;
  int tabChars = 8;
  if (format & DT_TABSTOP) {
    tabChars = (format >> 8) & 0xFF;
    if (tabChars == 0) tabChars = 8;
    format &= ~0xFF00u;   // those bits held the tab size, not flags
  }
  if (n == 0) {
    if (format & DT_CALCRECT) {
      rect->right = rect->left;
      rect->bottom = rect->top;
    }
    return 0;
  }
  FontInstance& font = *ContextFont((format & DT_INTERNAL) ? GetStockObject(SYSTEM_FONT) : dc->state.font);
  const TEXTMETRIC& tm = font.Metrics();
  Layout lay(font, dc->state.charExtra, (format & DT_EXPANDTABS) != 0, tabChars * tm.tmAveCharWidth);

  // Prefix characters out; remember which characters are underlined.
  std::string t;
  std::vector<int> marked;
  t.reserve(n);
  for (int i = 0; i < n; ++i) {
    char c = text[i];
    if (c == '&' && !(format & DT_NOPREFIX)) {
      if (i + 1 < n && text[i + 1] == '&') {
        t += '&';
        ++i;
      } else if (i + 1 < n) {
        marked.push_back(static_cast<int>(t.size()));
      }
      continue;
    }
    t += c;
  }

  bool single = (format & DT_SINGLELINE) != 0;
  bool wordBreak = (format & DT_WORDBREAK) && !single;
  int width = rect->right - rect->left;
  std::vector<Line> lines;
  int len = static_cast<int>(t.size());
  if (single) {
    // Line ends show nothing on a single line.
    std::string flat;
    std::vector<int> map;
    for (int i = 0; i < len; ++i) {
      if (t[i] == '\r' || t[i] == '\n') continue;
      map.push_back(i);
      flat += t[i];
    }
    for (int& m : marked) m = static_cast<int>(std::lower_bound(map.begin(), map.end(), m) - map.begin());
    t = flat;
    len = static_cast<int>(t.size());
    lines.push_back({0, len, lay.Width(t, 0, len)});
  } else {
    int p = 0;
    while (true) {
      int q = p;
      while (q < len && t[q] != '\r' && t[q] != '\n') ++q;
      BreakParagraph(lay, t, p, q, wordBreak, width, lines);
      if (q >= len) break;
      p = q + ((t[q] == '\r' && q + 1 < len && t[q + 1] == '\n') ? 2 : 1);
      if (p >= len) {
        lines.push_back({p, p, 0});   // a final line end opens an empty line
        break;
      }
    }
  }

  int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  int total = lineHeight * static_cast<int>(lines.size());
  int maxWidth = 0;
  for (const Line& l : lines) maxWidth = std::max(maxWidth, l.width);

  if (format & DT_CALCRECT) {
    rect->right = rect->left + maxWidth;
    rect->bottom = rect->top + total;
    return total;
  }

  int y = rect->top;
  if (single && (format & DT_VCENTER)) y = (rect->top + rect->bottom - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) y = rect->bottom - lineHeight;

  RECT clip{SurfaceX(*dc, rect->left), SurfaceY(*dc, rect->top), SurfaceX(*dc, rect->right), SurfaceY(*dc, rect->bottom)};
  const RECT* extra = (format & DT_NOCLIP) ? nullptr : &clip;
  rt::Pixel color = DevicePixel(*dc, dc->state.textColor);
  Ink background = SolidInk(DevicePixel(*dc, dc->state.bkColor), 0xF0);
  int drawnBottom = y;
  for (const Line& l : lines) {
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - l.width) / 2;
    else if (format & DT_RIGHT) x = rect->right - l.width;
    int sx = SurfaceX(*dc, x), sy = SurfaceY(*dc, y);
    int baseline = sy + tm.tmAscent;
    if (dc->state.bkMode == OPAQUE && l.width > 0) {
      RECT cell{sx, sy, sx + l.width, sy + tm.tmHeight};
      if (extra) cell = {std::max(cell.left, extra->left), std::max(cell.top, extra->top),
                         std::min(cell.right, extra->right), std::min(cell.bottom, extra->bottom)};
      FillSurfaceRect(*dc, cell, background);
    }
    // Runs between tabs, each from its own pen position.
    int runStart = l.start, penX = 0;
    for (int i = l.start; i <= l.end; ++i) {
      if (i < l.end && !(t[i] == '\t' && lay.Tabs())) continue;
      if (i > runStart) DrawRun(*dc, font, sx + penX, baseline, t.data() + runStart, i - runStart, extra, nullptr, color);
      penX = lay.Width(t, l.start, std::min(i + 1, l.end));
      runStart = i + 1;
    }
    for (int m : marked) {
      if (m < l.start || m >= l.end) continue;
      int ux = sx + lay.Width(t, l.start, m);
      int uw = font.Advance(static_cast<unsigned char>(t[m]));
      RECT bar{ux, baseline + font.UnderlineOffset(), ux + uw, baseline + font.UnderlineOffset() + font.UnderlineThickness()};
      if (extra) bar = {std::max(bar.left, extra->left), std::max(bar.top, extra->top),
                        std::min(bar.right, extra->right), std::min(bar.bottom, extra->bottom)};
      FillSurfaceRect(*dc, bar, SolidInk(color, 0xF0));
    }
    y += lineHeight;
    drawnBottom = y;
  }
  if (single && (format & (DT_VCENTER | DT_BOTTOM))) return drawnBottom - rect->top;
  return total;
}
