/*
 * Reports a command's refusal or usage text with the matching exit status, and converts text
 * between ANSI and UTF-8.
 */
#include <cstdio>

#include "catalogue/tool/Commands.h"
#include "runtime/text.h"

namespace diskorax::tool {

int Refuse(const std::string& why) {
  std::fprintf(stderr, "diskora-catalogue: %s\n", why.c_str());
  return kRefused;
}

// With no complaint the text is the answer to a help request, so it goes to stdout and counts as
// success.
int Usage(const char* text, const std::string& complaint) {
  if (complaint.empty()) {
    std::fputs(text, stdout);
    return kDone;
  }
  std::fprintf(stderr, "diskora-catalogue: %s\n%s", complaint.c_str(), text);
  return kUsage;
}

bool WantsHelp(const Args& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

std::string Utf8(const std::string& ansi) { return rt::AnsiToUtf8(ansi); }

// Text that is not valid UTF-8 is taken as ANSI already and passes through unchanged.
std::string Ansi(const std::string& utf8) { return rt::IsUtf8(utf8) ? rt::Utf8ToAnsi(utf8) : utf8; }

}  // namespace diskorax::tool
