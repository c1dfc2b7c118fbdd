// The whole program, from its entry to its end, in the test's own process:
// it loads KORACTLS.DLL from beside the program, shows the panel on the
// simulated drive, and at its end has written its settings and freed the
// library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "PlayerTestSupport.h"
#include "player/PlayerWindow.h"
#include "player/RunPlayer.h"
#include "player/controls/LcdDisplay.h"
#include "player/controls/ProgramDirectory.h"

namespace {

TEST(PlayerEntry, RunsThePanelOnTheDriveAndGivesBackWhatItTook) {
  rt::testing::Init();
  std::filesystem::remove(player_test::SettingsPath());
  setenv("DISKORA_CDAUDIO", "sim:", 1);
  ASSERT_TRUE(rt::SimDriveControl::Reset("3:00,4:00"));
  ASSERT_TRUE(std::filesystem::exists(rt::FindFileNoCase(diskorax::ProgramDirectory() + "KORACTLS.DLL")));

  bool seen = false, helpShown = false;
  std::string trackText;
  bool libraryLoaded = false, accelerators = false, buttonClass = false;
  int round = 0;
  player_test::IdleScript script([&] {
    HWND main = FindWindow("Diskora", nullptr);
    if (!main || !IsWindowVisible(main)) return false;
    if (round++ == 0) {
      // F1 on the panel: the accelerator's help command.
      rt::testing::QueueKey(VK_F1, true);
      rt::testing::QueueKey(VK_F1, false);
      return true;
    }
    if (seen) return false;
    seen = true;
    helpShown = FindWindow("RtHelpWindow", "Diskora 1.0 - Hilfe") != 0;   // the file's own title
    auto* w = static_cast<diskorax::PlayerWindow*>(fw::Window::FromHandle(main));
    trackText = w ? w->trackDisplay->Text() : "";
    libraryLoaded = GetModuleHandle("KORACTLS") != 0;
    accelerators = fw::GetApplication() && fw::GetApplication()->Accelerators() != 0;
    WNDCLASS wc{};
    buttonClass = GetClassInfo(rt::ProgramInstance(), "CDButton", &wc) != 0;
    PostMessage(main, WM_CLOSE, 0, 0);
    return true;
  });
  char name[] = "DISKORAX";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(diskorax::RunPlayer(1, argv), 0);

  EXPECT_TRUE(seen);
  EXPECT_TRUE(helpShown);
  EXPECT_EQ(trackText, "/0");   // the stopped panel as it paints
  EXPECT_TRUE(libraryLoaded);
  EXPECT_TRUE(accelerators);
  EXPECT_TRUE(buttonClass);
  EXPECT_EQ(GetModuleHandle("KORACTLS"), 0);   // the exit step freed it
  EXPECT_EQ(fw::GetApplication(), nullptr);
  EXPECT_EQ(player_test::ReadSetting("Sort"), "1");
  EXPECT_FALSE(player_test::ReadSetting("Window").empty());
}

}  // namespace
