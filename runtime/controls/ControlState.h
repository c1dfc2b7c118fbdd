// Internal: the per-window state of a standard control, kept beside the
// window (not in its window words, which programs may read as they like).
#pragma once

#include <memory>
#include <unordered_map>

#include "runtime/types.h"

namespace rt::ctl {

// The rule for every control: a reference from Of() or a pointer from Find()
// holds only until the next call that can run a program's code: SetFocus,
// SendMessage, a notification to the parent, a message box, anything that
// sends a message. Such code may destroy the window, and WM_NCDESTROY erases
// its state. After such a call the state is looked up again with Find(), and
// a null answer means the window is gone: the handler returns at once.
template <class T>
class StateMap {
 public:
  // The window's state, made on first use.
  T& Of(HWND hwnd) {
    auto& slot = states_[hwnd];
    if (!slot) slot = std::make_unique<T>();
    return *slot;
  }
  T* Find(HWND hwnd) {
    auto it = states_.find(hwnd);
    return it == states_.end() ? nullptr : it->second.get();
  }
  void Erase(HWND hwnd) { states_.erase(hwnd); }

 private:
  std::unordered_map<HWND, std::unique_ptr<T>> states_;
};

// A control's parent hears of it through WM_COMMAND (id, MAKELPARAM(hwnd, code)).
void Notify(HWND control, WORD code);

}  // namespace rt::ctl
