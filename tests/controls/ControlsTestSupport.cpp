/*
 * Drives child controls through real windows and checks what they send and draw. ParentProc files
 * each WM_COMMAND in a log keyed by the receiving window's handle, and ParentWindow reads that log
 * back for its own handle and drops the entry when it is destroyed. ParentWindow and KoraCtls
 * initialise the runtime themselves; the helpers that take a window handle expect that window to
 * exist already. Creating and destroying windows pumps messages until idle, so a test looks at a
 * settled state.
 */
#include "ControlsTestSupport.h"

#include <map>

#include "controls/BitmapButtonFlags.h"

namespace controls_test {

namespace {

// Keyed by handle because a window procedure is given no ParentWindow object. Indexing creates an
// empty list for a window that has received nothing yet, which lets commands() return a reference
// in every case.
std::map<HWND, std::vector<Command>>& Log() {
  static std::map<HWND, std::vector<Command>> log;
  return log;
}

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      // The id is the whole of wParam; lParam packs the control's handle in its low word and the
      // notification code in its high word.
      Log()[hwnd].push_back(Command{static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam)});
      return 0;
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      HBRUSH brush = CreateSolidBrush(kParentGround);
      FillRect(static_cast<HDC>(wParam), &rc, brush);
      DeleteObject(brush);
      // Non-zero reports the background as erased. The class has no background brush, so this fill
      // alone gives the ground colour that margin tests compare with.
      return 1;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

const char* RegisterParentClass(const char* name) {
  WNDCLASS wc{};
  // Each ParentWindow comes through here, so a class that is already registered is left as it is.
  if (GetClassInfo(rt::ProgramInstance(), name, &wc)) return name;
  wc.lpfnWndProc = ParentProc;
  wc.hInstance = rt::ProgramInstance();
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClass(&wc);
  return name;
}

}  // namespace

void InitTestProgram() {
  // The initialiser of a local static runs once, which makes repeated calls harmless.
  static bool done = [] {
    rt::InitProgram(0, nullptr);
    rt::testing::Init();
    return true;
  }();
  (void)done;
}

ParentWindow::ParentWindow(int width, int height, const char* className) {
  InitTestProgram();
  const char* cls = RegisterParentClass(className ? className : "ControlsTestParent");
  hwnd_ = CreateWindow(cls, "Parent", WS_POPUP | WS_VISIBLE, 40, 30, width, height, 0, 0,
                       rt::ProgramInstance(), nullptr);
  rt::testing::PumpUntilIdle();
}

ParentWindow::~ParentWindow() {
  // Without this, a later window that happened to get the same handle would start with old
  // commands.
  Log().erase(hwnd_);
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  rt::testing::PumpUntilIdle();
}

const std::vector<Command>& ParentWindow::commands() const { return Log()[hwnd_]; }
void ParentWindow::ClearCommands() { Log()[hwnd_].clear(); }

HWND ParentWindow::MakeFocusTarget() {
  HWND w = CreateWindow("ControlsTestParent", "", WS_CHILD | WS_VISIBLE, 300, 200, 20, 20, hwnd_,
                        static_cast<HMENU>(999), rt::ProgramInstance(), nullptr);
  return w;
}

HINSTANCE KoraCtls() {
  // The handle is kept for the whole run and not freed here. A failed load is kept as well, so
  // callers check for a value of at least 32.
  static HINSTANCE library = [] {
    InitTestProgram();
    return LoadLibrary(KORACTLS_PATH);
  }();
  return library;
}

HWND MakeControl(HWND parent, const char* className, const char* text, int id, int x, int y,
                 DWORD extraStyle, HINSTANCE instance) {
  HWND w = CreateWindow(className, text, WS_CHILD | WS_VISIBLE | extraStyle, x, y, 10, 10, parent,
                        static_cast<HMENU>(id),
                        instance ? instance : rt::ProgramInstance(), nullptr);
  rt::testing::PumpUntilIdle();
  return w;
}

SIZE WindowSize(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

POINT PositionInParent(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  POINT p{r.left, r.top};
  ScreenToClient(GetParent(hwnd), &p);
  return p;
}

rt::Surface ResourcePixels(HINSTANCE instance, int id) {
  HBITMAP b = LoadBitmap(instance, MAKEINTRESOURCE(id));
  if (!b) return rt::Surface();
  // The pixels are copied before the bitmap that holds them is deleted.
  rt::Surface copy = *rt::BitmapSurface(b);
  DeleteObject(b);
  return copy;
}

::testing::AssertionResult ShowsImage(HWND hwnd, int x0, int y0, const rt::Surface& image, int sx,
                                      int sy, int w, int h) {
  // Checked first so that At() stays inside the image. A 63 x 78 image passes for a 63 x 39 part
  // at (0, 39), since 39 + 39 is exactly 78.
  if (image.width < sx + w || image.height < sy + h)
    return ::testing::AssertionFailure() << "the image is only " << image.width << " x "
                                         << image.height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF want = rt::ColorFromPixel(image.At(sx + x, sy + y));
      COLORREF got = rt::testing::ClientPixel(hwnd, x0 + x, y0 + y);
      if (want != got)
        return ::testing::AssertionFailure()
               << "client pixel (" << x0 + x << ", " << y0 + y << ") is 0x" << std::hex << got
               << ", the image's (" << std::dec << sx + x << ", " << sy + y << ") is 0x"
               << std::hex << want;
    }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult FramedIn(HWND hwnd, COLORREF colour) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  for (int y = 0; y < rc.bottom; ++y)
    for (int x = 0; x < rc.right; ++x) {
      // The right and bottom of the rectangle are exclusive, so a client area 65 wide has its last
      // column at 64. An empty client area compares nothing and succeeds.
      bool edge = x == 0 || y == 0 || x == rc.right - 1 || y == rc.bottom - 1;
      if (!edge) continue;
      COLORREF got = rt::testing::ClientPixel(hwnd, x, y);
      if (got != colour)
        return ::testing::AssertionFailure() << "frame pixel (" << x << ", " << y << ") is 0x"
                                             << std::hex << got;
    }
  return ::testing::AssertionSuccess();
}

WORD ButtonFlags(HWND hwnd) { return GetWindowWord(hwnd, controls::kButtonFlagsWord); }

void PressAt(HWND hwnd, int x, int y) { rt::testing::Press(rt::testing::ScreenPoint(hwnd, x, y)); }
void MoveAt(HWND hwnd, int x, int y) { rt::testing::MoveTo(rt::testing::ScreenPoint(hwnd, x, y)); }
void ReleaseAt(HWND hwnd, int x, int y) {
  rt::testing::Release(rt::testing::ScreenPoint(hwnd, x, y));
}

std::string OutputFolder() { return CONTROLS_TEST_OUTPUT; }

}  // namespace controls_test
