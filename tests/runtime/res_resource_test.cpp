// The program's own resources, compiled from fixtures/res_program.rc into this
// test by diskora_add_resources, read back through the classic calls.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <string>

#include "res_ids.h"
#include "runtime/gdi.h"
#include "runtime/memory.h"
#include "runtime/module.h"
#include "runtime/resource.h"
#include "runtime/testing.h"
#include "runtime/window.h"

namespace {

// Reads the resources built into the test program back through the classic calls and the runtime's
// own accessors, and compares them with known contents. Most tests go from a name or number to a
// handle and then look inside it: at the text, pixels, hotspot, dialog items or key entries.
// Instance 0 stands for the program in most of these calls, while LoadIcon and LoadCursor take it
// to mean the standard images. The accelerator tests go on to a live window, whose procedure
// RecordCommands notes each WM_COMMAND in the shared g_commands, so a test clears that list before
// it sends keys.
std::string Str(HINSTANCE inst, UINT id, int size = 256) {
  char buf[256];
  // Filled with a non-zero byte, so that the check for the closing zero proves the call wrote it,
  // also when it answers 0.
  std::memset(buf, '#', sizeof buf);
  int n = LoadString(inst, id, buf, size);
  // Built from the count and not up to the first zero, since a filter string has zeros inside it.
  std::string s(buf, static_cast<size_t>(n));
  EXPECT_EQ(buf[n], '\0');
  return s;
}

TEST(Strings, LoadedByNumberWithinTheBufferLimit) {
  EXPECT_EQ(Str(0, IDS_GREETING), "Programm");
  EXPECT_EQ(Str(rt::ProgramInstance(), IDS_GREETING), "Programm");   // the program's instance is 0's
  EXPECT_EQ(Str(0, IDS_LINES), "Zeile eins\nZeile \"zwei\"");
  // The text arrives in Windows-1252, one byte per letter. The literal is split after \xFC and
  // \xDF because the "c" and "e" that follow would be read as further hex digits.
  EXPECT_EQ(Str(0, IDS_GERMAN), "Zur\xFC" "ckspulen \x96 Gr\xF6\xDF" "e");
  EXPECT_EQ(Str(0, IDS_GREETING, 5), "Prog");
  EXPECT_EQ(Str(0, IDS_GREETING, 1), "");
  EXPECT_EQ(Str(0, 100), "Ein langer Text, aus zwei Teilen");
  // A filter with its zeros, as the open-file dialog wants it.
  EXPECT_EQ(Str(0, IDS_FILTER), std::string("Programme\0*.exe\0", 16));
  for (UINT absent : {0u, 3u, 16u, 18u, 999u, 65535u, 70000u}) EXPECT_EQ(Str(0, absent), "") << absent;
  EXPECT_EQ(Str(0x7777, IDS_GREETING), "");   // no such module
  char buf[4] = "abc";
  // With no room even for a terminator the buffer must stay untouched, unlike size 1, which yields
  // an empty string.
  EXPECT_EQ(LoadString(0, IDS_GREETING, buf, 0), 0);
  EXPECT_STREQ(buf, "abc");
}

TEST(FindResource, NamesMatchWithoutCaseNumbersByIdOrHashText) {
  HRSRC a = FindResource(0, "bmp_topdown", RT_BITMAP);
  ASSERT_NE(a, 0);
  EXPECT_EQ(FindResource(0, "BMP_TopDown", RT_BITMAP), a);   // one handle per resource
  EXPECT_NE(FindResource(0, MAKEINTRESOURCE(IDB_PATTERN), RT_BITMAP), 0);
  // Text after "#" is read as a decimal number, so both spellings name the same resource; a bare
  // "#" below names none.
  EXPECT_EQ(FindResource(0, "#100", RT_BITMAP), FindResource(0, MAKEINTRESOURCE(100), RT_BITMAP));
  EXPECT_NE(FindResource(0, MAKEINTRESOURCE(500), "textfile"), 0);   // a named type
  EXPECT_NE(FindResource(0, "DLG_MESSAGEL", RT_DIALOG), 0);
  EXPECT_NE(FindResource(0, "dlg_MessageL", RT_DIALOG), 0);
  EXPECT_EQ(FindResource(0, "BMP_TOPDOWN", RT_ICON), 0);              // right name, wrong type
  // One letter too many, and then one too few: the whole name has to match, not a prefix of it.
  EXPECT_EQ(FindResource(0, "BMP_TOPDOWN_", RT_BITMAP), 0);
  EXPECT_EQ(FindResource(0, "BMP_TOPDOW", RT_BITMAP), 0);
  EXPECT_EQ(FindResource(0, nullptr, RT_BITMAP), 0);
  EXPECT_EQ(FindResource(0, MAKEINTRESOURCE(0), RT_BITMAP), 0);
  EXPECT_EQ(FindResource(0, "#", RT_BITMAP), 0);
}

TEST(FindResource, BitmapDataIsAPackedDibCopiedIntoAGlobalBlock) {
  HRSRC r = FindResource(0, "BMP_TOPDOWN", RT_BITMAP);
  ASSERT_NE(r, 0);
  // A 40-byte header and two rows of 12 bytes each.
  EXPECT_EQ(SizeofResource(0, r), 40u + 2 * 12);
  EXPECT_EQ(SizeofResource(0x7777, r), 0u);   // a handle belongs to its module
  HGLOBAL h = LoadResource(0, r);
  ASSERT_NE(h, 0);
  auto* p = static_cast<uint8_t*>(LockResource(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GlobalSize(h), SizeofResource(0, r));
  uint32_t headerSize;
  // Copied out instead of read through a cast pointer, which avoids any question of alignment. A
  // DIB header begins with its own size.
  std::memcpy(&headerSize, p, 4);
  EXPECT_EQ(headerSize, 40u);
  // Offset 40 is the first byte after the header. Changing it here and loading the resource again
  // below shows whether the two blocks share memory.
  p[40] = 0x12;   // the copy is the caller's to change
  UnlockResource(h);
  // FALSE is the classic answer for success here, just as GlobalFree answers 0 below.
  EXPECT_EQ(FreeResource(h), FALSE);

  HGLOBAL again = LoadResource(0, r);
  auto* q = static_cast<uint8_t*>(LockResource(again));
  EXPECT_EQ(q[40], 255);   // the module's data is untouched
  GlobalUnlock(again);
  EXPECT_EQ(GlobalFree(again), 0);   // as the editor's loader frees its blocks
  EXPECT_EQ(LoadResource(0, 0), 0);
  EXPECT_EQ(LoadResource(0, 0x7777), 0);
}

TEST(Bitmaps, LoadedByNumberAndByNameWithTheirPixels) {
  HBITMAP pattern = LoadBitmap(0, MAKEINTRESOURCE(IDB_PATTERN));
  ASSERT_NE(pattern, 0);
  BITMAP bm;
  ASSERT_EQ(GetObject(pattern, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
  const rt::Surface* s = rt::BitmapSurface(pattern);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // The colour index moves on by 2 per row, so swapped or flipped rows are noticed: column 0
      // has index 0 in the top row and 4 in the bottom one. At x = 4, y = 2 it is 8 % 6 = 2,
      // giving RGB(80, 175, 14).
      int i = (x + 2 * y) % 6;
      EXPECT_EQ(s->At(x, y), rt::PixelFromColor(RGB(40 * i, 255 - 40 * i, 7 * i))) << x << "," << y;
    }
  DeleteObject(pattern);

  HBITMAP top = LoadBitmap(0, "bmp_topdown");
  ASSERT_NE(top, 0);
  EXPECT_EQ(rt::BitmapSurface(top)->At(0, 0), 0xFF0000u);   // the top row stays on top
  EXPECT_EQ(rt::BitmapSurface(top)->At(2, 1), 0x808080u);
  DeleteObject(top);

  HBITMAP mono = LoadBitmap(0, "BMP_MONO");
  ASSERT_NE(mono, 0);
  EXPECT_TRUE(rt::BitmapIsMonochrome(mono));
  const rt::Surface* m = rt::BitmapSurface(mono);
  for (int x = 0; x < 8; ++x) {
    // The leftmost pixel is the highest bit. 0xA5 is 10100101, so x = 0 is set, x = 1 is clear and
    // x = 7 is set again.
    EXPECT_EQ(m->At(x, 0) != 0, ((0xA5 >> (7 - x)) & 1) != 0) << x;
    EXPECT_EQ(m->At(x, 1) != 0, x >= 4) << x;
  }
  DeleteObject(mono);

  EXPECT_NE(LoadBitmap(0, "Bmp_Mono"), LoadBitmap(0, "BMP_MONO"));   // a new bitmap each call
  EXPECT_EQ(LoadBitmap(0, "NO_SUCH_BITMAP"), 0);
  EXPECT_EQ(LoadBitmap(0, "DLG_MESSAGEL"), 0);
}

TEST(Icons, TheImageNearestThirtyTwoIsSharedWithItsMask) {
  HINSTANCE self = rt::ProgramInstance();   // LoadIcon with 0 means the standard icons
  HICON icon = LoadIcon(self, MAKEINTRESOURCE(1));
  ASSERT_NE(icon, 0);
  EXPECT_EQ(LoadIcon(self, "#1"), icon);
  const rt::Surface* color = rt::IconColorSurface(icon);
  const rt::Surface* mask = rt::IconMaskSurface(icon);
  ASSERT_NE(color, nullptr);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(color->width, 32);   // not the 16 x 16 image
  EXPECT_EQ(color->height, 32);
  EXPECT_EQ(color->At(10, 20), 0xFF0000u);
  EXPECT_EQ(color->At(20, 20), 0x0000FFu);
  EXPECT_NE(mask->At(0, 0), 0u);    // top-left 4 x 4 transparent
  EXPECT_NE(mask->At(3, 3), 0u);
  EXPECT_EQ(mask->At(4, 3), 0u);
  // DIB rows are commonly stored bottom up; if they had been left that way, the transparent corner
  // would lie here at the bottom.
  EXPECT_EQ(mask->At(0, 31), 0u);   // rows are upright
  EXPECT_EQ(LoadIcon(self, MAKEINTRESOURCE(2)), 0);   // an image number is no group

  // With this call 0 means the program itself, and repeated loads share one handle, as with icons.
  HCURSOR cursor = rt::LoadModuleCursor(0, "cur_hand");
  ASSERT_NE(cursor, 0);
  EXPECT_EQ(rt::LoadModuleCursor(0, "CUR_HAND"), cursor);
  POINT hot = rt::CursorHotspot(cursor);
  EXPECT_EQ(hot.x, 5);
  EXPECT_EQ(hot.y, 7);
  EXPECT_EQ(rt::IconColorSurface(cursor)->At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(rt::IconColorSurface(cursor)->At(20, 0), 0u);
}

TEST(Icons, StandardIconsComeFromTheInstalledLoader) {
  // Holds only while no loader is installed, so a test that installs one has to take it out again.
  EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(32513)), 0);
  WORD asked = 0;
  rt::SetStandardIconLoader([&](WORD id) -> HICON {
    asked = id;
    return 0x4242;
  });
  EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(32513)), 0x4242);
  EXPECT_EQ(asked, 32513);
  // The loader refers to the local variable asked, which ends with this test, so it must not stay
  // installed.
  rt::SetStandardIconLoader(nullptr);
}

TEST(Dialogs, TemplatesParseByNameAndNumber) {
  rt::DialogTemplate t;
  ASSERT_TRUE(rt::LoadDialogTemplate(0, "dlg_MessageL", &t));
  EXPECT_EQ(t.style, 0x80C800C0u);
  EXPECT_EQ(t.caption, "Diskora");
  EXPECT_EQ(t.pointSize, 8);
  EXPECT_EQ(t.faceName, "Helv");
  EXPECT_EQ(t.cx, 207);
  ASSERT_EQ(t.items.size(), 5u);
  // Item ids read back as unsigned 16-bit numbers, while positions are signed, as the y values of
  // -2 and -1 below show.
  EXPECT_EQ(t.items[0].id, 0xFFFF);
  EXPECT_EQ(t.items[1].className, "BitCtrlBtn");
  EXPECT_EQ(t.items[1].text, "Bitmap");
  EXPECT_EQ(t.items[4].id, 1);
  EXPECT_EQ(t.items[4].x, 84);
  EXPECT_EQ(t.items[4].cy, 25);

  rt::DialogTemplate n;
  ASSERT_TRUE(rt::LoadDialogTemplate(0, MAKEINTRESOURCE(IDD_NUMBERED), &n));
  EXPECT_EQ(n.className, "BorDlg");
  EXPECT_EQ(n.y, -2);
  EXPECT_EQ(n.items[1].y, -1);

  rt::DialogTemplate all;
  ASSERT_TRUE(rt::LoadDialogTemplate(0, "DLG_ALL", &all));
  EXPECT_EQ(all.pointSize, 0);
  // An item's text can be a resource number or a name: a number lands in textOrdinal, and -1 there
  // says that text holds the name.
  EXPECT_EQ(all.items[13].textOrdinal, 1);
  EXPECT_EQ(all.items[14].textOrdinal, -1);
  EXPECT_EQ(all.items[14].text, "Cur_Hand");
  EXPECT_FALSE(rt::LoadDialogTemplate(0, "DLG_NONE", &all));
}

TEST(Dialogs, CutOrDamagedTemplatesAreRefused) {
  const void* data;
  DWORD size;
  ASSERT_TRUE(rt::FindResourceData(0, "DLG_MESSAGEL", RT_DIALOG, &data, &size));
  rt::DialogTemplate t;
  // Tries each shorter length, from 0 up to one byte less than the whole. The parser must
  // therefore check the remaining size before each field and may not accept a template whose last
  // item is incomplete.
  for (DWORD cut = 0; cut < size; ++cut) EXPECT_FALSE(rt::ParseDialogTemplate(data, cut, &t)) << cut;
  EXPECT_TRUE(rt::ParseDialogTemplate(data, size, &t));
  EXPECT_FALSE(rt::ParseDialogTemplate(nullptr, size, &t));
}

TEST(Accelerators, TableIsSharedAndHoldsTheScriptsEntries) {
  HACCEL a = LoadAccelerators(0, "acc_1");
  ASSERT_NE(a, 0);
  EXPECT_EQ(LoadAccelerators(0, "ACC_1"), a);
  const auto* entries = rt::AcceleratorEntries(a);
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->size(), 5u);
  EXPECT_EQ((*entries)[0].flags, FVIRTKEY);
  EXPECT_EQ((*entries)[0].key, 0x70);   // VK_F1
  EXPECT_EQ((*entries)[0].command, 901);
  EXPECT_EQ((*entries)[3].flags, FVIRTKEY | FSHIFT | FCONTROL | FNOINVERT);
  // The whole flag byte is compared, so a leftover end mark on the last entry would show.
  EXPECT_EQ((*entries)[4].flags, FVIRTKEY);   // the end mark is not a flag
  EXPECT_EQ(LoadAccelerators(0, "ACC_2"), 0);
}

std::vector<std::pair<WPARAM, LPARAM>> g_commands;
// Records the message and still passes it on, so the window otherwise behaves like any plain one.
LRESULT RecordCommands(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) g_commands.push_back({wParam, lParam});
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Used by more than one test, so the class may already be registered; that result is not looked
// at, and callers rely on the window handle instead.
HWND CommandWindow() {
  rt::testing::Init();
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordCommands;
  wc.hInstance = rt::ProgramInstance();
  wc.lpszClassName = "ResAccelTest";
  RegisterClass(&wc);
  return CreateWindow("ResAccelTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, wc.hInstance, nullptr);
}

TEST(Accelerators, TranslateSendsTheCommandForExactlyTheKeysOfAnEntry) {
  HWND w = CommandWindow();
  ASSERT_NE(w, 0);
  HACCEL a = LoadAccelerators(0, "ACC_1");
  // Bit 29 of a key message's lParam, set while ALT is held. The cases give ALT through the
  // message, but SHIFT and CTRL through the keyboard state.
  constexpr LPARAM kAlt = 0x20000000;
  struct Case { UINT msg; WPARAM key; LPARAM lParam; bool shift, ctrl; int command; };
  // A command of 0 means that nothing may be sent. An entry without VIRTKEY matches character
  // messages and one with it matches key-down messages, which is why 'X' as a key gives 905 and
  // 'x' as a character gives nothing. CTRL+Q arrives as character 17, which is 'Q' (81) minus 64.
  const Case cases[] = {
      {WM_KEYDOWN, VK_F1, 0, false, false, 901},
      {WM_KEYDOWN, VK_F1, 0, true, false, 0},           // modifiers must match exactly
      {WM_KEYUP, VK_F1, 0, false, false, 0},
      {WM_SYSKEYDOWN, VK_F1, kAlt, false, false, 0},
      {WM_CHAR, 17, 0, false, true, 902},               // "^Q"
      {WM_SYSCHAR, 'a', kAlt, false, false, 903},       // "a", ALT
      {WM_CHAR, 'a', 0, false, false, 0},
      {WM_KEYDOWN, VK_DELETE, 0, true, true, 904},
      {WM_KEYDOWN, VK_DELETE, 0, true, false, 0},
      {WM_KEYDOWN, 'X', 0, false, false, 905},          // "x", VIRTKEY
      {WM_CHAR, 'x', 0, false, false, 0},
  };
  for (const Case& c : cases) {
    BYTE keys[256] = {};
    // The high bit of a key's state byte means that it is held down.
    keys[VK_SHIFT] = c.shift ? 0x80 : 0;
    keys[VK_CONTROL] = c.ctrl ? 0x80 : 0;
    SetKeyboardState(keys);
    g_commands.clear();
    MSG m{w, c.msg, c.key, c.lParam, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(w, a, &m), c.command ? 1 : 0) << c.msg << "/" << c.key;
    if (c.command) {
      // Must stop the test on failure, since the next lines index the first entry.
      ASSERT_EQ(g_commands.size(), 1u);
      EXPECT_EQ(g_commands[0].first, static_cast<WPARAM>(c.command));
      EXPECT_EQ(HIWORD(static_cast<uintptr_t>(g_commands[0].second)), 1);   // from an accelerator
    } else {
      EXPECT_TRUE(g_commands.empty()) << c.msg << "/" << c.key;
    }
  }
  // The keyboard state outlives this test; a key left down would change what the next one sees.
  BYTE none[256] = {};
  SetKeyboardState(none);
  MSG m{w, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
  EXPECT_EQ(TranslateAccelerator(w, 0x7777, &m), 0);
  EXPECT_EQ(TranslateAccelerator(0, a, &m), 0);
  EXPECT_EQ(TranslateAccelerator(w, a, nullptr), 0);
  DestroyWindow(w);
}

TEST(Accelerators, F1TypedIntoAMessageLoopBecomesCommand901) {
  HWND w = CommandWindow();
  // Typed keys go to the window with the focus, so it is set before they are queued.
  SetFocus(w);
  HACCEL a = LoadAccelerators(0, "ACC_1");
  g_commands.clear();
  rt::testing::QueueKey(VK_F1, true);
  rt::testing::QueueKey(VK_F1, false);
  MSG m;
  // PeekMessage ends the loop once the queue is empty, so no quit message is needed.
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    // A translated message must not be dispatched as well, or the window would get the key besides
    // its command. The release of F1 matches no entry and takes the ordinary path, which leaves
    // exactly one command.
    if (!TranslateAccelerator(w, a, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0].first, 901u);
  DestroyWindow(w);
}

TEST(Cursors, LoadCursorWithAnInstanceFindsTheProgramsCursor) {
  rt::InitProgram(0, nullptr);
  HCURSOR c = LoadCursor(rt::ProgramInstance(), "cur_hand");
  ASSERT_NE(c, 0);
  EXPECT_EQ(c, rt::LoadModuleCursor(0, "CUR_HAND"));
  EXPECT_NE(LoadCursor(0, IDC_ARROW), 0);                        // the standard ones stay the window manager's
  EXPECT_EQ(LoadCursor(rt::ProgramInstance(), "NO_CURSOR"), 0);
}

TEST(RawData, RcDataAndNamedTypesGiveTheirBytes) {
  const void* data;
  DWORD size;
  ASSERT_TRUE(rt::FindResourceData(0, "Credits", RT_RCDATA, &data, &size));
  // Both lengths are given because the data holds zeros, and size is the only thing that marks its
  // end.
  EXPECT_EQ(std::string(static_cast<const char*>(data), size), std::string("ab\x02\x01\x07\0\0\0c", 9));
  ASSERT_TRUE(rt::FindResourceData(0, "#500", "TextFile", &data, &size));
  EXPECT_NE(std::string(static_cast<const char*>(data), size).find("#define IDS_GREETING 1"), std::string::npos);
}

}  // namespace
