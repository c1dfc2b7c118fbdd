// A test of panel controls on a test panel of their own: the program set up
// as the player starts, an application object, and the panel created with the
// controls the test's MakeControls put on it.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"

namespace player_test {

class PanelTest : public ::testing::Test {
 protected:
  explicit PanelTest(int width = 300, int height = 200) : width_(width), height_(height) {}
  void SetUp() override;
  void TearDown() override;
  // Makes the controls on `panel`, before its window exists.
  virtual void MakeControls() = 0;

  std::unique_ptr<fw::Application> app;
  TestPanel* panel = nullptr;

 private:
  int width_, height_;
};

}  // namespace player_test
