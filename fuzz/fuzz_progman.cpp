// Program Manager command text: any text is parsed or refused, and for every
// item it adds, the launcher's Exec line splits back (by the desktop entry
// format's rules) into exactly the item's command words; an item refused
// leaves no launcher.
#include <unistd.h>

#include <string>
#include <vector>

#include "DesktopExecLine.h"
#include "FuzzSupport.h"
#include "runtime/text.h"
#include "shell/CommandLine.h"
#include "shell/DesktopMenu.h"
#include "shell/ProgmanCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto commands = rt::ParseProgmanCommands(text);
  if (!commands) return 0;
  const std::string& dir = fuzz::ScratchDir();
  rt::DesktopMenu menu(dir + "/data", dir + "/config");
  if (!menu.CreateGroup("Fuzz")) return 0;
  int items = 0;
  for (const rt::ProgmanCommand& c : *commands) {
    if (c.args.empty() || ++items > 8) continue;
    rt::DesktopItem item;
    item.commandLine = c.args[0];
    item.title = "Item";
    if (c.args.size() > 1) item.directory = c.args[1];
    std::string file = menu.ItemFile("Fuzz", item.title);
    unlink(file.c_str());
    bool made = menu.AddItem("Fuzz", item);
    auto words = rt::SplitCommandLine(item.commandLine);
    if (!made) {
      FUZZ_CHECK(!fuzz::Exists(file), "a refused item writes no launcher");
      continue;
    }
    FUZZ_CHECK(words && !words->empty(), "only a command line that splits makes an item");
    std::string entry = fuzz::ReadFile(file);
    size_t at = entry.find("\nExec=");
    FUZZ_CHECK(at != std::string::npos, "a launcher has an Exec line");
    size_t end = entry.find('\n', at + 1);
    auto got = desktopexec::ExecWords(entry.substr(at + 6, end - at - 6));
    FUZZ_CHECK(got.has_value(), "the Exec line keeps the format's rules");
    std::vector<std::string> want;
    for (const std::string& w : *words) want.push_back(rt::AnsiToUtf8(w));
    FUZZ_CHECK(*got == want, "the launcher's words are the item's words");
    for (char ch : entry)
      FUZZ_CHECK(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20, "no control character in a launcher");
  }
  return 0;
}
