/*
 * Lays the resources out in one growing byte vector. Directory space is reserved first; one pass
 * over the resources then fills in their ids and appends names, and a second appends the data and
 * patches each entry with its offset and size. Each offset is the vector's size just before the
 * append, so nothing may be inserted ahead of bytes already written.
 */
#include "ResourceBlock.h"

#include <cstring>

namespace rc {

std::string ResId::Describe() const {
  return IsNumber() ? std::to_string(number) : "\"" + name + "\"";
}

namespace {

void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> BuildResourceBlock(const std::vector<Resource>& resources) {
  std::vector<uint8_t> out;
  PutBytes(out, "DRES", 4);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(resources.size()));
  // The zeros also serve as the name offsets of numbered ids, which are not written below.
  out.resize(kHeaderSize + kEntrySize * resources.size(), 0);

  auto addName = [&out](const std::string& name) -> uint32_t {
    auto at = static_cast<uint32_t>(out.size());
    PutBytes(out, name.data(), name.size());
    out.push_back(0);
    return at;
  };
  for (size_t i = 0; i < resources.size(); ++i) {
    const Resource& r = resources[i];
    size_t e = kHeaderSize + kEntrySize * i;
    out[e + 0] = static_cast<uint8_t>(r.type.number);
    out[e + 1] = static_cast<uint8_t>(r.type.number >> 8);
    out[e + 2] = static_cast<uint8_t>(r.name.number);
    out[e + 3] = static_cast<uint8_t>(r.name.number >> 8);
    if (!r.type.IsNumber()) Set32(out, e + 4, addName(r.type.name));
    if (!r.name.IsNumber()) Set32(out, e + 8, addName(r.name.name));
  }
  for (size_t i = 0; i < resources.size(); ++i) {
    while (out.size() % 4) out.push_back(0);
    size_t e = kHeaderSize + kEntrySize * i;
    // Taken after the padding: at 61 bytes written, the data starts at 64.
    Set32(out, e + 12, static_cast<uint32_t>(out.size()));
    Set32(out, e + 16, static_cast<uint32_t>(resources[i].data.size()));
    PutBytes(out, resources[i].data.data(), resources[i].data.size());
  }
  return out;
}

}  // namespace rc
