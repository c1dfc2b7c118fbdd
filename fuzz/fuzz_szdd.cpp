// SZDD files: a damaged packed file expands to no more than it holds and
// never harms the reader; and any bytes, packed by our packer, expand to
// exactly themselves. The first byte chooses: even, the input is read as a
// packed file; odd, the rest is packed first.
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "SzddEncoder.h"
#include "runtime/lzexpand.h"

namespace {

// Expands `bytes` through the classic calls; false when they refuse them.
bool Expand(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* out, bool* compressed) {
  int fd = memfd_create("szdd", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    close(fd);
    return false;
  }
  lseek(fd, 0, SEEK_SET);
  HFILE h = LZInit(fd);
  if (h < 0) {
    close(fd);
    return false;
  }
  *compressed = h != fd;
  out->clear();
  char buf[4096];
  bool ok = true;
  for (;;) {
    int n = LZRead(h, buf, sizeof buf);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    out->insert(out->end(), buf, buf + n);
    FUZZ_CHECK(out->size() <= (1u << 24), "expansion stops at a bounded length");
  }
  LZClose(h);
  if (!*compressed) close(fd);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> rest(data + 1, data + size);
  std::vector<uint8_t> out;
  bool compressed = false;
  if ((data[0] & 1) == 0) {
    Expand(rest, &out, &compressed);
    if (compressed && rest.size() >= 14) {
      uint32_t declared = rest[10] | (rest[11] << 8) | (rest[12] << 16) | (static_cast<uint32_t>(rest[13]) << 24);
      FUZZ_CHECK(out.size() <= declared, "no more than the declared length");
      // Each input byte gives at most 18 output bytes (a match) or one literal.
      FUZZ_CHECK(out.size() <= 18 * (rest.size() - 14) + 18, "no more than the stream can hold");
    }
    return 0;
  }
  std::vector<uint8_t> packed = szdd::Pack(rest.data(), rest.size(), 'x');
  FUZZ_CHECK(Expand(packed, &out, &compressed), "a packed file expands");
  FUZZ_CHECK(compressed, "a packed file is seen as packed");
  FUZZ_CHECK(out == rest, "a packed file expands to its original");
  return 0;
}
