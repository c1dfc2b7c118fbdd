// WinHelp: the program's help file in the runtime's help window.
#include <string>
#include <unistd.h>

#include "runtime/module.h"
#include "runtime/shell.h"
#include "runtime/window.h"
#include "shell/HelpWindow.h"

namespace {

std::string Absolute(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return name;
  return std::string(cwd) + "/" + name;
}

}  // namespace

BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, uintptr_t data) {
  using rt::HelpWindow;
  if (command == HELP_QUIT) {
    std::string path = helpFile && *helpFile ? rt::FindFileNoCase(Absolute(helpFile)) : std::string();
    for (HWND w : HelpWindow::All()) {
      if (path.empty() || HelpWindow::Find(path) == w) DestroyWindow(w);
    }
    return TRUE;
  }
  switch (command) {
    case HELP_INDEX:
    case HELP_FORCEFILE:
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
    case HELP_KEY:
    case HELP_PARTIALKEY:
      break;
    case HELP_SETINDEX:
      return TRUE;   // the index is always the file's own
    default:
      return FALSE;
  }
  if (!helpFile || !*helpFile) return FALSE;
  // "DISKORAX.HLP" beside a program installed as "diskorax.hlp".
  std::string path = rt::FindFileNoCase(Absolute(helpFile));
  bool loaded = false;
  HWND w = HelpWindow::Open(path, &loaded);
  if (!w || !loaded) return FALSE;
  bool shown = false;
  if (command == HELP_CONTEXT || command == HELP_CONTEXTPOPUP) {
    shown = HelpWindow::ShowContext(w, static_cast<long>(static_cast<DWORD>(data)));
  } else if ((command == HELP_KEY || command == HELP_PARTIALKEY) && data) {
    shown = HelpWindow::ShowKeyword(w, reinterpret_cast<const char*>(data));
  }
  // What cannot be found leaves the reader at the index.
  if (!shown) HelpWindow::ShowIndex(w);
  return TRUE;
}
