/*
 * Installs a set of files as one step. The caller runs Begin once, calls Stage for each file and
 * writes to the path it answers, then calls Commit. The item list carries the state: each item
 * knows its staged, final and set-aside names, which is what Commit needs to undo its moves. After
 * a failed Commit the items stay listed, so Abandon, at the latest from the destructor, removes
 * the staged files and made folders.
 */
#include "setup/StagedInstall.h"

#include <unistd.h>

#include "setup/CreateDirectoryChain.h"
#include "setup/DistributionFiles.h"
#include "setup/SetupFiles.h"

namespace setup {
namespace {

std::string Parent(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Without a slash, npos + 1 wraps to 0 and the whole path is the name.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string Pid() { return std::to_string(getpid()); }

}  // namespace

StagedInstall::~StagedInstall() { Abandon(); }

bool StagedInstall::Begin(const std::string& target) {
  target_ = target;
  std::string parent = Parent(target);
  std::string beside = JoinPath(parent, "." + BaseName(target) + ".setup-" + Pid());
  if (target != "/" && SameFileSystem(parent, target) && MakeDirectory(beside)) {
    staging_ = beside;
    return true;
  }
  std::string inside = JoinPath(target, ".setup-" + Pid());
  if (MakeDirectory(inside)) {
    staging_ = inside;
    return true;
  }
  return false;
}

std::string StagedInstall::Stage(const std::string& finalPath) {
  std::string folder = Parent(finalPath);
  std::string staged;
  // Compared as text, so final paths must spell the target just as Begin got it.
  if (folder == target_) {
    staged = JoinPath(staging_, BaseName(finalPath));
  } else {
    std::vector<std::string> made;
    if (!CreateDirectoryChain(folder, &made)) return std::string();
    madeFolders_.insert(madeFolders_.end(), made.begin(), made.end());
    staged = finalPath + ".new-" + Pid();
  }
  items_.push_back(Item{staged, finalPath, std::string()});
  return staged;
}

bool StagedInstall::Commit(std::string* failed) {
  // Counts the items fully in place; on failure it is the index of the one at fault, whose own
  // earlier file is put back before the loop ends.
  size_t done = 0;
  bool ok = true;
  for (; done < items_.size(); ++done) {
    Item& item = items_[done];
    if (Probe(item.final) != PathKind::kMissing) {
      std::string aside = item.final + ".old-" + Pid();
      if (!MoveFile(item.final, aside)) {
        ok = false;
        break;
      }
      item.aside = aside;
    }
    if (!MoveFile(item.staged, item.final)) {
      if (!item.aside.empty()) {
        MoveFile(item.aside, item.final);
        item.aside.clear();
      }
      ok = false;
      break;
    }
  }
  if (!ok) {
    *failed = items_[done].final;
    // Back as it was: the new files out, the earlier ones in.
    while (done-- > 0) {
      Item& item = items_[done];
      MoveFile(item.final, item.staged);
      if (!item.aside.empty()) MoveFile(item.aside, item.final);
      item.aside.clear();
    }
    return false;
  }
  for (Item& item : items_)
    if (!item.aside.empty()) RemoveFile(item.aside);
  committed_ = true;
  // Both lists are emptied first, so that Abandon removes just the staging folder and leaves the
  // folders now in use.
  items_.clear();
  madeFolders_.clear();
  Abandon();
  return true;
}

void StagedInstall::Abandon() {
  for (const Item& item : items_) RemoveFile(item.staged);
  items_.clear();
  if (!staging_.empty()) {
    RemoveDirectory(staging_);
    staging_.clear();
  }
  // Last made, first removed: a folder must be empty before it can go.
  for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) RemoveDirectory(*it);
  madeFolders_.clear();
}

}  // namespace setup
