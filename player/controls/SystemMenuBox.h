// SystemMenuBox: a tiny captioned child window over the caption's
// system-menu picture. Its own (unpainted) system-menu box takes the click
// and opens the standard system menu; what the user chooses there goes on to
// the main window, as do the keys it receives.
#pragma once

#include "framework/Window.h"

namespace diskorax {

class SystemMenuBox : public fw::Window {
 public:
  SystemMenuBox(fw::Window* parent, int x, int y, int w, int h);
  const char* GetClassName() const override { return "Systemmenue"; }

 private:
  HWND MainWindow() const;
  void OnNcPaint(fw::Message& m);
  void OnSysCommand(fw::Message& m);
  void OnKey(fw::Message& m);

  FW_MESSAGE_MAP()
};

}  // namespace diskorax
