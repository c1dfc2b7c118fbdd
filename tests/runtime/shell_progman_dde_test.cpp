// The Program Manager service through DDE, as the setup program talks to it:
// started by WinExec, found by the broadcast, carrying out the commands and
// acknowledging them, terminating and closing. A second window of the test
// stands in for another server.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "runtime/testing.h"
#include "runtime/windows.h"
#include "shell/DesktopMenu.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Messages that reach the client window are recorded here by ClientProc, and the tests read them
// back from g_got. Initiate broadcasts the opening of a conversation, Execute posts a command
// block and pumps until its acknowledgement arrives, and both empty g_got before and after so that
// one exchange cannot be mistaken for another. A conversation must be initiated before commands
// are accepted. The tests then check the replies, the menu files written under the temporary home,
// and that atoms and memory blocks are given back.
struct Received {
  UINT msg;
  HWND from;
  // The meaning depends on what is acknowledged: after an initiation these are the application and
  // topic atoms, after an execute the status word and the handle of the command block.
  WORD lo, hi;
  // Set when the message arrived while the broadcast was still running, which tells a sent answer
  // from a posted one.
  bool duringSend;
};
std::vector<Received> g_got;
bool g_sending = false;

LRESULT CALLBACK ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DDE_ACK || msg == WM_DDE_TERMINATE) {
    g_got.push_back({msg, static_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam), g_sending});
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Another server: answers every PROGMAN initiation, takes no commands.
LRESULT CALLBACK OtherServerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DDE_INITIATE) {
    // The answer to an initiation is sent, not posted, so it arrives before the broadcast returns.
    // The two atoms added here are left for the receiver to delete, which Initiate does.
    SendMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd,
                MAKELPARAM(GlobalAddAtom("PROGMAN"), GlobalAddAtom("PROGMAN")));
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakeWindow(const char* cls, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  // The result is not looked at: SetUp asks for the same class in every test, and CreateWindow
  // goes by the name.
  RegisterClass(&wc);
  return CreateWindow(cls, cls, WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
}

class ProgmanDde : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::testing::Init();
    ASSERT_TRUE(tmp_.ok());
    root_ = tmp_.path();
    // Both directories are set before any command runs, so the service writes where the
    // DesktopMenu objects in the tests look.
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    g_got.clear();
    client_ = MakeWindow("DdeTestClient", ClientProc);
  }
  void TearDown() override {
    // A test that stops early can leave the service running, and the next test expects to find
    // none. It is closed while client_ still exists, because a closing server sends its partners a
    // terminate message.
    if (HWND pm = FindWindow("progman", nullptr)) SendMessage(pm, WM_CLOSE, 0, 0);
    DestroyWindow(client_);
    rt::testing::PumpUntilIdle();
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
  }

  // The broadcast of the setup: both atoms, answers during the send, atoms gone.
  std::vector<Received> Initiate(const char* app = "PROGMAN", const char* topic = "PROGMAN") {
    g_got.clear();
    // A null name becomes atom 0, which asks for any application or topic.
    ATOM a = app ? GlobalAddAtom(app) : 0;
    ATOM t = topic ? GlobalAddAtom(topic) : 0;
    g_sending = true;
    // Returns only after the windows have handled the message, so the flag around it covers
    // exactly the answers given during the send.
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, client_, MAKELPARAM(a, t));
    g_sending = false;
    if (a) GlobalDeleteAtom(a);
    if (t) GlobalDeleteAtom(t);
    std::vector<Received> acks = g_got;
    for (const Received& r : acks) {
      // Each answer brought its own pair of atom references. Without these deletions the later
      // checks that PROGMAN is no longer an atom would fail.
      GlobalDeleteAtom(r.lo);
      GlobalDeleteAtom(r.hi);
    }
    g_got.clear();
    return acks;
  }

  // Posts the commands and pumps until the acknowledgement is in.
  Received Execute(HWND server, const std::string& text, bool withZero = true) {
    g_got.clear();
    // Without the zero the block is exactly as long as the text, so a reader looking for the end
    // would run out of the block.
    HGLOBAL h = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, static_cast<DWORD>(text.size() + (withZero ? 1 : 0)));
    char* p = static_cast<char*>(GlobalLock(h));
    std::memcpy(p, text.c_str(), text.size() + (withZero ? 1 : 0));
    GlobalUnlock(h);
    // Posting hands the block to the server; the handle travels in the high word and returns in
    // the high word of the acknowledgement, even for refused commands.
    EXPECT_TRUE(PostMessage(server, WM_DDE_EXECUTE, client_, MAKELPARAM(0, h)));
    rt::testing::PumpUntilIdle();
    EXPECT_EQ(g_got.size(), 1u);
    Received r = g_got.empty() ? Received{} : g_got[0];
    EXPECT_EQ(r.hi, h) << "the block comes back to be freed";
    // GlobalFree answers 0 on success, so this also shows that the server has not freed the block
    // itself.
    EXPECT_EQ(GlobalFree(r.hi), 0);
    g_got.clear();
    return r;
  }

  testsupport::TempDir tmp_{"diskora-dde"};
  std::string root_;
  HWND client_ = 0;
};

}  // namespace

TEST_F(ProgmanDde, TheSetupConversation) {
  ASSERT_EQ(FindWindow("progman", nullptr), 0);
  // WinExec reports errors with values up to 32, so 33 is the smallest success.
  ASSERT_GE(WinExec("progman.exe", SW_SHOWMINIMIZED), 33u);
  HWND pm = FindWindow("progman", nullptr);
  ASSERT_NE(pm, 0) << "ready as soon as WinExec returns";
  EXPECT_TRUE(IsIconic(pm));
  EXPECT_FALSE(IsWindowVisible(pm)) << "a service, not a window on the desktop";
  EXPECT_GE(WinExec("PROGMAN.EXE", SW_SHOWMINIMIZED), 33u);
  EXPECT_EQ(FindWindow("progman", nullptr), pm) << "started once";

  std::vector<Received> acks = Initiate();
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0].msg, static_cast<UINT>(WM_DDE_ACK));
  EXPECT_EQ(acks[0].from, pm);
  EXPECT_TRUE(acks[0].duringSend);

  Received ack = Execute(pm, "[CreateGroup(Diskora)][AddItem(/opt/d/DISKORAX.EXE,Diskora 1.0,/opt/d/DISKORAX.EXE)]");
  EXPECT_EQ(ack.msg, static_cast<UINT>(WM_DDE_ACK));
  EXPECT_EQ(ack.from, pm);
  // The top bit of the status word says whether the commands were accepted.
  EXPECT_EQ(ack.lo & 0x8000, 0x8000) << "positive";
  rt::DesktopMenu menu(root_ + "/data", root_ + "/config");
  EXPECT_TRUE(menu.HasGroup("Diskora"));
  EXPECT_TRUE(fs::exists(menu.ItemFile("Diskora", "Diskora 1.0")));

  // The closing parenthesis is missing, so the text does not parse.
  ack = Execute(pm, "[AddItem(/x,Y]");
  EXPECT_EQ(ack.lo & 0x8000, 0) << "refused text: negative";
  ack = Execute(pm, "[CreateGroup(Ohne Null)]", false);
  EXPECT_EQ(ack.lo & 0x8000, 0) << "a text without its zero is not read past its block";
  EXPECT_FALSE(menu.HasGroup("Ohne Null"));

  // Terminate is answered in kind; a closed Program Manager is gone.
  PostMessage(pm, WM_DDE_TERMINATE, client_, 0);
  rt::testing::PumpUntilIdle();
  ASSERT_EQ(g_got.size(), 1u);
  EXPECT_EQ(g_got[0].msg, static_cast<UINT>(WM_DDE_TERMINATE));
  EXPECT_EQ(g_got[0].from, pm);
  g_got.clear();
  // The refusal still brings the block back, as Execute checks, so the sender can free it in this
  // case too.
  ack = Execute(pm, "[CreateGroup(Nach dem Ende)]");
  EXPECT_EQ(ack.lo & 0x8000, 0) << "no commands outside a conversation";

  SendMessage(pm, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(pm));
  EXPECT_EQ(FindWindow("progman", nullptr), 0);
  EXPECT_EQ(GlobalFindAtom("PROGMAN"), 0) << "every atom of the conversation was deleted";
}

TEST_F(ProgmanDde, BroadcastReachesEveryServerAndOnlyProgman) {
  ASSERT_GE(WinExec("progman", SW_SHOWMINIMIZED), 33u);
  HWND pm = FindWindow("progman", nullptr);
  HWND other = MakeWindow("DdeOtherServer", OtherServerProc);
  std::vector<Received> acks = Initiate();
  ASSERT_EQ(acks.size(), 2u);
  // The order in which windows receive a broadcast is not part of the test, so the senders are
  // searched for and not compared by position.
  std::vector<HWND> from = {acks[0].from, acks[1].from};
  EXPECT_NE(std::find(from.begin(), from.end(), pm), from.end());
  EXPECT_NE(std::find(from.begin(), from.end(), other), from.end());

  // Null atoms ask any server; other applications or topics find no Program Manager.
  EXPECT_EQ(Initiate(nullptr, nullptr).size(), 2u);
  // The other server answers whatever the atoms say, so the one remaining answer shows that the
  // Program Manager stayed silent.
  acks = Initiate("WINWORD", "PROGMAN");
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0].from, other);
  acks = Initiate("PROGMAN", "SYSTEM");
  EXPECT_EQ(acks.size(), 1u);

  // A server going away ends its conversations.
  Initiate();
  g_got.clear();
  SendMessage(pm, WM_CLOSE, 0, 0);
  rt::testing::PumpUntilIdle();
  // Several conversations were opened above, so the number of terminate messages is left open and
  // only the first is examined.
  ASSERT_FALSE(g_got.empty());
  EXPECT_EQ(g_got[0].msg, static_cast<UINT>(WM_DDE_TERMINATE));
  DestroyWindow(other);
  EXPECT_EQ(GlobalFindAtom("PROGMAN"), 0);
}

TEST_F(ProgmanDde, ExecuteThenTerminateAtOnceAsTheSetupDoes) {
  ASSERT_GE(WinExec("progman.exe", SW_SHOWMINIMIZED), 33u);
  HWND pm = FindWindow("progman", nullptr);
  ASSERT_EQ(Initiate().size(), 1u);
  std::string text = "[CreateGroup(Diskora)][AddItem(/opt/d/DISKORAX.EXE,Diskora 1.0,/opt/d/DISKORAX.EXE)]";
  HGLOBAL h = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
  std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  ASSERT_TRUE(PostMessage(pm, WM_DDE_EXECUTE, client_, MAKELPARAM(0, h)));
  // Posted messages keep their order, so the server handles the commands first and the terminate
  // after them; the two replies are expected in that same order.
  ASSERT_TRUE(PostMessage(pm, WM_DDE_TERMINATE, client_, 0));   // without waiting for the ack
  rt::testing::PumpUntilIdle();
  ASSERT_EQ(g_got.size(), 2u);
  EXPECT_EQ(g_got[0].msg, static_cast<UINT>(WM_DDE_ACK));
  EXPECT_EQ(g_got[0].lo & 0x8000, 0x8000);
  EXPECT_EQ(g_got[0].hi, h);
  EXPECT_EQ(g_got[1].msg, static_cast<UINT>(WM_DDE_TERMINATE));
  EXPECT_EQ(GlobalFree(h), 0);
  EXPECT_TRUE(rt::DesktopMenu(root_ + "/data", root_ + "/config").HasGroup("Diskora"));
  // The setup closes a Program Manager it started when the ack arrives.
  SendMessage(pm, WM_CLOSE, 0, 0);
  EXPECT_EQ(FindWindow("progman", nullptr), 0);
}
