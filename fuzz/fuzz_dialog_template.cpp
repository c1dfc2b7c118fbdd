// Dialog templates: any bytes in a memory block are read no further than the
// block, and a dialog made from them is made whole or not at all.
#include <cstring>

#include "FuzzSupport.h"
#include "runtime/testing.h"
#include "runtime/windows.h"

namespace {

BOOL CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  rt::testing::Init();
  rt::InitProgram(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1u << 16) return 0;
  rt::DialogTemplate parsed;
  bool readable = rt::ParseDialogTemplate(data, size, &parsed);
  if (readable && parsed.items.size() > 64) return 0;   // many controls: slow, not new
  // Fonts are kept per face and size for the program's life; random faces
  // would only fill that cache and ask fontconfig each time.
  if (readable && parsed.pointSize > 0 && parsed.faceName != "MS Sans Serif" && parsed.faceName != "Arial")
    return 0;

  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
  std::memcpy(GlobalLock(mem), data, size);
  HWND d = CreateDialogIndirect(0, GlobalLock(mem), 0, Quiet);
  if (!readable) FUZZ_CHECK(!d, "a template that does not read makes no dialog");
  if (d) {
    int children = 0;
    for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++children;
    FUZZ_CHECK(children == static_cast<int>(parsed.items.size()), "a dialog has every control of its template");
    DestroyWindow(d);
  }
  rt::testing::PumpUntilIdle();
  GlobalUnlock(mem);
  GlobalUnlock(mem);
  GlobalFree(mem);
  return 0;
}
