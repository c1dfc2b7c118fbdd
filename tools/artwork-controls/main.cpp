// Draws the control library's and the setup's pictures into the resource
// folders: resources/koractls/ and resources/install/. The build reads the
// committed files; run this (or the target artwork-controls) after changing
// a drawing, look at the previews, and commit the new files.
//
//   draw-controls-artwork <resources folder> [--preview <folder>]

#include <cstdio>
#include <functional>
#include <algorithm>
#include <string>
#include <vector>

#include "ArtCanvas.h"
#include "ButtonArt.h"
#include "EditorArt.h"

namespace {

// An empty preview means that no preview pictures and no contact sheet are written.
std::string resources, preview;
// Counts the .bmp and .cur files that could not be written; main turns any of them into exit code
// 1.
int failures = 0;
// Save appends in call order, which decides the places on the sheet; cursors do not pass through
// it.
std::vector<rt::Surface> sheet;   // everything drawn, for one contact sheet

// All pictures side by side on a dark ground, enlarged, for looking at them.
void WriteSheet(const std::string& path, int scale) {
  const int gap = 6, perRow = 9;
  int width = 0, height = 0, rowHeight = 0, x = gap, y = gap;
  std::vector<POINT> at;
  // The first pass only works out positions and the total size, because the output surface needs
  // its size before anything can be copied.
  for (size_t i = 0; i < sheet.size(); ++i) {
    // Picture 0 is excluded because x and y already stand at its place. With nine buttons of 63 x
    // 78 in front, the second row starts at y = 6 + 78 + 6 = 90.
    if (i % perRow == 0 && i) {
      y += rowHeight + gap;
      x = gap;
      rowHeight = 0;
    }
    at.push_back(POINT{x, y});
    x += sheet[i].width + gap;
    rowHeight = std::max(rowHeight, sheet[i].height);
    // x already includes the gap after the picture, which becomes the right margin: nine buttons
    // give 6 + 9 * 69 = 627.
    width = std::max(width, x);
    height = std::max(height, y + rowHeight + gap);
  }
  rt::Surface out(width * scale, height * scale, 0x404040);
  // The stored positions are unscaled, so they are multiplied here, while u / scale and v / scale
  // repeat each source pixel in a square block.
  for (size_t i = 0; i < sheet.size(); ++i)
    for (int v = 0; v < sheet[i].height * scale; ++v)
      for (int u = 0; u < sheet[i].width * scale; ++u)
        out.Row(at[i].y * scale + v)[at[i].x * scale + u] = sheet[i].At(u / scale, v / scale);
  rt::WritePng(out, path);
}

// A failed write is reported and counted but does not end the run, so the remaining pictures are
// still produced.
void Save(const art::ArtCanvas& canvas, const std::string& relative) {
  std::string path = resources + "/" + relative + ".bmp";
  if (!canvas.WriteBmp(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    ++failures;
  }
  // Added even if the file could not be written, so the picture still appears on the sheet.
  sheet.push_back(canvas.Surface());
  if (!preview.empty()) {
    std::string name = relative;
    // Flattens the path, so previews need no subfolders and equal numbers stay apart: koractls/1
    // becomes koractls-1, install/1 becomes install-1.
    for (char& ch : name)
      if (ch == '/') ch = '-';
    // Small pictures are enlarged more: a 24-pixel toolbox picture gets 8, a 63-pixel button 4.
    int scale = canvas.width() <= 24 ? 8 : 4;
    canvas.WritePreview(preview + "/" + name + ".png", scale);
  }
}

void Button(const std::string& relative, art::Symbol symbol, const std::string& word) {
  art::ArtCanvas canvas(art::kButtonWidth, art::kButtonHeight);
  art::DrawButton(canvas, symbol, word);
  Save(canvas, relative);
}

// Takes any callable that needs just the canvas; drawings with further parameters are wrapped in a
// lambda by the caller.
void Picture(const std::string& relative, const std::function<void(art::ArtCanvas&)>& draw) {
  art::ArtCanvas canvas(art::kPictureWidth, art::kPictureHeight);
  draw(canvas);
  Save(canvas, relative);
}

// The hot spot passed is (0, 0), the arrow's tip. The target folder must already exist, since
// fopen does not create it.
void Cursor(const std::string& relative, const art::CursorRows& rows) {
  std::string path = resources + "/" + relative + ".cur";
  if (!art::WriteCursorFile(path, rows, 0, 0)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    ++failures;
  }
  if (!preview.empty()) {
    std::string name = relative;
    for (char& ch : name)
      if (ch == '/') ch = '-';
    // The suffix keeps cursor 100 from overwriting the preview of bitmap 100, as both share the
    // name koractls/100.
    art::WriteCursorPreview(preview + "/" + name + "-cursor.png", rows, 8);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // The folder after --preview is consumed here by the ++i. The first other argument becomes the
    // resources folder; a further one ends the run with the usage text and code 2.
    if (a == "--preview" && i + 1 < argc) preview = argv[++i];
    else if (resources.empty()) resources = a;
    else {
      std::fprintf(stderr, "usage: %s <resources folder> [--preview <folder>]\n", argv[0]);
      return 2;
    }
  }
  if (resources.empty()) {
    std::fprintf(stderr, "usage: %s <resources folder> [--preview <folder>]\n", argv[0]);
    return 2;
  }
  using art::Symbol;

  // The library: buttons by dialog id, pictures, checkerboard, toolbox, cursors.
  Button("koractls/1", Symbol::TrafficLight, "OK");
  Button("koractls/2", Symbol::StopSign, "Cancel");
  Button("koractls/4", Symbol::SlotMachine, "Retry");
  Button("koractls/6", Symbol::TrafficLight, "Yes");
  Button("koractls/7", Symbol::Prohibition, "No");
  Button("koractls/8", Symbol::Sigma, "All");
  Button("koractls/9", Symbol::Tree, "Browse...");
  Button("koractls/998", Symbol::HelpBalloon, "Help");
  Button("koractls/10", Symbol::None, "");
  Picture("koractls/901", art::DrawStopHand);
  Picture("koractls/902", [](art::ArtCanvas& c) { art::DrawQuestionMark(c, art::kMagenta, art::kPurple); });
  Picture("koractls/903", art::DrawExclamationMark);
  Picture("koractls/904", art::DrawInformation);
  {
    art::ArtCanvas canvas(8, 8);
    art::DrawCheckerboard(canvas);
    Save(canvas, "koractls/100");
  }
  {
    art::ArtCanvas canvas(24, 24);
    art::DrawToolboxButton(canvas);
    Save(canvas, "koractls/101");
  }
  {
    art::ArtCanvas canvas(24, 24);
    art::DrawToolboxMeter(canvas);
    Save(canvas, "koractls/102");
  }
  // Cursors 100 and 101 share their numbers with bitmaps and differ in the file extension.
  Cursor("koractls/100", art::ButtonCursor());
  Cursor("koractls/101", art::MeterCursor());

  // The setup: German words, its own question mark in green, and the banner.
  Button("install/1", Symbol::TrafficLight, "OK");
  Button("install/2", Symbol::StopSign, "Abbruch");
  Button("install/6", Symbol::TrafficLight, "Ja");
  Button("install/7", Symbol::Prohibition, "Nein");
  Picture("install/902", [](art::ArtCanvas& c) { art::DrawQuestionMark(c, art::kLime, art::kGreen); });
  Picture("install/903", art::DrawExclamationMark);
  Picture("install/904", art::DrawInformation);
  {
    art::ArtCanvas canvas(art::kBannerWidth, art::kBannerHeight);
    art::DrawBanner(canvas);
    Save(canvas, "install/1970");
  }
  // Has to follow the last Save, or later pictures would be absent from the sheet.
  if (!preview.empty()) WriteSheet(preview + "/sheet.png", 3);
  return failures == 0 ? 0 : 1;
}
