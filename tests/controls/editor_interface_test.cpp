// The resource-editor interface, driven by a stand-in editor: the exports,
// the class list, the info and style-name callbacks, and the editor's
// loader that the bitmap buttons use while a dialog is being edited.
#include <cstring>

#include "ControlsTestSupport.h"
#include "StandInEditor.h"

using namespace controls_test;

namespace {

WORD Get16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
// The low word comes first: the bytes 0B 00 01 10 read as 0x1001000B.
DWORD Get32(const BYTE* p) { return Get16(p) | (static_cast<DWORD>(Get16(p + 2)) << 16); }

class EditorInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInEditor::Reset();
    // This window lives only until the end of SetUp. What is needed from it is its window class,
    // which ButtonInEditor uses later for the surface.
    ParentWindow registersTheParentClass(10, 10, "ControlsTestParentInEditor");
    editor = std::make_unique<StandInEditor>();
    ASSERT_GE(editor->library(), 32) << "KORACTLS.DLL did not load by its file name";
  }
  // The kept blocks are freed first, while the editor object still exists.
  void TearDown() override {
    for (HGLOBAL h : blocks) GlobalFree(h);
    editor.reset();
  }
  // Hands the block over to TearDown, so a test must not free a kept block itself. The handle is
  // passed through to allow use inside an expression.
  HGLOBAL Keep(HGLOBAL h) {
    blocks.push_back(h);
    return h;
  }
  // A bitmap button created inside the editor, in a child window of its
  // main window, as the editor shows a dialog being edited.
  HWND ButtonInEditor(int id) {
    // The surface is created at the first call and reused for later buttons of the same test.
    // Being a child of the editor's main window is what puts the buttons inside the editor.
    if (!surface)
      surface = CreateWindow("ControlsTestParentInEditor", "Dialog", WS_CHILD | WS_VISIBLE, 10, 10,
                             400, 300, editor->mainWindow(), 0, rt::ProgramInstance(), nullptr);
    return MakeControl(surface, "BitCtrlBtn", "Button", id, 20, 20);
  }

  std::unique_ptr<StandInEditor> editor;
  std::vector<HGLOBAL> blocks;
  HWND surface = 0;
};

TEST_F(EditorInterfaceTest, ExportsAreFoundByNameAndByOrdinal) {
  const char* names[] = {"WEP", "LISTCLASSES", "BITMAPBUTTONWINFN", "PROGMETERWINFN",
                         "GETBITCTRLVERSION"};
  for (int ordinal = 1; ordinal <= 5; ++ordinal) {
    SCOPED_TRACE(names[ordinal - 1]);
    FARPROC byName = GetProcAddress(editor->library(), names[ordinal - 1]);
    ASSERT_NE(byName, nullptr);
    // The array is in ordinal order, so names[0] must be export 1. Reordering it breaks the
    // comparison.
    EXPECT_EQ(GetProcAddress(editor->library(), MAKEINTRESOURCE(ordinal)), byName);
  }
  EXPECT_EQ(editor->Version(), 256);
  EXPECT_EQ(GetModuleHandle("KORACTLS"), editor->library());
}

TEST_F(EditorInterfaceTest, ClassListHoldsTheMeterThenTheButton) {
  HGLOBAL list = Keep(editor->ListClasses(StandInEditor::LoaderId()));
  ASSERT_NE(list, 0);
  // A count word and two entries of 32 bytes: 2 + 2 x 32 = 66.
  ASSERT_EQ(GlobalSize(list), 66u);
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(list));
  EXPECT_EQ(Get16(p), 2);
  for (int entry = 0; entry < 2; ++entry) {
    const BYTE* e = p + 2 + 32 * entry;
    // Bytes 0 to 11 of an entry are three 32-bit procedure ids, and each has to resolve to a
    // callable procedure.
    for (int field = 0; field < 3; ++field) {
      DWORD id = Get32(e + 4 * field);
      EXPECT_NE(HIWORD(id), 0) << "entry " << entry << " field " << field;
      EXPECT_NE(rt::ResolveProcId(id), nullptr);
    }
    // The 20 bytes for the class name stay zero in the list; the name comes from the info callback
    // instead.
    for (int i = 12; i < 32; ++i) EXPECT_EQ(e[i], 0) << "class name byte " << i;
  }
  GlobalUnlock(list);
  // Entry 0 describes the meter, entry 1 the button.
  HGLOBAL meter = Keep(editor->CallInfo(list, 0));
  HGLOBAL button = Keep(editor->CallInfo(list, 1));
  // The class name starts at offset 4, behind two leading words.
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(meter)) + 4, "ProgMeter");
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(button)) + 4, "BitCtrlBtn");
  GlobalUnlock(meter);
  GlobalUnlock(button);
}

TEST_F(EditorInterfaceTest, EachListIsANewBlockAndTheLastLoaderCounts) {
  HGLOBAL first = Keep(editor->ListClasses(StandInEditor::LoaderId()));
  HGLOBAL second = Keep(editor->ListClasses(StandInEditor::OtherLoaderId()));
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  EXPECT_NE(first, second);
  // Independent: changing one leaves the other.
  BYTE* a = static_cast<BYTE*>(GlobalLock(first));
  // This overwrites the low byte of the count in the first block, which must still read 2 in the
  // second.
  a[0] = 0x77;
  GlobalUnlock(first);
  const BYTE* b = static_cast<const BYTE*>(GlobalLock(second));
  EXPECT_EQ(b[0], 2);
  GlobalUnlock(second);
  // A button inside the editor asks the second loader only.
  HWND w = ButtonInEditor(500);
  EXPECT_TRUE(StandInEditor::Requests().empty());
  // Id 500 is not among the library's own bitmaps, so creating the button reaches the loader, and
  // it is the one from the latest ListClasses call.
  ASSERT_EQ(StandInEditor::OtherRequests().size(), 1u);
  DestroyWindow(w);
}

struct InfoExpectation {
  int entry;
  const char* className;
  const char* text;
  WORD width, height;
  DWORD style;
  const char* description;
  int toolbox, cursor;
};

TEST_F(EditorInterfaceTest, InfoBlocksAreLaidOutByteForByte) {
  HGLOBAL list = Keep(editor->ListClasses(StandInEditor::LoaderId()));
  // The sizes carry the top bit: 0x803F is 0x8000 + 63 and 0x8027 is 0x8000 + 39, the button's
  // face size. The button's style 0x10010000 is WS_VISIBLE with WS_TABSTOP.
  const InfoExpectation cases[] = {
      {1, "BitCtrlBtn", "Button", 0x803F, 0x8027, 0x10010000, "Bitmap Button", 101, 100},
      {0, "ProgMeter", "0", 0x807F, 0x801F, 0x0000000B, "Balkenanzeige", 102, 101},
  };
  for (const InfoExpectation& c : cases) {
    SCOPED_TRACE(c.className);
    HGLOBAL info = Keep(editor->CallInfo(list, c.entry));
    ASSERT_NE(info, 0);
    ASSERT_EQ(GlobalSize(info), 596u);
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(info));
    // Starting from zeros makes every byte that is not filled in below an expectation too, padding
    // and unused space included.
    std::vector<BYTE> want(596, 0);
    auto put16 = [&](size_t at, WORD v) { want[at] = v & 0xFF; want[at + 1] = v >> 8; };
    put16(0, 0x0100);
    put16(2, 1);
    std::memcpy(&want[4], c.className, strlen(c.className));
    std::memcpy(&want[24], c.text, strlen(c.text));
    put16(128 + 0, 0);
    put16(128 + 2, c.width);
    put16(128 + 4, c.height);
    // The style is not aligned to four bytes, so it goes in as two words, low word first:
    // 0x10010000 becomes 0x0000 and then 0x1001.
    put16(128 + 6, c.style & 0xFFFF);
    put16(128 + 8, c.style >> 16);
    std::memcpy(&want[128 + 10], c.description, strlen(c.description));
    // The handles are checked apart.
    put16(128 + 32, Get16(p + 128 + 32));
    // Handle values differ from run to run, so both are copied from the block itself to let the
    // byte comparison pass.
    put16(128 + 34, Get16(p + 128 + 34));
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(p[i], want[i]) << "byte " << i;

    HBITMAP toolbox = Get16(p + 128 + 32);
    BITMAP bm{};
    ASSERT_NE(GetObject(toolbox, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 24);
    EXPECT_EQ(bm.bmHeight, 24);
    rt::Surface expected = ResourcePixels(editor->library(), c.toolbox);
    EXPECT_EQ(rt::BitmapSurface(toolbox)->pixels, expected.pixels);
    // Loading the same cursor resource again returns the same handle, so the handles can be
    // compared directly.
    EXPECT_EQ(Get16(p + 128 + 34), LoadCursor(editor->library(), MAKEINTRESOURCE(c.cursor)));
    EXPECT_NE(Get16(p + 128 + 34), 0);
    GlobalUnlock(info);
  }
}

TEST_F(EditorInterfaceTest, TheDropCursorsAreTheLibrarysTwoCursors) {
  HCURSOR button = LoadCursor(editor->library(), MAKEINTRESOURCE(100));
  HCURSOR meter = LoadCursor(editor->library(), MAKEINTRESOURCE(101));
  ASSERT_NE(button, 0);
  ASSERT_NE(meter, 0);
  EXPECT_NE(button, meter);
  POINT hot = rt::CursorHotspot(button);
  EXPECT_EQ(hot.x, 0);
  EXPECT_EQ(hot.y, 0);
}

TEST_F(EditorInterfaceTest, StyleNamesAreTerminatedInsideTheBufferAndNeverPassIt) {
  HGLOBAL list = Keep(editor->ListClasses(StandInEditor::LoaderId()));
  // The length counts the terminator, the answer does not: 14 just holds the 13 characters of
  // BS_PUSHBUTTON, while 5 leaves room for "BS_D" and answers 4. Style 0x11 still names the
  // default button, so the higher bit does not matter. The meter has one name for every style
  // tried.
  struct Case {
    int entry;
    DWORD style;
    WORD length;
    const char* text;
    WORD answer;
  } cases[] = {
      {1, 0x50010001, 64, "BS_DEFPUSHBUTTON", 16}, {1, 0x11, 64, "BS_DEFPUSHBUTTON", 16},
      {1, 0, 64, "BS_PUSHBUTTON", 13},              {1, 0x50010002, 64, "BS_PUSHBUTTON", 13},
      {1, 0x50010001, 5, "BS_D", 4},                {1, 0, 14, "BS_PUSHBUTTON", 13},   // exact fit
      {1, 0, 13, "BS_PUSHBUTTO", 12},               {1, 0, 1, "", 0},
      {0, 0x0B, 64, "SS_SIMPLE", 9},                {0, 0x12345678, 64, "SS_SIMPLE", 9},
      {0, 0x0B, 10, "SS_SIMPLE", 9},                {0, 0x0B, 4, "SS_", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.length));
    char buffer[80];
    // The filler reveals any write at or beyond the stated length, since the real buffer is larger
    // than each length passed.
    std::memset(buffer, '#', sizeof buffer);
    WORD n = editor->CallFlags(list, c.entry, c.style, buffer, c.length);
    EXPECT_EQ(n, c.answer);
    EXPECT_EQ(std::string(buffer, n), c.text);
    EXPECT_EQ(buffer[n], '\0');
    for (size_t i = c.length; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << "byte " << i;
  }
  // No room at all: nothing is written.
  char untouched = '#';
  EXPECT_EQ(editor->CallFlags(list, 1, 1, &untouched, 0), 0);
  EXPECT_EQ(untouched, '#');
}

// Gives colour index 12 or 14 in runs of four pixels that swap with each row: (0, 0) is 14, (4, 0)
// and (0, 1) are 12. A shifted or flipped image would therefore not match.
int Stripes(int x, int y) { return (x / 4 + y) % 2 ? 12 : 14; }

TEST_F(EditorInterfaceTest, ButtonsInTheEditorShowTheEditedProjectsBitmaps) {
  Keep(editor->ListClasses(StandInEditor::LoaderId()));
  // The block has to be in place before the button exists, because the lookup happens while it is
  // created.
  StandInEditor::Serve(PackedDib4(20, 30, Stripes));
  HWND b = ButtonInEditor(500);
  ASSERT_EQ(StandInEditor::Requests().size(), 1u);
  const auto& r = StandInEditor::Requests()[0];
  EXPECT_TRUE(r.typeIsNumber);
  EXPECT_TRUE(r.nameIsNumber);
  EXPECT_EQ(r.type, 2);   // RT_BITMAP
  EXPECT_EQ(r.name, 500);
  // GlobalSize gives 0 for a handle that is no longer valid, which shows that the library released
  // the block it received.
  EXPECT_EQ(GlobalSize(StandInEditor::LastServed()), 0u) << "the block was not freed";
  SIZE s = WindowSize(b);
  // The 20 x 30 bitmap holds two faces of 15 rows; with the frame that makes 20 + 2 = 22 by 15 + 2
  // = 17.
  EXPECT_EQ(s.cx, 22);
  EXPECT_EQ(s.cy, 17);
  // Only the upper face is compared, moved by one pixel for the frame. Index 12 is expected as
  // red-free blue and 14 as cyan.
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(rt::testing::ClientPixel(b, x + 1, y + 1),
                Stripes(x, y) == 12 ? RGB(0, 0, 255) : RGB(0, 255, 255))
          << x << "," << y;
}

TEST_F(EditorInterfaceTest, TheLibrarysOwnBitmapComesBeforeTheEditors) {
  Keep(editor->ListClasses(StandInEditor::LoaderId()));
  StandInEditor::Serve(PackedDib4(20, 30, Stripes));
  HWND b = ButtonInEditor(1);
  EXPECT_TRUE(StandInEditor::Requests().empty());
  // 65 is the library's 63-pixel face plus its frame; the served bitmap would have given 22.
  EXPECT_EQ(WindowSize(b).cx, 65);
}

TEST_F(EditorInterfaceTest, BlocksThatAreNoCompleteBitmapAreIgnoredAndFreed) {
  Keep(editor->ListClasses(StandInEditor::LoaderId()));
  rt::Surface ten = ResourcePixels(editor->library(), 10);
  std::vector<BYTE> good = PackedDib4(20, 30, Stripes);
  std::vector<BYTE> core = good;
  core[0] = 12;   // an OS/2 core header
  // The 40-byte header and the 16 colours of 4 bytes are complete, but only 100 bytes of pixels
  // follow. A row of 20 pixels takes 10 bytes padded to 12, so 30 rows would need 360.
  std::vector<BYTE> truncated(good.begin(), good.begin() + 40 + 64 + 100);
  // Twenty bytes end in the middle of the 40-byte header.
  std::vector<BYTE> tiny(good.begin(), good.begin() + 20);
  std::vector<BYTE> huge = good;
  // Byte 4 is the low byte of the width. A row of 255 pixels takes 128 bytes, so 30 rows would
  // need 3840 where the block holds 360.
  huge[4] = 0xFF;   // width 255: rows the block does not hold
  for (const auto& block : {core, truncated, tiny, huge}) {
    SCOPED_TRACE(block.size());
    // Clears the requests of the previous round so that each block counts exactly one. The loader
    // given to ListClasses stays in force.
    StandInEditor::Reset();
    StandInEditor::Serve(block);
    HWND b = ButtonInEditor(501);
    EXPECT_EQ(StandInEditor::Requests().size(), 1u);
    EXPECT_EQ(GlobalSize(StandInEditor::LastServed()), 0u) << "the block was not freed";
    // The lookup goes on and ends at the empty face.
    EXPECT_EQ(WindowSize(b).cx, 65);
    EXPECT_TRUE(ShowsImage(b, 1, 1, ten, 0, 0, 63, 39));
    DestroyWindow(b);
  }
}

TEST_F(EditorInterfaceTest, OutsideTheEditorTheLoaderIsNotAsked) {
  Keep(editor->ListClasses(StandInEditor::LoaderId()));
  StandInEditor::Serve(PackedDib4(20, 30, Stripes));
  ParentWindow elsewhere;
  // This parent does not belong to the editor's main window, so the served bitmap must stay unused
  // although a loader is known.
  HWND b = MakeControl(elsewhere.hwnd(), "BitCtrlBtn", "Button", 500, 10, 10);
  EXPECT_TRUE(StandInEditor::Requests().empty());
  EXPECT_EQ(WindowSize(b).cx, 65);   // face 10
}

}  // namespace
