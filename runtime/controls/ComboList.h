// Internal: between a combo box and its drop-down list ("ComboLBox", served
// by the list box's procedure).
#pragma once

#include "runtime/types.h"

namespace rt::ctl {

inline constexpr char kComboListClass[] = "ComboLBox";

enum class ComboListNotice {
  SelChange,   // the highlight moved (pointer or keys)
  Chosen,      // released over an item, or Enter
  Cancel,      // a click outside the list
};
// The list tells its combo box (ComboBox.cpp).
void ComboListEvent(HWND list, ComboListNotice notice);
// The combo box lets the list follow the pointer from a press that began on
// the combo box itself (ListBox.cpp).
void ComboListTrack(HWND list, bool tracking);

}  // namespace rt::ctl
