// End to end with diskora-catalogue: the ids it prints for the demo disc and
// for two more layouts of disc image equal libdiscid's (through
// python3-libdiscid) and the classic CDDB sum worked out here; an xmcd file
// written from the demo disc's table of contents, imported, makes the player
// started on the demo disc recognise it with its titles.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "DatabaseRun.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using catalogue_test::DatabaseRun;

constexpr int kSectorBytes = 2352;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A disc as a ripper's cue sheet lays it out, in frames from the start of
// the disc (track 1 of an ordinary disc at 150).
struct Layout {
  std::vector<int> starts;
  int leadout = 0;
};

std::string Msf(int frames) {
  char t[16];
  std::snprintf(t, sizeof t, "%02d:%02d:%02d", frames / 4500, frames / 75 % 60, frames % 75);
  return t;
}

// A sheet over one bin (left empty: only its length counts), with a pregap
// (INDEX 00) of `gap` frames before every track after the first.
Layout WriteImage(const fs::path& cue, const std::vector<int>& startsInFile, int fileFrames, int gap) {
  std::ofstream sheet(cue);
  sheet << "FILE \"" << cue.stem().string() << ".bin\" BINARY\n";
  Layout l;
  for (size_t i = 0; i < startsInFile.size(); ++i) {
    char head[64];
    std::snprintf(head, sizeof head, "  TRACK %02zu AUDIO\n", i + 1);
    sheet << head;
    if (gap && i > 0) sheet << "    INDEX 00 " << Msf(startsInFile[i] - gap) << "\n";
    sheet << "    INDEX 01 " << Msf(startsInFile[i]) << "\n";
    l.starts.push_back(startsInFile[i] + 150);
  }
  fs::path bin = cue.parent_path() / (cue.stem().string() + ".bin");
  std::ofstream(bin, std::ios::binary).close();
  fs::resize_file(bin, static_cast<uintmax_t>(fileFrames) * kSectorBytes);
  l.leadout = fileFrames + 150;
  return l;
}

// The demo disc's layout, read from its sheet and the length of its bin.
Layout DemoLayout() {
  Layout l;
  std::istringstream cue(ReadFile(fs::path(DEMODISC_DIR) / "DEMODISC.CUE"));
  for (std::string line; std::getline(cue, line);) {
    size_t at = line.find("INDEX 01 ");
    if (at == std::string::npos) continue;
    int m = 0, s = 0, f = 0;
    std::sscanf(line.c_str() + at + 9, "%d:%d:%d", &m, &s, &f);
    l.starts.push_back((m * 60 + s) * 75 + f + 150);
  }
  l.leadout = static_cast<int>(fs::file_size(fs::path(DEMODISC_DIR) / "DEMODISC.BIN") / kSectorBytes) + 150;
  return l;
}

// The catalogue's identity as the device gives it: lengths from track 1 (or
// each track) to the next start, whole seconds.
std::string Identity(const Layout& l) {
  int disc = (l.leadout - l.starts[0]) / 75;
  int first = ((l.starts.size() > 1 ? l.starts[1] : l.leadout) - l.starts[0]) / 75;
  return std::to_string(disc / 60) + ":" + std::to_string(disc % 60) + "-" + std::to_string(l.starts.size()) + "-" +
         std::to_string(first / 60) + ":" + std::to_string(first % 60);
}

std::string Cddb(const Layout& l) {
  int n = 0;
  for (int s : l.starts)
    for (int sec = s / 75; sec > 0; sec /= 10) n += sec % 10;
  unsigned t = static_cast<unsigned>(l.leadout / 75 - l.starts[0] / 75);
  char id[16];
  std::snprintf(id, sizeof id, "%08x", (n % 0xff) << 24 | t << 8 | static_cast<unsigned>(l.starts.size()));
  return id;
}

// What python3-libdiscid makes of the layout: its id and its address.
std::vector<std::string> LibDiscId(const Layout& l) {
  std::string offsets;
  for (int s : l.starts) offsets += (offsets.empty() ? "" : ",") + std::to_string(s);
  std::string out;
  int status = testsupport::RunProcessCapture(
      {"/usr/bin/python3", "-c",
       "import libdiscid, sys\n"
       "d = libdiscid.put(1, " + std::to_string(l.starts.size()) + ", " + std::to_string(l.leadout) + ", [" + offsets +
           "])\n"
           "print(d.id)\nprint(d.submission_url)\nprint(d.freedb_id)\n"},
      &out);
  EXPECT_EQ(status, 0) << out;
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::map<std::string, std::string> DiscIdOutput(const std::string& catalogue, const std::string& image) {
  std::string out;
  EXPECT_EQ(testsupport::RunProcessCapture({TOOL_PATH, "--catalogue", catalogue, "discid", image}, &out), 0) << out;
  std::map<std::string, std::string> values;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.size() > 21) values[line.substr(0, line.find_last_not_of(' ', 20) + 1)] = line.substr(21);
  return values;
}

TEST(CatalogueToolIds, EqualLibdiscidAndTheClassicCddbSum) {
  testsupport::TempDir temp("diskora-ids");
  ASSERT_TRUE(temp.ok());
  struct Case {
    std::string image;
    Layout layout;
  };
  std::vector<Case> cases;
  cases.push_back({std::string(DEMODISC_DIR) + "/DEMODISC.CUE", DemoLayout()});
  // Track 1 after a hidden first second and a half; starts off the second.
  cases.push_back({temp / "hidden.cue", WriteImage(temp / "hidden.cue", {113, 16000, 31234, 47000, 47076, 60001, 90000},
                                                   120345, 0)});
  // Fifteen tracks with pregaps before each after the first.
  std::vector<int> fifteen;
  for (int i = 0; i < 15; ++i) fifteen.push_back(i * 13579 + (i ? 150 : 0));
  cases.push_back({temp / "pregaps.cue", WriteImage(temp / "pregaps.cue", fifteen, 15 * 13579 + 40, 150)});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    std::map<std::string, std::string> shown = DiscIdOutput(temp.path(), c.image);
    std::vector<std::string> lib = LibDiscId(c.layout);
    ASSERT_EQ(lib.size(), 3u);
    EXPECT_EQ(shown["catalogue identity"], Identity(c.layout));
    EXPECT_EQ(shown["CDDB disc id"], Cddb(c.layout));
    EXPECT_EQ(shown["CDDB disc id"], lib[2]);
    EXPECT_EQ(shown["MusicBrainz disc id"], lib[0]);
    EXPECT_EQ(shown["MusicBrainz lookup"], lib[1]);
    EXPECT_EQ(shown["in the catalogue"].substr(0, 2), "no");
  }
}

class ImportedDisc : public DatabaseRun {
 protected:
  void TearDown() override {
    DatabaseRun::TearDown();
    unsetenv("DISKORA_CDAUDIO");
  }
};

TEST_F(ImportedDisc, ThePlayerRecognisesItWithItsTitles) {
  Layout demo = DemoLayout();
  ASSERT_EQ(demo.starts.size(), 5u);
  // As a ripper writes it: the offsets, and the disc length to the second.
  std::string xmcd = "# xmcd\n#\n# Track frame offsets:\n";
  for (int s : demo.starts) xmcd += "#\t" + std::to_string(s) + "\n";
  xmcd += "#\n# Disc length: " + std::to_string(demo.leadout / 75) + " seconds\n#\n";
  xmcd += "DISCID=" + Cddb(demo) + "\n";
  // Latin-1, as older rippers write.
  xmcd += "DTITLE=Die \xC4rzte / Bl\xFChende Landschaften\n";
  const char* const titles[5] = {"S\xFC\xDF" "e Tr\xE4ume", "Gr\xF6\xDF" "enwahn", "Wei\xDF der Geier", "\xD6lpest",
                                 "\xDC" "bermorgen"};
  for (int i = 0; i < 5; ++i) xmcd += "TTITLE" + std::to_string(i) + "=" + titles[i] + "\n";
  const fs::path file = fs::path(Dir()) / "demo.cddb";
  std::ofstream(file, std::ios::binary) << xmcd;
  std::string out;
  ASSERT_EQ(testsupport::RunProcessCapture({TOOL_PATH, "--catalogue", Dir(), "import-cddb", file.string()}, &out), 0)
      << out;
  EXPECT_NE(out.find("stored as disc 1 (" + Identity(demo) + ")"), std::string::npos) << out;
  EXPECT_EQ(out.find("DISCID"), std::string::npos) << out;
  fs::remove(file);

  const std::string cue = std::string(DEMODISC_DIR) + "/DEMODISC.CUE";
  EXPECT_EQ(DiscIdOutput(Dir(), cue)["in the catalogue"], "disc 1: Die \xC3\x84rzte / Bl\xC3\xBChende Landschaften");

  setenv("DISKORA_CDAUDIO", cue.c_str(), 1);
  Start();
  auto& w = W();
  EXPECT_TRUE(w.discKnown);
  EXPECT_STREQ(w.discInfo.title, "Bl\xFChende Landschaften");
  EXPECT_STREQ(w.discInfo.performer, "Die \xC4rzte");
  ASSERT_EQ(w.trackTitles.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.trackTitles[i].title, titles[i]);

  // Editing it, the disc dialog shows the disc's MusicBrainz id to copy.
  std::string shown;
  bool readOnly = false;
  Press(diskorax::PlayerWindow::kDatabase);
  Script({[&](HWND d) {
    shown = ItemText(d, 104);
    readOnly = (GetWindowLong(GetDlgItem(d, 104), GWL_STYLE) & ES_READONLY) != 0;
    Post(d, IDCANCEL);
  }});
  Press(diskorax::PlayerWindow::kStop);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(shown, LibDiscId(demo)[0]);
  EXPECT_TRUE(readOnly);
  Press(diskorax::PlayerWindow::kDatabase);
  Close();
}

TEST_F(ImportedDisc, TheDiscDialogShowsTheMusicBrainzIdOfANewDisc) {
  const std::string cue = std::string(DEMODISC_DIR) + "/DEMODISC.CUE";
  setenv("DISKORA_CDAUDIO", cue.c_str(), 1);
  Start();
  ASSERT_FALSE(W().discKnown);
  std::string caption, shown;
  Press(diskorax::PlayerWindow::kDatabase);
  Script({[&](HWND d) {
    char text[128] = {};
    GetWindowText(d, text, sizeof text);
    caption = text;
    shown = ItemText(d, 104);
    Post(d, IDCANCEL);
  }});
  Press(diskorax::PlayerWindow::kEject);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(caption, "Neue CD aufnehmen");
  EXPECT_EQ(shown, LibDiscId(DemoLayout())[0]);
  Press(diskorax::PlayerWindow::kDatabase);
  Close();
}

}  // namespace
