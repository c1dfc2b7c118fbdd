#include "shell/HelpWindow.h"

#include <algorithm>
#include <map>
#include <memory>

#include "runtime/gdi.h"
#include "runtime/messages.h"
#include "runtime/window.h"
#include "shell/HelpFile.h"
#include "shell/HelpLayout.h"

namespace rt {
namespace {

constexpr const char* kClass = "RtHelpWindow";
constexpr int kStrip = 26;          // the strip with "Inhalt" and "Zurück"
constexpr int kStripMargin = 10;
constexpr int kStripGap = 18;
constexpr int kBar = 16;            // the scroll bar at the right of the page
constexpr int kMinThumb = 12;
constexpr int kBarOverlap = 10;     // the page's right margin lies under the bar
constexpr COLORREF kLinkColor = RGB(0, 128, 0);
constexpr COLORREF kDisabledColor = RGB(128, 128, 128);
constexpr const char* kIndexPage = "#index";
constexpr const char* kErrorPage = "#error";
constexpr const char* kContents = "Inhalt";
constexpr const char* kBack = "Zur\xFC" "ck";

// The classic scroll codes of WM_VSCROLL.
constexpr int kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
              kTop = 6, kBottom = 7;

struct State {
  std::string path;
  HelpFile file;
  bool loaded = false;
  std::string error;
  std::string page = kIndexPage;
  std::vector<std::string> history;
  HelpPage layout;
  int layoutWidth = -1;
  int scroll = 0;
  int focus = -1;                  // index into the page's links, -1 none
  int dragFrom = -1;               // thumb drag: the mouse's y at its start, -1 none
  int dragScroll = 0;              // the scroll offset when the drag began
  HFONT body = 0, link = 0, heading = 0;
};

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

std::string Trimmed(const std::string& t) {
  size_t e = t.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : t.substr(0, e + 1);
}

int ViewHeight(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return std::max(0, r.bottom - kStrip);
}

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

void Relayout(HWND hwnd, State& s, bool force) {
  RECT r;
  GetClientRect(hwnd, &r);
  if (!force && r.right == s.layoutWidth) return;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, s.body);
  HelpMeasure measure = [&](HelpStyle style, std::string_view text) {
    SelectObject(dc, Font(s, style));
    SIZE size{0, 0};
    GetTextExtentPoint(dc, text.data(), static_cast<int>(text.size()), &size);
    if (text.empty()) {
      TEXTMETRIC tm;
      GetTextMetrics(dc, &tm);
      size.cy = tm.tmHeight;
    }
    return size;
  };
  // The page's right margin gives way to the scroll bar, shown or not, so
  // that lines do not wrap anew when a page grows longer than the window.
  s.layout = LayoutHelpPage(Blocks(s), std::max(0, static_cast<int>(r.right) - kBar + kBarOverlap), measure);
  s.layoutWidth = r.right;
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
}

int MaxScroll(HWND hwnd, const State& s) { return std::max(0, s.layout.height - ViewHeight(hwnd)); }

void ScrollTo(HWND hwnd, State& s, int y) {
  y = std::clamp(y, 0, MaxScroll(hwnd, s));
  if (y == s.scroll) return;
  s.scroll = y;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The scroll bar, present while the page is taller than the view: arrows at
// both ends, the thumb in the track between them sized by the part in view.
struct BarGeometry {
  bool present = false;
  RECT bar{}, up{}, down{}, thumb{};
  int travel = 0;   // pixels the thumb can move
};

BarGeometry Bar(HWND hwnd, const State& s) {
  BarGeometry g;
  RECT r;
  GetClientRect(hwnd, &r);
  int view = ViewHeight(hwnd), max = MaxScroll(hwnd, s);
  if (max <= 0 || view < 3 * kBar) return g;
  g.present = true;
  g.bar = {r.right - kBar, kStrip, r.right, r.bottom};
  g.up = {g.bar.left, g.bar.top, g.bar.right, g.bar.top + kBar};
  g.down = {g.bar.left, g.bar.bottom - kBar, g.bar.right, g.bar.bottom};
  int track = view - 2 * kBar;
  int thumb = std::clamp(track * view / std::max(1, s.layout.height), kMinThumb, track);
  g.travel = track - thumb;
  int top = g.up.bottom + (g.travel * s.scroll + max / 2) / max;
  g.thumb = {g.bar.left, top, g.bar.right, top + thumb};
  return g;
}

void RaisedBox(HDC dc, const RECT& r) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  RECT line{r.left, r.top, r.right, r.top + 1};
  FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  line = {r.left, r.top, r.left + 1, r.bottom};
  FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  line = {r.left, r.bottom - 1, r.right, r.bottom};
  FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
  line = {r.right - 1, r.top, r.right, r.bottom};
  FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
}

void Arrow(HDC dc, const RECT& r, bool up) {
  RaisedBox(dc, r);
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  POINT p[3] = {{cx - 4, up ? cy + 2 : cy - 2}, {cx + 4, up ? cy + 2 : cy - 2}, {cx, up ? cy - 2 : cy + 2}};
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Polygon(dc, p, 3);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

void PaintBar(HWND hwnd, HDC dc, const State& s) {
  BarGeometry g = Bar(hwnd, s);
  if (!g.present) return;
  RECT track{g.bar.left, g.up.bottom, g.bar.right, g.down.top};
  FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
  Arrow(dc, g.up, true);
  Arrow(dc, g.down, false);
  RaisedBox(dc, g.thumb);
}

struct LinkPlace {
  RECT rect;           // client coordinates
  std::string target;
};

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

RECT StripRect(HWND hwnd, const State& s, int which) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, s.link);
  SIZE a{0, 0}, b{0, 0};
  GetTextExtentPoint(dc, kContents, 6, &a);
  GetTextExtentPoint(dc, kBack, 6, &b);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  int top = (kStrip - a.cy) / 2;
  if (which == 0) return {kStripMargin, top, kStripMargin + a.cx, top + a.cy};
  int x = kStripMargin + a.cx + kStripGap;
  return {x, top, x + b.cx, top + b.cy};
}

void Show(HWND hwnd, State& s, const std::string& page, bool remember) {
  if (remember && page != s.page && s.page != kErrorPage) s.history.push_back(s.page);
  s.page = page;
  s.scroll = 0;
  s.focus = -1;
  Relayout(hwnd, s, true);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void GoBack(HWND hwnd, State& s) {
  if (s.history.empty()) return;
  std::string page = s.history.back();
  s.history.pop_back();
  Show(hwnd, s, page, false);
}

void Follow(HWND hwnd, State& s, const std::string& target) {
  if (s.file.Find(target)) Show(hwnd, s, target, true);
}

void MoveFocus(HWND hwnd, State& s, bool backwards) {
  std::vector<LinkPlace> links = PageLinks(s);
  if (links.empty()) return;
  int n = static_cast<int>(links.size());
  s.focus = s.focus < 0 ? (backwards ? n - 1 : 0) : (s.focus + (backwards ? n - 1 : 1)) % n;
  // Bring the marked link into view.
  const RECT& r = links[s.focus].rect;
  int view = ViewHeight(hwnd);
  if (r.top < kStrip) ScrollTo(hwnd, s, s.scroll - (kStrip - r.top));
  else if (r.bottom > kStrip + view) ScrollTo(hwnd, s, s.scroll + (r.bottom - kStrip - view));
  InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HWND hwnd, State& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  Relayout(hwnd, s, false);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc, s.body);

  int linkNo = 0;
  for (const HelpLine& line : s.layout.lines) {
    int top = line.y - s.scroll + kStrip;
    if (top + line.height <= kStrip || top >= client.bottom) {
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

  PaintBar(hwnd, dc, s);

  // The strip goes over whatever scrolled beneath it.
  RECT strip{0, 0, client.right, kStrip};
  FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
  RECT rule{0, kStrip - 1, client.right, kStrip};
  FillRect(dc, &rule, GetSysColorBrush(COLOR_BTNSHADOW));
  SelectObject(dc, s.link);
  RECT a = StripRect(hwnd, s, 0), b = StripRect(hwnd, s, 1);
  SetTextColor(dc, s.page == kIndexPage || !s.loaded ? kDisabledColor : kLinkColor);
  TextOut(dc, a.left, a.top, kContents, 6);
  SetTextColor(dc, s.history.empty() ? kDisabledColor : kLinkColor);
  TextOut(dc, b.left, b.top, kBack, 6);

  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

void Click(HWND hwnd, State& s, POINT pt) {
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
  int page = std::max(line, ViewHeight(hwnd) - line);
  switch (code) {
    case kLineUp: ScrollTo(hwnd, s, s.scroll - line); break;
    case kLineDown: ScrollTo(hwnd, s, s.scroll + line); break;
    case kPageUp: ScrollTo(hwnd, s, s.scroll - page); break;
    case kPageDown: ScrollTo(hwnd, s, s.scroll + page); break;
    case kThumbPosition:
    case kThumbTrack: ScrollTo(hwnd, s, pos); break;
    case kTop: ScrollTo(hwnd, s, 0); break;
    case kBottom: ScrollTo(hwnd, s, MaxScroll(hwnd, s)); break;
    default: break;
  }
}

void VScroll(HWND hwnd, State& s, int code, int pos) { ScrollBy(hwnd, s, code, 16, pos); }

// A press on the scroll bar: the arrows step a line, the track a page, the
// thumb is dragged. Answers whether the point was on the bar.
bool BarDown(HWND hwnd, State& s, POINT pt) {
  BarGeometry g = Bar(hwnd, s);
  if (!g.present || !PtInRect(&g.bar, pt)) return false;
  if (PtInRect(&g.up, pt)) VScroll(hwnd, s, kLineUp, 0);
  else if (PtInRect(&g.down, pt)) VScroll(hwnd, s, kLineDown, 0);
  else if (pt.y < g.thumb.top) VScroll(hwnd, s, kPageUp, 0);
  else if (pt.y >= g.thumb.bottom) VScroll(hwnd, s, kPageDown, 0);
  else {
    s.dragFrom = pt.y;
    s.dragScroll = s.scroll;
    SetCapture(hwnd);
  }
  return true;
}

void BarDrag(HWND hwnd, State& s, POINT pt) {
  if (s.dragFrom < 0) return;
  BarGeometry g = Bar(hwnd, s);
  if (!g.present || g.travel <= 0) return;
  int max = MaxScroll(hwnd, s);
  ScrollTo(hwnd, s, s.dragScroll + (pt.y - s.dragFrom) * max / g.travel);
}

void EndDrag(State& s) {
  if (s.dragFrom < 0) return;
  s.dragFrom = -1;
  ReleaseCapture();
}

void Key(HWND hwnd, State& s, WPARAM vk) {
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
      if (s.focus >= 0 && s.focus < static_cast<int>(links.size())) Follow(hwnd, s, links[s.focus].target);
      break;
    }
    case VK_BACK: GoBack(hwnd, s); break;
    case VK_ESCAPE: PostMessage(hwnd, WM_CLOSE, 0, 0); break;
    default: break;
  }
}

LRESULT CALLBACK HelpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  State* s = Get(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd, *s);
      return 0;
    case WM_ERASEBKGND:
      return 1;   // the paint fills everything
    case WM_SIZE:
      Relayout(hwnd, *s, false);
      ScrollTo(hwnd, *s, s->scroll);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (!BarDown(hwnd, *s, pt)) Click(hwnd, *s, pt);
      return 0;
    }
    case WM_MOUSEMOVE:
      BarDrag(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      EndDrag(*s);
      return 0;
    case WM_CANCELMODE:
      EndDrag(*s);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
      Key(hwnd, *s, wParam);
      return 0;
    case WM_VSCROLL:
      VScroll(hwnd, *s, static_cast<int>(wParam), static_cast<int16_t>(LOWORD(lParam)));
      return 0;
    case WM_NCDESTROY: {
      DeleteObject(s->body);
      DeleteObject(s->link);
      DeleteObject(s->heading);
      Windows().erase(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

HFONT MakeFont(int height, int weight, bool underline) {
  return CreateFont(-height, 0, 0, 0, weight, 0, underline ? 1 : 0, 0, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
}

std::string Caption(const State& s) {
  if (s.loaded && !s.file.Title().empty()) return s.file.Title();
  size_t slash = s.path.rfind('/');
  return "Hilfe - " + (slash == std::string::npos ? s.path : s.path.substr(slash + 1));
}

void Load(State& s) {
  s.loaded = s.file.Load(s.path, &s.error);
  s.history.clear();
  s.page = s.loaded ? kIndexPage : kErrorPage;
}

}  // namespace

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
      if (!RegisterClass(&wc)) return 0;
      registered = true;
    }
    auto state = std::make_unique<State>();
    state->path = path;
    state->body = MakeFont(14, FW_NORMAL, false);
    state->link = MakeFont(14, FW_NORMAL, true);
    state->heading = MakeFont(18, FW_BOLD, false);
    Load(*state);
    std::string caption = Caption(*state);
    // The state is in place before the first message arrives.
    hwnd = CreateWindow(kClass, caption.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480, 420, 0, 0,
                        0, nullptr);
    if (!hwnd) {
      DeleteObject(state->body);
      DeleteObject(state->link);
      DeleteObject(state->heading);
      return 0;
    }
    Windows()[hwnd] = std::move(state);
    Relayout(hwnd, *Get(hwnd), true);
    ShowWindow(hwnd, SW_SHOWNORMAL);
  } else {
    State& s = *Get(hwnd);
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
    if (l.rect.top >= kStrip && l.rect.bottom <= client.bottom) out.push_back({l.rect, l.target});
  }
  return out;
}

}  // namespace rt
