// Real windows on a real X display: the test runs itself again inside xvfb-run,
// drives the windows with xdotool (real X input through XTEST) and reads the
// screen back with xwd. Skipped only where xvfb-run is not installed.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/gdi.h"
#include "sdl_test_support.h"

// POSIX leaves this declaration to the program. The rtdemo test copies the list to build its
// child's environment.
extern char** environ;

using namespace sdltest;

namespace {

// The same executable plays two roles. The outer test sets this variable on the command line it
// starts, and each test skips itself in the wrong role, which also keeps the program from starting
// itself without end.
bool Inside() { return std::getenv("DISKORA_XVFB_INNER") != nullptr; }

// Looks through PATH as a shell would, but passes over empty entries. Without a PATH it tries
// /usr/bin and /bin.
bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string d;
  while (std::getline(dirs, d, ':'))
    if (!d.empty() && access((d + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// Runs a shell command; its standard output in *out.
int Shell(const std::string& cmd, std::string* out = nullptr) {
  // Only standard output comes through the pipe; a caller that wants the error output too adds
  // 2>&1 to its command. The pipe is read to its end before pclose, so a command with much output
  // cannot block on a full pipe.
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int status = pclose(p);
  if (out) *out = text;
  // A command ended by a signal gives -1, like one that could not be started, so a test for 0
  // covers both.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- The X screen as xwd writes it ----

struct Screen {
  int width = 0, height = 0, bytesPerPixel = 0, bytesPerLine = 0;
  bool msbFirst = false;
  uint32_t masks[3] = {};
  std::string data;
  size_t pixels = 0;   // offset of the first pixel

  // Puts four bytes together with the highest first: 00 00 04 00 gives 1024. The step through
  // unsigned char is needed because a signed char of 0xFF would widen to 0xFFFFFFFF and spoil the
  // other bytes.
  static uint32_t Big32(const std::string& d, size_t at) {
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(d[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
  }
  // The number of zero bits below the mask: 0x00FF00 gives 8. The test for zero ends the loop for
  // an empty mask, which has no set bit to stop at.
  static int Shift(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
  }

  // An xwd file starts with 32-bit words, highest byte first, whatever the byte order of the
  // pixels. Load takes sizes, byte order and colour masks from the first 25 of them and returns
  // false for a file it cannot use.
  bool Load(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(f), {});
    // 25 words of 4 bytes are 100 bytes. A missing file leaves data empty and ends here too.
    if (data.size() < 100) return false;
    uint32_t h[25];
    for (int i = 0; i < 25; ++i) h[i] = Big32(data, static_cast<size_t>(i) * 4);
    width = static_cast<int>(h[4]);
    height = static_cast<int>(h[5]);
    msbFirst = h[7] != 0;
    bytesPerPixel = static_cast<int>(h[11] / 8);
    bytesPerLine = static_cast<int>(h[12]);
    masks[0] = h[14], masks[1] = h[15], masks[2] = h[16];
    // h[0] is the length of the header including the window name, and h[19] counts the colour map
    // entries of 12 bytes that come before the pixels.
    pixels = h[0] + static_cast<size_t>(h[19]) * 12;
    // At reads data without checking its size, so it depends on this test: whole pixels of 3 or 4
    // bytes, and every row inside the file.
    return bytesPerPixel >= 3 && bytesPerPixel <= 4 &&
           pixels + static_cast<size_t>(bytesPerLine) * height <= data.size();
  }
  COLORREF At(int x, int y) const {
    // The value for a point outside cannot equal any RGB() colour, whose top byte is zero. A
    // Screen that was never loaded is 0 × 0, so every point of it gives this value and comparisons
    // with a colour fail.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    size_t at = pixels + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * bytesPerPixel;
    uint32_t v = 0;
    for (int i = 0; i < bytesPerPixel; ++i) {
      uint32_t b = static_cast<unsigned char>(data[at + i]);
      // Joins the pixel's bytes in the image's own order, so that the masks fit: with a red mask
      // of 0xFF0000, the value 0xA00000 gives red 160.
      v |= msbFirst ? b << (8 * (bytesPerPixel - 1 - i)) : b << (8 * i);
    }
    auto c = [&](int k) { return static_cast<BYTE>((v & masks[k]) >> Shift(masks[k])); };
    return RGB(c(0), c(1), c(2));
  }
  bool WritePng(const std::string& path) const {
    rt::Surface s(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) s.Row(y)[x] = rt::PixelFromColor(At(x, y));
    return rt::WritePng(s, path);
  }
};

// Each call overwrites the same file in the working directory, so a Screen holds the latest
// picture only if Shoot returned true.
bool Shoot(Screen* s) {
  std::string path = "sdl_xvfb_screen.xwd";
  return Shell("xwd -root -silent > " + path) == 0 && s->Load(path);
}

// A window's place on the X screen as the X server has it.
bool Geometry(const std::string& window, POINT* at) {
  std::string out;
  if (Shell("xdotool getwindowgeometry --shell " + window, &out) != 0) return false;
  // The values stay -1 if xdotool prints no such line, and the return value then reports failure.
  // A window left of or above the screen fails in the same way.
  int x = -1, y = -1;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("X=", 0) == 0) x = std::atoi(line.c_str() + 2);
    if (line.rfind("Y=", 0) == 0) y = std::atoi(line.c_str() + 2);
  }
  *at = POINT{x, y};
  return x >= 0 && y >= 0;
}

// Waits up to 20 seconds for a visible window with exactly this title and returns its X id, or an
// empty string. The pipeline's exit code is that of head, so callers test the string instead. The
// title goes into a pattern inside single quotes, so it must hold neither quotes nor pattern
// characters. The line end is cut off because the id is placed inside further commands.
std::string FindWindow(const std::string& title) {
  std::string out;
  Shell("timeout 20 xdotool search --sync --onlyvisible --name '^" + title + "$' 2>/dev/null | head -1", &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// ---- Outside: start the real display ----

TEST(SdlXvfb, RunsOnARealXDisplay) {
  if (Inside()) GTEST_SKIP() << "this run is the one inside Xvfb";
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  ASSERT_TRUE(OnPath("xdotool")) << "xdotool is needed for real input (scripts/install-deps.sh)";
  ASSERT_TRUE(OnPath("xwd")) << "xwd (x11-apps) is needed for screenshots (scripts/install-deps.sh)";
  char self[4096];
  // readlink adds no terminating zero, so one byte is kept free for it.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  std::string out;
  // -a picks a free display number, the filter runs only the fixture below, and the time limit
  // ends a hung run. The screen's size and depth matter to the coordinates and colours tested
  // inside.
  int rc = Shell("DISKORA_XVFB_INNER=1 timeout 280 xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' '" +
                     std::string(self) + "' --gtest_filter='SdlXvfbInside.*' 2>&1",
                 &out);
  std::printf("%s", out.c_str());
  EXPECT_EQ(rc, 0);
  // A skipped test does not change the exit code, so the count of passed tests is checked as well.
  // The number must follow the number of tests in SdlXvfbInside.
  EXPECT_NE(out.find("[  PASSED  ] 2 tests"), std::string::npos) << "both runs inside Xvfb must pass, none skipped";
}

// ---- Inside ----

class SdlXvfbInside : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a normal run never touches the display.
    if (!Inside()) GTEST_SKIP() << "runs inside xvfb-run only (see SdlXvfb.RunsOnARealXDisplay)";
  }
};

// The runtime's demonstration program, on its own: a real click lights a cell.
TEST_F(SdlXvfbInside, RtdemoLightsTheClickedCell) {
#ifndef RTDEMO
  GTEST_SKIP() << "rtdemo is not built";
#else
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.emplace_back("DISKORA_BACKEND=sdl");
  env.emplace_back("DISKORA_AUDIO=null");
  env.emplace_back("SDL_AUDIODRIVER=dummy");
  // These pointers lead into the strings of env, so env must be complete first: a later
  // emplace_back could move the strings and leave the pointers dangling.
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  // posix_spawn finds the end of the list by this null pointer.
  envp.push_back(nullptr);
  std::string prog = RTDEMO;
  char* argv[] = {prog.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so 0 is the only success.
  ASSERT_EQ(posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);

  std::string window = FindWindow("Diskora Laufzeit");
  POINT at{};
  bool found = !window.empty() && Geometry(window, &at);
  bool lit = false;
  Screen screen;
  if (found) {
    // Cell 7 is the second of the second row: client (48, 76) to (78, 106).
    std::string click = "xdotool mousemove --sync " + std::to_string(at.x + 55) + " " + std::to_string(at.y + 95) +
                        " click 1";
    EXPECT_EQ(Shell(click), 0);
    // The program repaints in its own time, so the screen is read up to 25 times with 200 ms
    // between tries, about five seconds in all.
    for (int i = 0; i < 25 && !lit; ++i) {
      usleep(200 * 1000);
      // The point lies 3 pixels inside the cell's corner at (48, 76), away from the pointer at
      // (55, 95). Shoot comes first so that a failed screenshot is not read.
      lit = Shoot(&screen) && screen.At(at.x + 51, at.y + 79) == RGB(0, 255, 255);
    }
  }
  // The child is stopped and collected before the next ASSERT, which would leave the function and
  // let it run on.
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(found) << "rtdemo's window did not appear on the X display";
  screen.WritePng("sdl_xvfb_rtdemo.png");
  EXPECT_TRUE(lit) << "the clicked cell is not lit; see sdl_xvfb_rtdemo.png";
  // Uses the last screenshot taken. If none was loaded, At returns no real colour and this fails
  // too.
  EXPECT_EQ(screen.At(at.x + 15, at.y + 43), RGB(0, 64, 64)) << "cell 1 stays dark";
#endif
}

// This process's own windows on the X display: clicks, keys and a caption drag.
TEST_F(SdlXvfbInside, RealInputReachesTheWindows) {
  setenv("DISKORA_BACKEND", "sdl", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("DISKORA_AUDIO", "null", 1);
  ASSERT_TRUE(rt::UseBackend("sdl"));
  // The cast gives null if another kind of backend is current.
  auto* sdl = dynamic_cast<rt::SdlBackend*>(&rt::CurrentBackend());
  ASSERT_NE(sdl, nullptr) << "the SDL backend did not start on the X display";
  EXPECT_TRUE(sdl->X11Pointer());

  // The two windows do not overlap: this one covers 100 to 250 by 100 to 200, the panel 400 to 600
  // by 300 to 400. A colour found at a point therefore belongs to one window only.
  HWND target = MakeWindow(WS_POPUP | WS_VISIBLE, 100, 100, 150, 100, RGB(0, 0, 160), 0, "SdlXvfbTarget");
  HWND panel = MakeWindow(WS_POPUP | WS_VISIBLE, 400, 300, 200, 100, RGB(160, 0, 0), 0, "SdlXvfbPanel");
  ASSERT_TRUE(target && panel);
  // The whole panel answers hit tests as caption, so a press anywhere on it starts a window move.
  HitTests()[panel] = HTCAPTION;
  Pump();
  // Waits until the X server shows the window; input sent earlier could miss it.
  ASSERT_FALSE(FindWindow("SdlXvfbTarget").empty());
  // The key messages tested below go to the window with the focus. Clearing the log next makes the
  // exact message counts start from zero.
  SetFocus(target);
  Log().clear();

  // Clicks with both buttons at a client point.
  ASSERT_EQ(Shell("xdotool mousemove --sync 150 150 click 1 click 3"), 0);
  // The right button's release is the last event of the command, so once it is logged the earlier
  // ones are there too.
  EXPECT_TRUE(PumpUntil([&] { return !Messages(target, WM_RBUTTONUP).empty(); }));
  auto downs = Messages(target, WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  // Client coordinates: the screen point 150 less the window's corner at 100 gives 50.
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 50);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 50);
  EXPECT_EQ(Messages(target, WM_RBUTTONDOWN).size(), 1u);

  // Keys on a German keyboard, with the characters they type: the umlaut's
  // own key, and z where the US keyboard has y.
  ASSERT_EQ(Shell("setxkbmap de"), 0) << "setxkbmap (x11-xkb-utils, which Xvfb needs) is missing";
  ASSERT_EQ(Shell("xdotool key --delay 30 a adiaeresis z Return"), 0);
  // Waiting for at least four lets the loop end even with a character too many; the exact count is
  // checked afterwards.
  EXPECT_TRUE(PumpUntil([&] { return Messages(target, WM_CHAR).size() >= 4; }));
  auto chars = Messages(target, WM_CHAR);
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(chars[1].wParam, 0xE4u);
  EXPECT_EQ(chars[2].wParam, static_cast<WPARAM>('z'));
  EXPECT_EQ(chars[3].wParam, static_cast<WPARAM>('\r'));
  auto keys = Messages(target, WM_KEYDOWN);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>('A'));
  // The umlaut key sits on the US apostrophe place and gives the same virtual key as in the
  // SdlKeys table.
  EXPECT_EQ(keys[1].wParam, VK_OEM_7);
  EXPECT_EQ(keys[2].wParam, static_cast<WPARAM>('Z'));
  EXPECT_EQ(keys[3].wParam, VK_RETURN);

  // AltGr types @, the euro sign and a brace as characters; left Alt with a
  // letter stays the system character a mnemonic needs.
  Log().clear();
  // Relies on the German layout set above, where AltGr with q, e and 7 types @, the euro sign and
  // an opening brace.
  ASSERT_EQ(Shell("xdotool keydown ISO_Level3_Shift key --delay 30 q e 7 keyup ISO_Level3_Shift "
                  "keydown Alt_L key q keyup Alt_L"),
            0);
  EXPECT_TRUE(PumpUntil([&] { return Messages(target, WM_CHAR).size() >= 3 && !Messages(target, WM_SYSCHAR).empty(); }));
  chars = Messages(target, WM_CHAR);
  // Exactly three: the q typed with left Alt must not arrive as a WM_CHAR as well.
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('@'));
  EXPECT_EQ(chars[1].wParam, 0x80u) << "the euro sign in Windows-1252";
  EXPECT_EQ(chars[2].wParam, static_cast<WPARAM>('{'));
  auto sys = Messages(target, WM_SYSCHAR);
  ASSERT_EQ(sys.size(), 1u);
  EXPECT_EQ(sys[0].wParam, static_cast<WPARAM>('q'));

  // A drag by the caption, made while this process is busy, is read late: the
  // press and every move still land where they were made.
  ASSERT_EQ(Shell("xdotool mousemove --sync 410 310 mousedown 1 mousemove --sync 450 340 "
                  "mousemove --sync 470 360 mouseup 1"),
            0);
  RECT r{};
  // The press at (410, 310) is 10 pixels inside the panel's corner at (400, 300), so the release
  // at (470, 360) puts the corner at (460, 350). Waiting for the button to be up as well makes
  // sure the release has been read before the test goes on.
  EXPECT_TRUE(PumpUntil([&] {
    GetWindowRect(panel, &r);
    return r.left == 460 && r.top == 350 && GetAsyncKeyState(VK_LBUTTON) == 0;
  }));
  EXPECT_EQ(r.left, 460);
  EXPECT_EQ(r.top, 350);
  Pump(100);
  POINT xat{};
  ASSERT_TRUE(Geometry(FindWindow("SdlXvfbPanel"), &xat));
  EXPECT_EQ(xat.x, 460) << "the X window moved with the runtime's window";
  EXPECT_EQ(xat.y, 350);

  Screen screen;
  ASSERT_TRUE(Shoot(&screen));
  screen.WritePng("sdl_xvfb_windows.png");
  EXPECT_EQ(screen.At(465, 355), RGB(160, 0, 0));
  // This point was inside the panel before the drag and lies outside its new place, which starts
  // at 460.
  EXPECT_NE(screen.At(405, 305), RGB(160, 0, 0)) << "nothing left at the old place";
  EXPECT_EQ(screen.At(110, 110), RGB(0, 0, 160));

  // SetCursorPos moves the X pointer.
  SetCursorPos(700, 500);
  Pump();
  std::string where;
  ASSERT_EQ(Shell("xdotool getmouselocation --shell", &where), 0);
  EXPECT_NE(where.find("X=700\nY=500"), std::string::npos) << where;

  // The minimized window's painted icon becomes the X window's icon.
  std::string panelId = FindWindow("SdlXvfbPanel");
  // A red other than the panel's earlier 160 shows that the icon was painted afresh.
  Colors()[panel] = RGB(255, 0, 0);
  ShowWindow(panel, SW_MINIMIZE);
  InvalidateRect(panel, nullptr, TRUE);
  Pump();
  std::string icon;
  ASSERT_EQ(Shell("xprop -id " + panelId + " -f _NET_WM_ICON 32c ' = $0, $1, $2, $3' _NET_WM_ICON", &icon), 0);
  // 4294901760 is 0xFFFF0000: alpha 255, red 255, green and blue 0.
  EXPECT_EQ(icon, "_NET_WM_ICON(CARDINAL) = 36, 36, 4294901760, 4294901760") << "width, height, opaque red pixels";

  // The table is shared and keyed by window handle, so the entry goes before the window does.
  HitTests().erase(panel);
  DestroyWindow(panel);
  DestroyWindow(target);
  Pump(5);
}

}  // namespace
