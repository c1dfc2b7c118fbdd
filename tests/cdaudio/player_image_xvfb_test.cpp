// The player itself on disc images, on a real X display (Xvfb) with SDL's
// disk audio driver writing what it plays to a file: the demo disc as FLAC
// with a sloppy sheet, as WAV with its sheet, and as a bin under another name
// than its sheet; each must start playing at once (the automatic-play option)
// and sound bit for bit as the disc. Skips when Xvfb is not installed.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

bool OnPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(PlayerOnImages, PlaysFlacWavAndRenamedBinBitForBit) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string dir = (fs::temp_directory_path() / ("diskora-player-images-" + std::to_string(getpid()))).string();
  fs::remove_all(dir);
  fs::create_directories(dir + "/prog");
  // A program directory of its own, with the runtime the player finds beside
  // itself: the automatic-play option in its settings.
  for (const char* f : {"DISKORAX", "KORACTLS.DLL", "libruntime.so"})
    fs::copy_file(std::string(PLAYER_DIR) + "/" + f, dir + "/prog/" + f);
  WriteFile(dir + "/prog/DISKORAX.INI", "[Settings]\r\nOptions=1\r\n");

  const std::string bin = ReadFile(std::string(DEMODISC_DIR) + "/DEMODISC.BIN");
  const std::string cue = ReadFile(std::string(DEMODISC_DIR) + "/DEMODISC.CUE");
  ASSERT_FALSE(bin.empty());
  auto writeSound = [&](const std::string& path, int format) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_writef_short(f, reinterpret_cast<const short*>(bin.data()), static_cast<sf_count_t>(bin.size() / 4));
    sf_close(f);
  };
  const std::string file = "FILE \"DEMODISC.BIN\" BINARY";
  writeSound(dir + "/Rip.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  std::string sloppy;
  for (char c : Replace(cue, file, "file Rip.FLAC flac")) {
    if (c == '\n') sloppy += '\r';
    sloppy += c;
  }
  WriteFile(dir + "/my album.cue", sloppy);
  writeSound(dir + "/disc.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  WriteFile(dir + "/wav.cue", Replace(cue, file, "FILE \"disc.wav\" WAVE"));
  WriteFile(dir + "/Some Other Name (Disc 1).bin", bin);
  WriteFile(dir + "/renamed.cue", Replace(cue, file, "FILE \"Some Other Name (Disc 1).bin\" BINARY"));

  const size_t kWant = 2 * 44100 * 4;   // two seconds of sound
  for (const char* sheet : {"my album.cue", "wav.cue", "renamed.cue"}) {
    SCOPED_TRACE(sheet);
    const std::string out = dir + "/out.raw";
    fs::remove(out);
    // The player plays on its own; stop it once two seconds (and some) are out.
    const std::string command =
        "cd '" + dir + "' && DISKORA_BACKEND=sdl SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + out +
        "' DISKORA_CDAUDIO='" + dir + "/" + sheet + "' timeout 60 xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' "
        "sh -c 'prog/DISKORAX & p=$!; n=0; while [ $n -lt 300 ]; do s=$(stat -c %s out.raw 2>/dev/null || echo 0); "
        "[ \"$s\" -gt " + std::to_string(kWant + 65536) + " ] && break; sleep 0.1; n=$((n+1)); done; kill $p; wait $p' "
        ">'" + dir + "/player.log' 2>&1";
    std::system(command.c_str());
    const std::string heard = ReadFile(out);
    ASSERT_GT(heard.size(), kWant) << ReadFile(dir + "/player.log");
    // Whatever silence the output gave before the disc started, then the
    // disc from its first sound on; both in whole frames of four bytes.
    size_t lead = heard.find_first_not_of('\0');
    ASSERT_NE(lead, std::string::npos);
    lead -= lead % 4;
    const size_t first = bin.find_first_not_of('\0') / 4 * 4;
    ASSERT_GE(heard.size() - lead, kWant);
    EXPECT_TRUE(heard.compare(lead, kWant, bin, first, kWant) == 0)
        << "not the disc bit for bit";
  }
  fs::remove_all(dir);
}

}  // namespace
