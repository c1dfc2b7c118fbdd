#include "setup/Removal.h"

#include <strings.h>

#include <vector>

#include "runtime/module.h"
#include "runtime/shell.h"
#include "runtime/text.h"
#include "runtime/windows.h"
#include "setup/DistributionFiles.h"
#include "setup/GroupCommands.h"
#include "setup/SetupFiles.h"
#include "setup/SetupMessageDialog.h"

namespace setup {
namespace {

constexpr int kTextAskRemove = 2011;
constexpr int kTextAskCatalogue = 2012;
constexpr int kTextRemoved = 2013;
constexpr int kTextCannotRemove = 2014;

// The catalogue (tables, index files, the tables' temporary files while
// packing, the journal of a change and the lock) and the settings, as the
// player names them.
constexpr const char* kUserFiles[] = {"CD_MAIN.DBF", "CD_TITLE.DBF", "CD_ID.TBX",    "LFD_NR.TBX",  "TITEL.TBX",
                                      "INTERPR.TBX", "TITLE.TBX",    "CD_MAIN.TMP",  "CD_TITLE.TMP", "PACK.TMP",
                                      "CATALOG.JNL", "CATALOG.LCK",  "DISKORAX.INI"};

// Removes `path` when it is a file; false when it is there and stays.
bool RemoveIfThere(const std::string& path) {
  if (Probe(path) == PathKind::kMissing) return true;
  RemoveFile(path);
  return Probe(path) == PathKind::kMissing;
}

}  // namespace

int RunRemoval(const std::string& folder) {
  if (RunSetupMessage(nullptr, "DLG_QUESTION", kTextAskRemove, folder) != IDYES) return 0;
  bool withCatalogue = RunSetupMessage(nullptr, "DLG_QUESTION", kTextAskCatalogue, folder) == IDYES;

  std::vector<std::string> files;
  for (int i = 0; i < kProgramFiles; ++i) files.push_back(JoinPath(folder, kFiles[i].target));
  files.push_back(JoinPath(folder, kRuntimeLibrary));
  files.push_back(JoinPath(folder, kSetupProgram));
  files.push_back(JoinPath(folder, kCatalogueTool));
  if (withCatalogue) {
    for (const char* name : kUserFiles) {
      std::string found = rt::FindFileNoCase(JoinPath(folder, name));
      files.push_back(found.empty() ? JoinPath(folder, name) : found);
    }
  }
  std::string data = DataHome();
  if (!data.empty()) {
    for (int size : kIconSizes) files.push_back(JoinPath(data, "icons/" + IconPath(size)));
  }
  std::string failed;
  for (const std::string& f : files)
    if (!RemoveIfThere(f) && failed.empty()) failed = f;
  // The menu folder and its launchers; a group that is gone already is fine.
  rt::ExecuteProgmanCommands(std::string("[DeleteGroup(") + kGroupName + ")]");
  RemoveDirectory(folder);   // only when nothing is left in it

  if (!failed.empty()) {
    RunSetupMessage(nullptr, "DLG_MESSAGEL", kTextCannotRemove, failed);
    return 1;
  }
  RunSetupMessage(nullptr, "DLG_MESSAGEL", kTextRemoved);
  return 0;
}

}  // namespace setup
