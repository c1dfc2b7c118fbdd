// What the player's tests share: the test program made the player's module
// on the headless backend, a plain parent window that records what its
// controls tell it, and pixel comparisons against the player's pictures.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Window.h"
#include "runtime/testing.h"
#include "runtime/windows.h"

namespace player_test {

// Once per program: headless backend and test clock, the program's module,
// the shared pens, the "CDButton" class, the balloon's line height, the 3D
// look, and KORACTLS.DLL when it lies beside the test program.
void InitPlayerProgram();
HINSTANCE ControlLibrary();   // 0 when the library is not there

// The settings file of the player under test (beside the test program).
std::string SettingsPath();
std::string ReadSetting(const char* key);   // "" when absent

struct Logged {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
};

// A pop-up parent for controls, at (40, 30) on the screen, that logs the
// messages its children send it.
class TestPanel : public fw::Window {
 public:
  explicit TestPanel(int width = 300, int height = 200);
  const char* GetClassName() const override { return "PlayerTestPanel"; }
  void GetWindowClass(WNDCLASS& wc) override;

  std::vector<Logged> log;
  std::vector<Logged> Of(UINT message) const;
  void Clear() { log.clear(); }

 private:
  void Record(fw::Message& m);
  FW_MESSAGE_MAP()
};

// True when the w x h pixels of `hwnd`'s client area at (x, y) are those of
// the program picture `picture` at (sx, sy).
bool ShowsPicture(HWND hwnd, int x, int y, const char* picture, int sx, int sy, int w, int h);
// The number of pixels of a colour in a client rectangle of `hwnd`.
int CountPixels(HWND hwnd, const RECT& r, COLORREF color);
// A client rectangle's pixels, for comparing two drawings.
std::vector<COLORREF> ClientPixels(HWND hwnd, const RECT& r);

// Client point of `hwnd` on the screen.
POINT At(HWND hwnd, int x, int y);

// Runs `step` whenever the program would wait with nothing to do (inside a
// modal loop, the help balloon, the program's own loop); `step` answers
// whether it gave the program something to do. Removed when it goes. The
// program is ended (the test fails) if it still waits after kMaxRounds.
class IdleScript {
 public:
  static constexpr int kMaxRounds = 2000;
  explicit IdleScript(std::function<bool()> step);
  ~IdleScript();
  IdleScript(const IdleScript&) = delete;
  IdleScript& operator=(const IdleScript&) = delete;
};

// The string `id` of the program's string table.
std::string Text(UINT id);

}  // namespace player_test
