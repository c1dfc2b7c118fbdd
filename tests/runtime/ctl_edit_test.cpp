// The single-line "Edit" control: typing with a limit and case conversion,
// selection by keys and mouse, editing keys, the clipboard, read-only and
// password styles, notifications, scrolling and the caret.
#include <string>

#include "dlg_test_support.h"
#include "runtime/backend.h"

using namespace dlgtest;

namespace {

// Types, selects and clicks in single-line edit fields and compares their text, selection,
// notices, clipboard content and pixels. Edit creates a field with the focus already in it, so
// simulated keys reach it at once; Shifted and Ctrl wrap a key in its modifier, and Sel reads the
// selection back. Positions count from 0 in front of the first character, and the end of a
// selection is exclusive. Many checks build on the text and caret left by the step before, so
// their order matters.
class EditTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    parent = MakeParent();
  }
  // The queue is pumped after SetFocus so that focus handling is finished before the caller types
  // or reads pixels.
  HWND Edit(DWORD style, const char* text = "", int width = 160) {
    HWND e = MakeControl(parent, "Edit", text, WS_BORDER | style, 10, 10, width, 20, 30);
    SetFocus(e);
    rt::testing::PumpUntilIdle();
    return e;
  }
  // EM_GETSEL packs both ends into one value, the start in the low word and the end in the high
  // word. Equal numbers mean a bare caret.
  static std::pair<int, int> Sel(HWND e) {
    LRESULT r = SendMessage(e, EM_GETSEL, 0, 0);
    return {LOWORD(static_cast<uintptr_t>(r)), HIWORD(static_cast<uintptr_t>(r))};
  }
  // The modifier is released again at the end, otherwise it would still apply to the keys that
  // follow.
  static void Shifted(UINT vk) {
    rt::testing::KeyDown(VK_SHIFT);
    rt::testing::KeyPress(vk);
    rt::testing::KeyUp(VK_SHIFT);
  }
  static void Ctrl(UINT vk) {
    rt::testing::KeyDown(VK_CONTROL);
    rt::testing::KeyPress(vk);
    rt::testing::KeyUp(VK_CONTROL);
  }
  HWND parent = 0;
};

TEST_F(EditTest, TypingStopsAtTheLimitAndSaysSo) {
  HWND e = Edit(ES_AUTOHSCROLL);
  SendMessage(e, EM_LIMITTEXT, 5, 0);
  rt::testing::Type("abcdefg");
  EXPECT_EQ(Text(e), "abcde");
  // "f" and "g" are both refused, giving at least two EN_MAXTEXT, while only the five accepted
  // letters count as changes.
  EXPECT_GE(CountNotices(30, EN_MAXTEXT), 2);
  EXPECT_EQ(CountNotices(30, EN_CHANGE), 5);
  // A paste is cut to what fits; replacing a selection frees room.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(1, 3));
  rt::testing::Type("XYZ");
  EXPECT_EQ(Text(e), "aXYde");   // "Z" no longer fits
}

TEST_F(EditTest, CaseStylesConvertWhateverComesIn) {
  struct Case {
    DWORD style;
    const char* typed;
    const char* shown;
  } cases[] = {
      {ES_UPPERCASE, "abc \xE4\xF6\xFC\xDF 1", "ABC \xC4\xD6\xDC\xDF 1"},   // umlauts too; ß has no capital
      {ES_LOWERCASE, "ABC \xC4 x", "abc \xE4 x"},
      {0, "MiXeD", "MiXeD"},
  };
  for (const Case& c : cases) {
    HWND e = Edit(ES_AUTOHSCROLL | c.style);
    rt::testing::Type(c.typed);
    EXPECT_EQ(Text(e), c.shown) << c.style;
    // Text set by the program and replaced selections are converted as well.
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("sz"));
    std::string tail = Text(e).substr(Text(e).size() - 2);
    EXPECT_EQ(tail, c.style == ES_UPPERCASE ? "SZ" : "sz") << c.style;
    DestroyWindow(e);
  }
}

TEST_F(EditTest, SelectionWithShiftArrowsHomeEndAndTypingOverIt) {
  HWND e = Edit(ES_AUTOHSCROLL, "Hallo Welt");
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0));
  rt::testing::KeyPress(VK_END);
  EXPECT_EQ(Sel(e), std::make_pair(10, 10));
  Shifted(VK_LEFT);
  Shifted(VK_LEFT);
  Shifted(VK_LEFT);
  Shifted(VK_LEFT);
  // Four steps left from 10 end at 6, in front of "Welt". The anchor stays at 10, but the start is
  // reported first although the caret is there.
  EXPECT_EQ(Sel(e), std::make_pair(6, 10));
  rt::testing::Type("Mond");
  EXPECT_EQ(Text(e), "Hallo Mond");
  rt::testing::KeyPress(VK_HOME);
  Shifted(VK_END);
  EXPECT_EQ(Sel(e), std::make_pair(0, 10));
  // An arrow without Shift drops the selection at its end.
  rt::testing::KeyPress(VK_LEFT);
  // From a caret at 10, a plain step left would give 9; with a selection the arrow goes to its
  // left end, 0, instead.
  EXPECT_EQ(Sel(e), std::make_pair(0, 0));
  // Ctrl+Right goes by words.
  Ctrl(VK_RIGHT);
  // The jump passes the word and the space behind it, from 0 to the "W" at 6.
  EXPECT_EQ(Sel(e), std::make_pair(6, 6));
}

TEST_F(EditTest, DeleteAndBackspace) {
  HWND e = Edit(ES_AUTOHSCROLL, "abcdef");
  // With the caret at 3, Delete takes the "d" behind it and Backspace the "c" in front, which
  // leaves the caret at 2.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(3, 3));
  rt::testing::KeyPress(VK_DELETE);
  EXPECT_EQ(Text(e), "abcef");
  rt::testing::KeyPress(VK_BACK);
  EXPECT_EQ(Text(e), "abef");
  EXPECT_EQ(Sel(e), std::make_pair(2, 2));
  // 0xFFFF is -1 in 16 bits and, as the end, selects up to the end of the text.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  rt::testing::KeyPress(VK_BACK);
  EXPECT_EQ(Text(e), "");
  rt::testing::KeyPress(VK_BACK);   // at the start: nothing happens
  rt::testing::KeyPress(VK_DELETE);
  EXPECT_EQ(Text(e), "");
}

TEST_F(EditTest, CutCopyAndPasteGoThroughTheClipboard) {
  HWND a = Edit(ES_AUTOHSCROLL, "Abbey Road");
  SendMessage(a, EM_SETSEL, 0, MAKELPARAM(6, 10));
  Ctrl('C');
  // The clipboard can be open for only one user at a time, so it is closed again before the next
  // key makes the control use it. The handle still belongs to the clipboard and is only locked and
  // unlocked, not freed.
  ASSERT_TRUE(OpenClipboard(0));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(h);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "Road");
  GlobalUnlock(h);
  CloseClipboard();
  // Copying left "Road" selected, so the cut needs no new selection.
  Ctrl('X');
  EXPECT_EQ(Text(a), "Abbey ");
  HWND b = MakeControl(parent, "Edit", "", WS_BORDER | ES_AUTOHSCROLL, 10, 40, 160, 20, 31);
  SetFocus(b);
  rt::testing::PumpUntilIdle();
  Ctrl('V');
  EXPECT_EQ(Text(b), "Road");
  // The classic keys: Shift+Del cuts, Ctrl+Ins copies, Shift+Ins pastes.
  SendMessage(b, EM_SETSEL, 0, MAKELPARAM(0, 2));
  // Cutting "Ro" leaves "ad", pasting it at the end gives "adRo", and undo takes back just the
  // paste.
  Shifted(VK_DELETE);
  EXPECT_EQ(Text(b), "ad");
  rt::testing::KeyPress(VK_END);
  Shifted(VK_INSERT);
  EXPECT_EQ(Text(b), "adRo");
  // Ctrl+Z takes the last change back.
  Ctrl('Z');
  EXPECT_EQ(Text(b), "ad");
}

// The clipboard is the desktop's (the headless backend stands in for it and
// for the other program): what another program copied pastes, with what the
// code page lacks dropped and a beep; what is copied here reaches it as
// UTF-8; the primary selection follows what the user selects and pastes on
// a middle click.
TEST_F(EditTest, TheDesktopsClipboardAndPrimarySelection) {
  using Shared = rt::Backend::SharedText;
  rt::Backend& desktop = rt::CurrentBackend();
  struct Case {
    const char* copied;   // UTF-8, by another program
    const char* pasted;   // Windows-1252
    bool beep;
  } cases[] = {
      {"/home/j\xC3\xBCrgen/Diskora", "/home/j\xFCrgen/Diskora", false},
      {"/srv/\xD0\x9C\xD0\xBE\xD0\xB9/\xE2\x82\xAC", "/srv//\x80", true},   // Cyrillic dropped, the euro kept
      {"erste Zeile\nzweite", "erste Zeile", false},
  };
  for (UINT key : {UINT('V'), UINT(VK_INSERT)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.copied);
      HWND e = Edit(ES_AUTOHSCROLL, "");
      ASSERT_TRUE(desktop.SetSharedText(Shared::kClipboard, c.copied));
      int beeps = rt::testing::BeepCount();
      if (key == 'V') Ctrl('V');
      else Shifted(VK_INSERT);
      EXPECT_EQ(Text(e), c.pasted);
      EXPECT_EQ(rt::testing::BeepCount() > beeps, c.beep);
      DestroyWindow(e);
    }
  }
  // Copied here, it reaches the desktop, and reads back as it was put.
  HWND a = Edit(ES_AUTOHSCROLL, "M\xFCller \x80 5");
  SendMessage(a, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  Ctrl('C');
  std::string shared;
  ASSERT_TRUE(desktop.GetSharedText(Shared::kClipboard, &shared));
  EXPECT_EQ(shared, "M\xC3\xBCller \xE2\x82\xAC 5");
  HWND b = MakeControl(parent, "Edit", "", WS_BORDER | ES_AUTOHSCROLL, 10, 40, 160, 20, 31);
  SetFocus(b);
  rt::testing::PumpUntilIdle();
  Ctrl('V');
  EXPECT_EQ(Text(b), "M\xFCller \x80 5");

  // Selecting with the mouse or Shift and the arrows offers the primary selection.
  RECT r;
  GetClientRect(a, &r);
  rt::testing::Press(rt::testing::ScreenPoint(a, 1, r.bottom / 2));
  rt::testing::MoveTo(rt::testing::ScreenPoint(a, r.right - 2, r.bottom / 2));
  rt::testing::Release(rt::testing::ScreenPoint(a, r.right - 2, r.bottom / 2));
  ASSERT_TRUE(desktop.GetSharedText(Shared::kPrimary, &shared));
  EXPECT_EQ(shared, "M\xC3\xBCller \xE2\x82\xAC 5");
  SetFocus(a);
  rt::testing::KeyPress(VK_HOME);
  Shifted(VK_RIGHT);
  ASSERT_TRUE(desktop.GetSharedText(Shared::kPrimary, &shared));
  EXPECT_EQ(shared, "M");
  // Another program's selection pastes where the middle button points.
  ASSERT_TRUE(desktop.SetSharedText(Shared::kPrimary, "/opt"));
  SetWindowText(b, "ab");
  RECT rb;
  GetClientRect(b, &rb);
  rt::testing::Click(rt::testing::ScreenPoint(b, rb.right - 2, rb.bottom / 2), 2);
  EXPECT_EQ(Text(b), "ab/opt");
  EXPECT_EQ(GetFocus(), b);
  // A read-only edit takes nothing.
  HWND ro = Edit(ES_AUTOHSCROLL | ES_READONLY, "fest");
  rt::testing::Click(rt::testing::ScreenPoint(ro, 2, 5), 2);
  EXPECT_EQ(Text(ro), "fest");
}

TEST_F(EditTest, ReadOnlyRefusesChangesButCopies) {
  HWND e = Edit(ES_AUTOHSCROLL | ES_READONLY, "notepad.exe");
  // The counter may already have a value, so the two refused keys are measured against this
  // starting point.
  int beeps = rt::testing::BeepCount();
  rt::testing::Type("x");
  rt::testing::KeyPress(VK_BACK);
  EXPECT_EQ(Text(e), "notepad.exe");
  EXPECT_GE(rt::testing::BeepCount(), beeps + 2);
  // Selection still works in a read-only field: 0 to 7 is "notepad" without the ending.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 7));
  Ctrl('X');
  EXPECT_EQ(Text(e), "notepad.exe");
  Ctrl('C');
  ASSERT_TRUE(OpenClipboard(0));
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT))), "notepad");
  GlobalUnlock(GetClipboardData(CF_TEXT));
  CloseClipboard();
  // The program still sets its text.
  SetWindowText(e, "mixer");
  EXPECT_EQ(Text(e), "mixer");
}

TEST_F(EditTest, APasswordShowsStarsAndStaysOffTheClipboard) {
  HWND e = Edit(ES_AUTOHSCROLL | ES_PASSWORD);
  rt::testing::Type("geheim");
  // The program reads the real text; the stars are only for display.
  EXPECT_EQ(Text(e), "geheim");
  // Emptied first, so that text found afterwards could only come from the Ctrl+C below.
  if (OpenClipboard(0)) {
    EmptyClipboard();
    CloseClipboard();
  }
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  Ctrl('C');
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(SendMessage(e, EM_GETPASSWORDCHAR, 0, 0), '*');
}

TEST_F(EditTest, SetSelAndReplaceSelFollowThe16BitForms) {
  HWND e = Edit(ES_AUTOHSCROLL, "0123456789");
  // Reversed ends are put in order, an end past the text is cut to 10, and -1 as the end means the
  // whole rest. The last row depends on the one before it: that leaves the caret at 10, where a
  // start of -1 then drops the selection.
  struct Case {
    int start, end;
    std::pair<int, int> sel;
  } cases[] = {{2, 5, {2, 5}}, {5, 2, {2, 5}}, {0, -1, {0, 10}}, {3, 99, {3, 10}}, {-1, 0, {10, 10}}};   // -1: the selection goes, the caret stays
  for (const Case& c : cases) {
    // Each number has to fit a 16-bit half of the parameter, where -1 becomes 0xFFFF.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(static_cast<WORD>(c.start), static_cast<WORD>(c.end)));
    EXPECT_EQ(Sel(e), c.sel) << c.start << "," << c.end;
  }
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(2, 4));
  // "ab" replaces "23", so the length stays 10 and the caret ends up behind the new text, at 4.
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("ab"));
  EXPECT_EQ(Text(e), "01ab456789");
  EXPECT_EQ(Sel(e), std::make_pair(4, 4));
  EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 10);
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, DraggingTheMouseSelects) {
  HWND e = Edit(ES_AUTOHSCROLL, "Hallo Welt");
  RECT r;
  GetClientRect(e, &r);
  // The drag starts at the left edge, before the first letter, and ends beyond the last one, as
  // the text is much shorter than the field. The selection is therefore 0 to 10.
  POINT start = rt::testing::ScreenPoint(e, 1, r.bottom / 2);
  POINT end = rt::testing::ScreenPoint(e, r.right - 2, r.bottom / 2);
  rt::testing::Press(start);
  EXPECT_EQ(GetCapture(), e);
  rt::testing::MoveTo(end);
  rt::testing::Release(end);
  EXPECT_EQ(Sel(e), std::make_pair(0, 10));
  EXPECT_EQ(GetCapture(), 0);
  // Shift+click extends from the anchor.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0));
  rt::testing::KeyDown(VK_SHIFT);
  rt::testing::Click(end);
  rt::testing::KeyUp(VK_SHIFT);
  EXPECT_EQ(Sel(e), std::make_pair(0, 10));
}

TEST_F(EditTest, FocusNotificationsAndDialogCode) {
  HWND e = MakeControl(parent, "Edit", "", WS_BORDER, 10, 10, 100, 20, 30);
  HWND other = MakeControl(parent, "Edit", "", WS_BORDER, 10, 40, 100, 20, 31);
  SetFocus(e);
  SetFocus(other);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(CountNotices(30, EN_SETFOCUS), 1);
  EXPECT_EQ(CountNotices(30, EN_KILLFOCUS), 1);
  // Only these three bits are compared, so the field may report others too.
  EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0) & (DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS),
            DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

TEST_F(EditTest, WithoutAutoScrollTheTextMustFitTheWindow) {
  // Without ES_AUTOHSCROLL a letter that would not fit the 40 pixels is refused and reported as
  // EN_MAXTEXT, just as at a length limit.
  HWND e = Edit(0, "", 40);
  rt::testing::Type("WWWWWWWWWWWWWWWWWWWW");
  std::string t = Text(e);
  EXPECT_LT(t.size(), 20u);
  EXPECT_GT(t.size(), 0u);
  EXPECT_GE(CountNotices(30, EN_MAXTEXT), 1);
}

// The dark pixels of the client area's text row, from the right edge inwards:
// whether anything is drawn near the right end.
int DarkPixelsNearRight(HWND e) {
  RECT r;
  GetClientRect(e, &r);
  // Looks at 19 columns, from 20 to 2 pixels before the right edge. A pixel counts only if red,
  // green and blue are all below 100.
  int n = 0;
  for (int y = 0; y < r.bottom; ++y)
    for (int x = r.right - 20; x < r.right - 1; ++x) {
      COLORREF c = rt::testing::ClientPixel(e, x, y);
      if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) ++n;
    }
  return n;
}

TEST_F(EditTest, AutoScrollKeepsTheCaretInView) {
  HWND e = Edit(ES_AUTOHSCROLL, "", 80);
  rt::testing::Type("Ein langer Titel, der nicht in das Feld passt");
  EXPECT_EQ(Text(e), "Ein langer Titel, der nicht in das Feld passt");
  // The end of the text is shown at the right, where the caret is.
  EXPECT_GT(DarkPixelsNearRight(e), 10);
  rt::testing::KeyPress(VK_HOME);
  RECT r;
  GetClientRect(e, &r);
  // At the start again: the first letter "E" stands at the left edge.
  int dark = 0;
  // Columns 1 to 5 are where the upright of the "E" stands once Home has scrolled the view back.
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 1; x < 6; ++x) {
      COLORREF c = rt::testing::ClientPixel(e, x, y);
      if (GetRValue(c) < 100) ++dark;
    }
  EXPECT_GT(dark, 5);
}

TEST_F(EditTest, TheCaretBlinks) {
  HWND e = Edit(ES_AUTOHSCROLL, "");
  RECT r;
  GetClientRect(e, &r);
  // The field is empty, so the caret stands at the left edge and is the only thing that can turn
  // these three columns black.
  auto caretColumnDark = [&] {
    int n = 0;
    for (int y = 0; y < r.bottom; ++y)
      for (int x = 0; x < 3; ++x)
        if (rt::testing::ClientPixel(e, x, y) == RGB(0, 0, 0)) ++n;
    return n;
  };
  int first = caretColumnDark();
  rt::testing::Advance(600);
  int second = caretColumnDark();
  rt::testing::Advance(600);
  int third = caretColumnDark();
  // The first look may catch the caret shown or hidden, so only the change is checked: one step of
  // 600 flips it and a second brings it back.
  EXPECT_NE(first > 0, second > 0);
  EXPECT_EQ(first > 0, third > 0);
  // Without the focus there is no caret.
  SetFocus(parent);
  rt::testing::Advance(1200);
  EXPECT_EQ(caretColumnDark(), 0);
}

}  // namespace
