// The conversation with stand-in servers of the class "progman": the first
// of two answering servers gets the commands and the second is told to
// terminate at once; a negative acknowledgement, a server that never
// answers the commands and one that does not answer the initiation all end
// in the message that no group was made, after a bounded wait, and the
// installation still ends with its success dialog.
#include <cstring>
#include <memory>

#include "SetupFixture.h"
#include "runtime/memory.h"

namespace setup_test {
namespace {

enum class Mode { kPositive, kNegative, kSilent, kDeaf };

struct Server {
  HWND hwnd = 0;
  Mode mode = Mode::kPositive;
  std::vector<std::pair<UINT, int>> log;   // message and its place in the order of all
  std::string commands;
  bool clientEnabled = true;   // the install dialog took input while the commands ran
};

int g_order = 0;
std::vector<Server*> g_servers;

Server* Find(HWND hwnd) {
  for (Server* s : g_servers)
    if (s->hwnd == hwnd) return s;
  return nullptr;
}

LRESULT CALLBACK ServerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Server* s = Find(hwnd);
  if (!s || msg < WM_DDE_FIRST || msg > WM_DDE_LAST) return DefWindowProc(hwnd, msg, wParam, lParam);
  s->log.push_back({msg, ++g_order});
  HWND client = static_cast<HWND>(wParam);
  if (msg == WM_DDE_INITIATE && s->mode != Mode::kDeaf) {
    SendMessage(client, WM_DDE_ACK, hwnd, MAKELPARAM(GlobalAddAtom("PROGMAN"), GlobalAddAtom("PROGMAN")));
  } else if (msg == WM_DDE_EXECUTE) {
    HGLOBAL block = HIWORD(lParam);
    s->clientEnabled = IsWindowEnabled(client);
    s->commands = static_cast<const char*>(GlobalLock(block));
    GlobalUnlock(block);
    if (s->mode == Mode::kPositive || s->mode == Mode::kNegative) {
      WORD status = s->mode == Mode::kPositive ? 0x8000 : 0;
      PostMessage(client, WM_DDE_ACK, hwnd, MAKELPARAM(status, block));
    }
  }
  return 0;
}

class DdeConversationTest : public SetupFixture {
 protected:
  void SetUp() override {
    SetupFixture::SetUp();
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = ServerProc;
      wc.lpszClassName = "progman";
      ASSERT_NE(RegisterClass(&wc), 0);
      registered = true;
    }
  }
  void TearDown() override {
    for (Server* s : g_servers) DestroyWindow(s->hwnd);
    g_servers.clear();
    SetupFixture::TearDown();
  }
  // The fixture keeps the servers: their windows outlive the test's body.
  Server* Add(Mode mode) {
    owned.push_back(std::make_unique<Server>());
    Server* s = owned.back().get();
    s->mode = mode;
    s->hwnd = CreateWindow("progman", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    g_servers.push_back(s);
    return s;
  }
  std::vector<std::unique_ptr<Server>> owned;
  static std::vector<UINT> Messages(const Server& s) {
    std::vector<UINT> m;
    for (auto& [msg, order] : s.log) m.push_back(msg);
    return m;
  }
  static int When(const Server& s, UINT msg) {
    for (auto& [m, order] : s.log)
      if (m == msg) return order;
    return -1;
  }
};

TEST_F(DdeConversationTest, TheFirstOfTwoServersGetsTheCommandsAndTheSecondIsToldToGoAtOnce) {
  Server& one = *Add(Mode::kPositive);
  Server& two = *Add(Mode::kPositive);
  EXPECT_TRUE(Install(target.path(), {}, true));
  EXPECT_EQ(kinds, std::vector<std::string>{"end"});
  // The first to answer the broadcast is the server, whichever it is.
  bool oneFirst = When(one, WM_DDE_INITIATE) < When(two, WM_DDE_INITIATE);
  const Server& a = oneFirst ? one : two;
  const Server& b = oneFirst ? two : one;
  // The player with its theme icon, main categories and media types, and the removal.
  std::string program = target / "diskorax.exe", icon = DataHome() + "/icons/hicolor/48x48/apps/diskora.png";
  EXPECT_EQ(a.commands, "[CreateGroup(Diskora)][AddItem(" + program + ",Diskora 1.0," + icon +
                            ",,,,,,,,AudioVideo;Audio;Player,application/x-cue;x-content/audio-cdda)][AddItem(" +
                            target.path() +
                            "/install --remove,Diskora entfernen," + icon + ")]");
  EXPECT_EQ(Messages(a), (std::vector<UINT>{WM_DDE_INITIATE, WM_DDE_EXECUTE, WM_DDE_TERMINATE}));
  EXPECT_EQ(Messages(b), (std::vector<UINT>{WM_DDE_INITIATE, WM_DDE_TERMINATE}));
  EXPECT_LT(When(b, WM_DDE_TERMINATE), When(a, WM_DDE_EXECUTE));
  EXPECT_FALSE(a.clientEnabled) << "no second OK, no Cancel while the setup waits for the answer";
  EXPECT_TRUE(IsWindowEnabled(dialog->Handle()));
  // Servers the setup did not start stay, and every atom of the answers is gone.
  EXPECT_TRUE(IsWindow(a.hwnd));
  EXPECT_TRUE(IsWindow(b.hwnd));
  EXPECT_EQ(GlobalFindAtom("PROGMAN"), 0);
  EXPECT_EQ(dialog->serverWindow, 0);
  EXPECT_EQ(dialog->pendingDde, 0u);
}

TEST_F(DdeConversationTest, WhenNoGroupIsMadeTheUserIsToldAndTheInstallationStillEnds) {
  const std::string kNoGroup =
      "Die Programmgruppe \x84" "Diskora\x93 konnte nicht angelegt werden. Das Programm wurde trotzdem "
      "vollst\xE4ndig installiert.";
  for (Mode mode : {Mode::kNegative, Mode::kSilent, Mode::kDeaf}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Server& s = *Add(mode);
    DWORD start = GetTickCount();
    EXPECT_TRUE(Install(target.path(), {}, true));
    ASSERT_EQ(kinds, (std::vector<std::string>{"message", "end"}));
    EXPECT_EQ(shown[0].text, kNoGroup);
    if (mode == Mode::kSilent) {
      EXPECT_GE(GetTickCount() - start, setup::InstallDialog::kAnswerTimeout) << "the wait is bounded, not skipped";
      EXPECT_EQ(Messages(s), (std::vector<UINT>{WM_DDE_INITIATE, WM_DDE_EXECUTE, WM_DDE_TERMINATE}));
    }
    if (mode == Mode::kDeaf) {
      EXPECT_EQ(Messages(s), std::vector<UINT>{WM_DDE_INITIATE});
    }
    EXPECT_TRUE(IsWindow(s.hwnd)) << "not the setup's to close";
    EXPECT_EQ(dialog->serverWindow, 0);
    EXPECT_EQ(dialog->pendingDde, 0u);
    DestroyWindow(s.hwnd);
    g_servers.clear();
    unlink(systemLibrary.c_str());
  }
}

}  // namespace
}  // namespace setup_test
