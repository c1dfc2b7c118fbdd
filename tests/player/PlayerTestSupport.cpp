/*
 * Prepares the test program to act as the player's module, then gives tests ways to observe and
 * drive it. InitPlayerProgram has to run before controls are made; after that a TestPanel logs
 * messages from its controls, the pixel helpers read back what was drawn, and an IdleScript feeds
 * in steps while the program would otherwise wait.
 */
#include "PlayerTestSupport.h"

#include <cstdio>
#include <cstdlib>

#include "controls/CDButton.h"
#include "player/controls/CaptionFrame.h"
#include "player/controls/PanelPens.h"
#include "player/controls/ProgramDirectory.h"
#include "player/controls/ShowHelpBalloon.h"

namespace player_test {

namespace {
HINSTANCE g_library = 0;
}

void InitPlayerProgram() {
  // The initialiser of a function static runs once, so later calls from other tests return without
  // registering anything again.
  static bool done = [] {
    rt::testing::Init();
    HINSTANCE self = rt::InitProgram(0, nullptr);
    diskorax::PanelPens::Create();
    controls::RegisterCDButton(self);
    diskorax::CaptionFrame::NoteCaptionButtonSize();
    diskorax::MeasureBalloonLineHeight();
    Ctl3dRegister(self);
    Ctl3dAutoSubclass(self);
    HINSTANCE library = LoadLibrary("KORACTLS.DLL");
    // LoadLibrary in the 16-bit manner answers an error code below 32 on failure, which is stored
    // here as 0.
    g_library = library >= 32 ? library : 0;
    return true;
  }();
  (void)done;
}

HINSTANCE ControlLibrary() { return g_library; }

std::string SettingsPath() { return diskorax::ProgramDirectory() + "DISKORAX.INI"; }

std::string ReadSetting(const char* key) {
  char value[128];
  GetPrivateProfileString("Settings", key, "", value, sizeof value, SettingsPath().c_str());
  return value;
}

const fw::MessageMap TestPanel::kMessageMap{&fw::Window::kMessageMap, {
    fw::OnMessage<&TestPanel::Record>(WM_COMMAND),
    fw::OnMessage<&TestPanel::Record>(WM_USER + 1),
    fw::OnMessage<&TestPanel::Record>(WM_USER + 2),
    fw::OnMessage<&TestPanel::Record>(WM_KEYDOWN),
    fw::OnMessage<&TestPanel::Record>(WM_KEYUP),
    fw::OnMessage<&TestPanel::Record>(WM_LBUTTONDOWN),
}};

TestPanel::TestPanel(int width, int height) : Window(nullptr, "Testfeld") {
  Attr.style = WS_POPUP | WS_VISIBLE;
  Attr.x = 40;
  Attr.y = 30;
  Attr.w = width;
  Attr.h = height;
}

void TestPanel::GetWindowClass(WNDCLASS& wc) {
  Window::GetWindowClass(wc);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

void TestPanel::Record(fw::Message& m) {
  log.push_back(Logged{m.message, m.wParam, m.lParam, rt::Now()});
  m.result = 0;
}

std::vector<Logged> TestPanel::Of(UINT message) const {
  std::vector<Logged> out;
  for (const Logged& l : log)
    if (l.message == message) out.push_back(l);
  return out;
}

bool ShowsPicture(HWND hwnd, int x, int y, const char* picture, int sx, int sy, int w, int h) {
  HBITMAP bitmap = LoadBitmap(rt::ProgramInstance(), picture);
  if (!bitmap) return false;
  const rt::Surface* s = rt::BitmapSurface(bitmap);
  // Without a surface the loops are skipped and DeleteObject still runs; the first differing pixel
  // ends both loops.
  bool same = s != nullptr;
  for (int j = 0; same && j < h; ++j)
    for (int i = 0; same && i < w; ++i)
      same = rt::testing::ClientPixel(hwnd, x + i, y + j) == rt::ColorFromPixel(s->At(sx + i, sy + j));
  DeleteObject(bitmap);
  return same;
}

int CountPixels(HWND hwnd, const RECT& r, COLORREF color) {
  int n = 0;
  // Right and bottom are exclusive: a rectangle from 0 to 3 covers x 0, 1 and 2.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (rt::testing::ClientPixel(hwnd, x, y) == color) ++n;
  return n;
}

std::vector<COLORREF> ClientPixels(HWND hwnd, const RECT& r) {
  std::vector<COLORREF> out;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.push_back(rt::testing::ClientPixel(hwnd, x, y));
  return out;
}

POINT At(HWND hwnd, int x, int y) { return rt::testing::ScreenPoint(hwnd, x, y); }

IdleScript::IdleScript(std::function<bool()> step) {
  // A script that never gets what it waits for would leave the program
  // waiting for ever: after many rounds the test ends loudly instead.
  rt::testing::SetIdleHook([step = std::move(step), rounds = 0]() mutable {
    // Every call counts, also those where the step did something, so a script gets 2000 rounds in
    // all and the next one aborts.
    if (++rounds > kMaxRounds) {
      std::fprintf(stderr, "player test: the program still waits after %d idle rounds\n", kMaxRounds);
      std::abort();
    }
    return step();
  });
}
// The hook is cleared, not set back to an earlier one, so scripts must not be nested.
IdleScript::~IdleScript() { rt::testing::SetIdleHook(nullptr); }

std::string Text(UINT id) {
  char buf[512];
  // Text that does not fit is cut to 511 characters and the terminator.
  LoadString(rt::ProgramInstance(), id, buf, sizeof buf);
  return buf;
}

}  // namespace player_test
