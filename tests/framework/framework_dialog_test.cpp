// Dialog objects: set-up, OK with the close query, Cancel, and data transfer
// between the controls and a transfer record, run as real modal dialogs.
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
#include "runtime/dialogs.h"
#include "runtime/module.h"
#include "runtime/testing.h"

namespace {

#pragma pack(push, 1)
struct TransferRecord {
  char title[21];
  WORD repeat;
  fw::ListData* list;
};
#pragma pack(pop)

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
  auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
  auto next = std::make_shared<size_t>(0);
  rt::testing::SetIdleHook([shared, next]() {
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
  WORD seenCheck = 9;
  int seenCount = -1;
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
  EXPECT_EQ(rec.repeat, 0);
  EXPECT_EQ(data.selection, 2);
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
  EXPECT_STREQ(rec.title, "Alt");
}

TEST_F(FrameworkDialog, ExecDialogRunsAndDeletesTheObject) {
  fw::Application app("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
  fw::ListData data;
  TransferRecord rec{};
  rec.list = &data;
  auto* dlg = new TransferDialog(nullptr, &rec);
  Script({[&] { SendMessage(dlg->Handle(), WM_CLOSE, 0, 0); }});
  EXPECT_EQ(app.ExecDialog(dlg), IDCANCEL);
  // A dialog whose construction failed is not run.
  auto* broken = new TransferDialog(nullptr, &rec);
  broken->Status = -1;
  EXPECT_EQ(app.ExecDialog(broken), -1);
}

}  // namespace
