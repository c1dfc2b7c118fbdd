// Dialog objects: set-up, OK with the close query, Cancel, data transfer
// between every kind of control and a transfer record, dialogs inside dialogs,
// modeless dialogs in the application's loop, and a base in the 3D look, run
// as real dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/Dialog.h"
#include "framework/Edit.h"
#include "framework/ListBox.h"
#include "framework/Static.h"
#include "runtime/controls.h"
#include "runtime/ctl3d.h"
#include "runtime/gdi.h"
#include "runtime/dialogs.h"
#include "runtime/module.h"
#include "runtime/testing.h"

namespace {

// Transfer records are packed, as the classic buffers are. The checks read
// their WORD fields by value (WORD{...}): the assertion macros take references,
// and a reference to a packed field is misaligned.
#pragma pack(push, 1)
struct TransferRecord {
  // Twenty characters and the terminator, the same 21 that TransferDialog gives its edit control.
  char title[21];
  WORD repeat;
  // The record holds a pointer only: the list belongs to the test and has to outlive the dialog,
  // which writes the selection back through it.
  fw::ListData* list;
};
#pragma pack(pop)

// Each child object takes its part of the record in the order of construction, so the three lines
// in the constructor must follow the fields of TransferRecord. The record is read at set-up and
// written on OK, and so has to live until Execute returns.
class TransferDialog : public fw::Dialog {
 public:
  TransferDialog(fw::Window* parent, TransferRecord* record) : Dialog(parent, "dlg_transfer") {
    title = new fw::Edit(this, 101, 21);
    repeat = new fw::CheckBox(this, 102);
    list = new fw::ListBox(this, 103);
    TransferBuffer = record;
  }
  void SetupWindow() override {
    Dialog::SetupWindow();
    setupRan = true;
  }
  // Asked on OK but not on Cancel; a false answer leaves the dialog open and the record unwritten.
  bool CanClose() override { return allowClose; }

  fw::Edit* title;
  fw::CheckBox* repeat;
  fw::ListBox* list;
  bool setupRan = false;
  bool allowClose = true;
};

// Runs `steps` one after another whenever the dialog's loop goes idle. A
// dialog still open after the last step is a failure, and is closed so that
// the test ends instead of waiting for ever.
void Script(std::vector<std::function<void()>> steps) {
  // The hook outlives this call and may be copied. With the steps and the position behind shared
  // pointers, each copy advances the same counter.
  auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
  auto next = std::make_shared<size_t>(0);
  rt::testing::SetIdleHook([shared, next]() {
    // With two steps, the third idle call lands here. The active window is the dialog in front,
    // even an inner one, and -2 is a result that no test expects.
    if (*next >= shared->size()) {
      ADD_FAILURE() << "the dialog is still open after its script";
      EndDialog(GetActiveWindow(), -2);
      return true;
    }
    (*shared)[(*next)++]();
    return true;
  });
}

class FrameworkDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::testing::Init();
    rt::InitProgram(0, nullptr);
  }
  // The steps capture locals of the test by reference, so the hook must not outlive it.
  void TearDown() override { rt::testing::SetIdleHook(nullptr); }
};

TEST_F(FrameworkDialog, TransferFillsControlsAndOkReadsThemBack) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  fw::ListData data;
  data.strings = {"Normal", "Zufall", "Programm"};
  data.selection = 1;
  TransferRecord rec{};
  std::strcpy(rec.title, "Abbey Road");
  rec.repeat = 1;
  rec.list = &data;

  TransferDialog dlg(nullptr, &rec);
  std::string seenTitle;
  // Starting values that no control would give, so a step that never ran cannot pass for a right
  // answer.
  WORD seenCheck = 9;
  int seenCount = -1;
  // Set before Execute, which does not return until the dialog has ended. The first step reads
  // what the set-up put into the controls and then changes them; the second confirms.
  Script({
      [&] {
        seenTitle = dlg.title->GetText();
        seenCheck = dlg.repeat->GetCheck();
        seenCount = dlg.list->GetCount();
        dlg.title->SetText("Let It Be");
        dlg.repeat->Uncheck();
        dlg.list->SetSelIndex(2);
      },
      [&] { SendMessage(dlg.Handle(), WM_COMMAND, IDOK, MAKELPARAM(GetDlgItem(dlg.Handle(), IDOK), 0)); },
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_TRUE(dlg.setupRan);
  EXPECT_EQ(seenTitle, "Abbey Road");
  EXPECT_EQ(seenCheck, 1);
  EXPECT_EQ(seenCount, 3);
  EXPECT_STREQ(rec.title, "Let It Be");
  EXPECT_EQ(WORD{rec.repeat}, 0);
  EXPECT_EQ(data.selection, 2);
  // The window is gone while the object still lives on the stack.
  EXPECT_EQ(dlg.Handle(), 0);
}

TEST_F(FrameworkDialog, CloseQueryKeepsOkFromEndingAndCancelLeavesTheRecord) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  fw::ListData data;
  TransferRecord rec{};
  std::strcpy(rec.title, "Alt");
  rec.list = &data;

  TransferDialog dlg(nullptr, &rec);
  dlg.allowClose = false;
  bool openAfterOk = false;
  Script({
      [&] {
        dlg.title->SetText("Neu");
        // With the query refused, this returns with the dialog still open, which the next step can
        // then observe.
        SendMessage(dlg.Handle(), WM_COMMAND, IDOK, 0);
      },
      [&] {
        openAfterOk = IsWindow(dlg.Handle());
        // Queued, not pumped: the dialog's own loop turns Esc into IDCANCEL.
        rt::testing::QueueKey(VK_ESCAPE, true);
        rt::testing::QueueKey(VK_ESCAPE, false);
      },
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_TRUE(openAfterOk);
  // "Neu" stood in the edit control during both the refused OK and the Cancel, and neither carried
  // it into the record.
  EXPECT_STREQ(rec.title, "Alt");
}

TEST_F(FrameworkDialog, ExecDialogRunsAndDeletesTheObject) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  fw::ListData data;
  TransferRecord rec{};
  rec.list = &data;
  // On the heap, because ExecDialog deletes the object when the dialog ends; the pointer is not to
  // be used afterwards.
  auto* dlg = new TransferDialog(nullptr, &rec);
  // Closing the window counts as cancelling.
  Script({[&] { SendMessage(dlg->Handle(), WM_CLOSE, 0, 0); }});
  EXPECT_EQ(app.ExecDialog(dlg), IDCANCEL);
  // A dialog whose construction failed is not run.
  auto* broken = new TransferDialog(nullptr, &rec);
  // ExecDialog hands a nonzero Status straight back. The used-up script is still hooked, so if the
  // dialog did open, its first idle call would fail the test.
  broken->Status = -1;
  EXPECT_EQ(app.ExecDialog(broken), -1);
}


// The keys wait in the queue until the step has returned, and the loop running then takes them, as
// it would real typing.
void QueuePress(UINT vk) {
  rt::testing::QueueKey(vk, true);
  rt::testing::QueueKey(vk, false);
}

// ---- Data transfer of every kind of control ----

#pragma pack(push, 1)
struct KindsRecord {
  // The fields follow the order in which KindsDialog creates the controls with ids 201 to 209. The
  // transfer walks both side by side, so a field can be moved only together with its control.
  char label[16];
  char entry[21];
  WORD repeat;
  WORD normal;
  WORD shuffle;
  WORD program;
  fw::ListData* list;
  fw::ListData* format;
  fw::ListData* name;
};
#pragma pack(pop)

// The record's lists, and the record filled with its first values.
struct KindsData {
  // The record below points at these three members. A copy of KindsData would still point into the
  // object it came from, so the tests take references to one object.
  fw::ListData list, format, name;
  KindsRecord rec{};
  KindsData() {
    list.strings = {"Eins", "Zwei", "Drei"};
    list.selection = 2;
    format.strings = {"Programme", "Alle Dateien"};
    format.selection = 1;
    name.strings = {"Abbey Road", "Help!"};
    // "Revolver" is not among the strings, so it can reach the combo box only as free text.
    name.text = "Revolver";
    std::strcpy(rec.label, "Etikett");
    std::strcpy(rec.entry, "Eingabe");
    rec.repeat = 1;
    rec.shuffle = 1;
    rec.list = &list;
    rec.format = &format;
    rec.name = &name;
  }
};

class KindsDialog : public fw::Dialog {
 public:
  // An `entryId` other than the template's 202 names a control the template lacks.
  explicit KindsDialog(KindsRecord* record, int entryId = 202) : Dialog(nullptr, "DLG_KINDS") {
    // Buttons and group boxes take no part in the transfer: listed among the
    // others, they must not shift the record.
    new fw::Static(this, 201, sizeof record->label);
    new fw::Button(this, 1);
    entry = new fw::Edit(this, entryId, sizeof record->entry);
    new fw::CheckBox(this, 203);
    new fw::GroupBox(this, 210);
    new fw::RadioButton(this, 204);
    new fw::RadioButton(this, 205);
    new fw::RadioButton(this, 206);
    new fw::ListBox(this, 207);
    new fw::ComboBox(this, 208);
    new fw::ComboBox(this, 209);
    TransferBuffer = record;
  }
  // Kept because the test with the missing control looks at its Status.
  fw::Edit* entry;
};

std::string ItemText(HWND dialog, int id) {
  // Zeroed first, so an id without a control reads as an empty string.
  char buf[64] = {};
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}

TEST_F(FrameworkDialog, TransferMovesEveryKindOfControlBothWays) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  KindsData data;
  KindsRecord& rec = data.rec;
  fw::ListData &list = data.list, &format = data.format, &name = data.name;
  KindsDialog dlg(&rec);
  // The fields start at 9 and -9, since 0 and 1 are valid check states and -1 is what a list
  // answers without a selection.
  struct Shown {
    std::string label, entry, name;
    UINT repeat = 9, normal = 9, shuffle = 9, program = 9;
    LRESULT list = -9, listCount = -9, format = -9;
  } shown;
  Script({
      [&] {
        HWND h = dlg.Handle();
        // Read through Windows and not through the control objects, so that the check covers what
        // the controls really hold.
        shown.label = ItemText(h, 201);
        shown.entry = ItemText(h, 202);
        shown.name = ItemText(h, 209);
        shown.repeat = IsDlgButtonChecked(h, 203);
        shown.normal = IsDlgButtonChecked(h, 204);
        shown.shuffle = IsDlgButtonChecked(h, 205);
        shown.program = IsDlgButtonChecked(h, 206);
        shown.list = SendDlgItemMessage(h, 207, LB_GETCURSEL, 0, 0);
        shown.listCount = SendDlgItemMessage(h, 207, LB_GETCOUNT, 0, 0);
        shown.format = SendDlgItemMessage(h, 208, CB_GETCURSEL, 0, 0);
        SetDlgItemText(h, 201, "Neu");
        SetDlgItemText(h, 202, "Getippt");
        CheckDlgButton(h, 203, 0);
        // Checks 206 and clears 204 and 205, so shuffle goes from 1 to 0 and program from 0 to 1
        // in the record.
        CheckRadioButton(h, 204, 206, 206);
        SendDlgItemMessage(h, 207, LB_SETCURSEL, 0, 0);
        SendDlgItemMessage(h, 208, CB_SETCURSEL, 0, 0);
        // Picks "Help!", which replaces the free text; the record then gets both the index 1 and
        // the text.
        SendDlgItemMessage(h, 209, CB_SETCURSEL, 1, 0);
        QueuePress(VK_RETURN);
      },
  });
  ASSERT_EQ(dlg.Execute(), IDOK);
  // Set: the record into the controls.
  EXPECT_EQ(shown.label, "Etikett");
  EXPECT_EQ(shown.entry, "Eingabe");
  EXPECT_EQ(shown.name, "Revolver");
  EXPECT_EQ(shown.repeat, 1u);
  EXPECT_EQ(shown.normal, 0u);
  EXPECT_EQ(shown.shuffle, 1u);
  EXPECT_EQ(shown.program, 0u);
  EXPECT_EQ(shown.list, 2);
  EXPECT_EQ(shown.listCount, 3);
  EXPECT_EQ(shown.format, 1);
  // Get: the controls back into the record.
  EXPECT_STREQ(rec.label, "Neu");
  EXPECT_STREQ(rec.entry, "Getippt");
  EXPECT_EQ(WORD{rec.repeat}, 0);
  EXPECT_EQ(WORD{rec.normal}, 0);
  EXPECT_EQ(WORD{rec.shuffle}, 0);
  EXPECT_EQ(WORD{rec.program}, 1);
  EXPECT_EQ(list.selection, 0);
  EXPECT_EQ(format.selection, 0);
  // The test never set this text. It comes back along with the selection, from the entry at index
  // 0.
  EXPECT_EQ(format.text, "Programme");
  EXPECT_EQ(name.selection, 1);
  EXPECT_EQ(name.text, "Help!");
}

// A control object whose id the template lacks gets no window; the controls
// after it still find their own parts of the record.
TEST_F(FrameworkDialog, AControlMissingFromTheTemplateKeepsItsPlaceInTheRecord) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  KindsData data;
  KindsDialog dlg(&data.rec, 299);
  UINT repeat = 9, shuffle = 9;
  LRESULT listSel = -9;
  Script({[&] {
    HWND h = dlg.Handle();
    repeat = IsDlgButtonChecked(h, 203);
    shuffle = IsDlgButtonChecked(h, 205);
    listSel = SendDlgItemMessage(h, 207, LB_GETCURSEL, 0, 0);
    CheckRadioButton(h, 204, 206, 204);
    SendDlgItemMessage(h, 207, LB_SETCURSEL, 0, 0);
    QueuePress(VK_RETURN);
  }});
  ASSERT_EQ(dlg.Execute(), IDOK);
  // The missing control is marked in its own Status, while the dialog itself opens and runs.
  EXPECT_NE(dlg.entry->Status, 0);
  // If the 21 bytes of entry were not stepped over, repeat would be taken from the characters of
  // "Eingabe" and the later fields would be off as well.
  EXPECT_EQ(repeat, 1u);
  EXPECT_EQ(shuffle, 1u);
  EXPECT_EQ(listSel, 2);
  EXPECT_STREQ(data.rec.entry, "Eingabe");   // no control, no change
  EXPECT_EQ(WORD{data.rec.normal}, 1);
  EXPECT_EQ(WORD{data.rec.shuffle}, 0);
  EXPECT_EQ(data.list.selection, 0);
  EXPECT_EQ(data.name.text, "Revolver");
}

// ---- Dialogs inside dialogs ----

int g_innerDeleted = 0;

class InnerDialog : public fw::Dialog {
 public:
  // With endOuter set, the parent has to be a dialog, because Ok casts it unchecked. HostWindow is
  // none and passes false.
  InnerDialog(fw::Window* parent, bool endOuter) : Dialog(parent, "DLG_INNER"), endOuter_(endOuter) {}
  // ExecDialog deletes the object, so this count is how the tests see it go. The counter is
  // global, and the tests that read it set it to 0 first.
  ~InnerDialog() override { ++g_innerDeleted; }
  void Ok(fw::Message& m) override {
    // Ends the dialog below as well; it goes once this one has gone.
    if (endOuter_) static_cast<fw::Dialog*>(Parent())->EndWith(77);
    Dialog::Ok(m);
  }

 private:
  bool endOuter_;
};

class OuterDialog : public fw::Dialog {
 public:
  explicit OuterDialog(fw::Window* parent, bool innerEndsOuter = false)
      : Dialog(parent, "DLG_OUTER"), innerEndsOuter_(innerEndsOuter) {}
  void OnMore(fw::Message&) {
    // The inner dialog's whole loop runs inside this line. The outer object has to be alive when
    // it returns, even if the inner dialog has already told it to end.
    innerResults.push_back(fw::GetApplication()->ExecDialog(new InnerDialog(this, innerEndsOuter_)));
  }
  std::vector<int> innerResults;
  FW_MESSAGE_MAP()

 private:
  bool innerEndsOuter_;
};

// The map continues with the base's map, so OK, Cancel and the rest still find their handlers;
// only the button with id 110 is added.
const fw::MessageMap OuterDialog::kMessageMap{&fw::Dialog::kMessageMap, {
    fw::OnChild<&OuterDialog::OnMore>(110),
}};

TEST_F(FrameworkDialog, AModalDialogInsideAModalDialogGivesTheFocusBack) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  g_innerDeleted = 0;
  OuterDialog outer(nullptr);
  HWND inner = 0;
  bool outerEnabledDuringInner = true;
  int focusAfter = 0;
  // The hook runs in whichever loop is idle. The first and third steps run in the outer dialog's
  // loop, the second in the inner one's, so the active window there is the inner dialog.
  Script({
      [&] {
        QueuePress(VK_TAB);      // from the edit to "Mehr ..."
        QueuePress(VK_RETURN);   // presses the focused button
      },
      [&] {
        inner = GetActiveWindow();
        // A modal dialog disables its owner while it is up; otherwise the outer dialog could take
        // input at the same time.
        outerEnabledDuringInner = IsWindowEnabled(outer.Handle());
        QueuePress(VK_RETURN);   // OK of the inner dialog
      },
      [&] {
        focusAfter = GetDlgCtrlID(GetFocus());
        QueuePress(VK_ESCAPE);
      },
  });
  EXPECT_EQ(outer.Execute(), IDCANCEL);
  EXPECT_NE(inner, outer.Handle());
  EXPECT_FALSE(IsWindow(inner));
  EXPECT_FALSE(outerEnabledDuringInner);
  EXPECT_EQ(outer.innerResults, std::vector<int>{IDOK});
  EXPECT_EQ(g_innerDeleted, 1);
  EXPECT_EQ(focusAfter, 110);
  EXPECT_TRUE(outer.Children().empty());   // ExecDialog deleted the inner object
}

TEST_F(FrameworkDialog, AnInnerDialogEndingItsOuterOneEndsBothInTurn) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  g_innerDeleted = 0;
  OuterDialog outer(nullptr, true);
  // Two steps are enough, because the one Return ends both dialogs. If the outer one went back to
  // waiting, a third idle call would report a failure.
  Script({
      [&] {
        QueuePress(VK_TAB);
        QueuePress(VK_RETURN);
      },
      [&] { QueuePress(VK_RETURN); },
  });
  // The outer result is the 77 handed to EndWith, while the inner dialog still ends with its own
  // IDOK.
  EXPECT_EQ(outer.Execute(), 77);
  EXPECT_EQ(outer.innerResults, std::vector<int>{IDOK});
  EXPECT_EQ(g_innerDeleted, 1);
}


// ---- The application's loop with dialogs ----

class HostWindow : public fw::Window {
 public:
  HostWindow() : Window(nullptr, "Gastgeber") {
    Attr.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    Attr.x = 10;
    Attr.y = 10;
    Attr.w = 300;
    Attr.h = 200;
  }
  const char* GetClassName() const override { return "FwTestHost"; }
  // Writes to members after the dialog has ended, when the window may already be destroyed. That
  // works because the object outlives its window.
  void OnOpen(fw::Message&) {
    openResult = fw::GetApplication()->ExecDialog(new InnerDialog(this, false));
    afterOpenHandle = Handle();
  }
  // Both members start with values the test rejects or could not get from a finished handler: -99
  // is no dialog result used here, and the handle is expected to become 0.
  int openResult = -99;
  HWND afterOpenHandle = 1;
  FW_MESSAGE_MAP()
};

// Command 500 is posted by the test itself and opens the dialog from inside the application's
// loop.
const fw::MessageMap HostWindow::kMessageMap{&fw::Window::kMessageMap, {
    fw::OnCommand<&HostWindow::OnOpen>(500),
}};

class HostApp : public fw::Application {
 public:
  HostApp() : Application("Test", rt::ProgramInstance(), SW_SHOWNORMAL) {}
  void InitMainWindow() override { SetMainWindow(host = new HostWindow); }
  HostWindow* host = nullptr;
};

TEST_F(FrameworkDialog, TheOwnerDestroyedDuringTheModalLoopTakesTheDialogWithIt) {
  HostApp app;
  g_innerDeleted = 0;
  // Creates the main window, so the handle can be asked for only after this.
  app.InitInstance();
  ASSERT_EQ(app.Status, 0);
  HWND main = app.host->Handle();
  HWND dialog = 0;
  Script({[&] {
    dialog = GetActiveWindow();
    // Windows destroys owned windows along with their owner. The dialog therefore vanishes while
    // its own modal loop is still running, and that loop has to notice and return.
    DestroyWindow(main);
  }});
  // Posted, so it is handled once MessageLoop runs, and the dialog's loop nests inside the
  // application's.
  PostMessage(main, WM_COMMAND, 500, 0);
  EXPECT_EQ(app.MessageLoop(), 0);   // the main window's end quits the loop
  EXPECT_NE(dialog, main);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(g_innerDeleted, 1);
  // Any result but IDOK will do, since nobody confirmed the dialog.
  EXPECT_NE(app.host->openResult, IDOK);
  EXPECT_EQ(app.host->afterOpenHandle, 0);
}

class ModelessDialog : public fw::Dialog {
 public:
  explicit ModelessDialog(fw::Window* parent) : Dialog(parent, "DLG_OUTER") {}
  void Cancel(fw::Message& m) override {
    // Counted so the test can tell that one Esc arrives as exactly one Cancel.
    ++cancels;
    Dialog::Cancel(m);
  }
  int cancels = 0;
};

TEST_F(FrameworkDialog, AModelessDialogTakesItsKeysThroughTheApplicationsLoop) {
  HostApp app;
  app.InitInstance();
  // On the heap and not deleted here, since the parent takes care of it.
  ModelessDialog* dlg = new ModelessDialog(app.host);
  ASSERT_TRUE(dlg->Create());
  HWND h = dlg->Handle();
  ShowWindow(h, SW_SHOW);
  int focusBefore = 0, focusAfterTab = 0;
  bool goneAfterEscape = false;
  Script({
      [&] {
        focusBefore = GetDlgCtrlID(GetFocus());
        // A modeless dialog has no loop of its own. Tab moves the focus only if the application's
        // loop offers the key to the dialog before dispatching it.
        QueuePress(VK_TAB);
      },
      [&] {
        focusAfterTab = GetDlgCtrlID(GetFocus());
        QueuePress(VK_ESCAPE);
      },
      [&] {
        goneAfterEscape = !IsWindow(h);
        // Closing the main window is what lets MessageLoop return; without it the test would wait
        // on.
        PostMessage(app.host->Handle(), WM_CLOSE, 0, 0);
      },
  });
  EXPECT_EQ(app.MessageLoop(), 0);
  EXPECT_EQ(focusBefore, 101);
  EXPECT_EQ(focusAfterTab, 110);
  EXPECT_TRUE(goneAfterEscape);
  // The object outlives its window; its parent deletes it.
  EXPECT_EQ(dlg->cancels, 1);
  EXPECT_EQ(dlg->Handle(), 0);
  // The handle no longer leads to an object, so a later window with the same value is not mistaken
  // for this dialog.
  EXPECT_EQ(fw::Window::FromHandle(h), nullptr);
}

TEST_F(FrameworkDialog, ADeletedModelessDialogLeavesNoKeyboardHookOnItsHandle) {
  HostApp app;
  app.InitInstance();
  auto* dlg = new ModelessDialog(app.host);
  ASSERT_TRUE(dlg->Create());
  HWND stale = dlg->Handle();
  delete dlg;
  ASSERT_FALSE(IsWindow(stale));
  // Handles come round again: wait for a new window under the old one.
  HWND reused = 0;
  // Each window that gets another handle is destroyed at once, and the next attempt moves on.
  // After 0x4000 attempts the loop gives up, and the assertion below fails.
  for (int i = 0; i < 0x4000 && !reused; ++i) {
    HWND w = CreateWindow("Static", "", WS_CHILD, 0, 0, 1, 1, app.host->Handle(), 0, 0, nullptr);
    if (w == stale) reused = w;
    else DestroyWindow(w);
  }
  ASSERT_EQ(reused, stale);
  // A Tab key for the new window under the old handle. The application must not claim it for the
  // deleted dialog, so ProcessAppMsg has to answer false.
  MSG key{reused, WM_KEYDOWN, VK_TAB, 0};
  EXPECT_FALSE(app.ProcessAppMsg(key));
}


// A modeless dialog that goes with its window, deleting itself from the
// handler of its own button, as a dialog the program does not keep.
class SelfDeletingDialog : public fw::Dialog {
 public:
  // The flag lives in the test, since the object cannot be asked about itself after its deletion.
  SelfDeletingDialog(fw::Window* parent, bool* deleted) : Dialog(parent, "DLG_OUTER"), deleted_(deleted) {
    new fw::Edit(this, 101, 21);
    // The button is a child object and is deleted with the dialog, in the middle of the very click
    // it is handling.
    new fw::Button(this, IDOK);
  }
  ~SelfDeletingDialog() override { *deleted_ = true; }
  void Ok(fw::Message& m) override {
    // The base closes the window first, while the object is whole. After the delete neither this
    // function nor its callers may touch a member.
    Dialog::Ok(m);
    delete this;
  }

 private:
  bool* deleted_;
};

TEST_F(FrameworkDialog, AModelessDialogDeletingItselfFromItsButtonsClickGoesCleanly) {
  HostApp app;
  app.InitInstance();
  bool deleted = false;
  auto* dlg = new SelfDeletingDialog(app.host, &deleted);
  ASSERT_TRUE(dlg->Create());
  HWND h = dlg->Handle();
  HWND ok = GetDlgItem(h, IDOK);
  ShowWindow(h, SW_SHOW);
  bool goneAfterClick = false;
  size_t childrenAfter = 99;
  Script({
      [&] {
        // The click is queued as mouse input at the button's centre, so it passes through the
        // button's own window. A WM_COMMAND sent to the dialog would skip that part.
        RECT r;
        GetClientRect(ok, &r);
        POINT p = rt::testing::ScreenPoint(ok, r.right / 2, r.bottom / 2);
        rt::testing::QueueMouse(1, p);
        rt::testing::QueueMouse(2, p);
      },
      [&] {
        goneAfterClick = !IsWindow(h) && !IsWindow(ok);
        childrenAfter = app.host->Children().size();
        PostMessage(app.host->Handle(), WM_CLOSE, 0, 0);
      },
  });
  EXPECT_EQ(app.MessageLoop(), 0);
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(goneAfterClick);
  // The deleted dialog has to leave its parent's list of children, or the parent would later
  // delete it again.
  EXPECT_EQ(childrenAfter, 0u);
}

// A modeless dialog that deletes itself on its window's last message, and
// leaves a successor made there.
class PassingOnDialog : public fw::Dialog {
 public:
  PassingOnDialog(fw::Window* parent, int* deletions) : Dialog(parent, "DLG_OUTER"), deletions_(deletions) {}
  ~PassingOnDialog() override { ++*deletions_; }
  void OnNcDestroy(fw::Message& m) {
    // The default handling needs the living object, so it comes before the delete.
    DefaultProcessing(m);
    // Everything needed after the delete is copied into locals here, because the members are gone
    // by then.
    fw::Window* parent = Parent();
    int* deletions = deletions_;
    bool pass = passOn;
    delete this;
    if (pass) {
      // The new dialog is made while the old window's last message is still being handled, so code
      // further up the call must not confuse the two. Its passOn stays false, which ends the chain
      // after one successor.
      successor = new PassingOnDialog(parent, deletions);
      successor->Create();
    }
  }
  bool passOn = false;
  // Static, since the object that creates the successor no longer exists when the test asks for
  // it.
  static PassingOnDialog* successor;
  FW_MESSAGE_MAP()

 private:
  int* deletions_;
};

PassingOnDialog* PassingOnDialog::successor = nullptr;

const fw::MessageMap PassingOnDialog::kMessageMap{&fw::Dialog::kMessageMap, {
    fw::OnMessage<&PassingOnDialog::OnNcDestroy>(WM_NCDESTROY),
}};

TEST_F(FrameworkDialog, AModelessDialogDeletingItselfOnItsLastMessageLeavesItsSuccessorWorking) {
  HostApp app;
  app.InitInstance();
  int deletions = 0;
  PassingOnDialog::successor = nullptr;
  auto* first = new PassingOnDialog(app.host, &deletions);
  first->passOn = true;
  ASSERT_TRUE(first->Create());
  ShowWindow(first->Handle(), SW_SHOW);
  HWND next = 0;
  int focusAfterTab = 0;
  Script({
      [&] { QueuePress(VK_ESCAPE); },
      [&] {
        // A failed ASSERT leaves only this step; the last one still closes the main window, so the
        // loop ends.
        ASSERT_NE(PassingOnDialog::successor, nullptr);
        next = PassingOnDialog::successor->Handle();
        ShowWindow(next, SW_SHOW);
        // Gives Tab a known start: from 101 it has to reach 110, which shows that the successor
        // gets its keys.
        SetFocus(GetDlgItem(next, 101));
        QueuePress(VK_TAB);
      },
      [&] {
        focusAfterTab = GetDlgCtrlID(GetFocus());
        PostMessage(app.host->Handle(), WM_CLOSE, 0, 0);
      },
  });
  EXPECT_EQ(app.MessageLoop(), 0);
  EXPECT_NE(next, 0);
  EXPECT_EQ(focusAfterTab, 110);
  EXPECT_EQ(deletions, 2);   // the first by itself, the successor with the window it went with
}

// ---- A dialog base in the 3D look, as the programs build theirs ----

class Look3DDialog : public fw::Dialog {
 public:
  Look3DDialog() : Dialog(nullptr, "DLG_OUTER") {}
  void SetupWindow() override {
    // The base set-up comes first; the subclassing after it needs the dialog's window and its
    // controls.
    Dialog::SetupWindow();
    Ctl3dSubclassDlg(Handle(), CTL3D_ALL);
  }
  void OnCtlColor(fw::Message& m) {
    // In the 16-bit form of WM_CTLCOLOR the high word of lParam tells what is being coloured. Only
    // the dialog's own surface gets faceBrush; its controls, and everything while the brush is 0,
    // go to Ctl3dCtlColorEx.
    if (faceBrush && HIWORD(static_cast<uintptr_t>(m.lParam)) == CTLCOLOR_DLG) {
      m.result = faceBrush;
      return;
    }
    m.result = Ctl3dCtlColorEx(m.message, m.wParam, m.lParam);
  }
  HBRUSH faceBrush = 0;
  FW_MESSAGE_MAP()
};

const fw::MessageMap Look3DDialog::kMessageMap{&fw::Dialog::kMessageMap, {
    fw::OnMessage<&Look3DDialog::OnCtlColor>(WM_CTLCOLOR),
}};

TEST_F(FrameworkDialog, TheColourHandlersAnswerReachesTheDialogManager) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  struct Case {
    HBRUSH face;
    COLORREF wantFace;
  } cases[] = {
      {0, RGB(192, 192, 192)},                                        // Ctl3dCtlColorEx's grey
      {static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), RGB(0, 0, 0)},   // a brush of the dialog's own
  };
  for (const Case& c : cases) {
    Look3DDialog dlg;
    dlg.faceBrush = c.face;
    // 1 matches none of the expected colours, whereas 0 would pass for black in the second case.
    COLORREF face = 1, edit = 1, frame = 1;
    Script({[&] {
      HWND h = dlg.Handle();
      // The pixels are read straight from the window, so it has to be painted first.
      UpdateWindow(h);
      RECT er;
      GetWindowRect(GetDlgItem(h, 101), &er);
      POINT ep{(er.left + er.right) / 2, er.bottom - 3};
      // GetWindowRect answers in screen coordinates, while the pixel is read in client coordinates
      // of the dialog.
      ScreenToClient(h, &ep);
      face = rt::testing::ClientPixel(h, 2, 2);
      edit = rt::testing::ClientPixel(h, ep.x, ep.y);
      frame = rt::testing::WindowPixel(h, 1, 10);   // the 3D frame's white edge
      QueuePress(VK_ESCAPE);
    }});
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    EXPECT_EQ(face, c.wantFace);
    EXPECT_EQ(edit, RGB(255, 255, 255));
    EXPECT_EQ(frame, RGB(255, 255, 255));
  }
}

// ---- A set-up that chooses the focus itself ----

class FocusChoosingDialog : public fw::Dialog {
 public:
  FocusChoosingDialog() : Dialog(nullptr, "DLG_OUTER") {}
  void OnInit(fw::Message& m) {
    // This handler takes the place of the base's for WM_INITDIALOG, so it has to call the set-up
    // itself.
    SetupWindow();
    SetFocus(GetDlgItem(Handle(), 110));
    m.result = FALSE;   // the focus stays where it was put
  }
  FW_MESSAGE_MAP()
};

const fw::MessageMap FocusChoosingDialog::kMessageMap{&fw::Dialog::kMessageMap, {
    fw::OnMessage<&FocusChoosingDialog::OnInit>(WM_INITDIALOG),
}};

TEST_F(FrameworkDialog, AnInitDialogHandlerAnsweringFalseKeepsTheFocusItGave) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  FocusChoosingDialog dlg;
  int focus = 0;
  Script({[&] {
    focus = GetDlgCtrlID(GetFocus());
    QueuePress(VK_ESCAPE);
  }});
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  // With TRUE the dialog manager would choose the focus itself; the modeless dialog from the same
  // template starts on 101.
  EXPECT_EQ(focus, 110);
}

}  // namespace
