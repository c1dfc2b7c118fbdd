// The dialog manager: dialogs from templates, the keyboard interface, the
// modal loop and its owner, the dialog procedure's contracts, item helpers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dlg_ids.h"
#include "dlg_test_support.h"

using namespace dlgtest;

namespace {

// Exercises dialogs from creation to their end, with dialog procedures that record what they are
// told. RecordingProc writes into the global g_seen, which SetUp resets before each test and the
// tests read afterwards. Modeless dialogs are driven by queueing keys and then pumping them
// through PumpDialog. Modal calls block, so their tests first prepare a ModalScript whose steps
// run inside the dialog's own loop and must bring about its end. The options in g_seen must be set
// before the messages they influence, for focusOnInit before the dialog is created.
struct Seen {
  std::vector<std::pair<int, WORD>> commands;   // (id, notification)
  HWND initFocus = 0;
  LPARAM initParam = 0;
  // The answer to WM_INITDIALOG when focusOnInit is 0. TRUE leaves setting the focus to the dialog
  // manager.
  bool initReturn = TRUE;
  int focusOnInit = 0;   // a control to focus in WM_INITDIALOG (answering FALSE)
  // When false, OK and Cancel are recorded but the dialog stays, so a test can send several
  // commands to one dialog.
  bool endOnCommand = true;
};
// A global because a dialog procedure is a plain function with no access to the running test.
Seen g_seen;

// The clicks the procedure heard (edits' notifications left out).
std::vector<std::pair<int, WORD>> Clicks() {
  std::vector<std::pair<int, WORD>> out;
  // Edits report their changes through WM_COMMAND as well, so a count of all commands would depend
  // on typing and on text being set.
  for (auto& c : g_seen.commands)
    if (c.second == BN_CLICKED) out.push_back(c);
  return out;
}

// Records first and acts afterwards, so a command that ends the dialog is in g_seen too. Returning
// FALSE for other messages leaves them to the dialog manager's default handling.
BOOL CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g_seen.initFocus = static_cast<HWND>(wParam);
      g_seen.initParam = lParam;
      if (g_seen.focusOnInit) {
        SetFocus(GetDlgItem(hwnd, g_seen.focusOnInit));
        // FALSE says that the focus has been set already; with TRUE the manager would move it to
        // the first tab stop.
        return FALSE;
      }
      return g_seen.initReturn;
    case WM_COMMAND:
      // The id comes in wParam and the notification code in the high word of lParam.
      g_seen.commands.push_back({static_cast<int>(wParam), HIWORD(static_cast<uintptr_t>(lParam))});
      // The button's id becomes the dialog's result, so a modal test can compare DialogBox's
      // return value with IDOK or IDCANCEL.
      if (g_seen.endOnCommand && (wParam == IDOK || wParam == IDCANCEL)) EndDialog(hwnd, static_cast<int>(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

class ManagerTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Commands and options left over from an earlier test would otherwise leak into this one.
    g_seen = Seen{};
  }
  // Creates, shows and pumps, so the tests start with a dialog whose pending messages are done.
  // Returns 0 if the template cannot be made; the 0x1234 should arrive as the parameter of
  // WM_INITDIALOG.
  HWND Modeless(const char* name) {
    HWND d = CreateDialogParam(0, name, 0, RecordingProc, 0x1234);
    if (d) {
      ShowWindow(d, SW_SHOW);
      rt::testing::PumpUntilIdle();
    }
    return d;
  }
  // The key is queued and not sent, because Tab, Enter, Escape and the arrows are handled when the
  // dialog's loop takes them from the queue.
  static void Key(HWND dlg, UINT vk) {
    QueueKeyPress(vk);
    PumpDialog(dlg);
  }
  static void ShiftKey(HWND dlg, UINT vk) {
    QueueShifted(vk);
    PumpDialog(dlg);
  }
  // The letter goes between Alt down and Alt up, and all three are queued before the pump, so it
  // is read while Alt is held.
  static void Alt(HWND dlg, char letter) {
    rt::testing::QueueKey(VK_MENU, true);
    QueueKeyPress(static_cast<UINT>(letter));
    rt::testing::QueueKey(VK_MENU, false);
    PumpDialog(dlg);
  }
  // Names the focused control by its id, which reads better in a failure than a handle.
  static int FocusId() { return GetDlgCtrlID(GetFocus()); }
};

TEST_F(ManagerTest, TemplateMakesEveryControlInDialogUnitsWithTheDialogFont) {
  HWND dlg = Modeless("DLG_ALL");
  ASSERT_TRUE(dlg);
  struct Expect {
    int id;
    const char* cls;
  } kinds[] = {{IDC_NORMAL, "Button"}, {IDC_TITLE, "Edit"},      {IDC_LIST, "ListBox"},
               {IDC_COMBO, "ComboBox"}, {IDC_PICTURE, "Static"}, {IDOK, "Button"}};
  HFONT font = static_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0));
  ASSERT_TRUE(font);
  for (const Expect& e : kinds) {
    HWND c = GetDlgItem(dlg, e.id);
    ASSERT_TRUE(c) << e.id;
    char cls[32];
    GetClassName(c, cls, sizeof cls);
    EXPECT_STREQ(cls, e.cls);
    // A control must have been given the dialog's own font, not just some font.
    EXPECT_EQ(static_cast<HFONT>(SendMessage(c, WM_GETFONT, 0, 0)), font) << e.id;
  }
  // The title edit sits at 126,16 and is 130 x 12 dialog units.
  RECT du{126, 16, 126 + 130, 16 + 12};
  // Converts in place from dialog units to pixels, using the base units of this dialog's font.
  MapDialogRect(dlg, &du);
  RECT wr;
  GetWindowRect(GetDlgItem(dlg, IDC_TITLE), &wr);
  POINT tl{wr.left, wr.top};
  // GetWindowRect answers in screen coordinates, while the template's position counts from the
  // dialog's client area.
  ScreenToClient(dlg, &tl);
  EXPECT_EQ(tl.x, du.left);
  EXPECT_EQ(tl.y, du.top);
  EXPECT_EQ(wr.right - wr.left, du.right - du.left);
  EXPECT_EQ(wr.bottom - wr.top, du.bottom - du.top);
  // The font's base units are those of an 8-point sans face, not the system font's.
  RECT unit{0, 0, 4, 8};
  // 4 by 8 units are one average character width and one character height, so the result is the
  // base units themselves. The ranges leave room for different sans fonts.
  MapDialogRect(dlg, &unit);
  EXPECT_GE(unit.right, 5);
  EXPECT_LE(unit.right, 8);
  EXPECT_GE(unit.bottom, 11);
  EXPECT_LE(unit.bottom, 16);
  // The client area is the template's size.
  RECT cr;
  GetClientRect(dlg, &cr);
  RECT size{0, 0, 262, 178};
  // The template's 262 by 178 units describe the inside of the dialog; the frame and caption are
  // added around it.
  MapDialogRect(dlg, &size);
  EXPECT_EQ(cr.right, size.right);
  EXPECT_EQ(cr.bottom, size.bottom);
  // An icon control takes its icon's size.
  GetWindowRect(GetDlgItem(dlg, IDC_PICTURE), &wr);
  // The picture's size comes from its 32-pixel icon, not from dialog units.
  EXPECT_EQ(wr.right - wr.left, 32);
  EXPECT_TRUE(SendDlgItemMessage(dlg, IDC_PICTURE, STM_GETICON, 0, 0));
}

TEST_F(ManagerTest, InitDialogGetsTheParameterAndTheFirstTabStop) {
  HWND dlg = Modeless("DLG_ALL");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(g_seen.initParam, 0x1234);
  // WM_INITDIALOG's wParam names the control that is to get the focus. RecordingProc answers TRUE,
  // so the focus really goes there.
  EXPECT_EQ(g_seen.initFocus, GetDlgItem(dlg, IDC_NORMAL));
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_NORMAL));
}

TEST_F(ManagerTest, InitDialogAnsweringFalseKeepsTheFocusItChose) {
  // Set before the dialog is made, because WM_INITDIALOG arrives during creation.
  g_seen.focusOnInit = IDC_NAME;
  HWND dlg = Modeless("DLG_ALL");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(FocusId(), IDC_NAME);
}

TEST_F(ManagerTest, TabAndShiftTabWalkTheEnabledTabStopsInTemplateOrder) {
  HWND dlg = Modeless("DLG_ALL");
  ASSERT_TRUE(dlg);
  // Disabled controls (the grey edit, "Gesperrt", "Hilfe") are passed over.
  const int order[] = {IDC_NORMAL, IDC_REPEAT, IDC_TITLE, IDC_NAME, IDC_LIST, IDC_COMBO, IDOK, IDCANCEL};
  const int n = static_cast<int>(std::size(order));
  ASSERT_EQ(FocusId(), order[0]);
  // Eight stops, so the eighth Tab has i % n = 0 and must wrap from Cancel to the first radio
  // button. The radio group counts as one stop.
  for (int i = 1; i <= n; ++i) {
    Key(dlg, VK_TAB);
    EXPECT_EQ(FocusId(), order[i % n]) << "Tab " << i;
  }
  // Starts on the first stop again, so the first Shift+Tab wraps backwards to Cancel at index 7,
  // and the last one returns to index 0.
  for (int i = n - 1; i >= 0; --i) {
    ShiftKey(dlg, VK_TAB);
    EXPECT_EQ(FocusId(), order[i]) << "Shift+Tab to " << i;
  }
}

TEST_F(ManagerTest, TabIntoAnEditSelectsItsText) {
  HWND dlg = Modeless("DLG_ALL");
  SetDlgItemText(dlg, IDC_NAME, "Beatles");
  SetFocus(GetDlgItem(dlg, IDC_TITLE));
  Key(dlg, VK_TAB);
  ASSERT_EQ(FocusId(), IDC_NAME);
  // The low word is the start and the high word the end of the selection: 0 to 7 covers the seven
  // letters of "Beatles".
  EXPECT_EQ(SendDlgItemMessage(dlg, IDC_NAME, EM_GETSEL, 0, 0), MAKELONG(0, 7));
}

TEST_F(ManagerTest, ArrowsMoveWithinTheGroupAndChooseAutomaticRadioButtons) {
  HWND dlg = Modeless("DLG_ALL");
  ASSERT_EQ(FocusId(), IDC_NORMAL);
  // Each step starts where the one before it ended, so the order of the table matters.
  struct Step {
    UINT key;
    int focus;
  } steps[] = {{VK_DOWN, IDC_SHUFFLE}, {VK_DOWN, IDC_PROGRAM}, {VK_DOWN, IDC_NORMAL},   // wraps in the group
               {VK_UP, IDC_PROGRAM},   {VK_LEFT, IDC_SHUFFLE}, {VK_RIGHT, IDC_PROGRAM}};
  for (const Step& s : steps) {
    Key(dlg, s.key);
    EXPECT_EQ(FocusId(), s.focus);
    // Exactly the focused button may be checked, so moving on must also clear the button left
    // behind.
    for (int id : {IDC_NORMAL, IDC_SHUFFLE, IDC_PROGRAM})
      EXPECT_EQ(IsDlgButtonChecked(dlg, id), id == s.focus ? 1u : 0u) << id;
  }
  // The chosen radio button is the group's tab stop now: Tab from the check
  // box backwards lands on it.
  SetFocus(GetDlgItem(dlg, IDC_REPEAT));
  // The group's first button would be the wrong target here; the last arrow step chose
  // IDC_PROGRAM.
  ShiftKey(dlg, VK_TAB);
  EXPECT_EQ(FocusId(), IDC_PROGRAM);
  // The parent heard of each choice as a click.
  int clicks = 0;
  for (auto& [id, code] : g_seen.commands)
    if (code == BN_CLICKED && id >= IDC_NORMAL && id <= IDC_PROGRAM) ++clicks;
  // Six arrow steps make six clicks. Setting the focus directly and coming back with Shift+Tab add
  // none.
  EXPECT_EQ(clicks, 6);
}

TEST_F(ManagerTest, EnterPressesTheDefaultButtonWhoseLookFollowsTheFocus) {
  HWND dlg = Modeless("DLG_ALL");
  // Both Enter presses below would otherwise end the dialog that the test goes on to examine.
  g_seen.endOnCommand = false;
  HWND ok = GetDlgItem(dlg, IDOK), cancel = GetDlgItem(dlg, IDCANCEL);
  // The push button kind is kept in the type bits of the window style, so the current default look
  // can be read from there.
  auto type = [](HWND b) { return GetWindowStyle(b) & BS_TYPEMASK; };
  SetFocus(GetDlgItem(dlg, IDC_TITLE));
  Key(dlg, VK_RETURN);
  ASSERT_EQ(Clicks().size(), 1u);
  // The focus is in an edit, so Enter goes to the template's default button.
  EXPECT_EQ(Clicks().back(), std::make_pair(IDOK, BN_CLICKED));
  // On a push button, Enter presses that button, which wears the default look.
  for (int i = 0; i < 5; ++i) Key(dlg, VK_TAB);   // title, name, list, combo, OK, Cancel
  ASSERT_EQ(FocusId(), IDCANCEL);
  EXPECT_EQ(type(cancel), BS_DEFPUSHBUTTON);
  EXPECT_EQ(type(ok), BS_PUSHBUTTON);
  // While Cancel wears the look, OK must also stop describing itself as the default when asked.
  EXPECT_EQ(SendMessage(ok, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
  Key(dlg, VK_RETURN);
  EXPECT_EQ(Clicks().back(), std::make_pair(IDCANCEL, BN_CLICKED));
  // Leaving the buttons gives the look back to the template's default.
  Key(dlg, VK_TAB);
  Key(dlg, VK_TAB);
  // Cancel is the last stop, so the two Tabs wrap to the radio group and then reach the check box,
  // where no push button has the focus.
  EXPECT_EQ(type(ok), BS_DEFPUSHBUTTON);
  EXPECT_EQ(type(cancel), BS_PUSHBUTTON);
  // DM_GETDEFID names the template's default all along.
  EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
}

TEST_F(ManagerTest, EscapeSendsCancelAndADisabledCancelOnlyBeeps) {
  HWND dlg = Modeless("DLG_ALL");
  g_seen.endOnCommand = false;
  Key(dlg, VK_ESCAPE);
  ASSERT_EQ(Clicks().size(), 1u);
  // Escape becomes an ordinary command with the Cancel id, and the dialog procedure decides what
  // it means.
  EXPECT_EQ(Clicks()[0], std::make_pair(IDCANCEL, BN_CLICKED));
  EnableWindow(GetDlgItem(dlg, IDCANCEL), FALSE);
  // The counter runs on, so it is read first and the difference of one is checked.
  int beeps = rt::testing::BeepCount();
  Key(dlg, VK_ESCAPE);
  // The count stays at the one click from before, so the disabled button sent nothing.
  EXPECT_EQ(Clicks().size(), 1u);
  EXPECT_EQ(rt::testing::BeepCount(), beeps + 1);
}

TEST_F(ManagerTest, MnemonicsReachTheNamedControl) {
  HWND dlg = Modeless("DLG_ALL");
  g_seen.endOnCommand = false;
  // A label's letter reaches the control after it.
  Alt(dlg, 'T');
  EXPECT_EQ(FocusId(), IDC_TITLE);
  Alt(dlg, 'L');
  EXPECT_EQ(FocusId(), IDC_LIST);
  // A check box's letter focuses and toggles it; a radio button's chooses it.
  Alt(dlg, 'I');
  EXPECT_EQ(FocusId(), IDC_REPEAT);
  // The box started unchecked, so one toggle leaves it checked.
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_REPEAT), 1u);
  Alt(dlg, 'Z');
  EXPECT_EQ(FocusId(), IDC_SHUFFLE);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SHUFFLE), 1u);
  // A group box's letter goes to the first tab stop after it.
  Alt(dlg, 'W');
  // IDC_SHUFFLE was just chosen and so is the group's tab stop, which is why the letter lands
  // there and not on the group's first button.
  EXPECT_EQ(FocusId(), IDC_SHUFFLE);
  // A disabled control's letter does nothing.
  size_t before = Clicks().size();
  // Both letters belong to disabled controls. The click count and the check state together show
  // that neither reacted.
  Alt(dlg, 'H');
  Alt(dlg, 'S');
  EXPECT_EQ(Clicks().size(), before);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_LOCKED), 0u);
  // Without Alt the letter is a mnemonic only where no control takes typing.
  SetFocus(GetDlgItem(dlg, IDOK));
  // A push button does not want characters, so the plain letter is tried as a mnemonic and moves
  // to the name edit.
  QueueText("m");
  PumpDialog(dlg);
  EXPECT_EQ(FocusId(), IDC_NAME);
  // Now an edit has the focus, so the letter is typed into it, although "t" is the mnemonic of the
  // title.
  QueueText("t");
  PumpDialog(dlg);
  EXPECT_EQ(FocusId(), IDC_NAME);
  EXPECT_EQ(Text(GetDlgItem(dlg, IDC_NAME)), "t");
}

TEST_F(ManagerTest, KeysFindNothingToDoWhereNothingCanTakeThem) {
  // Every control disabled: no key reaches a control or ends the dialog.
  HWND dlg = Modeless("DLG_ALL");
  g_seen.endOnCommand = false;
  // With every child disabled, a search for the next stop, the default button or a mnemonic has no
  // valid target and must still come to an end.
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) EnableWindow(c, FALSE);
  rt::testing::PumpUntilIdle();
  for (UINT vk : {VK_TAB, VK_DOWN, VK_UP, VK_RETURN, VK_ESCAPE}) Key(dlg, vk);
  ShiftKey(dlg, VK_TAB);
  Alt(dlg, 'N');
  QueueText("z");
  PumpDialog(dlg);
  EXPECT_TRUE(Clicks().empty());
  EXPECT_TRUE(IsWindow(dlg));
  HWND f = GetFocus();
  // No focus, the dialog itself or an enabled window are all acceptable; a disabled control
  // holding the focus is not.
  EXPECT_TRUE(!f || f == dlg || IsWindowEnabled(f));
  DestroyWindow(dlg);

  // A group of one: the arrows stay on it and change nothing.
  dlg = Modeless("DLG_ALL");
  SetFocus(GetDlgItem(dlg, IDC_REPEAT));
  // The check box is the sole member of its group, so the next control in each direction is
  // itself. It must not be toggled, as arrows act on automatic radio buttons alone.
  for (UINT vk : {VK_DOWN, VK_UP, VK_RIGHT, VK_LEFT}) {
    Key(dlg, vk);
    EXPECT_EQ(FocusId(), IDC_REPEAT) << vk;
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_REPEAT), 0u) << vk;
  }
  // A radio group whose other buttons are disabled keeps the focus where it is.
  EnableWindow(GetDlgItem(dlg, IDC_SHUFFLE), FALSE);
  EnableWindow(GetDlgItem(dlg, IDC_PROGRAM), FALSE);
  SetFocus(GetDlgItem(dlg, IDC_NORMAL));
  // The search runs past both disabled buttons and comes back to the one it started from.
  Key(dlg, VK_DOWN);
  EXPECT_EQ(FocusId(), IDC_NORMAL);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SHUFFLE), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_PROGRAM), 0u);
}

TEST_F(ManagerTest, ClosingTheWindowAsksForCancel) {
  HWND dlg = Modeless("DLG_SMALL");
  g_seen.endOnCommand = false;
  // The close command reaches the procedure as a click on Cancel. As endOnCommand is false the
  // window survives, so closing is a request and not a destruction.
  SendMessage(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
  PumpDialog(dlg);
  ASSERT_EQ(Clicks().size(), 1u);
  EXPECT_EQ(Clicks()[0].first, IDCANCEL);
  EXPECT_TRUE(IsWindow(dlg));
}

TEST_F(ManagerTest, ItemHelpers) {
  HWND dlg = Modeless("DLG_SMALL");
  SetDlgItemText(dlg, IDC_ENTRY, "Hallo");
  char buf[4];
  // The size includes the terminator, so 4 bytes hold "Hal" and the return value counts the 3
  // letters.
  EXPECT_EQ(GetDlgItemText(dlg, IDC_ENTRY, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "Hal");
  // For an id the dialog does not have, the buffer is emptied too, so the "Hal" from the earlier
  // call does not remain.
  EXPECT_EQ(GetDlgItemText(dlg, 999, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  // Values are limited to 16 bits: 65535 is the largest without a sign and 65536 fails, while
  // 32768 fails as signed because 32767 is the limit. Spaces around the number are accepted, but
  // trailing letters and an empty text are not. A failure gives 0.
  struct Case {
    const char* text;
    BOOL isSigned;
    BOOL ok;
    int value;
  } cases[] = {{"123", FALSE, TRUE, 123},  {" 42 ", FALSE, TRUE, 42},   {"-5", TRUE, TRUE, -5},
               {"-5", FALSE, FALSE, 0},    {"abc", FALSE, FALSE, 0},   {"12x", FALSE, FALSE, 0},
               {"65535", FALSE, TRUE, 65535}, {"65536", FALSE, FALSE, 0}, {"32768", TRUE, FALSE, 0},
               {"", FALSE, FALSE, 0}};
  for (const Case& c : cases) {
    SetDlgItemText(dlg, IDC_ENTRY, c.text);
    // Starts as neither TRUE nor FALSE, so a call that leaves the flag unwritten is noticed.
    BOOL ok = -1;
    UINT v = GetDlgItemInt(dlg, IDC_ENTRY, &ok, c.isSigned);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(static_cast<int>(v), c.value) << c.text;
  }
  // The value travels as an unsigned number, and the last argument makes it read as signed, so the
  // text is "-17" and not a large number.
  SetDlgItemInt(dlg, IDC_ENTRY, static_cast<UINT>(-17), TRUE);
  EXPECT_EQ(Text(GetDlgItem(dlg, IDC_ENTRY)), "-17");
}

TEST_F(ManagerTest, CheckRadioButtonChecksOneOfARange) {
  HWND dlg = Modeless("DLG_ALL");
  CheckRadioButton(dlg, IDC_NORMAL, IDC_PROGRAM, IDC_PROGRAM);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_NORMAL), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_PROGRAM), 1u);
  // The second call must clear the button that the first one checked, as well as checking its own.
  CheckRadioButton(dlg, IDC_NORMAL, IDC_PROGRAM, IDC_NORMAL);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_NORMAL), 1u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_PROGRAM), 0u);
}

TEST_F(ManagerTest, TemplatesThatCannotBeMadeFail) {
  HWND owner = MakeOwner();
  // A modal call reports failure as -1, which cannot be confused with a button's id; the modeless
  // call below reports it as 0.
  EXPECT_EQ(DialogBox(0, "DLG_BADCLASS", owner, RecordingProc), -1);
  EXPECT_EQ(DialogBox(0, "NO_SUCH_TEMPLATE", owner, RecordingProc), -1);
  EXPECT_EQ(CreateDialog(0, "DLG_BADCLASS", owner, RecordingProc), 0);
  // A modal call disables its owner, so a failed one must not leave it disabled.
  EXPECT_TRUE(IsWindowEnabled(owner));
  // The names of templates are found without regard to case.
  HWND d = CreateDialog(0, "dlg_Small", owner, RecordingProc);
  EXPECT_TRUE(d);
}

// A template in memory: its header's item count is outside input, so the
// block it lies in bounds the reading; a size too large for any window fails
// the dialog instead of its allocation.
TEST_F(ManagerTest, TemplatesInMemoryAreReadNoFurtherThanTheirBlock) {
  HWND owner = MakeOwner();
  // Builds a template's fixed part by hand: style and position, then four 16-bit words for width,
  // height, item count and point size. No item data follows, so a count above zero promises more
  // than the bytes hold.
  auto header = [](uint16_t items, int16_t cx, int16_t cy, uint16_t points) {
    std::vector<uint8_t> t = {0, 0, 0, 0x80, 0, 0, 0, 0};   // WS_POPUP at 0, 0
    // The words are written low byte first; 32000, which is 0x7D00, becomes 00 7D.
    for (int v : {static_cast<int>(cx), static_cast<int>(cy), static_cast<int>(items), static_cast<int>(points)}) {
      t.push_back(static_cast<uint8_t>(v & 0xFF));
      t.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    t.insert(t.end(), {0, 0, 0});   // no menu, the dialog class, no caption
    if (points) t.insert(t.end(), {'A', 'r', 'i', 'a', 'l'});
    // Ends the face name. With a point size of 0 no name was added, and this byte stands alone.
    t.push_back(0);
    return t;
  };
  // Puts the bytes in a memory block requested at exactly their size, so the end of the block is
  // the end of the template. The caller frees the block.
  auto inBlock = [](const std::vector<uint8_t>& bytes) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
    std::memcpy(GlobalLock(mem), bytes.data(), bytes.size());
    return mem;
  };
  HRSRC found = FindResource(0, "DLG_SMALL", RT_DIALOG);
  ASSERT_TRUE(found);
  HGLOBAL small = LoadResource(0, found);
  const auto* smallBytes = static_cast<const uint8_t*>(LockResource(small));
  // A copy of the compiled template, so that one case can cut it short without touching the
  // resource.
  std::vector<uint8_t> whole(smallBytes, smallBytes + SizeofResource(0, found));

  struct Case { const char* what; std::vector<uint8_t> bytes; bool made; };
  // Valid and invalid templates are mixed, so that refusing everything would fail as surely as
  // accepting everything. The last case is complete in its bytes but far too large once its units
  // are multiplied by a 512-point font.
  const Case cases[] = {
      {"a compiled template", whole, true},
      {"a header that claims two items", header(2, 100, 50, 0), false},
      {"a template cut by one byte", std::vector<uint8_t>(whole.begin(), whole.end() - 1), false},
      {"no items at all", header(0, 100, 50, 0), true},
      {"a big font and a big height", header(0, 300, 32000, 512), false},
  };
  for (const Case& c : cases) {
    HGLOBAL mem = inBlock(c.bytes);
    // The template is read straight from the locked block, which is what allows its bounds to be
    // looked up.
    HWND d = CreateDialogIndirect(0, GlobalLock(mem), owner, RecordingProc);
    EXPECT_EQ(d != 0, c.made) << c.what;
    if (d) DestroyWindow(d);
    // The modal call is tried for the failing templates alone, because one that succeeded would
    // wait in its loop for input.
    if (!c.made) {
      EXPECT_EQ(DialogBoxIndirect(0, GlobalLock(mem), owner, RecordingProc), -1) << c.what;
    }
    GlobalFree(mem);
  }
  // Memory the runtime did not hand out has no known end.
  EXPECT_EQ(CreateDialogIndirect(0, whole.data(), owner, RecordingProc), 0);
  EXPECT_TRUE(IsWindowEnabled(owner));
  FreeResource(small);

  // Windows are no larger than bitmaps may be.
  EXPECT_EQ(CreateWindow("DlgTestOwner", "", WS_POPUP, 0, 0, 32000, 32000, 0, 0, 1, nullptr), 0);
  // A single side can be too long by itself: 40000 by 10 is an area of just 400,000 pixels and is
  // still refused.
  EXPECT_EQ(CreateWindow("DlgTestOwner", "", WS_POPUP, 0, 0, 40000, 10, 0, 0, 1, nullptr), 0);
  HWND wide = CreateWindow("DlgTestOwner", "", WS_POPUP, 0, 0, 32000, 10, 0, 0, 1, nullptr);
  EXPECT_TRUE(wide);
  // Sized later, a window stays within the same bounds.
  MoveWindow(wide, 0, 0, 32000, 32000, FALSE);
  RECT r;
  GetWindowRect(wide, &r);
  // The limit is 2 to the power of 26, or 67,108,864 pixels. The width stays 32000, so the height
  // can be at most 2097. The cast comes before the multiplication so that the product is formed in
  // 64 bits.
  EXPECT_LE(static_cast<long long>(r.right - r.left) * (r.bottom - r.top), 1LL << 26);
  EXPECT_EQ(r.right - r.left, 32000);
  DestroyWindow(wide);
  EXPECT_EQ(CreateWindow("BUTTON", "", WS_CHILD, 0, 0, 40000, 10, owner, 0, 1, nullptr), 0);
}

// The classic way to give a dialog a class of its own: the class's procedure
// hands everything to DefDlgProc, which runs the dialog procedure first.
int g_ownClassMessages = 0;
// Counts the messages to prove that the registered class procedure was really the way in.
LRESULT OwnDialogClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ++g_ownClassMessages;
  return DefDlgProc(h, msg, wp, lp);
}
// Stays an ordinary dialog procedure: it answers TRUE or FALSE and leaves actual results in
// DWL_MSGRESULT.
BOOL OwnClassDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) SetWindowText(h, "Vom Dialogverfahren");
  if (msg == WM_USER + 9) {
    // The stored value is what DefDlgProc returns to the sender once TRUE reports the message as
    // handled. Returning 0x99 directly would just count as TRUE.
    SetWindowLong(h, DWL_MSGRESULT, 0x99);
    return TRUE;
  }
  return FALSE;
}

TEST_F(ManagerTest, ADialogOfItsOwnClassReachesItsProcedureThroughDefDlgProc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnDialogClassProc;
  // A dialog class must reserve these extra bytes, because the dialog manager keeps its data for
  // the window there, DWL_MSGRESULT included.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hInstance = rt::ProgramInstance();
  wc.lpszClassName = "OwnDialogClass";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND owner = MakeOwner();
  HWND d = CreateDialog(0, "DLG_OWNCLASS", owner, OwnClassDlgProc);
  ASSERT_TRUE(d);
  char text[32] = {};
  GetWindowText(d, text, sizeof text);
  EXPECT_STREQ(text, "Vom Dialogverfahren");
  EXPECT_EQ(SendMessage(d, WM_USER + 9, 0, 0), 0x99);
  EXPECT_GT(g_ownClassMessages, 0);
  // The window goes before its class, since a class that still has windows cannot be unregistered.
  DestroyWindow(d);
  UnregisterClass("OwnDialogClass", rt::ProgramInstance());
}

TEST_F(ManagerTest, ALibrarysGlobalClassServesAnotherModulesTemplate) {
  HINSTANCE lib = LoadLibrary("RESTEST.DLL");
  // LoadLibrary reports errors as values below 32, so a check against zero would not be enough.
  ASSERT_GE(lib, 32);
  HWND dlg = Modeless("DLG_LIBCLASS");
  ASSERT_TRUE(dlg);
  HWND c = GetDlgItem(dlg, IDC_LIBCTL);
  ASSERT_TRUE(c);
  // The reply comes from the library's own window procedure, so the control really is of the
  // library's class.
  EXPECT_EQ(SendMessage(c, WM_USER + 7, 0, 0), 0x5151);
  // The dialog is destroyed first, because its control still runs a procedure inside the library.
  DestroyWindow(dlg);
  FreeLibrary(lib);
}

// ---- The modal loop ----

TEST_F(ManagerTest, ModalLoopDisablesTheOwnerAndKeepsItsTimersAndPostsGoing) {
  HWND owner = MakeOwner();
  // Static because the timer callback is a plain function pointer, and a lambda that captures
  // cannot become one. It is set to 0 separately so that a repeated run starts afresh.
  static int ownerTimers = 0;
  ownerTimers = 0;
  SetTimer(owner, 5, 100, [](HWND, UINT, UINT, DWORD) { ++ownerTimers; });
  bool enabledDuring = true;
  int depthDuring = 0;
  ModalScript script;
  // The steps are laid down before DialogBox, which returns when the dialog has ended. They take
  // their readings while the loop runs, and the last one presses Enter to end it.
  script
      .Then([&] {
        enabledDuring = IsWindowEnabled(owner);
        depthDuring = rt::ModalLoopDepth();
        PostMessage(owner, WM_USER + 9, 0, 0);
      })
      .ThenWaitUntil([] { return ownerTimers >= 3; })
      .Then([] { QueueKeyPress(VK_RETURN); });
  int r = DialogBox(0, "DLG_SMALL", owner, RecordingProc);
  EXPECT_EQ(r, IDOK);
  EXPECT_FALSE(script.Exhausted());
  EXPECT_FALSE(enabledDuring);
  EXPECT_EQ(depthDuring, 1);
  EXPECT_GE(ownerTimers, 3);
  // A disabled owner gets no input, but a message posted to it is still delivered.
  EXPECT_EQ(OwnerPosts(), 1);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(rt::ModalLoopDepth(), 0);
  // The owner has to be enabled again before the dialog disappears, or activation could pass to
  // another window.
  EXPECT_EQ(GetActiveWindow(), owner);
  KillTimer(owner, 5);
}

TEST_F(ManagerTest, TypingInAModalDialogAndEscapeEndsIt) {
  HWND seenEdit = 0;
  std::string typed;
  ModalScript script;
  // No step sets the focus, so the letters reach the edit just because it is the dialog's first
  // tab stop.
  script.Then([] { QueueText("abc"); })
      .Then([&] {
        // The handle and text are taken while the dialog exists; after DialogBox returns, the edit
        // can no longer be asked.
        seenEdit = GetFocus();
        typed = Text(seenEdit);
        QueueKeyPress(VK_ESCAPE);
      });
  int r = DialogBox(0, "DLG_SMALL", 0, RecordingProc);
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(typed, "abc");
  EXPECT_FALSE(IsWindow(seenEdit));   // the dialog is gone with its controls
}

// Handles OK itself and passes everything else to RecordingProc, so Cancel still ends the outer
// dialog in the usual way. DialogBox returns here after the inner dialog has ended, with the outer
// procedure still on the stack.
BOOL CALLBACK OuterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && wParam == IDOK) {
    // Opens a second modal dialog over this one.
    int inner = DialogBox(0, "DLG_SMALL", hwnd, RecordingProc);
    // 0xEEEE marks this entry as the inner dialog's result, so it is not mistaken for a
    // notification.
    g_seen.commands.push_back({inner, 0xEEEE});
    // Adding 40 lets the outer result show both that it came from here and how the inner dialog
    // ended: Cancel, which is 2, gives 42.
    EndDialog(hwnd, 40 + inner);
    return TRUE;
  }
  return RecordingProc(hwnd, msg, wParam, lParam);
}

TEST_F(ManagerTest, NestedModalDialogsEachDisableTheirOwner) {
  HWND owner = MakeOwner();
  HWND outer = 0;
  bool outerEnabledDuringInner = true, ownerEnabledDuringInner = true;
  int depth = 0;
  ModalScript script;
  script.Then([&] {
        outer = GetActiveWindow();
        QueueKeyPress(VK_RETURN);   // opens the inner dialog
      })
      .Then([&] {
        outerEnabledDuringInner = IsWindowEnabled(outer);
        // The owner was disabled by the outer dialog and must stay so while the inner one is open.
        ownerEnabledDuringInner = IsWindowEnabled(owner);
        depth = rt::ModalLoopDepth();
        QueueKeyPress(VK_ESCAPE);   // ends the inner one with Cancel
      });
  int r = DialogBox(0, "DLG_SMALL", owner, OuterProc);
  EXPECT_EQ(depth, 2);
  EXPECT_FALSE(outerEnabledDuringInner);
  EXPECT_FALSE(ownerEnabledDuringInner);
  EXPECT_EQ(r, 40 + IDCANCEL);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(IsWindow(outer));
}

TEST_F(ManagerTest, DestroyingTheOwnerDuringNestedLoopsEndsEveryLoopWithItsDialog) {
  HWND owner = MakeOwner();
  HWND outer = 0, inner = 0;
  ModalScript script;
  script.Then([&] {
        outer = GetActiveWindow();
        QueueKeyPress(VK_RETURN);   // opens the inner dialog
      })
      .Then([&] {
        inner = GetActiveWindow();
        // Called from within the inner loop, so both loops have to notice that their dialogs are
        // gone before control can get back to the test.
        DestroyWindow(owner);       // takes the dialogs it owns, and theirs
      });
  EXPECT_EQ(DialogBox(0, "DLG_SMALL", owner, OuterProc), 0);
  EXPECT_FALSE(script.Exhausted());
  EXPECT_NE(inner, outer);
  EXPECT_FALSE(IsWindow(outer));
  EXPECT_FALSE(IsWindow(inner));
  // Both nested loops must have counted themselves out, even though neither was ended by
  // EndDialog.
  EXPECT_EQ(rt::ModalLoopDepth(), 0);
  // The inner loop ended without a result; the outer one's EndDialog found no dialog.
  ASSERT_FALSE(g_seen.commands.empty());
  // The inner DialogBox gave 0 to OuterProc, which recorded it after its own window had been
  // destroyed.
  EXPECT_EQ(g_seen.commands.back(), std::make_pair(0, static_cast<WORD>(0xEEEE)));
}

TEST_F(ManagerTest, QuittingDuringTheLoopEndsItAndPostsTheQuitAgain) {
  HWND owner = MakeOwner();
  HWND dialog = 0;
  ModalScript script;
  script.Then([&] {
    dialog = GetActiveWindow();
    PostQuitMessage(3);
  });
  // Quitting gives no button's id, so the result is 0.
  EXPECT_EQ(DialogBox(0, "DLG_SMALL", owner, RecordingProc), 0);
  EXPECT_FALSE(script.Exhausted());
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowEnabled(owner));
  // The loop took the quit message to end itself. Posting it again lets the program's main loop
  // see it, and this pump plays that part.
  rt::testing::PumpUntilIdle();
  int code = 0;
  EXPECT_TRUE(rt::testing::QuitSeen(&code));
  // The exit code must survive being posted a second time.
  EXPECT_EQ(code, 3);
}

BOOL CALLBACK EndAtOnceProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    // The end is requested before the dialog has been shown or its loop has started, so the result
    // 77 must be kept until then.
    EndDialog(hwnd, 77);
    return TRUE;
  }
  return FALSE;
}

TEST_F(ManagerTest, EndDialogFromInitDialogEndsWithoutShowing) {
  ModalScript script;   // nothing to do: the loop must not wait
  EXPECT_EQ(DialogBox(0, "DLG_SMALL", 0, EndAtOnceProc), 77);
  EXPECT_FALSE(script.Exhausted());
}

BOOL CALLBACK ResultProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER + 20) {
    // 4711 is the answer the sender should get; the TRUE below just reports that the message was
    // handled.
    SetWindowLong(hwnd, DWL_MSGRESULT, 4711);
    return TRUE;
  }
  // This message is an exception: the brush is the return value itself and does not go through
  // DWL_MSGRESULT. The high word of lParam says what is being painted, so controls keep their
  // usual colours.
  if (msg == WM_CTLCOLOR && HIWORD(static_cast<uintptr_t>(lParam)) == CTLCOLOR_DLG) {
    return static_cast<BOOL>(GetStockObject(BLACK_BRUSH));
  }
  return FALSE;
}

TEST_F(ManagerTest, TheProcedureAnswersThroughMsgResultOrDirectly) {
  HWND dlg = CreateDialog(0, "DLG_SMALL", 0, ResultProc);
  ShowWindow(dlg, SW_SHOW);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(SendMessage(dlg, WM_USER + 20, 0, 0), 4711);
  // The brush it answers for WM_CTLCOLOR paints the dialog's face.
  EXPECT_EQ(rt::testing::ClientPixel(dlg, 2, 2), RGB(0, 0, 0));
}

// ---- Message boxes ----

TEST_F(ManagerTest, MessageBoxesOfEveryKind) {
  // Each row gives a box type, the buttons in their expected order, the key to press and the id
  // that should come back. Escape on a box with OK alone answers OK, and MB_DEFBUTTON2 makes Enter
  // answer No.
  struct Case {
    UINT type;
    std::vector<int> buttons;
    UINT key;        // pressed when the box shows
    int result;
  } cases[] = {
      {MB_OK, {IDOK}, VK_RETURN, IDOK},
      {MB_OK | MB_ICONINFORMATION, {IDOK}, VK_ESCAPE, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}, VK_ESCAPE, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, VK_RETURN, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, VK_RETURN, IDNO},
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION, {IDYES, IDNO, IDCANCEL}, VK_ESCAPE, IDCANCEL},
      {MB_RETRYCANCEL | MB_ICONSTOP, {IDRETRY, IDCANCEL}, VK_RETURN, IDRETRY},
  };
  HWND owner = MakeOwner();
  for (const Case& c : cases) {
    std::vector<int> present;
    bool iconShown = false, ownerDisabled = false;
    std::string caption, text;
    ModalScript script;
    // Takes all readings from inside the box's loop, since the box and its children are gone when
    // MessageBox returns. The key is queued last, after everything has been read.
    script.Then([&] {
      HWND box = GetActiveWindow();
      caption = Text(box);
      ownerDisabled = !IsWindowEnabled(owner);
      for (HWND ch = GetWindow(box, GW_CHILD); ch; ch = GetWindow(ch, GW_HWNDNEXT)) {
        // Buttons are recognised by their answer and not by id, so an unexpected extra button
        // would show up in the comparison.
        if (SendMessage(ch, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) present.push_back(GetDlgCtrlID(ch));
        // Button styles use the same low bits as static ones, so the style alone proves nothing;
        // the control must also hand over an icon.
        if ((GetWindowStyle(ch) & SS_TYPEMASK) == SS_ICON && SendMessage(ch, STM_GETICON, 0, 0)) iconShown = true;
        // SS_LEFT is 0, as is a plain push button's type, so the id decides: the message text
        // carries -1, compared here in its low 16 bits.
        if ((GetWindowStyle(ch) & SS_TYPEMASK) == SS_LEFT && (GetDlgCtrlID(ch) & 0xFFFF) == 0xFFFF) text = Text(ch);
      }
      QueueKeyPress(c.key);
    });
    int r = MessageBox(owner, "Die Datei wurde nicht gefunden.", "Dateiladefehler", c.type);
    EXPECT_EQ(r, c.result) << std::hex << c.type;
    EXPECT_EQ(present, c.buttons) << std::hex << c.type;
    // An icon must be present exactly when the type asks for one.
    EXPECT_EQ(iconShown, (c.type & MB_ICONMASK) != 0) << std::hex << c.type;
    EXPECT_EQ(caption, "Dateiladefehler");
    EXPECT_EQ(text, "Die Datei wurde nicht gefunden.");
    EXPECT_TRUE(ownerDisabled);
    // Checked after each box, so a box that left the owner disabled is caught in its own row.
    EXPECT_TRUE(IsWindowEnabled(owner));
  }
}

TEST_F(ManagerTest, AYesNoBoxIgnoresEscapeAndAnOwnerlessBoxStandsAlone) {
  ModalScript script;
  // A box with Yes and No has no Cancel for Escape to press, so it must still be open when the
  // second step runs. The plain N works without Alt because a button has the focus.
  script.Then([] { QueueKeyPress(VK_ESCAPE); }).Then([] {
    QueueKeyPress('N');   // the mnemonic of "&No"
  });
  EXPECT_EQ(MessageBox(0, "Weiter?", nullptr, MB_YESNO), IDNO);
  EXPECT_FALSE(script.Exhausted());
}

}  // namespace
