/*
 * Shows help files in windows of their own, with a strip for the index and going back, links to
 * follow and a scroll bar it draws itself. Open makes or reuses the window of a path and loads the
 * file; a map from window handle to State is what HelpProc and the public functions work on. Page
 * changes go through Show, which updates the history and lays the page out anew, and scrolling
 * goes through ScrollTo. The layout is in page coordinates: a line is drawn at its y less the
 * scroll position plus the strip's height. Scroll limits come from the layout, so it must be
 * current before scrolling.
 */
#include "shell/HelpWindow.h"

#include <algorithm>
#include <map>
#include <memory>

#include "gdi/StylePainter.h"
#include "runtime/gdi.h"
#include "runtime/gdiscope.h"
#include "runtime/messages.h"
#include "runtime/window.h"
#include "shell/HelpFile.h"
#include "shell/HelpLayout.h"

namespace rt {
namespace {

using gdi::StylePainter;

constexpr const char* kClass = "RtHelpWindow";
constexpr int kStrip = 26;          // the strip with "Inhalt" and "Zurück"
constexpr int kStripMargin = 10;
constexpr int kStripGap = 18;
constexpr COLORREF kLinkColor = RGB(0, 128, 0);
constexpr COLORREF kDisabledColor = RGB(128, 128, 128);
// The '#' keeps these two names apart from topic ids, which the parser does not allow to contain
// one; State::page can hold either kind.
constexpr const char* kIndexPage = "#index";
constexpr const char* kErrorPage = "#error";
constexpr const char* kContents = "Inhalt";
// The literal is split because 'c' is a hexadecimal digit and would be read as part of the escape.
// In Windows-1252 both labels are six bytes, the length passed wherever they are measured or
// drawn.
constexpr const char* kBack = "Zur\xFC" "ck";
constexpr int kBar = 16;            // the scroll bar at the right, below the strip
constexpr int kMinThumb = 12;
constexpr int kWheelLines = 3;      // lines per wheel notch
constexpr int kLine = 16;           // one line's scroll step

// The classic scroll codes of WM_VSCROLL.
constexpr int kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
              kTop = 6, kBottom = 7;

// The fonts belong to the State but have no destructor to free them: WM_NCDESTROY does it, or Open
// when no window comes about.
struct State {
  std::string path;
  HelpFile file;
  bool loaded = false;
  std::string error;
  std::string page = kIndexPage;
  std::vector<std::string> history;
  HelpPage layout;
  // -1 matches no real width, so the first Relayout does its work even unforced.
  int layoutWidth = -1;
  int scroll = 0;
  // Counts links in page order, as PageLinks lists them and PaintPage numbers them; a change in
  // one order has to be made in the other.
  int focus = -1;                  // index into the page's links, -1 none
  bool dragging = false;           // the scroll bar's thumb is held
  int dragOffset = 0;              // where in the thumb it was taken
  HFONT body = 0, link = 0, heading = 0;
};

// The unique_ptr keeps a State at one address while windows come and go, so references to it hold
// until its own entry is erased.
std::map<HWND, std::unique_ptr<State>>& Windows() {
  static std::map<HWND, std::unique_ptr<State>> windows;
  return windows;
}

State* Get(HWND hwnd) {
  auto it = Windows().find(hwnd);
  return it == Windows().end() ? nullptr : it->second.get();
}

HFONT Font(const State& s, HelpStyle style) {
  return style == HelpStyle::kHeading ? s.heading : style == HelpStyle::kLink ? s.link : s.body;
}

// Keeps the underline from running on under the blanks after a link. The run's width still
// includes them, so the clickable area does too.
std::string Trimmed(const std::string& t) {
  size_t e = t.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : t.substr(0, e + 1);
}

int ViewHeight(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return std::max(0, r.bottom - kStrip);
}

// A page name that is no topic of the file falls through to the index, so there is always
// something to lay out.
std::vector<HelpBlock> Blocks(const State& s) {
  if (s.page == kErrorPage) {
    std::vector<HelpBlock> blocks(3);
    blocks[0].heading = true;
    blocks[0].spans.push_back({"Hilfe", ""});
    blocks[1].spans.push_back({"Die Hilfedatei " + s.path + " kann nicht gelesen werden.", ""});
    blocks[2].spans.push_back({s.error, ""});
    return blocks;
  }
  if (s.page != kIndexPage) {
    if (const HelpTopic* t = s.file.Find(s.page)) return TopicBlocks(*t);
  }
  return IndexBlocks(s.file);
}

// Text wraps by width alone, so an unforced call at the same width returns at once. A new page or
// a reloaded file must pass force, since the width tells nothing of it. The scroll position is
// left alone; the caller has to bring it back into range.
void Relayout(HWND hwnd, State& s, bool force) {
  RECT r;
  GetClientRect(hwnd, &r);
  r.right = std::max<LONG>(0, r.right - kBar);   // the text stops short of the scroll bar
  if (!force && r.right == s.layoutWidth) return;
  rt::WindowDC dc(hwnd);
  rt::Selection withBody(dc, s.body);   // the measure below selects other fonts; this one comes back
  HelpMeasure measure = [&](HelpStyle style, std::string_view text) {
    SelectObject(dc, Font(s, style));
    SIZE size{0, 0};
    GetTextExtentPoint(dc, text.data(), static_cast<int>(text.size()), &size);
    // A word of nothing but blanks reaches the measure as an empty text; its height is taken from
    // the font so that the line keeps its size.
    if (text.empty()) {
      TEXTMETRIC tm;
      GetTextMetrics(dc, &tm);
      size.cy = tm.tmHeight;
    }
    return size;
  };
  s.layout = LayoutHelpPage(Blocks(s), r.right, measure);
  s.layoutWidth = r.right;
}

int MaxScroll(HWND hwnd, const State& s) { return std::max(0, s.layout.height - ViewHeight(hwnd)); }

// ---- The scroll bar: an arrow box at each end, the track between, a thumb as
// long as the view is a part of the page. ----

struct BarParts {
  RECT bar, up, down, thumb;   // client coordinates; thumb empty when nothing scrolls
  int track = 0;               // the track's length, arrows excluded
};

// With a client height of 420 the bar runs from 26 to 420, the arrows take 16 each and the track
// is 362. A page of 788 in a view of 394 gives a thumb of 362 * 394 / 788 = 181. At scroll 197 of
// 394 its top is 42 + 181 * 197 / 394 = 132.
BarParts Bar(HWND hwnd, const State& s) {
  RECT c;
  GetClientRect(hwnd, &c);
  BarParts p{};
  p.bar = RECT{std::max<LONG>(0, c.right - kBar), kStrip, c.right, std::max<LONG>(kStrip, c.bottom)};
  // In a very low window the arrows share the height, so they do not overlap.
  int arrow = std::min<int>(kBar, (p.bar.bottom - p.bar.top) / 2);
  p.up = RECT{p.bar.left, p.bar.top, p.bar.right, p.bar.top + arrow};
  p.down = RECT{p.bar.left, p.bar.bottom - arrow, p.bar.right, p.bar.bottom};
  p.track = std::max(0, static_cast<int>(p.down.top - p.up.bottom));
  int max = MaxScroll(hwnd, s);
  // Also keeps max, the divisor below, from being zero. Without a thumb the rectangle stays empty,
  // which painting and pressing test for.
  if (max > 0 && p.track > kMinThumb) {
    int view = ViewHeight(hwnd);
    int len = std::max(kMinThumb, p.track * view / std::max(1, s.layout.height));
    len = std::min(len, p.track);
    int top = p.up.bottom + (p.track - len) * s.scroll / max;
    p.thumb = RECT{p.bar.left, top, p.bar.right, top + len};
  }
  return p;
}

void PaintBox(HDC dc, const RECT& r) {
  StylePainter::FillSys(dc, r, COLOR_BTNFACE);
  StylePainter::Bevel(dc, r, true);
}

void PaintArrow(HDC dc, const RECT& r, bool up, bool enabled) {
  PaintBox(dc, r);
  HBRUSH b = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW);
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // Four rows, 1, 3, 5 and 7 pixels wide. Pointing up they go downwards from the tip at cy - 2,
  // pointing down they go upwards from the tip at cy + 1.
  for (int i = 0; i < 4; ++i) {
    int y = up ? cy - 2 + i : cy + 1 - i;
    RECT row{cx - i, y, cx + i + 1, y + 1};
    FillRect(dc, &row, b);
  }
}

void PaintBar(HWND hwnd, HDC dc, const State& s) {
  BarParts p = Bar(hwnd, s);
  if (IsRectEmpty(&p.bar)) return;
  // The track lighter than the boxes on it, so the thumb stands out.
  StylePainter::Fill(dc, p.bar, RGB(224, 224, 224));
  bool scrolls = MaxScroll(hwnd, s) > 0;
  PaintArrow(dc, p.up, true, scrolls && s.scroll > 0);
  PaintArrow(dc, p.down, false, scrolls && s.scroll < MaxScroll(hwnd, s));
  if (!IsRectEmpty(&p.thumb)) PaintBox(dc, p.thumb);
}

// Callers may pass any position, as it is clamped here. An unchanged position repaints nothing, so
// whoever changed something else must invalidate the window itself.
void ScrollTo(HWND hwnd, State& s, int y) {
  y = std::clamp(y, 0, MaxScroll(hwnd, s));
  if (y == s.scroll) return;
  s.scroll = y;
  InvalidateRect(hwnd, nullptr, TRUE);
}

struct LinkPlace {
  RECT rect;           // client coordinates
  std::string target;
};

// One place for each run, so a link wrapped over two lines appears twice and takes two steps of
// the Tab key. Links scrolled out of view are listed as well.
std::vector<LinkPlace> PageLinks(const State& s) {
  std::vector<LinkPlace> links;
  for (const HelpLine& line : s.layout.lines) {
    for (const HelpRun& run : line.runs) {
      if (run.link.empty()) continue;
      int top = line.y - s.scroll + kStrip;
      links.push_back({{run.x, top, run.x + run.width, top + line.height}, run.link});
    }
  }
  return links;
}

// Measured in the link font because the labels are painted in it; painting and clicking both ask
// here and so agree on the places. A text 16 high is centred at (26 - 16) / 2 = 5. Any which but 0
// means the back label.
RECT StripRect(HWND hwnd, const State& s, int which) {
  SIZE a{0, 0}, b{0, 0};
  {
    rt::WindowDC dc(hwnd);
    rt::Selection withLink(dc, s.link);
    GetTextExtentPoint(dc, kContents, 6, &a);
    GetTextExtentPoint(dc, kBack, 6, &b);
  }
  int top = (kStrip - a.cy) / 2;
  if (which == 0) return {kStripMargin, top, kStripMargin + a.cx, top + a.cy};
  int x = kStripMargin + a.cx + kStripGap;
  return {x, top, x + b.cx, top + b.cy};
}

void Show(HWND hwnd, State& s, const std::string& page, bool remember) {
  // Neither a repeated page nor the error page enters the history, so each step back leads to a
  // different, readable page.
  if (remember && page != s.page && s.page != kErrorPage) s.history.push_back(s.page);
  s.page = page;
  s.scroll = 0;
  s.focus = -1;
  Relayout(hwnd, s, true);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void GoBack(HWND hwnd, State& s) {
  if (s.history.empty()) return;
  // A copy, since pop_back destroys the string that back() refers to.
  std::string page = s.history.back();
  s.history.pop_back();
  // Not remembered, or going back would put the page just left on the history and the next step
  // would return to it.
  Show(hwnd, s, page, false);
}

void Follow(HWND hwnd, State& s, const std::string& target) {
  if (s.file.Find(target)) Show(hwnd, s, target, true);
}

void MoveFocus(HWND hwnd, State& s, bool backwards) {
  std::vector<LinkPlace> links = PageLinks(s);
  if (links.empty()) return;
  int n = static_cast<int>(links.size());
  // Adding n - 1 steps back without a negative remainder: of three links, 0 becomes (0 + 2) % 3 =
  // 2. With none marked, Tab starts at the first link and Shift+Tab at the last.
  s.focus = s.focus < 0 ? (backwards ? n - 1 : 0) : (s.focus + (backwards ? n - 1 : 1)) % n;
  // Bring the marked link into view.
  const RECT& r = links[s.focus].rect;
  int view = ViewHeight(hwnd);
  // Scrolls by just what is hidden: a link whose top is at 10 lies 16 above the strip's edge at
  // 26, so the page moves by 16.
  if (r.top < kStrip) ScrollTo(hwnd, s, s.scroll - (kStrip - r.top));
  else if (r.bottom > kStrip + view) ScrollTo(hwnd, s, s.scroll + (r.bottom - kStrip - view));
  // Needed even when ScrollTo has done so for a scroll, because the focus rectangle moves without
  // one too.
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The page, the strip and the bar; the fonts it selects go with it.
void PaintPage(HWND hwnd, HDC dc, State& s) {
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  rt::Selection withBody(dc, s.body);

  int linkNo = 0;
  for (const HelpLine& line : s.layout.lines) {
    int top = line.y - s.scroll + kStrip;
    if (top + line.height <= kStrip || top >= client.bottom) {
      // Skipped lines still count their links, or linkNo would no longer match the focus index
      // further down the page.
      for (const HelpRun& run : line.runs) linkNo += run.link.empty() ? 0 : 1;
      continue;
    }
    for (const HelpRun& run : line.runs) {
      SelectObject(dc, Font(s, run.style));
      SetTextColor(dc, run.link.empty() ? GetSysColor(COLOR_WINDOWTEXT) : kLinkColor);
      std::string text = run.link.empty() ? run.text : Trimmed(run.text);
      TextOut(dc, run.x, top, text.c_str(), static_cast<int>(text.size()));
      if (!run.link.empty()) {
        if (linkNo == s.focus) {
          RECT f{run.x - 1, top, run.x + run.width + 1, top + line.height};
          DrawFocusRect(dc, &f);
        }
        ++linkNo;
      }
    }
  }

  // The strip goes over whatever scrolled beneath it.
  RECT strip{0, 0, client.right, kStrip};
  FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
  RECT rule{0, kStrip - 1, client.right, kStrip};
  FillRect(dc, &rule, GetSysColorBrush(COLOR_BTNSHADOW));
  SelectObject(dc, s.link);
  RECT a = StripRect(hwnd, s, 0), b = StripRect(hwnd, s, 1);
  // On the index page the label is grey, but a click on it still goes through Show and returns to
  // the top.
  SetTextColor(dc, s.page == kIndexPage || !s.loaded ? kDisabledColor : kLinkColor);
  TextOut(dc, a.left, a.top, kContents, 6);
  SetTextColor(dc, s.history.empty() ? kDisabledColor : kLinkColor);
  TextOut(dc, b.left, b.top, kBack, 6);

  PaintBar(hwnd, dc, s);
}

void Paint(HWND hwnd, State& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  // Catches a width that changed without a layout; at the same width it costs little.
  Relayout(hwnd, s, false);
  PaintPage(hwnd, dc, s);
  EndPaint(hwnd, &ps);
}

void Click(HWND hwnd, State& s, POINT pt) {
  // The strip is dealt with first, since the rectangles of links scrolled beneath it reach into
  // this area and would take the click.
  if (pt.y < kStrip) {
    RECT a = StripRect(hwnd, s, 0), b = StripRect(hwnd, s, 1);
    if (PtInRect(&a, pt) && s.loaded) Show(hwnd, s, kIndexPage, true);
    else if (PtInRect(&b, pt)) GoBack(hwnd, s);
    return;
  }
  for (const LinkPlace& l : PageLinks(s)) {
    if (PtInRect(&l.rect, pt)) {
      Follow(hwnd, s, l.target);
      return;
    }
  }
}

// One scroll step by the classic scroll codes; `line` is the step of one line.
void ScrollBy(HWND hwnd, State& s, int code, int line, int pos) {
  // A page step keeps one line in sight: a view of 394 and a line of 16 give 378. In a tiny window
  // it is still at least one line.
  int page = std::max(line, ViewHeight(hwnd) - line);
  switch (code) {
    case kLineUp: ScrollTo(hwnd, s, s.scroll - line); break;
    case kLineDown: ScrollTo(hwnd, s, s.scroll + line); break;
    case kPageUp: ScrollTo(hwnd, s, s.scroll - page); break;
    case kPageDown: ScrollTo(hwnd, s, s.scroll + page); break;
    case kThumbPosition:
    // The position is the scroll offset itself, in pixels, not a place on the track.
    case kThumbTrack: ScrollTo(hwnd, s, pos); break;
    case kTop: ScrollTo(hwnd, s, 0); break;
    case kBottom: ScrollTo(hwnd, s, MaxScroll(hwnd, s)); break;
    default: break;
  }
}

void VScroll(HWND hwnd, State& s, int code, int pos) { ScrollBy(hwnd, s, code, kLine, pos); }

// A press in the scroll bar: an arrow steps a line, the track beside the thumb
// a page, the thumb is taken to drag. Answers whether the press was the bar's.
bool BarPress(HWND hwnd, State& s, POINT pt) {
  BarParts p = Bar(hwnd, s);
  if (!PtInRect(&p.bar, pt)) return false;
  if (PtInRect(&p.up, pt)) VScroll(hwnd, s, kLineUp, 0);
  else if (PtInRect(&p.down, pt)) VScroll(hwnd, s, kLineDown, 0);
  else if (IsRectEmpty(&p.thumb)) return true;
  else if (pt.y < p.thumb.top) VScroll(hwnd, s, kPageUp, 0);
  else if (pt.y >= p.thumb.bottom) VScroll(hwnd, s, kPageDown, 0);
  else {
    // The distance from the thumb's top is kept so the thumb does not jump to the pointer: taken
    // at 140 with its top at 132, it is 8. The capture brings the moves and the release here even
    // outside the window.
    s.dragging = true;
    s.dragOffset = pt.y - p.thumb.top;
    SetCapture(hwnd);
  }
  return true;
}

// Turns Bar's thumb formula round. With a track of 362, a thumb of 181, a limit of 394 and an
// offset of 8, the pointer at 180 puts the thumb at 180 - 8 - 42 = 130 and the page at 394 * 130 /
// 181 = 282.
void BarDrag(HWND hwnd, State& s, POINT pt) {
  BarParts p = Bar(hwnd, s);
  int len = p.thumb.bottom - p.thumb.top;
  int room = p.track - len;
  // No room means the thumb fills the track, and the division below would be by zero.
  if (room <= 0) return;
  int top = std::clamp(static_cast<int>(pt.y - s.dragOffset - p.up.bottom), 0, room);
  ScrollTo(hwnd, s, MaxScroll(hwnd, s) * top / room);
}

// Turning forward gives a positive delta and moves towards the top: 120 takes 120 * 3 * 16 / 120 =
// 48 pixels off the position.
void Wheel(HWND hwnd, State& s, int delta) {
  // A notch (WHEEL_DELTA) is three lines; a fine wheel's part-notches add up.
  ScrollTo(hwnd, s, s.scroll - delta * kWheelLines * kLine / WHEEL_DELTA);
}

void Key(HWND hwnd, State& s, WPARAM vk) {
  // The last line's height, because the first line is the heading with its larger font. The mouse
  // uses the fixed kLine instead.
  int line = std::max(1, s.layout.lines.empty() ? 16 : s.layout.lines.back().height);
  switch (vk) {
    case VK_UP: ScrollBy(hwnd, s, kLineUp, line, 0); break;
    case VK_DOWN: ScrollBy(hwnd, s, kLineDown, line, 0); break;
    case VK_PRIOR: ScrollBy(hwnd, s, kPageUp, line, 0); break;
    case VK_NEXT: ScrollBy(hwnd, s, kPageDown, line, 0); break;
    case VK_HOME: ScrollBy(hwnd, s, kTop, line, 0); break;
    case VK_END: ScrollBy(hwnd, s, kBottom, line, 0); break;
    case VK_TAB: MoveFocus(hwnd, s, GetKeyState(VK_SHIFT) < 0); break;
    case VK_RETURN: {
      std::vector<LinkPlace> links = PageLinks(s);
      // With no link marked, focus is -1 and Enter does nothing.
      if (s.focus >= 0 && s.focus < static_cast<int>(links.size())) Follow(hwnd, s, links[s.focus].target);
      break;
    }
    case VK_BACK: GoBack(hwnd, s); break;
    // Posted, not sent, so the window is not destroyed while this handler is still using its
    // State.
    case VK_ESCAPE: PostMessage(hwnd, WM_CLOSE, 0, 0); break;
    default: break;
  }
}

LRESULT CALLBACK HelpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  State* s = Get(hwnd);
  // Covers messages during creation, before Open has entered the State, and those after
  // WM_NCDESTROY has erased it.
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd, *s);
      return 0;
    case WM_ERASEBKGND:
      return 1;   // the paint fills everything
    case WM_SIZE:
      Relayout(hwnd, *s, false);
      // A wider window can make the page shorter, so the old position is clamped again, after the
      // layout that sets the new limit.
      ScrollTo(hwnd, *s, s->scroll);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (!BarPress(hwnd, *s, pt)) Click(hwnd, *s, pt);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->dragging) BarDrag(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      if (s->dragging) {
        s->dragging = false;
        // Another window may have taken the capture in the meantime; it is not to lose it here.
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_MOUSEWHEEL:
      // The cast restores the sign: a delta of -120 arrives as 65416 in the unsigned high word.
      Wheel(hwnd, *s, static_cast<int16_t>(HIWORD(wParam)));
      return 0;
    case WM_KEYDOWN:
      Key(hwnd, *s, wParam);
      return 0;
    case WM_VSCROLL:
      // The code is the whole wParam and the position the signed low word of lParam; senders have
      // to pack them this way.
      VScroll(hwnd, *s, static_cast<int>(wParam), static_cast<int16_t>(LOWORD(lParam)));
      return 0;
    case WM_NCDESTROY: {
      DeleteObject(s->body);
      DeleteObject(s->link);
      DeleteObject(s->heading);
      // The erase destroys the State, so the fonts go first and s must not be used afterwards.
      Windows().erase(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// The negative height asks for the size of the characters, not of the cell with its internal
// leading.
HFONT MakeFont(int height, int weight, bool underline) {
  return CreateFont(-height, 0, 0, 0, weight, 0, underline ? 1 : 0, 0, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
}

// A file without a title, or one that failed to load, goes by its name: "/a/play.hlp" gives "Hilfe
// - play.hlp".
std::string Caption(const State& s) {
  if (s.loaded && !s.file.Title().empty()) return s.file.Title();
  size_t slash = s.path.rfind('/');
  return "Hilfe - " + (slash == std::string::npos ? s.path : s.path.substr(slash + 1));
}

// The history goes because its ids belong to the earlier content. The layout is still the old one,
// so the caller must lay out again before painting.
void Load(State& s) {
  s.loaded = s.file.Load(s.path, &s.error);
  s.history.clear();
  s.page = s.loaded ? kIndexPage : kErrorPage;
}

}  // namespace

// Compares paths byte for byte: two spellings of one file get two windows.
HWND HelpWindow::Find(const std::string& path) {
  for (auto& [hwnd, state] : Windows()) {
    if (state->path == path && IsWindow(hwnd)) return hwnd;
  }
  return 0;
}

std::vector<HWND> HelpWindow::All() {
  std::vector<HWND> all;
  for (auto& entry : Windows()) all.push_back(entry.first);
  return all;
}

// A file that cannot be read still gets a window, showing the error page, and sets *loaded to
// false. A result of 0 leaves *loaded untouched, so look at the handle first. loaded must not be
// null.
HWND HelpWindow::Open(const std::string& path, bool* loaded) {
  HWND hwnd = Find(path);
  if (!hwnd) {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = HelpProc;
      wc.hCursor = LoadCursor(0, IDC_ARROW);
      wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
      wc.lpszClassName = kClass;
      // registered stays false after a failure, so the next Open tries again.
      if (!RegisterClass(&wc)) return 0;
      registered = true;
    }
    auto state = std::make_unique<State>();
    state->path = path;
    state->body = MakeFont(14, FW_NORMAL, false);
    state->link = MakeFont(14, FW_NORMAL, true);
    state->heading = MakeFont(18, FW_BOLD, false);
    // Comes before the window is created because the caption depends on the file's title.
    Load(*state);
    std::string caption = Caption(*state);
    // The state is in place before the first message arrives.
    // Wide enough for the scroll bar beside a text as wide as before it had one.
    hwnd = CreateWindow(kClass, caption.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480 + kBar, 420, 0, 0,
                        0, nullptr);
    if (!hwnd) {
      DeleteObject(state->body);
      DeleteObject(state->link);
      DeleteObject(state->heading);
      return 0;
    }
    // From here on HelpProc finds the State. Size messages during creation had the default
    // handling, so the first layout is made explicitly before the window is shown.
    Windows()[hwnd] = std::move(state);
    Relayout(hwnd, *Get(hwnd), true);
    ShowWindow(hwnd, SW_SHOWNORMAL);
  } else {
    State& s = *Get(hwnd);
    // Opening a path again rereads the file, so changes on disk appear, and returns to the index
    // with an empty history.
    Load(s);
    SetWindowText(hwnd, Caption(s).c_str());
    Show(hwnd, s, s.page, false);
    if (IsIconic(hwnd)) OpenIcon(hwnd);
  }
  BringWindowToTop(hwnd);
  SetActiveWindow(hwnd);
  SetFocus(hwnd);
  UpdateWindow(hwnd);
  *loaded = Get(hwnd)->loaded;
  return hwnd;
}

void HelpWindow::ShowIndex(HWND window) {
  State* s = Get(window);
  if (s && s->loaded) Show(window, *s, kIndexPage, true);
}

bool HelpWindow::ShowTopic(HWND window, const std::string& id) {
  State* s = Get(window);
  if (!s || !s->loaded) return false;
  const HelpTopic* t = s->file.Find(id);
  if (!t) return false;
  // Passes the file's own spelling, not the caller's: asked for PLAY while on play, Show sees the
  // same page and adds nothing to the history.
  Show(window, *s, t->id, true);
  return true;
}

bool HelpWindow::ShowContext(HWND window, long context) {
  State* s = Get(window);
  if (!s || !s->loaded) return false;
  const HelpTopic* t = s->file.FindContext(context);
  return t && ShowTopic(window, t->id);
}

bool HelpWindow::ShowKeyword(HWND window, const std::string& prefix) {
  State* s = Get(window);
  // An empty prefix would match the first index entry, so it is refused here.
  if (!s || !s->loaded || prefix.empty()) return false;
  const HelpIndexEntry* e = s->file.FindKeyword(prefix);
  return e && ShowTopic(window, e->topic);
}

std::string HelpWindow::Page(HWND window) {
  State* s = Get(window);
  return s ? s->page : std::string();
}

int HelpWindow::Scroll(HWND window) {
  State* s = Get(window);
  return s ? s->scroll : 0;
}

std::vector<std::pair<RECT, std::string>> HelpWindow::Links(HWND window) {
  std::vector<std::pair<RECT, std::string>> out;
  State* s = Get(window);
  if (!s) return out;
  RECT client;
  GetClientRect(window, &client);
  for (const LinkPlace& l : PageLinks(*s)) {
    // Leaves out links that are partly under the strip or cut off at the lower edge, though
    // PageLinks lists them.
    if (l.rect.top >= kStrip && l.rect.bottom <= client.bottom) out.push_back({l.rect, l.target});
  }
  return out;
}

}  // namespace rt
