// The library's style dialogs, opened by the stand-in editor through the
// style callbacks of the class list, confirmed and cancelled through the
// keyboard while their modal loop waits.
#include <strings.h>

#include <cstring>
#include <functional>

#include "ControlsTestSupport.h"
#include "EditorControlSet.h"
#include "StandInEditor.h"

using namespace controls_test;

namespace {

// Opens the style dialogs of list entries 0 and 1 for real and compares the style block with what
// went in. A test fills the block with MakeStyle, RunStyle calls the callback and hands the open
// dialog to the test's lambda, and the lambda queues the key that ends it. StyleBytes then copies
// the block, and Id, Style and Title decode the copy. The fixture holds the class list and the
// block as global handles, so a test that makes several blocks has to free each one before the
// next. The dialog templates are checked apart from this, straight from the library's resources.
constexpr DWORD kBlockSize = 200;
// Not zero, so a stray zero written outside the fields shows up as well as a stray value.
constexpr BYTE kFill = 0xAB;

class StyleDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInEditor::Reset();
    editor = std::make_unique<StandInEditor>();
    // Instance handles below 32 are LoadLibrary's error codes in 16-bit Windows, so this stops the
    // test when the library did not load.
    ASSERT_GE(editor->library(), 32);
    RegisterEditorControlSet();
    // The templates name these classes, and a dialog cannot be created while one of them is
    // unregistered. Checking here names the missing class instead of leaving a dialog that never
    // opens.
    for (const char* name : {"BorDlg", "BorShade", "BorStatic", "BorCheck", "BorRadio", "BorBtn"}) {
      WNDCLASS wc{};
      ASSERT_TRUE(GetClassInfo(rt::ProgramInstance(), name, &wc)) << name;
    }
    list = editor->ListClasses(StandInEditor::LoaderId());
    ASSERT_NE(list, 0);
  }
  void TearDown() override {
    rt::testing::SetIdleHook(nullptr);
    GlobalFree(list);
    // A test that makes no block, or has freed it and set the handle to 0, leaves nothing to free
    // here.
    if (style) GlobalFree(style);
    editor.reset();
  }

  // The editor's ControlStyle block: every byte kFill but the three fields.
  void MakeStyle(WORD id, DWORD windowStyle, const char* title) {
    // A moveable block is a handle and no pointer, so each access has to lock it first and unlock
    // it afterwards.
    style = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, kBlockSize);
    BYTE* p = static_cast<BYTE*>(GlobalLock(style));
    std::memset(p, kFill, kBlockSize);
    // The id is stored low byte first: 1234 is 0x04D2, so byte 8 gets 0xD2 and byte 9 gets 0x04.
    p[8] = id & 0xFF;
    p[9] = id >> 8;
    // The style follows in the same order: 0x5000000B becomes 0B 00 00 50 at offsets 10 to 13.
    for (int i = 0; i < 4; ++i) p[10 + i] = (windowStyle >> (8 * i)) & 0xFF;
    // The title field covers offsets 34 to 127. With its terminator that leaves 93 characters, and
    // a caller must not pass more, since the copy does not measure.
    std::memset(p + 34, 0, 94);
    std::strcpy(reinterpret_cast<char*>(p + 34), title);
    GlobalUnlock(style);
  }
  // Copies the whole block, so the result stays valid after unlocking and two states can be
  // compared. It needs a block of kBlockSize bytes; the test with a 40-byte block therefore reads
  // its bytes itself.
  std::vector<BYTE> StyleBytes() {
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(style));
    std::vector<BYTE> bytes(p, p + kBlockSize);
    GlobalUnlock(style);
    return bytes;
  }
  static WORD Id(const std::vector<BYTE>& b) { return static_cast<WORD>(b[8] | (b[9] << 8)); }
  static DWORD Style(const std::vector<BYTE>& b) {
    // The top byte is widened before the shift: as a plain int, a value of 0x80 or more shifted by
    // 24 would run into the sign bit.
    return b[10] | (b[11] << 8) | (b[12] << 16) | (static_cast<DWORD>(b[13]) << 24);
  }
  static std::string Title(const std::vector<BYTE>& b) {
    return std::string(reinterpret_cast<const char*>(&b[34]));
  }
  // Every byte outside the three fields still holds kFill.
  static ::testing::AssertionResult OthersUntouched(const std::vector<BYTE>& b) {
    for (size_t i = 0; i < b.size(); ++i) {
      // Offsets 8 to 13 are the id and the style, 34 to 127 the title. The gap from 14 to 33 and
      // the bytes from 128 on must keep the fill.
      bool field = (i >= 8 && i < 14) || (i >= 34 && i < 128);
      if (!field && b[i] != kFill)
        return ::testing::AssertionFailure() << "byte " << i << " changed to " << int(b[i]);
    }
    return ::testing::AssertionSuccess();
  }

  // Runs a style callback; `act` runs once inside its modal loop with the
  // dialog window and queues the key that ends it, which the dialog's own loop
  // then reads. A dialog that never shows up ends the loop through WM_QUIT.
  WORD RunStyle(int entry, const std::function<void(HWND)>& act) {
    bool acted = false, gaveUp = false;
    int idle = 0;
    rt::testing::SetIdleHook([&] {
      if (gaveUp) return false;
      // One counter covers both ways of hanging. The 51st idle call posts WM_QUIT, and gaveUp
      // keeps later calls from posting it again.
      if (++idle > 50) {   // no dialog, or one the key did not end
        gaveUp = true;
        PostQuitMessage(0);
        return true;
      }
      if (acted) return false;
      HWND dialog = StyleDialog(editor->mainWindow());
      if (!dialog) return false;
      // Set before act runs: act may pump messages itself, and an idle call from there must not
      // start it a second time.
      acted = true;
      act(dialog);
      return true;
    });
    WORD result = editor->CallStyle(list, entry, editor->mainWindow(), style);
    // The hook holds references to this call's locals, so it has to go before they do.
    rt::testing::SetIdleHook(nullptr);
    EXPECT_TRUE(acted) << "the dialog never waited for input";
    EXPECT_FALSE(gaveUp) << "the dialog did not end";
    MSG msg;
    // A WM_QUIT that the dialog's loop did not consume would end the message loop of the next run,
    // so it is taken out here.
    while (PeekMessage(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    return result;
  }
  // The style dialog: a visible window of the class "BorDlg" owned by the editor.
  static HWND StyleDialog(HWND owner) {
    // EnumWindows passes a single LPARAM through, so the owner looked for and the window found
    // share one struct.
    struct Search {
      HWND owner, found;
    } search{owner, 0};
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          char cls[32] = {};
          GetClassName(h, cls, sizeof cls);
          // Windows ignores case in class names, and the two templates spell this one differently,
          // "BorDlg" and "bordlg".
          if (GetWindow(h, GW_OWNER) == s->owner && IsWindowVisible(h) &&
              strcasecmp(cls, "BorDlg") == 0) {
            s->found = h;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  // Queues a key press for the dialog's loop to read.
  static void QueueKeyPress(UINT vk) {
    rt::testing::QueueKey(vk, true);
    rt::testing::QueueKey(vk, false);
  }
  static std::string Text(HWND dialog, int id) {
    char buffer[300] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
  }

  std::unique_ptr<StandInEditor> editor;
  HGLOBAL list = 0;
  HGLOBAL style = 0;
};

// The fields stand in the order of the tables below. An id may be written as -1; the comparison
// casts it to WORD, where it is 0xFFFF as in the template.
struct Item {
  const char* cls;
  int id;
  const char* text;
  int x, y, cx, cy;
  DWORD style;
};

// The templates keep the full 32-bit styles and the editor's classes as given.
void ExpectTemplate(HINSTANCE library, int number, const char* caption, const char* cls, int x, int y,
                    int cx, int cy, const std::vector<Item>& items) {
  SCOPED_TRACE(number);
  rt::DialogTemplate t;
  // A failed ASSERT leaves only this function, so the caller still goes on to its next template.
  ASSERT_TRUE(rt::LoadDialogTemplate(library, MAKEINTRESOURCE(number), &t));
  // WS_POPUP, WS_CAPTION and WS_SYSMENU with DS_MODALFRAME and DS_SETFONT. The last one is why the
  // template carries a face name and a point size.
  EXPECT_EQ(t.style, 0x80C800C0u);
  EXPECT_EQ(t.caption, caption);
  EXPECT_EQ(t.className, cls);
  EXPECT_EQ(t.faceName, "Helv");
  EXPECT_EQ(t.pointSize, 8);
  EXPECT_EQ(t.x, x);
  EXPECT_EQ(t.y, y);
  EXPECT_EQ(t.cx, cx);
  EXPECT_EQ(t.cy, cy);
  // The loop indexes both lists with the same i, so it may start only when the counts agree.
  ASSERT_EQ(t.items.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    const rt::DialogItem& got = t.items[i];
    const Item& want = items[i];
    EXPECT_STRCASEEQ(got.className.c_str(), want.cls);
    EXPECT_EQ(got.id, static_cast<WORD>(want.id));
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.cx, want.cx);
    EXPECT_EQ(got.cy, want.cy);
    EXPECT_EQ(got.style, want.style);
  }
}

TEST_F(StyleDialogTest, TheLibrarysTemplatesAreLaidOutAsTheEditorExpects) {
  // The order of the items counts as well as their values, since it is the order in which Tab
  // walks the controls. Of the two radio buttons only 120 has WS_GROUP and WS_TABSTOP
  // (0x00030000), so 121 belongs to the group that 120 opens.
  ExpectTemplate(editor->library(), 100, "Bitmap-Schalter", "BorDlg", 31, -2, 209, 158,
                 {{"BorShade", -1, " &Titel", 8, 8, 140, 29, 0x50008001},
                  {"edit", 101, "", 12, 21, 132, 12, 0x50810080},
                  {"BorShade", -1, " &ID-Wert", 8, 45, 140, 29, 0x50008001},
                  {"edit", 102, "", 12, 58, 90, 12, 0x50810080},
                  {"static", -1, "ID-Definition", 106, 58, 39, 12, 0x50000007},
                  {"BorStatic", 103, "", 109, 59, 33, 10, 0x50020000},
                  {"BorShade", -1, " Attribute", 8, 82, 70, 67, 0x50008001},
                  {"BorCheck", 104, "Ta&b", 12, 95, 58, 10, 0x50010003},
                  {"BorCheck", 105, "&Nicht verf\xFCgbar", 12, 108, 62, 10, 0x50010003},
                  {"BorCheck", 106, "&Gruppe", 12, 121, 58, 10, 0x50010003},
                  {"BorCheck", 107, "&Sichtbar", 12, 134, 58, 10, 0x50010003},
                  {"BorShade", -1, " Schaltertyp", 81, 82, 67, 41, 0x50008001},
                  {"BorRadio", 120, "&Aktionsschalter", 84, 95, 62, 10, 0x50030009},
                  {"BorRadio", 121, "&Voreingestellt", 84, 108, 60, 10, 0x50000009},
                  {"BorShade", 3, "", 155, -1, 3, 161, 0x50000003},
                  {"BorBtn", 1, "", 165, 26, 37, 24, 0x50030001},
                  {"BorBtn", 2, "", 165, 107, 37, 24, 0x50010000}});
  // The ids mean something else here than in the first template: 100 is the title and 101 the id
  // entry, where the button dialog has 101 and 102.
  ExpectTemplate(editor->library(), 101, "Balkenanzeige", "bordlg", 83, 39, 166, 90,
                 {{"BorShade", -1, "", 8, 8, 150, 39, 0x50000001},
                  {"static", -1, "Titel:", 17, 15, 16, 8, 0x50020000},
                  {"static", -1, "ID-Wert:", 16, 31, 32, 8, 0x50020000},
                  {"edit", 100, "", 53, 13, 95, 12, 0x50810000},
                  {"edit", 101, "", 53, 29, 94, 12, 0x50810000},
                  {"BorShade", -1, "", -1, 52, 168, 4, 0x50000002},
                  {"BorBtn", 1, "Schalter", 28, 59, 36, 24, 0x50010000},
                  {"BorBtn", 2, "Schalter", 102, 59, 36, 24, 0x50010000}});
}

TEST_F(StyleDialogTest, ButtonDialogShowsTheControlAndConfirmingRewritesTheStyle) {
  // Together 0x58030001: visible, disabled, group, tab stop and the low bit. All four boxes and
  // radio button 121 therefore have to come up checked.
  MakeStyle(1234, 0x50010001 | 0x00020000 | 0x08000000, "Alter Titel");
  HWND focusBefore = editor->mainWindow();
  SetFocus(focusBefore);
  std::vector<std::string> seen;
  WORD result = RunStyle(1, [&](HWND d) {
    // The dialog is gone once RunStyle returns, so whatever is compared afterwards has to be read
    // here.
    char caption[64];
    GetWindowText(d, caption, sizeof caption);
    seen.push_back(caption);
    char cls[32];
    GetClassName(d, cls, sizeof cls);
    seen.push_back(cls);
    seen.push_back(Text(d, 101));
    seen.push_back(Text(d, 102));
    seen.push_back(Text(d, 103));
    for (int id : {104, 105, 106, 107, 120, 121}) seen.push_back(std::to_string(IsDlgButtonChecked(d, id)));
    EXPECT_EQ(GetProp(d, "Prop") != 0, true);
    // Only "Sichtbar" and the action button: the style becomes 0x10000000.
    rt::testing::PumpUntilIdle();   // let every control paint before the picture
    rt::testing::WriteWindowPng(d, OutputFolder() + "/koractls-button-style.png");
    for (int id : {104, 105, 106}) CheckDlgButton(d, id, 0);
    CheckDlgButton(d, 107, 1);
    CheckRadioButton(d, 120, 121, 120);
    SetDlgItemText(d, 101, "Neuer Titel");
    SetDlgItemText(d, 102, "ID_77");
    QueueKeyPress(VK_RETURN);
  });
  ASSERT_EQ(seen.size(), 11u);
  EXPECT_EQ(seen[0], "Bitmap-Schalter");
  EXPECT_STRCASEEQ(seen[1].c_str(), "BorDlg");
  EXPECT_EQ(seen[2], "Alter Titel");
  EXPECT_EQ(seen[3], "ID_1234");
  EXPECT_EQ(seen[4], "ID_1234");
  EXPECT_EQ(seen[5], "1");   // Tab
  EXPECT_EQ(seen[6], "1");   // Nicht verfügbar
  EXPECT_EQ(seen[7], "1");   // Gruppe
  EXPECT_EQ(seen[8], "1");   // Sichtbar
  EXPECT_EQ(seen[9], "0");   // Aktionsschalter
  EXPECT_EQ(seen[10], "1");  // Voreingestellt
  EXPECT_EQ(result, 1);
  std::vector<BYTE> b = StyleBytes();
  EXPECT_EQ(Style(b), 0x10000000u);
  EXPECT_EQ(Id(b), 77);
  EXPECT_EQ(Title(b), "Neuer Titel");
  EXPECT_TRUE(OthersUntouched(b));
  // IdToText twice with a 257-byte buffer, TextToId once with the id entry.
  ASSERT_EQ(StandInEditor::idToTextCalls.size(), 2u);
  for (auto& call : StandInEditor::idToTextCalls) {
    EXPECT_EQ(call.first, 1234);
    EXPECT_EQ(call.second, 257);
  }
  ASSERT_EQ(StandInEditor::textToIdCalls.size(), 1u);
  EXPECT_EQ(StandInEditor::textToIdCalls[0], "ID_77");
  EXPECT_EQ(GetFocus(), focusBefore);
}

TEST_F(StyleDialogTest, ButtonDialogBuildsTheStyleFromTheBoxesAlone) {
  // Each box stands for one bit: 104 for 0x00010000, 105 for 0x08000000, 106 for 0x00020000, 107
  // for 0x10000000, and radio button 121 adds 1. The third row checks 105 and 106 and gets
  // 0x08020000. Nothing of the old style survives, not even the WS_CHILD bit in 0x50030001.
  struct Case {
    DWORD before;
    std::vector<int> checked;
    int radio;
    DWORD after;
  } cases[] = {
      {0x10000000, {104, 107}, 121, 0x10010001},
      {0x50030001, {}, 120, 0x00000000},
      {0x0000000F, {105, 106}, 120, 0x08020000},
      {0xFFFFFFFF, {104, 105, 106, 107}, 121, 0x18030001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    MakeStyle(5, c.before, "T");
    WORD result = RunStyle(1, [&](HWND d) {
      // The dialog opens with the boxes set from the old style, so they are cleared before the
      // case's own are checked.
      for (int id = 104; id <= 107; ++id) CheckDlgButton(d, id, 0);
      for (int id : c.checked) CheckDlgButton(d, id, 1);
      CheckRadioButton(d, 120, 121, c.radio);
      QueueKeyPress(VK_RETURN);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Style(StyleBytes()), c.after);
    // MakeStyle overwrites the handle without freeing it, and the 0 keeps TearDown from freeing
    // the last block twice.
    GlobalFree(style);
    style = 0;
  }
}

TEST_F(StyleDialogTest, CancellingTheButtonDialogLeavesTheBlockAsItWas) {
  MakeStyle(42, 0x50010000, "Bleibt");
  std::vector<BYTE> before = StyleBytes();
  WORD result = RunStyle(1, [&](HWND d) {
    // Something is changed before Esc, so an equal block proves that the changes were dropped.
    CheckDlgButton(d, 104, 0);
    SetDlgItemText(d, 101, "Anders");
    QueueKeyPress(VK_ESCAPE);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(StyleBytes(), before);
  EXPECT_TRUE(StandInEditor::textToIdCalls.empty());
}

TEST_F(StyleDialogTest, MeterDialogEditsTitleAndIdButNeverTheStyle) {
  MakeStyle(103, 0x5000000B, "Fortschritt");
  std::string title, id;
  WORD result = RunStyle(0, [&](HWND d) {
    char caption[64];
    GetWindowText(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "Balkenanzeige");
    rt::testing::PumpUntilIdle();
    rt::testing::WriteWindowPng(d, OutputFolder() + "/koractls-meter-style.png");
    title = Text(d, 100);
    id = Text(d, 101);
    SetDlgItemText(d, 100, std::string(120, 'x').c_str());   // longer than the field
    // A number without the "ID_" in front is accepted too: 4711 comes back as the id.
    SetDlgItemText(d, 101, "4711");
    QueueKeyPress(VK_RETURN);
  });
  EXPECT_EQ(title, "Fortschritt");
  EXPECT_EQ(id, "ID_103");
  EXPECT_EQ(result, 1);
  std::vector<BYTE> b = StyleBytes();
  EXPECT_EQ(Id(b), 4711);
  EXPECT_EQ(Style(b), 0x5000000Bu);
  EXPECT_EQ(Title(b), std::string(93, 'x'));   // cut to 93 characters
  EXPECT_TRUE(OthersUntouched(b));
}

TEST_F(StyleDialogTest, CancellingTheMeterDialogLeavesTheBlockAsItWas) {
  MakeStyle(103, 0x5000000B, "Fortschritt");
  std::vector<BYTE> before = StyleBytes();
  WORD result = RunStyle(0, [&](HWND d) {
    SetDlgItemText(d, 101, "999");
    QueueKeyPress(VK_ESCAPE);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(StyleBytes(), before);
}

TEST_F(StyleDialogTest, ABlockTooSmallForTheFieldsIsNotWritten) {
  // 40 bytes hold the id and the style but end inside the title field at 34 to 127. The block has
  // to be refused as a whole, without writing the fields that would fit. MakeStyle is no use here,
  // because it fills 200 bytes.
  style = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 40);
  BYTE* p = static_cast<BYTE*>(GlobalLock(style));
  std::memset(p, kFill, 40);
  GlobalUnlock(style);
  // The dialog is confirmed, yet the answer has to be 0, the same as after cancelling.
  WORD result = RunStyle(1, [&](HWND d) { QueueKeyPress(VK_RETURN); });
  EXPECT_EQ(result, 0);
  p = static_cast<BYTE*>(GlobalLock(style));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(p[i], kFill);
  GlobalUnlock(style);
}

}  // namespace
