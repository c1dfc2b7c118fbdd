// The bitmap button's window words and state flags, shared by the library
// and by the programs' copies (the player's track buttons read them).
#pragma once

#include "runtime/types.h"

namespace controls {

// Byte indexes for GetWindowWord / SetWindowWord; 6 extra bytes in all.
constexpr int kButtonWindowExtra = 6;
constexpr int kButtonFlagsWord = 2;    // state flags below
constexpr int kButtonBitmapWord = 4;   // the button's bitmap, owned by the window

constexpr WORD BTNF_DISABLED = 0x01;
constexpr WORD BTNF_FOCUS = 0x02;
constexpr WORD BTNF_KEYDOWN = 0x04;
constexpr WORD BTNF_TRACKING = 0x08;
constexpr WORD BTNF_OUTSIDE = 0x10;
constexpr WORD BTNF_DEFAULT = 0x20;
constexpr WORD BTNF_PICTURE = 0x40;

}  // namespace controls
