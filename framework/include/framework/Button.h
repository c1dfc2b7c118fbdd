// Objects for controls of the standard class "Button": push buttons, check
// boxes, radio buttons and group boxes.
#pragma once

#include "framework/Control.h"

namespace fw {

class Button : public Control {
 public:
  Button(Window* parent, int id, const char* text, int x, int y, int w, int h, bool isDefault = false);
  Button(Window* parent, int resourceId);
  const char* GetClassName() const override { return "Button"; }
};

// Check boxes transfer their state as one WORD (BF_UNCHECKED, BF_CHECKED, BF_GRAYED).
class CheckBox : public Control {
 public:
  CheckBox(Window* parent, int id, const char* text, int x, int y, int w, int h);
  CheckBox(Window* parent, int resourceId);
  const char* GetClassName() const override { return "Button"; }

  WORD GetCheck() const;
  void SetCheck(WORD state);
  void Check() { SetCheck(1); }
  void Uncheck() { SetCheck(0); }
  void Toggle() { SetCheck(GetCheck() ? 0 : 1); }
  size_t Transfer(void* buffer, TransferDirection direction) override;
};

class RadioButton : public CheckBox {
 public:
  RadioButton(Window* parent, int id, const char* text, int x, int y, int w, int h);
  RadioButton(Window* parent, int resourceId) : CheckBox(parent, resourceId) {}
};

class GroupBox : public Control {
 public:
  GroupBox(Window* parent, int id, const char* text, int x, int y, int w, int h);
  GroupBox(Window* parent, int resourceId);
  const char* GetClassName() const override { return "Button"; }
};

}  // namespace fw
