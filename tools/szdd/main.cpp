// szdd-pack: makes the distribution's "*.??_" files.
//
//   szdd-pack [-m C] INPUT [OUTPUT]
//
// Without OUTPUT the packed name is INPUT's with the last character of a
// three-letter extension replaced by '_' (else '_' appended). The header keeps
// the character the packed name gave up, so the file expands to its old name;
// -m C records C instead (for a file that is renamed on the way, such as the
// player program that ships as "diskorax.ex_"). -m 0 records none.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "SzddEncoder.h"

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "szdd-pack: %s\n", what.c_str());
  return 1;
}

std::string BaseName(const std::string& p) {
  size_t s = p.rfind('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

// The packed name and the character it dropped (0 when it only appended).
std::string PackedName(const std::string& input, uint8_t* dropped) {
  std::string base = BaseName(input);
  size_t dot = base.rfind('.');
  *dropped = 0;
  if (dot == std::string::npos) return input + "._";
  if (base.size() - dot - 1 < 3) return input + "_";
  std::string out = input;
  *dropped = static_cast<uint8_t>(out.back());
  out.back() = '_';
  return out;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool haveMissing = false;
  uint8_t missing = 0;
  if (args.size() >= 2 && args[0] == "-m") {
    const std::string& c = args[1];
    if (c == "0") {
      missing = 0;
    } else if (c.size() == 1 && c[0] > 0x20 && c[0] < 0x7F && c[0] != '/') {
      missing = static_cast<uint8_t>(c[0]);
    } else {
      return Fail("-m wants one printable character or 0");
    }
    haveMissing = true;
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty() || args.size() > 2 || args[0].empty()) {
    std::fprintf(stderr, "usage: szdd-pack [-m C] INPUT [OUTPUT]\n");
    return 2;
  }
  const std::string& input = args[0];
  uint8_t dropped = 0;
  std::string output = PackedName(input, &dropped);
  if (args.size() == 2) {
    output = args[1];
    // Same name but for the last character: that character is the dropped one.
    std::string in = BaseName(input), out = BaseName(output);
    dropped = (in.size() == out.size() && !in.empty() && out.back() == '_' &&
               strncasecmp(in.c_str(), out.c_str(), in.size() - 1) == 0)
                  ? static_cast<uint8_t>(in.back())
                  : 0;
  }
  if (haveMissing) dropped = missing;
  if (output == input) return Fail("output would replace the input: " + input);

  std::vector<uint8_t> data;
  if (!ReadFile(input, data)) return Fail(input + ": " + std::strerror(errno));
  if (data.size() > 0x7FFFFFFFu) return Fail(input + ": too large for the format (2 GiB or more)");
  std::vector<uint8_t> packed = szdd::Pack(data.data(), data.size(), dropped);

  // Written beside the target first, so a failed run leaves no half file.
  std::string temp = output + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return Fail(temp + ": " + std::strerror(errno));
  bool ok = std::fwrite(packed.data(), 1, packed.size(), f) == packed.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(temp.c_str(), output.c_str()) != 0) {
    int err = errno;
    std::remove(temp.c_str());
    return Fail(output + ": " + std::strerror(err));
  }
  return 0;
}
