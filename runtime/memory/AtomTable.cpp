// Atom tables: counted names behind 16-bit numbers.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/memory.h"

namespace {

// A string atom is its slot plus this number. That leaves 0x10000 - 0xC000 = 16384 slots, the last
// of them giving 0xFFFF.
constexpr ATOM kFirstStringAtom = 0xC000;
constexpr size_t kMaxName = 255;

// Makes the key for byName_, so names differing only in case share an atom. The cast matters
// because toupper is undefined for negative char values.
std::string Folded(const char* s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// "#123" and integer names: the integer atom, 0 when the text is no such number.
ATOM IntegerAtom(LPCSTR name) {
  // A pointer with nothing above its low 16 bits is the number itself, so this test must come
  // before name is read as text.
  if ((reinterpret_cast<uintptr_t>(name) >> 16) == 0) {
    auto v = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    return v < kFirstStringAtom ? v : 0;
  }
  if (name[0] != '#' || name[1] == '\0') return 0;
  unsigned v = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    v = v * 10 + (*p - '0');
    // Checked after every digit, so v cannot overflow however long the text is. "#49151" passes;
    // "#49152" gives 0.
    if (v >= kFirstStringAtom) return 0;
  }
  return static_cast<ATOM>(v);
}

// Text such as "#0" or "#12a" yields no integer atom and is therefore stored like any other
// string.
bool IsIntegerName(LPCSTR name) {
  return (reinterpret_cast<uintptr_t>(name) >> 16) == 0 || (name[0] == '#' && IntegerAtom(name) != 0);
}

class AtomTable {
 public:
  ATOM Add(LPCSTR name) {
    if (!name) return 0;
    if (IsIntegerName(name)) return IntegerAtom(name);
    size_t len = std::strlen(name);
    if (len == 0 || len > kMaxName) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    std::string key = Folded(name);
    auto it = byName_.find(key);
    if (it != byName_.end()) {
      // Adding "Foo" and then "FOO" gives the same atom with a count of 2; the first spelling is
      // kept, and two deletes are needed to free it.
      ++entries_[it->second].count;
      return static_cast<ATOM>(it->second + kFirstStringAtom);
    }
    size_t slot;
    if (!free_.empty()) {
      // The slot freed last is reused first, so a deleted atom's number may soon stand for another
      // name.
      slot = free_.back();
      free_.pop_back();
    } else if (entries_.size() < 0x10000u - kFirstStringAtom) {
      slot = entries_.size();
      entries_.emplace_back();
    } else {
      return 0;
    }
    entries_[slot] = Entry{name, 1};
    byName_[key] = slot;
    return static_cast<ATOM>(slot + kFirstStringAtom);
  }

  // Looks the name up without raising its count, so a find needs no matching Delete.
  ATOM Find(LPCSTR name) {
    if (!name) return 0;
    if (IsIntegerName(name)) return IntegerAtom(name);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byName_.find(Folded(name));
    return it == byName_.end() ? 0 : static_cast<ATOM>(it->second + kFirstStringAtom);
  }

  // Returns 0 on success and the atom itself when no such string atom is stored.
  ATOM Delete(ATOM atom) {
    if (atom == 0) return atom;
    if (atom < kFirstStringAtom) return 0;   // integer atoms are not stored
    std::lock_guard<std::mutex> lock(mutex_);
    Entry* e = Get(atom);
    if (!e) return atom;
    if (--e->count == 0) {
      // The map key is rebuilt from the stored name, so this must happen before the entry is
      // cleared.
      byName_.erase(Folded(e->name.c_str()));
      *e = Entry{};
      free_.push_back(atom - kFirstStringAtom);
    }
    return 0;
  }

  UINT Name(ATOM atom, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string name;
    if (atom == 0) {
      buffer[0] = '\0';
      return 0;
    }
    if (atom < kFirstStringAtom) {
      name = "#" + std::to_string(atom);
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      Entry* e = Get(atom);
      if (!e) {
        buffer[0] = '\0';
        return 0;
      }
      // Copied under the lock, so the text stays valid below even if another thread deletes the
      // atom.
      name = e->name;
    }
    // Room is kept for the null: "Hello" with a size of 4 gives "Hel" and returns 3.
    size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
  }

 private:
  struct Entry {
    std::string name;   // empty for a free slot
    unsigned count = 0;
  };
  // Call with mutex_ held. The pointer is good only until entries_ grows, and a count of 0 is what
  // marks a slot as free.
  Entry* Get(ATOM atom) {
    size_t slot = atom - kFirstStringAtom;
    if (slot >= entries_.size() || entries_[slot].count == 0) return nullptr;
    return &entries_[slot];
  }

  std::mutex mutex_;
  std::vector<Entry> entries_;
  std::vector<size_t> free_;
  std::unordered_map<std::string, size_t> byName_;
};

// Never destroyed, so atoms can still be used during exit. Local() is a separate table, and a name
// may have a different number in each.
AtomTable& Global() {
  static AtomTable* table = new AtomTable;
  return *table;
}
AtomTable& Local() {
  static AtomTable* table = new AtomTable;
  return *table;
}

}  // namespace

ATOM GlobalAddAtom(LPCSTR name) { return Global().Add(name); }
ATOM GlobalFindAtom(LPCSTR name) { return Global().Find(name); }
ATOM GlobalDeleteAtom(ATOM atom) { return Global().Delete(atom); }
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size) { return Global().Name(atom, buffer, size); }

// The size is ignored, as the table grows when names are added.
BOOL InitAtomTable(int) { return TRUE; }
ATOM AddAtom(LPCSTR name) { return Local().Add(name); }
ATOM FindAtom(LPCSTR name) { return Local().Find(name); }
ATOM DeleteAtom(ATOM atom) { return Local().Delete(atom); }
UINT GetAtomName(ATOM atom, LPSTR buffer, int size) { return Local().Name(atom, buffer, size); }
