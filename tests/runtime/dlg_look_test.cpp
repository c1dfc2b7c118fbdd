// The 3D look: a dialog with every control kind, a message box, the
// open-file dialog and the system menu, written as PNGs into the build tree
// (tests/dlg_*.png) and checked at the pixels that carry the look.
#include "dlg_ids.h"
#include "dlg_test_support.h"

using namespace dlgtest;

namespace {

constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

BOOL CALLBACK FillProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  Ctl3dSubclassDlg(hwnd, CTL3D_ALL);
  static const int stops[] = {16, 120};
  SendDlgItemMessage(hwnd, IDC_LIST, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  const char* rows[] = {"1.\tSpeed of Light\t4:12", "2.\tMorgenrot\t3:55", "3.\t\xDC" "ber den Wolken\t5:01",
                        "4.\tTrack vier\t2:30",     "5.\tTrack f\xFC" "nf\t6:10", "6.\tTrack sechs\t1:45",
                        "7.\tTrack sieben\t3:03",   "8.\tTrack acht\t0:59"};
  for (const char* r : rows) SendDlgItemMessage(hwnd, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r));
  SendDlgItemMessage(hwnd, IDC_LIST, LB_SETCURSEL, 1, 0);
  for (const char* f : {"Programme", "Alle Dateien"})
    SendDlgItemMessage(hwnd, IDC_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f));
  SendDlgItemMessage(hwnd, IDC_COMBO, CB_SETCURSEL, 0, 0);
  SetDlgItemText(hwnd, IDC_TITLE, "Abbey Road");
  SetDlgItemText(hwnd, IDC_NAME, "The Beatles");
  SetDlgItemText(hwnd, IDC_GREYEDIT, "gesperrt");
  CheckRadioButton(hwnd, IDC_NORMAL, IDC_PROGRAM, IDC_SHUFFLE);
  CheckDlgButton(hwnd, IDC_REPEAT, 1);
  CheckDlgButton(hwnd, IDC_LOCKED, 1);
  return TRUE;
}

class LookTest : public DialogTest {
 protected:
  // A control's top-left corner in the dialog's window picture.
  static POINT At(HWND dlg, int id, int dx = 0, int dy = 0) {
    RECT cr, dr;
    GetWindowRect(GetDlgItem(dlg, id), &cr);
    GetWindowRect(dlg, &dr);
    return POINT{cr.left - dr.left + dx, cr.top - dr.top + dy};
  }
  static COLORREF Px(HWND dlg, POINT p) { return rt::testing::WindowPixel(dlg, p.x, p.y); }
};

TEST_F(LookTest, ADialogWithEveryControlKind) {
  HWND dlg = CreateDialog(0, "DLG_ALL", 0, FillProc);
  ASSERT_TRUE(dlg);
  ShowWindow(dlg, SW_SHOW);
  SetFocus(GetDlgItem(dlg, IDC_TITLE));
  SendDlgItemMessage(dlg, IDC_TITLE, EM_SETSEL, 0, MAKELPARAM(0, 5));
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(rt::testing::WriteWindowPng(dlg, "dlg_all.png"));
  WriteZoomedPng(dlg, RECT{0, 0, 200, 140}, 4, "dlg_all_zoom.png");

  // The grey face of the dialog, and the 3D frame: grey band, white inside
  // the outer edge, a black line around the caption and client area.
  EXPECT_EQ(rt::testing::ClientPixel(dlg, 3, 3), kFace);
  RECT wr;
  GetWindowRect(dlg, &wr);
  int midY = (wr.bottom - wr.top) / 2;
  EXPECT_EQ(rt::testing::WindowPixel(dlg, 1, midY), kWhite);
  EXPECT_EQ(rt::testing::WindowPixel(dlg, 2, midY), kFace);
  EXPECT_EQ(rt::testing::WindowPixel(dlg, GetSystemMetrics(SM_CXDLGFRAME) - 1, midY), kBlack);
  // A sunken edit: shadow outside, black inside at the top left; highlight
  // outside at the bottom right; a white well.
  EXPECT_EQ(Px(dlg, At(dlg, IDC_NAME, 5, 0)), kShadow);
  EXPECT_EQ(Px(dlg, At(dlg, IDC_NAME, 5, 1)), kBlack);
  RECT er;
  GetWindowRect(GetDlgItem(dlg, IDC_NAME), &er);
  int eh = er.bottom - er.top, ew = er.right - er.left;
  EXPECT_EQ(Px(dlg, At(dlg, IDC_NAME, 5, eh - 1)), kWhite);
  EXPECT_EQ(Px(dlg, At(dlg, IDC_NAME, ew - 3, 3)), kWhite);
  // The selected part of the focused edit is highlighted.
  int highlighted = 0;
  for (int y = 2; y < eh - 2; ++y)
    for (int x = 2; x < 30; ++x)
      if (Px(dlg, At(dlg, IDC_TITLE, x, y)) == GetSysColor(COLOR_HIGHLIGHT)) ++highlighted;
  EXPECT_GT(highlighted, 100);
  // The list box's chosen row, and its scroll bar's raised arrow button.
  int rowH = static_cast<int>(SendDlgItemMessage(dlg, IDC_LIST, LB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(Px(dlg, At(dlg, IDC_LIST, 3, 2 + rowH + rowH / 2)), GetSysColor(COLOR_HIGHLIGHT));
  RECT lr;
  GetWindowRect(GetDlgItem(dlg, IDC_LIST), &lr);
  int sb = GetSystemMetrics(SM_CXVSCROLL);
  POINT up = At(dlg, IDC_LIST, (lr.right - lr.left) - 2 - sb + 1, 3);
  EXPECT_EQ(Px(dlg, up), kWhite);
  // The default button's outline is two pixels of black; the plain one's one.
  RECT br;
  GetWindowRect(GetDlgItem(dlg, IDOK), &br);
  int bh = br.bottom - br.top;
  EXPECT_EQ(Px(dlg, At(dlg, IDOK, 0, bh / 2)), kBlack);
  EXPECT_EQ(Px(dlg, At(dlg, IDOK, 1, bh / 2)), kBlack);
  EXPECT_EQ(Px(dlg, At(dlg, IDCANCEL, 1, bh / 2)), kWhite);
  // The disabled check box: its well is grey, not white.
  RECT kr;
  GetWindowRect(GetDlgItem(dlg, IDC_LOCKED), &kr);
  int kh = kr.bottom - kr.top;
  EXPECT_EQ(Px(dlg, At(dlg, IDC_LOCKED, 3, kh / 2 - 4)), kFace);
  GetWindowRect(GetDlgItem(dlg, IDC_REPEAT), &kr);
  EXPECT_EQ(Px(dlg, At(dlg, IDC_REPEAT, 3, kh / 2 - 4)), kWhite);

  // Focus on a radio button and on the list; the combo box dropped.
  SetFocus(GetDlgItem(dlg, IDC_SHUFFLE));
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(rt::testing::WriteWindowPng(dlg, "dlg_all_radio_focus.png"));
  SendDlgItemMessage(dlg, IDC_COMBO, CB_SHOWDROPDOWN, TRUE, 0);
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(rt::testing::WriteScreenPng("dlg_all_dropped.png"));
}

TEST_F(LookTest, AMessageBox) {
  bool written = false;
  ModalScript script;
  script.Then([&] {
    HWND box = GetActiveWindow();
    written = rt::testing::WriteWindowPng(box, "dlg_message_box.png");
    // The stop icon's red shows left of the text.
    bool red = false;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 60; ++x)
        if (rt::testing::ClientPixel(box, x, y) == RGB(255, 0, 0)) red = true;
    EXPECT_TRUE(red);
    QueueKeyPress(VK_RETURN);
  });
  MessageBox(0, "Die Datei KORACTLS.DLL wurde nicht gefunden, Programm wird beendet.", "Dateiladefehler",
             MB_OK | MB_ICONHAND);
  EXPECT_TRUE(written);
}

TEST_F(LookTest, TheOpenFileDialogAndTheSystemMenu) {
  char file[256] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = "Programme\0*.exe\0Alle Dateien\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = "/";
  ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLETEMPLATE;
  ofn.lpTemplateName = "DLG_FILEOPEN";
  bool written = false, menuWritten = false;
  ModalScript script;
  script
      .Then([&] {
        HWND dlg = GetActiveWindow();
        written = rt::testing::WriteWindowPng(dlg, "dlg_open_file.png");
        QueueKeyPress(VK_MENU);
      })
      .Then([&] {
        menuWritten = rt::testing::WriteScreenPng("dlg_system_menu.png");
        QueueKeyPress(VK_ESCAPE);
      })
      .Then([] { QueueKeyPress(VK_ESCAPE); });
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_FALSE(script.Exhausted());
  EXPECT_TRUE(written);
  EXPECT_TRUE(menuWritten);
}

}  // namespace
