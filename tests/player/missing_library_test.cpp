// Without KORACTLS.DLL beside it the program says so in a message box and
// ends before any window of its own exists.
#include <gtest/gtest.h>

#include <filesystem>

#include "PlayerTestSupport.h"
#include "player/RunPlayer.h"

namespace {

// Runs the whole program and answers its message box from an idle script, since RunPlayer returns
// only after the box is closed. The script notes what exists at that moment, and the checks follow
// once the program has ended.
TEST(PlayerEntry, AMissingControlLibraryEndsTheProgramWithItsMessage) {
  rt::testing::Init();
  // A file left by an earlier run would make the last check fail.
  std::filesystem::remove(player_test::SettingsPath());
  // playerWindow starts as true, so the test also fails if the script never got to look.
  bool seen = false, stopIcon = false, playerWindow = true;
  std::string text;
  player_test::IdleScript script([&] {
    HWND box = FindWindow(WC_DIALOG, "Dateiladefehler");
    if (!box || seen) return false;
    seen = true;
    playerWindow = FindWindow("Diskora", nullptr) != 0;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char cls[32], buf[256];
      GetClassName(c, cls, sizeof cls);
      if (lstrcmpi(cls, "Static") != 0) continue;
      // The icon and the message are both Static controls; the type bits of the style tell them
      // apart, and the mask strips the other style flags before comparing.
      if ((GetWindowStyle(c) & SS_TYPEMASK) == SS_ICON) {
        stopIcon = true;
      } else {
        GetWindowText(c, buf, sizeof buf);
        text += buf;
      }
    }
    // Return presses the default button, which ends the box and lets RunPlayer go on to its exit.
    rt::testing::QueueKey(VK_RETURN, true);
    rt::testing::QueueKey(VK_RETURN, false);
    return true;
  });
  char name[] = "DISKORAX";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(diskorax::RunPlayer(1, argv), 0);
  EXPECT_TRUE(seen);
  EXPECT_EQ(text, "Die Datei KORACTLS.DLL wurde nicht gefunden, Programm wird beendet.");
  EXPECT_TRUE(stopIcon);
  EXPECT_FALSE(playerWindow);
  EXPECT_FALSE(std::filesystem::exists(player_test::SettingsPath()));
}

}  // namespace
