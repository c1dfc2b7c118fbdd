// Objects for controls of the standard class "Edit". The text limit is
// `textLength` - 1 characters; transfer uses a buffer of `textLength` bytes.
#pragma once

#include "framework/Static.h"

namespace fw {

class Edit : public Static {
 public:
  Edit(Window* parent, int id, const char* text, int x, int y, int w, int h, int textLength,
       DWORD extraStyle = ES_AUTOHSCROLL_STYLE);
  Edit(Window* parent, int resourceId, int textLength);
  const char* GetClassName() const override { return "Edit"; }
  void SetupWindow() override;

  void SetSelection(int start, int end);
  void Insert(const char* text);
  static constexpr DWORD ES_AUTOHSCROLL_STYLE = 0x0080;
};

}  // namespace fw
