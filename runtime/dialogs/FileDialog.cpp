// The common open and save dialogs (commdlg.h): a modal dialog over the
// file system of this machine, made from the program's template or the
// built-in one, driving the controls by their standard ids.
//
// The directory list shows the path from the root down to the current
// directory, each level indented, then the current directory's
// subdirectories; a double click (or Enter) opens one. The file list shows
// the files that match the chosen filter. A name typed into the edit may be
// relative, absolute, a directory to open, or a new pattern.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

#include "dialogs/DialogManager.h"
#include "runtime/commdlg.h"
#include "runtime/controls.h"
#include "runtime/module.h"
#include "runtime/filename.h"
#include "runtime/text.h"
#include "runtime/window.h"

namespace fs = std::filesystem;

namespace rt::dlg {
namespace {

// Set back to 0 when a dialog starts and kept after it closes, so the caller can ask for it later.
// FALSE with 0 here means that the user cancelled.
DWORD g_lastError = 0;

// After ParseFilters `patterns` is never empty: a filter without a usable pattern gets "*".
struct Filter {
  std::string description;
  std::vector<std::string> patterns;
};

// Lives on the stack of RunFileDialog for as long as the modal loop runs. Dialogs() and g_starting
// hold only borrowed pointers to it.
struct FileDialog {
  OPENFILENAME* ofn = nullptr;
  bool save = false;
  std::vector<Filter> filters;
  int filterIndex = 0;            // into `filters`
  std::string pattern = "*";      // the patterns in use, ';'-separated
  fs::path dir;                   // the directory shown
  // Runs parallel to lst2: entry i belongs to line i. The lines show just an indented last name,
  // so the full path has to come from here.
  std::vector<fs::path> dirEntries;   // what each line of the directory list opens
  // In the order of the lines of cmb2, whose selection indexes this vector.
  std::vector<fs::path> drives;
};

// Finds the state by window, so a file dialog opened while another runs keeps its own. An entry is
// added on WM_INITDIALOG and must be gone before its FileDialog goes out of scope.
std::map<HWND, FileDialog*>& Dialogs() {
  static std::map<HWND, FileDialog*> d;
  return d;
}
// Carries the state into WM_INITDIALOG, because the lParam of that message is taken by the
// caller's OPENFILENAME. Set only while the window is being created.
FileDialog* g_starting = nullptr;

// Names cross between the dialog's Windows-1252 and the file system's UTF-8
// here only (runtime/filename.h holds the rule).
std::string ToAnsi(const fs::path& p) { return rt::Utf8ToAnsi(p.string()); }
fs::path FromAnsi(const std::string& s) { return fs::path(rt::DiskName(s)); }
// A directory entry's inside name; "" for one the code page cannot write,
// which the lists leave out: chosen, it would name another file.
std::string EntryName(const fs::path& p) { return rt::InsideName(p.string()).value_or(std::string()); }

// Turns "Text\0*.txt; *.doc\0\0" into one filter, "Text", with the patterns "*.txt" and "*.doc". A
// null list gives no filters, and the dialog then keeps its initial pattern "*".
std::vector<Filter> ParseFilters(LPCSTR list) {
  std::vector<Filter> out;
  if (!list) return out;
  const char* p = list;
  // Pairs of zero-terminated texts, ended by an empty text; bounded so that a
  // list without its double zero cannot run away.
  for (int guard = 0; *p && guard < 256; ++guard) {
    Filter f;
    f.description = p;
    p += std::strlen(p) + 1;
    std::string pats = p;
    // When the pattern text is missing, p already stands on the closing empty text. It must not
    // step past it, so that the loop ends there.
    if (*p) p += std::strlen(p) + 1;
    size_t start = 0;
    // `start` may equal the size after a trailing ';'. That yields an empty piece, which is
    // dropped below.
    while (start <= pats.size()) {
      size_t semi = pats.find(';', start);
      std::string one = pats.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      while (!one.empty() && one.front() == ' ') one.erase(one.begin());
      while (!one.empty() && one.back() == ' ') one.pop_back();
      if (!one.empty()) f.patterns.push_back(one);
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    if (f.patterns.empty()) f.patterns.push_back("*");
    out.push_back(std::move(f));
  }
  return out;
}

// Makes the one-line form that the edit shows and Matches splits again: "*.txt" and "*.doc" become
// "*.txt;*.doc".
std::string JoinPatterns(const std::vector<std::string>& pats) {
  std::string s;
  for (const std::string& p : pats) {
    if (!s.empty()) s += ';';
    s += p;
  }
  return s;
}

// Decides in Ok whether the typed text is a pattern or a name. A '[' does not count, so "a[1].txt"
// is taken as a file name.
bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// "*.exe" asks for programs; here a program is any file we may run, with an
// extension or (as most are) without.
bool IsProgramPattern(const std::string& one) { return lstrcmpi(one.c_str(), "*.exe") == 0; }

// One fitting piece of the ';'-separated pattern is enough. `name` is compared without regard to
// case; `file` is the path on disk, needed only for the test of the execute right.
bool Matches(const std::string& pattern, const std::string& name, const fs::path& file) {
  size_t start = 0;
  while (start <= pattern.size()) {
    size_t semi = pattern.find(';', start);
    std::string one = pattern.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    // "*.*" is every file, with an extension or not, as it always was.
    if (one == "*.*" || one == "*") return true;
    if (!one.empty() && fnmatch(one.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    // Comes after the comparison by name, so for "*.exe" a file called setup.exe is listed even
    // without the execute right, and an executable "calc" is listed too.
    if (IsProgramPattern(one) && access(file.c_str(), X_OK) == 0) return true;
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return false;
}

// Falls back to the root when HOME is unset, empty or not a directory.
fs::path HomeDir() {
  const char* home = std::getenv("HOME");
  std::error_code ec;
  if (home && *home && fs::is_directory(home, ec)) return fs::path(home);
  return fs::path("/");
}

// Rebuilds lst1 from d.dir and d.pattern, so it has to run again after either changes. A template
// without that list is accepted. Redrawing is off meanwhile, so the list does not repaint for each
// line.
void FillFiles(HWND dlg, FileDialog& d) {
  HWND list = GetDlgItem(dlg, lst1);
  if (!list) return;
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  std::vector<std::string> names;
  std::error_code ec;
  // A directory that cannot be opened sets ec and leaves the list empty. increment(ec) is used
  // because ++ would throw on a read error in the middle.
  for (auto it = fs::directory_iterator(d.dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code e2;
    // Follows symbolic links, so a link to a directory is left to FillDirs, while a dangling link
    // counts as a file.
    if (it->is_directory(e2)) continue;
    std::string name = EntryName(it->path().filename());
    // Leaves out names that begin with a dot, along with the empty answer of EntryName.
    if (name.empty() || name[0] == '.') continue;
    if (Matches(d.pattern, name, it->path())) names.push_back(name);
  }
  // The sorting is done here because WM_INITDIALOG takes LBS_SORT from the list.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return lstrcmpi(a.c_str(), b.c_str()) < 0;
  });
  for (const std::string& n : names) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
}

// Rebuilds lst2 and dirEntries together from d.dir and then selects the matching drive. The path
// text is set first, so a template without the list still shows it.
void FillDirs(HWND dlg, FileDialog& d) {
  SetDlgItemText(dlg, stc1, ToAnsi(d.dir).c_str());
  HWND list = GetDlgItem(dlg, lst2);
  if (!list) return;
  d.dirEntries.clear();
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  // The way down from the root, then what lies below the current directory.
  std::vector<fs::path> chain;
  // Climbs from the current directory: /usr/share gives "/usr/share", "/usr", "/". Reversed, these
  // become lines indented by 0, 2 and 4 spaces, and the subdirectories follow with 6. The tests
  // for an unchanged or empty parent end the climb for a path that never meets its root.
  for (fs::path p = d.dir;; p = p.parent_path()) {
    chain.push_back(p);
    if (p == p.root_path() || p.parent_path() == p || p.empty()) break;
  }
  std::reverse(chain.begin(), chain.end());
  int level = 0;
  for (const fs::path& p : chain) {
    // The root has no file name part, so it is written whole.
    std::string name = p == p.root_path() ? ToAnsi(p) : ToAnsi(p.filename());
    std::string line = std::string(static_cast<size_t>(level) * 2, ' ') + name;
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    d.dirEntries.push_back(p);
    ++level;
  }
  // The last line of the chain is the directory shown, index 2 for /usr/share. It has to be taken
  // before the subdirectories are appended.
  int current = static_cast<int>(d.dirEntries.size()) - 1;
  std::vector<std::string> subs;
  std::error_code ec;
  for (auto it = fs::directory_iterator(d.dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code e2;
    if (!it->is_directory(e2)) continue;
    std::string name = EntryName(it->path().filename());
    if (name.empty() || name[0] == '.') continue;
    subs.push_back(name);
  }
  std::sort(subs.begin(), subs.end(), [](const std::string& a, const std::string& b) {
    return lstrcmpi(a.c_str(), b.c_str()) < 0;
  });
  for (const std::string& s : subs) {
    std::string line = std::string(static_cast<size_t>(level) * 2, ' ') + s;
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    d.dirEntries.push_back(d.dir / FromAnsi(s));
  }
  SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  // The drive that holds the directory.
  if (HWND drives = GetDlgItem(dlg, cmb2)) {
    // The longest root that holds the directory wins: for /home/user/docs, "/home/user" (10
    // characters) beats "/" (1). The test for a '/' after the root keeps /home/user2 from counting
    // as inside /home/user.
    int best = 0;
    size_t bestLen = 0;
    std::string here = d.dir.string();
    for (size_t i = 0; i < d.drives.size(); ++i) {
      std::string root = d.drives[i].string();
      bool inside = here == root || (here.compare(0, root.size(), root) == 0 &&
                                     (root.back() == '/' || here[root.size()] == '/'));
      if (inside && root.size() >= bestLen) {
        best = static_cast<int>(i);
        bestLen = root.size();
      }
    }
    SendMessage(drives, CB_SETCURSEL, static_cast<WPARAM>(best), 0);
  }
}

// Moves the dialog to another directory. The path is made canonical first, since FillDirs climbs
// it by parent_path. On failure it beeps and leaves the state and both lists as they were. The
// edit is not touched; callers that want the pattern back call ShowPattern.
void OpenDir(HWND dlg, FileDialog& d, const fs::path& dir) {
  std::error_code ec;
  fs::path canon = fs::weakly_canonical(dir, ec);
  if (ec || !fs::is_directory(canon, ec)) {
    MessageBeep(0);
    return;
  }
  d.dir = canon;
  FillDirs(dlg, d);
  FillFiles(dlg, d);
}

// Replaces a typed name by the pattern, so that the next OK filters the list again and does not
// look for the old name in the new directory.
void ShowPattern(HWND dlg, FileDialog& d) { SetDlgItemText(dlg, edt1, d.pattern.c_str()); }

// Gives the message boxes the dialog's own title, whether it came from the caller, a template or
// the defaults. Longer titles are cut to 255 characters.
std::string Caption(HWND dlg) {
  char buf[256];
  GetWindowText(dlg, buf, sizeof buf);
  return buf;
}

// Ends the dialog with `path`; answers false (the dialog stays) when it cannot.
bool Accept(HWND dlg, FileDialog& d, fs::path path) {
  // Nothing is written to the caller's structure until all checks and questions below have passed,
  // so a refusal leaves it unchanged for the next try.
  OPENFILENAME* o = d.ofn;
  std::error_code ec;
  std::string name = ToAnsi(path.filename());
  // Has to precede the checks, so that they and the questions concern the final name: with the
  // default "txt", "report" becomes "report.txt" while "report.doc" stays. `name` is taken anew
  // because the messages and the file title use it.
  if (!path.has_extension() && o->lpstrDefExt && *o->lpstrDefExt) {
    path += "." + rt::AnsiToUtf8(o->lpstrDefExt);
    name = ToAnsi(path.filename());
  }
  bool exists = fs::exists(path, ec);
  bool dirExists = fs::is_directory(path.parent_path(), ec);
  DWORD flags = o->Flags;
  // OFN_FILEMUSTEXIST also asks for the directory, so a wrong path gets its own message and not
  // the one about a missing file.
  if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !dirExists) {
    // The literal is split after \xDC and \xFC because the letters that follow are hex digits and
    // would be read as part of the escape.
    std::string text = ToAnsi(path) + "\nDer Pfad existiert nicht.\n\xDC" "berpr\xFC" "fen Sie, ob der richtige Pfad angegeben wurde.";
    MessageBox(dlg, text.c_str(), Caption(dlg).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if ((flags & OFN_FILEMUSTEXIST) && !exists) {
    std::string text = name + "\nDie Datei wurde nicht gefunden.\n\xDC" "berpr\xFC" "fen Sie, ob der richtige Dateiname angegeben wurde.";
    MessageBox(dlg, text.c_str(), Caption(dlg).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (d.save && exists && (flags & OFN_OVERWRITEPROMPT)) {
    std::string text = ToAnsi(path) + " existiert bereits.\nSoll die Datei ersetzt werden?";
    if (MessageBox(dlg, text.c_str(), Caption(dlg).c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return false;
  }
  if (d.save && !exists && (flags & OFN_CREATEPROMPT)) {
    std::string text = ToAnsi(path) + "\nDiese Datei existiert nicht.\nSoll sie angelegt werden?";
    if (MessageBox(dlg, text.c_str(), Caption(dlg).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  }
  // Ok has already opened directories, but the added extension can make the name of another one:
  // "backup" may have become the directory "backup.txt".
  if (fs::is_directory(path, ec)) {
    OpenDir(dlg, d, path);
    ShowPattern(dlg, d);
    return false;
  }
  std::string full = ToAnsi(path);
  // The length counts the converted text and its closing zero: "/tmp/a.txt" has 10 characters and
  // needs nMaxFile of at least 11.
  if (!o->lpstrFile || full.size() + 1 > o->nMaxFile) {
    // The classic answer to a short buffer: its first word gets the size needed.
    if (o->lpstrFile && o->nMaxFile >= 2) {
      WORD need = static_cast<WORD>(std::min<size_t>(full.size() + 1, 0xFFFF));
      std::memcpy(o->lpstrFile, &need, sizeof need);
    }
    g_lastError = FNERR_BUFFERTOOSMALL;
    // IDABORT tells RunFileDialog to keep the error code just set. The answer is true because the
    // dialog has ended, though without a file.
    EndDialog(dlg, IDABORT);
    return true;
  }
  std::memcpy(o->lpstrFile, full.c_str(), full.size() + 1);
  // For "/tmp/a.txt" the last slash is at 4, so the name starts at 5; the dot is at 6 and the
  // extension starts at 7. A dot in a directory name or at the start of the file name does not
  // count, and the extension offset then points at the closing zero.
  size_t slash = full.rfind('/');
  size_t offset = slash == std::string::npos ? 0 : slash + 1;
  o->nFileOffset = static_cast<WORD>(offset);
  size_t dot = full.rfind('.');
  o->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot > offset ? dot + 1 : full.size());
  if (o->lpstrFileTitle && o->nMaxFileTitle > 0) lstrcpyn(o->lpstrFileTitle, name.c_str(), static_cast<int>(o->nMaxFileTitle));
  // The caller counts filters from 1, filterIndex from 0; 0 reports that there were none.
  o->nFilterIndex = d.filters.empty() ? 0 : static_cast<DWORD>(d.filterIndex + 1);
  // OFN_READONLY came in as the initial state of the check box and goes out as the user's choice,
  // so the old value is cleared first.
  o->Flags &= ~(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
  if (!(flags & OFN_HIDEREADONLY) && IsDlgButtonChecked(dlg, chx1)) o->Flags |= OFN_READONLY;
  if (o->lpstrDefExt && *o->lpstrDefExt) {
    std::string ext = dot != std::string::npos && dot > offset ? full.substr(dot + 1) : std::string();
    if (lstrcmpi(ext.c_str(), o->lpstrDefExt) != 0) o->Flags |= OFN_EXTENSIONDIFFERENT;
  }
  g_lastError = 0;
  EndDialog(dlg, IDOK);
  return true;
}

// LB_GETTEXTLEN does not count the closing zero that LB_GETTEXT writes, hence one byte more, cut
// off again afterwards. An invalid index gives an empty text.
std::string ItemText(HWND list, int i) {
  LRESULT len = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (len < 0) return std::string();
  std::string t(static_cast<size_t>(len) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
  t.resize(static_cast<size_t>(len));
  return t;
}

void OpenChosenDir(HWND dlg, FileDialog& d) {
  int i = static_cast<int>(SendDlgItemMessage(dlg, lst2, LB_GETCURSEL, 0, 0));
  if (i < 0 || i >= static_cast<int>(d.dirEntries.size())) return;
  // Has to be a copy: OpenDir reaches FillDirs, which clears dirEntries and would destroy a
  // referenced path before its use is over.
  fs::path target = d.dirEntries[static_cast<size_t>(i)];
  OpenDir(dlg, d, target);
  ShowPattern(dlg, d);
}

// Handles the OK button, Enter and a double click on a file. The text of the edit is tried as a
// pattern, then as a directory, and only then goes to Accept as a file. With the focus in the
// directory list, the selected line is opened and the edit is ignored.
void Ok(HWND dlg, FileDialog& d) {
  HWND focus = GetFocus();
  if (focus && focus == GetDlgItem(dlg, lst2)) {
    OpenChosenDir(dlg, d);
    return;
  }
  char buf[1024];
  GetDlgItemText(dlg, edt1, buf, sizeof buf);
  std::string t = buf;
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (t.empty()) {
    MessageBeep(0);
    return;
  }
  fs::path typed = FromAnsi(t);
  // "~" and "~/docs" are resolved as a shell would do it, since the file system functions do not
  // know the sign. Other relative names count from the directory shown, not from the process's
  // current one.
  if (t == "~" || t.rfind("~/", 0) == 0) typed = HomeDir() / FromAnsi(t.size() > 2 ? t.substr(2) : std::string());
  fs::path path = typed.is_absolute() ? typed : d.dir / typed;
  if (HasWildcard(ToAnsi(path.filename()))) {
    // A pattern: the list shows what it matches, in the directory it names.
    d.pattern = ToAnsi(path.filename());
    std::error_code ec;
    if (path.has_parent_path() && path.parent_path() != d.dir && fs::is_directory(path.parent_path(), ec)) {
      d.dir = fs::weakly_canonical(path.parent_path(), ec);
      FillDirs(dlg, d);
    }
    FillFiles(dlg, d);
    ShowPattern(dlg, d);
    return;
  }
  std::error_code ec;
  // Removes "." and ".." from the text, so /tmp/../etc/hosts reaches the caller as /etc/hosts.
  path = path.lexically_normal();
  if (fs::is_directory(path, ec)) {
    OpenDir(dlg, d, path);
    ShowPattern(dlg, d);
    return;
  }
  Accept(dlg, d, path);
}

// Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, find no state and are left to
// DefDlgProc by the answer FALSE.
BOOL CALLBACK FileDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  FileDialog* d = nullptr;
  if (msg == WM_INITDIALOG) {
    d = g_starting;
    if (d) Dialogs()[dlg] = d;
  } else {
    auto it = Dialogs().find(dlg);
    if (it != Dialogs().end()) d = it->second;
  }
  if (!d) return FALSE;
  OPENFILENAME* o = d->ofn;
  // The caller's hook sees each message first and can keep it by answering TRUE. WM_INITDIALOG is
  // held back until the controls are filled, so the hook can change what it finds.
  if ((o->Flags & OFN_ENABLEHOOK) && o->lpfnHook && msg != WM_INITDIALOG) {
    if (o->lpfnHook(dlg, msg, wParam, lParam)) return TRUE;
  }
  switch (msg) {
    case WM_INITDIALOG: {
      // Without a title from the caller, a custom template keeps its own caption.
      if (o->lpstrTitle) SetWindowText(dlg, o->lpstrTitle);
      else if (!(o->Flags & OFN_ENABLETEMPLATE)) SetWindowText(dlg, d->save ? "Speichern unter" : "Datei \xF6" "ffnen");
      if (HWND ro = GetDlgItem(dlg, chx1)) {
        if (o->Flags & OFN_HIDEREADONLY) ShowWindow(ro, SW_HIDE);
        else CheckDlgButton(dlg, chx1, (o->Flags & OFN_READONLY) ? 1 : 0);
      }
      if (HWND help = GetDlgItem(dlg, pshHelp)) {
        if (!(o->Flags & OFN_SHOWHELP)) ShowWindow(help, SW_HIDE);
      }
      // The lists keep the order they are given: the directory list is a path.
      for (int id : {lst1, lst2}) {
        if (HWND l = GetDlgItem(dlg, id)) {
          // Has to happen before the first line is added, since dirEntries relies on the line
          // order. LBS_NOTIFY is added because a template may lack it, and without it no selection
          // or double click would be reported.
          SetWindowLong(l, GWL_STYLE, static_cast<LONG>(GetWindowStyle(l) & ~LBS_SORT) | LBS_NOTIFY);
        }
      }
      if (HWND types = GetDlgItem(dlg, cmb1)) {
        // Unsorted for the same reason: the line number is used as filterIndex.
        SetWindowLong(types, GWL_STYLE, static_cast<LONG>(GetWindowStyle(types) & ~CBS_SORT));
        for (const Filter& f : d->filters) SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
        SendMessage(types, CB_SETCURSEL, static_cast<WPARAM>(d->filterIndex), 0);
      }
      if (HWND drives = GetDlgItem(dlg, cmb2)) {
        SetWindowLong(drives, GWL_STYLE, static_cast<LONG>(GetWindowStyle(drives) & ~CBS_SORT));
        for (const fs::path& p : d->drives) {
          std::string t = ToAnsi(p);
          SendMessage(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
        }
      }
      SendDlgItemMessage(dlg, edt1, EM_LIMITTEXT, 255, 0);
      FillDirs(dlg, *d);
      FillFiles(dlg, *d);
      if (o->lpstrFile && o->lpstrFile[0]) SetDlgItemText(dlg, edt1, o->lpstrFile);
      else ShowPattern(dlg, *d);
      if ((o->Flags & OFN_ENABLEHOOK) && o->lpfnHook) o->lpfnHook(dlg, msg, wParam, reinterpret_cast<LPARAM>(o));
      if (HWND e = GetDlgItem(dlg, edt1)) {
        // The focus is set here, so the answer must be FALSE; TRUE would make CreateFromTemplate
        // move it to the first tab stop.
        SetDialogFocus(dlg, e);
        return FALSE;
      }
      return TRUE;
    }
    case WM_COMMAND: {
      // Uses the 16-bit packing: wParam is the control id alone, and the notification code is in
      // the high word of lParam.
      int id = static_cast<int>(wParam);
      WORD code = HIWORD(static_cast<uintptr_t>(lParam));
      switch (id) {
        case IDOK:
          Ok(dlg, *d);
          return TRUE;
        case IDCANCEL:
          g_lastError = 0;
          EndDialog(dlg, IDCANCEL);
          return TRUE;
        case lst1:
          if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
            HWND list = GetDlgItem(dlg, lst1);
            int i = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
            // The name has to be in the edit before Ok runs, because Ok reads the edit and not the
            // list.
            if (i >= 0) SetDlgItemText(dlg, edt1, ItemText(list, i).c_str());
            if (code == LBN_DBLCLK && i >= 0) Ok(dlg, *d);
          }
          return TRUE;
        case lst2:
          if (code == LBN_DBLCLK) OpenChosenDir(dlg, *d);
          return TRUE;
        case cmb1:
          if (code == CBN_SELCHANGE) {
            int i = static_cast<int>(SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0));
            if (i >= 0 && i < static_cast<int>(d->filters.size())) {
              d->filterIndex = i;
              d->pattern = JoinPatterns(d->filters[static_cast<size_t>(i)].patterns);
              FillFiles(dlg, *d);
              ShowPattern(dlg, *d);
            }
          }
          return TRUE;
        case cmb2:
          if (code == CBN_SELCHANGE) {
            int i = static_cast<int>(SendDlgItemMessage(dlg, cmb2, CB_GETCURSEL, 0, 0));
            if (i >= 0 && i < static_cast<int>(d->drives.size())) OpenDir(dlg, *d, d->drives[static_cast<size_t>(i)]);
          }
          return TRUE;
        default:
          return FALSE;
      }
    }
    case WM_DESTROY:
      Dialogs().erase(dlg);
      return FALSE;
    default:
      return FALSE;
  }
}

// The built-in template, in the layout of the classic one.
DialogTemplate BuiltInTemplate() {
  // Positions and sizes are dialog units, scaled by CreateFromTemplate. WS_VISIBLE is missing from
  // the style, so the window first appears in RunModal, already filled.
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.x = 36;
  t.y = 24;
  t.cx = 264;
  t.cy = 134;
  t.caption = "Datei \xF6" "ffnen";
  t.pointSize = 8;
  t.faceName = "Helv";
  auto add = [&](const char* cls, int id, const char* text, int x, int y, int cx, int cy, DWORD style) {
    DialogItem it;
    it.className = cls;
    it.id = static_cast<WORD>(id);
    it.text = text;
    it.x = x;
    it.y = y;
    it.cx = cx;
    it.cy = cy;
    it.style = WS_CHILD | WS_VISIBLE | style;
    t.items.push_back(it);
  };
  // The order matters: each label stands directly before its control, since the label's Alt key
  // moves the focus to the next control that can take it.
  add("Static", stc3, "Datei&name:", 6, 6, 76, 9, SS_LEFT);
  add("Edit", edt1, "", 6, 16, 90, 12, WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL);
  add("ListBox", lst1, "", 6, 32, 90, 68, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY);
  add("Static", -1, "&Verzeichnisse:", 110, 6, 92, 9, SS_LEFT);
  add("Static", stc1, "", 110, 18, 92, 9, SS_LEFT | SS_NOPREFIX);
  add("ListBox", lst2, "", 110, 32, 92, 68, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY);
  add("Static", stc2, "Datei&format:", 6, 104, 90, 9, SS_LEFT);
  // The height of a drop-down combo box includes its opened list, which is why 114 + 36 may exceed
  // the dialog's 134 units.
  add("ComboBox", cmb1, "", 6, 114, 90, 36, WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST);
  add("Static", stc4, "&Laufwerke:", 110, 104, 92, 9, SS_LEFT);
  add("ComboBox", cmb2, "", 110, 114, 92, 36, WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST);
  // BS_DEFPUSHBUTTON makes CreateFromTemplate record IDOK as the default id, which Enter presses
  // when no push button has the focus.
  add("Button", IDOK, "OK", 208, 6, 50, 14, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON);
  add("Button", IDCANCEL, "Abbrechen", 208, 24, 50, 14, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON);
  add("Button", pshHelp, "&Hilfe", 208, 46, 50, 14, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON);
  add("Button", chx1, "&Schreibgesch\xFC" "tzt", 208, 68, 50, 12, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX);
  return t;
}

// Checks the caller's structure, prepares the state and runs the dialog. TRUE means that Accept
// has filled in the structure.
BOOL RunFileDialog(OPENFILENAME* ofn, bool save) {
  g_lastError = 0;
  if (!ofn) {
    g_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  // A size of 0 is let through as not filled in; only a smaller structure is refused, as fields at
  // its end would be missing.
  if (ofn->lStructSize != 0 && ofn->lStructSize < sizeof(OPENFILENAME)) {
    g_lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    g_lastError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  DialogTemplate tpl;
  HINSTANCE instance = 0;
  if (ofn->Flags & OFN_ENABLETEMPLATE) {
    if (!ofn->lpTemplateName) {
      g_lastError = CDERR_NOTEMPLATE;
      return FALSE;
    }
    instance = ofn->hInstance;
    if (!LoadDialogTemplate(instance, ofn->lpTemplateName, &tpl)) {
      g_lastError = CDERR_FINDRESFAILURE;
      return FALSE;
    }
  } else {
    tpl = BuiltInTemplate();
  }

  FileDialog d;
  d.ofn = ofn;
  d.save = save;
  d.filters = ParseFilters(ofn->lpstrFilter);
  if (!d.filters.empty()) {
    // nFilterIndex counts from 1. With three filters, 3 selects index 2, while 0 or 4 falls back
    // to the first.
    d.filterIndex = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= d.filters.size()
                        ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
    d.pattern = JoinPatterns(d.filters[static_cast<size_t>(d.filterIndex)].patterns);
  }
  d.drives = {fs::path("/")};
  fs::path home = HomeDir();
  if (home != fs::path("/")) d.drives.push_back(home);
  std::error_code ec;
  // Later sources win if they name an existing directory: the current directory, then
  // lpstrInitialDir, then the directory part of lpstrFile.
  fs::path start = fs::current_path(ec);
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
    fs::path given = FromAnsi(ofn->lpstrInitialDir);
    if (fs::is_directory(given, ec)) start = given;
  }
  // An initial file name with a directory starts there.
  if (ofn->lpstrFile[0]) {
    fs::path f = FromAnsi(ofn->lpstrFile);
    if (f.has_parent_path() && fs::is_directory(f.parent_path(), ec)) start = f.parent_path();
  }
  d.dir = fs::weakly_canonical(start, ec);
  if (ec || d.dir.empty()) d.dir = fs::path("/");

  HWND top = ModalOwner(ofn->hwndOwner);
  // CreateFromTemplate sends WM_INITDIALOG before it returns, so the pointer is needed only across
  // this call.
  g_starting = &d;
  HWND dlg = CreateFromTemplate(instance, tpl, top, FileDialogProc, reinterpret_cast<LPARAM>(ofn), true);
  g_starting = nullptr;
  if (!dlg) {
    g_lastError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  int result = RunModal(dlg, top);
  // Repeats the removal done on WM_DESTROY, which a hook can keep from the dialog procedure.
  // Otherwise the map could hold a pointer to `d` after this function returns.
  Dialogs().erase(dlg);
  if (result == IDOK) return TRUE;
  // Only IDABORT keeps an error code. Cancelling, or a dialog destroyed before it was ended,
  // reports none.
  if (result != IDABORT) g_lastError = 0;
  return FALSE;
}

}  // namespace
}  // namespace rt::dlg

BOOL GetOpenFileName(OPENFILENAME* ofn) { return rt::dlg::RunFileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return rt::dlg::RunFileDialog(ofn, true); }
DWORD CommDlgExtendedError() { return rt::dlg::g_lastError; }
