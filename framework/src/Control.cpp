/*
 * Prepares objects for windows of existing classes, either with child-window attributes for a
 * later Create or by binding to a dialog template's item.
 */
#include "framework/Control.h"

namespace fw {

Control::Control(Window* parent, int id, const char* text, int x, int y, int w, int h)
    : Window(parent, text) {
  SetOwnClass(false);
  Attr.style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;
  Attr.id = id;
  Attr.x = x;
  Attr.y = y;
  Attr.w = w;
  Attr.h = h;
}

Control::Control(Window* parent, int resourceId) : Window(parent, nullptr), fromResource_(true) {
  SetOwnClass(false);
  Attr.id = resourceId;
  Attr.style = 0;
  EnableTransfer();
}

size_t Control::Transfer(void*, TransferDirection) { return 0; }

void Control::AttachToDialogItem(HWND dialog) {
  HWND item = GetDlgItem(dialog, Attr.id);
  if (!item) {
    Status = -1;
    return;
  }
  SubclassWindow(item);
  // The constructor left the style 0; the template's real style can be read only from the existing
  // window.
  Attr.style = GetWindowStyle(item);
  SetupWindow();
}

}  // namespace fw
