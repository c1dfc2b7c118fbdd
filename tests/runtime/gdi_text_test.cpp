// Fonts and text: face resolution, metrics, TextOut, DrawText.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/gdi.h"

namespace {

using rt::Pixel;
constexpr Pixel kWhite = 0xFFFFFF;

// A white colour bitmap in a memory context, with a font selected.
struct Page {
  HDC dc;
  HBITMAP bitmap;
  HFONT font = 0;
  Page(int w, int h, int height = -11, const char* face = "Arial", int weight = FW_NORMAL) {
    dc = CreateCompatibleDC(0);
    bitmap = CreateCompatibleBitmap(0, w, h);
    SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (face) {
      font = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
      SelectObject(dc, font);
    }
  }
  ~Page() {
    DeleteDC(dc);
    DeleteObject(bitmap);
    if (font) DeleteObject(font);
  }
  const rt::Surface& S() const { return *rt::BitmapSurface(bitmap); }
  // Bounding box of every pixel that is not white; right/bottom exclusive.
  RECT Ink(RECT within = {0, 0, 10000, 10000}) const {
    RECT b{10000, 10000, -1, -1};
    const rt::Surface& s = S();
    for (int y = std::max(0, within.top); y < std::min(s.height, static_cast<int>(within.bottom)); ++y)
      for (int x = std::max(0, within.left); x < std::min(s.width, static_cast<int>(within.right)); ++x)
        if (s.At(x, y) != kWhite) {
          b.left = std::min(b.left, x);
          b.top = std::min(b.top, y);
          b.right = std::max(b.right, x + 1);
          b.bottom = std::max(b.bottom, y + 1);
        }
    return b;
  }
  bool RowHasInk(int y, int x0 = 0, int x1 = 10000) const {
    for (int x = std::max(0, x0); x < std::min(S().width, x1); ++x)
      if (S().At(x, y) != kWhite) return true;
    return false;
  }
  void Save(const std::string& name) const {
    std::filesystem::create_directories("gdi-output");
    rt::WriteBitmapPng(bitmap, "gdi-output/" + name + ".png");
  }
};

TEST(Fonts, FaceNamesResolveToLiberationAndSans) {
  EXPECT_NE(rt::ResolveFontFile("Arial", FW_NORMAL, false).find("LiberationSans-Regular"), std::string::npos);
  EXPECT_NE(rt::ResolveFontFile("Arial", FW_BOLD, false).find("LiberationSans-Bold"), std::string::npos);
  for (const char* face : {"MS Sans Serif", "Helv", "System"}) {
    std::string file = rt::ResolveFontFile(face, FW_NORMAL, false);
    EXPECT_TRUE(file.find("Sans") != std::string::npos) << face << " -> " << file;
    EXPECT_EQ(file.find("Serif-"), std::string::npos) << face;
    EXPECT_EQ(file.find("Mono"), std::string::npos) << face;
  }
  Page p(10, 10);
  char face[LF_FACESIZE];
  EXPECT_GT(GetTextFace(p.dc, sizeof face, face), 0);
  EXPECT_STREQ(face, "Liberation Sans");
}

TEST(Fonts, MetricsFollowTheClassicHeights) {
  Page p(10, 10, -11);
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(p.dc, &tm));
  // A negative height is the character height: the cell adds internal leading.
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
  EXPECT_GE(tm.tmAveCharWidth, 4);
  EXPECT_LE(tm.tmAveCharWidth, 7);
  EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  EXPECT_GE(tm.tmExternalLeading, 0);
  // A positive height is the cell height (the player's title font).
  HFONT title = CreateFont(15, 0, 0, 0, 520, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(p.dc, title);
  GetTextMetrics(p.dc, &tm);
  EXPECT_EQ(tm.tmHeight, 15);
  // A requested width scales the average character width.
  HFONT wide = CreateFont(15, 14, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(p.dc, wide);
  TEXTMETRIC wm{};
  GetTextMetrics(p.dc, &wm);
  EXPECT_NEAR(wm.tmAveCharWidth, 14, 1);
  // The stock system font: bold, 16-pixel cell.
  SelectObject(p.dc, GetStockObject(SYSTEM_FONT));
  GetTextMetrics(p.dc, &tm);
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_GE(tm.tmWeight, FW_BOLD);
  SelectObject(p.dc, GetStockObject(ANSI_VAR_FONT));
  GetTextMetrics(p.dc, &tm);
  EXPECT_GE(tm.tmHeight, 11);
  EXPECT_LE(tm.tmHeight, 14);
  SelectObject(p.dc, p.font);
  DeleteObject(title);
  DeleteObject(wide);
  LOGFONT lf{};
  EXPECT_EQ(GetObject(p.font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
}

TEST(Fonts, ExtentsAddUpAndMatchTheDrawing) {
  Page p(300, 40, -16);
  DWORD w1 = GetTextExtent(p.dc, "W", 1);
  DWORD w3 = GetTextExtent(p.dc, "WWW", 3);
  EXPECT_EQ(LOWORD(w3), 3 * LOWORD(w1));
  TEXTMETRIC tm{};
  GetTextMetrics(p.dc, &tm);
  EXPECT_EQ(HIWORD(w3), tm.tmHeight);
  SIZE sz{};
  ASSERT_TRUE(GetTextExtentPoint(p.dc, "Diskora", 7, &sz));
  int widths[7];
  ASSERT_TRUE(GetCharWidth(p.dc, 'a', 'g', widths));
  EXPECT_EQ(LOWORD(GetTextExtent(p.dc, "abc", -1)), widths[0] + widths[1] + widths[2]);
  SetBkMode(p.dc, TRANSPARENT);
  TextOut(p.dc, 10, 5, "Diskora", 7);
  RECT ink = p.Ink();
  // Ink stays inside the measured cell (a pixel of side bearing either way).
  EXPECT_GE(ink.left, 10 - 1);
  EXPECT_LE(ink.right, 10 + sz.cx + 1);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + sz.cy);
  EXPECT_GT(ink.right - ink.left, sz.cx * 3 / 4);
  EXPECT_EQ(LOWORD(GetTextExtent(p.dc, "", 0)), 0);
}

TEST(Fonts, UmlautsRenderInArial) {
  // Each letter alone on a fresh page: "Ä" differs from "A" and has ink above
  // the capital height, which the top of "A" marks.
  auto draw = [](const char* s) {
    auto page = std::make_unique<Page>(40, 40, -24);
    SetBkMode(page->dc, TRANSPARENT);
    TextOut(page->dc, 5, 2, s, 1);
    return page;
  };
  auto a = draw("A"), ae = draw("\xC4"), o = draw("O"), oe = draw("\xD6"), u = draw("U"), ue = draw("\xDC");
  auto ss = draw("\xDF"), b = draw("B");
  a->Save("text-A");
  ae->Save("text-A-umlaut");
  for (auto* pair : {&a, &o, &u}) {
    const Page& plain = **pair;
    const Page& umlaut = pair == &a ? *ae : pair == &o ? *oe : *ue;
    EXPECT_NE(plain.S().pixels, umlaut.S().pixels);
    RECT pi = plain.Ink(), ui = umlaut.Ink();
    EXPECT_LT(ui.top, pi.top - 1) << "dots above the capital";
    EXPECT_EQ(ui.bottom, pi.bottom);
  }
  // ß is a glyph of its own, not a missing-glyph box or a B.
  RECT si = ss->Ink();
  EXPECT_GT(si.right - si.left, 3);
  EXPECT_NE(ss->S().pixels, b->S().pixels);
}

TEST(TextOut, ColoursBackgroundAndAlignment) {
  Page p(200, 60, -20);
  SetTextColor(p.dc, RGB(200, 0, 0));
  SetBkColor(p.dc, RGB(0, 0, 255));
  SIZE sz{};
  GetTextExtentPoint(p.dc, "Il", 2, &sz);
  TextOut(p.dc, 10, 10, "Il", 2);
  // Opaque: the whole cell takes the background colour; the stems the text colour.
  EXPECT_EQ(p.S().At(10, 10), 0x0000FFu);
  EXPECT_EQ(p.S().At(10 + sz.cx - 1, 10 + sz.cy - 1), 0x0000FFu);
  EXPECT_EQ(p.S().At(10 + sz.cx, 10), kWhite);
  bool solid = false;
  for (Pixel px : p.S().pixels) solid = solid || px == 0xC80000u;
  EXPECT_TRUE(solid);

  Page q(200, 60, -20);
  SetBkMode(q.dc, TRANSPARENT);
  SetTextAlign(q.dc, TA_RIGHT | TA_BASELINE);
  TextOut(q.dc, 100, 40, "H", 1);
  RECT ink = q.Ink();
  EXPECT_LE(ink.right, 100);
  EXPECT_GE(ink.right, 97);
  EXPECT_EQ(ink.bottom, 40);   // the baseline row is the first below the ink
  Page c(200, 60, -20);
  SetBkMode(c.dc, TRANSPARENT);
  SetTextAlign(c.dc, TA_CENTER | TA_TOP);
  TextOut(c.dc, 100, 5, "HHHH", 4);
  RECT ci = c.Ink();
  EXPECT_NEAR((ci.left + ci.right) / 2.0, 100, 2);
  // Updating the current position moves it by the text's width.
  SetTextAlign(c.dc, TA_UPDATECP);
  MoveTo(c.dc, 10, 30);
  TextOut(c.dc, 0, 0, "HH", 2);
  EXPECT_EQ(static_cast<int>(LOWORD(GetCurrentPosition(c.dc))), 10 + LOWORD(GetTextExtent(c.dc, "HH", 2)));
}

TEST(DrawText, WordBreakMeasuresAndDrawsLines) {
  Page p(220, 200, -13);
  TEXTMETRIC tm{};
  GetTextMetrics(p.dc, &tm);
  const char* text = "Die Datei KORACTLS.DLL wurde nicht gefunden, Programm wird beendet.";
  RECT calc{10, 10, 110, 10};
  int h = DrawText(p.dc, text, -1, &calc, DT_CALCRECT | DT_WORDBREAK);
  int lines = h / tm.tmHeight;
  EXPECT_EQ(h % tm.tmHeight, 0);
  EXPECT_GE(lines, 3);
  EXPECT_EQ(calc.bottom, 10 + h);
  EXPECT_LE(calc.right, 110);
  EXPECT_GE(calc.right, 60);
  // Drawn into that rectangle: ink in `lines` bands and nowhere outside.
  SetBkMode(p.dc, TRANSPARENT);
  RECT draw{10, 10, 110, 10 + h};
  EXPECT_EQ(DrawText(p.dc, text, -1, &draw, DT_WORDBREAK), h);
  p.Save("text-wordbreak");
  RECT ink = p.Ink();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 110);
  EXPECT_LE(ink.bottom, 10 + h);
  int bands = 0;
  for (int k = 0; k < lines; ++k) {
    bool any = false;
    for (int y = 10 + k * tm.tmHeight; y < 10 + (k + 1) * tm.tmHeight; ++y) any = any || p.RowHasInk(y);
    bands += any;
  }
  EXPECT_EQ(bands, lines);

  // The break falls exactly at the width: one pixel narrower and a line breaks.
  int pair = LOWORD(GetTextExtent(p.dc, "aaa bbb", 7));
  RECT fit{0, 0, pair, 0};
  EXPECT_EQ(DrawText(p.dc, "aaa bbb", -1, &fit, DT_CALCRECT | DT_WORDBREAK), tm.tmHeight);
  RECT narrow{0, 0, pair - 1, 0};
  EXPECT_EQ(DrawText(p.dc, "aaa bbb", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
  EXPECT_EQ(narrow.right, LOWORD(GetTextExtent(p.dc, "aaa", 3)));
  // A word wider than the rectangle stands alone and widens it.
  RECT tight{0, 0, 20, 0};
  DrawText(p.dc, "a Kompaktschallplatte b", -1, &tight, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(tight.right, LOWORD(GetTextExtent(p.dc, "Kompaktschallplatte", 19)));
  EXPECT_EQ(tight.bottom, 3 * tm.tmHeight);
  // Line ends break lines; a single "W" is one line high (the balloon's measure).
  RECT multi{0, 0, 500, 0};
  EXPECT_EQ(DrawText(p.dc, "a\nbb\r\nccc", -1, &multi, DT_CALCRECT), 3 * tm.tmHeight);
  EXPECT_EQ(multi.right, LOWORD(GetTextExtent(p.dc, "ccc", 3)));
  RECT w{0, 0, 0, 0};
  EXPECT_EQ(DrawText(p.dc, "W", 1, &w, DT_CALCRECT), tm.tmHeight);
  EXPECT_EQ(w.right, LOWORD(GetTextExtent(p.dc, "W", 1)));
  RECT none{5, 5, 50, 50};
  EXPECT_EQ(DrawText(p.dc, "", -1, &none, DT_CALCRECT), 0);
  EXPECT_EQ(none.right, 5);
}

TEST(DrawText, TabsPrefixesAlignmentAndClipping) {
  Page p(300, 120, -13);
  TEXTMETRIC tm{};
  GetTextMetrics(p.dc, &tm);
  RECT r{0, 0, 500, 0};
  DrawText(p.dc, "a\tb", -1, &r, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE);
  EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + LOWORD(GetTextExtent(p.dc, "b", 1)));
  {
    // DT_TABSTOP takes the tab size from bits 8-15 (which then are no flags).
    Page t(300, 30, -13);
    SetBkMode(t.dc, TRANSPARENT);
    RECT tr{0, 0, 300, 30};
    DrawText(t.dc, "\tb", -1, &tr, DT_EXPANDTABS | DT_SINGLELINE | DT_TABSTOP | (2 << 8));
    EXPECT_NEAR(t.Ink().left, 2 * tm.tmAveCharWidth, 2);
  }

  // "&" marks a mnemonic: measured without the '&', "&&" is one '&'.
  r = {0, 0, 500, 0};
  DrawText(p.dc, "&Datei", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right, LOWORD(GetTextExtent(p.dc, "Datei", 5)));
  r = {0, 0, 500, 0};
  DrawText(p.dc, "&Datei", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(r.right, LOWORD(GetTextExtent(p.dc, "&Datei", 6)));
  r = {0, 0, 500, 0};
  DrawText(p.dc, "A&&B", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right, LOWORD(GetTextExtent(p.dc, "A&B", 3)));

  // The underline of the mnemonic sits below the baseline under its letter only.
  SetBkMode(p.dc, TRANSPARENT);
  RECT line{20, 10, 300, 40};
  DrawText(p.dc, "x&Datei", -1, &line, DT_SINGLELINE);
  int dx = 20 + LOWORD(GetTextExtent(p.dc, "x", 1));
  int dw = LOWORD(GetTextExtent(p.dc, "D", 1));
  int under = -1;
  for (int y = 10 + tm.tmAscent; y < 10 + tm.tmHeight; ++y)
    if (p.RowHasInk(y, dx + 1, dx + dw - 1)) under = y;
  ASSERT_GT(under, 0);
  EXPECT_FALSE(p.RowHasInk(under, dx + dw + 2, 300)) << "only D is underlined";
  EXPECT_FALSE(p.RowHasInk(under, 0, dx - 1));

  // Centred both ways on a single line.
  Page c(200, 100, -13);
  SetBkMode(c.dc, TRANSPARENT);
  RECT box{20, 20, 180, 80};
  DrawText(c.dc, "Mitte", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT ink = c.Ink();
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 2);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 50, 4);
  // Right aligned: ink ends at the right edge.
  Page rp(200, 40, -13);
  SetBkMode(rp.dc, TRANSPARENT);
  RECT right{0, 0, 150, 40};
  DrawText(rp.dc, "rechts", -1, &right, DT_RIGHT | DT_SINGLELINE);
  EXPECT_NEAR(rp.Ink().right, 150, 2);

  // Clipped to the rectangle unless DT_NOCLIP.
  Page k(200, 40, -13);
  SetBkMode(k.dc, TRANSPARENT);
  RECT small{10, 5, 30, 35};
  DrawText(k.dc, "abcdefghijklmnop", -1, &small, DT_SINGLELINE);
  EXPECT_LE(k.Ink().right, 30);
  DrawText(k.dc, "abcdefghijklmnop", -1, &small, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(k.Ink().right, 60);
}

TEST(Text, OneBitRenderingUsesOnlyTheTextColour) {
  rt::SetTextSmoothing(false);
  Page p(120, 30, -13);
  SetBkMode(p.dc, TRANSPARENT);
  TextOut(p.dc, 2, 2, "Gr\xFC\xDF" "e", 5);
  rt::SetTextSmoothing(true);
  p.Save("text-mono");
  int ink = 0;
  for (Pixel px : p.S().pixels) {
    EXPECT_TRUE(px == kWhite || px == 0) << std::hex << px;
    ink += px == 0;
  }
  EXPECT_GT(ink, 20);
}


TEST(TextOut, ExtTextOutRectanglesAndFontLines) {
  Page p(200, 40, -16);
  SetBkMode(p.dc, TRANSPARENT);
  SetBkColor(p.dc, RGB(0, 255, 0));
  // ETO_OPAQUE fills its rectangle whatever the background mode; ETO_CLIPPED
  // keeps the text inside it.
  RECT r{10, 5, 40, 30};
  ExtTextOut(p.dc, 12, 8, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWWWWW", 8, nullptr);
  EXPECT_EQ(p.S().At(10, 5), 0x00FF00u);
  EXPECT_EQ(p.S().At(39, 29), 0x00FF00u);
  RECT ink = p.Ink();
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.top, 5);
  EXPECT_EQ(ink.right, 40);
  EXPECT_EQ(ink.bottom, 30);
  // Explicit advances place each character.
  Page d(200, 40, -16);
  SetBkMode(d.dc, TRANSPARENT);
  const int dx[2] = {60, 0};
  ExtTextOut(d.dc, 10, 5, 0, nullptr, "ll", 2, dx);
  EXPECT_TRUE(d.RowHasInk(12, 8, 20));
  EXPECT_FALSE(d.RowHasInk(12, 20, 68));
  EXPECT_TRUE(d.RowHasInk(12, 68, 80));

  // Underline: a line below the baseline across the text; strike-out through the middle.
  for (bool strike : {false, true}) {
    Page u(200, 40, -16, nullptr);
    HFONT f = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, strike ? 0 : 1, strike ? 1 : 0, 0, 0, 0, 0, 0, "Arial");
    SelectObject(u.dc, f);
    TEXTMETRIC tm{};
    GetTextMetrics(u.dc, &tm);
    EXPECT_EQ(tm.tmUnderlined, strike ? 0 : 1);
    EXPECT_EQ(tm.tmStruckOut, strike ? 1 : 0);
    SetBkMode(u.dc, TRANSPARENT);
    TextOut(u.dc, 10, 5, "...", 3);   // dots: ink only at the baseline
    int width = LOWORD(GetTextExtent(u.dc, "...", 3));
    int row = strike ? 5 + tm.tmAscent - tm.tmAscent / 3 : 5 + tm.tmAscent + 1;
    bool found = false;
    for (int y = row - 2; y <= row + 2 && !found; ++y) {
      bool full = true;
      for (int x = 11; x < 10 + width - 1; ++x) full = full && u.S().At(x, y) != kWhite;
      found = full;
    }
    EXPECT_TRUE(found) << (strike ? "strike-out" : "underline");
    SelectObject(u.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  }
}

}  // namespace
