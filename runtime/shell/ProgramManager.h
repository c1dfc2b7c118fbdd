// The runtime's Program Manager: command text carried out in the desktop menu,
// and the "progman" window that takes it through DDE.
#pragma once

#include <string>
#include <string_view>

#include "runtime/types.h"
#include "shell/DesktopMenu.h"

namespace rt {

class ProgramManager {
 public:
  explicit ProgramManager(DesktopMenu menu) : menu_(std::move(menu)) {}

  // The text checked whole first, then run command by command until one
  // fails. AddItem goes to the group last created or shown.
  bool Execute(std::string_view commands);

  const std::string& CurrentGroup() const { return currentGroup_; }

  // WinExec("progman.exe"): makes the window of class "progman" unless one
  // exists. Answers whether there is one now.
  static bool Start(int show);

 private:
  DesktopMenu menu_;
  std::string currentGroup_;
};

}  // namespace rt
