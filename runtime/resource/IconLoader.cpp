// Icons and cursors from a module's groups of images.
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "resource/ResourceDirectory.h"
#include "runtime/gdi.h"
#include "runtime/resource.h"
#include "runtime/window.h"

namespace {

using rt::res::Read16;
using rt::res::Read32;

constexpr int kWanted = 32;   // the classic icon and cursor size

// The mutex guards all three members. LoadShared fills shared and hotspots, while standard is set
// from outside through SetStandardIconLoader.
struct Cache {
  std::mutex mutex;
  std::map<std::tuple<HINSTANCE, const uint8_t*, uint32_t>, HICON> shared;
  std::map<HCURSOR, POINT> hotspots;
  rt::StandardIconLoader standard;
};

Cache& C() {
  static Cache* c = new Cache;
  return *c;
}

// Writes x low byte first, the byte order of DIB headers. The vector must already reach at + 4.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// An image: a packed DIB of doubled height, the colour rows then the AND mask.
HICON IconFromDib(const uint8_t* dib, uint32_t size) {
  if (size < 40 || Read32(dib) != 40) return 0;
  auto width = static_cast<int32_t>(Read32(dib + 4));
  auto height2 = static_cast<int32_t>(Read32(dib + 8));
  uint32_t bits = Read16(dib + 14);
  // These limits also keep the 32-bit sizes below from overflowing: the largest colour image, 256
  // x 256 at 24 bits, takes 196608 bytes. The height must be even because it counts the colour
  // rows and the mask rows together.
  if (width <= 0 || width > 256 || height2 <= 0 || height2 > 512 || height2 % 2) return 0;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return 0;
  uint32_t h = static_cast<uint32_t>(height2 / 2);
  uint32_t colors = bits <= 8 ? 1u << bits : 0;
  // Rows are padded to 4 bytes: a mask row 33 pixels wide takes (33 + 31) / 32 = 2 units, so 8
  // bytes.
  uint32_t stride = ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4;
  uint32_t maskStride = ((static_cast<uint32_t>(width) + 31) / 32) * 4;
  uint32_t table = 40 + colors * 4;
  // Covers the header, colour table and both sets of rows, so none of the copies below reads past
  // the image.
  if (static_cast<uint64_t>(table) + static_cast<uint64_t>(stride + maskStride) * h > size) return 0;

  // The colour bitmap is the original without its mask rows, so its header needs the single height
  // and a new image size.
  std::vector<uint8_t> color(dib, dib + table + stride * h);
  Put32(color, 8, h);
  Put32(color, 20, stride * h);
  // The mask has no header of its own in the image, so one is built here: 40 bytes of header and
  // two colours of 4 bytes each.
  std::vector<uint8_t> mask(48, 0);
  Put32(mask, 0, 40);
  Put32(mask, 4, static_cast<uint32_t>(width));
  Put32(mask, 8, h);
  mask[12] = 1;   // planes
  mask[14] = 1;   // one bit a pixel
  Put32(mask, 20, maskStride * h);
  mask[44] = mask[45] = mask[46] = 0xFF;   // entry 1 white, entry 0 black
  const uint8_t* andRows = dib + table + stride * h;
  mask.insert(mask.end(), andRows, andRows + maskStride * h);

  HBITMAP c = rt::LoadPackedDib(color.data(), color.size());
  HBITMAP m = rt::LoadPackedDib(mask.data(), mask.size());
  // An icon needs both bitmaps. Whichever were made are deleted below, also when the other one
  // failed.
  HICON icon = c && m ? rt::CreateIconFromImages(c, m) : 0;
  if (c) DeleteObject(c);
  if (m) DeleteObject(m);
  return icon;
}

// The group's image nearest 32 x 32, the deepest of equals.
bool PickImage(HINSTANCE module, const rt::res::Found& group, bool cursor, rt::res::Found* image) {
  // The group starts with 6 bytes: the type at offset 2 (1 icon, 2 cursor) and the count at 4.
  // Entries of 14 bytes follow, with width at 0, height at 2, bits at 6 and the image's resource
  // number at 12.
  if (group.size < 6 || Read16(group.data + 2) != (cursor ? 2u : 1u)) return false;
  uint32_t count = Read16(group.data + 4);
  if (6 + 14ull * count > group.size) return false;
  int best = -1, bestScore = 0, bestBits = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = group.data + 6 + 14 * i;
    int w = static_cast<int>(Read16(e)), h = static_cast<int>(Read16(e + 2)), bits = static_cast<int>(Read16(e + 6));
    // 16 x 16 and 48 x 48 both score 32, so depth decides between them. At equal depth the earlier
    // entry stays.
    int score = std::abs(w - kWanted) + std::abs(h - kWanted);
    if (best < 0 || score < bestScore || (score == bestScore && bits > bestBits)) {
      best = static_cast<int>(i);
      bestScore = score;
      bestBits = bits;
    }
  }
  if (best < 0) return false;
  uint32_t number = Read16(group.data + 6 + 14 * best + 12);
  return rt::res::Find(module, MAKEINTRESOURCE(number), cursor ? RT_CURSOR : RT_ICON, image);
}

// Shared per module and group, as the classic loader kept them; made again
// if the caller destroyed the handle after all.
HICON LoadShared(HINSTANCE instance, LPCSTR name, bool cursor) {
  rt::res::Found group;
  if (!rt::res::Find(instance, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, &group)) return 0;
  Cache& c = C();
  // Held until the icon is stored, so two threads asking for the same group cannot both build it.
  std::lock_guard<std::mutex> lock(c.mutex);
  auto key = std::make_tuple(group.module, group.block, group.index);
  auto it = c.shared.find(key);
  if (it != c.shared.end() && rt::IconColorSurface(it->second)) return it->second;
  rt::res::Found image;
  if (!PickImage(group.module, group, cursor, &image)) return 0;
  HICON icon;
  if (cursor) {
    // A cursor image has its hotspot, x then y in 16 bits each, in front of the DIB.
    if (image.size < 4) return 0;
    POINT hot{static_cast<int>(Read16(image.data)), static_cast<int>(Read16(image.data + 2))};
    icon = IconFromDib(image.data + 4, image.size - 4);
    if (icon) c.hotspots[icon] = hot;
  } else {
    icon = IconFromDib(image.data, image.size);
  }
  // A failure is not remembered, so the next call tries again.
  if (icon) c.shared[key] = icon;
  return icon;
}

}  // namespace

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!instance) {
    // Without a module only numbers are accepted, and they go to the installed loader for standard
    // icons.
    if (!name || !IS_INTRESOURCE(name)) return 0;
    rt::StandardIconLoader loader;
    {
      // The loader is copied under the lock and called after it is released, so it may itself use
      // functions here that take the same mutex.
      std::lock_guard<std::mutex> lock(C().mutex);
      loader = C().standard;
    }
    return loader ? loader(LOWORD(reinterpret_cast<uintptr_t>(name))) : 0;
  }
  return LoadShared(instance, name, false);
}

namespace rt {

HCURSOR LoadModuleCursor(HINSTANCE instance, LPCSTR name) { return LoadShared(instance, name, true); }

POINT CursorHotspot(HCURSOR cursor) {
  std::lock_guard<std::mutex> lock(C().mutex);
  auto it = C().hotspots.find(cursor);
  // A handle with no recorded hotspot, such as an icon's, answers 0, 0.
  return it == C().hotspots.end() ? POINT{0, 0} : it->second;
}

// Installed while the runtime loads, so that LoadCursor finds a module's
// cursors whether or not the program called InitProgram (which installs it
// again, harmlessly).
void InstallCursorLoader() {
  SetCursorLoader([](HINSTANCE instance, LPCSTR name) { return LoadModuleCursor(instance, name); });
}
// The constant exists for its initializer, which runs the installation during static
// initialization.
const bool kCursorLoaderInstalled = (InstallCursorLoader(), true);

void SetStandardIconLoader(StandardIconLoader loader) {
  std::lock_guard<std::mutex> lock(C().mutex);
  C().standard = std::move(loader);
}

}  // namespace rt
