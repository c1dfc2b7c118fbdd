// Objects for controls of the standard class "Static". A static text transfers
// its text through a buffer of `textLength` characters (terminator included).
#pragma once

#include <string>

#include "framework/Control.h"

namespace fw {

class Static : public Control {
 public:
  Static(Window* parent, int id, const char* text, int x, int y, int w, int h, int textLength = 0);
  Static(Window* parent, int resourceId, int textLength = 0);
  const char* GetClassName() const override { return "Static"; }

  std::string GetText() const;
  void SetText(const char* text);
  void Clear() { SetText(""); }
  int TextLength() const { return textLength_; }
  size_t Transfer(void* buffer, TransferDirection direction) override;

 private:
  int textLength_;
};

}  // namespace fw
