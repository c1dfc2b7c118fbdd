// Control objects: window objects for windows of an existing class (the standard
// controls, or a class another module registered), which the object subclasses.
// A control is either made as a new child window or bound to a control that a
// dialog template already made ("from resource").
#pragma once

#include <cstddef>

#include "framework/Window.h"

namespace fw {

enum class TransferDirection { Get, Set, Size };

class Control : public Window {
 public:
  // A new child control of `className` (the object's GetClassName).
  Control(Window* parent, int id, const char* text, int x, int y, int w, int h);
  // The control `resourceId` of the parent dialog's template.
  Control(Window* parent, int resourceId);

  bool FromResource() const { return fromResource_; }
  // Dialog data transfer: reads or writes this control's part of the transfer
  // buffer at `buffer`, answering the size of that part.
  virtual size_t Transfer(void* buffer, TransferDirection direction);
  bool TransferEnabled() const { return transfer_; }
  void EnableTransfer() { transfer_ = true; }
  void DisableTransfer() { transfer_ = false; }

  // Binds the object to the dialog's existing control window.
  void AttachToDialogItem(HWND dialog);

 private:
  bool fromResource_ = false;
  bool transfer_ = false;
};

}  // namespace fw
