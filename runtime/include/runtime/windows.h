// Everything the runtime offers, in one include, as the programs' sources expect.
#pragma once

#include "runtime/types.h"
#include "runtime/clock.h"
#include "runtime/surface.h"
#if __has_include("runtime/messages.h")
#include "runtime/messages.h"
#endif
#if __has_include("runtime/window.h")
#include "runtime/window.h"
#endif
#if __has_include("runtime/gdi.h")
#include "runtime/gdi.h"
#endif
#if __has_include("runtime/text.h")
#include "runtime/text.h"
#endif
#if __has_include("runtime/memory.h")
#include "runtime/memory.h"
#endif
#if __has_include("runtime/module.h")
#include "runtime/module.h"
#endif
#if __has_include("runtime/resource.h")
#include "runtime/resource.h"
#endif
#if __has_include("runtime/profile.h")
#include "runtime/profile.h"
#endif
#if __has_include("runtime/controls.h")
#include "runtime/controls.h"
#endif
#if __has_include("runtime/dialogs.h")
#include "runtime/dialogs.h"
#endif
#if __has_include("runtime/commdlg.h")
#include "runtime/commdlg.h"
#endif
#if __has_include("runtime/ctl3d.h")
#include "runtime/ctl3d.h"
#endif
#if __has_include("runtime/mmsystem.h")
#include "runtime/mmsystem.h"
#endif
#if __has_include("runtime/shell.h")
#include "runtime/shell.h"
#endif
#if __has_include("runtime/filename.h")
#include "runtime/filename.h"
#endif
#if __has_include("runtime/lzexpand.h")
#include "runtime/lzexpand.h"
#endif
