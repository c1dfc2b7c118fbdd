// LoadCursor with a module's instance works from the start of the program,
// not only after rt::InitProgram (which a program may leave out).
#include <gtest/gtest.h>

#include "runtime/module.h"
#include "runtime/resource.h"
#include "runtime/window.h"

TEST(ModuleCursor, FoundWithoutInitProgram) {
  HINSTANCE program = GetModuleHandle(nullptr);
  ASSERT_NE(program, 0);
  HCURSOR c = LoadCursor(program, "cur_hand");
  EXPECT_NE(c, 0);
  EXPECT_NE(c, LoadCursor(0, IDC_ARROW));
  EXPECT_EQ(LoadCursor(program, "NO_SUCH_CURSOR"), 0);
}
