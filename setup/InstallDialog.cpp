// The install dialog and the installation.
//
// Everything the installation needs is checked before anything is made: the
// entry (its length, its characters, an absolute path), the distribution
// beside the setup program (every file there and expanding to what its
// manifest says), the target directory (made on Ja, level by level). Then
// the files are expanded with the progress dialog into a staging folder and
// put in place together (StagedInstall.h). The first failure ends the
// installation with a message that names the file, and leaves the target as
// it was (levels the setup made go again); the success dialog comes only
// after every file is in place.
#include "setup/InstallDialog.h"

#include <algorithm>
#include <vector>

#include "framework/Application.h"

#include "runtime/lzexpand.h"
#include "runtime/module.h"
#include "runtime/shell.h"
#include "runtime/text.h"
#include "runtime/windows.h"
#include "setup/CopyProgressDialog.h"
#include "setup/CreateDirectoryChain.h"
#include "setup/CopyDistributionFile.h"
#include "setup/DistributionCheck.h"
#include "setup/DistributionFiles.h"
#include "setup/StagedInstall.h"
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
constexpr int kTextDamaged = 2007;
constexpr int kTextNotAbsolute = 2008;
constexpr int kTextNoPermission = 2009;
constexpr int kTextNoSourceFolder = 2010;

// A native path as the messages show it, in the code page.
std::string Shown(const std::string& native) { return rt::Utf8ToAnsi(native); }

// Whether a directory could not be made or used for want of permission:
// the nearest level of `path` that exists (stat sees it) is a directory the
// user may not write in. *where is that level.
bool Denied(std::string path, std::string* where) {
  while (path.size() > 1 && Probe(path) != PathKind::kDirectory && Probe(path) != PathKind::kFile) {
    size_t slash = path.find_last_of('/');
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  *where = path;
  return Probe(path) == PathKind::kDirectory && !CanWriteIn(path);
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

// The banner's picture control takes the size of its bitmap, which may be
// more than the template gave it with this system's dialog font: the black
// frame round it grows to keep it inside, the lines and buttons to its right
// (and what lies below) move on, the boxes below it widen with it, and the
// dialog grows by as much.
void FitBannerFrame(HWND dialog, int pictureId) {
  HWND picture = GetDlgItem(dialog, pictureId);
  if (!picture) return;
  auto rectOf = [dialog](HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(0, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  RECT p = rectOf(picture);
  HWND frame = 0;
  RECT f{};
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r = rectOf(c);
    if (c != picture && (GetWindowLong(c, GWL_STYLE) & 0x1F) == SS_BLACKFRAME && r.left <= p.left && r.top <= p.top) {
      frame = c;
      f = r;
      break;
    }
  }
  if (!frame) return;
  int dx = std::max(0, p.right + (p.left - f.left) - f.right);
  int dy = std::max(0, p.bottom + (p.top - f.top) - f.bottom);
  if (dx == 0 && dy == 0) return;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c == picture) continue;
    RECT r = rectOf(c);
    int x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
    if (c == frame) {
      w += dx;
      h += dy;
    } else if (r.left >= f.right) {
      x += dx;   // the line and the buttons
      h += r.top < f.bottom && r.bottom >= f.bottom ? dy : 0;
      y += r.top >= f.bottom ? dy : 0;
    } else {
      if (r.right > f.right - 8) w += dx;   // the boxes below, as wide as the frame
      y += r.top >= f.bottom ? dy : 0;
    }
    MoveWindow(c, x, y, w, h, FALSE);
  }
  RECT d;
  GetWindowRect(dialog, &d);
  MoveWindow(dialog, d.left, d.top, d.right - d.left + dx, d.bottom - d.top + dy, TRUE);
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
  // No limit of its own: an over-long entry gets its message, never a cut.
  directoryEntry = new fw::Edit(this, kDirectoryEntry, 0);
  groupCheckBox = new fw::CheckBox(this, kGroupCheckBox);
}

void InstallDialog::SetupWindow() {
  Dialog::SetupWindow();
  FitBannerFrame(Handle(), kBanner);
  sourceDirectory = OwnFolderNative();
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
    RunSetupMessage(this, "DLG_MESSAGEL", kTextNotAbsolute, target);
    return false;
  }
  if (sourceDirectory.empty()) {
    RunSetupMessage(this, "DLG_MESSAGEL", kTextNoSourceFolder);
    return false;
  }

  // The whole distribution is checked before anything is made.
  DistributionCheck check = CheckDistribution(sourceDirectory);
  if (check.result != DistributionCheck::Result::kGood) {
    RunSetupMessage(this, "DLG_MESSAGEL",
                    check.result == DistributionCheck::Result::kMissing ? kTextSourceMissing : kTextDamaged,
                    Shown(check.file));
    return false;
  }
  std::string dataHome = DataHome();
  std::string system = SystemDirectoryPath();
  if (dataHome.empty() || system.empty()) {
    RunSetupMessage(this, "DLG_MESSAGEL", kTextCannotCreate, dataHome.empty() ? std::string("~/.local/share") : system);
    return false;
  }

  // The levels the setup makes, taken back when the installation fails.
  std::vector<std::string> made;
  std::string deniedIn;
  switch (Probe(target)) {
    case PathKind::kDirectory:
      if (!CanWriteIn(target)) {
        RunSetupMessage(this, "DLG_MESSAGEL", kTextNoPermission, target);
        return false;
      }
      break;
    case PathKind::kMissing:
      // Esc and a right click go on like Ja; Nein and the title bar's close stop.
      if (RunSetupMessage(this, "DLG_QUESTION", kTextMissingDirectory, target) == IDNO) return false;
      if (!CreateDirectoryChain(target, &made)) {
        if (Denied(target, &deniedIn)) {
          RunSetupMessage(this, "DLG_MESSAGEL", kTextNoPermission, deniedIn);
        } else {
          RunSetupMessage(this, "DLG_MESSAGEL", kTextCannotCreate, target);
        }
        return false;
      }
      break;
    default:
      if (Denied(target, &deniedIn)) {
        RunSetupMessage(this, "DLG_MESSAGEL", kTextNoPermission, deniedIn);
      } else {
        RunSetupMessage(this, "DLG_MESSAGEL", kTextCannotCreate, target);
      }
      return false;
  }
  auto takeBack = [&made] {
    for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectory(*it);
  };

  // The files to put in place, in order, with the meter's reading after each
  // (0: no reading of its own).
  struct Planned {
    std::string name;     // in the distribution
    std::string final;    // where it goes
    bool program;
    int percent;
  };
  std::vector<Planned> plan;
  auto percentOf = [](int i) { return (i + 1) * 100 / 6; };
  for (int i = 0; i < kProgramFiles; ++i) {
    plan.push_back({kFiles[i].source, JoinPath(target, kFiles[i].target), i == 0, percentOf(i)});
    if (i == 0) {
      // The programs' runtime library goes with the player, and so do the
      // setup program (the removal), the catalogue's command-line tool and
      // the launcher's icons.
      plan.push_back({kRuntimeLibrary, JoinPath(target, kRuntimeLibrary), false, percentOf(i)});
      plan.push_back({kSetupProgram, JoinPath(target, kSetupProgram), true, 0});
      plan.push_back({kCatalogueTool, JoinPath(target, kCatalogueTool), true, 0});
      for (int size : kIconSizes)
        plan.push_back({"icons/" + IconPath(size), JoinPath(dataHome, "icons/" + IconPath(size)), false, 0});
    }
  }
  // The 3D look goes into the system directory, unless a file of its name
  // (in any case, as the runtime finds modules) is there already, whatever
  // its version.
  std::string library = JoinPath(system, kFiles[5].target);
  if (Probe(rt::FindFileNoCase(library)) == PathKind::kMissing) plan.push_back({kFiles[5].source, library, false, 100});

  StagedInstall staged;
  if (!staged.Begin(target)) {
    takeBack();
    RunSetupMessage(this, "DLG_MESSAGEL", kTextNoPermission, target);
    return false;
  }

  auto* progress = new CopyProgressDialog(this);
  if (!progress->Create()) {
    delete progress;
    staged.Abandon();
    takeBack();
    return false;
  }
  ShowWindow(progress->Handle(), SW_SHOWNORMAL);
  UpdateWindow(progress->Handle());

  int failedText = 0;
  std::string failedFile;
  {
    WaitCursor wait;
    LZStart();
    for (const Planned& p : plan) {
      std::string source = JoinPath(sourceDirectory, p.name);
      std::string shownSource = Shown(source);
      // A source that is the target itself (installing into the
      // distribution's folder) is whole already.
      if (SameFile(Shown(source), p.final) && rt::AnsiToUtf8(Shown(source)) == source) {
        if (p.percent) progress->ShowCopyNames(shownSource.c_str(), p.final.c_str());
      } else {
        std::string path = staged.Stage(p.final);
        if (path.empty()) {
          failedText = kTextCopyFailed;
          failedFile = p.final;
          break;
        }
        if (p.percent) {
          // Shown before the copy, which may take a while, not after it.
          progress->ShowCopyNames(shownSource.c_str(), p.final.c_str());
          UpdateWindow(progress->Handle());
        }
        CopyResult r = CopyDistributionFile(source, IsPackedName(p.name), path, p.program,
                                            *check.manifest.Find(p.name));
        if (r != CopyResult::kCopied) {
          failedText = r == CopyResult::kDamaged ? kTextDamaged : kTextCopyFailed;
          failedFile = r == CopyResult::kDamaged ? shownSource : p.final;
          break;
        }
      }
      if (p.percent) {
        progress->ShowCopyPercent(p.percent);
        UpdateWindow(progress->Handle());
      }
    }
    if (!failedText && !staged.Commit(&failedFile)) failedText = kTextCopyFailed;
    LZDone();
  }
  DestroyWindow(progress->Handle());
  delete progress;

  if (failedText) {
    staged.Abandon();
    takeBack();
    RunSetupMessage(this, "DLG_MESSAGEL", failedText, failedFile);
    return false;
  }
  launcherIcon = JoinPath(dataHome, "icons/" + IconPath(48));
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
