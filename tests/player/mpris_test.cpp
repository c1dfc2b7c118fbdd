// The player on a private session bus as the desktop meets it: playerctl (a
// client of the media-player interface, as media keys, sound menus and
// panels are) finds it, drives it and reads it back; a second start hands
// its disc image to the first and ends; an image on the command line plays.
// The player runs as its own program on the headless backend with silent
// audio; every wait polls with a time limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/RunProcess.h"
#include "support/TempDir.h"

extern char** environ;

namespace fs = std::filesystem;
using testsupport::RunProcessCapture;
using testsupport::TempDir;
namespace detail = testsupport::detail;

namespace {

bool OnPath(const std::string& name) {
  std::string out;
  return RunProcessCapture({"sh", "-c", "command -v " + name}, &out) == 0;
}

bool PollFor(const std::function<bool()>& done, int timeoutMs = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

class PlayerOnTheBus : public ::testing::Test {
 protected:
  void SetUp() override {
#if !defined(DISKORAX_PROGRAM) || !defined(DEMODISC_DIR)
    GTEST_SKIP() << "the player is not built";
#else
    if (!OnPath("dbus-daemon") || !OnPath("playerctl")) GTEST_SKIP() << "dbus-daemon or playerctl is missing";
    fs::path bin = fs::path(DISKORAX_PROGRAM).parent_path();
    for (const char* f : {"DISKORAX", "KORACTLS.DLL", "libruntime.so"})
      fs::copy_file(bin / f, Dir() / f, fs::copy_options::overwrite_existing);
    fs::create_directories(Dir() / "home");
    // A copy of the demo disc: an image serves one program at a time, and
    // other tests play the build's own.
    fs::create_directories(Dir() / "demo");
    for (const char* f : {"DEMODISC.CUE", "DEMODISC.BIN"})
      fs::copy_file(fs::path(DEMODISC_DIR) / f, Dir() / "demo" / f, fs::copy_options::overwrite_existing);
    demo_ = (Dir() / "demo" / "DEMODISC.CUE").string();
    // A bus of the test's own; the players and playerctl find it by the
    // address in the environment they inherit.
    std::string out;
    ASSERT_EQ(RunProcessCapture({"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"}, &out), 0)
        << out;
    size_t nl = out.find('\n');
    ASSERT_NE(nl, std::string::npos) << out;
    std::string address = out.substr(0, nl);
    address = address.substr(address.find("unix:"));
    busPid_ = std::atoi(out.c_str() + nl + 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    setenv("DISKORA_BACKEND", "headless", 1);
    setenv("DISKORA_AUDIO", "null", 1);
    setenv("HOME", (Dir() / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (Dir() / "home").c_str(), 1);
#endif
  }
  void TearDown() override {
    if (player_ > 0) {
      kill(player_, SIGTERM);
      waitpid(player_, nullptr, 0);
    }
    if (busPid_ > 0) kill(busPid_, SIGTERM);
  }

  pid_t Start(const std::vector<std::string>& args, const std::string& cdaudio) {
    setenv("DISKORA_CDAUDIO", cdaudio.c_str(), 1);
    std::vector<std::string> a{(Dir() / "DISKORAX").string()};
    a.insert(a.end(), args.begin(), args.end());
    std::vector<char*> argv = detail::Argv(a);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, (Dir() / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
  }

  std::string Ctl(const std::vector<std::string>& args) {
    std::vector<std::string> a{"playerctl", "-p", "diskora"};
    a.insert(a.end(), args.begin(), args.end());
    std::string out;
    RunProcessCapture(a, &out);
    return Trimmed(out);
  }
  bool Reads(const std::vector<std::string>& args, const std::string& want) {
    return PollFor([&] { return Ctl(args) == want; });
  }

  std::string Setting(const std::string& key) {
    std::ifstream f(Dir() / "DISKORAX.INI");
    std::string line;
    while (std::getline(f, line))
      if (line.rfind(key + "=", 0) == 0) return Trimmed(line.substr(key.size() + 1));
    return "";
  }

  fs::path Dir() const { return fs::path(dir_.path()); }
  TempDir dir_;
  std::string demo_;
  pid_t player_ = -1;
  pid_t busPid_ = -1;
};

TEST_F(PlayerOnTheBus, PlayerctlFindsTheImageOfTheCommandLineAndDrivesIt) {
  // The configured drive is the simulated one; the command line's image wins.
  player_ = Start({demo_}, "sim:");
  ASSERT_GT(player_, 0);
  ASSERT_TRUE(PollFor([&] {
    std::string out;
    RunProcessCapture({"playerctl", "-l"}, &out);
    return Trimmed(out) == "diskora";
  })) << "playerctl lists no diskora player";
  EXPECT_EQ(Ctl({"status"}), "Stopped");
  Ctl({"play"});
  EXPECT_TRUE(Reads({"status"}, "Playing"));
  // The demo disc is not in the catalogue; its CD-Text names the tracks.
  EXPECT_TRUE(Reads({"metadata", "title"}, "Morgenlicht"));
  EXPECT_EQ(Ctl({"metadata", "xesam:trackNumber"}), "1");
  EXPECT_EQ(Ctl({"metadata", "mpris:trackid"}), "'/org/mpris/MediaPlayer2/diskora/track/1'");
  EXPECT_EQ(Ctl({"metadata", "mpris:length"}), "31000000");
  EXPECT_TRUE(PollFor([&] { return std::atof(Ctl({"position"}).c_str()) > 0.5; })) << "the position does not run";

  Ctl({"next"});
  EXPECT_TRUE(Reads({"metadata", "title"}, "Kleiner Walzer"));
  EXPECT_EQ(Ctl({"metadata", "xesam:trackNumber"}), "2");
  // Previous, some seconds into a track, starts it again, as the panel's key.
  ASSERT_TRUE(PollFor([&] { return std::atof(Ctl({"position"}).c_str()) > 4; })) << "track 2 does not play on";
  Ctl({"previous"});
  EXPECT_TRUE(PollFor([&] { return std::atof(Ctl({"position"}).c_str()) < 3; })) << "Previous did not restart it";
  EXPECT_EQ(Ctl({"metadata", "xesam:trackNumber"}), "2");

  Ctl({"position", "20"});
  EXPECT_TRUE(PollFor([&] { double p = std::atof(Ctl({"position"}).c_str()); return p >= 19.5 && p < 25; }))
      << "the position is " << Ctl({"position"});

  Ctl({"pause"});
  EXPECT_TRUE(Reads({"status"}, "Paused"));
  Ctl({"play"});
  EXPECT_TRUE(Reads({"status"}, "Playing"));
  Ctl({"stop"});
  EXPECT_TRUE(Reads({"status"}, "Stopped"));

  struct Case {
    std::vector<std::string> set;
    std::vector<std::string> read;
    std::string want;
  };
  const Case cases[] = {
      {{"shuffle", "On"}, {"shuffle"}, "On"},
      {{"shuffle", "Off"}, {"shuffle"}, "Off"},
      {{"loop", "Playlist"}, {"loop"}, "Playlist"},
      {{"loop", "None"}, {"loop"}, "None"},
  };
  for (const Case& c : cases) {
    Ctl(c.set);
    EXPECT_TRUE(Reads(c.read, c.want)) << c.set[0] << " " << c.set[1] << " reads " << Ctl(c.read);
  }
  // Repeat is the options' bit 8, kept as the options dialog keeps it.
  Ctl({"loop", "Playlist"});
  EXPECT_TRUE(PollFor([&] { return Setting("Options") == "8"; })) << "Options=" << Setting("Options");
}

TEST_F(PlayerOnTheBus, ASecondStartHandsItsImageToTheFirstAndEnds) {
  player_ = Start({}, "sim:");
  ASSERT_GT(player_, 0);
  ASSERT_TRUE(Reads({"status"}, "Stopped"));
  // The simulated disc has no CD-Text: its tracks are the catalogue's "Titel %i".
  Ctl({"play"});
  EXPECT_TRUE(Reads({"metadata", "title"}, "Titel 1"));

  pid_t second = Start({demo_}, "sim:");
  ASSERT_GT(second, 0);
  int status = 0;
  ASSERT_TRUE(PollFor([&] { return waitpid(second, &status, WNOHANG) == second; })) << "the second start runs on";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  // The first player has the image in its drive as a new disc.
  EXPECT_TRUE(Reads({"metadata", "title"}, "Morgenlicht")) << Ctl({"metadata"});
  EXPECT_EQ(waitpid(player_, &status, WNOHANG), 0) << "the first player ended";
}

}  // namespace
