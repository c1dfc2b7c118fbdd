// SortBuffer, reserved when the engine starts.
#include "tables/SortBuffer.h"

#include <algorithm>
#include <cstdlib>

#include "tables/DbError.h"

namespace {
// Keeps one global sort buffer, first reserved during static initialisation and replaced by
// SetSortBufferSize without keeping its contents. When memory is short, Reserve halves the request
// from 16384 down to 1024, then answers null and size 0.
constexpr uint16_t kMinimum = 16384;

uint8_t* Reserve(uint16_t& size) {
  uint16_t want = size;
  while (want >= 1024) {
    if (auto* p = static_cast<uint8_t*>(std::malloc(want))) {
      size = want;
      return p;
    }
    want = static_cast<uint16_t>(want / 2);
  }
  size = 0;
  return nullptr;
}

uint16_t StartSize() {
  uint16_t size = kMinimum;
  SortBuffer = Reserve(size);
  if (size < kMinimum) DbError = dbeNoMemory;
  return size;
}
}  // namespace

// Constant initialisation, done before StartSize runs, so the pointer stored there survives.
uint8_t* SortBuffer = nullptr;
uint16_t SortBufferSize = StartSize();

void SetSortBufferSize(uint16_t n) {
  std::free(SortBuffer);
  SortBufferSize = std::max(n, kMinimum);
  SortBuffer = Reserve(SortBufferSize);
}
