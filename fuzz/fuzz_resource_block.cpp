// Compiled resource blocks: a damaged block, registered as a module's, gives
// each resource it names or nothing, never a read outside the block.
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "runtime/testing.h"
#include "runtime/windows.h"

namespace {

constexpr size_t kMaxBlock = 1u << 18;

uint32_t U16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }

// A name from the pool, as a query would spell it; empty when it runs off the end.
std::string PoolName(const uint8_t* block, size_t size, uint32_t offset) {
  std::string s;
  for (size_t i = offset; i < size && block[i] && s.size() < 256; ++i) s += static_cast<char>(block[i]);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  rt::testing::Init();
  rt::InitProgram(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxBlock) return 0;
  // A block of exactly its size: a read past it is the address sanitizer's.
  // (Icons and cursors are left to the bitmap target: their cache keys on the
  // block's address, which is new each run.)
  auto* copy = new uint8_t[size ? size : 1];
  std::memcpy(copy, data, size);
  rt::RegisterResourceBlock(copy, size);
  size_t count = size >= 8 ? U16(data + 6) : 0;
  for (size_t i = 0; i < count && 8 + 20 * (i + 1) <= size && i < 64; ++i) {
    const uint8_t* e = data + 8 + 20 * i;
    uint32_t type = U16(e), number = U16(e + 2);
    std::string name = number ? std::string() : PoolName(data, size, U32(e + 8));
    LPCSTR id = number ? MAKEINTRESOURCE(number) : name.c_str();
    if (!number && name.empty()) continue;
    switch (type) {
      case 2:
        if (HBITMAP b = LoadBitmap(0, id)) DeleteObject(b);
        break;
      case 5: {
        rt::DialogTemplate t;
        rt::LoadDialogTemplate(0, id, &t);
        break;
      }
      case 6: {
        char buf[300];
        for (UINT k = 0; k < 16 && number; ++k) LoadString(0, (number - 1) * 16 + k, buf, sizeof buf);
        break;
      }
      case 9:
        LoadAccelerators(0, id);
        break;
      default:
        if (HRSRC r = FindResource(0, id, MAKEINTRESOURCE(type ? type : 10))) {
          HGLOBAL g = LoadResource(0, r);
          FUZZ_CHECK(!g || GlobalSize(g) == SizeofResource(0, r), "a loaded resource has its size");
          FreeResource(g);
        }
        break;
    }
  }
  rt::UnregisterResourceBlock(copy);
  delete[] copy;
  return 0;
}
