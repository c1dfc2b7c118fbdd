/*
 * Turns the program's arguments into the run's options. A leading /r is taken first, then
 * arguments pass through DriveFromArgument until one gives a usable name.
 */
#include "player/CommandLine.h"

#include <cctype>

namespace diskorax {

namespace {

std::string Unescaped(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // The escape must be complete: "%20" becomes a blank, while "%2" at the end or "%zz" stays as
    // written.
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool StartsWith(const std::string& s, const char* prefix) {
  size_t n = std::char_traits<char>::length(prefix);
  if (s.size() < n) return false;
  // Only s is lowered, so the prefix must be given in lower case.
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

std::string DriveFromArgument(const std::string& a) {
  if (StartsWith(a, "file://")) {
    std::string rest = a.substr(7);
    // "file://host/path": the host is this machine.
    size_t slash = rest.find('/');
    // Without a path the result is empty, which callers take as no drive.
    if (slash == std::string::npos) return "";
    return Unescaped(rest.substr(slash));
  }
  if (StartsWith(a, "cdda://")) {
    std::string device = Unescaped(a.substr(7));
    while (!device.empty() && device.back() == '/') device.pop_back();
    if (device.empty()) return "";
    return device[0] == '/' ? device : "/dev/" + device;
  }
  return a;
}

CommandLine ReadCommandLine(int argc, char** argv) {
  CommandLine c;
  int i = 1;
  // Only the first argument can be /r; later it counts as a drive name.
  if (i < argc && (std::string(argv[i]) == "/r" || std::string(argv[i]) == "/R")) {
    c.rebuildIndexes = true;
    ++i;
  }
  for (; i < argc; ++i) {
    std::string drive = DriveFromArgument(argv[i]);
    if (!drive.empty()) {
      c.drive = drive;
      break;
    }
  }
  return c;
}

}  // namespace diskorax
