/*
 * Finds resources in the compiled blocks of a module and answers with pointers straight into those
 * blocks, without copying. Find turns name and type into keys, resolves the module and takes the
 * first directory entry that matches both. Refind goes back to a known entry by block pointer and
 * index, which lets a stored handle be checked against what is loaded now. Both use the same
 * bounds checks, so a directory or data range that runs past its block is refused.
 */
#include "resource/ResourceDirectory.h"

#include <cctype>
#include <cstring>
#include <string>

#include "module/ModuleTable.h"

namespace rt::res {
namespace {

constexpr size_t kHeader = 8;
// An entry holds the type number at 0, the name number at 2, the offsets of the type's and the
// name's text at 4 and 8, the data offset at 12 and its length at 16.
constexpr size_t kEntry = 20;

// A query: a number, or a name upper-cased as the block stores names.
struct Key {
  uint16_t number = 0;
  // Empty for a query by number; Matches tells the two kinds apart by this.
  std::string name;
};

bool MakeKey(const char* p, Key* k) {
  if (!p) return false;
  // MAKEINTRESOURCE puts a number where a pointer would be, so a value below 0x10000 is taken as
  // one and never dereferenced.
  if ((reinterpret_cast<uintptr_t>(p) >> 16) == 0) {
    k->number = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
    return k->number != 0;
  }
  // "#123" becomes the number 123. "#12a", "#0" and "#70000" are not valid numbers and fall
  // through to be looked up as names.
  if (p[0] == '#' && p[1]) {
    unsigned v = 0;
    bool digits = true;
    for (const char* q = p + 1; *q && digits; ++q) {
      digits = std::isdigit(static_cast<unsigned char>(*q)) != 0;
      v = v * 10 + static_cast<unsigned>(*q - '0');
      if (v > 0xFFFF) digits = false;
    }
    if (digits && v > 0) {
      k->number = static_cast<uint16_t>(v);
      return true;
    }
  }
  for (const char* q = p; *q; ++q) k->name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*q))));
  return !k->name.empty();
}

bool Matches(const uint8_t* block, size_t size, uint32_t number, uint32_t nameOffset, const Key& k) {
  // A text offset of 0 means that the entry goes by number.
  if (k.name.empty()) return nameOffset == 0 && number == k.number;
  if (nameOffset == 0 || nameOffset >= size) return false;
  const char* s = reinterpret_cast<const char*>(block + nameOffset);
  size_t room = size - nameOffset;
  // The strict < leaves room for the terminator: "ABC" needs at least 4 bytes before the block
  // ends.
  return k.name.size() < room && std::memcmp(s, k.name.data(), k.name.size()) == 0 && s[k.name.size()] == '\0';
}

// Entry `i` of a block, checked against the block's bounds.
bool EntryData(const uint8_t* block, size_t size, uint32_t i, const uint8_t** data, uint32_t* len) {
  const uint8_t* e = block + kHeader + kEntry * i;
  uint32_t off = Read32(e + 12), n = Read32(e + 16);
  // Compared in two steps because off + n could wrap round in 32 bits and pass.
  if (off > size || n > size - off) return false;
  *data = block + off;
  *len = n;
  return true;
}

uint32_t EntryCount(const uint8_t* block, size_t size) {
  // A block with another signature or version counts as having no entries, so callers simply pass
  // over it.
  if (size < kHeader || std::memcmp(block, "DRES", 4) != 0 || Read16(block + 4) != 1) return 0;
  uint32_t n = Read16(block + 6);
  return kHeader + static_cast<size_t>(n) * kEntry <= size ? n : 0;
}

}  // namespace

bool Find(HINSTANCE module, const char* name, const char* type, Found* out) {
  Key nk, tk;
  if (!MakeKey(name, &nk) || !MakeKey(type, &tk)) return false;
  HINSTANCE m = modules::Resolve(module);
  if (!m) return false;
  for (const modules::BlockRef& b : modules::ResourceBlocks(m)) {
    uint32_t count = EntryCount(b.data, b.size);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = b.data + kHeader + kEntry * i;
      if (!Matches(b.data, b.size, Read16(e), Read32(e + 4), tk)) continue;
      if (!Matches(b.data, b.size, Read16(e + 2), Read32(e + 8), nk)) continue;
      // The first match decides: if its data range is bad the search ends here, and later blocks
      // are not tried.
      if (!EntryData(b.data, b.size, i, &out->data, &out->size)) return false;
      out->module = m;
      out->block = b.data;
      out->index = i;
      return true;
    }
  }
  return false;
}

bool Refind(HINSTANCE module, const uint8_t* block, uint32_t index, Found* out) {
  HINSTANCE m = modules::Resolve(module);
  if (!m) return false;
  for (const modules::BlockRef& b : modules::ResourceBlocks(m)) {
    // The pointer is only compared with the blocks loaded now and not read through, so a stale one
    // is harmless to pass in.
    if (b.data != block || index >= EntryCount(b.data, b.size)) continue;
    if (!EntryData(b.data, b.size, index, &out->data, &out->size)) return false;
    out->module = m;
    out->block = b.data;
    out->index = index;
    return true;
  }
  return false;
}

}  // namespace rt::res
