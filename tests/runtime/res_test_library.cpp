// RESTEST.DLL: a library with resources, an ordinal table, an initialisation
// and a termination, loaded by res_module_test as the player loads KORACTLS.
// It leaves global atoms behind as its trace, since those outlive the library.
#include <cstdlib>

#include "runtime/memory.h"
#include "runtime/module.h"
#include "runtime/window.h"

namespace {
HINSTANCE g_self = 0;
}

LRESULT RestestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER + 7) return 0x5151;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

EXPORT_C int WEP(int reason) {
  UnregisterClass("ResTestClass", g_self);   // refused while a window of the class lives
  GlobalAddAtom(reason == WEP_FREE_DLL ? "RESTEST_EXIT_FREE" : "RESTEST_EXIT_OTHER");
  return 1;
}
EXPORT_C HINSTANCE RESTESTSELF() { return g_self; }
EXPORT_C int RESTESTADD(int a, int b) { return a + b; }
EXPORT_C int NotInTheTable() { return 7; }

BOOL InitRestest(HINSTANCE self) {
  if (std::getenv("RESTEST_FAIL_INIT")) return FALSE;
  g_self = self;
  GlobalAddAtom("RESTEST_INIT");
  // A global class for the templates of every module, as KORACTLS registers
  // "BitCtrlBtn"; still there if a window kept it through an unload.
  WNDCLASS wc{};
  if (!GetClassInfo(self, "ResTestClass", &wc)) {
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = RestestWindowProc;
    wc.hInstance = self;
    wc.lpszClassName = "ResTestClass";
    if (!RegisterClass(&wc)) return FALSE;
  }
  return TRUE;
}

RT_EXPORT(WEP, 1)
RT_EXPORT(RESTESTSELF, 2)
RT_EXPORT(RESTESTADD, 3)
RT_LIBRARY_INIT(InitRestest)
RT_LIBRARY_EXIT(WEP)
