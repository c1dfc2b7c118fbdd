/*
 * Maps the kinds of button onto style bits added to Control's defaults, and carries check states
 * through dialog transfer buffers.
 */
#include "framework/Button.h"

#include <cstring>

#include "runtime/controls.h"

namespace fw {

Button::Button(Window* parent, int id, const char* text, int x, int y, int w, int h, bool isDefault)
    : Control(parent, id, text, x, y, w, h) {
  Attr.style |= isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

Button::Button(Window* parent, int resourceId) : Control(parent, resourceId) { DisableTransfer(); }

CheckBox::CheckBox(Window* parent, int id, const char* text, int x, int y, int w, int h)
    : Control(parent, id, text, x, y, w, h) {
  Attr.style |= BS_AUTOCHECKBOX;
}

CheckBox::CheckBox(Window* parent, int resourceId) : Control(parent, resourceId) {}

WORD CheckBox::GetCheck() const {
  return static_cast<WORD>(SendMessage(Handle(), BM_GETCHECK, 0, 0));
}

void CheckBox::SetCheck(WORD state) { SendMessage(Handle(), BM_SETCHECK, state, 0); }

size_t CheckBox::Transfer(void* buffer, TransferDirection direction) {
  if (direction == TransferDirection::Get) {
    WORD v = GetCheck();
    // Copied as bytes because the controls before this one may leave the buffer at an odd address.
    std::memcpy(buffer, &v, sizeof v);
  } else if (direction == TransferDirection::Set) {
    WORD v;
    std::memcpy(&v, buffer, sizeof v);
    SetCheck(v);
  }
  // Size skips both branches and still answers 2, so Dialog::TransferData can step over a check
  // box that has no window.
  return sizeof(WORD);
}

RadioButton::RadioButton(Window* parent, int id, const char* text, int x, int y, int w, int h)
    : CheckBox(parent, id, text, x, y, w, h) {
  // The CheckBox constructor has already set type 3 (BS_AUTOCHECKBOX). Merely adding 9
  // (BS_AUTORADIOBUTTON) would give 3 | 9 = 11, which is BS_OWNERDRAW, so the old type is cleared
  // first.
  Attr.style = (Attr.style & ~static_cast<DWORD>(BS_AUTOCHECKBOX)) | BS_AUTORADIOBUTTON;
}

GroupBox::GroupBox(Window* parent, int id, const char* text, int x, int y, int w, int h)
    : Control(parent, id, text, x, y, w, h) {
  Attr.style = (Attr.style & ~static_cast<DWORD>(WS_TABSTOP)) | BS_GROUPBOX;
  DisableTransfer();
}

GroupBox::GroupBox(Window* parent, int resourceId) : Control(parent, resourceId) { DisableTransfer(); }

}  // namespace fw
