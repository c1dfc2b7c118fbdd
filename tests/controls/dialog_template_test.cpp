// KORACTLS's classes in the dialog templates of a program that has loaded the
// library by file name: sizes that ignore the dialog font, the default button
// and the keyboard through the dialog manager, the meter in a dialog, and a
// picture of the whole dialog in the build tree.
#include <cmath>
#include <cstdio>

#include "ControlsTestSupport.h"
#include "controls/BitmapButtonFlags.h"

using namespace controls_test;

namespace {

std::vector<int> commands;

BOOL RecordingDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND) {
    commands.push_back(static_cast<int>(wParam));
    return TRUE;
  }
  return FALSE;
}

class DialogTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(KoraCtls(), 32);
    commands.clear();
  }
  void TearDown() override {
    if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
    rt::testing::PumpUntilIdle();
  }
  HWND Open(const char* name) {
    dialog = CreateDialog(rt::ProgramInstance(), name, 0, RecordingDialogProc);
    if (dialog) {
      ShowWindow(dialog, SW_SHOW);
      rt::testing::PumpUntilIdle();
    }
    return dialog;
  }
  // Runs keys through the dialog manager as a program's message loop does.
  void Keys(std::initializer_list<UINT> keys) {
    for (UINT vk : keys) {
      rt::testing::QueueKey(vk, true);
      rt::testing::QueueKey(vk, false);
    }
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      if (IsDialogMessage(dialog, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    rt::testing::PumpUntilIdle();
  }

  HWND dialog = 0;
};

TEST_F(DialogTemplateTest, TheLibraryLoadsByItsBareFileNameFromTheProgramsFolder) {
  // Spelled as the player spells it, and in another case: the same module.
  for (const char* name : {"KORACTLS.DLL", "koractls.dll", "KORACTLS"}) {
    SCOPED_TRACE(name);
    HINSTANCE again = LoadLibrary(name);
    EXPECT_EQ(again, KoraCtls());
    FreeLibrary(again);
  }
  WNDCLASS wc{};
  EXPECT_TRUE(GetClassInfo(rt::ProgramInstance(), "BitCtrlBtn", &wc));
  EXPECT_TRUE(GetClassInfo(rt::ProgramInstance(), "ProgMeter", &wc));
}

TEST_F(DialogTemplateTest, A36By24TemplateButtonIsExactly65By41WhateverTheFont) {
  for (const char* name : {"DLG_COPY", "DLG_BIGFONT"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(Open(name), 0);
    for (int id : {1, 2}) {
      SIZE s = WindowSize(GetDlgItem(dialog, id));
      EXPECT_EQ(s.cx, 65);
      EXPECT_EQ(s.cy, 41);
    }
    DestroyWindow(dialog);
    dialog = 0;
  }
}

TEST_F(DialogTemplateTest, TheDialogShowsItsControlsAndPictureAndWritesAPng) {
  ASSERT_NE(Open("DLG_COPY"), 0);
  HWND ok = GetDlgItem(dialog, 1), cancel = GetDlgItem(dialog, 2), retry = GetDlgItem(dialog, 4);
  HWND meter = GetDlgItem(dialog, 103), picture = GetDlgItem(dialog, 904);
  ASSERT_TRUE(ok && cancel && retry && meter && picture);
  SetWindowText(meter, "50");
  rt::testing::PumpUntilIdle();

  HINSTANCE lib = KoraCtls();
  EXPECT_TRUE(FramedIn(ok, RGB(0, 0, 0)));   // the default button
  EXPECT_TRUE(ShowsImage(ok, 1, 1, ResourcePixels(lib, 1), 0, 0, 63, 39));
  EXPECT_TRUE(FramedIn(cancel, kFaceGrey));
  EXPECT_TRUE(ShowsImage(cancel, 1, 1, ResourcePixels(lib, 2), 0, 0, 63, 39));
  EXPECT_EQ(GetWindowWord(retry, controls::kButtonFlagsWord) & controls::BTNF_DISABLED,
            controls::BTNF_DISABLED);
  EXPECT_FALSE(ShowsImage(retry, 1, 1, ResourcePixels(lib, 4), 0, 0, 63, 39));
  SIZE ps = WindowSize(picture);
  EXPECT_EQ(ps.cx, 50);
  EXPECT_EQ(ps.cy, 66);
  EXPECT_TRUE(ShowsImage(picture, 1, 1, ResourcePixels(lib, 904), 0, 0, 48, 64));
  RECT mr;
  GetClientRect(meter, &mr);
  int end = static_cast<int>(std::lround(mr.right * 50 * 0.01));
  EXPECT_EQ(rt::testing::ClientPixel(meter, end, 1), RGB(0, 0, 0));
  EXPECT_EQ(rt::testing::ClientPixel(meter, end, mr.bottom - 2), RGB(0, 0, 0));

  std::string path = OutputFolder() + "/koractls-dialog.png";
  ASSERT_TRUE(rt::testing::WriteWindowPng(dialog, path)) << path;
  std::printf("wrote %s\n", path.c_str());
}

TEST_F(DialogTemplateTest, EnterClicksTheDefaultButtonAndTabMovesTheDefaultLook) {
  ASSERT_NE(Open("DLG_COPY"), 0);
  HWND ok = GetDlgItem(dialog, 1), cancel = GetDlgItem(dialog, 2);
  SetFocus(ok);
  rt::testing::PumpUntilIdle();
  Keys({VK_RETURN});
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back(), 1);
  // Tab to Cancel: the dialog manager moves the default look with BM_SETSTYLE.
  Keys({VK_TAB});
  EXPECT_EQ(GetFocus(), cancel);
  EXPECT_EQ(SendMessage(cancel, WM_GETDLGCODE, 0, 0), 0x2010);
  EXPECT_TRUE(FramedIn(cancel, RGB(0, 0, 0)));
  EXPECT_TRUE(FramedIn(ok, kFaceGrey));
  // The space bar clicks the focused button.
  commands.clear();
  Keys({VK_SPACE});
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], 2);
}

}  // namespace
