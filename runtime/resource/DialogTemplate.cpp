// Reading compiled dialog templates (layout in tools/rc/ResourceBlock.h).
#include <cstring>

#include "resource/ResourceDirectory.h"
#include "runtime/resource.h"

namespace {

// A cursor over a buffer of known length. Each read checks the bytes left before it touches them,
// so at_ never passes n_. Reads return false when data runs out, which lets the parser chain them
// with || and stop at the first failure.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool U16(uint32_t* v) {
    if (at_ + 2 > n_) return false;
    *v = rt::res::Read16(p_ + at_);
    at_ += 2;
    return true;
  }
  // Goes through int16_t to extend the sign: 0xFFF6 comes out as -10, not 65526.
  bool I16(int* v) {
    uint32_t u;
    if (!U16(&u)) return false;
    *v = static_cast<int16_t>(u);
    return true;
  }
  bool U32(uint32_t* v) {
    if (at_ + 4 > n_) return false;
    *v = rt::res::Read32(p_ + at_);
    at_ += 4;
    return true;
  }
  // A zero-terminated text, or 0xFF and a number.
  bool Text(std::string* s, int* ordinal) {
    if (at_ >= n_) return false;
    // FF 05 00 reads as the number 5 with an empty text. An ordinal of -1 after the call means
    // that a text was read instead.
    if (p_[at_] == 0xFF) {
      ++at_;
      uint32_t v;
      if (!U16(&v)) return false;
      s->clear();
      *ordinal = static_cast<int>(v);
      return true;
    }
    // The search is limited to the bytes left, so a text without its terminator fails instead of
    // running past the buffer.
    const void* end = std::memchr(p_ + at_, 0, n_ - at_);
    if (!end) return false;
    size_t len = static_cast<const uint8_t*>(end) - (p_ + at_);
    s->assign(reinterpret_cast<const char*>(p_ + at_), len);
    at_ += len + 1;
    *ordinal = -1;
    return true;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

}  // namespace

namespace rt {

// Fills a local template and moves it to *out only at the end, so a truncated resource leaves the
// caller's object as it was. The order of the reads is the layout of the data and must not change.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out) {
  if (!data || !out) return false;
  Reader r(static_cast<const uint8_t*>(data), size);
  DialogTemplate t;
  uint32_t style, count, points;
  int ignored;
  if (!r.U32(&style) || !r.I16(&t.x) || !r.I16(&t.y) || !r.I16(&t.cx) || !r.I16(&t.cy) || !r.U16(&count) ||
      !r.U16(&points))
    return false;
  t.style = style;
  t.pointSize = static_cast<int>(points);
  if (!r.Text(&t.menu, &t.menuOrdinal) || !r.Text(&t.className, &ignored) || !r.Text(&t.caption, &ignored) ||
      !r.Text(&t.faceName, &ignored))
    return false;
  // count comes from 16 bits, so damaged data can reserve room for at most 65535 items before the
  // reads below fail.
  t.items.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    DialogItem item;
    uint32_t itemStyle, id;
    if (!r.U32(&itemStyle) || !r.I16(&item.x) || !r.I16(&item.y) || !r.I16(&item.cx) || !r.I16(&item.cy) ||
        !r.U16(&id) || !r.Text(&item.className, &ignored) || !r.Text(&item.text, &item.textOrdinal))
      return false;
    item.style = itemStyle;
    item.id = static_cast<WORD>(id);
    t.items.push_back(std::move(item));
  }
  *out = std::move(t);
  return true;
}

bool LoadDialogTemplate(HINSTANCE instance, LPCSTR name, DialogTemplate* out) {
  res::Found f;
  return res::Find(instance, name, RT_DIALOG, &f) && ParseDialogTemplate(f.data, f.size, out);
}

}  // namespace rt
