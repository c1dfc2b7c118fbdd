// wsprintf and wvsprintf: the classic formatter, with its 1024-byte limit.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/text.h"

namespace {

// Expands printf-style format strings into a caller's buffer, truncating instead of overrunning
// it. The public functions wrap their arguments in an Args source, either a va_list or a packed
// list of slots, and one shared formatter pulls values from it in format order. Characters go
// through Out, which enforces the size and remembers whether some were lost. The classic entry
// points assume a 1024-byte buffer and return the truncated length, while the sized ones return -1
// when the text was cut.
constexpr int kClassicLimit = 1024;

// Where the arguments come from: a va_list, or the classic list of slots.
class Args {
 public:
  virtual ~Args() = default;
  virtual uint32_t Int() = 0;
  virtual const char* Str() = 0;
};

class VaArgs : public Args {
 public:
  // Works on a copy, so the caller's va_list still needs its own va_end.
  explicit VaArgs(va_list ap) { va_copy(ap_, ap); }
  ~VaArgs() override { va_end(ap_); }
  uint32_t Int() override { return static_cast<uint32_t>(va_arg(ap_, int)); }
  const char* Str() override { return va_arg(ap_, const char*); }

 private:
  va_list ap_;
};

class SlotArgs : public Args {
 public:
  explicit SlotArgs(const void* p) : p_(static_cast<const unsigned char*>(p)) {}
  uint32_t Int() override {
    if (!p_) return 0;
    uint32_t v;
    std::memcpy(&v, p_, sizeof v);   // the low half of a little-endian slot
    // Steps a whole pointer-sized slot although only four bytes were read, which keeps the
    // following arguments aligned with the list.
    p_ += sizeof(uintptr_t);
    return v;
  }
  const char* Str() override {
    if (!p_) return nullptr;
    const char* s;
    std::memcpy(&s, p_, sizeof s);
    p_ += sizeof(uintptr_t);
    return s;
  }

 private:
  const unsigned char* p_;
};

class Out {
 public:
  Out(char* buf, int size) : buf_(buf), size_(size) {}
  void Put(char c) {
    // One byte stays reserved for the terminator: with size 4, "abc" fits, and a fourth character
    // is dropped and sets cut_.
    if (n_ + 1 < size_) buf_[n_++] = c;
    else cut_ = true;
  }
  void Fill(char c, int count) {
    for (int i = 0; i < count; ++i) Put(c);
  }
  int Finish() {
    if (size_ > 0) buf_[n_] = 0;
    return n_;
  }
  bool Cut() const { return cut_; }

 private:
  char* buf_;
  int size_;
  int n_ = 0;
  bool cut_ = false;
};

// Returns the characters stored, without the terminator. A null format yields an empty string.
int Format(char* buf, int size, const char* f, Args& args, bool* cut) {
  Out out(buf, size);
  if (!f) f = "";
  while (*f) {
    if (*f != '%') {
      out.Put(*f++);
      continue;
    }
    ++f;
    bool left = false, zero = false, alt = false;
    for (;; ++f) {
      if (*f == '-') left = true;
      else if (*f == '0') zero = true;
      else if (*f == '#') alt = true;
      else break;
    }
    // Widths beyond any buffer are held there, so a long run of digits cannot overflow.
    constexpr int kMaxWidth = 0xFFFF;
    int width = 0;
    while (*f >= '0' && *f <= '9') width = std::min(kMaxWidth, width * 10 + (*f++ - '0'));
    // -1 means no precision was given, which differs from an explicit 0 for strings and numbers.
    int precision = -1;
    if (*f == '.') {
      ++f;
      precision = 0;
      while (*f >= '0' && *f <= '9') precision = std::min(kMaxWidth, precision * 10 + (*f++ - '0'));
    }
    bool shortArg = false;
    if (*f == 'l' || *f == 'L') ++f;
    else if (*f == 'h') { shortArg = true; ++f; }
    char type = *f;
    // The format ended inside a conversion, so stop before stepping past its terminator.
    if (!type) break;
    ++f;

    constexpr int kMaxDigits = 32;   // a precision asks for at most this many
    char digits[kMaxDigits];
    const char* body = digits;
    int bodyLen = 0;
    const char* prefix = "";
    switch (type) {
      case 'c':
      case 'C':
        digits[0] = static_cast<char>(args.Int() & 0xFF);
        bodyLen = 1;
        zero = false;
        break;
      case 's':
      case 'S': {
        const char* s = args.Str();
        if (!s) s = "(null)";
        body = s;
        bodyLen = 0;
        while (s[bodyLen] && (precision < 0 || bodyLen < precision)) ++bodyLen;
        zero = false;
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        uint32_t v = args.Int();
        bool negative = false;
        // With 0xFFFF, %hd sign-extends to -1 while %hu gives 65535.
        if (shortArg) v = (type == 'd' || type == 'i') ? static_cast<uint32_t>(static_cast<int16_t>(v)) : (v & 0xFFFF);
        if ((type == 'd' || type == 'i') && static_cast<int32_t>(v) < 0) {
          negative = true;
          // Unsigned negation also handles the lowest value: 0x80000000 stays 2147483648, with no
          // signed overflow.
          v = 0u - v;
        }
        char tmp[kMaxDigits];
        int n = 0;
        unsigned base = (type == 'x' || type == 'X') ? 16 : 10;
        const char* hex = type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        // Digits come out lowest first and are reversed below. Zero produces none here, so the
        // minimum of one digit supplies "0", while "%.0d" of zero prints nothing.
        while (v) {
          tmp[n++] = hex[v % base];
          v /= base;
        }
        int minDigits = precision < 0 ? 1 : precision;
        while (n < minDigits && n < kMaxDigits) tmp[n++] = '0';
        for (int k = 0; k < n; ++k) digits[k] = tmp[n - 1 - k];
        bodyLen = n;
        if (negative) prefix = "-";
        else if (alt && base == 16) prefix = type == 'X' ? "0X" : "0x";
        if (precision >= 0) zero = false;
        break;
      }
      default:
        // An unknown conversion prints its character, as the classic formatter does.
        digits[0] = type;
        bodyLen = 1;
        zero = false;
        break;
    }
    int prefixLen = static_cast<int>(std::strlen(prefix));
    // The prefix counts towards the width: "%#06x" of 255 has two digits and a two-character
    // prefix, leaving a pad of 2 and giving "0x00ff".
    int pad = width - bodyLen - prefixLen;
    if (pad < 0) pad = 0;
    if (!left && !zero) out.Fill(' ', pad);
    for (int k = 0; k < prefixLen; ++k) out.Put(prefix[k]);
    // Zeros go after the prefix, so a sign stays in front: "%05d" of -42 gives "-0042". Left
    // alignment overrides zero padding.
    if (!left && zero) out.Fill('0', pad);
    for (int k = 0; k < bodyLen; ++k) out.Put(body[k]);
    if (left) out.Fill(' ', pad);
  }
  if (cut) *cut = out.Cut();
  return out.Finish();
}

}  // namespace

int wvsprintf(LPSTR out, LPCSTR format, va_list ap) {
  if (!out) return 0;
  VaArgs args(ap);
  return Format(out, kClassicLimit, format, args, nullptr);
}

int wvsprintf(LPSTR out, LPCSTR format, const void* list) {
  if (!out) return 0;
  SlotArgs args(list);
  return Format(out, kClassicLimit, format, args, nullptr);
}

int wsprintf(LPSTR out, LPCSTR format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = wvsprintf(out, format, ap);
  va_end(ap);
  return n;
}

// On truncation the result is -1, but the buffer still holds the terminated part that fitted.
int wvnsprintf(LPSTR out, int size, LPCSTR format, va_list ap) {
  if (!out || size <= 0) return -1;
  VaArgs args(ap);
  bool cut = false;
  int n = Format(out, size, format, args, &cut);
  return cut ? -1 : n;
}

int wvnsprintf(LPSTR out, int size, LPCSTR format, const void* list) {
  if (!out || size <= 0) return -1;
  SlotArgs args(list);
  bool cut = false;
  int n = Format(out, size, format, args, &cut);
  return cut ? -1 : n;
}

int wnsprintf(LPSTR out, int size, LPCSTR format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = wvnsprintf(out, size, format, ap);
  va_end(ap);
  return n;
}
