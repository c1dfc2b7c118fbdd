// Window objects: message maps, subclassed controls, the create / set-up / close
// query / destroy sequence, the application's accelerators, and objects that go
// while their window is in the middle of a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/Control.h"
#include "framework/Window.h"
#include "runtime/gdi.h"
#include "runtime/module.h"
#include "runtime/resource.h"
#include "runtime/testing.h"

namespace {

// Shared record of what the handlers below did, in the order they did it. The windows, the
// controls and RecordingProc append to it, SetUp empties it before each test, and the tests
// compare the whole vector, so an extra, missing or reordered entry fails. Objects may still
// append while they go out of scope after a test's last comparison.
std::vector<std::string> g_log;

class BaseWindow : public fw::Window {
 public:
  // The style has no WS_VISIBLE, so tests that need painting or clicks add it before Create. The
  // default title has five characters, which is the count the WM_GETTEXT check expects.
  explicit BaseWindow(fw::Window* parent = nullptr, const char* title = "Basis") : Window(parent, title) {
    Attr.style = WS_POPUP;
    Attr.x = 10;
    Attr.y = 10;
    Attr.w = 200;
    Attr.h = 100;
  }
  const char* GetClassName() const override { return "FwTestBase"; }
  // The results 11, 12 and 21 differ so that the value returned by SendMessage alone tells which
  // class's handler ran.
  void OnFirst(fw::Message& m) { g_log.push_back("base first"); m.result = 11; }
  void OnSecond(fw::Message& m) { g_log.push_back("base second"); m.result = 12; }
  void OnChild7(fw::Message& m) { g_log.push_back("child 7 code " + std::to_string(m.NotifyCode())); }
  void OnHelp(fw::Message&) { g_log.push_back("command 901"); }
  FW_MESSAGE_MAP()
};

// The first member links to the parent class's map, where the search goes on when this list has no
// match. Maps of derived classes name this one in turn, which is how they inherit its entries.
const fw::MessageMap BaseWindow::kMessageMap{&fw::Window::kMessageMap, {
    fw::OnMessage<&BaseWindow::OnFirst>(WM_USER + 1),
    fw::OnMessage<&BaseWindow::OnSecond>(WM_USER + 2),
    fw::OnChild<&BaseWindow::OnChild7>(7),
    fw::OnCommand<&BaseWindow::OnHelp>(901),
}};

class DerivedWindow : public BaseWindow {
 public:
  using BaseWindow::BaseWindow;
  const char* GetClassName() const override { return "FwTestDerived"; }
  // Hides the base's OnFirst rather than overriding it, as neither is virtual. The map entry is
  // what makes this one run.
  void OnFirst(fw::Message& m) { g_log.push_back("derived first"); m.result = 21; }
  // Runs before the framework's dispatch, then hands on to it.
  void OnCommandMessage(fw::Message& m) {
    // Takes ids 221 to 244 and logs them as 1 to 24, so 225 becomes "track 5". Returning here
    // keeps these ids from the child and command entries.
    if (m.Id() > 220 && m.Id() <= 244) {
      g_log.push_back("track " + std::to_string(m.Id() - 220));
      return;
    }
    // Without this call the WM_COMMAND entry would swallow ids 7 and 901, whose own entries sit in
    // the base's map.
    DispatchCommand(m);
  }
  FW_MESSAGE_MAP()
};

const fw::MessageMap DerivedWindow::kMessageMap{&BaseWindow::kMessageMap, {
    fw::OnMessage<&DerivedWindow::OnFirst>(WM_USER + 1),
    fw::OnMessage<&DerivedWindow::OnCommandMessage>(WM_COMMAND),
}};

class FrameworkWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::testing::Init();
    rt::InitProgram(0, nullptr);
    g_log.clear();
  }
};

TEST_F(FrameworkWindow, MapsFindHandlersByMessageControlAndCommand) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  DerivedWindow w;
  ASSERT_TRUE(w.Create());
  HWND h = w.Handle();

  EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 21);   // the derived entry wins
  EXPECT_EQ(SendMessage(h, WM_USER + 2, 0, 0), 12);   // the base's entry is inherited
  // The low word of lParam holds the control's handle and the high word the notification code,
  // here 3. A nonzero handle marks a notification and zero marks a command; the window's own
  // handle serves as the nonzero one.
  SendMessage(h, WM_COMMAND, 7, MAKELPARAM(h, 3));     // notification of control 7
  SendMessage(h, WM_COMMAND, 901, MAKELPARAM(0, 1));   // accelerator command
  SendMessage(h, WM_COMMAND, 225, MAKELPARAM(0, 0));   // taken before the dispatch
  EXPECT_EQ(g_log, (std::vector<std::string>{"derived first", "base second", "child 7 code 3",
                                             "command 901", "track 5"}));

  // No entry: the standard handling ends in the default procedure.
  char text[16] = {};
  EXPECT_EQ(SendMessage(h, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 5);
  EXPECT_STREQ(text, "Basis");
}

// A WM_COMMAND entry sees every command first; what it hands on is found by
// control id for a notification and by command number for a command, each
// falling back to the other kind.
class CommandWindow : public BaseWindow {
 public:
  const char* GetClassName() const override { return "FwTestCommand"; }
  void OnCommandMessage(fw::Message& m) {
    g_log.push_back("saw " + std::to_string(m.Id()));
    DispatchCommand(m);
  }
  void OnChild5(fw::Message&) { g_log.push_back("child 5"); }
  void OnCommand5(fw::Message&) { g_log.push_back("command 5"); }
  void OnChild6(fw::Message&) { g_log.push_back("child 6"); }
  void OnCommand8(fw::Message&) { g_log.push_back("command 8"); }
  FW_MESSAGE_MAP()
};

// Id 5 has an entry of both kinds, 6 only a child entry and 8 only a command entry, which
// separates the preferred kind from the fallback. The WM_COMMAND entry stands last yet runs first,
// so the kind of entry decides and not its place in the list.
const fw::MessageMap CommandWindow::kMessageMap{&BaseWindow::kMessageMap, {
    fw::OnChild<&CommandWindow::OnChild5>(5),
    fw::OnCommand<&CommandWindow::OnCommand5>(5),
    fw::OnChild<&CommandWindow::OnChild6>(6),
    fw::OnCommand<&CommandWindow::OnCommand8>(8),
    fw::OnMessage<&CommandWindow::OnCommandMessage>(WM_COMMAND),
}};

TEST_F(FrameworkWindow, AWmCommandEntryComesFirstThenTheEntryOfTheRightKind) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  CommandWindow w;
  ASSERT_TRUE(w.Create());
  HWND h = w.Handle();
  struct Case {
    int id;
    bool fromControl;
    std::vector<std::string> log;
  } cases[] = {
      {5, true, {"saw 5", "child 5"}},
      {5, false, {"saw 5", "command 5"}},
      {6, false, {"saw 6", "child 6"}},     // Enter names a default button that sent nothing
      {8, true, {"saw 8", "command 8"}},
      {7, true, {"saw 7", "child 7 code 0"}},   // the base's entry
      {9, false, {"saw 9"}},                // nobody's: the default procedure
  };
  for (const Case& c : cases) {
    // Each case is compared with a log of its own, so entries of the case before must not remain.
    g_log.clear();
    SendMessage(h, WM_COMMAND, static_cast<WPARAM>(c.id), c.fromControl ? MAKELPARAM(h, 0) : 0);
    EXPECT_EQ(g_log, c.log) << c.id << (c.fromControl ? " from a control" : " as a command");
  }
}

// A class of another module: the control object sees its messages first and
// the rest reach the class's own procedure.
LRESULT RecordingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Logs and falls through to the default procedure, while WM_USER + 6 is answered here with 66,
  // so the test can see that a class's own result gets back to the sender.
  if (msg == WM_USER + 5) g_log.push_back("class user+5");
  if (msg == WM_USER + 6) {
    g_log.push_back("class user+6");
    return 66;
  }
  return DefWindowProc(h, msg, wp, lp);
}

class Gadget : public fw::Control {
 public:
  Gadget(fw::Window* parent, int id) : Control(parent, id, "g", 5, 6, 30, 20) {}
  const char* GetClassName() const override { return "FwTestGadget"; }
  void OnFive(fw::Message& m) {
    g_log.push_back("object user+5");
    // Passes the message on to the class's own procedure. Without it "class user+5" would be
    // missing from the log.
    DefaultProcessing(m);
  }
  FW_MESSAGE_MAP()
};

const fw::MessageMap Gadget::kMessageMap{&fw::Control::kMessageMap, {
    fw::OnMessage<&Gadget::OnFive>(WM_USER + 5),
}};

TEST_F(FrameworkWindow, ControlObjectsSubclassTheirClass) {
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.hInstance = rt::ProgramInstance();
  wc.lpszClassName = "FwTestGadget";
  // The class must exist before parent.Create(), because that call also creates the gadget's
  // window, under the name its GetClassName returns.
  ASSERT_TRUE(RegisterClass(&wc));

  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  BaseWindow parent;
  // Passing the parent to the constructor is enough to attach the control; the test neither
  // creates nor deletes it itself.
  auto* gadget = new Gadget(&parent, 42);
  ASSERT_TRUE(parent.Create());
  ASSERT_TRUE(gadget->Handle());
  EXPECT_EQ(GetDlgItem(parent.Handle(), 42), gadget->Handle());
  EXPECT_EQ(fw::Window::FromHandle(gadget->Handle()), gadget);

  SendMessage(gadget->Handle(), WM_USER + 5, 0, 0);
  EXPECT_EQ(SendMessage(gadget->Handle(), WM_USER + 6, 0, 0), 66);
  EXPECT_EQ(g_log, (std::vector<std::string>{"object user+5", "class user+5", "class user+6"}));
  UnregisterClass("FwTestGadget", rt::ProgramInstance());
}

class LoggingWindow : public BaseWindow {
 public:
  // The name doubles as window title and as prefix of the log entries. With a parent the window
  // becomes a visible child; without one it keeps the popup style of the base.
  LoggingWindow(fw::Window* parent, const char* name) : BaseWindow(parent, name), name_(name) {
    if (parent) {
      Attr.style = WS_CHILD | WS_VISIBLE;
      Attr.w = 20;
      Attr.h = 20;
    }
  }
  ~LoggingWindow() override { g_log.push_back(name_ + " deleted"); }
  const char* GetClassName() const override { return "FwTestLogging"; }
  void SetupWindow() override {
    g_log.push_back(name_ + " set-up begins");
    // The base call sets up the children, so their entries fall between this window's "begins" and
    // "ends".
    BaseWindow::SetupWindow();
    g_log.push_back(name_ + " set-up ends");
  }
  bool CanClose() override {
    g_log.push_back(name_ + " close query");
    // When allowClose is false the base is not called and the children are not asked, which leaves
    // "main close query" as the only entry.
    return allowClose && BaseWindow::CanClose();
  }
  void OnDestroy(fw::Message& m) {
    g_log.push_back(name_ + " destroyed");
    // This entry takes the place of the inherited handling of WM_DESTROY, so the message has to be
    // passed on for the framework to do its part.
    StandardHandling(m);
  }
  bool allowClose = true;
  FW_MESSAGE_MAP()

 private:
  std::string name_;
};

const fw::MessageMap LoggingWindow::kMessageMap{&BaseWindow::kMessageMap, {
    fw::OnMessage<&LoggingWindow::OnDestroy>(WM_DESTROY),
}};

TEST_F(FrameworkWindow, CreateSetupCloseQueryAndDestroyInOrder) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  // Allocated with new because the application deletes its main window. The children are reached
  // through their parent, so their pointers are not kept.
  auto* main = new LoggingWindow(nullptr, "main");
  new LoggingWindow(main, "one");
  new LoggingWindow(main, "two");
  app.SetMainWindow(main);
  ASSERT_TRUE(main->Create());
  EXPECT_EQ(g_log, (std::vector<std::string>{"main set-up begins", "one set-up begins", "one set-up ends",
                                             "two set-up begins", "two set-up ends", "main set-up ends"}));

  g_log.clear();
  main->allowClose = false;
  SendMessage(main->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(main->Handle()));
  EXPECT_EQ(g_log, (std::vector<std::string>{"main close query"}));

  g_log.clear();
  main->allowClose = true;
  // Kept aside because main->Handle() is 0 once the window is gone.
  HWND h = main->Handle();
  SendMessage(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(main->Handle(), 0);
  // The main window's end quits the loop.
  MSG msg{};
  EXPECT_TRUE(PeekMessage(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
  // Every window is asked before the first one is destroyed, and the parent hears of its
  // destruction before its children do.
  EXPECT_EQ(g_log, (std::vector<std::string>{"main close query", "one close query", "two close query",
                                             "main destroyed", "one destroyed", "two destroyed"}));
  g_log.clear();
  // The application deletes its main window, which deletes its children.
}

TEST_F(FrameworkWindow, ApplicationTranslatesItsAccelerators) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  auto* main = new BaseWindow;
  app.SetMainWindow(main);
  ASSERT_TRUE(main->Create());
  app.SetAccelerators(LoadAccelerators(rt::ProgramInstance(), "acc_1"));
  ASSERT_NE(app.Accelerators(), 0);

  // The message is built by hand and never queued. F1 is in the table and ends in OnHelp as
  // command 901, so ProcessAppMsg reports it as consumed; F2 is not, so it returns false and logs
  // nothing.
  MSG key{main->Handle(), WM_KEYDOWN, VK_F1, 0};
  EXPECT_TRUE(app.ProcessAppMsg(key));
  MSG other{main->Handle(), WM_KEYDOWN, VK_F2, 0};
  EXPECT_FALSE(app.ProcessAppMsg(other));
  EXPECT_EQ(g_log, (std::vector<std::string>{"command 901"}));
}

// The class comes from GetWindowClass, the background from its brush, and
// Paint draws into the invalid part of the client area.
class PaintingWindow : public BaseWindow {
 public:
  const char* GetClassName() const override { return "FwTestPainting"; }
  void GetWindowClass(WNDCLASS& wc) override {
    // The base fills the structure first; only then is the brush replaced, so that the base cannot
    // overwrite it.
    BaseWindow::GetWindowClass(wc);
    // A class background may be a system colour index plus one instead of a real brush; the offset
    // keeps index 0 apart from "no brush".
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNSHADOW + 1);
  }
  void Paint(HDC dc, PAINTSTRUCT& ps) override {
    ++paints;
    // Copied because the structure belongs to the caller and the test reads the rectangle later.
    painted = ps.rcPaint;
    // The black square covers the test's point (10, 10) but not (150, 80), which must therefore
    // show the class background.
    RECT left{0, 0, 50, 50};
    FillRect(dc, &left, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  int paints = 0;
  RECT painted{};
};

TEST_F(FrameworkWindow, TheWindowClassAndPaintDrawTheWindow) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  PaintingWindow w;
  // Must be set before Create, as a hidden window gets no paint message.
  w.Attr.style |= WS_VISIBLE;
  ASSERT_TRUE(w.Create());
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(w.paints, 1);
  EXPECT_EQ(rt::testing::ClientPixel(w.Handle(), 10, 10), RGB(0, 0, 0));
  EXPECT_EQ(rt::testing::ClientPixel(w.Handle(), 150, 80), RGB(128, 128, 128));
  RECT part{100, 20, 120, 40};
  InvalidateRect(w.Handle(), &part, TRUE);
  // UpdateWindow paints at once, without the queue, so no pumping is needed before the count is
  // checked. The update area is just the part invalidated above, and its left 100 and bottom 40
  // arrive in Paint unchanged.
  UpdateWindow(w.Handle());
  EXPECT_EQ(w.paints, 2);
  EXPECT_EQ(w.painted.left, 100);
  EXPECT_EQ(w.painted.bottom, 40);
  // A second window of the class uses the class registered first.
  PaintingWindow again;
  EXPECT_TRUE(again.Create());
}

// A window object that goes with its window: it deletes itself on the
// window's last message, and may leave a successor behind.
class SelfOwnedWindow : public BaseWindow {
 public:
  // The counter belongs to the test, so it can still be read after the object is gone.
  explicit SelfOwnedWindow(int* deletions) : deletions_(deletions) {}
  ~SelfOwnedWindow() override { ++*deletions_; }
  const char* GetClassName() const override { return "FwTestSelfOwned"; }
  void OnNcDestroy(fw::Message& m) {
    // Has to come before the deletion, since the framework's handling works on this object.
    StandardHandling(m);
    // Both members are copied out first, because nothing of the object may be read after "delete
    // this".
    int* deletions = deletions_;
    bool makeSuccessor = makeSuccessor_;
    delete this;
    if (makeSuccessor) {
      // The new object may be given the address just freed, while the old window's message is
      // still being handled. The framework must not mistake one for the other. The successor's own
      // makeSuccessor_ stays false, so the chain ends with it.
      successor = new SelfOwnedWindow(deletions);
      successor->Create();
    }
  }
  // Static, so it can be set after the object that sets it has been deleted.
  static SelfOwnedWindow* successor;
  bool makeSuccessor_ = false;
  FW_MESSAGE_MAP()

 private:
  int* deletions_;
};

SelfOwnedWindow* SelfOwnedWindow::successor = nullptr;

const fw::MessageMap SelfOwnedWindow::kMessageMap{&BaseWindow::kMessageMap, {
    fw::OnMessage<&SelfOwnedWindow::OnNcDestroy>(WM_NCDESTROY),
}};

TEST_F(FrameworkWindow, AnObjectMayDeleteItselfOnItsWindowsLastMessage) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  int deletions = 0;
  SelfOwnedWindow::successor = nullptr;
  auto* w = new SelfOwnedWindow(&deletions);
  w->makeSuccessor_ = true;
  ASSERT_TRUE(w->Create());
  // Taken before DestroyWindow, after which w points to a deleted object.
  HWND h = w->Handle();
  DestroyWindow(h);
  EXPECT_EQ(deletions, 1);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(fw::Window::FromHandle(h), nullptr);
  // The successor, made in the same message, keeps its own window.
  SelfOwnedWindow* next = SelfOwnedWindow::successor;
  ASSERT_NE(next, nullptr);
  ASSERT_NE(next->Handle(), 0);
  EXPECT_TRUE(IsWindow(next->Handle()));
  EXPECT_EQ(fw::Window::FromHandle(next->Handle()), next);
  DestroyWindow(next->Handle());
  EXPECT_EQ(deletions, 2);
}

TEST_F(FrameworkWindow, DeletingAnObjectDestroysItsWindow) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  auto* w = new BaseWindow;
  ASSERT_TRUE(w->Create());
  HWND h = w->Handle();
  delete w;
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(fw::Window::FromHandle(h), nullptr);
}


// ---- Objects that go while their window is in the middle of a message ----

class PanelWindow : public BaseWindow {
 public:
  // The two buttons do not overlap, so a click in the middle of one cannot reach the other. Only
  // the first is remembered, because OnLayout replaces it; the second is found by its id.
  PanelWindow() {
    Attr.style = WS_POPUP | WS_VISIBLE;
    layout = new fw::Button(this, 30, "Klein", 10, 10, 60, 24);
    new fw::Button(this, 31, "Ende", 80, 10, 60, 24);
  }
  const char* GetClassName() const override { return "FwTestPanel"; }
  // Re-creates the button whose click brought us here, as a caption re-creates
  // its layout button with a new picture.
  void OnLayout(fw::Message&) {
    ++layoutClicks;
    // Runs while the old button is still inside its own click. Deleting it before the new one is
    // made keeps id 30 unique and the number of children at two.
    delete layout;
    // The counter has already been raised, so the first click gives "Gross" and the second "Klein"
    // again.
    layout = new fw::Button(this, 30, layoutClicks % 2 ? "Gross" : "Klein", 10, 10, 60, 24);
    // The constructor's buttons get their windows along with the panel. This one joins a panel
    // that already exists, so it has to be created here.
    layout->Create();
  }
  // Destroys the window from the click of one of its own buttons.
  void OnEnd(fw::Message&) { Destroy(); }
  fw::Button* layout;
  int layoutClicks = 0;
  FW_MESSAGE_MAP()
};

const fw::MessageMap PanelWindow::kMessageMap{&BaseWindow::kMessageMap, {
    fw::OnChild<&PanelWindow::OnLayout>(30),
    fw::OnChild<&PanelWindow::OnEnd>(31),
}};

void ClickCentre(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  // The click is given in screen coordinates. A client area of 60 by 24 is hit at its point (30,
  // 12).
  rt::testing::Click(rt::testing::ScreenPoint(h, r.right / 2, r.bottom / 2));
}

TEST_F(FrameworkWindow, AControlObjectDeletedFromItsOwnClickLeavesANewOneThatWorks) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  PanelWindow panel;
  ASSERT_TRUE(panel.Create());
  rt::testing::PumpUntilIdle();
  // Kept because the click replaces panel.layout, and the test must check that the old window has
  // gone.
  HWND first = panel.layout->Handle();
  ClickCentre(first);
  EXPECT_EQ(panel.layoutClicks, 1);
  EXPECT_FALSE(IsWindow(first));
  ASSERT_TRUE(IsWindow(panel.layout->Handle()));
  EXPECT_EQ(GetDlgItem(panel.Handle(), 30), panel.layout->Handle());
  // The new button clicks as the old one did.
  ClickCentre(panel.layout->Handle());
  EXPECT_EQ(panel.layoutClicks, 2);
  char text[16] = {};
  GetWindowText(panel.layout->Handle(), text, sizeof text);
  EXPECT_STREQ(text, "Klein");
  EXPECT_EQ(panel.Children().size(), 2u);
}

TEST_F(FrameworkWindow, AWindowDestroyedFromItsButtonsClickLetsGoOfEveryHandle) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  PanelWindow panel;
  ASSERT_TRUE(panel.Create());
  rt::testing::PumpUntilIdle();
  HWND h = panel.Handle();
  // Looked up before the click, while the panel still has a window to search.
  HWND end = GetDlgItem(h, 31);
  ClickCentre(end);
  // Lets messages left over from the click run out after their windows have gone.
  rt::testing::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(IsWindow(end));
  EXPECT_EQ(panel.Handle(), 0);
  for (fw::Window* c : panel.Children()) EXPECT_EQ(c->Handle(), 0);
  EXPECT_EQ(fw::Window::FromHandle(end), nullptr);
}

}  // namespace
