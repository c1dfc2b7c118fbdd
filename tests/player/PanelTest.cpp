/*
 * Gives each test its own application and a panel whose window is already created, and deletes the
 * panel before the application.
 */
#include "PanelTest.h"

namespace player_test {

void PanelTest::SetUp() {
  InitPlayerProgram();
  rt::testing::Reset();
  app = std::make_unique<fw::Application>("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  panel = new TestPanel(width_, height_);
  MakeControls();
  ASSERT_TRUE(panel->Create());
  rt::testing::PumpUntilIdle();
}

void PanelTest::TearDown() {
  delete panel;
  panel = nullptr;
  app.reset();
}

}  // namespace player_test
