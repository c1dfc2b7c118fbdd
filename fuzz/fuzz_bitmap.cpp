// Bitmaps, icons and cursors: any file image is read by the runtime without
// harm, and what the resource compiler accepts the runtime draws: a BMP file
// the compiler packs loads both as a file and as the packed DIB it became, and
// every image of an icon or cursor file the compiler reads loads as an icon
// or cursor of a module.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ImageFile.h"
#include "ResourceBlock.h"
#include "runtime/testing.h"
#include "runtime/windows.h"

namespace {

// One block buffer for every run: the icon cache keys on the block's address.
constexpr size_t kMaxBlock = 1u << 20;
alignas(8) uint8_t g_block[kMaxBlock];

// A block of one image and its group, as the compiler lays them out.
std::vector<uint8_t> ImageBlock(const rc::IconImage& image, bool cursor) {
  rc::Resource picture{{static_cast<uint16_t>(cursor ? rc::kRtCursor : rc::kRtIcon), {}}, {1, {}}, {}};
  if (cursor) {
    rc::Put16(picture.data, static_cast<uint32_t>(image.hotX));
    rc::Put16(picture.data, static_cast<uint32_t>(image.hotY));
  }
  picture.data.insert(picture.data.end(), image.dib.begin(), image.dib.end());
  rc::Resource group{{static_cast<uint16_t>(cursor ? rc::kRtGroupCursor : rc::kRtGroupIcon), {}}, {0, "PIC"}, {}};
  rc::Put16(group.data, 0);
  rc::Put16(group.data, cursor ? 2 : 1);
  rc::Put16(group.data, 1);
  rc::Put16(group.data, static_cast<uint32_t>(image.width));
  rc::Put16(group.data, static_cast<uint32_t>(image.height));
  rc::Put16(group.data, 1);
  rc::Put16(group.data, static_cast<uint32_t>(image.bitCount));
  rc::Put32(group.data, static_cast<uint32_t>(picture.data.size()));
  rc::Put16(group.data, 1);
  return rc::BuildResourceBlock({picture, group});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  rt::testing::Init();
  rt::InitProgram(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1u << 20) return 0;
  std::vector<uint8_t> file(data, data + size);

  HBITMAP asFile = rt::LoadBmpFromMemory(file.data(), file.size());
  if (asFile) DeleteObject(asFile);
  if (size > 14) {
    if (HBITMAP packed = rt::LoadPackedDib(file.data() + 14, file.size() - 14)) DeleteObject(packed);
  }

  std::vector<uint8_t> dib;
  std::string error;
  if (rc::BitmapFileToPackedDib(file, &dib, &error)) {
    HBITMAP b = rt::LoadPackedDib(dib.data(), dib.size());
    FUZZ_CHECK(b, "a bitmap the compiler packs loads as a packed DIB");
    DeleteObject(b);
    FUZZ_CHECK(asFile, "a bitmap file the compiler accepts loads as a file");
  }

  for (bool cursor : {false, true}) {
    std::vector<rc::IconImage> images;
    if (!rc::ReadIconFile(file, cursor, &images, &error)) continue;
    for (const rc::IconImage& image : images) {
      std::vector<uint8_t> block = ImageBlock(image, cursor);
      if (block.size() > kMaxBlock) continue;
      std::memcpy(g_block, block.data(), block.size());
      rt::RegisterResourceBlock(g_block, block.size());
      if (cursor) FUZZ_CHECK(LoadCursor(rt::ProgramInstance(), "PIC"), "a cursor image the compiler reads loads");
      else FUZZ_CHECK(LoadIcon(rt::ProgramInstance(), "PIC"), "an icon image the compiler reads loads");
      rt::UnregisterResourceBlock(g_block);
    }
  }
  return 0;
}
