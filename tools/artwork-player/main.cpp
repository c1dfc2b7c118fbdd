// artwork-player: draws every picture of the player DISKORAX with the
// runtime's own GDI and writes them into the player's resource folder.
// The normal build only compiles this; the committed files are what the
// player's resource script reads. Run it by hand or through the target
// draw-player-artwork after changing a picture, look at the previews, and
// commit the results.
//
//   artwork-player <resource dir> [--docs <dir>] [--preview <dir>]
//
// Every picture, with its size and what it shows. Bits: 4 = 16 colours,
// with the VGA palette unless noted; 8 = 256 colours.
//
// File                   Size      Bits  Content
// BMP_BACKFRAME.bmp      430 x 180  4    full panel below the caption: rim, display glass with the
//                                        legends TITEL MIN SEK LAENGE, keypad well, switch bezel with
//                                        the labels Normal / Shuffle / Progr., the DISKORA badge; only
//                                        425 x 175 is shown, the rest is black
// BMP_LITTLE.bmp         185 x 75   4    small panel: rim, display glass, a corner window for the
//                                        track-entry picture
// BMP_TITLE_BRIGHT.bmp   83 x 64    4    numbers 1-25 in a 5 x 5 grid, cyan on black, cells 12 x 10 at
//                                        (18 col, 14 row)
// BMP_TITLE_DARK.bmp     83 x 64    4    the same in grey
// BMP_SHUFFLE.bmp        28 x 14    4    lamp SHUFFLE: lit (cyan) rows 0-6, unlit (grey) rows 7-13
// BMP_PROGRAM.bmp        44 x 18    4    lamp PROGRAM: lit rows 0-8, unlit rows 9-17
// BMP_REPEAT.bmp         29 x 18    4    lamp REPEAT: lit rows 0-8, unlit rows 9-17
// BMP_PLAYICON.bmp       17 x 17    4    unlit play triangle, inside the lit triangle the player fills
// BMP_PAUSEICON.bmp      12 x 17    4    unlit pause bars, exactly the insides of the lit bars
// BMP_ERROR.bmp          31 x 7     4    ERROR, black on a lit plate
// BMP_TITEL.bmp          25 x 7     4    TITEL, lit: a track number is being typed (six rows high, as
//                                        the small layout shows only six)
// LCD_15X24.bmp          165 x 24   4*   11 cells: blank, 0-9 as seven-segment digits (track number)
// LCD_13X20.bmp          143 x 20   4*   the same, 13 x 20 (elapsed minutes and seconds)
// LCD_08X13.bmp          88 x 13    4*   the same, 8 x 13 (track length)
// SWITCH.bmp             15 x 22    4    mode switch: knob in the slot above, empty slot below
// 200-207.bmp            35 x 38    4    transport keys play, stop, next, previous, pause, forward,
//                                        rewind, eject; released above, pressed below
// 213-220.bmp            35 x 38    4    the same keys in database mode: edit (pencil), next disc,
//                                        previous disc, add disc, list, sort (A-Z), to the end, to the
//                                        start; navy symbols
// 208-211.bmp            31 x 38    4    mixer (faders), options (a gear wheel), info (white i on blue),
//                                        database (drum of records)
// 221-244.bmp            17 x 30    4    track keys 1-24: the number on a key, released above, pressed
//                                        below
// 32000.bmp / 32001.bmp  17 x 17 / 25 x 26        4  system-menu box
// 32010.bmp / 32011.bmp  18 x 34 / 26 x 52        4  minimize button (down triangle)
// 32020.bmp / 32021.bmp  18 x 34 / 26 x 52        4  layout button in the small layout: a large window
// 32030.bmp / 32031.bmp  18 x 34 / 26 x 52        4  layout button in the full layout: a small window
// BMP_INFOABOUT.bmp      248 x 100  8    about box picture: a disc and "Diskora", "Version 1.0"; 256
//                                        colours for the disc's sheen and the smoothed lettering
// 1.ico - 4.ico          32 x 32    4    minimized icons: a disc turned a quarter step further each
//
// * The digit fonts carry their own 16-entry palette (black, cyan and the dark
//   ghost of unlit segments, which no VGA colour is dark enough for; on a
//   16-colour screen the ghost falls to black and the digits stay correct).
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AboutArt.h"
#include "ButtonArt.h"
#include "CaptionArt.h"
#include "Canvas.h"
#include "DisplayArt.h"
#include "IconArt.h"
#include "IconFile.h"
#include "MockUp.h"
#include "PanelArt.h"

using namespace art;

namespace {

struct Picture {
  std::string name;
  int width, height, bits;
  std::function<std::unique_ptr<Canvas>()> draw;
};

std::vector<Picture> AllPictures() {
  using CF = CaptionArt::Face;
  std::vector<Picture> p = {
      {"BMP_BACKFRAME", 430, 180, 4, PanelArt::FullBackground},
      {"BMP_LITTLE", 185, 75, 4, PanelArt::SmallBackground},
      {"BMP_TITLE_BRIGHT", 83, 64, 4, [] { return DisplayArt::TitleGrid(true); }},
      {"BMP_TITLE_DARK", 83, 64, 4, [] { return DisplayArt::TitleGrid(false); }},
      {"BMP_SHUFFLE", 28, 14, 4, [] { return DisplayArt::Lamp("SHUFFLE", 28, 14); }},
      {"BMP_PROGRAM", 44, 18, 4, [] { return DisplayArt::Lamp("PROGRAM", 44, 18); }},
      {"BMP_REPEAT", 29, 18, 4, [] { return DisplayArt::Lamp("REPEAT", 29, 18); }},
      {"BMP_PLAYICON", 17, 17, 4, DisplayArt::PlaySymbol},
      {"BMP_PAUSEICON", 12, 17, 4, DisplayArt::PauseSymbol},
      {"BMP_ERROR", 31, 7, 4, DisplayArt::ErrorPicture},
      {"BMP_TITEL", 25, 7, 4, DisplayArt::EntryPicture},
      {"LCD_15X24", 165, 24, 4, [] { return DisplayArt::DigitFont(15, 24); }},
      {"LCD_13X20", 143, 20, 4, [] { return DisplayArt::DigitFont(13, 20); }},
      {"LCD_08X13", 88, 13, 4, [] { return DisplayArt::DigitFont(8, 13); }},
      {"SWITCH", 15, 22, 4, ButtonArt::ModeSwitch},
      {"32000", 17, 17, 4, [] { return CaptionArt::SystemMenuBox(false); }},
      {"32001", 25, 26, 4, [] { return CaptionArt::SystemMenuBox(true); }},
      {"32010", 18, 34, 4, [] { return CaptionArt::Button(CF::kMinimize, false); }},
      {"32011", 26, 52, 4, [] { return CaptionArt::Button(CF::kMinimize, true); }},
      {"32020", 18, 34, 4, [] { return CaptionArt::Button(CF::kLargeWindow, false); }},
      {"32021", 26, 52, 4, [] { return CaptionArt::Button(CF::kLargeWindow, true); }},
      {"32030", 18, 34, 4, [] { return CaptionArt::Button(CF::kSmallWindow, false); }},
      {"32031", 26, 52, 4, [] { return CaptionArt::Button(CF::kSmallWindow, true); }},
      {"BMP_INFOABOUT", 248, 100, 8, AboutArt::Picture},
  };
  for (int n : {200, 201, 202, 203, 204, 205, 206, 207, 213, 214, 215, 216, 217, 218, 219, 220})
    p.push_back({std::to_string(n), 35, 38, 4, [n] { return ButtonArt::TransportKey(n); }});
  for (int n = 208; n <= 211; ++n) p.push_back({std::to_string(n), 31, 38, 4, [n] { return ButtonArt::SideKey(n); }});
  for (int k = 1; k <= 24; ++k)
    p.push_back({std::to_string(220 + k), 17, 30, 4, [k] { return ButtonArt::TrackKey(k); }});
  return p;
}

bool WriteMockUps(const std::string& resources, const std::string& docs, const std::string& preview) {
  MockUp mock(resources);
  using D = MockUp::Device;
  using G = MockUp::Grid;

  MockUp::State playing;
  playing.device = D::kPlaying;
  playing.track = 12;
  playing.minutes = 3;
  playing.seconds = 45;
  playing.lengthMinutes = 4;
  playing.lengthSeconds = 12;
  playing.repeat = true;
  playing.trackCount = 16;
  playing.currentTrack = 12;
  playing.discLine = "Kapelle Morgenrot - Lieder vom Flu\xDF";
  playing.trackLine = "Am F\xE4hrhaus";
  playing.focus = 200;

  MockUp::State small = playing;
  small.small = true;
  small.focus = 203;

  MockUp::State database;
  database.database = true;
  database.caption = "Diskora - Datenbank";
  database.track = 14;
  database.minutes = 58;
  database.seconds = 12;
  database.switchPosition = 3;
  database.grid = G::kDatabaseProgram;
  database.trackCount = 14;
  database.order = {5, 2, 9};
  database.discLine = "Die Notenbank - Winterreise";
  database.focus = 211;

  MockUp::State lamps;   // every indicator at once, to judge them side by side
  lamps.device = D::kPaused;
  lamps.track = 7;
  lamps.minutes = 0;
  lamps.seconds = 8;
  lamps.lengthMinutes = 10;
  lamps.lengthSeconds = 59;
  lamps.switchPosition = 2;
  lamps.repeat = true;
  lamps.grid = G::kShuffle;
  lamps.trackCount = 21;
  lamps.currentTrack = 7;
  lamps.order = {3, 17, 7, 1, 12};
  lamps.orderPosition = 3;
  lamps.error = lamps.entry = true;
  lamps.discLine = "Ein sehr langer Interpret mit sehr langem Namen - und ein noch l\xE4ngerer Titel der CD";
  lamps.trackLine = "Titel 7";
  lamps.focus = 204;

  MockUp::State big = playing;
  big.big = true;

  MockUp::State smallEntry = small;   // a track number being typed
  smallEntry.entry = true;
  smallEntry.device = D::kPaused;

  bool ok = true;
  const std::pair<const char*, const MockUp::State*> panels[] = {
      {"panel-full", &playing}, {"panel-small", &small}, {"panel-database", &database},
      {"panel-indicators", &lamps}, {"panel-big-caption", &big}};
  for (const auto& [name, state] : panels) {
    std::unique_ptr<Canvas> c = mock.Panel(*state);
    ok = ok && c->WritePng(docs + "/" + name + ".png");
    if (!preview.empty()) c->WritePng(preview + "/" + name + "-x3.png", 3);
  }
  if (!preview.empty()) mock.Panel(smallEntry)->WritePng(preview + "/panel-small-entry-x3.png", 3);
  std::vector<std::string> names;
  for (const Picture& p : AllPictures()) names.push_back(p.name);
  std::unique_ptr<Canvas> sheet = mock.Sheet(names, 640);
  ok = ok && sheet->WritePng(docs + "/pictures.png", 2);
  if (!preview.empty()) sheet->WritePng(preview + "/pictures-x3.png", 3);

  Canvas icons(4 * 40, 36, kSilver);
  for (int f = 1; f <= 4; ++f) {
    auto m = mock.Minimized(f);
    icons.Blit(40 * (f - 1), 0, 36, 36, *m, 0, 0);
  }
  return ok && icons.WritePng(docs + "/minimized.png", 2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <resource dir> [--docs <dir>] [--preview <dir>]\n", argv[0]);
    return 2;
  }
  std::string resources = argv[1], docs, preview;
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--docs") docs = argv[i + 1];
    else if (opt == "--preview") preview = argv[i + 1];
    else {
      std::fprintf(stderr, "unknown option %s\n", opt.c_str());
      return 2;
    }
  }

  int failures = 0;
  for (const Picture& p : AllPictures()) {
    // Period pictures are one-bit lettered; only the 256-colour picture is smoothed.
    rt::SetTextSmoothing(p.bits > 4);
    std::unique_ptr<Canvas> c = p.draw();
    std::string error;
    if (c->width() != p.width || c->height() != p.height) {
      std::fprintf(stderr, "%s: drawn %d x %d, must be %d x %d\n", p.name.c_str(), c->width(), c->height(), p.width,
                   p.height);
      ++failures;
      continue;
    }
    if (!c->WriteBmp(resources + "/" + p.name + ".bmp", p.bits, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      ++failures;
      continue;
    }
    if (!preview.empty()) c->WritePng(preview + "/" + p.name + ".png", 4);
  }
  rt::SetTextSmoothing(false);
  for (int f = 1; f <= 4; ++f) {
    IconArt::Image icon = IconArt::Disc(f);
    std::string error;
    if (!IconFile::Write(resources + "/" + std::to_string(f) + ".ico", *icon.colour, icon.transparent, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      ++failures;
    }
    if (!preview.empty()) icon.colour->WritePng(preview + "/icon" + std::to_string(f) + ".png", 4);
  }
  if (failures == 0 && !docs.empty()) {
    rt::SetTextSmoothing(true);   // the player's own text lines are smoothed on this runtime
    if (!WriteMockUps(resources, docs, preview)) {
      std::fprintf(stderr, "writing the mock-ups failed\n");
      ++failures;
    }
  }
  if (failures) std::fprintf(stderr, "%d picture(s) failed\n", failures);
  return failures ? 1 : 0;
}
