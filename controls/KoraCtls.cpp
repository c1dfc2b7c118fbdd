// The library module KORACTLS: its exports with their ordinals, and the
// initialisation that registers the global classes "BitCtrlBtn" and
// "ProgMeter" when a program loads it.
//
//   ordinal 1  WEP                 library exit
//   ordinal 2  LISTCLASSES         the resource editor's entry
//   ordinal 3  BITMAPBUTTONWINFN   the bitmap button's window procedure
//   ordinal 4  PROGMETERWINFN      the progress meter's window procedure
//   ordinal 5  GETBITCTRLVERSION   0x0100
#include "BitmapButton.h"
#include "EditorInterface.h"
#include "Library.h"
#include "ProgressMeter.h"

EXPORT_C int WEP(int reason);
EXPORT_C HGLOBAL LISTCLASSES(LPCSTR applicationName, WORD version, DWORD loader, DWORD second);
EXPORT_C LRESULT BITMAPBUTTONWINFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
EXPORT_C LRESULT PROGMETERWINFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
EXPORT_C WORD GETBITCTRLVERSION();

EXPORT_C int WEP(int) { return 1; }

EXPORT_C HGLOBAL LISTCLASSES(LPCSTR, WORD, DWORD loader, DWORD) {
  return controls::library::ListClasses(loader);
}

EXPORT_C LRESULT BITMAPBUTTONWINFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return controls::library::BitmapButtonProc(hwnd, msg, wParam, lParam);
}

EXPORT_C LRESULT PROGMETERWINFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return controls::library::ProgressMeterProc(hwnd, msg, wParam, lParam);
}

EXPORT_C WORD GETBITCTRLVERSION() { return controls::library::kInterfaceVersion; }

RT_EXPORT(WEP, 1)
RT_EXPORT(LISTCLASSES, 2)
RT_EXPORT(BITMAPBUTTONWINFN, 3)
RT_EXPORT(PROGMETERWINFN, 4)
RT_EXPORT(GETBITCTRLVERSION, 5)

namespace {

BOOL InitLibrary(HINSTANCE self) {
  controls::library::ownInstance = self;
  if (!controls::library::RegisterBitmapButton(self, BITMAPBUTTONWINFN)) return FALSE;
  if (!controls::library::RegisterProgressMeter(self, PROGMETERWINFN)) return FALSE;
  return TRUE;
}

// The classes go with the library: their procedures are its code, and a
// program that loads the library again registers them anew. Classes that
// still have windows stay (UnregisterClass refuses them).
int ExitLibrary(int reason) {
  UnregisterClass(controls::library::kButtonClass, controls::library::ownInstance);
  UnregisterClass(controls::library::kMeterClass, controls::library::ownInstance);
  return WEP(reason);
}

}  // namespace

RT_LIBRARY_INIT(InitLibrary)
RT_LIBRARY_EXIT(ExitLibrary)
