// The player on a real X display as a user meets it: under reparenting window
// managers (openbox; for the window's place also twm, which frames even the
// borderless panel and tells no frame extents, and fluxbox) and under none. The
// test starts its own Xvfb (and manager)
// on a free display, runs DISKORAX from a scratch copy of its folder and drives
// it with xdotool; every wait polls with a time limit, so a loaded machine only
// makes it slower. Skipped where Xvfb, xdotool or the player is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string d;
  while (std::getline(dirs, d, ':'))
    if (!d.empty() && access((d + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

int Shell(const std::string& cmd, std::string* out = nullptr) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int status = pclose(p);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PollFor(const std::function<bool()>& done, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return done();
}

// Starts a program with extra environment settings (which win over the
// inherited ones); `fd3`, when given, becomes its descriptor 3.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int fd3 = -1) {
  std::vector<char*> argv;
  std::vector<std::string> a = args;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = extraEnv;
  for (char** e = environ; e && *e; ++e) {
    std::string v = *e;
    bool replaced = false;
    for (const auto& x : extraEnv) replaced |= v.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
    if (!replaced) env.push_back(v);
  }
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  if (fd3 >= 0) posix_spawn_file_actions_adddup2(&fa, fd3, 3);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// True when the process ended within the time; its wait status in `status`.
bool Reaped(pid_t pid, int timeoutMs, int* status = nullptr) {
  int st = 0;
  bool ended = PollFor([pid, &st] { return waitpid(pid, &st, WNOHANG) == pid; }, timeoutMs);
  if (status) *status = st;
  return ended;
}

// Ends a program, politely first, so that an X server takes its lock with it.
void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status;
  if (!PollFor([pid, &status] { return waitpid(pid, &status, WNOHANG) == pid; }, 3000)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

struct Geometry {
  int x = -1, y = -1, w = 0, h = 0;
};

// The X display, with a window manager or none ("").
class Desktop {
 public:
  // A loaded machine can miss a start; a second try is cheap.
  bool Start(const std::string& manager) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (TryStart(manager)) return true;
      Stop(wm_);
      Stop(xvfb_);
      wm_ = xvfb_ = -1;
      display_.clear();
    }
    return false;
  }

  bool TryStart(const std::string& manager) {
    // Xvfb chooses a free display itself and writes its number to descriptor 3.
    int fds[2];
    if (pipe(fds) != 0) return false;
    xvfb_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, fds[1]);
    close(fds[1]);
    std::string number;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    PollFor([&] {
      char c;
      while (read(fds[0], &c, 1) == 1) {
        if (c == '\n') return true;
        number += c;
      }
      return false;
    }, 10000);
    close(fds[0]);
    if (xvfb_ <= 0 || number.empty()) return false;
    display_ = ":" + number;
    if (display_.empty()) return false;
    if (manager == "twm") {
      // twm says nothing on the root window; it is ready once it has taken
      // the root's substructure, which a probe window's frame shows.
      wm_ = Spawn({"twm"}, {"DISPLAY=" + display_});
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      if (waitpid(wm_, nullptr, WNOHANG) != 0) return false;
    } else if (!manager.empty()) {
      wm_ = manager == "openbox" ? Spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + display_})
                                 : Spawn({manager}, {"DISPLAY=" + display_});
      bool up = PollFor([&] { return Shell(X() + "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window") == 0; },
                        10000);
      if (!up) return false;
      // A manager sets the check window before it manages new windows; its
      // client list appears once it does.
      up = PollFor([&] { return Shell(X() + "xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -q WINDOW") == 0; },
                   10000);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (!up) return false;
    }
    return true;
  }
  ~Desktop() {
    Stop(wm_);
    Stop(xvfb_);
  }
  std::string X() const { return "DISPLAY=" + display_ + " "; }
  const std::string& Name() const { return display_; }

 private:
  std::string display_;
  pid_t xvfb_ = -1, wm_ = -1;
};

class PlayerOnDesktop : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
#ifndef DISKORAX_PROGRAM
    GTEST_SKIP() << "the player is not built";
#else
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("xdpyinfo")) GTEST_SKIP() << "Xvfb or xdotool is missing";
    if (!Manager().empty() && !OnPath(Manager())) GTEST_SKIP() << Manager() << " is not installed";
    desktop_ = std::make_unique<Desktop>();
    ASSERT_TRUE(desktop_->Start(Manager())) << "no X display could be started";
    dir_ = fs::temp_directory_path() / ("diskora-desktop-" + std::to_string(getpid()) + "-" + Manager());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "home");
    fs::path bin = fs::path(DISKORAX_PROGRAM).parent_path();
    for (const char* f : {"DISKORAX", "KORACTLS.DLL", "DISKORAX.HLP", "libruntime.so"})
      if (fs::exists(bin / f)) fs::copy_file(bin / f, dir_ / f, fs::copy_options::overwrite_existing);
#endif
  }
  void TearDown() override {
    Stop(player_);
    if (busPid_ > 0) kill(busPid_, SIGTERM);
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // A session bus of the test's own for the players started from now on.
  bool StartBus() {
    std::string out;
    if (Shell("dbus-daemon --session --fork --print-address=1 --print-pid=1", &out) != 0) return false;
    std::istringstream lines(out);
    std::string address, pid;
    std::getline(lines, address);
    std::getline(lines, pid);
    busPid_ = std::atoi(pid.c_str());
    busAddress_ = address;
    return !address.empty() && busPid_ > 0;
  }
  std::string Playerctl(const std::string& args) const {
    std::string out;
    Shell("DBUS_SESSION_BUS_ADDRESS='" + busAddress_ + "' playerctl -p diskora " + args + " 2>/dev/null", &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
  }
  std::vector<std::string> PlayerEnv(const std::string& cdaudio) const {
    std::vector<std::string> env{"DISPLAY=" + desktop_->Name(), "DISKORA_BACKEND=sdl", "DISKORA_CDAUDIO=" + cdaudio,
                                 "DISKORA_AUDIO=null", "HOME=" + (dir_ / "home").string(),
                                 "XDG_DATA_HOME=" + (dir_ / "home").string()};
    if (!busAddress_.empty()) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress_);
    return env;
  }

  std::string X() const { return desktop_->X(); }
  const std::string& Manager() const { return GetParam(); }

  // Starts the player and waits for its panel; its X window id in window_.
  void StartPlayer(const std::string& cdaudio = "sim:") {
    player_ = Spawn({(dir_ / "DISKORAX").string()}, PlayerEnv(cdaudio));
    ASSERT_GT(player_, 0);
    std::string out;
    Shell(X() + "timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(player_) +
              " --name '^Diskora$' 2>/dev/null | head -1",
          &out);
    window_ = out.substr(0, out.find('\n'));
    if (window_.empty()) Shell(X() + "xwininfo -root -tree | head -40", &out);
    ASSERT_FALSE(window_.empty()) << "the panel did not appear; the screen has:\n" << out;
  }

  // The client area's place on the screen as the X server has it. (xdotool's
  // own answer adds the window's offset in its frame once more under twm.)
  Geometry Where(const std::string& window) const {
    std::string out;
    Geometry g;
    if (Shell(X() + "xwininfo -id " + window + " 2>/dev/null", &out) != 0) return g;
    std::istringstream lines(out);
    std::string line;
    auto value = [&](const char* key, int* v) {
      size_t at = line.find(key);
      if (at != std::string::npos) *v = std::atoi(line.c_str() + at + std::strlen(key));
    };
    while (std::getline(lines, line)) {
      value("Absolute upper-left X:", &g.x);
      value("Absolute upper-left Y:", &g.y);
      value("Width:", &g.w);
      value("Height:", &g.h);
    }
    return g;
  }

  int VisibleWindows() const {
    std::string out;
    Shell(X() + "xdotool search --onlyvisible --pid " + std::to_string(player_) + " 2>/dev/null", &out);
    int n = 0;
    for (char c : out) n += c == '\n';
    return n;
  }

  // Waits until the panel's window answers (it is painted and placed).
  void Settle() {
    PollFor([&] { return Where(window_).w > 0; }, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  void Drag(int fromX, int fromY, int dx, int dy) {
    std::ostringstream cmd;
    cmd << X() << "xdotool mousemove " << fromX << " " << fromY << " mousedown 1";
    for (int i = 1; i <= 5; ++i)
      cmd << " sleep 0.05 mousemove " << fromX + dx * i / 5 << " " << fromY + dy * i / 5;
    cmd << " sleep 0.1 mouseup 1";
    Shell(cmd.str());
  }

  void Click(int x, int y) {
    Shell(X() + "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }

  void Keys(const std::string& keys) { Shell(X() + "xdotool key " + keys); }

  std::string StoredWindow() const {
    std::ifstream f(dir_ / "DISKORAX.INI");
    std::string line;
    while (std::getline(f, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("Window=", 0) == 0) return line.substr(7);
    }
    return "";
  }

  // Gives the panel the keyboard as a click on it would; twm knows no
  // activation request.
  void Activate() {
    if (Manager() == "twm") Shell(X() + "xdotool windowfocus --sync " + window_ + " 2>/dev/null");
    else Shell(X() + "xdotool windowactivate --sync " + window_ + " 2>/dev/null");
  }

  // Closes the player as the user does, Alt+F4, and waits for its end.
  void ClosePlayer() {
    Activate();
    Keys("alt+F4");
    ASSERT_TRUE(Reaped(player_, 10000)) << "the player did not end on Alt+F4";
    player_ = -1;
  }

  bool Viewable(const std::string& window) const {
    std::string out;
    Shell(X() + "xwininfo -id " + window + " 2>/dev/null", &out);
    return out.find("Map State: IsViewable") != std::string::npos;
  }

  std::unique_ptr<Desktop> desktop_;
  fs::path dir_;
  pid_t player_ = -1;
  std::string window_;
  pid_t busPid_ = -1;
  std::string busAddress_;
};

std::string Place(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// The window's place, under every kind of manager: the stored place is the
// client area's, whatever frame the manager adds, and the panel comes back
// exactly there.
class PlaceOnDesktop : public PlayerOnDesktop {
 protected:
  void StorePlace(int x, int y) {
    std::ofstream(dir_ / "DISKORAX.INI") << "[Settings]\r\nWindow=" << x << "," << y << "\r\n";
  }
  // The caption's layout button, at the right end of the caption.
  void SwitchLayout(const Geometry& g) { Click(g.x + g.w - 15, g.y + 8); }
};

TEST_P(PlaceOnDesktop, APlaceDraggedToSurvivesRestartsExactlyAndTheMouseKeepsWorking) {
  Geometry last{};
  for (int round = 0; round < 3; ++round) {
    StartPlayer();
    Settle();
    Geometry g = Where(window_);
    if (round > 0) {
      EXPECT_EQ(g.x, last.x) << "round " << round << ": the window came back elsewhere";
      EXPECT_EQ(g.y, last.y) << "round " << round;
    }
    // Dragged by its caption, left of the caption buttons.
    Drag(g.x + 60, g.y + 8, 100, 60);
    ASSERT_TRUE(PollFor([&] { return Where(window_).x == g.x + 100 && Where(window_).y == g.y + 60; }, 5000))
        << "round " << round << ": the drag did not move the window (" << Where(window_).x << ","
        << Where(window_).y << ")";
    last = Where(window_);
    ClosePlayer();
    EXPECT_EQ(StoredWindow(), Place(last.x, last.y)) << "round " << round;
  }
  // After the restarts a click still reaches the caption's layout button.
  StartPlayer();
  Settle();
  Geometry full = Where(window_);
  Click(full.x + 410, full.y + 14);
  EXPECT_TRUE(PollFor([&] { return Where(window_).h != full.h; }, 5000)) << "the layout button did not answer";
}

// The layout switch sizes the window and must leave it where it stands: after
// a start at a stored place, after a drag, and both ways.
TEST_P(PlaceOnDesktop, TheLayoutSwitchKeepsThePlaceAfterAStartAndAfterADrag) {
  StorePlace(300, 190);
  StartPlayer();
  Settle();
  Geometry full = Where(window_);
  ASSERT_EQ(Place(full.x, full.y), Place(300, 190)) << "the start did not put the panel at its stored place";
  for (int round = 0; round < 2; ++round) {
    Geometry before = Where(window_);
    SwitchLayout(before);
    ASSERT_TRUE(PollFor([&] { return Where(window_).h != before.h; }, 5000)) << "round " << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Geometry small = Where(window_);
    EXPECT_EQ(Place(small.x, small.y), Place(before.x, before.y)) << "round " << round << ": to the small layout";
    SwitchLayout(small);
    ASSERT_TRUE(PollFor([&] { return Where(window_).h == before.h; }, 5000)) << "round " << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Geometry back = Where(window_);
    EXPECT_EQ(Place(back.x, back.y), Place(before.x, before.y)) << "round " << round << ": back to the full layout";
    if (round == 0) {
      Drag(back.x + 60, back.y + 8, 100, 60);
      ASSERT_TRUE(PollFor([&] { return Where(window_).x == back.x + 100 && Where(window_).y == back.y + 60; }, 5000))
          << "the drag moved the window to " << Where(window_).x << "," << Where(window_).y;
    }
  }
  Geometry last = Where(window_);
  ClosePlayer();
  EXPECT_EQ(StoredWindow(), Place(last.x, last.y));
}

// Closed while minimized, the player keeps the place of its restored window,
// not the spot of an icon that a window manager does not show.
TEST_P(PlaceOnDesktop, ClosedWhileMinimizedItKeepsTheRestoredPlace) {
  if (Manager().empty()) GTEST_SKIP() << "without a manager the runtime's own icon shows at the spot it keeps";
  StorePlace(240, 150);
  StartPlayer();
  Settle();
  Geometry full = Where(window_);
  Click(full.x + 392, full.y + 14);   // the caption's minimize button
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(player_, SIGTERM);
  ASSERT_TRUE(Reaped(player_, 10000));
  player_ = -1;
  EXPECT_EQ(StoredWindow(), Place(full.x, full.y));
}

TEST_P(PlayerOnDesktop, TheStartUpMessageAnswersEnterAtOnce) {
  // A drive that cannot be opened: the message comes before the panel shows,
  // and the player ends once it is answered.
  StartPlayer((dir_ / "no-such-disc.cue").string());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Keys("Return");
  EXPECT_TRUE(Reaped(player_, 5000)) << "the message did not take Enter";
  player_ = -1;
}

TEST_P(PlayerOnDesktop, AltThenTheUnderlinedLetterOfSchliessenCloses) {
  StartPlayer();
  Settle();
  Activate();
  Keys("alt");
  ASSERT_TRUE(PollFor([&] { return VisibleWindows() >= 2; }, 5000)) << "Alt opened no system menu";
  Keys("c");
  EXPECT_TRUE(Reaped(player_, 10000)) << "the player is still running";
  player_ = -1;
}

TEST_P(PlayerOnDesktop, SigtermClosesLikeTheUserAndSavesThePlace) {
  StartPlayer();
  Settle();
  Geometry g = Where(window_);
  Drag(g.x + 60, g.y + 8, 100, 60);
  ASSERT_TRUE(PollFor([&] { return Where(window_).x == g.x + 100; }, 5000));
  Geometry moved = Where(window_);
  kill(player_, SIGTERM);
  ASSERT_TRUE(Reaped(player_, 10000));
  player_ = -1;
  EXPECT_EQ(StoredWindow(), Place(moved.x, moved.y));
}

// Some tools and desktops destroy a client's window on the server rather than
// ask it to close. The player must take that as its close: settings saved, a
// clean end, no hang and no error exit.
TEST_P(PlayerOnDesktop, ItsWindowDestroyedFromOutsideClosesItAndSavesThePlace) {
  StartPlayer();
  Settle();
  Geometry g = Where(window_);
  Drag(g.x + 60, g.y + 8, 100, 60);
  ASSERT_TRUE(PollFor([&] { return Where(window_).x == g.x + 100; }, 5000));
  Geometry moved = Where(window_);
  Shell(X() + "xdotool windowclose " + window_);
  int status = 0;
  ASSERT_TRUE(Reaped(player_, 10000, &status)) << "the player goes on without its window";
  player_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(StoredWindow(), Place(moved.x, moved.y));
}

TEST_P(PlayerOnDesktop, TheHelpDestroyedFromOutsideLeavesThePlayerWorking) {
  StartPlayer();
  Settle();
  Activate();
  Keys("F1");
  ASSERT_TRUE(PollFor([&] { return VisibleWindows() >= 2; }, 10000)) << "F1 opened no help window";
  std::string out;
  Shell(X() + "xdotool search --onlyvisible --pid " + std::to_string(player_) + " 2>/dev/null", &out);
  std::istringstream ids(out);
  std::string id;
  while (std::getline(ids, id))
    if (id != window_) Shell(X() + "xdotool windowclose " + id);
  ASSERT_TRUE(PollFor([&] { return VisibleWindows() == 1; }, 5000));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  ASSERT_FALSE(Reaped(player_, 0, &status)) << "the player ended with its help, wait status " << status;
  ClosePlayer();
}

TEST_P(PlayerOnDesktop, TheHelpScrollsByTheWheel) {
  if (!OnPath("xwd")) GTEST_SKIP() << "xwd is missing";
  StartPlayer();
  Settle();
  Activate();
  Keys("F1");
  std::string help;
  ASSERT_TRUE(PollFor([&] {
    std::string out;
    Shell(X() + "xdotool search --onlyvisible --pid " + std::to_string(player_) + " 2>/dev/null", &out);
    std::istringstream ids(out);
    std::string id;
    while (std::getline(ids, id))
      if (id != window_ && Where(id).h > 200) help = id;
    return !help.empty();
  }, 10000)) << "F1 opened no help window";
  // Sized smaller by the desktop, so that even a short page has more below.
  Shell(X() + "xdotool windowsize " + help + " 400 140");
  ASSERT_TRUE(PollFor([&] { return Where(help).h == 140; }, 5000)) << "the help window could not be sized";
  auto picture = [&] {
    std::string sum;
    Shell(X() + "xwd -silent -id " + help + " | md5sum", &sum);
    return sum;
  };
  // The picture once the window has settled after its new size.
  std::string before = picture();
  PollFor([&] {
    std::string now = picture();
    bool same = now == before;
    before = now;
    return same;
  }, 3000);
  Geometry g = Where(help);
  Shell(X() + "xdotool mousemove " + std::to_string(g.x + g.w / 2) + " " + std::to_string(g.y + g.h / 2) +
        " click --repeat 3 --delay 50 5");
  EXPECT_TRUE(PollFor([&] { return picture() != before; }, 5000)) << "the help did not scroll";
}

// On a desktop with a session bus: the media keys act on the focused player
// as its keys do, playerctl drives and reads it, and a second start raises
// the first (minimized here) and ends.
TEST_P(PlayerOnDesktop, MediaKeysPlayerctlAndASecondStartOnTheSessionBus) {
  if (Manager().empty()) GTEST_SKIP() << "once, under a window manager";
  if (!OnPath("dbus-daemon") || !OnPath("playerctl")) GTEST_SKIP() << "dbus-daemon or playerctl is missing";
  ASSERT_TRUE(StartBus()) << "no session bus could be started";
  StartPlayer();
  Settle();
  ASSERT_TRUE(PollFor([&] { return Playerctl("status") == "Stopped"; }, 10000)) << "playerctl does not find it";
  Activate();
  struct Step {
    const char* key;
    const char* status;
    const char* track;
  };
  const Step steps[] = {
      {"XF86AudioPlay", "Playing", "1"}, {"XF86AudioNext", "Playing", "2"}, {"XF86AudioPause", "Paused", "2"},
      {"XF86AudioPlay", "Playing", "2"}, {"XF86AudioStop", "Stopped", "1"},
  };
  for (const Step& st : steps) {
    Keys(st.key);
    EXPECT_TRUE(PollFor([&] {
      return Playerctl("status") == st.status && Playerctl("metadata xesam:trackNumber") == st.track;
    }, 5000)) << st.key << ": " << Playerctl("status") << " at track " << Playerctl("metadata xesam:trackNumber");
  }
  Playerctl("play");
  EXPECT_TRUE(PollFor([&] { return Playerctl("status") == "Playing"; }, 5000));
  EXPECT_EQ(Playerctl("metadata title"), "Titel 1");

  Geometry full = Where(window_);
  Click(full.x + 392, full.y + 14);   // the caption's minimize button
  ASSERT_TRUE(PollFor([&] { return !Viewable(window_); }, 5000)) << "the panel did not go to the window manager";
  pid_t second = Spawn({(dir_ / "DISKORAX").string()}, PlayerEnv("sim:"));
  ASSERT_GT(second, 0);
  int status = 0;
  ASSERT_TRUE(Reaped(second, 10000, &status)) << "the second start runs on";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_TRUE(PollFor([&] { return Viewable(window_); }, 5000)) << "the first player was not raised";
  EXPECT_EQ(Playerctl("status"), "Playing");
  ClosePlayer();
}

TEST_P(PlayerOnDesktop, MinimizedWithoutAWindowManagerItShowsItsIconAndRestores) {
  if (!Manager().empty()) GTEST_SKIP() << "the window manager keeps the icon here";
  StartPlayer();
  Settle();
  Geometry full = Where(window_);
  Click(full.x + 392, full.y + 14);   // the caption's minimize button
  ASSERT_TRUE(PollFor([&] { return Where(window_).w < 64; }, 5000)) << "the window did not become its icon";
  Geometry icon = Where(window_);
  EXPECT_GT(icon.y, 600) << "the icon stands at the bottom of the screen";
  Shell(X() + "xdotool mousemove " + std::to_string(icon.x + 10) + " " + std::to_string(icon.y + 10) +
        " click --repeat 2 --delay 80 1");
  ASSERT_TRUE(PollFor([&] { return Where(window_).w == full.w; }, 5000)) << "a double click did not restore it";
  Geometry back = Where(window_);
  EXPECT_EQ(back.x, full.x);
  EXPECT_EQ(back.y, full.y);
  ClosePlayer();
}

std::string DesktopName(const ::testing::TestParamInfo<std::string>& i) {
  if (i.param.empty()) return "Bare";
  std::string name = i.param;
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

INSTANTIATE_TEST_SUITE_P(Desktops, PlayerOnDesktop, ::testing::Values("", "openbox"), DesktopName);
INSTANTIATE_TEST_SUITE_P(Desktops, PlaceOnDesktop, ::testing::Values("", "openbox", "twm", "fluxbox"), DesktopName);

}  // namespace
