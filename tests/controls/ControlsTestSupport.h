// Shared pieces of the control tests: a parent window that records what its
// children send, the library loaded by file name, and pixel comparisons.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/testing.h"
#include "runtime/windows.h"

namespace controls_test {

constexpr COLORREF kParentGround = RGB(0, 128, 128);
constexpr COLORREF kFaceGrey = RGB(192, 192, 192);

struct Command {
  int id;
  HWND control;
  WORD code;
};

// Makes this test a program of the runtime (its module, cursor loading) on
// the headless backend; every helper here calls it first.
void InitTestProgram();

// A visible top-level window painted in kParentGround that records the
// WM_COMMAND messages it receives.
class ParentWindow {
 public:
  explicit ParentWindow(int width = 360, int height = 260, const char* className = nullptr);
  ~ParentWindow();
  ParentWindow(const ParentWindow&) = delete;
  ParentWindow& operator=(const ParentWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  const std::vector<Command>& commands() const;
  void ClearCommands();
  // A child of the window's own class, to take the focus away from a control.
  HWND MakeFocusTarget();

 private:
  HWND hwnd_ = 0;
};

// Loads KORACTLS.DLL from the build's program folder by its file name, once.
HINSTANCE KoraCtls();

// Creates a child control of `parent`; the size is whatever the control makes of it.
HWND MakeControl(HWND parent, const char* className, const char* text, int id, int x, int y,
                 DWORD extraStyle = 0, HINSTANCE instance = 0);

SIZE WindowSize(HWND hwnd);
POINT PositionInParent(HWND hwnd);

// A copy of a bitmap resource's pixels (empty when there is none).
rt::Surface ResourcePixels(HINSTANCE instance, int id);

// The client pixels of `hwnd` from (x0, y0) equal the w x h part of `image`
// at (sx, sy); on a mismatch the message names the first differing pixel.
::testing::AssertionResult ShowsImage(HWND hwnd, int x0, int y0, const rt::Surface& image, int sx,
                                      int sy, int w, int h);
// Every pixel of the client rectangle's outer ring has `colour`.
::testing::AssertionResult FramedIn(HWND hwnd, COLORREF colour);

// Button-state flags from the window word.
WORD ButtonFlags(HWND hwnd);

// Mouse helpers in client coordinates of `hwnd`.
void PressAt(HWND hwnd, int x, int y);
void MoveAt(HWND hwnd, int x, int y);
void ReleaseAt(HWND hwnd, int x, int y);

// The folder the tests write pictures into (the build tree).
std::string OutputFolder();

}  // namespace controls_test
