/*
 * Builds the names of the files the setup reads and installs, and joins names to directories, as
 * plain string work that leaves the file system alone.
 */
#include "setup/DistributionFiles.h"

namespace setup {

std::string IconPath(int size) {
  std::string n = std::to_string(size);
  return "hicolor/" + n + "x" + n + "/apps/diskora.png";
}

std::vector<std::string> DistributionNames() {
  std::vector<std::string> names;
  for (const FileEntry& f : kFiles) names.push_back(f.source);
  names.push_back(kRuntimeLibrary);
  names.push_back(kSetupProgram);
  names.push_back(kCatalogueTool);
  for (int size : kIconSizes) names.push_back("icons/" + IconPath(size));
  return names;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  std::string path = directory;
  // Both "" and "/" give "/name", and "/opt/" gets no second slash.
  if (path.empty() || path.back() != '/') path += '/';
  return path + name;
}

bool IsPackedName(const std::string& name) { return !name.empty() && name.back() == '_'; }

}  // namespace setup
