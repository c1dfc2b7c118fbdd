// The install dialog and the installation.
//
// Everything the installation needs is checked before anything is made: the
// entry (its length, its characters, an absolute path), the distribution's
// files beside the setup program, the target directory (made on Ja, level by
// level). Then the files are copied with the progress dialog. The first copy
// that fails ends the installation with a message that names the file; the
// success dialog comes only after every file is in place.
#include "setup/InstallDialog.h"

#include <vector>

#include "framework/Application.h"

#include "runtime/lzexpand.h"
#include "runtime/module.h"
#include "runtime/shell.h"
#include "runtime/windows.h"
#include "setup/CopyProgressDialog.h"
#include "setup/CreateDirectoryChain.h"
#include "setup/DistributionFiles.h"
#include "setup/GroupCommands.h"
#include "setup/SetupFiles.h"
#include "setup/SetupMessageDialog.h"

namespace setup {
namespace {

constexpr int kTextMissingDirectory = 2000;
constexpr int kTextCannotCreate = 2001;
constexpr int kTextTooLong = 2002;
constexpr int kTextBadCharacters = 2003;
constexpr int kTextNoGroup = 2004;
constexpr int kTextCopyFailed = 2005;
constexpr int kTextSourceMissing = 2006;

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Trailing slashes say nothing on this file system; "/" stays "/".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsRoot(const std::string& path) { return path.find_first_not_of('/') == std::string::npos; }

std::string WindowsDirectory() {
  std::vector<char> buf(4096);
  UINT n = GetWindowsDirectory(buf.data(), static_cast<UINT>(buf.size()));
  if (n == 0 || n >= buf.size()) return std::string();
  return std::string(buf.data(), n);
}

std::string SystemDirectoryPath() {
  std::vector<char> buf(4096);
  UINT n = GetSystemDirectory(buf.data(), static_cast<UINT>(buf.size()));
  if (n == 0 || n >= buf.size()) return std::string();
  return std::string(buf.data(), n);
}

// The entry's whole text, however long.
std::string EntryText(HWND entry) {
  int length = GetWindowTextLength(entry);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int n = GetWindowText(entry, text.data(), length + 1);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

class WaitCursor {
 public:
  WaitCursor() { SetCursor(LoadCursor(0, IDC_WAIT)); }
  ~WaitCursor() { SetCursor(LoadCursor(0, IDC_ARROW)); }
};

}  // namespace

const fw::MessageMap InstallDialog::kMessageMap{&fw::Dialog::kMessageMap, {
    fw::OnMessage<&InstallDialog::OnDdeAck>(WM_DDE_ACK),
    fw::OnMessage<&InstallDialog::OnDdeTerminate>(WM_DDE_TERMINATE),
}};

InstallDialog::InstallDialog() : Dialog(nullptr, "DLG_INSTALL") {
  directoryEntry = new fw::Edit(this, kDirectoryEntry, static_cast<int>(kMaxTarget) + 1);
  groupCheckBox = new fw::CheckBox(this, kGroupCheckBox);
}

void InstallDialog::SetupWindow() {
  Dialog::SetupWindow();
  sourceDirectory = DirectoryOf(rt::ProgramPath());
  std::string proposal = WindowsDirectory();
  if (!proposal.empty()) proposal = JoinPath(proposal, "DISKORAX");
  SetWindowText(directoryEntry->Handle(), proposal.c_str());
  groupCheckBox->Check();
  SetupDialog::SetInstallWindow(Handle());
}

void InstallDialog::Ok(fw::Message& m) {
  m.result = 0;
  // The wait for Program Manager runs messages: a second OK must not start
  // a second installation inside the first.
  if (installing_) return;
  installing_ = true;
  bool done = Install();
  installing_ = false;
  if (done) PostMessage(Handle(), WM_CLOSE, 0, 0);
}

bool InstallDialog::Install() {
  std::string typed = EntryText(directoryEntry->Handle());
  if (typed.size() > kMaxTarget) {
    RunSetupMessage(this, "DLG_MESSAGEL", kTextTooLong);
    return false;
  }
  std::string target = WithoutTrailingSlashes(typed);
  // A bare root is no place for a program; the entry is left to be mended.
  if (IsRoot(target)) return false;
  targetDirectory = target;
  if (!CanNameInCommands(target)) {
    RunSetupMessage(this, "DLG_MESSAGEL", kTextBadCharacters, target);
    return false;
  }
  if (target[0] != '/') {
    RunSetupMessage(this, "DLG_MESSAGEL", kTextCannotCreate, target);
    return false;
  }

  // Every file of the distribution must be there before anything is made.
  std::vector<std::string> sources;
  for (const FileEntry& f : kFiles) sources.push_back(JoinPath(sourceDirectory, f.source));
  sources.push_back(JoinPath(sourceDirectory, kRuntimeLibrary));
  for (const std::string& s : sources) {
    if (Probe(s) != PathKind::kFile) {
      RunSetupMessage(this, "DLG_MESSAGEL", kTextSourceMissing, s);
      return false;
    }
  }

  switch (Probe(target)) {
    case PathKind::kDirectory:
      break;
    case PathKind::kMissing:
      // Esc and a right click go on like Ja; only Nein stops.
      if (RunSetupMessage(this, "DLG_QUESTION", kTextMissingDirectory, target) == IDNO) return false;
      if (!CreateDirectoryChain(target)) {
        RunSetupMessage(this, "DLG_MESSAGEL", kTextCannotCreate, target);
        return false;
      }
      break;
    default:
      RunSetupMessage(this, "DLG_MESSAGEL", kTextCannotCreate, target);
      return false;
  }

  auto* progress = new CopyProgressDialog(this);
  if (!progress->Create()) {
    delete progress;
    return false;
  }
  ShowWindow(progress->Handle(), SW_SHOWNORMAL);
  UpdateWindow(progress->Handle());

  CopyResult failed;
  {
    WaitCursor wait;
    LZStart();
    for (int i = 0; i < kProgramFiles && failed.ok; ++i) {
      int percent = (i + 1) * 100 / 6;
      failed = CopyDistributionFile(JoinPath(sourceDirectory, kFiles[i].source), JoinPath(target, kFiles[i].target),
                                    percent, i == 0, progress);
      // The programs' runtime library goes with the player.
      if (i == 0 && failed.ok) {
        failed = CopyDistributionFile(JoinPath(sourceDirectory, kRuntimeLibrary), JoinPath(target, kRuntimeLibrary),
                                      percent, false, progress);
      }
    }
    // The 3D look goes into the system directory, unless a file of its name
    // (in any case, as the runtime finds modules) is there already, whatever
    // its version.
    std::string system = SystemDirectoryPath();
    if (failed.ok) {
      std::string library = JoinPath(system, kFiles[5].target);
      if (system.empty() || !CreateDirectoryChain(system)) {
        failed = CopyResult{false, library};
      } else if (Probe(rt::FindFileNoCase(library)) == PathKind::kMissing) {
        failed = CopyDistributionFile(JoinPath(sourceDirectory, kFiles[5].source), library, 100, false, progress);
      }
    }
    LZDone();
  }
  DestroyWindow(progress->Handle());
  delete progress;

  if (!failed.ok) {
    RunSetupMessage(this, "DLG_MESSAGEL", kTextCopyFailed, failed.failedFile);
    return false;
  }
  if (groupCheckBox->GetCheck() == BST_CHECKED && !CreateProgramGroup()) {
    RunSetupMessage(this, "DLG_MESSAGEL", kTextNoGroup);
  }
  SetCursor(LoadCursor(0, IDC_ARROW));
  auto* end = new SetupDialog(this, "DLG_ENDE", SetupDialog::kCentreOnInstall);
  if (fw::Application* app = fw::GetApplication()) {
    app->ExecDialog(end);
  } else {
    end->Execute();
    delete end;
  }
  return true;
}

}  // namespace setup
