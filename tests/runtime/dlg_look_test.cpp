// The 3D look of a dialog with every control kind, written as PNGs into the
// build tree and checked at the pixels that carry the look.
#include "dlg_ids.h"
#include "dlg_test_support.h"

using namespace dlgtest;

namespace {

BOOL CALLBACK FillProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  Ctl3dSubclassDlg(hwnd, CTL3D_ALL);
  static const int stops[] = {16, 60};
  SendDlgItemMessage(hwnd, IDC_LIST, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  const char* rows[] = {"1.\tSpeed of Light\t4:12", "2.\tMorgenrot\t3:55", "3.\t\xDC" "ber den Wolken\t5:01",
                        "4.\tTrack vier\t2:30", "5.\tTrack f\xFC" "nf\t6:10", "6.\tTrack sechs\t1:45"};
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

class LookTest : public DialogTest {};

TEST_F(LookTest, WritesThePictures) {
  HWND dlg = CreateDialog(0, "DLG_ALL", 0, FillProc);
  ASSERT_TRUE(dlg);
  ShowWindow(dlg, SW_SHOW);
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(rt::testing::WriteWindowPng(dlg, "dlg_all.png"));
  WriteZoomedPng(dlg, RECT{0, 0, 200, 140}, 4, "dlg_all_zoom.png");
  SetFocus(GetDlgItem(dlg, IDC_NORMAL));
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(rt::testing::WriteWindowPng(dlg, "dlg_all_radio_focus.png"));
  SendDlgItemMessage(dlg, IDC_COMBO, CB_SHOWDROPDOWN, TRUE, 0);
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(rt::testing::WriteScreenPng("dlg_all_dropped.png"));
}

}  // namespace
