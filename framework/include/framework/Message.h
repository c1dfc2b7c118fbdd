// Messages as the framework hands them to window objects, and the message maps
// that find a handler for them.
//
// A class's message map is one list: entries keyed by window message, by child
// control notification (the control id) or by command number. Lookup walks from
// the most derived class's map to its bases, so a derived class overrides a
// base's handler by listing the same key.
//
//   const MessageMap PlayerWindow::kMessageMap{&CaptionFrame::kMessageMap, {
//       OnMessage<&PlayerWindow::OnTimer>(WM_TIMER),
//       OnChild<&PlayerWindow::OnModeSwitch>(212),
//       OnCommand<&PlayerWindow::OnHelp>(901),
//   }};
#pragma once

#include <initializer_list>
#include <vector>

#include "runtime/types.h"

namespace fw {

class Window;

struct Message {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  // Set by a dialog's DefaultProcessing: the dialog manager's own handling
  // follows once the dialog procedure answers FALSE.
  bool defaulted = false;

  // WM_COMMAND in the 16-bit packing: id in wParam, control and code in lParam.
  int Id() const { return static_cast<int>(LOWORD(wParam)); }
  HWND Control() const { return LOWORD(static_cast<uintptr_t>(lParam)); }
  UINT NotifyCode() const { return HIWORD(static_cast<uintptr_t>(lParam)); }
};

enum class MapKind { Message, Child, Command };

using MessageHandler = void (*)(Window& self, Message& m);

struct MessageEntry {
  MapKind kind;
  UINT key;
  MessageHandler handler;
};

class MessageMap {
 public:
  MessageMap(const MessageMap* base, std::initializer_list<MessageEntry> entries)
      : base_(base), entries_(entries) {}
  // The handler for a key, searching the bases after this class's own entries.
  MessageHandler Find(MapKind kind, UINT key) const;

 private:
  const MessageMap* base_;
  std::vector<MessageEntry> entries_;
};

namespace detail {
template <class>
struct MemberOf;
template <class C>
struct MemberOf<void (C::*)(Message&)> {
  using type = C;
};
template <auto F>
void Invoke(Window& self, Message& m) {
  using C = typename MemberOf<decltype(F)>::type;
  (static_cast<C&>(self).*F)(m);
}
}  // namespace detail

template <auto F>
MessageEntry OnMessage(UINT message) { return {MapKind::Message, message, &detail::Invoke<F>}; }
template <auto F>
MessageEntry OnChild(int id) { return {MapKind::Child, static_cast<UINT>(id), &detail::Invoke<F>}; }
template <auto F>
MessageEntry OnCommand(int command) { return {MapKind::Command, static_cast<UINT>(command), &detail::Invoke<F>}; }

}  // namespace fw

// Declares a class's message map inside its body.
#define FW_MESSAGE_MAP()                                                           \
 public:                                                                           \
  static const ::fw::MessageMap kMessageMap;                                       \
  const ::fw::MessageMap* GetMessageMap() const override { return &kMessageMap; } \
                                                                                   \
 private:
