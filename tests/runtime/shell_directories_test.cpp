// The Windows and system directories and SYSTEM.INI, under a temporary home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runtime/profile.h"
#include "runtime/shell.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

// Each test points XDG_DATA_HOME at its own temporary directory before calling the directory
// functions, which then place the Windows directory at diskora-runtime beneath it. The tests check
// returned lengths against buffer sizes, and the choice of SYSTEM.INI name before and after a file
// exists. TearDown unsets the variable so later tests don't see a deleted directory.
class RuntimeHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
    root_ = tmp_.path();
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
  }
  testsupport::TempDir tmp_{"diskora-home"};
  std::string root_;
};

TEST_F(RuntimeHomeTest, DirectoriesLieInTheRuntimeHome) {
  char buf[512];
  std::string home = root_ + "/diskora-runtime";
  EXPECT_EQ(GetWindowsDirectory(buf, sizeof buf), home.size());
  EXPECT_EQ(std::string(buf), home);
  // The answer counts characters without the zero, and "/system" adds 7; line by line below, a
  // refused call adds one more, hence + 8.
  EXPECT_EQ(GetSystemDirectory(buf, sizeof buf), home.size() + 7);
  EXPECT_EQ(std::string(buf), home + "/system");
  EXPECT_TRUE(fs::is_directory(home + "/system"));

  // Too small: nothing copied, the size needed (with the zero) answered.
  char small[8] = "xxxxxxx";
  EXPECT_EQ(GetWindowsDirectory(small, sizeof small), home.size() + 1);
  EXPECT_EQ(small[0], '\0');
  EXPECT_EQ(GetWindowsDirectory(small, static_cast<UINT>(home.size())), home.size() + 1) << "no room for the zero";
  EXPECT_EQ(GetSystemDirectory(nullptr, 0), home.size() + 8);
  EXPECT_EQ(GetWindowsDirectory(buf, static_cast<UINT>(home.size() + 1)), home.size()) << "just enough";
}

TEST_F(RuntimeHomeTest, SystemIniIsFoundInAnyCase) {
  std::string home = root_ + "/diskora-runtime";
  EXPECT_EQ(rt::SystemIniPath(), home + "/SYSTEM.INI");
  // The temporary stream closes at the semicolon, so the text is on disk before the next call
  // looks for it.
  std::ofstream(home + "/system.ini") << "[cdaudio]\nDrive=/dev/sr1\n";
  EXPECT_EQ(rt::SystemIniPath(), home + "/system.ini");
  char value[32];
  GetPrivateProfileString("cdaudio", "Drive", "", value, sizeof value, "SYSTEM.INI");
  EXPECT_STREQ(value, "/dev/sr1") << "the profile calls read the same file";
}
