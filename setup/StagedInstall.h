// Whole or nothing: the new files are written apart from the installation
// and put in place only when every one of them is whole.
//
// Files of the target directory are written into a staging folder beside it
// (".<name>.setup-<pid>" in its parent; inside the target when the parent
// cannot take it or lies on another file system, since the files must be
// renamed into place); files of other folders (the system directory, the
// icon theme) beside their final name as "<name>.new-<pid>". Commit then
// moves, file by file, an earlier file of the final name aside
// ("<name>.old-<pid>", same folder) and the new one into place; when a move
// fails, every move made is undone in reverse, so the folders hold what they
// held before. Only after the last move do the earlier files go. Whatever
// is left staged goes with the object.
#pragma once

#include <string>
#include <vector>

namespace setup {

class StagedInstall {
 public:
  StagedInstall() = default;
  ~StagedInstall();
  StagedInstall(const StagedInstall&) = delete;
  StagedInstall& operator=(const StagedInstall&) = delete;

  // Makes the staging folder for the existing directory `target`.
  bool Begin(const std::string& target);
  // Where the new file for `finalPath` is to be written; the folders of a
  // final path outside the target are made (and taken back on failure).
  // Empty when that folder cannot be made.
  std::string Stage(const std::string& finalPath);
  // Puts every staged file in its place; false when that could not be done,
  // with everything as it was and *failed naming the final path at fault.
  bool Commit(std::string* failed);
  // Removes what is staged and the staging folder.
  void Abandon();

  const std::string& StagingFolder() const { return staging_; }

 private:
  struct Item {
    std::string staged, final, aside;
  };
  std::string target_, staging_;
  std::vector<Item> items_;
  std::vector<std::string> madeFolders_;
  bool committed_ = false;
};

}  // namespace setup
