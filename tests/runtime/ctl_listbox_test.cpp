// The "ListBox" control: items and their messages, sorting, tab stops,
// keyboard and mouse selection, the scroll bar, notifications and
// WM_SETREDRAW.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dlg_test_support.h"

using namespace dlgtest;

namespace {

// Drives real list box windows through messages and simulated input, then checks the replies, the
// pixels and the recorded notifications. SetUp gives each test a new parent window, and List
// places the control under test on it with id 40, the id that CountNotices later looks up. Add,
// Item and ItemHeight wrap the raw messages, and FirstInkAfter turns a painted row into a column
// number. Tests that read ink pump the message queue first, so that pending painting is done
// before a pixel is read.
class ListBoxTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    parent = MakeParent(500, 400);
  }
  HWND List(DWORD style, int height = 100) {
    // The border costs two pixels on each side, so a 200 by 100 control has 196 by 96 inside it
    // before a scroll bar or whole-row rounding takes more.
    HWND l = MakeControl(parent, "ListBox", "", WS_BORDER | style, 10, 10, 200, height, 40);
    return l;
  }
  static void Add(HWND l, const char* text) { SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
  static std::string Item(HWND l, int i) {
    // The message carries no buffer size, so an item must fit in 256 bytes with its terminator.
    // The buffer starts empty, so a call that writes nothing yields an empty string.
    char buf[256] = "";
    SendMessage(l, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  // Index 0 serves for the whole list because the rows here share one height; the mouse tests
  // multiply it to reach a row.
  static int ItemHeight(HWND l) { return static_cast<int>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0)); }
  HWND parent = 0;
};

TEST_F(ListBoxTest, ItemsAndTheirMessages) {
  HWND l = List(LBS_NOTIFY);
  Add(l, "Eins");
  Add(l, "Zwei");
  EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("Mitte")), 1);
  // Index -1 appends. The list now reads Eins, Mitte, Zwei, Ende, so the new item's index is 3.
  EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Ende")), 3);
  EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(Item(l, 1), "Mitte");
  EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 3, 0), 4);
  EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 9, 0), LB_ERR);
  char buf[8] = "x";
  EXPECT_EQ(SendMessage(l, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(buf)), LB_ERR);
  // Adding and inserting items chooses nothing by itself.
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 7, 0), LB_ERR);   // out of range: nothing chosen
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessage(l, LB_SETCURSEL, 3, 0);
  // The reply is the number of items left. Removing index 1 moves "Ende", the chosen item, from 3
  // to 2.
  EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 1, 0), 3);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);         // the choice moved with its item
  EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 5, 0), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_SETITEMDATA, 0, 0xCAFE), 0);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 0, 0), 0xCAFE);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 9, 0), LB_ERR);
  // Finding by prefix or whole text, without regard to case, from after an index.
  Add(l, "zweite");
  // The items are now Eins, Zwei, Ende, zweite. A start of -1 searches from the top and finds
  // "Zwei" at 1; a start of 1 looks behind that item first and finds "zweite" at 3.
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("zw")), 1);
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 1, reinterpret_cast<LPARAM>("zw")), 3);
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 3, reinterpret_cast<LPARAM>("zw")), 1);   // wraps
  EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ZWEITE")), 3);
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("drei")), LB_ERR);
  // Finds as LB_FINDSTRING does and also chooses the match, which the next line reads back.
  EXPECT_EQ(SendMessage(l, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ende")), 2);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
  SendMessage(l, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);
  // The program's own changes are not notified.
  EXPECT_EQ(CountNotices(40, LBN_SELCHANGE), 0);
}

TEST_F(ListBoxTest, SortedListsInsertInOrder) {
  HWND l = List(LBS_SORT);
  // The items go in out of order, so the result shows the sorting. Case is ignored, or "bach"
  // would follow the capitals, and the umlaut sorts behind Z.
  for (const char* s : {"Mozart", "bach", "Abba", "\xC4rzte", "Zappa"}) Add(l, s);
  std::vector<std::string> got;
  for (int i = 0; i < 5; ++i) got.push_back(Item(l, i));
  EXPECT_EQ(got, (std::vector<std::string>{"Abba", "bach", "Mozart", "Zappa", "\xC4rzte"}));
  // In a sorted list the reply is the place the item was given: behind "Abba" and "bach", hence 2.
  EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Beatles")), 2);
}

// The x of the first dark pixel at or after `from` in the first item row.
int FirstInkAfter(HWND l, int from) {
  int h = static_cast<int>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
  RECT r;
  GetClientRect(l, &r);
  // Columns form the outer loop, so the first hit is the smallest x whatever its height in the
  // row. The row's top and bottom pixel lines are left out.
  for (int x = from; x < r.right; ++x)
    for (int y = 1; y < h - 1; ++y) {
      COLORREF c = rt::testing::ClientPixel(l, x, y);
      // All three channels must be dark, so a strongly coloured pixel does not count as ink.
      if (GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96) return x;
    }
  return -1;
}

TEST_F(ListBoxTest, TabStopsInDialogUnitsPlaceTheColumns) {
  HWND l = List(LBS_USETABSTOPS);
  Add(l, "1.\tTitel\t4:12");
  rt::testing::PumpUntilIdle();
  // Starting at 20 passes over the "1." in front of the first tab. This is the title's place
  // before the program sets its own stops.
  int before = FirstInkAfter(l, 20);
  const int stops[] = {15, 60};
  EXPECT_TRUE(SendMessage(l, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
  rt::testing::PumpUntilIdle();
  // Dialog units of the list's font: the system font here, 8 pixels wide
  // per 4 units of its average width.
  LONG units = GetDialogBaseUnits();
  // Four horizontal units make one average character width, and adding 2 rounds to the nearest
  // pixel. With a width of 8, 15 units give 122 / 4 = 30 and 60 units give 482 / 4 = 120.
  int px15 = (15 * LOWORD(units) + 2) / 4;
  int px60 = (60 * LOWORD(units) + 2) / 4;
  int second = FirstInkAfter(l, 20);
  // The text starts a few pixels right of its stop, so a stop at 30 allows ink from 32 to 34.
  EXPECT_GE(second, px15 + 2);
  EXPECT_LE(second, px15 + 4);
  // The search begins just before the second stop so that the ink of "Titel" is not taken for the
  // time column.
  int third = FirstInkAfter(l, px60 - 2);
  EXPECT_GE(third, px60 + 2);
  EXPECT_LE(third, px60 + 4);
  // Shows that the message moved the column, which had stood elsewhere before.
  EXPECT_NE(before, second);
  // Without LBS_USETABSTOPS a tab is not a column.
  HWND plain = MakeControl(parent, "ListBox", "", WS_BORDER, 220, 10, 200, 100, 41);
  Add(plain, "1.\tTitel");
  rt::testing::PumpUntilIdle();
  EXPECT_LT(FirstInkAfter(plain, 20), px15);
}

TEST_F(ListBoxTest, KeysMoveTheChoiceAndScrollIt) {
  HWND l = List(LBS_NOTIFY | WS_VSCROLL);
  for (int i = 0; i < 30; ++i) Add(l, ("Zeile " + std::to_string(i)).c_str());
  RECT r;
  GetClientRect(l, &r);
  // The control's height is cut to whole rows, so this division leaves no partial row.
  int page = r.bottom / ItemHeight(l);
  ASSERT_GT(page, 2);
  SetFocus(l);
  rt::testing::KeyPress(VK_DOWN);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 0);   // from nothing to the first
  // The choice is on 0, so these presses bring it to index page, one row below the view. With 6
  // visible rows, 0 to 5 were shown, the choice is 6 and the top index becomes 1.
  for (int i = 0; i < page; ++i) rt::testing::KeyPress(VK_DOWN);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), page);
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 1);   // scrolled to keep it in view
  rt::testing::KeyPress(VK_END);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 29);
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 30 - page);
  rt::testing::KeyPress(VK_HOME);
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0);
  rt::testing::KeyPress(VK_NEXT);
  // From the top, Page Down goes to the last visible row and not a full page further.
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), page - 1);
  // A letter jumps to the next item that begins with it.
  Add(l, "Anfang");   // item 30
  rt::testing::Type("a");
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 30);
  // One notice for the first Down, one for each of the page further Downs, and one each for End,
  // Home, Page Down and the letter.
  EXPECT_EQ(CountNotices(40, LBN_SELCHANGE), page + 5);
  // These bits make the dialog manager leave arrows and letters to the list instead of using them
  // for navigation and mnemonics.
  EXPECT_EQ(SendMessage(l, WM_GETDLGCODE, 0, 0) & (DLGC_WANTARROWS | DLGC_WANTCHARS), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(ListBoxTest, ClicksChooseAndDoubleClicksNotifyOnlyWithNotify) {
  for (DWORD notify : {LBS_NOTIFY, DWORD{0}}) {
    // Both passes use id 40, so notices of the first would be counted in the second.
    Notices().clear();
    HWND l = List(notify);
    for (const char* s : {"a", "b", "c"}) Add(l, s);
    int h = ItemHeight(l);
    // One and a half row heights down is the middle of the second row, index 1.
    rt::testing::Click(rt::testing::ScreenPoint(l, 20, h + h / 2));
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(GetFocus(), l);
    rt::testing::DoubleClick(rt::testing::ScreenPoint(l, 20, 2 * h + h / 2));
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
    // Two changes of choice: the click on row 1 and the first press of the double-click on row 2.
    EXPECT_EQ(CountNotices(40, LBN_SELCHANGE), notify ? 2 : 0);
    EXPECT_EQ(CountNotices(40, LBN_DBLCLK), notify ? 1 : 0);
    // A click below the last item chooses nothing new.
    rt::testing::Click(rt::testing::ScreenPoint(l, 20, 5 * h));
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
    DestroyWindow(l);
  }
}

TEST_F(ListBoxTest, TheScrollBarScrollsByLineAndPageAndThumb) {
  HWND l = List(WS_VSCROLL, 100);
  for (int i = 0; i < 40; ++i) Add(l, ("Zeile " + std::to_string(i)).c_str());
  rt::testing::PumpUntilIdle();
  RECT wr;
  GetWindowRect(l, &wr);
  int sb = GetSystemMetrics(SM_CXVSCROLL);
  // Two border pixels in from the right edge and then half a bar width gives the middle of the
  // bar.
  int x = wr.right - 2 - sb / 2;
  RECT cr;
  GetClientRect(l, &cr);
  EXPECT_EQ(cr.right, 200 - 4 - sb);   // the bar is outside the client area
  int page = cr.bottom / ItemHeight(l);
  auto top = [&] { return static_cast<int>(SendMessage(l, LB_GETTOPINDEX, 0, 0)); };
  // The down arrow: one line per click.
  rt::testing::Click(POINT{x, wr.bottom - 4});
  rt::testing::Click(POINT{x, wr.bottom - 4});
  EXPECT_EQ(top(), 2);
  rt::testing::Click(POINT{x, wr.top + 4});
  EXPECT_EQ(top(), 1);
  // Held down, it repeats.
  rt::testing::Press(POINT{x, wr.bottom - 4});
  // The button stays down while the test's clock moves on, which lets the repeat run. The top
  // index was 1 before the press.
  rt::testing::Advance(1000);
  rt::testing::Release(POINT{x, wr.bottom - 4});
  int held = top();
  EXPECT_GT(held, 5);
  // Below the thumb: a page.
  SendMessage(l, LB_SETTOPINDEX, 0, 0);
  rt::testing::PumpUntilIdle();
  // With the list at its top the thumb is at the upper end, so a point just above the lower arrow
  // lies in the shaft below it.
  rt::testing::Click(POINT{x, wr.bottom - sb - 6});
  // Paging keeps one row of the old view in sight, so it moves by one row less than a page.
  EXPECT_EQ(top(), page - 1);
  // Dragging the thumb to the bottom shows the last page.
  SendMessage(l, LB_SETTOPINDEX, 0, 0);
  rt::testing::PumpUntilIdle();
  // The middle of the thumb at position 0: past the border, past the upper arrow, then half a
  // thumb.
  int thumbY = wr.top + 2 + sb + GetSystemMetrics(SM_CYVTHUMB) / 2;
  rt::testing::Press(POINT{x, thumbY});
  // The pointer leaves the window while the button is down. The drag must go on and stop at the
  // end of the range, and the release must give up the capture.
  rt::testing::MoveTo(POINT{x, wr.bottom + 40});
  rt::testing::Release(POINT{x, wr.bottom + 40});
  EXPECT_EQ(top(), 40 - page);
  EXPECT_EQ(GetCapture(), 0);
  // WM_VSCROLL does the same for programs.
  SendMessage(l, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(top(), 0);
  SendMessage(l, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(top(), 1);
}

TEST_F(ListBoxTest, SetRedrawHoldsThePaintingBack) {
  HWND l = List(0);
  rt::testing::PumpUntilIdle();
  // FirstInkAfter answers -1 for a row without ink, so column 0 counts as ink too.
  auto inked = [&] { return FirstInkAfter(l, 0) >= 0; };
  EXPECT_FALSE(inked());
  SendMessage(l, WM_SETREDRAW, FALSE, 0);
  Add(l, "Verborgen");
  rt::testing::PumpUntilIdle();
  EXPECT_FALSE(inked());
  // No InvalidateRect follows, so turning redraw back on must itself bring the held-back item to
  // the screen.
  SendMessage(l, WM_SETREDRAW, TRUE, 0);
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(inked());
}

TEST_F(ListBoxTest, HeightShrinksToWholeItemsUnlessAsked) {
  HWND l = List(0, 100);
  RECT r;
  GetClientRect(l, &r);
  // The 96 pixels inside the border are cut to a multiple of the row height; rows of 13 pixels
  // would leave 7 rows, 91 pixels.
  EXPECT_EQ(r.bottom % ItemHeight(l), 0);
  HWND free = MakeControl(parent, "ListBox", "", WS_BORDER | LBS_NOINTEGRALHEIGHT, 220, 10, 100, 100, 41);
  GetClientRect(free, &r);
  EXPECT_EQ(r.bottom, 96);
}

TEST_F(ListBoxTest, DirListsMatchingFilesAndDirectories) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("diskora_lbdir_" + std::to_string(::getpid()));
  fs::create_directories(dir / "unter");
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the list reads the directory.
  for (const char* n : {"a.exe", "B.EXE", "c.txt"}) std::ofstream(dir / n) << "x";
  HWND l = List(LBS_SORT);
  std::string pattern = (dir / "*.exe").string();
  EXPECT_GE(SendMessage(l, LB_DIR, DDL_DIRECTORY, reinterpret_cast<LPARAM>(pattern.c_str())), 0);
  std::vector<std::string> got;
  for (int i = 0; i < SendMessage(l, LB_GETCOUNT, 0, 0); ++i) got.push_back(Item(l, i));
  // The pattern filters files, without regard to case, but not directories: "unter" appears
  // although it does not match, and "c.txt" is dropped. The bracket sorts before the letters.
  EXPECT_EQ(got, (std::vector<std::string>{"[..]", "[unter]", "a.exe", "B.EXE"}));
  fs::remove_all(dir);
}

}  // namespace
