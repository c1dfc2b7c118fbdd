// What the parts of the library KORACTLS share.
#pragma once

#include "ControlCopy.h"

#if CONTROLS_COPY != CONTROLS_COPY_LIBRARY
#error "Library.h belongs to the library's build only"
#endif

namespace controls::library {

// The library's own instance is `ownInstance` (ControlCopy.h), set when the
// library is loaded.

// The procedure id of the resource editor's LoadResourceCallback, given to the
// last LISTCLASSES call; 0 until then.
extern DWORD editorLoader;

}  // namespace controls::library
