// ctl3dv2.dll loads as a module and hands out the runtime's 3D-look entry points.
#include <gtest/gtest.h>

#include "runtime/ctl3d.h"
#include "runtime/module.h"
#include "runtime/resource.h"

namespace {

// Loads the DLL by path, looks up its version function by name and by ordinal 1, and calls it
// through the pointer to compare it with the directly linked one; FreeLibrary comes last because
// the lookups and the call need the module loaded.
TEST(Ctl3dModule, LoadsAndExportsTheEntryPointsByNameAndOrdinal) {
  HINSTANCE lib = LoadLibrary(DISKORA_BIN "/CTL3DV2.DLL");   // found whatever the case
  // LoadLibrary reports an error as a value below 32, so a nonzero handle alone proves nothing.
  ASSERT_GE(lib, 32);
  using GetVer = WORD (*)();
  auto byName = reinterpret_cast<GetVer>(GetProcAddress(lib, "Ctl3dGetVer"));
  auto byOrdinal = reinterpret_cast<GetVer>(GetProcAddress(lib, MAKEINTRESOURCE(1)));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName, byOrdinal);
  EXPECT_EQ(byName(), Ctl3dGetVer());
  for (const char* name : {"Ctl3dRegister", "Ctl3dUnregister", "Ctl3dAutoSubclass", "Ctl3dSubclassDlg",
                           "Ctl3dCtlColorEx", "Ctl3dDlgFramePaint"}) {
    EXPECT_NE(GetProcAddress(lib, name), nullptr) << name;
  }
  EXPECT_EQ(GetProcAddress(lib, "Ctl3dNoSuchThing"), nullptr);
  EXPECT_TRUE(FreeLibrary(lib));
}

}  // namespace
