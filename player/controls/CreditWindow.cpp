/*
 * Shows a picture and, after a double click, scrolls the credits up through the window. Everything
 * lies on one tall strip: the picture, the lines below it, then the picture again. offset_ says
 * how far the strip has moved up; OnTimer advances it and scrolls the pixels, and Paint draws
 * whichever part of the strip has come into view. Past the end of the pass the offset returns to 0
 * and the timer stops.
 */
#include "player/controls/CreditWindow.h"

#include <cstring>

#include "runtime/gdiscope.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {

// Told in the manner of a film's opening crawl. In Windows-1252, as every text
// the runtime draws: a UTF-8 umlaut would show as two characters.
const char* const kCredits[CreditWindow::kLines] = {
    "",
    "Vor langer Zeit, in einer weit,",
    "weit entfernten Galaxis ...",
    "",
    "Es herrscht Aufruhr im Reich",
    "der Software. Das m\xE4" "chtige",
    "Imperium der Fenster hat alle",
    "Laufwerke der Galaxis besetzt.",
    "",
    "Nur eine kleine Schar von",
    "Rebellen leistet Widerstand.",
    "Ihre Waffe: ein CD-Player,",
    "der jede Scheibe kennt, die",
    "er je gesehen hat.",
    "",
    "In geheimen Datenbanken",
    "sammeln die Rebellen Titel",
    "und Interpreten, Spur um Spur,",
    "um eines Tages die Musik",
    "der Galaxis zu befreien ...",
    "",
    "",
    "",
    "Entwickelt von",
    "dem Diskora-Team",
    "",
    "",
    "Getestet haben:",
    "",
    "Ritter der Tafelrunde",
    "J\xFCrgen K\xF6hler",
    "der jeden Knopf dreimal dr\xFC" "ckt",
    "",
    "Gro\xDFmeister der Abst\xFCrze",
    "Anja Wei\xDF",
    "die keinen Fehler \xFC" "bersieht",
    "",
    "H\xFCterin der Datenbank",
    "Petra Sch\xE4" "fer",
    "die tausend CDs eingab",
    "",
    "Lordsiegelbewahrer",
    "Max \xDC" "bermuth",
    "der jede Schublade aufzieht",
    "",
    "",
    "",
    "M\xF6ge die Musik",
    "mit Euch sein!",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

}  // namespace

const fw::MessageMap CreditWindow::kMessageMap{&fw::Window::kMessageMap, {
    fw::OnMessage<&CreditWindow::OnDoubleClick>(WM_LBUTTONDBLCLK),
    fw::OnMessage<&CreditWindow::OnTimer>(WM_TIMER),
    fw::OnMessage<&CreditWindow::OnDestroy>(WM_DESTROY),
}};

// An index outside the table gives an empty string rather than a null pointer.
const char* CreditWindow::Line(int i) { return i >= 0 && i < kLines ? kCredits[i] : ""; }

CreditWindow::CreditWindow(fw::Window* parent, const char* picture) : fw::Window(parent, nullptr) {
  Attr.style = WS_CHILD | WS_VISIBLE;
  Attr.x = 10;
  Attr.y = 10;
  Attr.w = 250;
  Attr.h = 100;
  picture_ = LoadBitmap(rt::ProgramInstance(), picture);
  if (!picture_) {
    // Leaves before anything is measured, so the picture's size and the line height are not set
    // from a missing bitmap.
    Status = -1;
    return;
  }
  BITMAP bm{};
  GetObject(picture_, sizeof bm, &bm);
  pictureWidth_ = bm.bmWidth;
  pictureHeight_ = bm.bmHeight;
  TEXTMETRIC tm{};
  {
    rt::WindowDC screen(0);
    rt::Selection withFont(screen, GetStockObject(ANSI_VAR_FONT));
    GetTextMetrics(screen, &tm);
  }
  lineHeight_ = tm.tmHeight + tm.tmExternalLeading + 9;
}

CreditWindow::~CreditWindow() {
  if (picture_) DeleteObject(picture_);
}

// Windows sends WM_LBUTTONDBLCLK only to classes with CS_DBLCLKS, so the scroll could not be
// started without it. The black background matches the colour behind the text.
void CreditWindow::GetWindowClass(WNDCLASS& wc) {
  fw::Window::GetWindowClass(wc);
  wc.style = CS_DBLCLKS | CS_BYTEALIGNWINDOW;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

// The size given in the constructor is provisional; here the window takes the picture's own, which
// the constructor has measured by then.
void CreditWindow::SetupWindow() {
  fw::Window::SetupWindow();
  SetWindowPos(Handle(), 0, 0, 0, pictureWidth_, pictureHeight_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                                                                     SWP_NOREDRAW);
}

void CreditWindow::Paint(HDC dc, PAINTSTRUCT& ps) {
  RECT area = ps.rcPaint;
  // From here on the area is in strip coordinates, and the shifted viewport origin lets the
  // drawing below use them as well.
  area.top += offset_;
  area.bottom += offset_;
  int saved = SaveDC(dc);
  OffsetViewportOrg(dc, 0, -offset_);
  const int w = pictureWidth_, h = pictureHeight_;
  rt::MemoryDC mem(dc, picture_);
  if (area.top < h && area.bottom > 0) BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
  if (offset_ > 0 && lineHeight_ > 0) {
    int first = std::max(0, static_cast<int>((area.top - h) / lineHeight_));
    int last = (area.bottom - h) / lineHeight_;
    if (first < kLines) {
      SetTextColor(dc, RGB(255, 255, 255));
      SetBkColor(dc, RGB(0, 0, 0));
      SetTextAlign(dc, TA_CENTER | TA_TOP);
      SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
      for (int i = first; i <= last && i < kLines; ++i)
        TextOut(dc, w / 2, h + i * lineHeight_, kCredits[i], static_cast<int>(std::strlen(kCredits[i])));
    }
    if (h + kLines * lineHeight_ < area.bottom) BitBlt(dc, 0, h + kLines * lineHeight_, w, h, mem, 0, 0, SRCCOPY);
  }
  RestoreDC(dc, saved);
}

void CreditWindow::OnDoubleClick(fw::Message& m) {
  // A double click during a scroll sets the same timer again and leaves offset_ alone, so the
  // credits run on from where they are.
  SetTimer(Handle(), kTimer, static_cast<UINT>(interval), nullptr);
  timerRunning_ = true;
  m.result = 0;
}

void CreditWindow::OnTimer(fw::Message& m) {
  m.result = 0;
  if (m.wParam != kTimer) return;
  // The offset moves before the scroll, because Paint works out from it what belongs in the
  // uncovered strip.
  offset_ += step;
  if (offset_ > PassLength()) {
    offset_ = 0;
    KillTimer(Handle(), kTimer);
    timerRunning_ = false;
    // No erase is needed: at offset 0 the picture fills the whole window.
    InvalidateRect(Handle(), nullptr, FALSE);
  } else {
    ScrollWindow(Handle(), 0, -step, nullptr, nullptr);
  }
  // Paints the uncovered strip at once, so each step is complete before the next tick scrolls it
  // on.
  UpdateWindow(Handle());
}

void CreditWindow::OnDestroy(fw::Message& m) {
  // Always: a box closed before the first tick still has its timer.
  if (timerRunning_) KillTimer(Handle(), kTimer);
  timerRunning_ = false;
  offset_ = 0;
  StandardHandling(m);
}

}  // namespace diskorax
