/*
 * Holds the shared pens and brush in file-level handles, where zero means not made. Create fills
 * just the empty ones, so a repeated call replaces nothing.
 */
#include "player/controls/PanelPens.h"

#include "runtime/windows.h"
namespace diskorax {

namespace {
HPEN g_light = 0;
HPEN g_dark = 0;
HBRUSH g_darkBrush = 0;
}  // namespace

void PanelPens::Create() {
  if (!g_light) g_light = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
  if (!g_dark) g_dark = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  if (!g_darkBrush) g_darkBrush = CreateSolidBrush(RGB(128, 128, 128));
}

void PanelPens::Delete() {
  if (g_light) DeleteObject(g_light);
  if (g_dark) DeleteObject(g_dark);
  if (g_darkBrush) DeleteObject(g_darkBrush);
  // Zeroed so that a later getter makes new objects instead of returning deleted handles.
  g_light = g_dark = 0;
  g_darkBrush = 0;
}

HPEN PanelPens::Light() {
  if (!g_light) Create();
  return g_light;
}

HPEN PanelPens::Dark() {
  if (!g_dark) Create();
  return g_dark;
}

HBRUSH PanelPens::DarkBrush() {
  if (!g_darkBrush) Create();
  return g_darkBrush;
}

}  // namespace diskorax
