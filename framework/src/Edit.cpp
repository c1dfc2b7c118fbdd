/*
 * Puts the standard edit control on top of Static, adding creation styles, a typing limit and
 * selection messages.
 */
#include "framework/Edit.h"

#include "runtime/controls.h"

namespace fw {

static_assert(Edit::ES_AUTOHSCROLL_STYLE == ES_AUTOHSCROLL);

Edit::Edit(Window* parent, int id, const char* text, int x, int y, int w, int h, int textLength,
           DWORD extraStyle)
    : Static(parent, id, text, x, y, w, h, textLength) {
  Attr.style |= WS_TABSTOP | WS_BORDER | ES_LEFT | extraStyle;
}

Edit::Edit(Window* parent, int resourceId, int textLength) : Static(parent, resourceId, textLength) {}

void Edit::SetupWindow() {
  Static::SetupWindow();
  // The length counts the terminating null, so a length of 80 lets the user type 79 characters.
  if (TextLength() > 0) SendMessage(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(TextLength() - 1), 0);
}

void Edit::SetSelection(int start, int end) {
  // Both ends are cut to 16 bits: -1 travels as 0xFFFF.
  SendMessage(Handle(), EM_SETSEL, 0, MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end)));
}

void Edit::Insert(const char* text) {
  SendMessage(Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text));
}

}  // namespace fw
