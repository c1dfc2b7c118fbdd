// Graphics layer speed: the operations the front panel and the controls repeat.
#include <benchmark/benchmark.h>

#include "runtime/gdi.h"

namespace {

// A 430 x 180 colour bitmap, the size of the player's panel, in a memory context.
struct Panel {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bitmap = CreateCompatibleBitmap(0, 430, 180);
  Panel() {
    SelectObject(dc, bitmap);
    rt::Surface* s = rt::BitmapSurface(bitmap);
    // The product is cut to 24 bits, so neighbouring pixels differ: pixel 0 is 0 and pixel 1 is
    // 0x3779B1.
    for (size_t i = 0; i < s->pixels.size(); ++i) s->pixels[i] = static_cast<rt::Pixel>(i * 2654435761u) & 0xFFFFFF;
  }
  ~Panel() {
    // The DC goes first, because GDI does not delete a bitmap that is still selected into a DC.
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

// The surface is declared before dc because the DC is created on its address. The destructor body
// deletes the DC while the surface still exists.
struct Window {
  rt::Surface surface{430, 180, 0};
  HDC dc = rt::CreateSurfaceDC(&surface, {0, 0}, rt::Region(RECT{0, 0, 430, 180}), 0);
  ~Window() { rt::DeleteSurfaceDC(dc); }
};

void BM_BitBltSrcCopy(benchmark::State& st) {
  Panel p;
  Window w;
  for (auto _ : st) BitBlt(w.dc, 0, 0, 430, 180, p.dc, 0, 0, SRCCOPY);
  // An item is one pixel, 77400 for each copy, so the rates of the blit benchmarks can be
  // compared.
  st.SetItemsProcessed(st.iterations() * 430 * 180);
}
BENCHMARK(BM_BitBltSrcCopy);

void BM_BitBltDisabledLook(benchmark::State& st) {
  // The greyed button: a pattern brush and 0x00A803A9 over the whole panel.
  Panel p;
  Window w;
  // CreateBitmap expects rows padded to 16 bits, so eight rows of 8 one-bit pixels take 16 bytes.
  const BYTE checker[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, checker);
  HBRUSH brush = CreatePatternBrush(bits);
  SelectObject(w.dc, brush);
  for (auto _ : st) BitBlt(w.dc, 0, 0, 430, 180, p.dc, 0, 0, 0x00A803A9);
  st.SetItemsProcessed(st.iterations() * 430 * 180);
  // A stock brush replaces the pattern brush first, since a brush in use by a DC must not be
  // deleted.
  SelectObject(w.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
  DeleteObject(bits);
}
BENCHMARK(BM_BitBltDisabledLook);

void BM_StretchBltDouble(benchmark::State& st) {
  Panel p;
  rt::Surface big(860, 360);
  HDC dc = rt::CreateSurfaceDC(&big, {0, 0}, rt::Region(RECT{0, 0, 860, 360}), 0);
  for (auto _ : st) StretchBlt(dc, 0, 0, 860, 360, p.dc, 0, 0, 430, 180, SRCCOPY);
  // Destination pixels are counted: both sides double, so 77400 source pixels become 309600.
  st.SetItemsProcessed(st.iterations() * 860 * 360);
  rt::DeleteSurfaceDC(dc);
}
BENCHMARK(BM_StretchBltDouble);

void BM_FillRectClippedByChildren(benchmark::State& st) {
  // A parent's background filled around 40 child rectangles cut out of its clip.
  Window w;
  rt::Region clip(RECT{0, 0, 430, 180});
  // Ten holes in each of four rows, 30 x 30 pixels and 10 apart. For i = 13 the column is 3 and
  // the row 1, giving 130, 50, 160, 80. The holes take 36000 of the 77400 pixels.
  for (int i = 0; i < 40; ++i) clip.Subtract(RECT{10 + (i % 10) * 40, 10 + (i / 10) * 40, 40 + (i % 10) * 40, 40 + (i / 10) * 40});
  // The clip is set once before the loop, so only the filling is timed.
  rt::SetSurfaceDCClip(w.dc, {0, 0}, clip);
  HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
  RECT all{0, 0, 430, 180};
  for (auto _ : st) FillRect(w.dc, &all, grey);
  DeleteObject(grey);
}
BENCHMARK(BM_FillRectClippedByChildren);

void BM_TextOutTitleLine(benchmark::State& st) {
  Window w;
  HFONT font = CreateFont(15, 0, 0, 0, 520, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(w.dc, font);
  // Only the glyphs are drawn; the background of the text is not filled.
  SetBkMode(w.dc, TRANSPARENT);
  SetTextColor(w.dc, RGB(0, 255, 255));
  const char* line = "Die \xC4rzte - M\xE4nner sind Schweine";
  for (auto _ : st) TextOut(w.dc, 10, 10, line, 33);
  SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}
BENCHMARK(BM_TextOutTitleLine);

void BM_DrawTextBalloonLayout(benchmark::State& st) {
  // Measuring a help text broken into lines, as the help balloon does up to 100 times.
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  const char* text = "Startet die Wiedergabe der CD ab dem gew\xE4hlten Titel.\tH\xE4lt man die Taste, "
                     "wird schnell vorgespult.";
  for (auto _ : st) {
    // DT_CALCRECT writes the measured size back into the rectangle, so each pass needs a fresh one
    // with the width of 160 to break lines at.
    RECT r{0, 0, 160, 0};
    benchmark::DoNotOptimize(DrawText(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS));
  }
  DeleteDC(dc);
}
BENCHMARK(BM_DrawTextBalloonLayout);

void BM_RegionSubtractChildren(benchmark::State& st) {
  for (auto _ : st) {
    // The region is built anew in each pass, so every pass goes from one rectangle to the full set
    // of 40 holes.
    rt::Region r(RECT{0, 0, 430, 180});
    for (int i = 0; i < 40; ++i) r.Subtract(RECT{10 + (i % 10) * 40, 10 + (i / 10) * 40, 40 + (i % 10) * 40, 40 + (i / 10) * 40});
    benchmark::DoNotOptimize(r.Rects().size());
  }
}
BENCHMARK(BM_RegionSubtractChildren);

}  // namespace
