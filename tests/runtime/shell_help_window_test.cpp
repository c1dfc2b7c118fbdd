// The help window: page layout, and WinHelp on the headless screen (index,
// links, back, scrolling, keys, context numbers, damaged files, quitting).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/backend.h"
#include "runtime/testing.h"
#include "runtime/windows.h"
#include "shell/HelpLayout.h"
#include "shell/HelpWindow.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// 7 pixels a character, 16 high; headings 10 by 22.
SIZE FakeMeasure(rt::HelpStyle style, std::string_view text) {
  // Fixed widths make wrapping computable by hand, whatever fonts are installed: 12 body
  // characters take 84 pixels and fit into 90, 13 take 91 and do not.
  bool heading = style == rt::HelpStyle::kHeading;
  return SIZE{static_cast<int>(text.size()) * (heading ? 10 : 7), heading ? 22 : 16};
}

rt::HelpBlock Para(std::vector<rt::HelpSpan> spans, bool item = false) {
  rt::HelpBlock b;
  b.spans = std::move(spans);
  b.listItem = item;
  return b;
}

}  // namespace

TEST(HelpLayout, WrapsParagraphsAndPlacesLinks) {
  rt::HelpBlock heading;
  heading.heading = true;
  heading.spans = {{"Titel", ""}};
  std::vector<rt::HelpBlock> blocks = {
      heading,
      Para({{"eins zwei drei ", ""}, {"vier fuenf", "t"}, {" sechs", ""}}),
      Para({{"punkt", ""}}, true),
      Para({{"Donaudampfschifffahrtsgesellschaft x", ""}}),
  };
  // 10 px margins: 110 px wide leaves 90 px, 12 characters.
  rt::HelpPage page = rt::LayoutHelpPage(blocks, 110, FakeMeasure);
  // One line for the heading, three for the first paragraph, one for the list item and two for the
  // long word with its follower.
  ASSERT_EQ(page.lines.size(), 7u);
  // Joins the runs of a line and puts links in angle brackets, so a link broken across lines shows
  // up as two bracketed parts.
  auto text = [&](size_t line) {
    std::string s;
    for (auto& r : page.lines[line].runs) s += (r.link.empty() ? "" : "<") + r.text + (r.link.empty() ? "" : ">");
    return s;
  };
  EXPECT_EQ(text(0), "Titel");
  EXPECT_EQ(page.lines[0].height, 22);
  // Ten characters take 70 pixels; with "drei" it would be 98, more than the 90 available. The
  // blank at the break stays on the upper line.
  EXPECT_EQ(text(1), "eins zwei ");
  EXPECT_EQ(text(2), "drei <vier >");
  EXPECT_EQ(text(3), "<fuenf> sechs") << "a link may break, each part stays a link";
  // The bullet is the Windows-1252 character 0x95 in a run of its own, which is why the item's
  // text is runs[1] below.
  EXPECT_EQ(text(4), "\x95punkt");
  EXPECT_EQ(text(5), "Donaudampfschifffahrtsgesellschaft ") << "a long word stands alone";
  EXPECT_EQ(text(6), "x");

  const rt::HelpRun& link = page.lines[2].runs[1];
  EXPECT_EQ(link.link, "t");
  // The link starts after the left margin and the five characters of "drei ", at x = 45.
  EXPECT_EQ(link.x, 10 + 5 * 7);
  EXPECT_EQ(page.lines[4].runs[1].x, 10 + 18) << "list items are indented past the bullet";
  // Lines stack without gaps inside a paragraph, half a line between them.
  EXPECT_EQ(page.lines[1].y, 10 + 22 + 8);
  EXPECT_EQ(page.lines[2].y, page.lines[1].y + 16);
  // The half-line gap also follows the last paragraph, and the bottom margin comes after that.
  EXPECT_EQ(page.height, page.lines[6].y + 16 + 8 + 10);
}

// ---- The window ----

namespace {

// The text stops inside the topic "lang" on purpose: SetUp appends its paragraphs and then the
// index, which has to come last because only index entries may follow @index.
const char* kHelp =
    "@title Diskora Hilfe\n"
    "@topic start Willkommen\n"
    "Siehe {Abspielen|play}.\n"
    "@topic play Abspielen\n"
    "@context 200\n"
    "Zur\xFC" "ck zum {Anfang|start}.\n"
    "@topic lang Ein langes Thema\n"
    "@context 300\n";

class HelpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::testing::Init();
    ASSERT_TRUE(tmp_.ok());
    dir_ = tmp_.path();
    std::ofstream f(dir_ + "/diskorax.hlp");
    f << kHelp;
    // Each blank line makes a paragraph of its own, so the topic is far taller than the window and
    // has something to scroll.
    for (int i = 0; i < 80; ++i) f << "Zeile " << i << " eines langen Themas.\n\n";
    f << "Ende mit {Anfang|start}.\n@index\nAbspielen = play\nAnfang = start\nLanges Thema = lang\n";
  }
  void TearDown() override {
    // Tests may end with the window still open. It is closed and its messages are pumped here,
    // before tmp_ goes away with the fixture.
    WinHelp(0, nullptr, HELP_QUIT, 0);
    rt::testing::PumpUntilIdle();
  }
  // The player asks for its own name with the extension "HLP".
  std::string Asked() const { return dir_ + "/DISKORAX.HLP"; }
  // Looks by window class alone; the null title matches any caption.
  HWND Window() const { return FindWindow("RtHelpWindow", nullptr); }

  void ClickLink(HWND w, const std::string& target) {
    // The rectangles are in client coordinates, so the centre of the link is converted to a screen
    // point before the click.
    for (auto& [rect, t] : rt::HelpWindow::Links(w)) {
      if (t == target) {
        rt::testing::Click(rt::testing::ScreenPoint(w, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
        // Stops at the first match, since the click changes the page and the other rectangles no
        // longer apply.
        return;
      }
    }
    // Records a failure without ending the test, so the page check after the call fails as well.
    ADD_FAILURE() << "no visible link to " << target;
  }

  testsupport::TempDir tmp_{"diskora-help"};
  std::string dir_;
};

}  // namespace

TEST_F(HelpWindowTest, OpensAtTheIndexAndFollowsLinks) {
  ASSERT_TRUE(WinHelp(0, Asked().c_str(), HELP_INDEX, 0));
  rt::testing::PumpUntilIdle();
  HWND w = Window();
  ASSERT_NE(w, 0);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(rt::HelpWindow::Page(w), "#index");
  char caption[64];
  GetWindowText(w, caption, sizeof caption);
  EXPECT_STREQ(caption, "Diskora Hilfe");

  auto links = rt::HelpWindow::Links(w);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].second, "play");
  // The links are drawn in green.
  const RECT& r = links[0].first;
  // Counts green pixels instead of comparing a picture, because the shapes of the letters depend
  // on the font; more than ten is enough to show that text was drawn in that colour.
  int green = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) green += rt::testing::ClientPixel(w, x, y) == RGB(0, 128, 0);
  EXPECT_GT(green, 10);

  ClickLink(w, "play");
  EXPECT_EQ(rt::HelpWindow::Page(w), "play");
  ClickLink(w, "start");
  EXPECT_EQ(rt::HelpWindow::Page(w), "start");
  // The trail so far is #index, play, start. Each Backspace takes one step back along it, so two
  // presses end at the index again.
  rt::testing::KeyPress(VK_BACK);
  EXPECT_EQ(rt::HelpWindow::Page(w), "play");
  rt::testing::KeyPress(VK_BACK);
  EXPECT_EQ(rt::HelpWindow::Page(w), "#index");
  // Tab marks the first link, Enter opens it.
  rt::testing::KeyPress(VK_TAB);
  rt::testing::KeyPress(VK_RETURN);
  EXPECT_EQ(rt::HelpWindow::Page(w), "play");
  // "Inhalt" in the strip leads back to the index.
  rt::testing::Click(rt::testing::ScreenPoint(w, 20, 13));
  EXPECT_EQ(rt::HelpWindow::Page(w), "#index");
}

TEST_F(HelpWindowTest, ScrollsLongTopics) {
  ASSERT_TRUE(WinHelp(0, Asked().c_str(), HELP_CONTEXT, 300));
  rt::testing::PumpUntilIdle();
  HWND w = Window();
  ASSERT_EQ(rt::HelpWindow::Page(w), "lang");
  EXPECT_EQ(rt::HelpWindow::Scroll(w), 0);
  // Kept from the unscrolled page and used twice: the picture must differ after paging and be
  // identical once the page is back at the top.
  std::vector<rt::Pixel> top = rt::testing::CaptureWindow(w).pixels;
  rt::testing::KeyPress(VK_NEXT);
  int paged = rt::HelpWindow::Scroll(w);
  EXPECT_GT(paged, 100);
  EXPECT_NE(rt::testing::CaptureWindow(w).pixels, top) << "the text moved";
  rt::testing::KeyPress(VK_DOWN);
  EXPECT_GT(rt::HelpWindow::Scroll(w), paged);
  rt::testing::KeyPress(VK_END);
  int end = rt::HelpWindow::Scroll(w);
  // Already at the end, one more line down must leave the position alone.
  rt::testing::KeyPress(VK_DOWN);
  EXPECT_EQ(rt::HelpWindow::Scroll(w), end) << "no scrolling past the end";
  // Links lists only what is in view, and the only link of this topic stands in its last
  // paragraph.
  ASSERT_EQ(rt::HelpWindow::Links(w).size(), 1u) << "the link at the end is in view";
  SendMessage(w, WM_VSCROLL, 6 /* SB_TOP */, 0);
  EXPECT_EQ(rt::HelpWindow::Scroll(w), 0);
  // Lets the repaint happen before the capture, which would otherwise still show the end of the
  // topic.
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(rt::testing::CaptureWindow(w).pixels, top) << "back at the top, drawn as before";
}

TEST_F(HelpWindowTest, TheScrollBarTheWheelAndTheSizingBorderScroll) {
  ASSERT_TRUE(WinHelp(0, Asked().c_str(), HELP_CONTEXT, 300));
  rt::testing::PumpUntilIdle();
  HWND w = Window();
  ASSERT_EQ(rt::HelpWindow::Page(w), "lang");
  EXPECT_TRUE(GetWindowStyle(w) & WS_THICKFRAME) << "the desktop can size it";
  RECT c;
  GetClientRect(w, &c);
  // A screen point on the scroll bar, 8 pixels in from the right client edge, at the given client
  // height.
  auto bar = [&](int y) { return rt::testing::ScreenPoint(w, c.right - 8, y); };

  // The wheel at the window: a notch towards the user scrolls down three lines,
  // one away scrolls back; it passes through to the window under the pointer.
  POINT middle = rt::testing::ScreenPoint(w, c.right / 2, c.bottom / 2);
  // Wheel input is only processed when the messages are pumped, so the position is read after the
  // pump.
  rt::NativeWheel(middle, -WHEEL_DELTA);
  rt::testing::PumpUntilIdle();
  int notch = rt::HelpWindow::Scroll(w);
  EXPECT_GT(notch, 20);
  rt::NativeWheel(middle, WHEEL_DELTA);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(rt::HelpWindow::Scroll(w), 0);

  // The bar: the lower arrow steps a line, the track below the thumb a page,
  // the thumb dragged to the bottom reaches the end.
  rt::testing::Click(bar(c.bottom - 4));
  int line = rt::HelpWindow::Scroll(w);
  EXPECT_GT(line, 0);
  // This point lies above the lower arrow and below the thumb, so the click pages instead of
  // stepping a line.
  rt::testing::Click(bar(c.bottom - 24));
  EXPECT_GT(rt::HelpWindow::Scroll(w), line + 100);
  SendMessage(w, WM_VSCROLL, 6 /* SB_TOP */, 0);
  rt::testing::PumpUntilIdle();
  // With the page at the top, the first point (y = 46) lies on the thumb and the second on the
  // empty track; different colours show that the thumb is drawn.
  EXPECT_NE(rt::testing::ClientPixel(w, c.right - 8, 26 + 16 + 4), rt::testing::ClientPixel(w, c.right - 8, c.bottom - 24))
      << "the thumb is drawn at the top of the track";
  rt::testing::Press(bar(26 + 16 + 4));
  // The pointer goes 40 pixels past the bottom of the window, so the thumb has to stop at the end
  // of its track.
  rt::testing::MoveTo(bar(c.bottom + 40));
  rt::testing::Release(bar(c.bottom + 40));
  int end = rt::HelpWindow::Scroll(w);
  // The End key gives an independent value for the last position, against which the drag is
  // measured.
  rt::testing::KeyPress(VK_END);
  EXPECT_EQ(rt::HelpWindow::Scroll(w), end) << "the thumb dragged down reached the end";

  // Sized taller, the page needs less scrolling and the end comes earlier.
  RECT wr;
  GetWindowRect(w, &wr);
  // The width stays the same so that the lines break as before. The view grows by 200 pixels, and
  // the last scroll position, page height less view height, falls by the same 200. The zeros for
  // position and order are ignored because of the two flags.
  SetWindowPos(w, 0, 0, 0, wr.right - wr.left, wr.bottom - wr.top + 200, SWP_NOMOVE | SWP_NOZORDER);
  rt::testing::PumpUntilIdle();
  rt::testing::KeyPress(VK_END);
  EXPECT_EQ(rt::HelpWindow::Scroll(w), end - 200);
}

TEST_F(HelpWindowTest, CommandsReuseTheWindowAndQuitCloses) {
  ASSERT_TRUE(WinHelp(0, Asked().c_str(), HELP_CONTEXT, 200));
  HWND w = Window();
  EXPECT_EQ(rt::HelpWindow::Page(w), "play");
  // The name differs from the first call only in case, yet it must lead to the same window.
  ASSERT_TRUE(WinHelp(0, (dir_ + "/diskorax.hlp").c_str(), HELP_INDEX, 0));
  EXPECT_EQ(Window(), w) << "one window a file";
  EXPECT_EQ(rt::HelpWindow::Page(w), "#index");
  // For HELP_KEY the data argument carries a pointer to the keyword. "lang" is the beginning of
  // "Langes Thema", which names the topic.
  EXPECT_TRUE(WinHelp(0, Asked().c_str(), HELP_KEY, reinterpret_cast<uintptr_t>("lang")));
  EXPECT_EQ(rt::HelpWindow::Page(w), "lang");
  EXPECT_TRUE(WinHelp(0, Asked().c_str(), HELP_CONTEXT, 999));
  EXPECT_EQ(rt::HelpWindow::Page(w), "#index") << "an unknown context leaves the reader at the index";
  EXPECT_FALSE(WinHelp(0, Asked().c_str(), HELP_HELPONHELP, 0));
  EXPECT_TRUE(WinHelp(0, Asked().c_str(), HELP_QUIT, 0));
  rt::testing::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(Window(), 0);
}

TEST_F(HelpWindowTest, UnreadableFilesAreSaidSo) {
  // This file exists but links to a topic it lacks, so parsing refuses it; fehlt.hlp is never
  // written, so reading it fails. Both must end on the same error page.
  std::ofstream(dir_ + "/kaputt.hlp") << "@topic a A\nsiehe {fehlt}\n";
  for (std::string file : {dir_ + "/kaputt.hlp", dir_ + "/fehlt.hlp"}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(WinHelp(0, file.c_str(), HELP_INDEX, 0));
    // Looks the window up by file name, since the error page belongs to the file that was asked
    // for.
    HWND w = rt::HelpWindow::Find(file);
    ASSERT_NE(w, 0) << "the window tells the user";
    EXPECT_EQ(rt::HelpWindow::Page(w), "#error");
    EXPECT_TRUE(WinHelp(0, file.c_str(), HELP_QUIT, 0));
  }
  EXPECT_FALSE(WinHelp(0, "", HELP_INDEX, 0));
  EXPECT_FALSE(WinHelp(0, nullptr, HELP_INDEX, 0));
}
