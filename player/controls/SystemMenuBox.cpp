/*
 * Stands in for the main window's system menu: the box is a child with a caption of its own, and
 * the commands and keys it gets are sent to its parent's window. It leaves its frame unpainted
 * unless it is iconic.
 */
#include "player/controls/SystemMenuBox.h"

#include "runtime/windows.h"
namespace diskorax {

const fw::MessageMap SystemMenuBox::kMessageMap{&fw::Window::kMessageMap, {
    fw::OnMessage<&SystemMenuBox::OnNcPaint>(WM_NCPAINT),
    fw::OnMessage<&SystemMenuBox::OnSysCommand>(WM_SYSCOMMAND),
    fw::OnMessage<&SystemMenuBox::OnKey>(WM_KEYDOWN),
    fw::OnMessage<&SystemMenuBox::OnKey>(WM_KEYUP),
}};

SystemMenuBox::SystemMenuBox(fw::Window* parent, int x, int y, int w, int h) : Window(parent, "SysMenu") {
  Attr.style = WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  Attr.x = x;
  Attr.y = y;
  Attr.w = w;
  Attr.h = h;
}

HWND SystemMenuBox::MainWindow() const { return Parent() ? Parent()->Handle() : 0; }

void SystemMenuBox::OnNcPaint(fw::Message& m) {
  // The caption's picture lies under it and shows through.
  if (IsIconic(Handle())) {
    StandardHandling(m);
    return;
  }
  m.result = 0;
}

void SystemMenuBox::OnSysCommand(fw::Message& m) {
  // Windows uses the low four bits itself: a caption drag arrives as 0xF012 and must still match
  // SC_MOVE (0xF010). The unmasked wParam is what goes on to the main window.
  switch (m.wParam & 0xFFF0) {
    case SC_MOVE:
    case SC_MINIMIZE:
    case SC_CLOSE:
    case SC_RESTORE:
      if (HWND main = MainWindow()) m.result = SendMessage(main, WM_SYSCOMMAND, m.wParam, m.lParam);
      return;
    default:
      StandardHandling(m);
  }
}

void SystemMenuBox::OnKey(fw::Message& m) {
  if (HWND main = MainWindow()) m.result = SendMessage(main, m.message, m.wParam, m.lParam);
}

}  // namespace diskorax
