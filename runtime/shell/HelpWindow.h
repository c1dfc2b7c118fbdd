// The runtime's help window (class "RtHelpWindow"): one top-level window a
// help file, showing the file's index or one of its topics.
//
// A strip at the top holds "Inhalt" (the index) and "Zurück" (the page
// before); below it the page scrolls. Links are green and underlined, as help
// links always were. Mouse: a click on a link opens it; a page taller than the
// window has a scroll bar at its right (arrows step a line, the track a page,
// the thumb drags). Keys: Up, Down, PgUp, PgDn, Home, End scroll; Tab
// and Shift+Tab move between the visible links and Enter opens the one marked;
// Backspace goes back; Escape closes.
// WM_VSCROLL with the classic SB_ codes scrolls as well.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/types.h"

namespace rt {

class HelpWindow {
 public:
  // The window for the help file at `path` (already resolved), made when
  // there is none; it reads the file again each time it is asked. Answers 0
  // only when no window could be made. `loaded` tells whether the file was
  // read; when not, the window shows why.
  static HWND Open(const std::string& path, bool* loaded);
  static HWND Find(const std::string& path);
  static std::vector<HWND> All();

  // What to show: the index, a topic (by id, context number or keyword).
  static void ShowIndex(HWND window);
  static bool ShowTopic(HWND window, const std::string& id);
  static bool ShowContext(HWND window, long context);
  static bool ShowKeyword(HWND window, const std::string& prefix);

  // For tests: the page shown ("#index", a topic id, or "#error"), the
  // scroll offset in pixels, and the visible links with their client rectangles.
  static std::string Page(HWND window);
  static int Scroll(HWND window);
  static std::vector<std::pair<RECT, std::string>> Links(HWND window);
};

}  // namespace rt
