// Fonts as GDI objects, TextOut, ExtTextOut and text measurement.
#include <algorithm>
#include <cstring>

#include "gdi/Painter.h"
#include "gdi/TextRenderer.h"

namespace rt::gdi {

// charExtra is added after the last character as well, matching how DrawRun moves its pen, so
// measured and drawn widths agree. The cast keeps characters above 127 from turning negative.
int RunWidth(FontInstance& font, const char* text, int count, int charExtra) {
  int w = 0;
  for (int i = 0; i < count; ++i) w += font.Advance(static_cast<unsigned char>(text[i])) + charExtra;
  return w;
}

namespace {

// Moves each channel from d towards c by a / 255. The 127, signed like the difference, rounds to
// nearest, because integer division cuts towards zero: from 10 to 20 with a = 128 this is (1280 +
// 127) / 255 = 5, giving 15.
Pixel Blend(Pixel d, Pixel c, int a) {
  auto ch = [&](int shift) {
    int dv = (d >> shift) & 0xFF, cv = (c >> shift) & 0xFF;
    return static_cast<Pixel>((dv + ((cv - dv) * a + (cv >= dv ? 127 : -127)) / 255) & 0xFF) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

// Rectangles that do not meet come back reversed, not as zeros. Callers must test for that or loop
// with `<`, as PaintGlyph does.
RECT Intersect(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

void PaintGlyph(DcObject& dc, const Glyph& g, int gx, int gy, const RECT* extra, Pixel color) {
  RECT box{gx, gy, gx + g.width, gy + g.height};
  if (extra) box = Intersect(box, *extra);
  if (box.right <= box.left || box.bottom <= box.top) return;
  for (const RECT& c : ClipRects(dc)) {
    RECT r = Intersect(box, c);
    for (int y = r.top; y < r.bottom; ++y) {
      Pixel* row = dc.surface->Row(y);
      // The pointer is shifted back by gx so that it can be indexed with the surface column: at x
      // = gx it reads the first coverage byte of the glyph's row.
      const BYTE* cov = g.coverage.data() + static_cast<size_t>(y - gy) * g.width - gx;
      for (int x = r.left; x < r.right; ++x) {
        int a = cov[x];
        if (a == 0) continue;
        if (dc.mono) {
          // A mono surface cannot hold blended shades, so coverage of half or more sets the pixel
          // and anything less leaves it.
          if (a >= 128) row[x] = color;
        } else {
          row[x] = a == 255 ? color : Blend(row[x], color, a);
        }
      }
    }
  }
}

void PaintBar(DcObject& dc, int x0, int x1, int y0, int thickness, const RECT* extra, Pixel color) {
  RECT r{x0, y0, x1, y0 + thickness};
  if (extra) r = Intersect(r, *extra);
  if (r.right <= r.left || r.bottom <= r.top) return;
  FillSurfaceRect(dc, r, SolidInk(color, 0xF0));
}

}  // namespace

void DrawRun(DcObject& dc, FontInstance& font, int x, int baseline, const char* text, int count,
             const RECT* extra, const int* dx, Pixel color) {
  if (!dc.surface || count <= 0) return;
  ClipRects(dc);
  int pen = x;
  for (int i = 0; i < count; ++i) {
    const Glyph& g = font.GlyphOf(static_cast<unsigned char>(text[i]));
    // Glyphs without pixels, such as a space, skip the painting but still move the pen below.
    if (g.width > 0 && g.height > 0) PaintGlyph(dc, g, pen + g.left, baseline - g.top, extra, color);
    // Distances given by the caller replace both the glyph's advance and charExtra. ExtTextOut
    // adds up its width by the same rule, and the two must stay in step.
    pen += dx ? dx[i] : g.advance + dc.state.charExtra;
  }
  // The bars are drawn after the loop because `pen` then holds the end of the run, so they also
  // cover the gaps between characters.
  if (font.Underline()) PaintBar(dc, x, pen, baseline + font.UnderlineOffset(), font.UnderlineThickness(), extra, color);
  if (font.StrikeOut()) PaintBar(dc, x, pen, baseline - font.StrikeOffset(), font.StrikeThickness(), extra, color);
}

}  // namespace rt::gdi

using namespace rt::gdi;

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return 0;
  auto f = std::make_unique<FontObject>();
  f->font = *lf;
  // The caller's structure may hold a name that fills the whole field, so the copy is terminated
  // by force.
  f->font.lfFaceName[LF_FACESIZE - 1] = 0;
  return Add(std::move(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, LPCSTR face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  // At most LF_FACESIZE - 1 characters are copied into a zeroed structure, so a long name is cut
  // but still terminated.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

namespace {

// A negative count means the text is null-terminated and is to be measured; a null text has length
// 0 whatever the count.
int Length(LPCSTR text, int count) {
  if (!text) return 0;
  if (count < 0) return static_cast<int>(std::strlen(text));
  return count;
}

}  // namespace

BOOL ExtTextOut(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT countIn, const int* dx) {
  DcObject* dc = FindDC(h);
  if (!dc) return FALSE;
  // A null text counts as empty, which lets a caller use this function just to fill the rectangle.
  int count = text ? static_cast<int>(countIn) : 0;
  FontInstance& font = *ContextFont(dc->state.font);
  const TEXTMETRIC& tm = font.Metrics();

  RECT clipRect{};
  const RECT* extra = nullptr;
  if (rect) {
    RECT r = *rect;
    clipRect = {SurfaceX(*dc, std::min(r.left, r.right)), SurfaceY(*dc, std::min(r.top, r.bottom)),
                SurfaceX(*dc, std::max(r.left, r.right)), SurfaceY(*dc, std::max(r.top, r.bottom))};
    // Filled before the empty-text return, and independent of the background mode, which governs
    // the text cell further down.
    if (options & ETO_OPAQUE) FillSurfaceRect(*dc, clipRect, SolidInk(DevicePixel(*dc, dc->state.bkColor), 0xF0));
    if (options & ETO_CLIPPED) extra = &clipRect;
  }
  if (count <= 0) return TRUE;

  int width = 0;
  for (int i = 0; i < count; ++i)
    width += dx ? dx[i] : font.Advance(static_cast<unsigned char>(text[i])) + dc->state.charExtra;

  UINT align = dc->state.textAlign;
  // With TA_UPDATECP the x and y arguments are ignored and the text starts at the current
  // position.
  if (align & TA_UPDATECP) {
    x = dc->state.position.x;
    y = dc->state.position.y;
  }
  int sx = SurfaceX(*dc, x), sy = SurfaceY(*dc, y);
  // TA_CENTER contains the bit of TA_RIGHT, so it serves as the mask and the masked value is
  // compared whole. Testing single bits would take centred text for right-aligned. TA_BASELINE and
  // TA_BOTTOM are related in the same way below.
  switch (align & TA_CENTER) {
    case TA_CENTER: sx -= width / 2; break;
    case TA_RIGHT: sx -= width; break;
    default: break;
  }
  int baseline;
  switch (align & TA_BASELINE) {
    case TA_BASELINE: baseline = sy; break;
    case TA_BOTTOM: baseline = sy - tm.tmDescent; break;
    // Top alignment: y is the upper edge of the cell, so with an ascent of 12 and sy = 100 the
    // baseline is 112.
    default: baseline = sy + tm.tmAscent; break;
  }
  // The cell must be filled before the glyphs, whose soft edges blend with whatever is already on
  // the surface.
  if (dc->state.bkMode == OPAQUE) {
    RECT cell{sx, baseline - tm.tmAscent, sx + width, baseline + tm.tmDescent};
    if (extra) cell = {std::max(cell.left, extra->left), std::max(cell.top, extra->top),
                       std::min(cell.right, extra->right), std::min(cell.bottom, extra->bottom)};
    FillSurfaceRect(*dc, cell, SolidInk(DevicePixel(*dc, dc->state.bkColor), 0xF0));
  }
  DrawRun(*dc, font, sx, baseline, text, count, extra, dx, DevicePixel(*dc, dc->state.textColor));
  if (align & TA_UPDATECP) {
    // Left-aligned text moves the position to its right end and right-aligned text to its left
    // end. Centred text leaves it alone.
    if ((align & TA_CENTER) == TA_LEFT) dc->state.position.x += width;
    else if ((align & TA_CENTER) == TA_RIGHT) dc->state.position.x -= width;
  }
  return TRUE;
}

BOOL TextOut(HDC h, int x, int y, LPCSTR text, int count) {
  // Refused here because the cast to UINT below would turn a negative count into a huge one.
  if (count < 0) return FALSE;
  return ExtTextOut(h, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentPoint(HDC h, LPCSTR text, int count, SIZE* size) {
  DcObject* dc = FindDC(h);
  if (!dc || !size || count < 0) return FALSE;
  FontInstance& font = *ContextFont(dc->state.font);
  // A null text measures zero wide but still gets the font's height, and the call succeeds.
  size->cx = text ? RunWidth(font, text, count, dc->state.charExtra) : 0;
  size->cy = font.Metrics().tmHeight;
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC h, LPCSTR text, int count, SIZE* size) { return GetTextExtentPoint(h, text, count, size); }

DWORD GetTextExtent(HDC h, LPCSTR text, int count) {
  SIZE s{0, 0};
  if (!GetTextExtentPoint(h, text, Length(text, count), &s)) return 0;
  // Width in the low word and height in the high word, each cut to 16 bits, so a run wider than
  // 65535 pixels wraps.
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy)));
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* tm) {
  DcObject* dc = FindDC(h);
  if (!dc || !tm) return FALSE;
  *tm = ContextFont(dc->state.font)->Metrics();
  return TRUE;
}

int GetTextFace(HDC h, int size, LPSTR face) {
  DcObject* dc = FindDC(h);
  if (!dc) return 0;
  const std::string& name = ContextFont(dc->state.font)->Family();
  // Asked without a buffer, the answer includes the terminator; with one, it does not. For a
  // five-letter name that is 6 and 5, and a buffer of 4 takes three letters and answers 3.
  if (!face) return static_cast<int>(name.size()) + 1;
  if (size <= 0) return 0;
  int n = std::min(static_cast<int>(name.size()), size - 1);
  std::memcpy(face, name.data(), static_cast<size_t>(n));
  face[n] = 0;
  return n;
}

BOOL GetCharWidth(HDC h, UINT first, UINT last, int* widths) {
  DcObject* dc = FindDC(h);
  // The limit of 0xFF keeps the codes within one byte. The caller's array needs last - first + 1
  // entries, and charExtra is not part of these widths.
  if (!dc || !widths || first > last || last > 0xFF) return FALSE;
  FontInstance& font = *ContextFont(dc->state.font);
  for (UINT c = first; c <= last; ++c) widths[c - first] = font.Advance(static_cast<unsigned char>(c));
  return TRUE;
}
