// How a bitmap button inside the resource editor finds the pictures of the
// project being edited.
#pragma once

#include "ControlCopy.h"

namespace controls::library {

// True when the top-level ancestor of `hwnd` (GetParent to the end) has the
// class "rwswnd", ignoring case.
bool IsInResourceEditor(HWND hwnd);

// Asks the editor's loader for the bitmap `id` and makes a device bitmap of
// the packed device-independent bitmap it answers; 0 when there is no loader,
// no block, or the block is no complete 40-byte-header bitmap. The block is
// freed in every case.
HBITMAP LoadEditorBitmap(int id);

}  // namespace controls::library
