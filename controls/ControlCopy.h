// The controls are written once and compiled three times: into the library
// KORACTLS, into the player ("CDButton") and into the setup ("BitmapBtnI",
// "PercentMeter"). The build sets CONTROLS_COPY to say which copy a source is
// compiled for; everything that sets the copies apart is decided here, and
// each copy lives in its own namespace so that they can share a program.
#pragma once

#define CONTROLS_COPY_LIBRARY 1
#define CONTROLS_COPY_PLAYER 2
#define CONTROLS_COPY_SETUP 3

#if !defined(CONTROLS_COPY)
#error "CONTROLS_COPY must be set by the build"
#endif

#if CONTROLS_COPY == CONTROLS_COPY_LIBRARY
#define CONTROLS_NS library
#elif CONTROLS_COPY == CONTROLS_COPY_PLAYER
#define CONTROLS_NS player
#elif CONTROLS_COPY == CONTROLS_COPY_SETUP
#define CONTROLS_NS setup
#else
#error "unknown CONTROLS_COPY"
#endif

#include "runtime/windows.h"

namespace controls::CONTROLS_NS {

#if CONTROLS_COPY == CONTROLS_COPY_LIBRARY
inline constexpr const char* kButtonClass = "BitCtrlBtn";
inline constexpr const char* kMeterClass = "ProgMeter";
#elif CONTROLS_COPY == CONTROLS_COPY_PLAYER
inline constexpr const char* kButtonClass = "CDButton";
#else
inline constexpr const char* kButtonClass = "BitmapBtnI";
inline constexpr const char* kMeterClass = "PercentMeter";
#endif

// The player's buttons are exactly their image and draw their frame only
// around the focused one; the library's and the setup's keep a one-pixel
// frame around the image at all times.
inline constexpr bool kFramedImage = CONTROLS_COPY != CONTROLS_COPY_PLAYER;
inline constexpr int kImageOrigin = kFramedImage ? 1 : 0;
inline constexpr int kFrameMargin = kFramedImage ? 2 : 0;

// The instance whose resources the copy's own bitmaps come from: the library's
// instance for KORACTLS, the registering program's for the copies.
extern HINSTANCE ownInstance;

}  // namespace controls::CONTROLS_NS
