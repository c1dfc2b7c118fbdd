// The "ComboBox" control: the drop-down list (by mouse and keys), its
// messages and notifications, and the drop-down edit variant.
#include <functional>
#include <string>

#include "dlg_test_support.h"

using namespace dlgtest;

namespace {

// Runs combo boxes through messages, mouse and keys, and compares the current choice, the field's
// text, the notices to the parent and whether the list is on screen. Combo creates a filled
// control on the parent from SetUp, and DroppedList finds the open list among the top-level
// windows because it is not inside the control. A highlight in the open list is not yet a choice:
// it becomes one by a click or Enter and is dropped on Esc or when the box loses the user.
class ComboTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    parent = MakeParent(400, 300);
  }
  HWND Combo(DWORD style) {
    // The height of 120 is meant for the dropped list. No sort style is set, so the indices follow
    // the order added: 0 "Programme", 1 "Alle Dateien", 2 "Texte".
    HWND c = MakeControl(parent, "ComboBox", "", style | WS_VSCROLL | WS_TABSTOP, 10, 10, 150, 120, 50);
    for (const char* s : {"Programme", "Alle Dateien", "Texte"})
      SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    return c;
  }
  // The buffer starts out empty and its 64 characters are ample for the short items used here.
  static std::string LbText(HWND c, int i) {
    char buf[64] = "";
    SendMessage(c, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  // The dropped list: the visible pop-up of the combo box (the only one here).
  static HWND DroppedList(HWND) {
    // EnumWindows takes a plain function, so the callback is a static member and hands its result
    // back through the LPARAM. It returns FALSE at the first match to stop the search; without a
    // match the result stays 0.
    struct Find {
      static BOOL Each(HWND w, LPARAM out) {
        char cls[16];
        GetClassName(w, cls, sizeof cls);
        // The visibility check matters because a list window can exist while it is closed.
        if (lstrcmpi(cls, "ComboLBox") == 0 && IsWindowVisible(w)) {
          *reinterpret_cast<HWND*>(out) = w;
          return FALSE;
        }
        return TRUE;
      }
    };
    HWND found = 0;
    EnumWindows(Find::Each, reinterpret_cast<LPARAM>(&found));
    return found;
  }
  HWND parent = 0;
};

TEST_F(ComboTest, MessagesOfTheItems) {
  HWND c = Combo(CBS_DROPDOWNLIST);
  EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(LbText(c, 2), "Texte");
  EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 1, 0), 12);
  EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 7, 0), CB_ERR);
  EXPECT_EQ(Text(c), "Alle Dateien");   // the field shows the choice
  // An index past the end is an error and also clears the choice, so item 1 is no longer current
  // afterwards.
  EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
  // Starting at -1 searches from the first item. "tex" is enough as a beginning in any case and
  // selects item 2, while the exact search below needs the whole string but ignores case as well.
  EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("tex")), 2);
  EXPECT_EQ(SendMessage(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("programme")), 0);
  SendMessage(c, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("Erste"));
  // "Texte" was chosen at 2 and moves to 3 when an item is inserted at 0. Deleting item 3 then
  // removes the choice itself and leaves none.
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 3);   // the choice stays on its item
  SendMessage(c, CB_DELETESTRING, 3, 0);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
  SendMessage(c, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
  // Changes made by messages send no CBN_SELCHANGE; only the user's own do.
  EXPECT_EQ(CountNotices(50, CBN_SELCHANGE), 0);
  // The control is as tall as its field; the template's height is for the list.
  RECT r;
  GetWindowRect(c, &r);
  EXPECT_LT(r.bottom - r.top, 40);
}

TEST_F(ComboTest, AClickDropsTheListAndAClickOnAnItemChoosesIt) {
  HWND c = Combo(CBS_DROPDOWNLIST);
  SendMessage(c, CB_SETCURSEL, 0, 0);
  rt::testing::Click(rt::testing::ScreenPoint(c, 20, 8));
  HWND list = DroppedList(c);
  ASSERT_TRUE(list);
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(CountNotices(50, CBN_DROPDOWN), 1);
  EXPECT_EQ(GetFocus(), c);
  // Under the field, as wide as the control.
  RECT lr, cr;
  GetWindowRect(list, &lr);
  GetWindowRect(c, &cr);
  EXPECT_EQ(lr.top, cr.bottom);
  EXPECT_EQ(lr.right - lr.left, cr.right - cr.left);
  int h = static_cast<int>(SendMessage(c, CB_GETITEMHEIGHT, 0, 0));
  // Two full rows plus half a row is the middle of the third item, index 2. With rows 16 high that
  // would be 40.
  rt::testing::Click(rt::testing::ScreenPoint(list, 20, 2 * h + h / 2));
  EXPECT_FALSE(DroppedList(c));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(CountNotices(50, CBN_SELCHANGE), 1);
  EXPECT_EQ(CountNotices(50, CBN_CLOSEUP), 1);
  EXPECT_EQ(GetCapture(), 0);
  // A click outside closes the list and keeps the choice.
  rt::testing::Click(rt::testing::ScreenPoint(c, 20, 8));
  ASSERT_TRUE(DroppedList(c));
  // The point 300,250 is inside the 400 by 300 parent but clear of both the field and the list.
  rt::testing::Click(rt::testing::ScreenPoint(parent, 300, 250));
  EXPECT_FALSE(DroppedList(c));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(CountNotices(50, CBN_SELCHANGE), 1);
}

// One press drives the whole choice: the list has to open on the press, not on the release, and
// then follow the drag. The release point is the middle of the second row, index 1.
TEST_F(ComboTest, PressingOnTheFieldAndReleasingOnAnItemChoosesIt) {
  HWND c = Combo(CBS_DROPDOWNLIST);
  rt::testing::Press(rt::testing::ScreenPoint(c, 20, 8));
  HWND list = DroppedList(c);
  ASSERT_TRUE(list);
  int h = static_cast<int>(SendMessage(c, CB_GETITEMHEIGHT, 0, 0));
  POINT onItem = rt::testing::ScreenPoint(list, 20, h + h / 2);
  rt::testing::MoveTo(onItem);
  rt::testing::Release(onItem);
  EXPECT_FALSE(DroppedList(c));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ComboTest, KeysChangeTheChoiceAndOpenAndCloseTheList) {
  HWND c = Combo(CBS_DROPDOWNLIST);
  SetFocus(c);
  // With nothing chosen, Down takes item 0, and the next one item 1. Each step on the closed box
  // counts as a choice and sends its own notice.
  rt::testing::KeyPress(VK_DOWN);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
  rt::testing::KeyPress(VK_DOWN);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(CountNotices(50, CBN_SELCHANGE), 2);
  rt::testing::Type("t");
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  // F4 opens it; the arrows move the highlight; Esc leaves the choice alone.
  rt::testing::KeyPress(VK_F4);
  ASSERT_TRUE(DroppedList(c));
  EXPECT_TRUE(SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);   // Enter and Esc are its own now
  // Up moves the highlight from 2 to 1, so Esc has something to throw away.
  rt::testing::KeyPress(VK_UP);
  rt::testing::KeyPress(VK_ESCAPE);
  EXPECT_FALSE(DroppedList(c));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  // Alt+Down opens it, Enter takes the highlighted item.
  rt::testing::KeyDown(VK_MENU);
  rt::testing::KeyPress(VK_DOWN);
  rt::testing::KeyUp(VK_MENU);
  ASSERT_TRUE(DroppedList(c));
  // Home puts the highlight on item 0 and Enter makes it the choice, replacing 2.
  rt::testing::KeyPress(VK_HOME);
  rt::testing::KeyPress(VK_RETURN);
  EXPECT_FALSE(DroppedList(c));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
  // Losing the focus closes an open list.
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(DroppedList(c));
  SetFocus(parent);
  rt::testing::PumpUntilIdle();
  EXPECT_FALSE(DroppedList(c));
}

TEST_F(ComboTest, AnOpenListClosesUnchosenWhenTheBoxLosesTheUser) {
  // A control outside the combo box, so the focus truly leaves it and does not just move to its
  // own edit.
  HWND other = MakeControl(parent, "Edit", "", WS_BORDER, 200, 10, 100, 20, 60);
  // Each row takes the user away in one way and then restores the box for the next row. The first
  // needs no undo because the loop sets the focus again.
  struct Way {
    const char* name;
    std::function<void(HWND)> go;
    std::function<void(HWND)> undo;
  } ways[] = {
      {"focus elsewhere", [&](HWND) { SetFocus(other); }, [](HWND) {}},
      {"application left", [](HWND) { rt::SetApplicationActive(false); },
       [](HWND) { rt::SetApplicationActive(true); }},
      {"disabled", [](HWND c) { EnableWindow(c, FALSE); }, [](HWND c) { EnableWindow(c, TRUE); }},
      {"hidden", [](HWND c) { ShowWindow(c, SW_HIDE); }, [](HWND c) { ShowWindow(c, SW_SHOW); }},
  };
  for (DWORD style : {CBS_DROPDOWNLIST, CBS_DROPDOWN}) {
    HWND c = Combo(style);
    // Set once per style: as every way must leave the choice at 1, it also serves the next row.
    SendMessage(c, CB_SETCURSEL, 1, 0);
    for (const Way& w : ways) {
      SetFocus(c);
      rt::testing::PumpUntilIdle();
      rt::testing::KeyPress(VK_F4);
      ASSERT_TRUE(DroppedList(c)) << w.name;
      rt::testing::KeyPress(VK_DOWN);   // a highlight that must not become the choice
      w.go(c);
      rt::testing::PumpUntilIdle();
      EXPECT_FALSE(DroppedList(c)) << style << " " << w.name;
      EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0)) << style << " " << w.name;
      EXPECT_EQ(GetCapture(), 0) << style << " " << w.name;
      EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1) << style << " " << w.name;
      w.undo(c);
      rt::testing::PumpUntilIdle();
    }
    // The next style reuses the same place and id, so this box has to go first.
    DestroyWindow(c);
  }
}

TEST_F(ComboTest, TheDropDownVariantHasAnEdit) {
  HWND c = Combo(CBS_DROPDOWN);
  SetFocus(c);
  rt::testing::PumpUntilIdle();
  // Focus given to the box is passed on to its child edit, yet the parent hears of it only once,
  // as the CBN_SETFOCUS count below shows.
  HWND edit = GetFocus();
  ASSERT_NE(edit, c);
  EXPECT_EQ(GetParent(edit), c);
  rt::testing::Type("neu");
  EXPECT_EQ(Text(c), "neu");
  EXPECT_EQ(CountNotices(50, CBN_EDITCHANGE), 3);
  EXPECT_EQ(CountNotices(50, CBN_SETFOCUS), 1);
  // Choosing from the list puts the item into the edit.
  rt::testing::KeyPress(VK_DOWN);
  // "neu" matches no item and nothing was chosen, so Down starts with item 0.
  EXPECT_EQ(Text(c), "Programme");
  SendMessage(c, CB_SETCURSEL, 2, 0);
  EXPECT_EQ(Text(c), "Texte");
  SendMessage(c, CB_LIMITTEXT, 3, 0);
  // The field is emptied first so that the limit of 3 is measured from nothing: of the six letters
  // typed, only "abc" gets in.
  SetWindowText(c, "");
  rt::testing::Type("abcdef");
  EXPECT_EQ(Text(c), "abc");
}

}  // namespace
