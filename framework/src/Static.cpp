/*
 * Wraps a text control and moves its text through a fixed-size field of textLength_ bytes in the
 * transfer buffer.
 */
#include "framework/Static.h"

#include <cstring>
#include <vector>

namespace fw {

Static::Static(Window* parent, int id, const char* text, int x, int y, int w, int h, int textLength)
    : Control(parent, id, text, x, y, w, h), textLength_(textLength) {
  // A derived constructor runs after this and can set WS_TABSTOP again, as Edit does.
  Attr.style = (Attr.style & ~static_cast<DWORD>(WS_TABSTOP | WS_GROUP));
}

Static::Static(Window* parent, int resourceId, int textLength)
    : Control(parent, resourceId), textLength_(textLength) {
  if (textLength_ <= 0) DisableTransfer();
}

std::string Static::GetText() const {
  int n = GetWindowTextLength(Handle());
  std::vector<char> buf(static_cast<size_t>(n) + 1, '\0');
  GetWindowText(Handle(), buf.data(), n + 1);
  return std::string(buf.data());
}

void Static::SetText(const char* text) { SetWindowText(Handle(), text ? text : ""); }

size_t Static::Transfer(void* buffer, TransferDirection direction) {
  // Without a length the control takes no room in the buffer.
  if (textLength_ <= 0) return 0;
  char* p = static_cast<char*>(buffer);
  if (direction == TransferDirection::Get) {
    GetWindowText(Handle(), p, textLength_);
  } else if (direction == TransferDirection::Set) {
    // The field may be full with no terminating null, so the read stops at textLength_ bytes.
    std::string s(p, strnlen(p, static_cast<size_t>(textLength_)));
    SetText(s.c_str());
  }
  return static_cast<size_t>(textLength_);
}

}  // namespace fw
