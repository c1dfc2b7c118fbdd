#include "shell/ProgramManager.h"

#include <strings.h>

#include "runtime/shell.h"
#include "shell/ProgmanCommands.h"

namespace rt {
namespace {

bool Is(const ProgmanCommand& c, const char* name) { return strcasecmp(c.name.c_str(), name) == 0; }

// How many arguments each command takes, at least and at most.
bool Known(const ProgmanCommand& c) {
  size_t n = c.args.size();
  if (Is(c, "CreateGroup")) return n >= 1 && n <= 2 && !c.args[0].empty();
  if (Is(c, "ShowGroup")) return n >= 1 && n <= 2 && !c.args[0].empty();
  if (Is(c, "DeleteGroup")) return n == 1 && !c.args[0].empty();
  // The classic ten, and two of this desktop: the main categories and the
  // media types the program opens.
  if (Is(c, "AddItem")) return n >= 1 && n <= 12 && !c.args[0].empty();
  return false;
}

}  // namespace

bool ProgramManager::Execute(std::string_view text) {
  std::optional<std::vector<ProgmanCommand>> commands = ParseProgmanCommands(text);
  if (!commands) return false;
  for (const ProgmanCommand& c : *commands) {
    if (!Known(c)) return false;
  }
  for (const ProgmanCommand& c : *commands) {
    bool ok;
    if (Is(c, "CreateGroup")) {
      ok = menu_.CreateGroup(c.args[0]);
      if (ok) currentGroup_ = c.args[0];
    } else if (Is(c, "ShowGroup")) {
      // A menu folder has nothing to show; the group becomes the current one.
      ok = menu_.HasGroup(c.args[0]);
      if (ok) currentGroup_ = c.args[0];
    } else if (Is(c, "DeleteGroup")) {
      ok = menu_.DeleteGroup(c.args[0]);
      if (ok && DesktopMenu::GroupId(currentGroup_) == DesktopMenu::GroupId(c.args[0])) currentGroup_.clear();
    } else {
      DesktopItem item;
      item.commandLine = c.args[0];
      if (c.args.size() > 1) item.title = c.args[1];
      if (c.args.size() > 2) item.iconFile = c.args[2];
      if (c.args.size() > 6) item.directory = c.args[6];
      if (c.args.size() > 10) item.categories = c.args[10];
      if (c.args.size() > 11) item.mimeTypes = c.args[11];
      ok = !currentGroup_.empty() && menu_.AddItem(currentGroup_, item);
    }
    if (!ok) return false;
  }
  return true;
}

bool ExecuteProgmanCommands(const std::string& commands) {
  DesktopMenu menu;
  if (!DesktopMenu::ForUser(&menu)) return false;
  // A new manager has no current group, so the text must name one before its first AddItem.
  ProgramManager manager(menu);
  return manager.Execute(commands);
}

}  // namespace rt
