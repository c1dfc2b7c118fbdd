// Without a KORACTLS.DLL beside it that loads, the program says so in a
// message box and ends before any window of its own exists.
#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "PlayerTestSupport.h"
#include "player/RunPlayer.h"
#include "runtime/module.h"

namespace {

// A library that is missing, or that the system's loader cannot take (a copy
// whose first loadable program header was damaged, one cut short), ends the
// program alike: with its message, never with a crash in the loader.
TEST(PlayerEntry, AMissingOrDamagedControlLibraryEndsTheProgramWithItsMessage) {
  rt::testing::Init();
  namespace fs = std::filesystem;
  const fs::path beside = fs::path(rt::ProgramPath()).parent_path() / "KORACTLS.DLL";
  std::string built;
  {
    std::ifstream in(KORACTLS_BUILT, std::ios::binary);
    built.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(built.size(), sizeof(ElfW(Ehdr)));
  ElfW(Ehdr) eh;
  std::memcpy(&eh, built.data(), sizeof eh);
  std::string unloadable = built;
  for (int i = 0; i < eh.e_phnum; ++i) {
    ElfW(Phdr) ph;
    const size_t at = eh.e_phoff + static_cast<size_t>(i) * sizeof ph;
    std::memcpy(&ph, unloadable.data() + at, sizeof ph);
    if (ph.p_type != PT_LOAD) continue;
    ph.p_type = PT_NULL;
    std::memcpy(&unloadable[at], &ph, sizeof ph);
    break;
  }
  const struct {
    const char* what;
    std::optional<std::string> bytes;
  } cases[] = {
      {"missing", std::nullopt},
      {"first program header not loadable", unloadable},
      {"cut short", built.substr(0, built.size() / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(beside);
    if (c.bytes) std::ofstream(beside, std::ios::binary) << *c.bytes;
    fs::remove(player_test::SettingsPath());
    bool seen = false, stopIcon = false, playerWindow = true;
    std::string text;
    player_test::IdleScript script([&] {
      HWND box = FindWindow(WC_DIALOG, "Dateiladefehler");
      if (!box || seen) return false;
      seen = true;
      playerWindow = FindWindow("Diskora", nullptr) != 0;
      for (HWND w = GetWindow(box, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char cls[32], buf[256];
        GetClassName(w, cls, sizeof cls);
        if (lstrcmpi(cls, "Static") != 0) continue;
        if ((GetWindowStyle(w) & SS_TYPEMASK) == SS_ICON) {
          stopIcon = true;
        } else {
          GetWindowText(w, buf, sizeof buf);
          text += buf;
        }
      }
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
    EXPECT_FALSE(fs::exists(player_test::SettingsPath()));
  }
  fs::remove(beside);
}

}  // namespace
