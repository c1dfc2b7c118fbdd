// Drawing runs of text with a realized font (internal to runtime/gdi).
#pragma once

#include "gdi/FontCache.h"
#include "gdi/GdiObjects.h"

namespace rt::gdi {

// Width of a run as it is drawn: advances plus the context's character extra.
int RunWidth(FontInstance& font, const char* text, int count, int charExtra);

// Draws the glyphs of a run with the pen at (x, baseline), surface coordinates,
// in `color`, inside the context's clip and, when given, `extraClip` (surface
// coordinates). `dx` overrides the advances. Underline and strike-out of the
// font are drawn too.
void DrawRun(DcObject& dc, FontInstance& font, int x, int baseline, const char* text, int count,
             const RECT* extraClip, const int* dx, Pixel color);

}  // namespace rt::gdi
