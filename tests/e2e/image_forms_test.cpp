// End to end: one disc ripped three ways (a bin under another name than its
// sheet, one WAV with its sheet, a FLAC with a sloppy sheet) is one disc to
// the catalogue. Entered from one form through the disc dialog, it is
// recognised with its titles when the player starts on each of the others.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DatabaseRun.h"
#include "player/Catalogue.h"

namespace {

namespace fs = std::filesystem;
using catalogue_test::DatabaseRun;
using diskorax::PlayerWindow;

// Makes three rips of the demo disc from one image, starts the player on each and compares the
// disc's identity. The bytes of the bin also serve as the samples of the WAV and the FLAC, and
// each sheet is the demo sheet with its FILE line exchanged, so the track positions agree. StartOn
// names the sheet in DISKORA_CDAUDIO before Start, which has to come second. A file that cannot be
// read gives an empty string, so the test asserts that the bin is not empty.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // Changes the first match only, and returns the text as it was when there is none. The test
  // therefore asserts beforehand that the FILE line is present.
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

bool WriteSound(const fs::path& path, int format, const std::string& samples) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  // The count is in frames: two channels of 16 bits make 4 bytes, so 4000 bytes are 1000 frames.
  sf_writef_short(f, reinterpret_cast<const short*>(samples.data()), static_cast<sf_count_t>(samples.size() / 4));
  return sf_close(f) == 0;
}

class ImageForms : public DatabaseRun {
 protected:
  void SetUp() override {
    DatabaseRun::SetUp();
    // The process id keeps parallel runs apart, and remove_all clears what an aborted run with the
    // same id left behind.
    dir_ = fs::temp_directory_path() / ("diskora-image-forms-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Meine Rips");
  }
  void TearDown() override {
    DatabaseRun::TearDown();
    fs::remove_all(dir_);
  }
  void StartOn(const fs::path& sheet) {
    setenv("DISKORA_CDAUDIO", sheet.c_str(), 1);
    Start();
  }
  fs::path dir_;
};

TEST_F(ImageForms, OneDiscInThreeFormsIsOneDiscToTheCatalogue) {
  const std::string bin = ReadFile(fs::path(DEMODISC_DIR) / "DEMODISC.BIN");
  const std::string cue = ReadFile(fs::path(DEMODISC_DIR) / "DEMODISC.CUE");
  ASSERT_FALSE(bin.empty());
  const std::string file = "FILE \"DEMODISC.BIN\" BINARY";
  ASSERT_NE(cue.find(file), std::string::npos);
  const fs::path rips = dir_ / "Meine Rips";
  WriteFile(rips / "Some Other Name (Disc 1).bin", bin);
  WriteFile(rips / "renamed.cue", Replace(cue, file, "FILE \"Some Other Name (Disc 1).bin\" BINARY"));
  ASSERT_TRUE(WriteSound(rips / "disc.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, bin));
  WriteFile(rips / "wav.cue", Replace(cue, file, "FILE \"disc.wav\" WAVE"));
  ASSERT_TRUE(WriteSound(rips / "Rip.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, bin));
  std::string sloppy;
  // Sloppy in four ways: a lower-case keyword, no quotes, a name whose case differs from
  // "Rip.flac", and line ends of CR and LF.
  for (char c : Replace(cue, file, "file Rip.FLAC flac")) {
    if (c == '\n') sloppy += '\r';
    sloppy += c;
  }
  WriteFile(rips / "my album.cue", sloppy);

  StartOn(rips / "renamed.cue");
  ASSERT_GT(W().trackCount, 1) << "the renamed bin opens";
  // The disc must be unknown at first, or recognising it later would prove nothing.
  EXPECT_FALSE(W().discKnown);
  diskorax::DiscToc toc;
  ASSERT_TRUE(diskorax::ReadDiscToc(W(), toc));
  // Kept as a string of its own, because toc is filled again for each of the other sheets.
  const std::string identity = diskorax::DiscIdentity(toc);
  Press(PlayerWindow::kDatabase);
  Script({[&](HWND d) {
    SetDlgItemText(d, 101, "Demo-Scheibe");
    SetDlgItemText(d, 111, "Erster Titel");
    Post(d, IDOK);
  }});
  Press(PlayerWindow::kEject);
  ASSERT_TRUE(ScriptDone());
  Press(PlayerWindow::kDatabase);
  Close();

  for (const char* sheet : {"wav.cue", "my album.cue"}) {
    SCOPED_TRACE(sheet);
    StartOn(rips / sheet);
    ASSERT_TRUE(diskorax::ReadDiscToc(W(), toc));
    EXPECT_EQ(diskorax::DiscIdentity(toc), identity);
    EXPECT_TRUE(W().discKnown);
    EXPECT_STREQ(W().discInfo.title, "Demo-Scheibe");
    ASSERT_FALSE(W().trackTitles.empty());
    EXPECT_EQ(W().trackTitles[0].title, "Erster Titel");
    Close();
  }
}

}  // namespace
